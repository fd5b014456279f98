// The authoriser stand-in, as a terminal meets it: the real process, real SOAP
// envelopes over mutual TLS, and its control port between the steps.
#include "fiscal/amostra_nfce.h"
#include "fiscal/assinatura.h"
#include "fiscal/validacao_xml.h"
#include "sim/sefaz_teste.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace orvex;
using namespace orvex::teste;

namespace {

const QByteArray nsNfe = QByteArrayLiteral("xmlns=\"http://www.portalfiscal.inf.br/nfe\"");
// The key in the sample NFC-e. Tests that void numbers rely on it: its number field is 1234, the
// number that ends up authorised.
const QByteArray chave = QByteArrayLiteral("35250611222333000181650010000012341482139674");
// The same number 1234 with another cNF: another key.
const QByteArray outraChave = QByteArrayLiteral("35250611222333000181650010000012341999999995");

// The sample NFC-e signed with the test e-CNPJ, in its batch.
QByteArray loteAssinado(const QByteArray &chaveNota = chave, QString *digest = nullptr)
{
    // Returns an empty batch when the test e-CNPJ can't be loaded or signing fails. Every caller
    // asserts the batch is non-empty, so that case fails loudly instead of sending nothing.
    const auto certificado = certificado_de_teste(nullptr);
    if (!certificado)
        return {};
    // The replace changes every occurrence of `chave` in the sample text. If the sample held none,
    // `chaveNota` would have no effect and both keys would produce the same document.
    const QByteArray infNFe = QByteArray(infNFeAmostra).replace(chave, chaveNota);
    // Signing comes after the key swap, so the signature and the digest cover the key actually
    // sent.
    const auto assinada = assina_xml(nfe(infNFe), QStringLiteral("infNFe"), *certificado, nullptr);
    if (!assinada)
        return {};
    // The digest is kept so a test can check that the answer's digVal echoes the same value.
    if (digest)
        *digest = digest_value(*assinada);
    return enviNFe(*assinada);
}

QByteArray consSitNFe(const QByteArray &chaveNota = chave)
{
    return "<consSitNFe " + nsNfe + " versao=\"4.00\"><tpAmb>2</tpAmb><xServ>CONSULTAR</xServ><chNFe>" + chaveNota +
           "</chNFe></consSitNFe>";
}

QByteArray consReciNFe(const QString &nRec)
{
    return "<consReciNFe " + nsNfe + " versao=\"4.00\"><tpAmb>2</tpAmb><nRec>" + nRec.toUtf8() + "</nRec></consReciNFe>";
}

// A cancellation for `chave`. The Id is "ID110111" followed by the 44-digit key and "01", which
// matches nSeqEvento 1. Sending it twice is therefore an exact repeat of the same event.
QByteArray envEvento(const QString &nProt)
{
    return "<envEvento " + nsNfe + " versao=\"1.00\"><idLote>1</idLote><evento versao=\"1.00\"><infEvento Id=\"ID110111" +
           chave + "01\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb><CNPJ>11222333000181</CNPJ><chNFe>" + chave +
           "</chNFe><dhEvento>2025-06-10T14:05:00-03:00</dhEvento><tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento>"
           "<verEvento>1.00</verEvento><detEvento versao=\"1.00\"><descEvento>Cancelamento</descEvento><nProt>" +
           nProt.toUtf8() + "</nProt><xJust>Cliente desistiu da compra no caixa</xJust></detEvento></infEvento></evento>"
                            "</envEvento>";
}

QByteArray inutNFe(int inicio, int fim)
{
    const QByteArray ini = QByteArray::number(inicio), fin = QByteArray::number(fim);
    // Each number is padded to five digits behind "0000", giving nine digits. For example, 1230
    // becomes "000001230". This holds for values up to 99999.
    return "<inutNFe " + nsNfe + " versao=\"4.00\"><infInut Id=\"ID352511222333000181650010000" + ini.rightJustified(5, '0') +
           "0000" + fin.rightJustified(5, '0') + "\"><tpAmb>2</tpAmb><xServ>INUTILIZAR</xServ><cUF>35</cUF><ano>25</ano>"
           "<CNPJ>11222333000181</CNPJ><mod>65</mod><serie>1</serie><nNFIni>" + ini + "</nNFIni><nNFFin>" + fin +
           "</nNFFin><xJust>Falha de sistema pulou a numeracao</xJust></infInut></inutNFe>";
}

// Built once and shared, because the status query has no variable part.
const QByteArray consStatServ = "<consStatServ " + nsNfe +
                                " versao=\"4.00\"><tpAmb>2</tpAmb><cUF>35</cUF><xServ>STATUS</xServ></consStatServ>";

// Each wrapper pairs a service with its operation. `chama` uses the service name for the URL path,
// for the SOAP action and for the namespace of nfeDadosMsg.
RespostaSimulador autoriza(SefazTeste &s, const QByteArray &lote)
{
    return s.chama(QStringLiteral("NFeAutorizacao4"), QStringLiteral("nfeAutorizacaoLote"), lote);
}
RespostaSimulador consulta(SefazTeste &s, const QByteArray &chaveNota = chave)
{
    return s.chama(QStringLiteral("NFeConsultaProtocolo4"), QStringLiteral("nfeConsultaNF"), consSitNFe(chaveNota));
}
RespostaSimulador evento(SefazTeste &s, const QString &nProt)
{
    return s.chama(QStringLiteral("NFeRecepcaoEvento4"), QStringLiteral("nfeRecepcaoEvento"), envEvento(nProt));
}
RespostaSimulador inutiliza(SefazTeste &s, int inicio, int fim)
{
    return s.chama(QStringLiteral("NFeInutilizacao4"), QStringLiteral("nfeInutilizacaoNF"), inutNFe(inicio, fim));
}
RespostaSimulador status(SefazTeste &s)
{
    return s.chama(QStringLiteral("NFeStatusServico4"), QStringLiteral("nfeStatusServicoNF"), consStatServ);
}

// ASSERT_TRUE returns from the enclosing function, so this macro only works inside a void test
// body. On failure it prints the process output collected by `inicia`. The do/while lets the macro
// sit in place of a single statement.
#define INICIA(sim)                                                                                                   \
    do {                                                                                                              \
        QString erro_;                                                                                                \
        ASSERT_TRUE((sim).inicia(&erro_)) << erro_.toStdString();                                                     \
    } while (0)

} // namespace

