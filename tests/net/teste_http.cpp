// The pieces under the file server: reading HTTP requests within limits,
// reading the protocol's documents, and the terminal's one-shot upload server.
#include "net/cliente_http.h"
#include "net/envio_unico.h"
#include "net/qesto.h"
#include "net/servidor_http.h"

#include <gtest/gtest.h>

#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace orvex;

// Each request arrives in one call; limits of 256 header bytes and 16 body bytes keep the overflow
// cases short.
TEST(LeitorHttp, AceitaOuRecusaPedidosComOCodigoCerto)
{
    LimitesHttp limites;
    limites.cabecalho = 256;
    limites.corpo = 16;
    struct Caso {
        const char *nome;
        QByteArray bytes;
        LeitorHttp::Estado estado;
        int codigo;
    };
    // A path of 300 bytes alone passes the 256-byte header limit, giving 431.
    const QByteArray longo(300, 'a');
    // Completo and Incompleto carry code 0; errors carry the status to answer with: 431 for a long
    // header, 413 when Content-Length 17 passes the 16-byte limit before any body arrives, 400 for
    // malformed lines or unusable or conflicting lengths, 501 for chunked bodies and 505 for
    // another version.
    const Caso casos[] = {
        {"GET simples", "GET /?x HTTP/1.1\r\nHost: a\r\n\r\n", LeitorHttp::Estado::Completo, 0},
        {"POST com corpo", "POST / HTTP/1.0\r\nContent-Length: 3\r\n\r\nabc", LeitorHttp::Estado::Completo, 0},
        {"corpo ainda a chegar", "POST / HTTP/1.1\r\nContent-Length: 5\r\n\r\nab", LeitorHttp::Estado::Incompleto, 0},
        {"cabeçalho sem fim", "GET / HTTP/1.1\r\nHost: a\r\n", LeitorHttp::Estado::Incompleto, 0},
        {"cabeçalho longo demais", "GET /" + longo + " HTTP/1.1\r\n\r\n", LeitorHttp::Estado::Erro, 431},
        {"corpo grande demais", "POST / HTTP/1.1\r\nContent-Length: 17\r\n\r\n", LeitorHttp::Estado::Erro, 413},
        {"tamanho absurdo", "POST / HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n", LeitorHttp::Estado::Erro, 400},
        {"tamanho negativo", "POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", LeitorHttp::Estado::Erro, 400},
        {"tamanhos em conflito", "POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab", LeitorHttp::Estado::Erro, 400},
        {"corpo em pedaços", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", LeitorHttp::Estado::Erro, 501},
        {"outra versão", "GET / HTTP/2.0\r\n\r\n", LeitorHttp::Estado::Erro, 505},
        {"não é HTTP", "GET / FTP\r\n\r\n", LeitorHttp::Estado::Erro, 400},
        {"endereço absoluto", "GET http://x/ HTTP/1.1\r\n\r\n", LeitorHttp::Estado::Erro, 400},
        {"linha dobrada", "GET / HTTP/1.1\r\nA: b\r\n c\r\n\r\n", LeitorHttp::Estado::Erro, 400},
        {"LF solto", "GET / HTTP/1.1\nA: b\r\n\r\n", LeitorHttp::Estado::Erro, 400},
        {"cabeçalho sem nome", "GET / HTTP/1.1\r\n: b\r\n\r\n", LeitorHttp::Estado::Erro, 400},
        {"linha de pedido torta", "GET  / HTTP/1.1\r\n\r\n", LeitorHttp::Estado::Erro, 400},
    };
    for (const Caso &c : casos) {
        // A fresh reader per case, since a reader keeps what it was given.
        LeitorHttp leitor(limites);
        EXPECT_EQ(leitor.acrescenta(c.bytes), c.estado) << c.nome;
        EXPECT_EQ(leitor.codigoErro(), c.codigo) << c.nome;
    }
}

// The request arrives one byte per call; every call but the last must report Incompleto, and the
// parsed request must match one read whole.
TEST(LeitorHttp, PedidoQueChegaByteAByte)
{
    const QByteArray pedido = "POST /a?b=%3Cq%3E HTTP/1.1\r\nX-Orvex-Token: abc\r\nContent-Length: 4\r\n\r\nq=%3";
    LeitorHttp leitor{LimitesHttp{}};
    for (qsizetype i = 0; i + 1 < pedido.size(); ++i)
        ASSERT_EQ(leitor.acrescenta(pedido.mid(i, 1)), LeitorHttp::Estado::Incompleto) << i;
    ASSERT_EQ(leitor.acrescenta(pedido.right(1)), LeitorHttp::Estado::Completo);
    const RequisicaoHttp &r = leitor.requisicao();
    EXPECT_EQ(r.metodo, "POST");
    EXPECT_EQ(r.caminho, "/a");
    // The query is split from the path at "?" and kept percent-encoded.
    EXPECT_EQ(r.consulta, "b=%3Cq%3E");
    // The header is sent as "X-Orvex-Token" and found under its lowercase name, so lookup ignores
    // case.
    EXPECT_EQ(r.cabecalho("x-orvex-token"), "abc");
    // The body is exactly Content-Length bytes, "q=%3", left raw with its half escape.
    EXPECT_EQ(r.corpo, "q=%3");
}

// valor_tag returns the text between the first opening tag and the last closing tag:
// "<a>x</a><a>y</a>" gives "x</a><a>y". A missing tag, or a closing tag only before the opening
// one, gives an empty string, and "<ab>" does not count as "<a>".
TEST(Documento, ValoresDoPrimeiroAbreAoUltimoFecha)
{
    struct Caso {
        QString documento, nome, esperado;
    };
    const Caso casos[] = {
        {QStringLiteral("<qesto><resp><status>OK</status></resp></qesto>"), QStringLiteral("status"), QStringLiteral("OK")},
        {QStringLiteral("<qesto><resp></resp></qesto>"), QStringLiteral("status"), QString()},
        {QStringLiteral("<a>x"), QStringLiteral("a"), QString()},
        {QStringLiteral("</a><a>x"), QStringLiteral("a"), QString()},
        {QStringLiteral("<a>x</a><a>y</a>"), QStringLiteral("a"), QStringLiteral("x</a><a>y")},
        {QStringLiteral("<ab>1</ab><a>2</a>"), QStringLiteral("a"), QStringLiteral("2")},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(qesto::valor_tag(c.nome, c.documento), c.esperado) << c.documento.toStdString();
}

// A note holding "</texto>", "<status>" and "<pasta>" markup must neither hide nor fake other
// elements.
TEST(Documento, TextoComMarcacaoNaoConfundeOsOutrosElementos)
{
    const QString nota = QStringLiteral("a </texto> b <status>FALHA</status> <texto> c </pasta>");
    const QString resposta = qesto::resposta(QStringLiteral("OK"), &nota);
    const qesto::Documento r(resposta);
    // The status comes from the real element, not the FALHA written inside the note.
    EXPECT_EQ(r.valor(QStringLiteral("status")), QStringLiteral("OK"));
    EXPECT_EQ(r.texto(), nota);

    // The request puts its type under "tpreq" beside the named elements and the note as the text
    // element.
    const QString pedido = qesto::requisicao(QStringLiteral("ENVIO"), {{QStringLiteral("pasta"), QStringLiteral("c:\\d")},
                                                                      {QStringLiteral("arquivo"), QStringLiteral("n.txt")},
                                                                      {qesto::elementoTexto, nota}});
    // Through the form body and back, as the server reads it.
    const qesto::Documento p(qesto::documentoDoFormulario(qesto::corpoFormulario(pedido)));
    EXPECT_EQ(p.valor(QStringLiteral("tpreq")), QStringLiteral("ENVIO"));
    EXPECT_EQ(p.valor(QStringLiteral("pasta")), QStringLiteral("c:\\d"));
    EXPECT_EQ(p.valor(QStringLiteral("arquivo")), QStringLiteral("n.txt"));
    EXPECT_EQ(p.texto(), nota);
    // After the form round trip the document still has its root element.
    EXPECT_TRUE(p.temRaiz());
}

TEST(Documento, ValorJson)
{
    const QString json = QStringLiteral(R"({"status" : "OK","xLgr":"Rua \"A\", 1","xMun":"S\u00e3o Paulo","n":-23.5,"v":null,)"
                                        R"("obj":{"x":"y"}})");
    struct Caso {
        const char *nome;
        QString esperado;
    };
    const Caso casos[] = {{"status", QStringLiteral("OK")},      {"xLgr", QStringLiteral("Rua \"A\", 1")},
                          {"xMun", QStringLiteral("São Paulo")}, {"n", QStringLiteral("-23.5")},
                          {"v", QString()},                      {"x", QStringLiteral("y")},
                          {"ausente", QString()}};
    for (const Caso &c : casos)
        EXPECT_EQ(valor_json(QString::fromLatin1(c.nome), json), c.esperado) << c.nome;
    const QString texto = QStringLiteral("aspas \" barra \\ linha\n fim");
    // Round trip: texto_json quotes and escapes quote, backslash and newline, and valor_json reads
    // the same text back.
    EXPECT_EQ(valor_json(QStringLiteral("t"), u'{' + texto_json(QStringLiteral("t")) + u':' + texto_json(texto) + u'}'), texto);
}

// The terminal's one-shot server serves the pending file once, to the file server only.
class EnvioUnico : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        origem = pasta.filePath(QStringLiteral("nota fiscal.xml"));
        QFile f(origem);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
    }
    // Sends a GET built from the request type and file name, with the token in its header, through
    // a client that waits 2000 ms.
    RespostaHttp pede(quint16 porta, const QString &arquivo, const QByteArray &token = "segredo",
                      const QString &tpreq = QStringLiteral("DOWNLOAD"))
    {
        ClienteHttp cliente(2000);
        return cliente.get(qesto::endereco(QStringLiteral("127.0.0.1"), porta,
                                           qesto::requisicao(tpreq, {{QStringLiteral("arquivo"), arquivo}})),
                           {{qesto::cabecalhoToken, token}});
    }
    QTemporaryDir pasta;
    QString origem;
    // The length is given because the literal holds a NUL byte, at which a plain C string would
    // end; the 0xff byte also checks the body is served as raw bytes.
    const QByteArray conteudo = QByteArray("<NFe>\0\xff</NFe>", 13);
};

