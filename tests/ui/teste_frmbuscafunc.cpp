// The staff search driven with keystrokes.
#include "cadastro_teste.h"

#include "ui/frmbuscafunc.h"

#include <QLineEdit>
#include <QTableView>
#include <QTest>

using namespace orvex;
using namespace orvex::teste;

namespace {

QString nomeAtual(const frmbuscafunc &janela)
{
    const QModelIndex atual = janela.grade()->currentIndex();
    // The current row's column 1 holds the staff member's name.
    return atual.siblingAtColumn(1).data().toString();
}

} // namespace

class BuscaFuncionariosNaTela : public JanelaComCadastro
{
protected:
    void SetUp() override
    {
        JanelaComCadastro::SetUp();
        if (HasFatalFailure())
            return;
        janela = std::make_unique<frmbuscafunc>(*banco);
        janela->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(janela.get()));
    }
    std::unique_ptr<frmbuscafunc> janela;
};

TEST_F(BuscaFuncionariosNaTela, DigitarNaGradePosicionaERecusaOQueNaoExiste)
{
    QTableView *grade = janela->grade();
    // The grid opens on its first row.
    EXPECT_EQ(nomeAtual(*janela), QStringLiteral("ana lúcia"));

    QTest::keyClicks(grade, QStringLiteral("jo"));
    // Typed letters go to the search field in upper case, and the match ignores case, since "JO"
    // lands on "JOANA".
    EXPECT_EQ(janela->campoBusca()->text(), QStringLiteral("JO"));
    EXPECT_EQ(nomeAtual(*janela), QStringLiteral("JOANA"));

    QTest::keyClick(grade, Qt::Key_X); // no name goes on with "JOX"
    // A letter that no name continues with is refused, and both the search and the row stay as
    // they were.
    EXPECT_EQ(janela->campoBusca()->text(), QStringLiteral("JO"));
    EXPECT_EQ(nomeAtual(*janela), QStringLiteral("JOANA"));

    QTest::keyClick(grade, Qt::Key_S);
    // "JOS" moves to "José Carlos".
    EXPECT_EQ(nomeAtual(*janela), QStringLiteral("José Carlos"));
    // Backspace removes the last letter, bringing the search back to "JO".
    QTest::keyClick(grade, Qt::Key_Backspace);
    EXPECT_EQ(janela->campoBusca()->text(), QStringLiteral("JO"));

    QTest::keyClick(grade, Qt::Key_Down); // the arrows still move on the grid
    EXPECT_EQ(nomeAtual(*janela), QStringLiteral("João Pedro"));
    QTest::keyClick(grade, Qt::Key_Return);
    EXPECT_FALSE(janela->isVisible());
    const auto escolhido = janela->escolhido();
    ASSERT_TRUE(escolhido);
    // João Pedro, the row reached by Down, has code 2.
    EXPECT_EQ(escolhido->value(QStringLiteral("codigo")).toInt(), 2);
}

TEST_F(BuscaFuncionariosNaTela, DigitarNoCampoTambemPosiciona)
{
    // Typing in the search field works the same way: x is refused, and "M" moves to MARIA SILVA.
    QTest::keyClicks(janela->campoBusca(), QStringLiteral("Mx"));
    EXPECT_EQ(janela->campoBusca()->text(), QStringLiteral("M"));
    EXPECT_EQ(nomeAtual(*janela), QStringLiteral("MARIA SILVA"));
    // The keypad Enter in the search field also chooses the current row.
    QTest::keyClick(janela->campoBusca(), Qt::Key_Enter);
    ASSERT_TRUE(janela->escolhido());
    EXPECT_EQ(janela->escolhido()->value(QStringLiteral("codigo")).toInt(), 1);
}

TEST_F(BuscaFuncionariosNaTela, EscNaoEscolheNinguem)
{
    QTest::keyClicks(janela->grade(), QStringLiteral("MA"));
    QTest::keyClick(janela->grade(), Qt::Key_Escape);
    EXPECT_FALSE(janela->isVisible());
    EXPECT_FALSE(janela->escolhido());
}

TEST_F(BuscaFuncionariosNaTela, CliqueDuploEscolheALinha)
{
    QTableView *grade = janela->grade();
    // This is the cell in column 1 of the fourth row, row index 3.
    const QRect celula = grade->visualRect(grade->model()->index(3, 1));
    QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, celula.center());
    // The single click makes that row current, and the double click chooses it.
    QTest::mouseDClick(grade->viewport(), Qt::LeftButton, {}, celula.center());
    ASSERT_TRUE(janela->escolhido());
    EXPECT_EQ(janela->escolhido()->value(QStringLiteral("nome")).toString(), QStringLiteral("José Carlos"));
}
