// "Resumo de terminal" driven with keystrokes.
#include "cash/resumo_teste.h"

#include "cash/frmresumo.h"
#include "cash/painel_resumo.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace orvex;
using namespace orvex::teste;

class JanelaResumo : public TurnoComMovimentos
{
protected:
    void abre(std::function<void(int)> verVenda = {})
    {
        // The window keeps a reference to resumo, which is declared before janela and so is
        // destroyed after it.
        resumo = std::make_unique<ResumoCaixa>(*terminal, extras(std::move(verVenda)));
        janela = std::make_unique<frmresumo>(*resumo);
        janela->show();
        // Key clicks reach the grids only once the window is active; a failure here stops the test
        // before any key.
        ASSERT_TRUE(QTest::qWaitForWindowActive(janela.get()));
    }
    QString texto(const char *campo) const { return janela->campo(QString::fromLatin1(campo))->text(); }
    QTableView *movimentosGrade() const { return janela->grade(QStringLiteral("dbgridmovimentos")); }

    std::unique_ptr<ResumoCaixa> resumo;
    std::unique_ptr<frmresumo> janela;
};

TEST_P(JanelaResumo, FigurasTeclasEEncerramento)
{
    ASSERT_NO_FATAL_FAILURE(abre());
    EXPECT_EQ(janela->titulo()->text(), QStringLiteral("Resumo e fechamento de Turno"));
    EXPECT_EQ(texto("edtturno"), QStringLiteral("7"));
    EXPECT_EQ(texto("edtaberto"), QStringLiteral("13/12/2026 07:55:00"));
    // With the change left out: entries 172 from the rows plus the 100 reinforcement = 272; exits
    // 25 + 15 + 80 + 80 = 200; sales 10 + 20 + 50 + 25 + 15 = 120, so others are 72 − 120 = −48;
    // items 1 × 10 + 2 × 5,5 = 21.
    const std::pair<const char *, const char *> figuras[] = {
        {"edtentradas", "272,00"}, {"edtsaidas", "200,00"},     {"edtsaldo", "72,00"},     {"edtvendas", "120,00"},
        {"edtoutras", "-48,00"},   {"edtqtdreceitas", "2"},     {"edtvlreceitas", "40,00"}, {"edtqtditens", "2,00"},
        {"edtvlitens", "21,00"}};
    for (const auto &[campo, esperado] : figuras)
        EXPECT_EQ(texto(campo), QString::fromLatin1(esperado)) << campo;
    QTableView *formas = janela->painel()->gradeFormas();
    // The methods grid takes the focus when the window opens, so keys sent to it act without a
    // click.
    ASSERT_TRUE(formas->hasFocus());
    // −30 is CHEQUE's balance, the 50 cheque sale less the 80 expense.
    EXPECT_EQ(formas->model()->index(2, 1).data().toString(), QStringLiteral("-30,00"));
    // Only CABO and MOUSE remain: the deleted product and shift 8's sale are left out.
    EXPECT_EQ(janela->grade(QStringLiteral("dbgridprodutos"))->model()->rowCount(), 2);
    // The two shift 7 rows of pdv2; the shift 8 row is left out.
    EXPECT_EQ(janela->grade(QStringLiteral("dbgriditens"))->model()->rowCount(), 2);
    // Reversals stand out: yellow on red.
    const QModelIndex estorno = movimentosGrade()->model()->index(8, 0);
    EXPECT_EQ(movimentosGrade()->model()->index(8, 5).data().toString(), QStringLiteral("ESTORNO/CANCELAMENTO"));
    EXPECT_EQ(estorno.data(Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::red));
    EXPECT_EQ(estorno.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::yellow));
    EXPECT_FALSE(movimentosGrade()->model()->index(0, 0).data(Qt::BackgroundRole).isValid());

    // F2 toggles the details, from any grid.
    QTest::keyClick(formas, Qt::Key_F2);
    EXPECT_TRUE(janela->detalhes()->isChecked());
    QTest::keyClick(movimentosGrade(), Qt::Key_F2);
    EXPECT_FALSE(janela->detalhes()->isChecked());
    // The third press leaves the details on, so the F5 print below carries them.
    QTest::keyClick(formas, Qt::Key_F2);

    // F3 on a sale's movement: the past sales are not on this terminal yet;
    // on a title's receipt it says it is no sale.
    QTest::keyClick(formas, Qt::Key_F3);
    // No verVenda was given, so looking up a sale answers with this message.
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Operação ainda não disponível neste terminal."));
    // Row 5 holds the title's receipt, whose movement has no sale number.
    movimentosGrade()->selectRow(5);
    QTest::keyClick(movimentosGrade(), Qt::Key_F3);
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("O lançamento selecionado não é proveniente de venda !"));

    // F5 prints the details asked for; F7 goes to the page printer.
    QTest::keyClick(formas, Qt::Key_F5);
    // The capture folder was emptied in SetUp, so this is the only print.
    ASSERT_EQ(impressos().size(), 1);
    EXPECT_TRUE(impresso(0).contains("PRODUTOS NA VENDA"));
    // With preview on, F7 hands the report to visualizacao instead of printing it.
    ajusta(QStringLiteral("UPDATE path SET preview = ?"), {true});
    QTest::keyClick(formas, Qt::Key_F7);
    EXPECT_EQ(visualizacao.relatorios.size(), 1);

    // F6: yes to closing, no to the print; the window closes with the shift closed.
    operador.respostas = {true, false};
    QTest::keyClick(formas, Qt::Key_F6);
    EXPECT_TRUE(janela->fechou());
    EXPECT_FALSE(janela->isVisible());
    EXPECT_EQ(janela->result(), QDialog::Accepted);
    // The closed shift stores the balance the window showed, 82 + 20 − 30 = 72.
    EXPECT_EQ(linhas(QStringLiteral("SELECT saldo, CASE WHEN fechou THEN 1 ELSE 0 END FROM pdv")), QStringList{QStringLiteral("72|1")});
}

