// The file routines of the data folder, in local mode on the disk and in
// remote mode against the real orvex-fileserver on 127.0.0.1.
#include "support/arquivos_teste.h"

#include "net/arquivos.h"
#include "net/cliente_http.h"
#include "net/qesto.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace orvex;
using namespace orvex::teste;

// Each TEST_P runs in local and in remote mode; the base supplies arquivos, dados, trabalho and
// noDisco().
class Arquivos : public ArquivosNosDoisModos
{
protected:
    // A folder as the terminals name it, with Windows separators in both modes.
    QString pasta(const QString &sub) const { return dados + u'\\' + sub; }
};

// Each text is written to the same nota.txt, so every round replaces the previous one.
TEST_P(Arquivos, TextosVoltamExatamenteComoForam)
{
    // Accents and symbols, tags like the protocol's own, mixed line endings, entities and URL
    // characters, and an empty text.
    const QString textos[] = {
        QStringLiteral("Observação: pão de açúcar, café — 10 € ção"),
        QStringLiteral("nota com </texto> no meio e <status>FALHA</status> e <texto> de novo"),
        QStringLiteral("linha 1\r\nlinha 2\nlinha 3 sem fim"),
        QStringLiteral("&amp; <b>negrito</b> 100% + 50%=ok?a=1&b=2"),
        QString(),
    };
    for (const QString &texto : textos) {
        ASSERT_TRUE(arquivos->envia_texto(texto, pasta(QStringLiteral("documentos")), QStringLiteral("nota.txt")))
            << texto.toStdString();
        EXPECT_EQ(arquivos->recebe_texto(pasta(QStringLiteral("documentos")), QStringLiteral("nota.txt")), texto)
            << texto.toStdString();
        // The file on disk must hold the text's exact UTF-8 bytes, with nothing escaped or
        // converted.
        EXPECT_EQ(bytes_do_arquivo(noDisco(QStringLiteral("documentos/nota.txt"))), texto.toUtf8());
    }
}

TEST_P(Arquivos, ArquivoAusenteDaTextoVazioEDownloadFalso)
{
    // Makes sure documentos exists, so the next call tests a missing file in an existing folder.
    ASSERT_TRUE(arquivos->envia_texto(QStringLiteral("x"), pasta(QStringLiteral("documentos")), QStringLiteral("outro.txt")));
    // A missing file or folder gives a present but empty text, unlike a stopped server, which
    // gives no value.
    EXPECT_EQ(arquivos->recebe_texto(pasta(QStringLiteral("documentos")), QStringLiteral("nao_existe.txt")), QString());
    EXPECT_EQ(arquivos->recebe_texto(pasta(QStringLiteral("pasta_que_nao_existe")), QStringLiteral("nota.txt")), QString());

    // An older copy in temp/ must not survive a failed download.
    QDir(trabalho.path()).mkpath(QStringLiteral("temp"));
    // The old copy sits where a download would land.
    ASSERT_TRUE(grava_arquivo(arquivos->baixado(QStringLiteral("nao_existe.xml")), "antigo"));
    EXPECT_FALSE(arquivos->baixa_arquivo(pasta(QStringLiteral("documentos")), QStringLiteral("nao_existe.xml")));
    EXPECT_FALSE(QFile::exists(arquivos->baixado(QStringLiteral("nao_existe.xml"))));
}

TEST_P(Arquivos, BinarioIdenticoNaIdaENaVolta)
{
    // 300 KiB of zeros with every third byte drawn from seed 42, so runs are repeatable.
    QByteArray bytes(300 * 1024, '\0');
    QRandomGenerator gerador(42);
    for (qsizetype i = 0; i < bytes.size(); i += 3)
        bytes[i] = char(gerador.bounded(256));
    const QString origem = QDir(trabalho.path()).filePath(QStringLiteral("origem.bin"));
    ASSERT_TRUE(grava_arquivo(origem, bytes));
    // A name with the characters an address must encode.
    const QString nome = QStringLiteral("foto #1 & 50% + ç.jpg");

    ASSERT_TRUE(arquivos->envia_arquivo(pasta(QStringLiteral("imagens")), nome, origem));
    EXPECT_EQ(bytes_do_arquivo(noDisco(QStringLiteral("imagens/") + nome)), bytes);
    ASSERT_TRUE(arquivos->baixa_arquivo(pasta(QStringLiteral("imagens")), nome));
    EXPECT_EQ(bytes_do_arquivo(arquivos->baixado(nome)), bytes);

    // Sending again replaces the file whole.
    ASSERT_TRUE(grava_arquivo(origem, "menor"));
    ASSERT_TRUE(arquivos->envia_arquivo(pasta(QStringLiteral("imagens")), nome, origem));
    EXPECT_EQ(bytes_do_arquivo(noDisco(QStringLiteral("imagens/") + nome)), "menor");
    // A missing source file makes the upload fail.
    EXPECT_FALSE(arquivos->envia_arquivo(pasta(QStringLiteral("imagens")), nome, origem + QStringLiteral(".sumiu")));
}

