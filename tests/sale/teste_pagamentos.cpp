// Instalment plans, due dates and the change taken off the payments.
#include "support/terminal_teste.h"

#include "admin/loja.h"
#include "data/dm.h"
#include "sale/pagamentos.h"
#include "sale/venda_em_curso.h"

#include <QTemporaryDir>

using namespace orvex;
using namespace orvex::teste;

namespace {

// Reduces instalments to their amounts so a whole plan can be compared with a list literal.
QList<double> valores(const QList<Parcela> &parcelas)
{
    QList<double> v;
    for (const Parcela &p : parcelas)
        v << p.valor;
    return v;
}

QList<QDate> datas(const QList<Parcela> &parcelas)
{
    QList<QDate> d;
    for (const Parcela &p : parcelas)
        d << p.venc;
    return d;
}

// Builds a monthly plan; its form "CREDIARIO" is the form the instalments after a down payment are
// expected to carry.
PlanoParcelamento mensal(int parcelas, int dia, bool mesSeguinte = false, bool juro = false)
{
    PlanoParcelamento p;
    p.parcelas = parcelas;
    p.tipo = 1;
    p.vencimentoDia = dia;
    p.mesSeguinte = mesSeguinte;
    p.aplicarJuro = juro;
    p.forma = QStringLiteral("CREDIARIO");
    return p;
}

} // namespace

TEST(Parcelamento, RestoNaUltimaMensalENaPrimeiraManual)
{
    const QDate hoje(2026, 12, 13);
    // 100 / 3 gives 33.33 three times, which leaves 0.01; the monthly plan puts it on the last
    // part (33.34), and the manual plan puts it on the first.
    EXPECT_EQ(valores(parcelas_mensais(mensal(3, 20), 100, hoje, 0)), (QList<double>{33.33, 33.33, 33.34}));
    EXPECT_EQ(valores(parcelas_manuais(3, 30, 30, 0, 100, hoje, QStringLiteral("CR"))),
              (QList<double>{33.34, 33.33, 33.33}));
    // A plan without parts takes the whole amount at once.
    EXPECT_EQ(valores(parcelas_mensais(mensal(0, 20), 100, hoje, 0)), QList<double>{100});
}

TEST(Parcelamento, VencimentosMensais)
{
    struct Caso {
        const char *nome;
        PlanoParcelamento plano;
        QDate hoje;
        QList<QDate> esperadas;
        // A null first date means no first due date was chosen, so the dates come from the plan's
        // day alone.
        QDate primeira = {};
    } casos[] = {
        {"dia ainda por vir no mês corrente", mensal(3, 20), QDate(2026, 10, 13),
         {QDate(2026, 10, 20), QDate(2026, 11, 20), QDate(2026, 12, 20)}},
        {"dia já passado começa no mês seguinte", mensal(2, 10), QDate(2026, 10, 13),
         {QDate(2026, 11, 10), QDate(2026, 12, 10)}},
        {"hoje mesmo vence hoje", mensal(1, 13), QDate(2026, 10, 13), {QDate(2026, 10, 13)}},
        {"mês subsequente e virada do ano", mensal(3, 5, true), QDate(2026, 11, 20),
         {QDate(2026, 12, 5), QDate(2027, 1, 5), QDate(2027, 2, 5)}},
        {"dia 31 em meses curtos", mensal(4, 31, true), QDate(2026, 12, 31),
         {QDate(2027, 1, 31), QDate(2027, 2, 28), QDate(2027, 3, 31), QDate(2027, 4, 30)}},
        {"31 de janeiro mais um mês", mensal(2, 31), QDate(2027, 1, 31), {QDate(2027, 1, 31), QDate(2027, 2, 28)}},
        {"dezembro para janeiro", mensal(2, 15), QDate(2026, 12, 1), {QDate(2026, 12, 15), QDate(2027, 1, 15)}},
        {"primeiro vencimento escolhido", mensal(3, 32), QDate(2026, 12, 13),
         {QDate(2027, 1, 30), QDate(2027, 2, 28), QDate(2027, 3, 30)}, QDate(2027, 1, 30)},
    };
    // Each case passes its expected count as the number of dates. A day past the end of a month
    // falls back to that month's last day (31 gives 28 Feb and 30 Apr). When a first date is
    // chosen (30 Jan with day 32), the later dates keep that day, clamped the same way.
    for (const Caso &c : casos)
        EXPECT_EQ(vencimentos_mensais(c.plano, int(c.esperadas.size()), c.hoje, c.primeira), c.esperadas) << c.nome;
    // Without a chosen date the prompt's seed stands: today, or 30 days on.
    EXPECT_EQ(mensal(1, 40, true).sementeVencimento(QDate(2026, 12, 13)), QDate(2027, 1, 12));
    EXPECT_EQ(mensal(1, 40).sementeVencimento(QDate(2026, 12, 13)), QDate(2026, 12, 13));
}

