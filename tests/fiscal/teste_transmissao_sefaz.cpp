// TransmitirNFCe over the wire: the real SOAP client, with the test e-CNPJ
// over mutual TLS, against the authoriser's stand-in.
#include "loja_fiscal.h"
#include "sim/fabricante/simulador_fabricante.h"
#include "sim/sefaz_teste.h"

#include "data/contadores.h"
#include "data/dm.h"
#include "data/relogio.h"
#include "fiscal/registro_nfce.h"
#include "fiscal/transmissao_nfce.h"
#include "fiscal/webservices_nfce.h"
#include "net/arquivos.h"
#include "net/servicos.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlField>
#include <QSqlRecord>

using orvex::teste::LojaFiscal;
using orvex::teste::arquivos_locais;
using orvex::teste::SefazTeste;
using orvex::teste::certificado_teste;

namespace orvex {
namespace {

class TransmissaoSefaz : public LojaFiscal
{
protected:
    void SetUp() override
    {
        LojaFiscal::SetUp();
        // Returning here when the base fixture skipped or failed keeps the rest of the setup off a
        // database that was never prepared.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Stores the CSC token and its id and turns contingency issue on (the bound true); the
        // offline steps of the tests depend on that flag to get Contingencia instead of a failure.
        executa(QStringLiteral("UPDATE confignf SET NFCE_token = 'CSC0DE0TESTE00000000000000000000000', "
                               "NFCE_id_token = '000001', NFCE_Emitir_Contingencia = ?"),
                {true});
        QString erro;
        // The server has to be running before its port and its CA are read into ConfigSefaz below.
        ASSERT_TRUE(sefaz.inicia(&erro)) << erro.toStdString();
        QSqlRecord r;
        // Three fields laid out as a terminal's configuration row would hold them: certificate
        // type, PFX file and password.
        const std::pair<const char *, QVariant> campos[] = {
            {"tipo_certificado", 1},
            {"Pasta_arquivo_PFX", certificado_teste().pfx},
            {"Senha_Certificado_PFX", certificado_teste().senha}};
        for (const auto &[nome, valor] : campos) {
            // Each field takes the metaType of its own value, and the value is set at the index
            // just appended, so the record keeps the pairs' order.
            r.append(QSqlField(QString::fromLatin1(nome), valor.metaType()));
            r.setValue(r.count() - 1, valor);
        }
        // The record becomes the terminal configuration held in path; certificado_do_terminal
        // reads the certificate from it, and ambiente() passes it on to every routine.
        path = ConfigTerminal(r);
        ConfigSefaz c;
        c.uf = QStringLiteral("SP");
        c.tpAmb = 1;
        // Loopback on the port the SefazTeste server picked, so every service address resolves to
        // that server.
        c.urlBase = QStringLiteral("https://127.0.0.1:%1").arg(sefaz.porta());
        // The client trusts sefaz.ac() for the server's certificate, and tempoLimiteMs caps each
        // call at 5000 ms.
        c.caAutorizador = sefaz.ac();
        c.tempoLimiteMs = 5000;
        QString motivo;
        // The client gets the terminal's certificate and the compiled-in address table; canal
        // keeps a reference to it, which holds because cliente is declared before canal and is
        // therefore destroyed after it.
        cliente = std::make_unique<ClienteSefaz>(c, certificado_do_terminal(path, QString(), &motivo),
                                                 TabelaWebservices::embutida());
        canal = std::make_unique<CanalHttps>(*cliente);
        // Data-folder routines in local mode, rooted in the temporary folder.
        arquivos = arquivos_locais(pasta.path());

        // The maker's archive, which receives every authorised document.
        ASSERT_TRUE(arquivo.inicia(0, 0, 0));
        ConfigServicos s;
        s.host_qesto_ws = QStringLiteral("127.0.0.1");
        // The maker's services point at the archive simulator's Servicos port, with the same
        // partner and service keys as the simulator's default Config.
        s.portaServicos = arquivo.porta(sim::SimuladorFabricante::Servico::Servicos);
        s.chaveParceiro = sim::SimuladorFabricante::Config().chaveParceiro;
        s.chaveServicos = sim::SimuladorFabricante::Config().chaveServicos;
        servicos = std::make_unique<ServicosFabricante>(s, relogio);
    }
    // A fresh AmbienteTransmissao per call; the last argument is 0 here, while
    // NumeroDeOutroDocumentoNuncaReusado passes the number it stored on the sale.
    ResultadoTransmissao transmite(qlonglong venda) { return TransmitirNFCe(ambiente(), venda, 1, 0); }
    AmbienteTransmissao ambiente()
    {
        // Emission part {database, terminal config, temporary folder, clock}, then file access,
        // the data folder (pasta/dados, where the XML files asserted below land), the HTTPS
        // channel and 3.
        AmbienteTransmissao a{{*banco, path, pasta.path(), relogio}, *arquivos, pasta.filePath(QStringLiteral("dados")), *canal, 3};
        // Set after the brace initialiser; a non-owning pointer, the fixture keeps ownership.
        a.servicos = servicos.get();
        return a;
    }
    // Resends the contingency document stored under registro; erro receives the reason on failure.
    bool retransmite(int registro, QString *erro) { return TransmitirContingencia(ambiente(), registro, erro); }

