// The closed-shifts browser: its filter on both engines, its window with keystrokes.
#include "cash/resumo_teste.h"

#include "cash/frmturnos.h"
#include "cash/painel_resumo.h"
#include "cash/lista_turnos.h"
#include "data/catalogo.h"
#include "data/relogio.h"

#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace orvex;
using namespace orvex::teste;

// Fixture with two employees and five shifts: one from last month, three closed in December 2026
// and one still open, spread over terminals, stores and cash desks.
class ListaTurnos : public TerminalPorMotor
{
protected:
    void SetUp() override
    {
        TerminalPorMotor::SetUp();
        // Seeding is skipped when the base setup skipped the test or failed fatally, so no insert
        // runs against an unfinished setup.
        if (IsSkipped() || HasFatalFailure())
            return;
        QString erro;
        ASSERT_TRUE(banco->executa(QStringLiteral("INSERT INTO funcion (codigo, nome) VALUES (1, 'Ana'), (2, 'Bia')"), {}, &erro));
        struct Linha {
            int numero, codigo;
            const char *terminal;
            QDate dti, dtf;
            int loja, caixa;
        };
        const QDate hoje = relogio.hoje();
        const Linha linhas[] = {
            {1, 1, "CAIXA1", hoje.addMonths(-1), hoje.addMonths(-1), 1, 1}, // last month
            {2, 1, "CAIXA1", QDate(2026, 12, 1), QDate(2026, 12, 1), 1, 1},
            {3, 2, "CAIXA2", QDate(2026, 12, 5), QDate(2026, 12, 6), 1, 2},
            {4, 2, "BALCAO", QDate(2026, 12, 10), QDate(2026, 12, 10), 2, 1},
            {5, 1, "CAIXA1", QDate(2026, 12, 12), QDate(), 1, 1},           // still open
        };
        // Each shift's saldo is 100 times its number, so shift 4 holds 400; fechou is true only
        // where dtf is set, which leaves shift 5 open.
        for (const Linha &l : linhas)
            ASSERT_TRUE(banco->insere(QStringLiteral("pdv"), {{QStringLiteral("numero"), l.numero}, {QStringLiteral("codigo"), l.codigo},
                                                              {QStringLiteral("terminal"), QString::fromLatin1(l.terminal)},
                                                              {QStringLiteral("dti"), l.dti}, {QStringLiteral("hi"), QTime(8, 0)},
                                                              {QStringLiteral("dtf"), l.dtf}, {QStringLiteral("hf"), QTime(18, 0)},
                                                              {QStringLiteral("loja"), l.loja}, {QStringLiteral("caixa"), l.caixa},
                                                              {QStringLiteral("saldo"), 100.0 * l.numero}, {QStringLiteral("fechou"), l.dtf.isValid()}},
                                      &erro))
                << erro.toStdString();
    }
    // Returns the shift numbers in the order turnos_fechados gives them; a failed query is
    // recorded as a test failure and yields an empty list.
    QList<int> numeros(FiltroTurnos filtro)
    {
        QList<int> lista;
        const auto linhas = turnos_fechados(*banco, filtro, relogio);
        EXPECT_TRUE(linhas);
        for (const QSqlRecord &r : linhas.value_or(QList<QSqlRecord>{}))
            lista << r.value(QStringLiteral("numero")).toInt();
        return lista;
    }
};

