// Raw jobs through a real CUPS server: the one scripts/test starts, with a raw
// queue whose device is a socket on 127.0.0.1 where this test listens.
#include "terminal_teste.h"

#include "support/interacao_roteirizada.h"

#include "print/cups.h"
#include "print/grafico.h"
#include "print/impressao.h"

#include <QPainter>

#include <QDeadlineTimer>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTcpSocket>

#include <cups/cups.h>

#include <algorithm>

using namespace orvex;
using namespace orvex::teste;

namespace {

struct ServidorCups {
    QString endereco; // host:port
    QString fila;
    quint16 portaImpressora = 0;
};

std::optional<ServidorCups> servidorCups()
{
    const auto ambiente = QProcessEnvironment::systemEnvironment();
    ServidorCups s{ambiente.value(QStringLiteral("ORVEX_TEST_CUPS")), ambiente.value(QStringLiteral("ORVEX_TEST_CUPS_FILA")),
                   quint16(ambiente.value(QStringLiteral("ORVEX_TEST_CUPS_PORTA_IMPRESSORA")).toUInt())};
    if (s.endereco.isEmpty() || s.fila.isEmpty() || s.portaImpressora == 0)
        return std::nullopt;
    return s;
}

#define PRECISA_DO_CUPS(s)                                                                                       \
    const auto s = servidorCups();                                                                               \
    if (!s)                                                                                                      \
        GTEST_SKIP() << "*** CUPS NÃO TESTADO: ORVEX_TEST_CUPS não definido (rode scripts/test) ***";

// Everything one job's connection brings to the printer's port, until CUPS closes it.
std::optional<QByteArray> recebeTrabalho(QTcpServer &impressora)
{
    QDeadlineTimer prazo(20000);
    if (!impressora.waitForNewConnection(int(prazo.remainingTime())))
        return std::nullopt;
    QTcpSocket *conexao = impressora.nextPendingConnection();
    QByteArray dados;
    while (conexao->state() == QAbstractSocket::ConnectedState && !prazo.hasExpired()) {
        conexao->waitForReadyRead(int(prazo.remainingTime()));
        dados += conexao->readAll();
    }
    dados += conexao->readAll();
    const bool fechou = conexao->state() != QAbstractSocket::ConnectedState;
    delete conexao;
    return fechou ? std::optional(dados) : std::nullopt;
}

// The names of the queue's jobs, oldest first.
QStringList nomesDosTrabalhos(const ServidorCups &s)
{
    const qsizetype dois = s.endereco.lastIndexOf(u':');
    http_t *http = httpConnect2(s.endereco.left(dois).toUtf8().constData(), s.endereco.mid(dois + 1).toInt(), nullptr,
                                AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1, 10000, nullptr);
    if (!http)
        return {QStringLiteral("(servidor CUPS inacessível)")};
    cups_job_t *trabalhos = nullptr;
    const int n = cupsGetJobs2(http, &trabalhos, s.fila.toUtf8().constData(), 0, CUPS_WHICHJOBS_ALL);
    QList<std::pair<int, QString>> porId;
    for (int i = 0; i < n; ++i)
        porId << std::pair(trabalhos[i].id, QString::fromUtf8(trabalhos[i].title));
    cupsFreeJobs(n, trabalhos);
    httpClose(http);
    std::sort(porId.begin(), porId.end());
    QStringList nomes;
    for (const auto &[id, nome] : porId)
        nomes << nome;
    return nomes;
}

// For the life of this object CUPS_SERVER names the test server, so the
// machine's own server (as the lp command finds it) is that one.
class ServidorPadrao
{
public:
    explicit ServidorPadrao(const QString &endereco) : m_antes(qgetenv("CUPS_SERVER"))
    {
        qputenv("CUPS_SERVER", endereco.toUtf8());
        cupsSetServer(nullptr); // forget any server already looked up
    }
    ~ServidorPadrao()
    {
        if (m_antes.isNull())
            qunsetenv("CUPS_SERVER");
        else
            qputenv("CUPS_SERVER", m_antes);
        cupsSetServer(nullptr);
    }

private:
    QByteArray m_antes;
};

} // namespace

