// The item entry on a large catalogue, on SQLite and PostgreSQL: a scanned
// bar code to the line saved in the sale; the word search "CABO USB" against
// the same search as a plain LIKE scan; the customer and product search
// windows' first pages; the totals of a 500-line sale.
#include "admin/loja.h"
#include "app/busca_produtos.h"
#include "app/entrada_item.h"
#include "ui/buscas.h"
#include "data/dm.h"
#include "data/relogio.h"
#include "data/sessao.h"
#include "print/spooler.h"
#include "print/terminal.h"

#include "ambiente_bench.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

using namespace orvex;

namespace {

// Answers every prompt without an operator: alerts are declined, choices return -1, and any
// password request succeeds as user 1.
class Silencioso final : public Interacao
{
public:
    void bipe() override {}
    bool alerta(const QString &, int, const QString &) override { return false; }
    bool alertaLista(const QString &, const QString &, const QStringList &, bool, int) override { return false; }
    void alertaTef(const QString &, int, int) override {}
    void mensagem(const QString &) override {}
    std::optional<Usuario> senha(int, Autenticador &) override { return Usuario{1, QStringLiteral("BENCH")}; }
    int escolhe(const QString &, const QStringList &) override { return -1; }
};

// The product search windows choose nothing, and the price check always reports success.
class SemDialogos final : public SeletorProdutos
{
public:
    std::optional<int> pesquisa(const FiltroProdutos *) override { return std::nullopt; }
    std::optional<int> similares(int) override { return std::nullopt; }
    bool consultaPreco(const LinhaEntrada &) override { return true; }
};

// A terminal on one shop database, as the sale screen has it.
struct TerminalBench {
    std::string nome;
    // Declared before captura, whose initializer uses pasta.filePath; members are initialized in
    // declaration order.
    QTemporaryDir pasta;
    RelogioSistema relogio;
    Silencioso interacao;
    SemDialogos seletor;
    SpoolerCaptura captura{pasta.filePath(QStringLiteral("impressos"))};
    // The terminal refers to interacao, relogio and captura, which are declared above it, so it is
    // destroyed before them.
    std::unique_ptr<Terminal> terminal;
    Dm *dm = nullptr;
    Turno turno;
    // Declared after terminal, so the sale and the entry are destroyed first.
    std::unique_ptr<VendaEmCurso> venda;
    std::unique_ptr<EntradaItem> entrada;
    int maiorCodigo = 0;

    // Returns false without a message when the catalogue has 1000 products or fewer; main then
    // drops this terminal. A failed terminal creation or open prints the error instead.
    bool abre(const Conexao &loja)
    {
        QString erro;
        if (admin::criaTerminal(pasta.path(), loja, &erro))
            terminal = Terminal::abre({.pasta = pasta.path(), .nome = QStringLiteral("BENCH"), .ip = {},
                                       .interacao = interacao, .relogio = relogio, .spooler = captura},
                                      &erro);
        if (!terminal) {
            fprintf(stderr, "%s\n", qPrintable(erro));
            return false;
        }
        dm = &terminal->dm();
        // Turns off password requests for the session.
        terminal->sessao().pedirsenha = false;
        venda = std::make_unique<VendaEmCurso>(*terminal);
        venda->restaura();
        entrada = std::make_unique<EntradaItem>(*terminal, *venda, ExtrasEntrada{.seletor = seletor, .turno = turno});
        entrada->defineFormaOperacao(1);
        auto q = dm->banco().consulta(QStringLiteral("SELECT MAX(codigo) FROM produtos"));
        maiorCodigo = q && q->next() ? q->value(0).toInt() : 0;
        return maiorCodigo > 1000;
    }
};

std::vector<std::unique_ptr<TerminalBench>> &terminais()
{
    static std::vector<std::unique_ptr<TerminalBench>> lista;
    return lista;
}

QString barraDe(int codigo)
{
    const QString doze = QStringLiteral("789%1").arg(codigo, 9, 10, QChar(u'0'));
    int soma = 0;
    for (int i = 0; i < 12; ++i)
        soma += doze.at(i).digitValue() * (i % 2 == 0 ? 1 : 3);
    return doze + QString::number((10 - soma % 10) % 10);
}

void percentis(benchmark::State &state, std::vector<double> &tempos)
{
    if (tempos.empty())
        return;
    std::sort(tempos.begin(), tempos.end());
    state.counters["mediana_us"] = tempos[tempos.size() / 2];
    state.counters["p99_us"] = tempos[std::min(tempos.size() - 1, tempos.size() * 99 / 100)];
}

// Times each call of passo with steady_clock. When entre is given, it is called after every 100th
// step with timing paused, so that housekeeping stays out of both the library's time and the
// percentiles.
template<typename F>
void mede(benchmark::State &state, F &&passo, const std::function<void()> &entre = {})
{
    std::vector<double> tempos;
    int i = 0;
    for (auto _ : state) {
        const auto inicio = std::chrono::steady_clock::now();
        passo(i);
        tempos.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - inicio).count());
        // The short-circuit leaves i at 0 when there is no entre, so passo then always receives 0.
        if (entre && ++i % 100 == 0) {
            state.PauseTiming();
            entre();
            state.ResumeTiming();
        }
    }
    percentis(state, tempos);
}