TEST(SimSefaz, AutorizaUmaVezEConsultaPelaChave)
{
    SefazTeste sim;
    INICIA(sim);
    QString digest;
    const QByteArray lote = loteAssinado(chave, &digest);
    ASSERT_FALSE(lote.isEmpty());

    // The first authorisation is checked field by field. The following calls reuse the same
    // simulator, so each later check depends on this one having succeeded.
    const RespostaSimulador r = autoriza(sim, lote);
    ASSERT_EQ(r.status, 200) << r.corpo.toStdString();
    EXPECT_TRUE(r.corpo.contains("<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4\">"));
    // The answer has two cStats, outer first: the batch code, then the document code.
    EXPECT_EQ(r.cStats(), (QStringList{QStringLiteral("104"), QStringLiteral("100")}));
    const QString nProt = r.texto(QStringLiteral("nProt"));
    EXPECT_EQ(nProt.size(), 15);
    EXPECT_EQ(r.texto(QStringLiteral("chNFe")), QString::fromLatin1(chave));
    EXPECT_EQ(r.texto(QStringLiteral("digVal")), digest);

    // Sending the identical batch again leaves the batch code as it was. Only the document slot
    // changes.
    EXPECT_EQ(autoriza(sim, lote).cStats().value(1), QStringLiteral("204"));
    const RespostaSimulador outra = autoriza(sim, loteAssinado(outraChave));
    EXPECT_EQ(outra.cStats().value(1), QStringLiteral("539"));
    // The document-level xMotivo (index 1) names the key already authorised under number 1234.
    EXPECT_TRUE(outra.textos(QStringLiteral("xMotivo")).value(1).contains(QString::fromLatin1(chave)));

    const RespostaSimulador c = consulta(sim);
    EXPECT_EQ(c.cStats(), (QStringList{QStringLiteral("100"), QStringLiteral("100")}));
    EXPECT_EQ(c.texto(QStringLiteral("nProt")), nProt);
    // An unknown key yields a single cStat, with no document-level part.
    EXPECT_EQ(consulta(sim, outraChave).cStats(), QStringList{QStringLiteral("217")});
    EXPECT_EQ(status(sim).cStats(), QStringList{QStringLiteral("107")});
}