TEST_P(ListaTurnos, FiltrosDoNavegador)
{
    FiltroTurnos vazio;
    // An empty filter gets the first and last day of relogio's month, here December 2026.
    normaliza_datas(vazio, relogio);
    EXPECT_EQ(vazio.inicio, QStringLiteral("01/12/2026"));
    EXPECT_EQ(vazio.fim, QStringLiteral("31/12/2026"));

    struct Caso {
        void (*preenche)(FiltroTurnos &);
        QList<int> esperado;
    };
    // The default keeps this month's closed shifts, newest first, dropping shift 1 (last month)
    // and open shift 5. A blank mask and an impossible date fall back to the same month. 01/11 to
    // 05/12 takes shifts 1 and 2 but not shift 3, which opens on 05/12 but closes on 06/12.
    // Terminal CAIXA matches CAIXA1 and CAIXA2 by prefix, while a % in it matches nothing.
    const Caso casos[] = {
        {[](FiltroTurnos &) {}, {4, 3, 2}}, // this month, closed only
        {[](FiltroTurnos &f) { f.inicio = QStringLiteral("  /  /    "), f.fim = QStringLiteral("31/02/2026"); }, {4, 3, 2}},
        {[](FiltroTurnos &f) { f.inicio = QStringLiteral("01/11/2026"), f.fim = QStringLiteral("05/12/2026"); }, {2, 1}},
        {[](FiltroTurnos &f) { f.operador = QStringLiteral("2"); }, {4, 3}},
        {[](FiltroTurnos &f) { f.terminal = QStringLiteral("CAIXA"); }, {3, 2}},
        {[](FiltroTurnos &f) { f.terminal = QStringLiteral("CAIXA%"); }, {}},
        {[](FiltroTurnos &f) { f.loja = QStringLiteral("1"), f.caixa = QStringLiteral("2"); }, {3}},
    };
    for (const Caso &c : casos) {
        FiltroTurnos filtro;
        c.preenche(filtro);
        EXPECT_EQ(numeros(filtro), c.esperado) << filtro.inicio.toStdString() << "|" << filtro.terminal.toStdString();
    }
    EXPECT_EQ(nome_funcionario(*banco, 2), QStringLiteral("Bia"));
    // For an unknown code nome_funcionario yields nothing, which reads as false.
    EXPECT_FALSE(nome_funcionario(*banco, 9));
}

