// The service search driven with keystrokes, and its saved grid layout.
#include "cadastro_teste.h"

#include "support/listas.h"

#include "data/funcoes.h"
#include "ui/frmbuscaserv.h"

#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

using namespace orvex;
using namespace orvex::teste;

// Every window gets the throwaway folder descartavel.pasta() for its grid layout file, so a layout
// written by one window is read by the next one opened in the same test.
class BuscaServicosNaTela : public JanelaComCadastro
{
protected:
    std::unique_ptr<frmbuscaserv> abre()
    {
        auto janela = std::make_unique<frmbuscaserv>(*banco, descartavel.pasta());
        janela->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(janela.get()));
        return janela;
    }

    // The file inside that folder where the service search keeps its column layout.
    QString arquivoLayout() const { return QDir(descartavel.pasta()).filePath(QStringLiteral("gridbuscaservf.cnf")); }
};

TEST_F(BuscaServicosNaTela, DuasPalavrasFiltramPorDescricaoGrupoESubgrupo)
{
    auto janela = abre();
    QTableView *grade = janela->grade();
    // The grid opens in description order; row 3 holds code 5 and shows its price with a dot for
    // thousands and a comma for decimals.
    EXPECT_EQ(codigosNaGrade(grade), (QList<int>{1, 2, 3, 5, 4, 6}));
    EXPECT_EQ(grade->model()->index(3, 2).data().toString(), QStringLiteral("1.150,50"));

    // Letters typed on the grid land in the search field in capitals, and the two words leave only
    // code 3, the one service matching both among description, group and subgroup.
    QTest::keyClicks(grade, QStringLiteral("cabel fem"));
    EXPECT_EQ(janela->campoBusca()->text(), QStringLiteral("CABEL FEM"));
    EXPECT_EQ(codigosNaGrade(grade), QList<int>{3});

    QTest::keyClick(grade, Qt::Key_F12); // empties the search: every service again
    EXPECT_EQ(janela->campoBusca()->text(), QString());
    EXPECT_EQ(codigosNaGrade(grade), (QList<int>{1, 2, 3, 5, 4, 6}));

    // After F12 the typed letters make code 3 the current row, and Return then picks the record of
    // that service.
    QTest::keyClicks(grade, QStringLiteral("esc"));
    EXPECT_EQ(codigoAtual(grade), 3);
    QTest::keyClick(grade, Qt::Key_Return);
    ASSERT_TRUE(janela->escolhido());
    EXPECT_EQ(janela->escolhido()->value(QStringLiteral("descricao")).toString(), QStringLiteral("ESCOVA PROGRESSIVA"));
}

TEST_F(BuscaServicosNaTela, TeclasDeOrdemMantemOServicoAtual)
{
    auto janela = abre();
    QTableView *grade = janela->grade();
    // INST makes code 5 current before any order key, so each case below can check that the same
    // service stays current after the rows are sorted again.
    QTest::keyClicks(grade, QStringLiteral("INST"));
    ASSERT_EQ(codigoAtual(grade), 5);

    struct Caso {
        Qt::Key tecla;
        BuscaServicos::Ordem ordem;
        QList<int> codigos;
    };
    // Each key checks its own radio option and sorts the rows again; F8 comes last, so the grid
    // ends in the description order it opened with.
    const Caso casos[] = {
        {Qt::Key_F7, BuscaServicos::Ordem::Codigo, {1, 2, 3, 4, 5, 6}},
        {Qt::Key_F9, BuscaServicos::Ordem::GrupoSubgrupo, {3, 2, 1, 4, 6, 5}},
        {Qt::Key_F8, BuscaServicos::Ordem::Descricao, {1, 2, 3, 5, 4, 6}},
    };
    for (const Caso &c : casos) {
        QTest::keyClick(grade, c.tecla);
        EXPECT_TRUE(janela->opcaoOrdem(int(c.ordem))->isChecked()) << int(c.ordem);
        EXPECT_EQ(codigosNaGrade(grade), c.codigos) << int(c.ordem);
        EXPECT_EQ(codigoAtual(grade), 5) << int(c.ordem);
    }
}

TEST_F(BuscaServicosNaTela, EscNaoEscolheNada)
{
    auto janela = abre();
    QTest::keyClicks(janela->grade(), QStringLiteral("MANI"));
    ASSERT_EQ(codigoAtual(janela->grade()), 4);
    // Esc closes the window with nothing chosen, even though a service was current.
    QTest::keyClick(janela->grade(), Qt::Key_Escape);
    EXPECT_FALSE(janela->isVisible());
    EXPECT_FALSE(janela->escolhido());
}

TEST_F(BuscaServicosNaTela, LayoutDaGradeGravadoAoFecharELidoAoAbrir)
{
    // The layout file must not exist yet, so the widths written below are the window's own
    // defaults plus the one change made here.
    ASSERT_FALSE(QFile::exists(arquivoLayout()));
    {
        auto janela = abre();
        QHeaderView *cabecalho = janela->grade()->horizontalHeader();
        cabecalho->resizeSection(1, 222);
        cabecalho->moveSection(cabecalho->visualIndex(2), 0); // "Valor R$" first
        QTest::keyClick(janela->grade(), Qt::Key_Escape);
    }
    // One line per column in the order shown, field name and width: valor comes first from the
    // move and descricao has the 222 from the resize.
    EXPECT_EQ(le_arquivo_texto(arquivoLayout()),
              QStringLiteral("valor\t90\ncodigo\t70\ndescricao\t222\ngrupo\t180\nsubgrupo\t180\n"));

    // A second window reads the file back: logical column 2 is shown first and column 1 keeps its
    // 222 width.
    auto janela = abre();
    const QHeaderView *cabecalho = janela->grade()->horizontalHeader();
    EXPECT_EQ(cabecalho->logicalIndex(0), 2);
    EXPECT_EQ(cabecalho->sectionSize(1), 222);
}
