// The manual voiding dialog with real keystrokes: what it takes, what it
// refuses, and the real outcome told.
#include "support/interacao_roteirizada.h"

#include "fiscal/frmanular.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace orvex;
using namespace orvex::teste;

// Each case builds a fresh operator and dialog, so the messages and the captured request of one
// case never carry into the next.
TEST(JanelaInutilizacao, SoComNumeroEJustificativaDeMaisDe15Letras)
{
    struct Caso {
        const char *motivo, *numero;
        bool chamada;
    };
    const Caso casos[] = {
        {"numero pulado na venda", "", false},
        {"abcdefghijklmno", "12", false},  // 15: refused
        {"abcdefghijklmnop", "12", true}, // 16: taken
    };
    for (const Caso &c : casos) {
        InteracaoRoteirizada operador;
        std::optional<std::pair<int, QString>> pedido;
        // The callback receives the typed number and the justification, and returning true reports
        // success; its third argument, an error text output, is left untouched here.
        frmanular janela(operador, [&pedido](int n, const QString &j, QString *) {
            pedido = {n, j};
            return true;
        });
        janela.show();
        // Text is typed key by key, so the fields' own filtering of each keystroke applies just as
        // it would for an operator.
        QTest::keyClicks(janela.campoMotivo(), QString::fromLatin1(c.motivo));
        QTest::keyClicks(janela.campoNumero(), QString::fromLatin1(c.numero));
        QTest::mouseClick(janela.findChild<QPushButton *>(QStringLiteral("btinutilizar")), Qt::LeftButton);
        // The callback is reached only when both fields pass validation; the case's motive is
        // printed on failure to show which case broke.
        EXPECT_EQ(pedido.has_value(), c.chamada) << c.motivo;
        if (c.chamada) {
            EXPECT_EQ(pedido->first, 12);
            // The justification handed over is the typed text in capitals, matching what the field
            // turns typed letters into.
            EXPECT_EQ(pedido->second, QString::fromLatin1(c.motivo).toUpper());
            EXPECT_EQ(operador.mensagens, QStringList{QStringLiteral("O Número foi inutilizado !!")});
            // On success the dialog hides itself; when data is missing it stays open for
            // correction.
            EXPECT_FALSE(janela.isVisible());
        } else {
            EXPECT_EQ(operador.mensagens, QStringList{QStringLiteral("Falta dados para realizar a operação !!")}) << c.motivo;
            EXPECT_TRUE(janela.isVisible());
        }
    }
}

TEST(JanelaInutilizacao, CampoDaJustificativaEDoNumero)
{
    InteracaoRoteirizada operador;
    // Whatever the callback writes through its error pointer is shown as it is, after a newline,
    // beneath the refusal line.
    QString erroDoAutorizador = QStringLiteral("241 Rejeicao: Um numero da faixa ja foi utilizado");
    frmanular janela(operador, [&](int, const QString &, QString *erro) {
        *erro = erroDoAutorizador;
        return false;
    });
    janela.show();
    // Capitals, no quotes, and Enter and Esc stay in the field.
    QTest::keyClicks(janela.campoMotivo(), QStringLiteral("numero \"pulado\" por falha"));
    QTest::keyClick(janela.campoMotivo(), Qt::Key_Return);
    QTest::keyClick(janela.campoMotivo(), Qt::Key_Escape);
    EXPECT_TRUE(janela.isVisible());
    EXPECT_EQ(janela.campoMotivo()->text(), QStringLiteral("NUMERO PULADO POR FALHA"));
    // Digits only.
    QTest::keyClicks(janela.campoNumero(), QStringLiteral("1a2-3"));
    // Non-digit keys are dropped as they are typed: "1a2-3" keeps 1, 2 and 3, in that order.
    EXPECT_EQ(janela.campoNumero()->text(), QStringLiteral("123"));
    // The authoriser's refusal is told as it is.
    QTest::mouseClick(janela.findChild<QPushButton *>(QStringLiteral("btinutilizar")), Qt::LeftButton);
    // Asserted rather than expected, so the first() call below never runs on an empty list.
    ASSERT_EQ(operador.mensagens.size(), 1);
    EXPECT_EQ(operador.mensagens.first(), QStringLiteral("O número 123 não foi inutilizado !!\n") + erroDoAutorizador);
    // A wait notice naming the number is recorded once for the attempt, even though the attempt
    // failed.
    EXPECT_EQ(operador.esperas, QStringList{QStringLiteral("Inutilizando a NFC-e nº 123...")});
}