void escaneia(benchmark::State &state, TerminalBench *t)
{
    QRandomGenerator aleatorio(3);
    VendaEmCurso &venda = *t->venda;
    // The sale is cleared before, during and after the run, so it never grows past 100 lines and
    // the next benchmark finds it empty.
    venda.limpa_venda();
    mede(state, [&](int) { t->entrada->enter(barraDe(aleatorio.bounded(1, t->maiorCodigo + 1))); },
         [&] { venda.limpa_venda(); });
    venda.limpa_venda();
}

void palavras(benchmark::State &state, TerminalBench *t, const char *texto)
{
    const QString busca = QString::fromLatin1(texto);
    mede(state, [&](int) { benchmark::DoNotOptimize(t->entrada->resolve(busca)); });
}

void like(benchmark::State &state, TerminalBench *t, const char *texto)
{
    QStringList condicoes;
    QVariantList valores;
    // One LIKE per word. "CABO USB" gives two conditions with the values %CABO% and %USB%, so a
    // product matches only when its description contains both words anywhere, in any case.
    for (const QString &p : QString::fromLatin1(texto).split(u' ', Qt::SkipEmptyParts)) {
        condicoes << QStringLiteral("UPPER(descricao) LIKE ?");
        valores << u'%' + p.toUpper() + u'%';
    }
    // "IS NOT TRUE" also keeps rows where apagado is NULL. LIMIT 2 mirrors a lookup that only
    // needs to know whether there are zero, one or several matches.
    const QString sql = QStringLiteral("SELECT codigo FROM produtos WHERE apagado IS NOT TRUE AND %1 LIMIT 2")
                            .arg(condicoes.join(QStringLiteral(" AND ")));
    mede(state, [&](int) {
        auto q = t->dm->banco().consulta(sql, valores);
        // Drains the rows so that fetching is timed along with the query.
        while (q && q->next())
            ;
    });
}

// A search window's list as the window runs it: opened (the first page, no
// words), then the typed words (their first page). Lista: BuscaClientes or BuscaProdutos.
template<typename Lista>
void abreEProcura(benchmark::State &state, TerminalBench *t, const char *texto)
{
    const QString busca = QString::fromLatin1(texto);
    mede(state, [&](int) {
        // A fresh list each iteration, so the first page's cost is measured every time, not cached
        // from a previous step.
        Lista lista(t->dm->banco());
        lista.abre();
        benchmark::DoNotOptimize(lista.procura(busca));
    });
}

void soma500(benchmark::State &state, TerminalBench *t)
{
    VendaEmCurso &venda = *t->venda;
    venda.limpa_venda();
    for (int i = 1; i <= 500; ++i) {
        LinhaVenda l;
        l.codigo = i;
        l.qtde = 1 + i % 3;
        l.valor = l.liquidou = 2.5 + i;
        l.liquido = l.bruto = l.valor * l.qtde;
        l.minimo = l.valor;
        venda.gravaLinha(l);
    }
    mede(state, [&](int) { benchmark::DoNotOptimize(venda.totais()); });
    venda.limpa_venda();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (const auto sqlite = bench::conexaoSqlite()) {
        const Conexao &c = *sqlite;
        auto t = std::make_unique<TerminalBench>();
        t->nome = "SQLite";
        if (t->abre(c))
            terminais().push_back(std::move(t));
    }
    if (const auto pg = bench::conexaoPostgres()) {
        const Conexao &c = *pg;
        auto t = std::make_unique<TerminalBench>();
        t->nome = "PostgreSQL";
        if (t->abre(c))
            terminais().push_back(std::move(t));
    }
    if (terminais().empty()) {
        fprintf(stderr, "defina ORVEX_BENCH_SQLITE e/ou ORVEX_BENCH_PG (bench/run faz isso)\n");
        return 1;
    }
    // Each terminal gets the same set of benchmarks; each name ends with the engine, so results
    // can be compared side by side.
    for (auto &t : terminais()) {
        TerminalBench *p = t.get();
        benchmark::RegisterBenchmark(("entrada/barra_ate_linha/" + p->nome).c_str(), escaneia, p);
        for (const char *texto : {"CABO USB", "CABO USB 996G"}) {
            benchmark::RegisterBenchmark(("entrada/palavras/" + std::string(texto) + "/" + p->nome).c_str(), palavras, p, texto);
            benchmark::RegisterBenchmark(("entrada/like/" + std::string(texto) + "/" + p->nome).c_str(), like, p, texto);
        }
        for (const char *texto : {"SILVA MARIA", "SILVA MARIA 1430"})
            benchmark::RegisterBenchmark(("entrada/clientes/" + std::string(texto) + "/" + p->nome).c_str(),
                                         abreEProcura<BuscaClientes>, p, texto);
        for (const char *texto : {"CABO USB", "CABO USB 996G"})
            benchmark::RegisterBenchmark(("entrada/produtos/" + std::string(texto) + "/" + p->nome).c_str(),
                                         abreEProcura<BuscaProdutos>, p, texto);
        benchmark::RegisterBenchmark(("venda/soma_500_linhas/" + p->nome).c_str(), soma500, p);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Tears down the terminals and their databases before QCoreApplication goes away at return.
    terminais().clear();
    return 0;
}