TEST(SimSefaz, CancelaUmaVezEInutilizaSoNumerosLivres)
{
    SefazTeste sim;
    INICIA(sim);
    const QString nProt = autoriza(sim, loteAssinado()).texto(QStringLiteral("nProt"));
    ASSERT_FALSE(nProt.isEmpty());

    // The batch code stays 128 both times. Only the event-level code tells the first cancellation
    // from its repeat.
    EXPECT_EQ(evento(sim, nProt).cStats(), (QStringList{QStringLiteral("128"), QStringLiteral("135")}));
    EXPECT_EQ(evento(sim, nProt).cStats(), (QStringList{QStringLiteral("128"), QStringLiteral("573")}));
    const RespostaSimulador c = consulta(sim);
    // After the cancellation, the query's outer code changes and the answer embeds the event
    // record.
    EXPECT_EQ(c.cStats().value(0), QStringLiteral("101"));
    EXPECT_TRUE(c.corpo.contains("<procEventoNFe")) << c.corpo.toStdString();

    struct Caso {
        int inicio, fim;
        const char *cStat;
    };
    // The cases run in order against one simulator, so each depends on the ones before. The second
    // repeats the first range, the third overlaps it, and the last is the number held by the
    // authorised key.
    const Caso casos[] = {{1230, 1233, "102"}, {1230, 1233, "563"}, {1232, 1233, "256"}, {1234, 1234, "241"}};
    for (const auto &caso : casos)
        EXPECT_EQ(inutiliza(sim, caso.inicio, caso.fim).cStats(), QStringList{QString::fromLatin1(caso.cStat)})
            << caso.inicio << "-" << caso.fim;
}

TEST(SimSefaz, RoteiroResponde)
{
    // Per script, the authorisation and the query that follows it.
    struct Caso {
        const char *roteiro;
        QStringList autorizacao, consulta;
    };
    // Each script is loaded through the control port before any call. The expected lists show that
    // the script can cut the batch answer to one code or leave the key unknown to later queries.
    const Caso casos[] = {
        {"autorizacao=110", {"104", "110"}, {"110", "110"}},
        {"autorizacao=539", {"104", "539"}, {"217"}},
        {"autorizacao=108", {"108"}, {"217"}},
        {"consulta=101*", {"104", "100"}, {"101", "100"}},
    };
    for (const auto &caso : casos) {
        // Each case gets a fresh process, so neither the script nor any authorised document
        // carries over to the next case.
        SefazTeste sim;
        INICIA(sim);
        ASSERT_EQ(sim.controla(QStringLiteral("/roteiro"), caso.roteiro).status, 200);
        EXPECT_EQ(autoriza(sim, loteAssinado()).cStats(), caso.autorizacao) << caso.roteiro;
        EXPECT_EQ(consulta(sim).cStats(), caso.consulta) << caso.roteiro;
    }
}

TEST(SimSefaz, LoteEmProcessamentoParaSempre)
{
    // Here the script is given on the command line, so it is in force from the first call.
    SefazTeste sim({QStringLiteral("--roteiro"), QStringLiteral("autorizacao=105")});
    INICIA(sim);
    const RespostaSimulador r = autoriza(sim, loteAssinado());
    EXPECT_EQ(r.cStats(), QStringList{QStringLiteral("103")});
    const QString nRec = r.texto(QStringLiteral("nRec"));
    ASSERT_FALSE(nRec.isEmpty());
    // Two polls with the receipt give the same answer, showing the batch never leaves this state.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(sim.chama(QStringLiteral("NFeRetAutorizacao4"), QStringLiteral("nfeRetAutorizacaoLote"),
                            consReciNFe(nRec))
                      .cStats(),
                  QStringList{QStringLiteral("105")});
    // A batch that stays pending never makes its document visible to a query.
    EXPECT_EQ(consulta(sim).cStats(), QStringList{QStringLiteral("217")});
}

