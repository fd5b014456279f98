/*
 * Runs a test SMTP server on top of QTcpServer. inicia makes a CA and a server certificate, keeps
 * the TLS configuration and starts listening. Each accepted socket gets a Sessao in m_sessoes,
 * keyed by the socket. le cuts the incoming bytes into CRLF-ended lines and hands each one to
 * atende, which moves that session through its states (TLS, AUTH LOGIN step, authenticated, inside
 * DATA) and answers through responde. Accepted messages pass through guarda into m_mensagens. The
 * configuration, refused recipients, the outage flag and the m_comandos log are shared by every
 * session.
 */
#include "simulador_smtp.h"

#include "certificados_tls.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSslKey>
#include <QSslSocket>

namespace orvex::sim {

// The configuration is moved in; nothing listens until inicia is called.
SimuladorSmtp::SimuladorSmtp(Config config, QObject *parent) : QTcpServer(parent), m_config(std::move(config)) {}

bool SimuladorSmtp::inicia(quint16 porta, QString *erro)
{
    CertificadosTls arquivos;
    // The certificates are made, tagged "smtp", in pastaCertificados; a failure there ends inicia
    // before anything listens.
    if (!gera_certificados_tls(m_config.pastaCertificados, &arquivos, erro, QStringLiteral("smtp")))
        return false;
    // Kept for ac(), so a test client can trust the server certificate.
    m_ac = arquivos.ac;
    // Clients of a mail server bring no certificate.
    const auto tls = tls_do_servidor(arquivos, {}, erro);
    if (!tls)
        return false;
    // Stored before listen, so the very first connection already has the TLS settings.
    m_tls = *tls;
    // listen fails, for example, when the port is taken; the socket error text is copied out only
    // when the caller passed erro.
    if (!listen(m_config.endereco, porta)) {
        if (erro)
            *erro = errorString();
        return false;
    }
    return true;
}

void SimuladorSmtp::incomingConnection(qintptr descritor)
{
    // The socket is parented to the server; if the descriptor cannot be adopted it is deleted at
    // once and the connection is dropped.
    auto *socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descritor)) {
        delete socket;
        return;
    }
    // Only the configuration is set here; the connection stays in clear text until STARTTLS calls
    // startServerEncryption.
    socket->setSslConfiguration(m_tls);
    m_sessoes.insert(socket, Sessao{});
    connect(socket, &QSslSocket::readyRead, this, [this, socket] { le(socket); });
    // The session is removed before the socket is released, so a later le for this socket finds
    // nothing. deleteLater is used because the signal can come from inside the socket's own call.
    connect(socket, &QSslSocket::disconnected, this, [this, socket] {
        m_sessoes.remove(socket);
        socket->deleteLater();
    });
    // The server speaks first, as SMTP requires, before any client line arrives.
    responde(socket, "220 orvex-sim-smtp ESMTP");
}

void SimuladorSmtp::responde(QSslSocket *socket, const QByteArray &texto)
{
    // Multi-line replies such as the EHLO answer carry their own inner CRLFs; this only ends the
    // last line.
    socket->write(texto + "\r\n");
}

void SimuladorSmtp::le(QSslSocket *socket)
{
    auto it = m_sessoes.find(socket);
    if (it == m_sessoes.end())
        return;
    // Bytes pile up across readyRead calls, so a line split over two packets is handled once
    // complete.
    it->buffer += socket->readAll();
    qsizetype fim;
    // Only "\r\n" ends a line. For "EHLO a\r\nMAIL FR", "EHLO a" is handled and "MAIL FR" waits in
    // the buffer.
    while ((fim = it->buffer.indexOf("\r\n")) >= 0) {
        const QByteArray linha = it->buffer.left(fim);
        it->buffer.remove(0, fim + 2);
        atende(socket, *it, linha);
        it = m_sessoes.find(socket); // the session may be gone after QUIT
        if (it == m_sessoes.end())
            return;
    }
}