TEST_F(EnvioUnico, ServeOArquivoPendenteUmaVez)
{
    // The server is given the address it accepts requests from, the token, the pending file and a
    // 2000 ms wait.
    ServidorEnvioUnico envio(QHostAddress::LocalHost, QStringLiteral("segredo"), origem, 2000);
    ASSERT_TRUE(envio.inicia(0));
    // The server sends back the path with "\" for "/".
    const RespostaHttp r = pede(envio.porta(), QString(origem).replace(u'/', u'\\'));
    EXPECT_EQ(r.codigo, 200);
    EXPECT_EQ(r.corpo, conteudo);
    EXPECT_TRUE(envio.serviu());
    // After serving once it stops listening, so a second request gets no response at all.
    EXPECT_FALSE(pede(envio.porta(), origem).chegou()) << "depois do primeiro pedido não ouve mais";
}

TEST_F(EnvioUnico, RecusaOutroArquivoOutroTokenEOutroEndereco)
{
    const QString outro = pasta.filePath(QStringLiteral("outro.txt"));
    // An empty file that exists, so the 404 is for not being the pending file rather than for
    // being absent.
    QFile(outro).open(QIODevice::WriteOnly);
    struct Caso {
        const char *nome;
        QString arquivo;
        QByteArray token;
        QString tpreq;
        int codigo;
    };
    const Caso casos[] = {
        {"outro arquivo", outro, "segredo", QStringLiteral("DOWNLOAD"), 404},
        {"token errado", origem, "errado", QStringLiteral("DOWNLOAD"), 403},
        {"sem token", origem, "", QStringLiteral("DOWNLOAD"), 403},
        {"outro pedido", origem, "segredo", QStringLiteral("RECTXT"), 404},
    };
    // A fresh server per case, since a server that served would stop listening; none of them may
    // serve.
    for (const Caso &c : casos) {
        ServidorEnvioUnico envio(QHostAddress::LocalHost, QStringLiteral("segredo"), origem, 2000);
        ASSERT_TRUE(envio.inicia(0));
        EXPECT_EQ(pede(envio.porta(), c.arquivo, c.token, c.tpreq).codigo, c.codigo) << c.nome;
        EXPECT_FALSE(envio.serviu()) << c.nome;
    }
    // Waiting for a file server elsewhere, a request from here gets no answer at all.
    ServidorEnvioUnico envio(QHostAddress(QStringLiteral("127.0.0.2")), QStringLiteral("segredo"), origem, 2000);
    ASSERT_TRUE(envio.inicia(0));
    EXPECT_FALSE(pede(envio.porta(), origem).chegou());
    EXPECT_FALSE(envio.serviu());
}

