/*
 * Serves one HTTP/1.x request per connection. novaConexao takes each pending socket and turns it
 * away when the connection limit is reached or the address filter refuses it; otherwise it feeds
 * the socket's bytes to a LeitorHttp. The reader collects the head up to the blank line, checks
 * it, and then waits for Content-Length bytes of body. A complete request goes to the handler
 * along with a Responde callback, which writes one answer with "Connection: close" and
 * disconnects. A single-shot timer on each connection bounds the time to receive the request and,
 * once restarted at dispatch, the time to answer it.
 */
#include "servidor_http.h"

#include <QPointer>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cctype>
#include <cstring>
#include <memory>

namespace orvex {

// leCabecalho stores names in lower case, so the searched name is lowered too. The first match
// wins, and an absent header gives an empty array.
QByteArray RequisicaoHttp::cabecalho(const QByteArray &nome) const
{
    const QByteArray procurado = nome.toLower();
    for (const auto &[n, v] : cabecalhos)
        if (n == procurado)
            return v;
    return {};
}

namespace {

// The characters of a token (method and header names).
bool token(const QByteArray &texto)
{
    // An empty name is not a token, so a header line such as ": x" is refused.
    if (texto.isEmpty())
        return false;
    // The c != 0 test is needed because strchr also finds the string's terminating NUL, which
    // would let a NUL byte pass as a token character.
    for (const char c : texto)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || (c != 0 && std::strchr("!#$%&'*+-.^_`|~", c))))
            return false;
    return true;
}

// True for any byte below 0x20 except tab; bytes from 0x20 upward pass.
bool temControle(const QByteArray &texto)
{
    for (const char c : texto)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
            return true;
    return false;
}

} // namespace

// Clearing the buffer and fixing the state at Erro makes acrescenta ignore any bytes that come
// later.
LeitorHttp::Estado LeitorHttp::erro(int codigo)
{
    m_codigoErro = codigo;
    m_buffer.clear();
    return m_estado = Estado::Erro;
}

LeitorHttp::Estado LeitorHttp::acrescenta(const QByteArray &bytes)
{
    // After Completo or Erro, more bytes change nothing and the same state is returned.
    if (m_estado != Estado::Incompleto)
        return m_estado;
    m_buffer += bytes;
    if (!m_temCabecalho) {
        const qsizetype fim = m_buffer.indexOf("\r\n\r\n");
        if (fim < 0)
            return m_buffer.size() > m_limites.cabecalho ? erro(431) : m_estado;
        // The terminator can arrive in the same chunk as body bytes, so the head's own length fim
        // is checked against the limit, not the buffer's size.
        if (fim > m_limites.cabecalho)
            return erro(431);
        // On failure leCabecalho has already called erro, so the state returned here is Erro.
        if (!leCabecalho(m_buffer.left(fim)))
            return m_estado;
        // The +4 skips the blank line; what stays in the buffer is the start of the body.
        m_buffer.remove(0, fim + 4);
        m_temCabecalho = true;
    }
    // With no Content-Length, m_tamanhoCorpo stays 0, so the request completes as soon as the head
    // is in.
    if (m_buffer.size() < m_tamanhoCorpo)
        return m_estado;
    // Only the declared length is kept; any bytes beyond it are dropped by the clear.
    m_req.corpo = m_buffer.left(m_tamanhoCorpo);
    m_buffer.clear();
    return m_estado = Estado::Completo;
}