TEST_P(ListaTurnos, JanelaComTeclado)
{
    // Shift 4's movements: the summary is read from them, the balance printed on A4 is the stored one.
    QString erro;
    // Shift 4 gets a sale of 150 (status 1), a withdrawal of 20 (status 21) and a change exit of 5
    // (status 20). Leaving the change out gives DINHEIRO 150 − 20 = 130 and other operations −20.
    ASSERT_TRUE(banco->executa(QStringLiteral("INSERT INTO pdv1 (numero, data, hora, entrada, saida, status, forma) VALUES "
                                              "(4, ?, ?, 150, 0, 1, 'DINHEIRO'), (4, ?, ?, 0, 20, 21, 'DINHEIRO'), "
                                              "(4, ?, ?, 0, 5, 20, 'DINHEIRO')"),
                               {QDate(2026, 12, 10), QTime(9, 0), QDate(2026, 12, 10), QTime(9, 1), QDate(2026, 12, 10),
                                QTime(9, 2)},
                               &erro))
        << erro.toStdString();
    // Routes the 80mm printer to capture and turns preview on, so the 80mm print can be read back
    // from the capture folder and the graphic one from visualizacao.
    ajusta(QStringLiteral("UPDATE path SET OX_Nome_Impressora_80mm = 'captura', preview = ?"), {true});
    VisualizacaoGravada visualizacao;
    ImpressaoGrafica grafica(terminal->path(), pasta.path(), visualizacao, operador);
    frmturnos janela(*terminal, grafica);
    janela.show();
    // Opened with the default filter, the grid holds shifts 4, 3 and 2.
    ASSERT_EQ(janela.grade()->model()->rowCount(), 3);
    EXPECT_EQ(janela.campo(QStringLiteral("edtinicio"))->text(), QStringLiteral("01/12/2026"));

    QLineEdit *edtoperador = janela.campo(QStringLiteral("edtoperador"));
    QTest::keyClicks(edtoperador, QStringLiteral("9x9"));
    EXPECT_EQ(edtoperador->text(), QStringLiteral("99")) << "só dígitos";
    // Code 99 matches no employee: the operator is told and the field is cleared.
    QTest::keyClick(edtoperador, Qt::Key_Return);
    EXPECT_EQ(operador.mensagens, QStringList{QStringLiteral("O atendente solicitado não foi encontrado !")});
    EXPECT_TRUE(edtoperador->text().isEmpty());
    QTest::keyClicks(edtoperador, QStringLiteral("2"));
    QTest::keyClick(edtoperador, Qt::Key_Return);
    EXPECT_EQ(operador.mensagens.size(), 1) << "código encontrado: nenhuma mensagem nova";
    // Reapplying with operator 2 leaves shifts 4 and 3.
    janela.aplica();
    EXPECT_EQ(janela.grade()->model()->rowCount(), 2);

    // Enter on the grid shows the chosen shift's summary, change left out.
    QTest::keyClick(janela.grade(), Qt::Key_Return);
    EXPECT_EQ(janela.paginas()->currentIndex(), 1);
    QTableView *formas = janela.painel()->gradeFormas();
    ASSERT_EQ(formas->model()->rowCount(), 1);
    EXPECT_EQ(formas->model()->index(0, 0).data().toString(), QStringLiteral("DINHEIRO"));
    EXPECT_EQ(formas->model()->index(0, 1).data().toString(), QStringLiteral("130,00"));
    EXPECT_EQ(janela.painel()->campo(QStringLiteral("edtturno"))->text(), QStringLiteral("4"));
    EXPECT_EQ(janela.painel()->campo(QStringLiteral("edtsaldo"))->text(), QStringLiteral("130,00"));
    EXPECT_EQ(janela.painel()->campo(QStringLiteral("edtoutras"))->text(), QStringLiteral("-20,00"));

    // F5: the print type, then the print; Esc prints nothing.
    const QString selecao = QStringLiteral("Seleção do tipo de impressão");
    operador.mensagens.clear();
    // One choice per F5: 0 prints on the 80mm printer, 1 builds the graphic report, and -1 cancels
    // the selection so nothing is printed.
    operador.escolhas = {0, 1, -1};
    QTest::keyClick(formas, Qt::Key_F5);
    const QStringList impressos = arquivosCapturados(captura.pasta());
    ASSERT_EQ(impressos.size(), 1);
    QFile job(captura.pasta() + u'/' + impressos.first());
    ASSERT_TRUE(job.open(QIODevice::ReadOnly));
    const QByteArray texto = job.readAll();
    EXPECT_TRUE(texto.contains("   DINHEIRO                     130,00\r\n")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("   Outras operacoes R$ ->         -20,00\r\n"));
    EXPECT_FALSE(texto.contains("Terminal.:"));
    QTest::keyClick(formas, Qt::Key_F5);
    ASSERT_EQ(visualizacao.relatorios.size(), 1);
    // The A4 total is shift 4's stored saldo, 400,00, not the 130,00 computed from its movements.
    EXPECT_EQ(visualizacao.relatorios.first().totais.first().valor, QStringLiteral("400,00"));
    QTest::keyClick(formas, Qt::Key_F5);
    EXPECT_EQ(operador.mensagens, QStringList({selecao, selecao, selecao}));
    EXPECT_EQ(arquivosCapturados(captura.pasta()).size(), 1);
    EXPECT_EQ(visualizacao.relatorios.size(), 1);

    // With no shift in the list there is nothing to show.
    janela.paginas()->setCurrentIndex(0);
    // A terminal that no shift has empties the list.
    janela.campo(QStringLiteral("edtterminal"))->setText(QStringLiteral("NENHUM"));
    janela.aplica();
    operador.mensagens.clear();
    // Turning to the summary page with an empty list is refused, and the page goes back to 0.
    janela.paginas()->setCurrentIndex(1);
    EXPECT_EQ(operador.mensagens, QStringList{QStringLiteral("Não há fechamento para calcular !")});
    EXPECT_EQ(janela.paginas()->currentIndex(), 0);
    janela.imprimeResumo();
    EXPECT_EQ(operador.mensagens.size(), 2);
    EXPECT_EQ(operador.mensagens.last(), QStringLiteral("Não há fechamento para calcular !"));
}

ORVEX_NOS_DOIS_MOTORES(ListaTurnos);