void SimuladorSmtp::atende(QSslSocket *socket, Sessao &s, const QByteArray &linha)
{
    // Inside DATA every line is message content until a lone "." arrives; commands are not parsed
    // and not logged.
    if (s.dados) {
        if (linha == ".") {
            s.dados = false;
            // guarda gets a copy. The session's message is then reset, so sender and recipients do
            // not carry over to the next MAIL.
            guarda(s.mensagem);
            s.mensagem = {};
            responde(socket, "250 2.0.0 aceita");
            return;
        }
        // Dot-unstuffing: a received "..x" is stored as ".x". Each stored line gets its CRLF back.
        s.mensagem.dados += (linha.startsWith("..") ? linha.mid(1) : linha) + "\r\n";
        return;
    }
    // A non-empty loginPendente means the last reply was a 334 challenge, so this line is base64
    // data rather than a command. It is logged masked.
    if (!s.loginPendente.isEmpty()) {
        const QString texto = QString::fromUtf8(QByteArray::fromBase64(linha));
        m_comandos << QStringLiteral("AUTH ***");
        // "plain" is set when AUTH PLAIN came without credentials; the whole line is decoded and
        // checked here.
        if (s.loginPendente == u"plain") {
            s.loginPendente.clear();
            s.autenticado = plainConfere(QByteArray::fromBase64(linha));
            responde(socket, s.autenticado ? "235 2.7.0 autenticado" : "535 5.7.8 usuario ou senha invalidos");
            return;
        }
        // First AUTH LOGIN step: the decoded text is kept as the user name and the next line is
        // expected to be the password.
        if (s.loginPendente == u"usuario") {
            s.usuarioLogin = texto;
            s.loginPendente = QStringLiteral("senha");
            responde(socket, "334 UGFzc3dvcmQ6");
            return;
        }
        s.loginPendente.clear();
        s.autenticado = s.usuarioLogin == m_config.usuario && texto == m_config.senha;
        responde(socket, s.autenticado ? "235 2.7.0 autenticado" : "535 5.7.8 usuario ou senha invalidos");
        return;
    }
    // Split on single spaces. The verb is uppercased so "ehlo" is accepted; the arguments keep
    // their case.
    const QList<QByteArray> palavras = linha.split(' ');
    const QByteArray comando = palavras.value(0).toUpper();
    // An AUTH line is masked because AUTH PLAIN may carry the credentials inline.
    m_comandos << (comando == "AUTH" ? QStringLiteral("AUTH ***") : QString::fromUtf8(linha));
    // This check comes after the DATA and AUTH continuation branches, so an open DATA or AUTH
    // exchange still finishes during an outage.
    if (m_fora && comando != "QUIT") {
        responde(socket, "421 4.3.0 servico indisponivel");
        return;
    }
    // Commands need TLS only when exigeTls is set; otherwise they are allowed from the start.
    const bool liberado = s.tls || !m_config.exigeTls;
    if (comando == "EHLO" || comando == "HELO") {
        // STARTTLS is offered only before TLS and AUTH only when allowed. The final "250 " line,
        // with a space, ends the multi-line reply.
        QByteArray r = "250-orvex-sim-smtp\r\n";
        if (!s.tls)
            r += "250-STARTTLS\r\n";
        if (liberado)
            r += "250-AUTH PLAIN LOGIN\r\n";
        r += "250 8BITMIME";
        responde(socket, r);
    } else if (comando == "STARTTLS" && !s.tls) {
        // The 220 is flushed in clear text before the handshake starts. s.tls is set right away,
        // so a second STARTTLS falls to the error branch.
        responde(socket, "220 2.0.0 pronto para TLS");
        socket->flush();
        s.tls = true;
        socket->startServerEncryption();
    } else if (comando == "AUTH" && liberado) {
        const QByteArray metodo = palavras.value(1).toUpper();
        if (metodo == "LOGIN") {
            s.loginPendente = QStringLiteral("usuario");
            responde(socket, "334 VXNlcm5hbWU6");
            return;
        }
        // "AUTH PLAIN" with no third word gets an empty 334, and the credentials come on the next
        // line. With a third word they are checked right here. Any other method gets 535.
        if (metodo == "PLAIN" && palavras.size() < 3) {
            s.loginPendente = QStringLiteral("plain");
            responde(socket, "334 ");
            return;
        }
        s.autenticado = metodo == "PLAIN" && plainConfere(QByteArray::fromBase64(palavras.value(2)));
        responde(socket, s.autenticado ? "235 2.7.0 autenticado" : "535 5.7.8 usuario ou senha invalidos");
    } else if (comando == "MAIL" && liberado && s.autenticado) {
        // A new MAIL drops any earlier sender and recipients. The address is everything after the
        // first ':', so "MAIL FROM:<a@b>" stores "<a@b>" with its brackets.
        s.mensagem = {};
        s.mensagem.de = QString::fromUtf8(linha.mid(linha.indexOf(':') + 1)).trimmed();
        responde(socket, "250 2.1.0 ok");
    } else if (comando == "RCPT" && liberado && s.autenticado) {
        // Brackets are stripped: "RCPT TO:<Ana@x>" gives "Ana@x". The refusal check lowercases, to
        // match m_recusados; the address is stored with its case.
        const QString para = QString::fromUtf8(linha.mid(linha.indexOf(':') + 1)).trimmed().remove(u'<').remove(u'>');
        if (m_recusados.contains(para.toLower())) {
            responde(socket, "550 5.1.1 destinatario desconhecido");
            return;
        }
        s.mensagem.para << para;
        responde(socket, "250 2.1.5 ok");
    } else if (comando == "DATA" && liberado && s.autenticado && !s.mensagem.para.isEmpty()) {
        s.dados = true;
        responde(socket, "354 termine com <CRLF>.<CRLF>");
    } else if (comando == "RSET" || comando == "NOOP") {
        responde(socket, "250 2.0.0 ok");
    } else if (comando == "QUIT") {
        responde(socket, "221 2.0.0 ate logo");
        // The disconnect leads to the disconnected handler, which removes the session; le checks
        // for that after each line.
        socket->disconnectFromHost();
    } else {
        // This catches unknown verbs, MAIL or AUTH out of order, and a repeated STARTTLS. The
        // reply is 530 while TLS is still required, else 503.
        responde(socket, liberado ? "503 5.5.1 sequencia invalida" : "530 5.7.0 use STARTTLS antes");
    }
}

