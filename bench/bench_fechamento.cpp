// Closing a 50-line sale paid with cash and three instalments, on SQLite (a
// file in WAL mode) and PostgreSQL: the median time of one closing, and the
// sales closed per second by four terminals at once on PostgreSQL.
#include "admin/loja.h"
#include "data/atualizacao.h"
#include "data/banco.h"
#include "data/dm.h"
#include "data/interacao.h"
#include "data/relogio.h"
#include "data/sessao.h"
#include "print/spooler.h"
#include "print/terminal.h"
#include "sale/fechamento.h"
#include "sale/linhas_venda.h"
#include "sale/venda_em_curso.h"

#include "ambiente_bench.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <memory>

using namespace orvex;

namespace {

// Never asks for a password and declines every alert. Each message goes to stderr, so a closing
// that stops on a question shows why.
class SemOperador final : public Interacao
{
public:
    void bipe() override {}
    bool alerta(const QString &m, int, const QString &s) override
    {
        fprintf(stderr, "%s %s\n", qPrintable(m), qPrintable(s));
        return false;
    }
    bool alertaLista(const QString &m, const QString &, const QStringList &, bool, int) override { return alerta(m, 0, {}); }
    void alertaTef(const QString &m, int, int) override { alerta(m, 0, {}); }
    void mensagem(const QString &m) override { alerta(m, 0, {}); }
    std::optional<Usuario> senha(int, Autenticador &) override { return std::nullopt; }
    int escolhe(const QString &, const QStringList &) override { return -1; }
};

// terminais is atomic because fecha starts concurrently on four threads in the PostgreSQL run, and
// each thread takes its own folder number from it.
struct Loja {
    Conexao conexao;
    QTemporaryDir pasta;
    std::atomic<int> terminais{0};
};

Loja sqlite;
Loja postgres;

// Empties the listed tables and seeds them: one sistema row with its counters at 0, cash (evento
// 0) and credit (evento 1) payment forms, customers 1 and 7, and products 1..50 at 10.0 each,
// inserted in one transaction.
bool prepara(Loja &loja)
{
    Banco banco(esquemaLoja());
    QString erro;
    if (!banco.abre(loja.conexao, true, &erro) || !atualizaEsquema(banco, &erro)) {
        fprintf(stderr, "%s\n", qPrintable(erro));
        return false;
    }
    if (loja.conexao.motor == Motor::SQLite)
        banco.executa(QStringLiteral("PRAGMA journal_mode=WAL"));
    for (const char *tabela : {"sistema", "formas", "cliente", "produtos", "cupom", "cupom1", "cupom2", "cr", "pdv1"})
        banco.executa(QStringLiteral("DELETE FROM %1").arg(QLatin1String(tabela)));
    banco.executa(QStringLiteral("INSERT INTO sistema (codigo, filial, movimento, CUPOM_Numero_sequencial, "
                                 "CR_Numero_sequencial) VALUES (1, 1, 0, 0, 0)"));
    banco.executa(QStringLiteral("INSERT INTO formas (codigo, descricao, evento) VALUES (1, 'DINHEIRO', 0), (2, 'CREDIARIO', 1)"));
    banco.executa(QStringLiteral("INSERT INTO cliente (codigo, nome) VALUES (1, 'CONSUMIDOR'), (7, 'MARIA')"));
    Transacao t(banco);
    for (int i = 1; i <= 50; ++i)
        t.insere(QStringLiteral("produtos"), {{QStringLiteral("codigo"), i},
                                              {QStringLiteral("descricao"), QStringLiteral("PRODUTO %1").arg(i)},
                                              {QStringLiteral("venda"), 10.0},
                                              {QStringLiteral("qtde"), 1e9}});
    return t.commit();
}

// 50 lines of 10,00; 100,00 in cash and 400,00 in three instalments.
bool monta(const Banco &local, const QDate &hoje)
{
    // 50 lines × 10.00 = 500.00. Cash covers 100.00 and three monthly instalments cover 133.33 +
    // 133.33 + 133.34 = 400.00, with the last one taking the leftover cent. The total matches the
    // 500 set in fecha's totals.
    Transacao t(local);
    for (int i = 1; i <= 50; ++i)
        t.insere(QStringLiteral("venda"), {{QStringLiteral("codigo"), i},      {QStringLiteral("qtde"), 1.0},
                                           {QStringLiteral("valor"), 10.0},     {QStringLiteral("liquidou"), 10.0},
                                           {QStringLiteral("liquido"), 10.0},   {QStringLiteral("bruto"), 10.0},
                                           {QStringLiteral("tipo"), 0},         {QStringLiteral("codigo_atendente"), 1},
                                           {QStringLiteral("codigo_vendedor"), 1}});
    t.insere(QStringLiteral("venda1"), {{QStringLiteral("venc"), hoje}, {QStringLiteral("valor"), 100.0},
                                        {QStringLiteral("saldo"), 100.0}, {QStringLiteral("forma"), QStringLiteral("DINHEIRO")},
                                        {QStringLiteral("evento"), 0}, {QStringLiteral("pgto"), true}});
    for (int i = 1; i <= 3; ++i)
        t.insere(QStringLiteral("venda1"), {{QStringLiteral("venc"), hoje.addMonths(i)},
                                            {QStringLiteral("valor"), i == 3 ? 133.34 : 133.33},
                                            {QStringLiteral("saldo"), i == 3 ? 133.34 : 133.33},
                                            {QStringLiteral("forma"), QStringLiteral("CREDIARIO")},
                                            {QStringLiteral("evento"), 1},
                                            {QStringLiteral("pgto"), false}});
    return t.commit();
}

void fecha(benchmark::State &state, Loja *loja)
{
    // Each thread is a terminal of its own, with its private database.
    const QString pasta = loja->pasta.filePath(QStringLiteral("caixa%1").arg(loja->terminais++));
    QString erro;
    if (!admin::criaTerminal(pasta, loja->conexao, &erro)) {
        state.SkipWithError(qPrintable(erro));
        return;
    }
    SemOperador operador;
    RelogioSistema relogio;
    SpoolerCaptura captura(pasta + QStringLiteral("/impressos"));
    const auto terminal = Terminal::abre({.pasta = pasta, .nome = QStringLiteral("BENCH"), .ip = QStringLiteral("127.0.0.1"),
                                          .interacao = operador, .relogio = relogio, .spooler = captura},
                                         &erro);
    if (!terminal) {
        state.SkipWithError(qPrintable(erro));
        return;
    }
    Dm &dm = terminal->dm();
    terminal->sessao().atendente = 1;
    Turno turno;
    turno.numero = 1;
    VendaEmCurso emCurso(*terminal);
    TotaisFim totais;
    // Must agree with what monta writes: a 500.00 sale fully paid.
    totais.bruto = totais.liquido = totais.total = totais.pagamentos = 500;
    QList<double> tempos;
    for (auto _ : state) {
        // Setting up the header and the 50 lines is kept off the clock, so only the closing is
        // measured.
        state.PauseTiming();
        CabecalhoVenda cabecalho;
        cabecalho.cliente = 7;
        cabecalho.vendedor = 1;
        emCurso.defineCabecalho(cabecalho);
        monta(dm.local(), relogio.hoje());
        state.ResumeTiming();
        QElapsedTimer relogioVenda;
        relogioVenda.start();
        const auto venda = FechamentoEmLote(*terminal, {.venda = emCurso, .turno = turno}).fecha({}, totais);
        // Elapsed nanoseconds divided by 1e6 gives milliseconds for the mediana_ms counter.
        tempos << relogioVenda.nsecsElapsed() / 1e6;
        state.PauseTiming();
        if (!venda) {
            state.SkipWithError("a venda não foi gravada");
            break;
        }
        // Ends the sale off the clock, before the next iteration sets up a new one.
        emCurso.encerra();
        state.ResumeTiming();
    }
    std::sort(tempos.begin(), tempos.end());
    if (!tempos.isEmpty())
        state.counters[QStringLiteral("mediana_ms").toStdString()] = tempos.at(tempos.size() / 2);
    // With real time, this reports sales closed per second; in the four-thread run, the rate
    // across all four terminals combined.
    state.SetItemsProcessed(state.iterations());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The SQLite shop lives in the Loja's temporary folder, so it is always available, and it is
    // run with one thread only.
    sqlite.conexao.arquivo = sqlite.pasta.filePath(QStringLiteral("banco.db"));
    if (prepara(sqlite))
        benchmark::RegisterBenchmark("fechamento_50_linhas/SQLite", fecha, &sqlite)->UseRealTime()->Unit(benchmark::kMillisecond);
    if (const auto pg = bench::conexaoPostgres()) {
        postgres.conexao = *pg;
        if (prepara(postgres))
            benchmark::RegisterBenchmark("fechamento_50_linhas/PostgreSQL", fecha, &postgres)
                ->Threads(1)
                ->Threads(4)
                ->UseRealTime()
                ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
