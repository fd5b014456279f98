// Closing under crashes and concurrency, with real processes: a terminal
// killed at random instants around the commit leaves either the whole sale
// or none of it, and four terminals closing at once never share a number nor
// lose a sale or a unit of stock.
#include "support/bancos_teste.h"
#include "support/interacao_roteirizada.h"

#include "admin/loja.h"
#include "data/dm.h"
#include "data/relogio.h"
#include "print/spooler.h"
#include "print/terminal.h"
#include "sale/fechamento.h"
#include "sale/linhas_venda.h"
#include "sale/pagamentos.h"
#include "sale/venda_em_curso.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

using namespace orvex;
using namespace orvex::teste;

namespace {

// How many times: small in the test command, larger in a longer run.
int vezes(const char *variavel, int padrao)
{
    // qEnvironmentVariableIntValue yields 0 for an unset or non-numeric variable, so zero,
    // negative and unreadable values all fall back to the default; for example, ORVEX_TESTE_MORTES
    // unset gives 8.
    const int n = qEnvironmentVariableIntValue(variavel);
    return n > 0 ? n : padrao;
}

// The closing program is looked for in the same folder as the test executable, so both must be
// built there.
QString fechador()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/fechador");
}

} // namespace

// Each test starts from a database seeded with the sequence counters at zero, two payment forms,
// two customers and two products of 100000 units each, so the stock checks never near zero.
class FechamentoEmProcessos : public PorMotor
{
protected:
    void SetUp() override
    {
        PorMotor::SetUp();
        // Stops here when the base setup was skipped or failed, so no inserts are run against a
        // database that is not there.
        if (IsSkipped() || HasFatalFailure())
            return;
        executa(QStringLiteral("INSERT INTO sistema (codigo, filial, movimento, CUPOM_Numero_sequencial, "
                               "CR_Numero_sequencial) VALUES (1, 1, 0, 0, 0)"));
        executa(QStringLiteral("INSERT INTO formas (codigo, descricao, evento) VALUES (1, 'DINHEIRO', 0), "
                               "(2, 'CREDIARIO', 1)"));
        executa(QStringLiteral("INSERT INTO cliente (codigo, nome) VALUES (1, 'CONSUMIDOR'), (7, 'MARIA')"));
        executa(QStringLiteral("INSERT INTO produtos (codigo, descricao, venda, qtde) VALUES "
                               "(1, 'CABO', 10, 100000), (2, 'MOUSE', 10, 100000)"));
    }
    // ASSERT_TRUE inside this void helper returns only from the helper; the calling test goes on,
    // with the database's error text printed.
    void executa(const QString &sql)
    {
        QString erro;
        ASSERT_TRUE(banco->executa(sql, {}, &erro)) << erro.toStdString();
    }
    // Yields the first column of the first row, or an invalid QVariant when the query fails or is
    // empty; toInt on that gives 0.
    QVariant valor(const QString &sql) const
    {
        auto q = banco->consulta(sql);
        return q && q->next() ? q->value(0) : QVariant();
    }
    QString terminal(const QString &nome)
    {
        // Each terminal gets its own folder under raiz, bound to the test database's connection; a
        // failure is reported but the path is still returned.
        const QString pasta = raiz.filePath(nome);
        QString erro;
        EXPECT_TRUE(admin::criaTerminal(pasta, descartavel->conexao(), &erro)) << erro.toStdString();
        return pasta;
    }
    // Every recorded sale is whole, and the stock went down by what they sold.
    void vendasInteiras(int vendas)
    {
        // The expected counts imply that each sale has one cupom row, two lines and two payment
        // rows, one cr document, and sells one unit of product 1 and two of product 2. For
        // example, 3 sales expect 6 rows in cupom1 and product 2 at 99994.
        EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM cupom")).toInt(), vendas);
        EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM cupom1")).toInt(), 2 * vendas);
        EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM cupom2")).toInt(), 2 * vendas);
        EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM cr")).toInt(), vendas);
        EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM pdv1")).toInt(), 2 * vendas);
        // Distinct counts equal to the sale count prove that no two sales share a closing,
        // movement or document number.
        EXPECT_EQ(valor(QStringLiteral("SELECT count(DISTINCT fechamento) FROM cupom")).toInt(), vendas);
        EXPECT_EQ(valor(QStringLiteral("SELECT count(DISTINCT movimento) FROM cupom")).toInt(), vendas);
        EXPECT_EQ(valor(QStringLiteral("SELECT count(DISTINCT documento) FROM cr")).toInt(), vendas);
        EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT qtde FROM produtos WHERE codigo = 1")).toDouble(), 100000 - vendas);
        EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT qtde FROM produtos WHERE codigo = 2")).toDouble(),
                         100000 - 2 * vendas);
    }

    QTemporaryDir raiz;
};