TEST_P(JanelaResumo, VerMovimentoAbreAVendaEEscSaiSemFechar)
{
    QList<int> vistas;
    // Each sale number that F3 asks to see is collected.
    ASSERT_NO_FATAL_FAILURE(abre([&vistas](int venda) { vistas << venda; }));
    movimentosGrade()->setFocus();
    movimentosGrade()->selectRow(3);
    QTest::keyClick(movimentosGrade(), Qt::Key_F3);
    // Row 3 is the 08:02 sale, number 103.
    EXPECT_EQ(vistas, QList<int>{103});
    // Pre-sale terminals do not look sales up.
    ajusta(QStringLiteral("UPDATE path SET OX_prevenda = ?"), {true});
    // Once the terminal takes pre-sales, the look-up is refused before verVenda is reached, so
    // vistas keeps one entry.
    QTest::keyClick(movimentosGrade(), Qt::Key_F3);
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("O Orvex não está habilitado para essa operação !"));
    EXPECT_EQ(vistas.size(), 1);

    // F6 answered no, then Esc.
    QTest::keyClick(movimentosGrade(), Qt::Key_F6);
    // Without an answer queued the operator says no, so the window stays open.
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Deseja fechar o caixa ?!"));
    EXPECT_TRUE(janela->isVisible());
    QTest::keyClick(movimentosGrade(), Qt::Key_Escape);
    EXPECT_FALSE(janela->isVisible());
    EXPECT_FALSE(janela->fechou());
    // The grid layout is saved to the folder on leaving, even without closing.
    EXPECT_TRUE(QFile::exists(pasta.filePath(QStringLiteral("gridresumoox.cnf")))) << "o layout da grade fica guardado";
    EXPECT_EQ(linhas(QStringLiteral("SELECT CASE WHEN fechou THEN 1 ELSE 0 END FROM pdv")), QStringList{QStringLiteral("0")});
}

// The window is not about the engine.
INSTANTIATE_TEST_SUITE_P(SQLite, JanelaResumo, ::testing::Values(Motor::SQLite), nomeDoMotor);
