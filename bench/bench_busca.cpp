// Product lookup by code, bar code and reference on a large catalogue, on
// SQLite and PostgreSQL. Each lookup is timed on its own so the median and
// the 99th percentile can be reported.
#include "data/banco.h"
#include "data/catalogo.h"
#include "data/relogio.h"

#include "ambiente_bench.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QProcessEnvironment>
#include <QRandomGenerator>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

using namespace orvex;

namespace {

// One database under test: its label in the benchmark names, the open Banco, and maiorCodigo, the
// highest product code, which is the upper bound for the random codes looked up.
struct Alvo {
    std::string nome;
    std::unique_ptr<Banco> banco;
    int maiorCodigo = 0;
};

// Owns every Alvo for the whole run; the registered benchmarks hold raw pointers into it, so the
// list must stay filled until after benchmark::Shutdown.
std::vector<std::unique_ptr<Alvo>> &alvos()
{
    static std::vector<std::unique_ptr<Alvo>> lista;
    return lista;
}

// Opens the database or ends the process with status 1. It also ends the process when the
// catalogue's highest code is below 1000, since the lookups assume codes 1..maiorCodigo all exist.
void abre(const std::string &nome, const Conexao &conexao)
{
    auto alvo = std::make_unique<Alvo>();
    alvo->nome = nome;
    alvo->banco = std::make_unique<Banco>(esquemaLoja());
    QString erro;
    if (!alvo->banco->abre(conexao, false, &erro)) {
        fprintf(stderr, "%s: %s\n", nome.c_str(), qPrintable(erro));
        std::exit(1);
    }
    auto q = alvo->banco->consulta(QStringLiteral("SELECT MAX(codigo) FROM produtos"));
    // A failed query or an empty table gives 0, which the check below turns into the "catálogo
    // vazio" exit.
    alvo->maiorCodigo = q && q->next() ? q->value(0).toInt() : 0;
    if (alvo->maiorCodigo < 1000) {
        fprintf(stderr, "%s: catálogo vazio; rode bench/run\n", nome.c_str());
        std::exit(1);
    }
    alvos().push_back(std::move(alvo));
}

// The generated catalogue: code n has reference "R<n>" and bar code "789" + n
// in nine digits + check digit.
QString barraDe(int codigo)
{
    // Code 1 gives the twelve digits "789000000001": "789" and then the code zero-padded to nine
    // digits.
    const QString doze = QStringLiteral("789%1").arg(codigo, 9, 10, QChar(u'0'));
    int soma = 0;
    for (int i = 0; i < 12; ++i)
        soma += doze.at(i).digitValue() * (i % 2 == 0 ? 1 : 3);
    // The weights alternate 1,3 from the left. For "789000000001" the sum is 7+24+9+3 = 43, so the
    // check digit is (10-3)%10 = 7 and the bar code is "7890000000017". The outer %10 turns a sum
    // ending in 0 into digit 0, not 10.
    return doze + QString::number((10 - soma % 10) % 10);
}

// Times each call of busca separately with steady_clock, so the counters describe single lookups
// rather than the benchmark's per-iteration average.
void mede(benchmark::State &state, Alvo *alvo, const std::function<bool(const Catalogo &, int)> &busca)
{
    RelogioSistema relogio;
    const Catalogo catalogo(*alvo->banco, relogio);
    // The fixed seed makes every run look up the same sequence of codes.
    QRandomGenerator aleatorio(7);
    std::vector<double> tempos;
    tempos.reserve(100000);
    for (auto _ : state) {
        // bounded's upper limit is exclusive, so codes run from 1 to maiorCodigo inclusive.
        const int codigo = aleatorio.bounded(1, alvo->maiorCodigo + 1);
        const auto inicio = std::chrono::steady_clock::now();
        const bool achou = busca(catalogo, codigo);
        const auto fim = std::chrono::steady_clock::now();
        // A missing product stops the benchmark with an error, because the generated catalogue
        // should contain every code in range.
        if (!achou) {
            state.SkipWithError("produto não encontrado");
            break;
        }
        tempos.push_back(std::chrono::duration<double, std::micro>(fim - inicio).count());
    }
    if (tempos.empty())
        return;
    std::sort(tempos.begin(), tempos.end());
    state.counters["mediana_us"] = tempos[tempos.size() / 2];
    // With 100 samples this picks index 99; with 150 it picks 148. The min keeps the index in
    // range when size*99/100 equals size, which happens only for 0, and an empty list already
    // returned above.
    state.counters["p99_us"] = tempos[std::min(tempos.size() - 1, tempos.size() * 99 / 100)];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (const auto sqlite = bench::conexaoSqlite()) {
        const Conexao &c = *sqlite;
        abre("SQLite", c);
    }
    if (const auto pg = bench::conexaoPostgres()) {
        const Conexao &c = *pg;
        abre("PostgreSQL", c);
    }
    if (alvos().empty()) {
        fprintf(stderr, "defina ORVEX_BENCH_SQLITE e/ou ORVEX_BENCH_PG (bench/run faz isso)\n");
        return 1;
    }

    for (auto &alvo : alvos()) {
        Alvo *a = alvo.get();
        benchmark::RegisterBenchmark(("busca/codigo/" + a->nome).c_str(), mede, a,
                                     [](const Catalogo &c, int n) { return c.produtoPorCodigo(n).has_value(); });
        benchmark::RegisterBenchmark(("busca/barra/" + a->nome).c_str(), mede, a,
                                     [](const Catalogo &c, int n) { return c.produtoPorBarra(barraDe(n)).has_value(); });
        benchmark::RegisterBenchmark(("busca/ref/" + a->nome).c_str(), mede, a, [](const Catalogo &c, int n) {
            return c.produtoPorRef(QStringLiteral("R%1").arg(n)).has_value();
        });
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Destroys the Banco objects while the QCoreApplication local still exists.
    alvos().clear();
    return 0;
}