TEST_P(Arquivos, PastasExistentesECriadasAoGravar)
{
    EXPECT_TRUE(arquivos->servidor_ativo());
    EXPECT_TRUE(arquivos->pasta_existe(dados));
    // xml\nfce does not exist before the first write.
    EXPECT_FALSE(arquivos->pasta_existe(pasta(QStringLiteral("xml\\nfce"))));
    ASSERT_TRUE(arquivos->envia_texto(QStringLiteral("<NFe/>"), pasta(QStringLiteral("xml\\nfce")), QStringLiteral("1.xml")));
    EXPECT_TRUE(arquivos->pasta_existe(pasta(QStringLiteral("xml\\nfce"))));
    // The folder is found with '/' as well as with '\'.
    EXPECT_TRUE(arquivos->pasta_existe(dados + QStringLiteral("/xml/nfce")));
}

TEST_P(Arquivos, NomesQueNaoSaoDeUmArquivoSoSaoRecusados)
{
    const QString origem = QDir(trabalho.path()).filePath(QStringLiteral("o.txt"));
    ASSERT_TRUE(grava_arquivo(origem, "x"));
    // Empty, parent, with a separator, with a drive prefix and with forbidden characters; all four
    // operations must refuse each one.
    for (const QString &nome : {QString(), QStringLiteral(".."), QStringLiteral("a/b.txt"), QStringLiteral("..\\b.txt"),
                               QStringLiteral("c:x.txt"), QStringLiteral("a<b>.txt")}) {
        EXPECT_FALSE(arquivos->envia_texto(QStringLiteral("x"), dados, nome)) << nome.toStdString();
        EXPECT_FALSE(arquivos->recebe_texto(dados, nome).has_value()) << nome.toStdString();
        EXPECT_FALSE(arquivos->envia_arquivo(dados, nome, origem)) << nome.toStdString();
        EXPECT_FALSE(arquivos->baixa_arquivo(dados, nome)) << nome.toStdString();
    }
    // "..\b.txt" must not have produced a file above the data folder.
    EXPECT_FALSE(QFile::exists(QDir(trabalho.path()).filePath(QStringLiteral("b.txt"))));
}

ORVEX_NOS_DOIS_MODOS(Arquivos);

// What only the server decides: confinement, the token, its limits.
class ServidorDeArquivos : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // fora and trabalho are both needed by the tests, so invalid temporary folders stop here.
        ASSERT_TRUE(fora.isValid() && trabalho.isValid());
        QString erro;
        ASSERT_TRUE(servidor.inicia(&erro)) << erro.toStdString();
    }
    // A request as any program could send it, bypassing the client's own checks.
    RespostaHttp pede(const QString &tpreq, const QList<QPair<QString, QString>> &campos,
                      const QByteArray &token = ServidorArquivosTeste::token().toUtf8())
    {
        ClienteHttp cliente(3000);
        return cliente.post(qesto::endereco(QStringLiteral("127.0.0.1"), servidor.porta()),
                            qesto::corpoFormulario(qesto::requisicao(tpreq, campos)),
                            "application/x-www-form-urlencoded", {{qesto::cabecalhoToken, token}});
    }
    // Reads the status element from the reply body.
    QString status(const RespostaHttp &r) { return qesto::Documento(QString::fromUtf8(r.corpo)).valor(QStringLiteral("status")); }
    // Remote-mode configuration for this server; esperaMs defaults to 3000 ms.
    ConfigArquivos config(const QString &token, int esperaMs = 3000) const
    {
        ConfigArquivos c;
        c.local = false;
        c.pastaTrabalho = trabalho.path();
        c.host = QStringLiteral("127.0.0.1");
        c.porta = servidor.porta();
        c.token = token;
        c.esperaMs = esperaMs;
        return c;
    }

    QTemporaryDir fora; // a folder beside the root that must stay untouched
    QTemporaryDir trabalho;
    ServidorArquivosTeste servidor;
    // The Windows-style data path the clients send.
    const QString dados = QStringLiteral("c:\\tarvio\\velt\\dados");
};

