// The NFC-e of a stored 20-item sale on SQLite: built from the tables, signed
// with a PFX certificate, given its QR code and validated against the schema;
// and, in the same run, the schema validation alone, so the table shows how
// many validations one whole document costs.
#include "admin/loja.h"
#include "data/banco.h"
#include "data/dm.h"
#include "data/relogio.h"
#include "fiscal/certificado.h"
#include "fiscal/emissao_nfce.h"
#include "fiscal/validacao_xml.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlField>
#include <QTemporaryDir>

#include <memory>

using namespace orvex;

namespace {

struct Ambiente {
    QTemporaryDir pasta;
    std::unique_ptr<Banco> loja;
    ConfigTerminal path;
    // A fixed clock, so every document is built with the same emission time.
    RelogioFixo relogio{QDateTime(QDate(2026, 12, 14), QTime(10, 0), Qt::OffsetFromUTC, -3 * 3600)};
};

// Builds a throwaway SQLite shop holding one stored sale, number 1, with 20 items. Item i has code
// i, quantity i%3+1, value 1.99×i and a 5.0 discount on every fourth item. The sale is paid in
// cash with a test PFX certificate created in the same folder. Any failure aborts through qFatal.
std::unique_ptr<Ambiente> prepara()
{
    auto a = std::make_unique<Ambiente>();
    Conexao c;
    c.arquivo = a->pasta.filePath(QStringLiteral("dados/banco.db"));
    QString erro;
    if (!admin::criaLoja(c, &erro))
        qFatal("%s", qPrintable(erro));
    a->loja = std::make_unique<Banco>(esquemaLoja());
    if (!a->loja->abre(c, false, &erro))
        qFatal("%s", qPrintable(erro));
    const Banco &b = *a->loja;
    b.executa(QStringLiteral("UPDATE sistema SET razao = 'EMPRESA EXEMPLO LTDA', cnpj = '11222333000181', ie = '111111111119', "
                             "uf = 'SP', cidade = 'Campinas', endereco = 'RUA A', nro = '1', bairro = 'CENTRO', cep = '13010100'"));
    b.executa(QStringLiteral("INSERT INTO cidades (id, codigouf, uf, codigo, cidade) VALUES ('3509502', '35', 'SP', 1, 'Campinas')"));
    b.executa(QStringLiteral("INSERT INTO confignf (operacao, crt, NFCE_sem_ST_Cfop, NFCE_sem_ST_Cst, tributos_nacionais, "
                             "NFCE_token, NFCE_id_token) VALUES (0, 0, '102', '102', 13.45, "
                             "'CSC0DE0TESTE00000000000000000000000', '000001')"));
    b.executa(QStringLiteral("INSERT INTO cupom (numero, data, hora, codigo, vendedor, atendente) VALUES (1, ?, ?, 1, 1, 1)"),
              {QDate(2026, 12, 14), QTime(10, 0)});
    for (int i = 1; i <= 20; ++i) {
        b.executa(QStringLiteral("INSERT INTO produtos (codigo, ref, descricao, un, venda, ncm) VALUES (?, ?, ?, 'UN', ?, '21069090')"),
                  {i, QStringLiteral("REF%1").arg(i), QStringLiteral("PRODUTO DE TESTE %1").arg(i), 1.99 * i});
        b.executa(QStringLiteral("INSERT INTO cupom1 (numero, item, codigo, qtde, valor, desconto) VALUES (1, ?, ?, ?, ?, ?)"),
                  {100 + i, i, i % 3 + 1, 1.99 * i, i % 4 == 0 ? 5.0 : 0.0});
    }
    b.executa(QStringLiteral("INSERT INTO formas (codigo, descricao, evento, forma_nfe_nfce) VALUES (9, 'DINHEIRO BENCH', 0, 0)"));
    b.executa(QStringLiteral("INSERT INTO cupom2 (numero, dup, forma, valor) VALUES (1, '1', 'DINHEIRO BENCH', 1000)"));

    DadosCertificadoTeste d;
    d.cnpj = QStringLiteral("11222333000181");
    d.razaoSocial = QStringLiteral("EMPRESA EXEMPLO LTDA");
    d.pasta = a->pasta.path();
    d.senha = QStringLiteral("senha-do-bench");
    if (!gera_certificado_teste(d, &erro))
        qFatal("%s", qPrintable(erro));
    // The terminal configuration is built from a hand-made record holding only the certificate
    // type, the PFX path and its password. Each field is appended with the value's type, then
    // filled at the last index.
    QSqlRecord r;
    const std::pair<const char *, QVariant> campos[] = {
        {"tipo_certificado", 1}, {"Pasta_arquivo_PFX", a->pasta.filePath(QStringLiteral("certificado.pfx"))},
        {"Senha_Certificado_PFX", d.senha}};
    for (const auto &[nome, valor] : campos) {
        r.append(QSqlField(QString::fromLatin1(nome), valor.metaType()));
        r.setValue(r.count() - 1, valor);
    }
    a->path = ConfigTerminal(r);
    return a;
}

void BM_NfceCompleta(benchmark::State &state)
{
    // A function-local static, so the environment is built once per process for this benchmark.
    // BM_AbreCertificado has its own separate static and builds its own copy.
    static const auto a = prepara();
    const AmbienteEmissao ambiente{*a->loja, a->path, a->pasta.path(), a->relogio};
    QString erro;
    QByteArray xml;
    QElapsedTimer inteiro;
    inteiro.start();
    for (auto _ : state) {
        // The sale's own number: the key stays the same, as a rebuilt document's does.
        const auto n = GerarNFCe(ambiente, 1, 1, std::nullopt, &erro);
        if (!n) {
            state.SkipWithError(qPrintable(erro));
            return;
        }
        xml = n->xml;
    }
    // The average time of one whole document over all iterations, loop included.
    const double documentoNs = double(inteiro.nsecsElapsed()) / double(state.iterations());
    // The validation alone, on the same document and the same cached schema.
    const QString xsd = QDir(pasta_schemas_padrao()).filePath(QStringLiteral("PL_010_V1.30/nfe_v4.00.xsd"));
    QElapsedTimer relogio;
    relogio.start();
    // The last generated XML is validated 200 times. If one document takes 40 ms and one
    // validation 4 ms, vezes_a_validacao reads 10.
    constexpr int vezes = 200;
    for (int i = 0; i < vezes; ++i)
        benchmark::DoNotOptimize(valida_xml(xml, xsd, &erro));
    const double validacaoNs = double(relogio.nsecsElapsed()) / vezes;
    state.counters["validacao_us"] = validacaoNs / 1000.0;
    state.counters["vezes_a_validacao"] = documentoNs / validacaoNs;
}
BENCHMARK(BM_NfceCompleta)->Unit(benchmark::kMillisecond)->UseRealTime();

// Of which: opening the PFX file with its password, as every document does.
void BM_AbreCertificado(benchmark::State &state)
{
    static const auto a = prepara();
    QString erro;
    // Each iteration reopens the PFX file from its path and password as set in the configuration.
    for (auto _ : state)
        benchmark::DoNotOptimize(certificado_do_terminal(a->path, QString(), &erro));
}
BENCHMARK(BM_AbreCertificado)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// The BENCHMARK macros above register at static initialization, so main only has to create the Qt
// application and run them.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