TEST(SimSefaz, ConexaoCaiDepoisDeAutorizarEOEstadoSobreviveAoReinicio)
{
    // The state file sits outside each simulator's own temporary folder, so it outlives the first
    // process and the restart can read it.
    QTemporaryDir pasta;
    const QString estado = QDir(pasta.path()).filePath(QStringLiteral("sefaz.json"));
    {
        SefazTeste sim({QStringLiteral("--estado"), estado});
        INICIA(sim);
        // Qt's client sends a request again when its connection drops before any answer,
        // so every attempt is dropped; the first one authorised the document.
        ASSERT_EQ(sim.controla(QStringLiteral("/roteiro"), "autorizacao=derruba*").status, 200);
        const RespostaSimulador r = autoriza(sim, loteAssinado());
        EXPECT_NE(r.erro, QNetworkReply::NoError);
        EXPECT_TRUE(r.cStats().isEmpty());
        // An empty script clears the drop rule so the query gets a normal answer.
        ASSERT_EQ(sim.controla(QStringLiteral("/roteiro"), "").status, 200);
        EXPECT_EQ(consulta(sim).cStats().value(0), QStringLiteral("100"));
    }
    // The scope above has ended, so the first process was stopped by `para()` before this one
    // starts.
    SefazTeste reiniciado({QStringLiteral("--estado"), estado});
    INICIA(reiniciado);
    EXPECT_EQ(consulta(reiniciado).cStats().value(0), QStringLiteral("100"));
    // A repeat authorisation after the restart counts as a duplicate, which proves the stored
    // state was loaded.
    EXPECT_EQ(autoriza(reiniciado, loteAssinado()).cStats().value(1), QStringLiteral("204"));
}

TEST(SimSefaz, RecusaClienteSemCertificadoEConexaoQuandoFora)
{
    SefazTeste sim;
    INICIA(sim);
    // Without the client certificate the TLS handshake fails, so no HTTP status arrives and
    // `status` stays 0.
    const RespostaSimulador semCertificado = sim.chama(QStringLiteral("NFeStatusServico4"),
                                                   QStringLiteral("nfeStatusServicoNF"), consStatServ, false);
    EXPECT_NE(semCertificado.erro, QNetworkReply::NoError);
    EXPECT_EQ(semCertificado.status, 0);

    ASSERT_EQ(sim.controla(QStringLiteral("/fora")).status, 200);
    // While the service is "/fora", only the SOAP port refuses connections. The control port still
    // accepts "/volta".
    EXPECT_EQ(status(sim).erro, QNetworkReply::ConnectionRefusedError);
    ASSERT_EQ(sim.controla(QStringLiteral("/volta")).status, 200);
    const RespostaSimulador deVolta = status(sim);
    EXPECT_EQ(deVolta.cStats(), QStringList{QStringLiteral("107")}) << deVolta.erro;
}

TEST(SimSefaz, ConfereAssinaturaESchemaQuandoPedido)
{
    // Both checks are off unless these flags are passed at start.
    SefazTeste sim({QStringLiteral("--verifica-assinatura"), QStringLiteral("--pasta-schemas"),
                    pasta_schemas_padrao() + QStringLiteral("/PL_009_V4")});
    INICIA(sim);
    struct Caso {
        const char *nome;
        QByteArray lote;
        QStringList cStats;
    };
    const QByteArray valido = loteAssinado();
    // The valid batch comes last. The two broken ones are not expected to authorise anything, so
    // they leave the key free for it. The schema failure returns only one code, with no document
    // part.
    const Caso casos[] = {
        {"alterado depois de assinar", QByteArray(valido).replace("VENDA AO CONSUMIDOR", "VENDA ALTERADA"), {"104", "297"}},
        {"fora do schema", QByteArray(valido).replace("<indSinc>1</indSinc>", "<indSinc>7</indSinc>"), {"225"}},
        {"válido", valido, {"104", "100"}},
    };
    for (const auto &caso : casos)
        EXPECT_EQ(autoriza(sim, caso.lote).cStats(), caso.cStats) << caso.nome;
}