TEST(Parcelamento, JurosEspalhadosIgualmente)
{
    const QDate hoje(2026, 12, 1);
    // 3% a month by the day: 60,00 due in 30 and 60 days → 1,80 and 3,60; 5,40 in all.
    const auto mensais = parcelas_mensais(mensal(2, 31), 120, hoje, 3);
    // Day 31 starting from 1 Dec gives 31 Dec, and 31 Jan after it.
    EXPECT_EQ(datas(mensais), (QList<QDate>{QDate(2026, 12, 31), QDate(2027, 1, 31)}));
    // With a zero rate, 120 splits evenly into 60 and 60.
    EXPECT_EQ(valores(parcelas_mensais(mensal(2, 31), 120, hoje, 0)), (QList<double>{60, 60}));
    const auto comJuro = parcelas_mensais(mensal(2, 31, false, true), 120, hoje, 3);
    // With the plan's interest: 30 and 61 days give 1,80 + 3,66 = 5,46, 2,73 on each.
    EXPECT_EQ(valores(comJuro), (QList<double>{62.73, 62.73}));
    // Manual: terms 30 and 60 days on 50,00 each at 3%: 1,50 + 3,00 spread as 2,25 each.
    const auto manuais = parcelas_manuais(2, 30, 30, 3, 100, hoje, QStringLiteral("CR"));
    EXPECT_EQ(valores(manuais), (QList<double>{52.25, 52.25}));
    // Manual terms of 30 and 60 days from 1 Dec fall on 31 Dec and 30 Jan, not on a fixed day of
    // the month.
    EXPECT_EQ(datas(manuais), (QList<QDate>{QDate(2026, 12, 31), QDate(2027, 1, 30)}));
    // nominal keeps each part's share before interest: 100 / 2 = 50.
    EXPECT_DOUBLE_EQ(manuais[0].nominal, 50);
}

TEST(Parcelamento, EntradaContaComoParte)
{
    const QDate hoje(2026, 12, 13);
    const Entrada entrada{25, hoje, QStringLiteral("DINHEIRO")};
    // The down payment of 25 is the first of four parts; the remaining 75 over three instalments
    // gives 25 each.
    const auto quatro = parcelas_com_entrada(mensal(4, 20), 100, entrada, false, hoje, 0);
    EXPECT_EQ(valores(quatro), (QList<double>{25, 25, 25, 25}));
    EXPECT_EQ(quatro[0].forma, QStringLiteral("DINHEIRO"));
    EXPECT_EQ(quatro[1].forma, QStringLiteral("CREDIARIO"));
    // Day 20 is still ahead on 13 Dec, so the first instalment after the down payment falls this
    // month.
    EXPECT_EQ(quatro[1].venc, QDate(2026, 12, 20));
    // A single part: the down payment carries the whole amount.
    EXPECT_EQ(valores(parcelas_com_entrada(mensal(1, 20), 100, entrada, false, hoje, 0)), QList<double>{100});
    // The rest that does not divide goes on the last instalment.
    EXPECT_EQ(valores(parcelas_com_entrada(mensal(4, 20), 110, {10, hoje, {}}, false, hoje, 0)),
              (QList<double>{10, 33.33, 33.33, 33.34}));
}