TEST_P(FechamentoEmProcessos, MortoAQualquerMomentoGravaTudoOuNada)
{
    const QString pasta = terminal(QStringLiteral("caixa"));
    const int mortes = vezes("ORVEX_TESTE_MORTES", 8);
    int gravadas = 0;
    for (int i = 0; i < mortes; ++i) {
        QProcess p;
        p.start(fechador(), {pasta, QStringLiteral("1")});
        ASSERT_TRUE(p.waitForStarted());
        // Anywhere from the start-up to past the commit.
        QThread::msleep(QRandomGenerator::global()->bounded(20, 600));
        // kill ends the process at once, with no chance to roll back or tidy up, so the database
        // and the terminal folder are left exactly as the crash left them.
        p.kill();
        p.waitForFinished();

        // The next start of the terminal.
        InteracaoRoteirizada operador;
        RelogioSistema relogio;
        SpoolerCaptura impressos(raiz.filePath(QStringLiteral("impressos")));
        const auto aberto = Terminal::abre({.pasta = pasta, .nome = QStringLiteral("CAIXA1"), .ip = {},
                                            .interacao = operador, .relogio = relogio, .spooler = impressos},
                                           nullptr);
        ASSERT_TRUE(aberto);
        VendaEmCurso venda(*aberto);
        // Reloads whatever sale the killed process left in progress in the terminal folder.
        venda.restaura();
        const int antes = gravadas;
        // gravadas is the running total, so its rise since the last kill must be 0 or 1.
        gravadas = valor(QStringLiteral("SELECT count(*) FROM cupom")).toInt();
        ASSERT_LE(gravadas - antes, 1) << "uma execução grava no máximo uma venda";
        venda.concluiGravada();
        // Left behind: nothing, or a whole sale not yet recorded.
        const int linhas = int(venda.linhas().size());
        const int pagamentos = int(venda.pagamentos().size());
        // A partial state, such as 2 lines with 1 payment, means the crash split a sale.
        EXPECT_TRUE((linhas == 0 && pagamentos == 0) || (linhas == 2 && pagamentos == 2))
            << linhas << " linhas, " << pagamentos << " pagamentos";
        if (linhas == 2) {
            EXPECT_FALSE(venda.concluiGravada()) << "gravada e ainda pendente";
        }
        // Checked after every kill, so a torn write fails at the kill that caused it.
        vendasInteiras(gravadas);
    }
    // And the terminal goes on selling without a second copy of any sale.
    QProcess p;
    // A final run of two sales must finish within 60 s and raise the total by exactly 2, so any
    // sale still pending from a kill is not recorded a second time.
    p.start(fechador(), {pasta, QStringLiteral("2")});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    vendasInteiras(gravadas + 2);
}

TEST_P(FechamentoEmProcessos, QuatroTerminaisAoMesmoTempo)
{
    if (GetParam() != Motor::PostgreSQL)
        GTEST_SKIP() << "vários terminais compartilham o banco no PostgreSQL";
    const int vendas = vezes("ORVEX_TESTE_VENDAS", 250);
    QList<QProcess *> processos;
    // All four processes are started before any is waited on, so their closings overlap.
    for (int i = 0; i < 4; ++i) {
        auto *p = new QProcess;
        processos << p;
        p->start(fechador(), {terminal(QStringLiteral("caixa%1").arg(i)), QString::number(vendas)});
    }
    // Each process prints one number per line; the set drops repeats, so a size of 4 × vendas
    // (1000 by default) proves that every number is unique.
    QSet<int> numeros;
    for (QProcess *p : processos) {
        ASSERT_TRUE(p->waitForFinished(600000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        for (const QByteArray &linha : p->readAllStandardOutput().split('\n'))
            if (!linha.isEmpty())
                numeros.insert(linha.toInt());
        delete p;
    }
    EXPECT_EQ(numeros.size(), 4 * vendas);
    vendasInteiras(4 * vendas);
}

ORVEX_NOS_DOIS_MOTORES(FechamentoEmProcessos);