TEST_F(ServidorDeArquivos, NadaForaDaRaizEAlcancado)
{
    ASSERT_TRUE(grava_arquivo(QDir(fora.path()).filePath(QStringLiteral("segredo.txt")), "segredo"));
    ASSERT_TRUE(QDir(servidor.raiz()).mkpath(QStringLiteral("documentos")));
    // A folder link inside the root that points at fora, and a file link to the secret.
    ASSERT_TRUE(QFile::link(fora.path(), servidor.caminho(QStringLiteral("atalho"))));
    ASSERT_TRUE(QFile::link(QDir(fora.path()).filePath(QStringLiteral("segredo.txt")),
                            servidor.caminho(QStringLiteral("documentos/atalho.txt"))));
    const QString documentos = dados + QStringLiteral("\\documentos");
    struct Caso {
        const char *tpreq;
        QString pasta, arquivo;
    };
    // Paths climbing out of the data folder, its parents, another drive, an absolute path, writes
    // and reads through both links, ".." as a name, and an unknown request type.
    const Caso casos[] = {
        {"PATH", dados + QStringLiteral("\\..\\..\\..\\etc"), {}},
        {"PATH", QStringLiteral("c:\\tarvio\\velt"), {}},
        {"PATH", QStringLiteral("c:\\outra\\dados"), {}},
        {"PATH", QStringLiteral("/etc"), {}},
        {"PATH", dados + QStringLiteral("\\atalho"), {}},
        {"ENVIO", documentos, QStringLiteral("..\\fora.txt")},
        {"ENVIO", documentos, QStringLiteral("sub/fora.txt")},
        {"ENVIO", dados + QStringLiteral("\\..\\fora"), QStringLiteral("x.txt")},
        {"ENVIO", dados + QStringLiteral("\\atalho"), QStringLiteral("novo.txt")},
        {"ENVIO", dados + QStringLiteral("\\atalho\\sub"), QStringLiteral("novo.txt")},
        {"ENVIO", documentos, QStringLiteral("atalho.txt")},
        {"RECTXT", dados + QStringLiteral("\\atalho"), QStringLiteral("segredo.txt")},
        {"RECTXT", documentos, QStringLiteral("atalho.txt")},
        {"RECTXT", documentos, QStringLiteral("..")},
        {"UPLOAD", dados + QStringLiteral("\\atalho"), QStringLiteral("x.txt")},
        {"DOWNLOAD", documentos, QStringLiteral("atalho.txt")},
        {"PART", dados, {}},
    };
    for (const Caso &c : casos) {
        // Every field goes into every request, so each one the server reads is present.
        const RespostaHttp r = pede(QString::fromLatin1(c.tpreq), {{QStringLiteral("pasta"), c.pasta},
                                                                   {QStringLiteral("arquivo"), c.arquivo},
                                                                   {QStringLiteral("origem"), QStringLiteral("/tmp/x")},
                                                                   {qesto::elementoTexto, QStringLiteral("invasor")}});
        EXPECT_NE(status(r), QStringLiteral("OK")) << c.tpreq << ' ' << c.pasta.toStdString() << ' ' << c.arquivo.toStdString();
    }
    // fora still holds only the secret, with its content unchanged.
    EXPECT_EQ(QDir(fora.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{QStringLiteral("segredo.txt")});
    EXPECT_EQ(bytes_do_arquivo(QDir(fora.path()).filePath(QStringLiteral("segredo.txt"))), "segredo");

    // The data folder's part is matched in any letter case, with either separator.
    EXPECT_EQ(status(pede(QStringLiteral("PATH"), {{QStringLiteral("pasta"), QStringLiteral("C:/TARVIO/Velt/dados/documentos")}})),
              QStringLiteral("OK"));
}

TEST_F(ServidorDeArquivos, SemOTokenCertoNadaEFeito)
{
    // A wrong token, an empty one, and the right one with a character appended.
    for (const QString &token : {QStringLiteral("errado"), QString(), ServidorArquivosTeste::token() + u'x'}) {
        ArquivosDados a(config(token));
        EXPECT_FALSE(a.servidor_ativo());
        EXPECT_FALSE(a.envia_texto(QStringLiteral("x"), dados, QStringLiteral("n.txt")));
        EXPECT_FALSE(a.recebe_texto(dados, QStringLiteral("n.txt")).has_value());
    }
    // A request without the token header gets HTTP 403.
    EXPECT_EQ(pede(QStringLiteral("ATIVO"), {}, QByteArray()).codigo, 403);
    EXPECT_FALSE(QFile::exists(servidor.caminho(QStringLiteral("n.txt"))));
    const QString log = servidor.log();
    EXPECT_TRUE(log.contains(QStringLiteral("token ausente ou errado")));
    // The refusal is logged, but never the token itself.
    EXPECT_FALSE(log.contains(ServidorArquivosTeste::token())) << "o token nunca vai para o log";
}

TEST_F(ServidorDeArquivos, ServidorParadoOuLentoEFalhaNaoTextoVazio)
{
    ArquivosDados a(config(ServidorArquivosTeste::token()));
    ASSERT_TRUE(a.envia_texto(QStringLiteral("guardado"), dados, QStringLiteral("n.txt")));
    servidor.para();
    EXPECT_FALSE(a.servidor_ativo());
    EXPECT_FALSE(a.pasta_existe(dados));
    // A stopped server gives no value, not an empty text.
    EXPECT_FALSE(a.recebe_texto(dados, QStringLiteral("n.txt")).has_value());
    EXPECT_FALSE(a.envia_texto(QStringLiteral("x"), dados, QStringLiteral("n.txt")));
    EXPECT_FALSE(a.baixa_arquivo(dados, QStringLiteral("n.txt")));

    // A server that takes the connection and never answers.
    QTcpServer mudo;
    // Port 0 lets the system choose; the socket accepts and never replies.
    ASSERT_TRUE(mudo.listen(QHostAddress::LocalHost, 0));
    // A 300 ms wait keeps the calls against the silent server short.
    ConfigArquivos c = config(ServidorArquivosTeste::token(), 300);
    c.porta = mudo.serverPort();
    ArquivosDados lento(c);
    EXPECT_FALSE(lento.servidor_ativo());
    EXPECT_FALSE(lento.recebe_texto(dados, QStringLiteral("n.txt")).has_value());
    EXPECT_FALSE(lento.baixa_arquivo(dados, QStringLiteral("n.txt")));
    // A timed-out download leaves no file behind.
    EXPECT_FALSE(QFile::exists(lento.baixado(QStringLiteral("n.txt"))));

    // A host name nobody knows.
    c.host = QStringLiteral("servidor-de-arquivos.invalid");
    EXPECT_FALSE(ArquivosDados(c).servidor_ativo());

    // Back on its port, it has what it had.
    QString erro;
    ASSERT_TRUE(servidor.inicia(&erro)) << erro.toStdString();
    // The same client object works again once the server is back.
    EXPECT_EQ(a.recebe_texto(dados, QStringLiteral("n.txt")), QStringLiteral("guardado"));
}

TEST(ServidorDeArquivosLimites, PedidoGrandeOuLentoDemaisERecusado)
{
    // The server's root answers to /srv/loja/dados, with a 4096-byte body limit and a 300 ms time
    // limit.
    ServidorArquivosTeste servidor(QStringLiteral("/srv/loja/dados"),
                                   {QStringLiteral("--max-corpo"), QStringLiteral("4096"), QStringLiteral("--tempo-max"),
                                    QStringLiteral("300")});
    QString erro;
    ASSERT_TRUE(servidor.inicia(&erro)) << erro.toStdString();
    QTemporaryDir trabalho;
    ConfigArquivos c;
    c.local = false;
    c.pastaTrabalho = trabalho.path();
    c.host = QStringLiteral("127.0.0.1");
    c.porta = servidor.porta();
    c.token = servidor.token();
    ArquivosDados a(c);
    // 1000 characters fit the 4096-byte limit; 8000 do not.
    EXPECT_TRUE(a.envia_texto(QString(1000, u'a'), QStringLiteral("/srv/loja/dados"), QStringLiteral("p.txt")));
    EXPECT_FALSE(a.envia_texto(QString(8000, u'a'), QStringLiteral("/srv/loja/dados"), QStringLiteral("g.txt")));
    const QString grande = QDir(trabalho.path()).filePath(QStringLiteral("g.bin"));
    ASSERT_TRUE(grava_arquivo(grande, QByteArray(8000, 'b')));
    EXPECT_FALSE(a.envia_arquivo(QStringLiteral("/srv/loja/dados"), QStringLiteral("g.bin"), grande));
    // Only p.txt reached the root; neither refused upload left a file.
    EXPECT_EQ(QDir(servidor.raiz()).entryList(QDir::Files), QStringList{QStringLiteral("p.txt")});

    // Half a request and silence: the server gives up on it and closes.
    QTcpSocket lenta;
    lenta.connectToHost(QHostAddress::LocalHost, servidor.porta());
    ASSERT_TRUE(lenta.waitForConnected(2000));
    // Declares 100 body bytes and sends only 3.
    lenta.write("POST / HTTP/1.1\r\nContent-Length: 100\r\n\r\nabc");
    EXPECT_TRUE(QTest::qWaitFor([&] { return lenta.state() == QAbstractSocket::UnconnectedState; }, 10000));
    // The server times out and sends 408 before closing the connection.
    EXPECT_TRUE(lenta.readAll().startsWith("HTTP/1.1 408 "));
}
