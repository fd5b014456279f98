// The terminal's start-up on a large catalogue, on SQLite and PostgreSQL: the
// real program, started under the offscreen platform, timed from its launch
// to the sale screen ready for the first item (the line it prints under
// ORVEX_AVISA_TELA_PRONTA), and its resident memory at that moment. The
// terminal logs in without a password and finds its shift open, so no dialog
// stands in the way; on PostgreSQL it checks the shop's file server first, as
// in a shop.
#include "admin/loja.h"
#include "cash/turnos.h"
#include "data/banco.h"
#include "data/esquema.h"
#include "data/relogio.h"

#include "ambiente_bench.h"
#include "support/servidor_arquivos_teste.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

using namespace orvex;

namespace {

const QString nomeTerminal = QStringLiteral("INICIO");

// A terminal folder on one shop, ready to start straight into the sale screen.
struct TerminalInicio {
    std::string nome;
    QTemporaryDir pasta;
    std::unique_ptr<teste::ServidorArquivosTeste> servidor; // PostgreSQL: the shop's file server

    bool prepara(const Conexao &loja)
    {
        QString erro;
        if (loja.motor == Motor::PostgreSQL) {
            servidor = std::make_unique<teste::ServidorArquivosTeste>(QStringLiteral("dados-bench"));
            if (!servidor->inicia(&erro))
                return falha(QStringLiteral("servidor de arquivos: ") + erro);
        }
        if (!admin::criaTerminal(pasta.path(), loja, &erro, servidor ? servidor->pastaDados() : QString()))
            return falha(erro);
        if (servidor && !admin::apontaServidorArquivos(pasta.path(), QStringLiteral("127.0.0.1"), servidor->porta(),
                                                       teste::ServidorArquivosTeste::token(), &erro))
            return falha(erro);

        // No password at login: the operator is the automatic one (code 1)...
        Banco local(esquemaTerminal());
        Conexao arquivoLocal;
        arquivoLocal.arquivo = pasta.filePath(QStringLiteral("dblocal.db"));
        if (!local.abre(arquivoLocal, false, &erro) ||
            !local.atualiza(QStringLiteral("configs"), {{QStringLiteral("senha"), false}}, QStringLiteral("programa = ?"),
                            {QStringLiteral("VENDA")}, &erro))
            return falha(erro);
        // ...whose shift is open on this terminal.
        Banco banco(esquemaLoja());
        RelogioSistema relogio;
        Turno turno;
        if (!banco.abre(loja, false, &erro))
            return falha(erro);
        const auto aberto = Turnos(banco, relogio, nomeTerminal, QStringLiteral("127.0.0.1")).abre(turno, 1, &erro);
        if (!aberto || !*aberto)
            return falha(QStringLiteral("o turno do terminal não abriu: ") + erro);
        return true;
    }

    static bool falha(const QString &erro)
    {
        fprintf(stderr, "%s\n", qPrintable(erro));
        return false;
    }
};

struct Partida {
    double ms = 0;
    double vmRssMb = 0;
    double vmHwmMb = 0;
};

// A field of /proc/PID/status in megabytes ("VmRSS:   81234 kB").
double memoriaMb(const QByteArray &status, const QByteArray &campo)
{
    for (const QByteArray &linha : status.split('\n'))
        if (linha.startsWith(campo + ':'))
            return linha.mid(campo.size() + 1).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

// One start of the program, ended once the sale screen is ready; nothing when it never got there.
std::optional<Partida> parte(const TerminalInicio &t, QString *saida)
{
    QProcess programa;
    auto ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    ambiente.insert(QStringLiteral("ORVEX_AVISA_TELA_PRONTA"), QStringLiteral("1"));
    programa.setProcessEnvironment(ambiente);
    static const QRegularExpression pronta(QStringLiteral("tela de venda pronta"));
    const auto inicio = std::chrono::steady_clock::now();
    programa.start(QCoreApplication::applicationDirPath() + QStringLiteral("/orvex"),
                   {QStringLiteral("--workdir"), t.pasta.path(), QStringLiteral("--nome-terminal"), nomeTerminal});
    const auto aviso = teste::espera_anuncio(programa, pronta, *saida);
    const auto fim = std::chrono::steady_clock::now();
    std::optional<Partida> p;
    if (aviso) {
        QFile status(QStringLiteral("/proc/%1/status").arg(programa.processId()));
        const QByteArray texto = status.open(QIODevice::ReadOnly) ? status.readAll() : QByteArray();
        p = Partida{std::chrono::duration<double, std::milli>(fim - inicio).count(), memoriaMb(texto, "VmRSS"),
                    memoriaMb(texto, "VmHWM")};
    }
    teste::para_processo(programa);
    *saida += QString::fromUtf8(programa.readAllStandardError());
    return p;
}

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double maximo(const std::vector<double> &v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

void inicia(benchmark::State &state, TerminalInicio *t)
{
    std::vector<double> tempos, rss, pico;
    for (auto _ : state) {
        QString saida;
        const auto p = parte(*t, &saida);
        if (!p) {
            state.SkipWithError(("a tela de venda não ficou pronta: " + saida.toStdString()).c_str());
            return;
        }
        tempos.push_back(p->ms);
        rss.push_back(p->vmRssMb);
        pico.push_back(p->vmHwmMb);
    }
    state.counters["mediana_us"] = mediana(tempos) * 1000;
    state.counters["maximo_us"] = maximo(tempos) * 1000;
    state.counters["rss_mediana_mb"] = mediana(rss);
    state.counters["rss_maximo_mb"] = maximo(rss);
    state.counters["pico_maximo_mb"] = maximo(pico);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::vector<std::unique_ptr<TerminalInicio>> terminais;
    for (const auto &[nome, conexao] : {std::pair{"SQLite", bench::conexaoSqlite()},
                                        std::pair{"PostgreSQL", bench::conexaoPostgres()}}) {
        if (!conexao)
            continue;
        auto t = std::make_unique<TerminalInicio>();
        t->nome = nome;
        if (t->prepara(*conexao))
            terminais.push_back(std::move(t));
    }
    if (terminais.empty()) {
        fprintf(stderr, "defina ORVEX_BENCH_SQLITE e/ou ORVEX_BENCH_PG (bench/run faz isso)\n");
        return 1;
    }
    for (auto &t : terminais) {
        // A first start off the clock: the files the program reads are then in memory, as on a shop's second start.
        QString saida;
        if (!parte(*t, &saida))
            fprintf(stderr, "%s: a tela de venda não ficou pronta na primeira partida:\n%s\n", t->nome.c_str(),
                    qPrintable(saida));
        benchmark::RegisterBenchmark(("inicio/tela_de_venda/" + t->nome).c_str(), inicia, t.get())
            ->Iterations(10)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
