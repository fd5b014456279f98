// Numbers drawn per second from one counter by 1, 2 and 4 connections at
// once, on SQLite (a file in WAL mode) and PostgreSQL.
#include "data/atualizacao.h"
#include "data/banco.h"
#include "data/contadores.h"

#include "ambiente_bench.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <memory>

using namespace orvex;

namespace {

// Kept at namespace scope so the pointers handed to RegisterBenchmark stay valid for the whole
// run.
Conexao conexaoSqlite;
Conexao conexaoPg;

// Every thread draws CUPOM numbers from the same single sistema row, so the threads contend on
// that row.
void sorteia(benchmark::State &state, const Conexao *conexao)
{
    // Each thread has its own connection, as each terminal has.
    Banco banco(esquemaLoja());
    QString erro;
    if (!banco.abre(*conexao, false, &erro)) {
        state.SkipWithError(qPrintable(erro));
        return;
    }
    for (auto _ : state) {
        if (!proximo_sequencial(banco, Contador::CUPOM, &erro)) {
            state.SkipWithError(qPrintable(erro));
            break;
        }
    }
    // Reports the numbers drawn per thread, from which the library derives numbers per second.
    state.SetItemsProcessed(state.iterations());
}

// Leaves exactly one sistema row, code 1, with its CUPOM counter at 0, so every run starts from
// the same counter.
bool prepara(const Conexao &c)
{
    Banco banco(esquemaLoja());
    QString erro;
    if (!banco.abre(c, true, &erro) || !atualizaEsquema(banco, &erro)) {
        fprintf(stderr, "%s\n", qPrintable(erro));
        return false;
    }
    // WAL lets readers proceed while one connection writes, which is the SQLite mode measured
    // here.
    if (c.motor == Motor::SQLite)
        banco.executa(QStringLiteral("PRAGMA journal_mode=WAL"));
    banco.executa(QStringLiteral("DELETE FROM sistema"));
    return banco.executa(QStringLiteral("INSERT INTO sistema (codigo, CUPOM_Numero_sequencial) VALUES (1, 0)"));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir pasta;
    conexaoSqlite.arquivo = pasta.filePath(QStringLiteral("contadores.db"));
    // The temporary SQLite file always exists, so this variant is registered whenever prepara
    // succeeds. Real time is used because CPU time per thread would hide waiting on locks.
    if (prepara(conexaoSqlite))
        benchmark::RegisterBenchmark("contador/SQLite", sorteia, &conexaoSqlite)->Threads(1)->Threads(2)->Threads(4)->UseRealTime();

    if (const auto pg = bench::conexaoPostgres()) {
        conexaoPg = *pg;
        if (prepara(conexaoPg))
            benchmark::RegisterBenchmark("contador/PostgreSQL", sorteia, &conexaoPg)->Threads(1)->Threads(2)->Threads(4)->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