bool LeitorHttp::leCabecalho(const QByteArray &cabecalho)
{
    // Every line ends in CR LF; a bare LF or CR inside the head is refused.
    QList<QByteArray> linhas = (cabecalho + "\r\n").split('\n');
    linhas.removeLast();
    for (QByteArray &linha : linhas) {
        if (!linha.endsWith('\r')) {
            erro(400);
            return false;
        }
        linha.chop(1);
    }
    // Splitting on single spaces means a double space yields an empty part, and that part fails
    // the checks below.
    const QList<QByteArray> partes = linhas.first().split(' ');
    if (partes.size() != 3 || !token(partes.at(0)) || !partes.at(1).startsWith('/') || temControle(partes.at(1))) {
        erro(400);
        return false;
    }
    // "HTTP/2.0" gets 505, while a version not starting with "HTTP/" gets 400.
    if (partes.at(2) != "HTTP/1.1" && partes.at(2) != "HTTP/1.0") {
        erro(partes.at(2).startsWith("HTTP/") ? 505 : 400);
        return false;
    }
    m_req.metodo = partes.at(0);
    // Only the first "?" splits the target; later ones stay in the query.
    const qsizetype interrogacao = partes.at(1).indexOf('?');
    m_req.caminho = interrogacao < 0 ? partes.at(1) : partes.at(1).left(interrogacao);
    m_req.consulta = interrogacao < 0 ? QByteArray() : partes.at(1).mid(interrogacao + 1);

    // Tracks whether a Content-Length was seen, so a repeated header passes only when it equals
    // the first.
    bool temTamanho = false;
    for (qsizetype i = 1; i < linhas.size(); ++i) {
        const QByteArray &linha = linhas.at(i);
        const qsizetype doisPontos = linha.indexOf(':');
        // A folded line (starting with a blank) is refused, as the standard now asks.
        if (doisPontos <= 0 || !token(linha.left(doisPontos)) || temControle(linha)) {
            erro(400);
            return false;
        }
        const QByteArray nome = linha.left(doisPontos).toLower();
        const QByteArray valor = linha.mid(doisPontos + 1).trimmed();
        // Any Transfer-Encoding, chunked included, is refused with 501 before a body is read.
        if (nome == "transfer-encoding") {
            erro(501);
            return false;
        }
        if (nome == "content-length") {
            bool ok = !valor.isEmpty();
            for (const char c : valor)
                ok = ok && std::isdigit(static_cast<unsigned char>(c));
            // Digits only and at most 18 of them, so toLongLong cannot overflow qint64. Values
            // such as "+5", "1e3" or a 19-digit number become -1 and get 400.
            const qint64 tamanho = ok && valor.size() <= 18 ? valor.toLongLong() : -1;
            if (tamanho < 0 || (temTamanho && tamanho != m_tamanhoCorpo)) {
                erro(400);
                return false;
            }
            // The body limit is checked from the header alone, before any body bytes are kept.
            if (tamanho > m_limites.corpo) {
                erro(413);
                return false;
            }
            temTamanho = true;
            m_tamanhoCorpo = tamanho;
        }
        // Content-Length is also kept in the list with the other headers.
        m_req.cabecalhos.append({nome, valor});
    }
    return true;
}

ServidorHttp::ServidorHttp(const LimitesHttp &limites, Manipulador manipulador, QObject *parent)
    : QObject(parent)
    , m_limites(limites)
    , m_manipulador(std::move(manipulador))
    , m_tcp(new QTcpServer(this))
{
    connect(m_tcp, &QTcpServer::newConnection, this, &ServidorHttp::novaConexao);
}

ServidorHttp::~ServidorHttp()
{
    delete m_tcp;
}

void ServidorHttp::defineTls(const QSslConfiguration &configuracao)
{
    auto *ssl = new QSslServer(this);
    ssl->setSslConfiguration(configuracao);
    // A client that fails the handshake (no certificate, an unknown CA) is let go by
    // QSslServer itself and never reaches novaConexao().
    // newConnection comes when the TCP connection arrives, before the handshake;
    // the socket is ready to read only when it is announced as pending.
    connect(ssl, &QSslServer::pendingConnectionAvailable, this, &ServidorHttp::novaConexao);
    // Deleting the plain server also drops any listening it had already started, which is why this
    // must come before escuta.
    delete m_tcp;
    m_tcp = ssl;
}

bool ServidorHttp::escuta(const QHostAddress &endereco, quint16 porta, QString *erro)
{
    if (m_tcp->listen(endereco, porta))
        return true;
    if (erro)
        *erro = m_tcp->errorString();
    return false;
}

quint16 ServidorHttp::porta() const
{
    return m_tcp->serverPort();
}

bool ServidorHttp::ativo() const
{
    return m_tcp->isListening();
}

void ServidorHttp::para()
{
    // Only stops listening; sockets already open keep their connections and timers.
    m_tcp->close();
}