class TrocoNosPagamentos : public ::testing::Test
{
protected:
    // Creates a shop database in the temporary folder and opens a terminal on it with the scripted
    // operator, the fixed clock and the print capture; a failed ASSERT here ends SetUp before any
    // test body runs.
    void SetUp() override
    {
        Conexao loja;
        loja.arquivo = pasta.filePath(QStringLiteral("dados/banco.db"));
        QString erro;
        ASSERT_TRUE(admin::criaLoja(loja, &erro)) << erro.toStdString();
        terminal = abreTerminal(pasta.filePath(QStringLiteral("caixa")), loja, operador, relogio, captura);
        ASSERT_TRUE(terminal);
    }
    LinhaPagamento pagamento(const char *forma, double valor)
    {
        LinhaPagamento p;
        p.forma = QString::fromLatin1(forma);
        // valor and saldo start equal; only saldo drops when a row gives change.
        p.valor = p.saldo = valor;
        p.pgto = true;
        p.venc = QDate(2026, 12, 13);
        return p;
    }
    // Members are built in declaration order, so pasta exists before captura uses its path and is
    // destroyed after terminal.
    QTemporaryDir pasta;
    RelogioFixo relogio{QDateTime(QDate(2026, 12, 13), QTime(10, 0))};
    InteracaoRoteirizada operador;
    SpoolerCaptura captura{pasta.filePath(QStringLiteral("impressos"))};
    std::unique_ptr<Terminal> terminal;
};

TEST_F(TrocoNosPagamentos, DoDinheiroOuDaUltimaQueCobre)
{
    VendaEmCurso pagamentos(*terminal);
    ASSERT_TRUE(pagamentos.gravaPagamento(pagamento("CARTAO", 30)));
    ASSERT_TRUE(pagamentos.gravaPagamento(pagamento("DINHEIRO", 50)));
    ASSERT_TRUE(pagamentos.gravaPagamento(pagamento("PIX", 20)));
    EXPECT_DOUBLE_EQ(pagamentos.somaPagamentos(), 100);
    // Change of 12,50 is taken from the cash row: 50 − 12,50 = 37,50 on that row, while the card
    // row keeps 30.
    ASSERT_TRUE(pagamentos.deduzTroco(12.5, QStringLiteral("DINHEIRO")));
    auto lista = pagamentos.pagamentos();
    ASSERT_EQ(lista.size(), 3);
    EXPECT_TRUE(lista[1].abatertroco);
    EXPECT_DOUBLE_EQ(lista[1].valortroco, 12.5);
    EXPECT_DOUBLE_EQ(lista[1].saldo, 37.5);
    EXPECT_DOUBLE_EQ(lista[0].saldo, 30);

    // Run again without change: every row keeps its whole value.
    ASSERT_TRUE(pagamentos.deduzTroco(0, QStringLiteral("DINHEIRO")));
    // A second deduction first undoes the earlier one, so a change of zero restores the cash row
    // to its full 50.
    lista = pagamentos.pagamentos();
    EXPECT_FALSE(lista[1].abatertroco);
    EXPECT_DOUBLE_EQ(lista[1].saldo, 50);

    // No cash row: the last row that covers the change gives it.
    ASSERT_TRUE(pagamentos.deduzTroco(25, QStringLiteral("TROCO")));
    lista = pagamentos.pagamentos();
    EXPECT_TRUE(lista[1].abatertroco);
    EXPECT_DOUBLE_EQ(lista[1].saldo, 25);
    EXPECT_FALSE(lista[2].abatertroco);
}
