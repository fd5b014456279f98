// The SOAP 1.2 messages of the authoriser's services.
#include "fiscal/cliente_sefaz.h"
#include "fiscal/transmissao_nfce.h"
#include "fiscal/webservices_nfce.h"

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QUrl>

using namespace orvex;

// The payload goes unchanged inside nfeDadosMsg, whose namespace is the service's wsdl namespace,
// in a SOAP 1.2 body with no Header element.
TEST(ClienteSefaz, EnvelopeComONamespaceDoServicoESemCabecalho)
{
    const QByteArray payload = "<consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
                               "<cUF>35</cUF><xServ>STATUS</xServ></consStatServ>";
    const QByteArray envelope = envelope_soap(ServicoSefaz::StatusServico, payload);
    EXPECT_TRUE(envelope.contains("<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
                                  "<nfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4\">" +
                                  payload + "</nfeDadosMsg>"));
    EXPECT_FALSE(envelope.contains("Header"));
    // operacao_servico names each service's operation, e.g. Autorizacao is nfeAutorizacaoLote.
    EXPECT_EQ(operacao_servico(ServicoSefaz::Autorizacao), QStringLiteral("nfeAutorizacaoLote"));
    EXPECT_EQ(operacao_servico(ServicoSefaz::ConsultaProtocolo), QStringLiteral("nfeConsultaNF"));
}

TEST(ClienteSefaz, RetornoAchadoPeloNomeQualquerQueSejaOEnvoltorio)
{
    const QByteArray ret = "<retConsStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
                           "<cStat>107</cStat><xMotivo>Serviço em Operação</xMotivo></retConsStatServ>";
    // The return is found by its own element name, so a generic or service-specific wrapper gives
    // the same bytes of retConsStatServ.
    for (const QByteArray &envoltorio : {QByteArray("nfeResultMsg"), QByteArray("nfeStatusServicoNFResult")}) {
        const QByteArray resposta = "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                                    "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><" +
                                    envoltorio + " xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4\">" +
                                    ret + "</" + envoltorio + "></soap:Body></soap:Envelope>";
        EXPECT_EQ(retorno_soap(resposta), ret) << envoltorio.constData();
    }
    // A Fault body has no return element and yields an empty result.
    EXPECT_TRUE(retorno_soap("<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
                             "<soap:Fault/></soap:Body></soap:Envelope>")
                    .isEmpty());
}

TEST(ClienteSefaz, AlcancavelQuandoAConexaoAbre)
{
    // The local server listens on a free port and never answers TLS, so reachability is shown to
    // depend on the connection opening alone.
    QTcpServer servidor;
    ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost));
    ConfigSefaz c;
    c.uf = QStringLiteral("SP");
    ClienteSefaz cliente(c, nullptr, TabelaWebservices::embutida());
    CanalHttps aberto(cliente, QStringLiteral("127.0.0.1:%1").arg(servidor.serverPort()));
    EXPECT_TRUE(aberto.alcancavel());
    // The port is saved before closing, so the second channel targets the same port, now with
    // nobody listening, and must report it unreachable.
    const quint16 porta = servidor.serverPort();
    servidor.close();
    CanalHttps fechado(cliente, QStringLiteral("127.0.0.1:%1").arg(porta));
    EXPECT_FALSE(fechado.alcancavel());
}

TEST(ClienteSefaz, EnderecoBaseTrocaOndeNaoOQue)
{
    ConfigSefaz c;
    c.uf = QStringLiteral("SP");
    c.tpAmb = 2;
    ClienteSefaz direto(c, nullptr, TabelaWebservices::embutida());
    const auto original = direto.endereco(ServicoSefaz::Autorizacao);
    ASSERT_TRUE(original);
    // urlBase replaces the scheme, host and port of the service's address but keeps its path, as
    // the comparison of paths checks.
    c.urlBase = QStringLiteral("https://127.0.0.1:8443");
    ClienteSefaz local(c, nullptr, TabelaWebservices::embutida());
    const auto trocado = local.endereco(ServicoSefaz::Autorizacao);
    ASSERT_TRUE(trocado);
    EXPECT_TRUE(trocado->startsWith(QStringLiteral("https://127.0.0.1:8443/")));
    EXPECT_EQ(QUrl(*trocado).path(), QUrl(*original).path());
}
