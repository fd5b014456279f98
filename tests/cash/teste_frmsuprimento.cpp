// The "Suprimento" window driven with keystrokes.
#include "cash/caixa_teste.h"

#include "cash/frmsuprimento.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace orvex;
using namespace orvex::teste;

// Fixture that opens the window over the base fixture's movimentos; janela is kept after the
// window closes so tests can still read its fields, visibility and result.
class JanelaSuprimento : public CaixaNoBanco
{
protected:
    // Passes busca to the window as its way of looking up a payment method; the default empty one
    // is enough when a test never triggers that lookup.
    void abre(frmsuprimento::BuscaForma busca = {})
    {
        janela = std::make_unique<frmsuprimento>(*movimentos, std::move(busca));
        janela->show();
        // Key clicks go to the focused widget, so nothing may be typed before the window is
        // active. An ASSERT here only leaves this helper, which is why callers wrap abre in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(QTest::qWaitForWindowActive(janela.get()));
    }
    QLineEdit *campo(const char *nome) const { return janela->campo(QString::fromLatin1(nome)); }
    // Alt and the button's letter: the button goes down at once and is
    // clicked when it comes up again, a moment later.
    void atalho(QWidget *foco, Qt::Key letra, const char *botao)
    {
        QTest::keyClick(foco, letra, Qt::AltModifier);
        QPushButton *b = janela->botao(QString::fromLatin1(botao));
        // Seeing the button down right after the keystroke proves the shortcut reached that
        // button; waiting for it to come up lets the delayed click run before the test checks its
        // effects.
        ASSERT_TRUE(b->isDown()) << botao;
        ASSERT_TRUE(QTest::qWaitFor([b] { return !b->isDown(); })) << botao;
    }

    std::unique_ptr<frmsuprimento> janela;
};

TEST_P(JanelaSuprimento, SuprimentoPeloTeclado)
{
    ASSERT_NO_FATAL_FAILURE(abre());
    EXPECT_EQ(campo("edtvalor")->text(), QStringLiteral("0,00"));
    EXPECT_EQ(campo("edtforma")->text(), QStringLiteral("DINHEIRO"));
    // Operator and authoriser both start as the session's user, shown as code and name.
    EXPECT_EQ(campo("edtoperador")->text(), QStringLiteral("1 Ana"));
    EXPECT_EQ(campo("edtautorizado")->text(), QStringLiteral("1 Ana"));
    ASSERT_TRUE(campo("edtvalor")->hasFocus());

    // The zero is replaced; a point becomes the comma and letters are refused.
    QTest::keyClicks(campo("edtvalor"), QStringLiteral("150.5x"));
    EXPECT_EQ(campo("edtvalor")->text(), QStringLiteral("150,5"));
    // Leaving the value field with Enter completes it to two decimals and moves focus to the
    // method field.
    QTest::keyClick(campo("edtvalor"), Qt::Key_Return);
    EXPECT_EQ(campo("edtvalor")->text(), QStringLiteral("150,50"));
    ASSERT_TRUE(campo("edtforma")->hasFocus());
    QTest::keyClick(campo("edtforma"), Qt::Key_C); // CHEQUE's shortcut
    EXPECT_EQ(campo("edtforma")->text(), QStringLiteral("CHEQUE"));
    QTest::keyClick(campo("edtforma"), Qt::Key_Return);
    QTest::keyClicks(campo("edtdescricao"), QStringLiteral("troco"));
    // Typed descriptions are turned to upper case.
    EXPECT_EQ(campo("edtdescricao")->text(), QStringLiteral("TROCO"));
    QTest::keyClick(campo("edtdescricao"), Qt::Key_Return);
    QTest::keyClicks(campo("edtdocumento"), QStringLiteral("D1"));
    ASSERT_NO_FATAL_FAILURE(atalho(campo("edtdocumento"), Qt::Key_S, "btsuprimento"));

    EXPECT_FALSE(janela->isVisible());
    EXPECT_EQ(janela->result(), QDialog::Accepted);
    // The shift row keeps DINHEIRO although CHEQUE was chosen, and the typed document goes into
    // coo.
    EXPECT_EQ(linhas(QStringLiteral("SELECT entrada, forma, coo, descricao FROM pdv1")),
              QStringList{QStringLiteral("150.5|DINHEIRO|D1|TROCO")});
    EXPECT_EQ(linhas(QStringLiteral("SELECT saida, forma FROM caixa")), QStringList{QStringLiteral("150.5|CHEQUE")});
    // No confirmation is asked, as 150,50 is below the 1.000,00 limit; only the voucher question
    // appears.
    EXPECT_EQ(operador.mensagens, QStringList{QStringLiteral("Imprimir comprovante do suprimento ?!")});
}

TEST_P(JanelaSuprimento, FormaPelaBuscaOperacoesSemDadosEEsc)
{
    int buscas = 0;
    // The lookup counts its calls and always answers PIX, so the test sees both that it ran once
    // and that its answer fills the field.
    ASSERT_NO_FATAL_FAILURE(abre([&buscas] {
        ++buscas;
        return std::optional<QString>(QStringLiteral("PIX"));
    }));
    QTest::keyClick(campo("edtvalor"), Qt::Key_Return);
    QTest::keyClick(campo("edtforma"), Qt::Key_Z); // no method has this shortcut
    EXPECT_EQ(campo("edtforma")->text(), QStringLiteral("DINHEIRO"));
    QTest::keyClick(campo("edtforma"), Qt::Key_Backspace);
    EXPECT_TRUE(campo("edtforma")->text().isEmpty());
    // Enter on an empty method field runs the lookup, fills the field from its answer and moves on
    // to the description.
    QTest::keyClick(campo("edtforma"), Qt::Key_Return);
    EXPECT_EQ(buscas, 1);
    EXPECT_EQ(campo("edtforma")->text(), QStringLiteral("PIX"));
    ASSERT_TRUE(campo("edtdescricao")->hasFocus());

    // Without a value a withdrawal does nothing and an expense says what is missing.
    ASSERT_NO_FATAL_FAILURE(atalho(campo("edtdescricao"), Qt::Key_A, "btsangria"));
    EXPECT_TRUE(operador.mensagens.isEmpty());
    ASSERT_NO_FATAL_FAILURE(atalho(campo("edtdescricao"), Qt::Key_D, "btdespesa"));
    EXPECT_EQ(operador.mensagens, QStringList{QStringLiteral("Falta dados para efetivar o lançamento !")});
    EXPECT_TRUE(janela->isVisible());

    QTest::keyClick(campo("edtdescricao"), Qt::Key_Escape);
    EXPECT_FALSE(janela->isVisible());
    // Esc closes the window as rejected, and the two refused operations left no row in either
    // table.
    EXPECT_EQ(janela->result(), QDialog::Rejected);
    EXPECT_TRUE(linhas(QStringLiteral("SELECT numero FROM pdv1 UNION ALL SELECT nro FROM caixa")).isEmpty());
}

// The window is not about the engine.
INSTANTIATE_TEST_SUITE_P(SQLite, JanelaSuprimento, ::testing::Values(Motor::SQLite), nomeDoMotor);
