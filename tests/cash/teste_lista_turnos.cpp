// The closed-shifts browser: its filter on both engines, its window with keystrokes.
#include "support/bancos_teste.h"
#include "support/interacao_roteirizada.h"

#include "cash/frmturnos.h"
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

class ListaTurnos : public PorMotor
{
protected:
    void SetUp() override
    {
        PorMotor::SetUp();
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
    QList<int> numeros(FiltroTurnos filtro)
    {
        QList<int> lista;
        const auto linhas = turnos_fechados(*banco, filtro, relogio);
        EXPECT_TRUE(linhas);
        for (const QSqlRecord &r : linhas.value_or(QList<QSqlRecord>{}))
            lista << r.value(QStringLiteral("numero")).toInt();
        return lista;
    }
    RelogioFixo relogio{QDateTime(QDate(2026, 12, 13), QTime(9, 0))};
};

TEST_P(ListaTurnos, FiltrosDoNavegador)
{
    FiltroTurnos vazio;
    normaliza_datas(vazio, relogio);
    EXPECT_EQ(vazio.inicio, QStringLiteral("01/12/2026"));
    EXPECT_EQ(vazio.fim, QStringLiteral("31/12/2026"));

    struct Caso {
        void (*preenche)(FiltroTurnos &);
        QList<int> esperado;
    };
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
    EXPECT_FALSE(nome_funcionario(*banco, 9));
}

TEST_P(ListaTurnos, JanelaComTeclado)
{
    InteracaoRoteirizada operador;
    frmturnos janela(*banco, relogio, operador);
    janela.show();
    ASSERT_EQ(janela.grade()->model()->rowCount(), 3);
    EXPECT_EQ(janela.campo(QStringLiteral("edtinicio"))->text(), QStringLiteral("01/12/2026"));

    QLineEdit *edtoperador = janela.campo(QStringLiteral("edtoperador"));
    QTest::keyClicks(edtoperador, QStringLiteral("9x9"));
    EXPECT_EQ(edtoperador->text(), QStringLiteral("99")) << "só dígitos";
    QTest::keyClick(edtoperador, Qt::Key_Return);
    EXPECT_EQ(operador.mensagens, QStringList{QStringLiteral("O atendente solicitado não foi encontrado !")});
    EXPECT_TRUE(edtoperador->text().isEmpty());
    QTest::keyClicks(edtoperador, QStringLiteral("2"));
    QTest::keyClick(edtoperador, Qt::Key_Return);
    EXPECT_EQ(operador.mensagens.size(), 1) << "código encontrado: nenhuma mensagem nova";
    janela.aplica();
    EXPECT_EQ(janela.grade()->model()->rowCount(), 2);

    // Enter on the grid shows the chosen shift's figures.
    QTest::keyClick(janela.grade(), Qt::Key_Return);
    EXPECT_EQ(janela.paginas()->currentIndex(), 1);
    EXPECT_TRUE(janela.resumo()->text().startsWith(QStringLiteral("Turno Nr. 4"))) << janela.resumo()->text().toStdString();
    EXPECT_TRUE(janela.resumo()->text().contains(QStringLiteral("400,00")));

    // With no shift in the list there is nothing to show.
    janela.paginas()->setCurrentIndex(0);
    janela.campo(QStringLiteral("edtterminal"))->setText(QStringLiteral("NENHUM"));
    janela.aplica();
    operador.mensagens.clear();
    janela.paginas()->setCurrentIndex(1);
    EXPECT_EQ(operador.mensagens, QStringList{QStringLiteral("Não há fechamento para calcular !")});
    EXPECT_EQ(janela.paginas()->currentIndex(), 0);
}

ORVEX_NOS_DOIS_MOTORES(ListaTurnos);
