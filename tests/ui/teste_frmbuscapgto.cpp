// The instalment-plan search driven with keystrokes and the mouse.
#include "cadastro_teste.h"

#include "ui/frmbuscapgto.h"

#include <QTableView>
#include <QTest>

using namespace orvex;
using namespace orvex::teste;

// Each test opens the instalment-plan search over a database that cadastraParcelamentos has
// filled, and starts with that window shown.
class BuscaParcelamentosNaTela : public JanelaComCadastro
{
protected:
    void SetUp() override
    {
        JanelaComCadastro::SetUp();
        // Stops when the base setup already failed fatally, so no window is built over a database
        // that was not set up.
        if (HasFatalFailure())
            return;
        cadastraParcelamentos(*banco);
        janela = std::make_unique<frmbuscapgto>(*banco);
        janela->show();
        // Waits until the window is on screen, so the keys and clicks each test sends reach a
        // visible grid.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(janela.get()));
    }
    std::unique_ptr<frmbuscapgto> janela;
};

TEST_F(BuscaParcelamentosNaTela, EnterEscolheOPlanoAtual)
{
    QTableView *grade = janela->grade();
    QStringList titulos;
    for (int c = 0; c < grade->model()->columnCount(); ++c)
        titulos << grade->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titulos, (QStringList{"Código", "Descrição", "Qtde", "Período", "Primeira"}));

    QTest::keyClicks(grade, QStringLiteral("m")); // letters do not search this list
    // Down moves the current row from the first plan to the second; Return picks it, hides the
    // window and leaves code 2 chosen.
    QTest::keyClick(grade, Qt::Key_Down);
    QTest::keyClick(grade, Qt::Key_Return);
    EXPECT_FALSE(janela->isVisible());
    EXPECT_EQ(janela->codigoEscolhido(), 2);
}

TEST_F(BuscaParcelamentosNaTela, CliqueDuploEscolheEEscNao)
{
    QTableView *grade = janela->grade();
    const QRect celula = grade->visualRect(grade->model()->index(2, 1));
    // The single click makes row 2 current first; the double click on the same cell then picks
    // that plan, code 3.
    QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, celula.center());
    QTest::mouseDClick(grade->viewport(), Qt::LeftButton, {}, celula.center());
    EXPECT_EQ(janela->codigoEscolhido(), 3);

    // The pick hid the window, so it is shown again before Esc, which must leave codigoEscolhido
    // empty.
    janela->show();
    QTest::keyClick(grade, Qt::Key_Escape);
    EXPECT_FALSE(janela->codigoEscolhido());
}
