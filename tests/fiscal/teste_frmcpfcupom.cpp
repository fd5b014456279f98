// The consumer's document for the NFC-e, asked at the counter with real keystrokes.
#include "support/interacao_roteirizada.h"

#include "fiscal/frmcpfcupom.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSqlField>
#include <QTest>

using namespace orvex;
using namespace orvex::teste;

TEST(DocumentoConsumidor, SoCpfOuCnpjComDigitosCertosOuNada)
{
    struct Caso {
        const char *texto;
        bool aceito;
    };
    // Blank or whitespace-only text counts as no document and is accepted, and a CPF is accepted
    // with or without punctuation. Wrong check digits are refused, and so is 111.111.111-11 even
    // though both of its check digits work out to 1, so a run of one repeated digit is rejected on
    // its own. The two CNPJ cases differ only in their last check digit.
    const Caso casos[] = {{"", true},
                          {"   ", true},
                          {"123.456.789-09", true},
                          {"12345678909", true},
                          {"123.456.789-00", false},
                          {"111.111.111-11", false},
                          {"11.222.333/0001-81", true},
                          {"11.222.333/0001-80", false},
                          {"1234", false},
                          {"abc", false}};
    for (const Caso &c : casos)
        EXPECT_EQ(documento_consumidor_aceito(QString::fromLatin1(c.texto)), c.aceito) << c.texto;
}

class JanelaCpf : public ::testing::Test
{
protected:
    // Opens the dialog with an initial text and an optional customer lookup, then plays the
    // keystrokes. It gives back the answer only when the dialog closed with Accepted, and nullopt
    // otherwise.
    std::optional<frmcpfcupom::Resposta> responde(const QString &inicial, const std::function<void(frmcpfcupom &)> &teclas,
                                                  frmcpfcupom::BuscaCliente busca = {})
    {
        frmcpfcupom janela(operador, inicial, std::move(busca));
        janela.show();
        // Waiting until the window is exposed makes sure the dialog is on screen before any key
        // event is sent to it.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&janela));
        teclas(janela);
        // A dialog still showing, or one closed by rejection, yields no answer, which is how
        // Escape shows up in the tests below.
        if (janela.isVisible() || janela.result() != QDialog::Accepted)
            return std::nullopt;
        return janela.resposta();
    }
    InteracaoRoteirizada operador;
};

TEST_F(JanelaCpf, EnterAceitaSoUmDocumentoValido)
{
    const auto invalido = responde(QString(), [](frmcpfcupom &j) {
        QTest::keyClicks(j.campo(), QStringLiteral("123.456.789-00"));
        QTest::keyClick(j.campo(), Qt::Key_Return);
        EXPECT_TRUE(j.isVisible());
        // After a refusal the whole text is left selected, so the next keystrokes overwrite it.
        EXPECT_EQ(j.campo()->selectedText(), QStringLiteral("123.456.789-00"));
    });
    EXPECT_FALSE(invalido);
    EXPECT_EQ(operador.mensagens, QStringList{QStringLiteral("CPF inválido !!!")});
    // One refusal gives exactly one message and one beep.
    EXPECT_EQ(operador.bipes, 1);

    const auto valido = responde(QStringLiteral("999"), [](frmcpfcupom &j) {
        QTest::keyClicks(j.campo(), QStringLiteral("123.456.789-09")); // the old text is selected: replaced
        QTest::keyClick(j.campo(), Qt::Key_Return);
    });
    ASSERT_TRUE(valido);
    EXPECT_EQ(valido->documento, QStringLiteral("123.456.789-09"));

    // Enter on an empty field is accepted and gives an empty document.
    const auto nenhum = responde(QString(), [](frmcpfcupom &j) { QTest::keyClick(j.campo(), Qt::Key_Return); });
    ASSERT_TRUE(nenhum);
    EXPECT_TRUE(nenhum->documento.isEmpty()) << "consumidor não identificado";

    // Escape discards even a valid document that was already in the field.
    EXPECT_FALSE(responde(QStringLiteral("12345678909"), [](frmcpfcupom &j) { QTest::keyClick(j.campo(), Qt::Key_Escape); }));
}

TEST_F(JanelaCpf, F2TomaODocumentoDoClienteEscolhido)
{
    QSqlRecord cliente;
    for (const char *campo : {"codigo", "cnpj"})
        cliente.append(QSqlField(QString::fromLatin1(campo), QMetaType(QMetaType::QString)));
    cliente.setValue(0, 7);
    cliente.setValue(1, QStringLiteral("11.222.333/0001-81"));
    const auto r = responde(
        QString(), [](frmcpfcupom &j) { QTest::keyClick(j.campo(), Qt::Key_F2); },
        [cliente] { return std::optional(cliente); });
    ASSERT_TRUE(r);
    EXPECT_EQ(r->documento, QStringLiteral("11.222.333/0001-81"));
    EXPECT_EQ(r->cliente, 7);
}