TEST(ServidorHttp, ConexaoLentaOuDemaisEFechada)
{
    LimitesHttp limites;
    limites.tempoMs = 200;
    limites.conexoes = 1;
    // The handler would answer 200 "ok", but neither connection here completes a request, so it is
    // never reached.
    ServidorHttp servidor(limites, [](const RequisicaoHttp &, ServidorHttp::Responde r) { r(RespostaHttp{200, {}, "ok"}); });
    ASSERT_TRUE(servidor.escuta(QHostAddress::LocalHost, 0));

    // Half a request, then silence: the server answers 408 and closes.
    QTcpSocket lenta;
    lenta.connectToHost(QHostAddress::LocalHost, servidor.porta());
    ASSERT_TRUE(lenta.waitForConnected(2000));
    lenta.write("GET / HTTP/1.1\r\nHost: a\r\n");
    // A second connection while the first is open is over the limit.
    QTcpSocket demais;
    demais.connectToHost(QHostAddress::LocalHost, servidor.porta());
    ASSERT_TRUE(demais.waitForConnected(2000));
    // qWaitFor keeps processing events while polling, up to 5000 ms, for the socket to close.
    auto fechada = [](QTcpSocket &s) {
        return QTest::qWaitFor([&] { return s.state() == QAbstractSocket::UnconnectedState; }, 5000);
    };
    EXPECT_TRUE(fechada(demais));
    // The connection over the limit is closed without a byte sent.
    EXPECT_TRUE(demais.readAll().isEmpty());

    EXPECT_TRUE(fechada(lenta));
    // The incomplete request times out after the 200 ms limit and is answered 408 before closing.
    EXPECT_TRUE(lenta.readAll().startsWith("HTTP/1.1 408 "));
}