    // The local authoriser; tests steer it through controla() and read it through estado().
    SefazTeste sefaz;
    // Holds the work files and the dados folder, and is removed with the fixture.
    QTemporaryDir pasta;
    ConfigTerminal path;
    RelogioSistema relogio;
    std::unique_ptr<ClienteSefaz> cliente;
    std::unique_ptr<CanalHttps> canal;
    std::unique_ptr<ArquivosDados> arquivos;
    // Archive simulator with default configuration; envios() returns what it received.
    sim::SimuladorFabricante arquivo{{}};
    std::unique_ptr<ServicosFabricante> servicos;
};

TEST_P(TransmissaoSefaz, AutorizadaRespostaPerdidaEContingencia)
{
    // Online: authorised with its protocol, recorded once.
    venda(1, 1, 0, {{1, 1, 10.91, 0}}, {{QStringLiteral("DINHEIRO"), 10.91}});
    // Sale 1 is sent while the authoriser answers normally.
    const ResultadoTransmissao online = transmite(1);
    ASSERT_EQ(online.retorno, RetornoTransmissao::Autorizada) << online.cStat << online.xMotivo.toStdString()
                                                              << online.mensagem.join(u' ').toStdString();
    // The protocol number must have 15 characters.
    EXPECT_EQ(online.nProt.size(), 15);

    // The connection dropped after the authoriser took it: the key's record settles it.
    sefaz.controla(QStringLiteral("/roteiro"), "autorizacao=derruba*");
    // Sale 2 goes out while the script above is in force.
    venda(2, 1, 0, {{2, 1, 10, 0}}, {{QStringLiteral("DINHEIRO"), 10}});
    const ResultadoTransmissao perdida = transmite(2);
    // Still Autorizada even though no answer reached the terminal.
    EXPECT_EQ(perdida.retorno, RetornoTransmissao::Autorizada) << perdida.mensagem.join(u' ').toStdString();
    // Called without a script, so the calls that follow are not dropped.
    sefaz.controla(QStringLiteral("/roteiro"));

    // Down: issued offline; back: sent again and authorised.
    sefaz.controla(QStringLiteral("/fora"));
    venda(3, 1, 0, {{3, 1, 29.15, 0}}, {{QStringLiteral("DINHEIRO"), 29.15}});
    const ResultadoTransmissao offline = transmite(3);
    // ASSERT rather than EXPECT, since retransmite needs offline.registro.
    ASSERT_EQ(offline.retorno, RetornoTransmissao::Contingencia);
    sefaz.controla(QStringLiteral("/volta"));
    QString erro;
    // With the server back, the stored contingency document is sent by its registro.
    EXPECT_TRUE(retransmite(offline.registro, &erro)) << erro.toStdString();

    // Three rows with three transmitted: the lost answer produced no second document, and the
    // contingency one is now marked sent.
    auto q = banco->consulta(QStringLiteral("SELECT count(*), SUM(CASE WHEN NFCe_Transmitida THEN 1 ELSE 0 END) FROM nfce"));
    ASSERT_TRUE(q && q->next());
    EXPECT_EQ(q->value(0).toInt(), 3) << "um documento por venda, nenhum duas vezes";
    EXPECT_EQ(q->value(1).toInt(), 3);

    // Each authorised document reached the maker's archive once, with its protocol; no copy is left behind.
    const QByteArrayList enviados = arquivo.envios();
    // One upload per sale: online, perdida and the retransmitted one.
    ASSERT_EQ(enviados.size(), 3);
    for (const ResultadoTransmissao *r : {&online, &perdida})
        EXPECT_EQ(std::count_if(enviados.begin(), enviados.end(),
                                [r](const QByteArray &x) {
                                    // A delivery counts only as an nfeProc carrying that sale's
                                    // key and a protNFe; the count must be exactly 1 per sale, so
                                    // a duplicate upload fails too.
                                    return x.startsWith("<nfeProc") && x.contains(r->nfce->chave.toLatin1()) &&
                                           x.contains("<protNFe");
                                }),
                  1);
    // No nfce_* working copy may remain in temp after the uploads.
    EXPECT_TRUE(QDir(pasta.filePath(QStringLiteral("temp"))).entryList({QStringLiteral("nfce_*")}, QDir::Files).isEmpty());

    // Cancelled by its event; a second request finds the event already there.
    const QString motivo = QStringLiteral("Cliente desistiu da compra no caixa");
    // "curto" (5 characters) is refused; the log query below shows it left no request row.
    EXPECT_FALSE(CancelarNFCe(ambiente(), online.registro, QStringLiteral("curto"), &erro));
    ASSERT_TRUE(CancelarNFCe(ambiente(), online.registro, motivo, &erro)) << erro.toStdString();
    // The cancellation event is stored as canc-<key>.xml in the data folder.
    EXPECT_TRUE(QFile::exists(pasta.filePath(QStringLiteral("dados/xml/nfce/canc-") + online.nfce->chave + QStringLiteral(".xml"))));
    // Clears the local flag so the third call runs as if the shop never learnt of the
    // cancellation; the call must still succeed and set the flag again.
    ASSERT_TRUE(banco->executa(QStringLiteral("UPDATE nfce SET nfce_cancelada = ? WHERE numero = ?"), {false, online.registro}));
    EXPECT_TRUE(CancelarNFCe(ambiente(), online.registro, motivo, &erro)) << erro.toStdString();
    auto c = banco->consulta(QStringLiteral("SELECT nfce_cancelada FROM nfce WHERE numero = ?"), {online.registro});
    ASSERT_TRUE(c && c->next());
    EXPECT_TRUE(c->value(0).toBool());
    // Sorted by cStat so the comparison does not depend on insertion order; three calls, two rows,
    // one for each request that reached the authoriser.
    auto log = banco->consulta(QStringLiteral("SELECT cStat FROM nfce4 WHERE numero = ? AND obs = 'PEDIDO DE CANCELAMENTO' "
                                              "ORDER BY cStat"),
                               {online.registro});
    QStringList codigos;
    while (log && log->next())
        codigos << log->value(0).toString();
    EXPECT_EQ(codigos, (QStringList{"135", "573"}));

    // Voiding: a skipped number is voided and its sale lets it go; voided again
    // it is already so; a used number is never voided.
    venda(4, 1, 0, {{1, 1, 10.91, 0}}, {{QStringLiteral("DINHEIRO"), 10.91}});
    // Gives sale 4 number 50 and a cNF, as a sale that drew a number and never issued it.
    ASSERT_TRUE(banco->executa(QStringLiteral("UPDATE cupom SET nfce_numero = 50, nfce_cnf = '12121212' WHERE numero = 4")));
    // Voiding 50 must also release it from sale 4, checked next by its NULL nfce_numero.
    ASSERT_TRUE(InutilizarNumero(ambiente(), 50, &erro)) << erro.toStdString();
    EXPECT_TRUE(QFile::exists(pasta.filePath(QStringLiteral("dados/xml/nfce/inut-50.xml"))));
    auto solta = banco->consulta(QStringLiteral("SELECT nfce_numero FROM cupom WHERE numero = 4"));
    ASSERT_TRUE(solta && solta->next());
    EXPECT_TRUE(solta->value(0).isNull());
    // A second voiding of 50 is still reported as success.
    EXPECT_TRUE(InutilizarNumero(ambiente(), 50, &erro)) << erro.toStdString();
    // Exactly one voided row for 50, so repeating the voiding added none; destinatario_codigo is
    // expected to be 0.
    auto inutilizadas = banco->consulta(QStringLiteral("SELECT count(*), MIN(destinatario_codigo) FROM nfce "
                                                       "WHERE nfce_numero = 50 AND NFCE_Numero_Inutilizado = ?"),
                                        {true});
    ASSERT_TRUE(inutilizadas && inutilizadas->next());
    EXPECT_EQ(inutilizadas->value(0).toInt(), 1);
    EXPECT_EQ(inutilizadas->value(1).toInt(), 0);
    // The number of an authorised document cannot be voided, and erro starts with the authoriser's
    // code.
    EXPECT_FALSE(InutilizarNumero(ambiente(), online.nfce->nNF, &erro));
    EXPECT_TRUE(erro.startsWith(QStringLiteral("241"))) << erro.toStdString();

    // By hand, with the operator's reason: a short one is refused before anything is sent.
    EXPECT_FALSE(InutilizarNumeroManual(ambiente(), 51, QStringLiteral("pulado"), &erro));
    EXPECT_TRUE(erro.contains(QStringLiteral("15 a 255"))) << erro.toStdString();
    // This reason has 34 characters, inside the 15 to 255 range.
    EXPECT_TRUE(InutilizarNumeroManual(ambiente(), 51, QStringLiteral("Numero pulado por falha do sistema"), &erro))
        << erro.toStdString();
    // The server's state is read as JSON; one entry in inutilizacoes must start at 51.
    const QJsonArray faixas = QJsonDocument::fromJson(sefaz.estado()).object().value(QStringLiteral("inutilizacoes")).toArray();
    EXPECT_TRUE(std::any_of(faixas.begin(), faixas.end(),
                            [](const QJsonValue &f) { return f.toObject().value(QStringLiteral("inicio")).toInt() == 51; }));
}

// The pending documents of the last days, settled in one run: an offline one
// sent, one the terminal sent but never recorded an answer for (authorised,
// so it stays its sale's), and a skipped number voided.
TEST_P(TransmissaoSefaz, PendenciasResolvidasDeUmaVez)
{
    venda(1, 1, 0, {{1, 1, 10.91, 0}}, {{QStringLiteral("DINHEIRO"), 10.91}});
    // Sale 1 takes number 1 and is authorised normally.
    ASSERT_EQ(transmite(1).retorno, RetornoTransmissao::Autorizada);

    // Sent, then the terminal stopped before it heard back.
    venda(2, 1, 0, {{2, 1, 10, 0}}, {{QStringLiteral("DINHEIRO"), 10}});
    QString erro;
    // Builds sale 2's document from the emission part of the environment without sending it.
    const auto enviada = GerarNFCe(ambiente().emissao, 2, 0, std::nullopt, &erro);
    ASSERT_TRUE(enviada) << erro.toStdString();
    // The document is recorded as the terminal would before sending.
    ASSERT_TRUE(GravarNFCe(*banco, *arquivos, pasta.filePath(QStringLiteral("dados")), *enviada, 2, 1, std::nullopt, &erro));
    // Sent straight through cliente, not through TransmitirNFCe, so the authoriser holds it while
    // the shop's record keeps no answer.
    ASSERT_TRUE(cliente->chama(ServicoSefaz::Autorizacao, envi_nfe(enviada->xml, enviada->nNF)).chegou);

    // Offline while the authoriser was away.
    sefaz.controla(QStringLiteral("/fora"));
    venda(3, 1, 0, {{3, 1, 29.15, 0}}, {{QStringLiteral("DINHEIRO"), 29.15}});
    // Sale 3 is issued offline and waits in contingency.
    ASSERT_EQ(transmite(3).retorno, RetornoTransmissao::Contingencia);
    sefaz.controla(QStringLiteral("/volta"));

    // A number drawn and lost, then the next sale.
    ASSERT_TRUE(proximo_numero_nfce(*banco, true, &erro));
    // Sale 5 is issued on the next number, leaving 4 as a gap.
    venda(5, 1, 0, {{1, 2, 10.91, 0}}, {{QStringLiteral("DINHEIRO"), 21.82}});
    ASSERT_EQ(transmite(5).retorno, RetornoTransmissao::Autorizada);

    // The text is passed along as the reason; this run needs no cancellation, so canceladas stays
    // 0.
    const ResumoPendencias resumo = ProcessarPendenciasNFCe(ambiente(), QStringLiteral("Documento emitido em duplicidade"));
    EXPECT_TRUE(resumo.falhas.isEmpty()) << resumo.falhas.join(u'\n').toStdString();
    // Two sent: sale 2, whose answer was never recorded, and sale 3 from contingency.
    EXPECT_EQ(resumo.transmitidas, 2);
    // The one voided number is the lost 4, checked below.
    EXPECT_EQ(resumo.inutilizadas, 1);
    EXPECT_EQ(resumo.canceladas, 0);
    auto q = banco->consulta(QStringLiteral("SELECT nfce_numero FROM nfce WHERE NFCE_Numero_Inutilizado = ?"), {true});
    ASSERT_TRUE(q && q->next());
    EXPECT_EQ(q->value(0).toInt(), 4);
    // IS NOT TRUE also counts a NULL flag as not cancelled; the four are sales 1, 2, 3 and 5.
    auto todas = banco->consulta(QStringLiteral("SELECT count(*) FROM nfce WHERE NFCe_Transmitida = ? AND nfce_cancelada IS NOT TRUE"),
                                 {true});
    ASSERT_TRUE(todas && todas->next());
    EXPECT_EQ(todas->value(0).toInt(), 4) << "as quatro vendas autorizadas, nenhuma perdida";
    auto vinculada = banco->consulta(QStringLiteral("SELECT nfce_numero FROM cupom WHERE numero = 2"));
    ASSERT_TRUE(vinculada && vinculada->next());
    // Sale 2 keeps the number of the document sent by hand, since that one was authorised.
    EXPECT_EQ(vinculada->value(0).toInt(), enviada->nNF);
}

// A number that belongs to another document is never used again: taken in
// the shop's records, the sale draws a new one at once; known only to the
// authoriser (539), the key it names is asked for and the sale lets it go.
TEST_P(TransmissaoSefaz, NumeroDeOutroDocumentoNuncaReusado)
{
    // First column of the first row, or an invalid QVariant when the query fails or returns no
    // row.
    auto valor = [this](const QString &sql, const QVariantList &valores = {}) {
        auto q = banco->consulta(sql, valores);
        return q && q->next() ? q->value(0) : QVariant();
    };
    venda(1, 1, 0, {{1, 1, 10.91, 0}}, {{QStringLiteral("DINHEIRO"), 10.91}});
    const ResultadoTransmissao primeira = transmite(1);
    ASSERT_EQ(primeira.retorno, RetornoTransmissao::Autorizada) << primeira.mensagem.join(u' ').toStdString();
    const int n = primeira.nfce->nNF;

    venda(2, 1, 0, {{2, 1, 10, 0}}, {{QStringLiteral("DINHEIRO"), 10}});
    // Sale 2 is given the number of sale 1's authorised document, with another cNF.
    executa(QStringLiteral("UPDATE cupom SET nfce_numero = ?, nfce_cnf = '11111111' WHERE numero = 2"), {n});
    // The number already stored on the sale is passed as the last argument.
    const ResultadoTransmissao segunda = TransmitirNFCe(ambiente(), 2, 1, n);
    ASSERT_EQ(segunda.retorno, RetornoTransmissao::Autorizada) << segunda.mensagem.join(u' ').toStdString();
    // A taken number makes the sale draw a new one, and the message names the document that holds
    // it.
    EXPECT_NE(segunda.nfce->nNF, n);
    EXPECT_TRUE(segunda.mensagem.join(u' ').contains(primeira.nfce->chave));
    EXPECT_EQ(valor(QStringLiteral("SELECT nfce_chave FROM nfce WHERE nfce_numero = ?"), {n}).toString(), primeira.nfce->chave)
        << "o registro da outra NFC-e ficou intacto";

    // The shop's records lost the first row; only the authoriser knows the number.
    executa(QStringLiteral("DELETE FROM nfce WHERE nfce_numero = ?"), {n});
    venda(3, 1, 0, {{3, 1, 29.15, 0}}, {{QStringLiteral("DINHEIRO"), 29.15}});
    executa(QStringLiteral("UPDATE cupom SET nfce_numero = ?, nfce_cnf = '22222222' WHERE numero = 3"), {n});
    const ResultadoTransmissao duplicada = TransmitirNFCe(ambiente(), 3, 1, n);
    // This time the clash is found only by the authoriser, which rejects with 539.
    EXPECT_EQ(duplicada.retorno, RetornoTransmissao::Rejeitada);
    EXPECT_EQ(duplicada.cStat, 539);
    EXPECT_TRUE(duplicada.mensagem.join(u' ').contains(primeira.nfce->chave)) << duplicada.mensagem.join(u' ').toStdString();
    // The rejected sale lets go of n; its nfce_numero is NULL again.
    EXPECT_TRUE(valor(QStringLiteral("SELECT nfce_numero FROM cupom WHERE numero = 3")).isNull());
    // The key named in the rejection was queried, and that query logged one row with cStat 100.
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM nfce4 WHERE obs = 'CONSULTA NFCe SEM PROTOCOLO' AND cStat = 100"))
                  .toInt(),
              1);
    // Sent again, sale 3 draws a fresh number and is authorised.
    const ResultadoTransmissao depois = transmite(3);
    ASSERT_EQ(depois.retorno, RetornoTransmissao::Autorizada) << depois.mensagem.join(u' ').toStdString();
    EXPECT_NE(depois.nfce->nNF, n);
}

// The TEST_P cases above run only once instantiated; this macro is given the fixture for that.
ORVEX_NOS_DOIS_MOTORES(TransmissaoSefaz);

} // namespace
} // namespace orvex