// A code not listed keeps its own number on the status line but gets "Internal Server Error" as
// its text.
QByteArray ServidorHttp::textoStatus(int codigo)
{
    switch (codigo) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 413: return "Content Too Large";
    case 431: return "Request Header Fields Too Large";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "Internal Server Error";
    }
}

void ServidorHttp::novaConexao()
{
    // The loop drains every waiting connection, since one signal can announce several.
    while (QTcpSocket *s = m_tcp->nextPendingConnection()) {
        // Refused sockets are aborted without a reply and never counted.
        if (m_abertas >= m_limites.conexoes || (m_aceita && !m_aceita(s->peerAddress()))) {
            s->abort();
            s->deleteLater();
            continue;
        }
        ++m_abertas;
        // The count falls when the socket object is destroyed, not when it disconnects.
        connect(s, &QObject::destroyed, this, [this] { --m_abertas; });
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        connect(s, &QTcpSocket::bytesWritten, this, &ServidorHttp::enviando);
        // What waits in the socket is bounded too, not only what the reader keeps.
        s->setReadBufferSize(64 * 1024);

        struct Conexao {
            explicit Conexao(const LimitesHttp &l) : leitor(l) {}
            LeitorHttp leitor;
            bool despachada = false;
            bool respondida = false;
        };
        auto conexao = std::make_shared<Conexao>(m_limites);
        QPointer<QTcpSocket> ref(s);
        // Runs at most once per connection; calls after the first, or after the socket is gone,
        // are ignored. The QPointer is null once the socket is destroyed, so a late handler writes
        // nothing.
        Responde responde = [ref, conexao](const RespostaHttp &r) {
            if (conexao->respondida || !ref || ref->state() != QAbstractSocket::ConnectedState)
                return;
            conexao->respondida = true;
            // A response with code 0 aborts the connection with no bytes sent.
            if (!r.chegou()) {
                ref->abort();
                return;
            }
            QByteArray cabecalho = "HTTP/1.1 " + QByteArray::number(r.codigo) + ' ' + textoStatus(r.codigo) + "\r\n";
            if (!r.tipo.isEmpty())
                cabecalho += "Content-Type: " + r.tipo + "\r\n";
            cabecalho += "Content-Length: " + QByteArray::number(r.corpo.size()) + "\r\nConnection: close\r\n\r\n";
            ref->write(cabecalho);
            ref->write(r.corpo);
            ref->disconnectFromHost();
        };

        auto *relogio = new QTimer(s);
        relogio->setSingleShot(true);
        // If the answer was already given but the socket is still open, it is aborted. Otherwise a
        // request still being received gets 408, and one the handler has not answered gets 503.
        connect(relogio, &QTimer::timeout, s, [s, conexao, responde] {
            if (conexao->respondida)
                s->abort();
            else
                responde(RespostaHttp{conexao->despachada ? 503 : 408, {}, {}});
        });
        relogio->start(m_limites.tempoMs);

        auto le = [this, s, conexao, responde, relogio] {
            if (conexao->despachada || conexao->respondida) {
                // Bytes after the request are read and discarded, so they do not pile up in the
                // socket's read buffer.
                s->readAll(); // nothing after the request is read
                return;
            }
            switch (conexao->leitor.acrescenta(s->readAll())) {
            case LeitorHttp::Estado::Incompleto:
                return;
            case LeitorHttp::Estado::Erro:
                responde(RespostaHttp{conexao->leitor.codigoErro(), {}, {}});
                return;
            case LeitorHttp::Estado::Completo: {
                conexao->despachada = true;
                // Restarting the timer gives the handler a full tempoMs from dispatch to answer.
                relogio->start(m_limites.tempoMs);
                RequisicaoHttp req = conexao->leitor.requisicao();
                req.origem = s->peerAddress();
                m_manipulador(req, responde);
                return;
            }
            }
        };
        connect(s, &QTcpSocket::readyRead, s, le);
        // Bytes already buffered before readyRead was connected are read now, not left waiting for
        // the next chunk.
        if (s->bytesAvailable() > 0)
            le();
    }
}

} // namespace orvex
