// The discount, surcharge and complementary-document dialogs driven with keystrokes.
#include "support/interacao_roteirizada.h"

#include "sale/frmdetalhes.h"
#include "sale/frmobscf.h"
#include "sale/frmtaxa.h"
#include "ui/campo_valor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>

using namespace orvex;
using namespace orvex::teste;

namespace {

// Keys are sent only after the window is exposed, so the focus and selection checks see the dialog
// as the operator would.
void mostra(QDialog &janela)
{
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
}

// Texts of the given fields, in the order they are passed.
QStringList textos(const QList<CampoValor *> &campos)
{
    QStringList t;
    for (const CampoValor *c : campos)
        t << c->text();
    return t;
}

// Gross, percent, value and net: the order the expected lists below use.
QStringList textos(const frmdetalhes &j)
{
    return textos({j.campoBruto(), j.campoPercentual(), j.campoValor(), j.campoLiquido()});
}

// Value, rate, charges and total: the order the expected lists below use.
QStringList textos(const frmtaxa &j)
{
    return textos({j.campoValor(), j.campoTaxa(), j.campoEncargos(), j.campoTotal()});
}

} // namespace

// The dialog opens with focus on the percent and its "0,00" selected, so typing "10" replaces it.
// Tab leaves the field and recomputes value and net to 20 and 180. Return on whatever field has
// focus then accepts with those figures.
TEST(DescontosNaTela, PercentualTabEnterDevolveOLiquido)
{
    frmdetalhes janela(200, 0, 0);
    mostra(janela);
    ASSERT_EQ(janela.focusWidget(), janela.campoPercentual());
    EXPECT_EQ(janela.campoPercentual()->selectedText(), QStringLiteral("0,00"));

    QTest::keyClicks(janela.campoPercentual(), QStringLiteral("10"));
    QTest::keyClick(janela.campoPercentual(), Qt::Key_Tab);
    EXPECT_EQ(textos(janela), (QStringList{"200,00", "10,00", "20,00", "180,00"}));

    QTest::keyClick(janela.focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(janela.isVisible());
    EXPECT_EQ(janela.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(janela.descontos().percentual, 10);
    EXPECT_DOUBLE_EQ(janela.descontos().valor, 20);
    EXPECT_DOUBLE_EQ(janela.descontos().liquido, 180);
}

// Tabbing through percent and value without typing keeps the opening figures. A net of 250 typed
// on a gross of 200 is accepted by the keypad Enter as a negative discount of 50, that is −25%.
TEST(DescontosNaTela, LiquidoDigitadoValeNoEnterMesmoAcimaDoBruto)
{
    frmdetalhes janela(200, 5, 10);
    mostra(janela);
    EXPECT_EQ(textos(janela), (QStringList{"200,00", "5,00", "10,00", "190,00"}));
    QTest::keyClick(janela.campoPercentual(), Qt::Key_Tab);
    QTest::keyClick(janela.campoValor(), Qt::Key_Tab);
    ASSERT_EQ(janela.focusWidget(), janela.campoLiquido());

    QTest::keyClicks(janela.campoLiquido(), QStringLiteral("250"));
    QTest::keyClick(janela.campoLiquido(), Qt::Key_Enter);
    EXPECT_EQ(janela.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(janela.descontos().percentual, -25);
    EXPECT_DOUBLE_EQ(janela.descontos().valor, -50);
    EXPECT_DOUBLE_EQ(janela.descontos().liquido, 250);
}

// Leaving the value with F2 computes it as Tab would: 8 of 80 is 10%. F2 also returns focus to the
// percent. Esc then closes the dialog as rejected.
TEST(DescontosNaTela, F2VoltaAoPercentualEEscNaoDevolveNada)
{
    frmdetalhes janela(80, 0, 0);
    mostra(janela);
    QTest::keyClick(janela.campoPercentual(), Qt::Key_Tab);
    QTest::keyClicks(janela.campoValor(), QStringLiteral("8"));
    QTest::keyClick(janela.campoValor(), Qt::Key_F2);
    EXPECT_EQ(janela.focusWidget(), janela.campoPercentual());
    EXPECT_EQ(textos(janela), (QStringList{"80,00", "10,00", "8,00", "72,00"}));

    QTest::keyClick(janela.campoPercentual(), Qt::Key_Escape);
    EXPECT_FALSE(janela.isVisible());
    EXPECT_EQ(janela.result(), QDialog::Rejected);
}

// Here Return moves from field to field, computing on the way out, and only Return on the total
// confirms. The rate opens focused with "2,50" selected, so typing replaces it.
TEST(TaxaNaTela, TaxaDigitadaEEnterAteOTotalConfirma)
{
    InteracaoRoteirizada operador;
    frmtaxa janela(100, 2.5, operador);
    mostra(janela);
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Taxa de encargos"));
    EXPECT_EQ(textos(janela), (QStringList{"100,00", "2,50", "2,50", "102,50"}));
    ASSERT_EQ(janela.focusWidget(), janela.campoTaxa());
    EXPECT_EQ(janela.campoTaxa()->selectedText(), QStringLiteral("2,50"));

    QTest::keyClicks(janela.campoTaxa(), QStringLiteral("4.5x")); // "." is the comma; letters do not get in
    EXPECT_EQ(janela.campoTaxa()->text(), QStringLiteral("4,5"));
    QTest::keyClick(janela.campoTaxa(), Qt::Key_Return);
    EXPECT_EQ(janela.focusWidget(), janela.campoEncargos());
    EXPECT_EQ(textos(janela), (QStringList{"100,00", "4,50", "4,50", "104,50"}));

    // Two more Returns walk through the charges and the total. The last one runs the confirmation,
    // which passes silently because the value is 100.
    QTest::keyClick(janela.campoEncargos(), Qt::Key_Return);
    QTest::keyClick(janela.campoTotal(), Qt::Key_Return);
    EXPECT_FALSE(janela.isVisible());
    EXPECT_EQ(janela.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(janela.calculo().taxa(), 4.5);
    EXPECT_TRUE(operador.mensagens.isEmpty());
}

// Down and Up move between fields like Return does. Charges of 10 on a value of 100 set the rate
// to 10. Esc cancels the calculation, so afterwards every field reads zero, the rate included.
TEST(TaxaNaTela, SetasEntreCamposEEscDevolveTaxaZero)
{
    InteracaoRoteirizada operador;
    frmtaxa janela(100, 2.5, operador);
    mostra(janela);
    QTest::keyClick(janela.campoTaxa(), Qt::Key_Down);
    QTest::keyClicks(janela.campoEncargos(), QStringLiteral("10"));
    QTest::keyClick(janela.campoEncargos(), Qt::Key_Up);
    EXPECT_EQ(janela.focusWidget(), janela.campoTaxa());
    EXPECT_EQ(textos(janela), (QStringList{"100,00", "10,00", "10,00", "110,00"}));

    QTest::keyClick(janela.campoTaxa(), Qt::Key_Escape);
    EXPECT_FALSE(janela.isVisible());
    EXPECT_EQ(janela.calculo().taxa(), 0.0);
    EXPECT_EQ(textos(janela), (QStringList{"0,00", "0,00", "0,00", "0,00"}));
}

// With no value every field opens at zero. Return on the total is refused with one beep and the
// message, and the dialog stays open.
TEST(TaxaNaTela, SemValorConfirmarAvisaEFicaAberta)
{
    InteracaoRoteirizada operador;
    frmtaxa janela(0, 3, operador);
    mostra(janela);
    EXPECT_EQ(textos(janela), (QStringList{"0,00", "0,00", "0,00", "0,00"}));
    QTest::keyClick(janela.campoTaxa(), Qt::Key_Return);
    QTest::keyClick(janela.campoEncargos(), Qt::Key_Return);
    QTest::keyClick(janela.campoTotal(), Qt::Key_Return);
    EXPECT_TRUE(janela.isVisible());
    EXPECT_EQ(operador.bipes, 1);
    EXPECT_EQ(operador.mensagens, QStringList{QStringLiteral("O valor não é válido para efetuar o cálculo !")});
}

// Return inside the memo inserts a line break instead of accepting, and the typed text lands after
// the given one. F2 accepts, and texto() returns both lines joined by "\n".
TEST(DocumentoComplementarNaTela, F2DevolveOTextoComNovasLinhas)
{
    frmobscf janela(QStringLiteral("Entregar à tarde"), QStringLiteral("ORÇAMENTO - Obs."),
                    QStringLiteral("Observações para o orçamento"));
    mostra(janela);
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("ORÇAMENTO - Obs."));
    QTest::keyClick(janela.memo(), Qt::Key_Return); // a new line, not Ok
    QTest::keyClicks(janela.memo(), QStringLiteral("Validade 10 dias"));
    EXPECT_TRUE(janela.isVisible());
    QTest::keyClick(janela.memo(), Qt::Key_F2);
    EXPECT_EQ(janela.result(), QDialog::Accepted);
    EXPECT_EQ(janela.texto(), QStringLiteral("Entregar à tarde\nValidade 10 dias"));
}

// Built with only the text, the dialog takes the default title. Esc rejects even after text was
// typed.
TEST(DocumentoComplementarNaTela, EscCancela)
{
    frmobscf janela(QStringLiteral("Troca em 7 dias"));
    mostra(janela);
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Documento complementar de venda"));
    QTest::keyClicks(janela.memo(), QStringLiteral("rascunho"));
    QTest::keyClick(janela.memo(), Qt::Key_Escape);
    EXPECT_FALSE(janela.isVisible());
    EXPECT_EQ(janela.result(), QDialog::Rejected);
}