// One test, since the queue has one device port: raw jobs on an explicit
// server and on the machine's own, then a graphic document through Qt's
// printing, each arriving as its own connection.
TEST(Cups, TrabalhosChegamIntactosNaFila)
{
    PRECISA_DO_CUPS(servidor);
    QTcpServer impressora;
    ASSERT_TRUE(impressora.listen(QHostAddress::LocalHost, servidor->portaImpressora))
        << "porta da impressora de teste ocupada: " << impressora.errorString().toStdString();

    LojaTeste loja;
    ASSERT_NO_FATAL_FAILURE(loja.abre(sistemaTeste()));
    TerminalTeste terminal;
    ASSERT_NO_FATAL_FAILURE(terminal.abre({{QStringLiteral("OX_Nome_Impressora_80mm"), servidor->fila},
                                           {QStringLiteral("OX_Impressora_modelo"), 1}},
                                          {modeloTeste(1)}));
    InteracaoRoteirizada operador;
    const auto mensagens = [&] { return operador.mensagens.join(u'\n').toStdString(); };

    SpoolerCups cups(servidor->endereco);
    Impressao impressao(terminal.local, *loja.banco, terminal.path, cups, operador);
    ASSERT_TRUE(impressao.imprime_documento(linhasTeste(), true)) << mensagens();
    auto recebido = recebeTrabalho(impressora);
    ASSERT_TRUE(recebido) << "o documento não chegou à impressora em 20 s";
    EXPECT_EQ(recebido->toHex(' '), documentoTesteCompleto().toHex(' '));

    // The machine's own server, as the terminal uses it in production.
    ServidorPadrao padrao(servidor->endereco);
    SpoolerCups doSistema;
    Impressao pelaMaquina(terminal.local, *loja.banco, terminal.path, doSistema, operador);
    ASSERT_TRUE(pelaMaquina.imprime_comando(impressao.modelo().gaveta)) << mensagens();
    recebido = recebeTrabalho(impressora);
    ASSERT_TRUE(recebido) << "o comando não chegou à impressora em 20 s";
    EXPECT_EQ(recebido->toHex(' '), bytes("\x1bp\x00\x19\xfa").toHex(' '));

    class Nenhuma final : public Visualizacao
    {
        void visualiza(const DocumentoGrafico &) override { ADD_FAILURE() << "visualizou"; }
    } tela;
    class UmaPagina final : public DocumentoGrafico
    {
        QString titulo() const override { return QStringLiteral("Comprovante"); }
        void desenha(QPainter &pintor, QPagedPaintDevice &) const override { pintor.drawText(100, 100, QStringLiteral("x")); }
    };
    ImpressaoGrafica grafica(terminal.path, terminal.pasta.path(), tela, operador);
    ASSERT_TRUE(grafica.imprime(UmaPagina(), servidor->fila)) << mensagens();
    recebido = recebeTrabalho(impressora);
    ASSERT_TRUE(recebido) << "o documento gráfico não chegou à impressora em 20 s";
    EXPECT_TRUE(recebido->startsWith("%PDF-")) << recebido->left(100).toStdString();

    const QStringList nomes = nomesDosTrabalhos(*servidor);
    ASSERT_GE(nomes.size(), 3);
    EXPECT_EQ(nomes.mid(nomes.size() - 3),
              QStringList({QStringLiteral("Orvex"), QStringLiteral("NFCe - Comando"), QStringLiteral("Comprovante")}));
    EXPECT_TRUE(operador.mensagens.isEmpty()) << mensagens();
}

TEST(Cups, FilaDesconhecidaNaoEncontrada)
{
    PRECISA_DO_CUPS(servidor);
    SpoolerCups cups(servidor->endereco);
    EXPECT_EQ(cups.envia(QStringLiteral("nao-existe"), QStringLiteral("Orvex"), "x").situacao, ResultadoSpool::NaoEncontrada);
}

TEST(Cups, SemNomeOuSemServidorNadaEImpresso)
{
    // A port where nothing listens.
    QTcpServer livre;
    ASSERT_TRUE(livre.listen(QHostAddress::LocalHost));
    const QString endereco = QStringLiteral("127.0.0.1:%1").arg(livre.serverPort());
    livre.close();

    SpoolerCups cups(endereco, 3000);
    // An empty name would be CUPS's default printer: a terminal never prints there.
    EXPECT_EQ(cups.envia(QString(), QStringLiteral("Orvex"), "x").situacao, ResultadoSpool::NaoEncontrada);
    const ResultadoSpool r = cups.envia(QStringLiteral("recibos"), QStringLiteral("Orvex"), "x");
    EXPECT_EQ(r.situacao, ResultadoSpool::Falhou);
    EXPECT_TRUE(r.detalhe.contains(endereco)) << r.detalhe.toStdString();
}