bool SimuladorSmtp::plainConfere(const QByteArray &credenciais) const
{
    // "\0user\0pass" splits into ["", "user", "pass"]. The first part is ignored, and anything
    // other than exactly three parts fails.
    const QList<QByteArray> partes = credenciais.split('\0');
    return partes.size() == 3 && QString::fromUtf8(partes.at(1)) == m_config.usuario &&
           QString::fromUtf8(partes.at(2)) == m_config.senha;
}

void SimuladorSmtp::guarda(Mensagem m)
{
    // A file is written only when a folder is set and can be created; a failed open or write is
    // ignored.
    if (!m_config.pastaMensagens.isEmpty() && QDir().mkpath(m_config.pastaMensagens)) {
        // The name uses the count before appending, plus one, padded to four digits. The third
        // message becomes "0003-" followed by the local time as yyyyMMddhhmmss and ".eml".
        QFile f(QDir(m_config.pastaMensagens)
                    .filePath(QStringLiteral("%1-%2.eml").arg(m_mensagens.size() + 1, 4, 10, QChar(u'0'))
                                  .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")))));
        if (f.open(QIODevice::WriteOnly))
            f.write(m.dados);
    }
    // The message is kept in memory even when no file was written.
    m_mensagens << std::move(m);
}

} // namespace orvex::sim
