#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QSslConfiguration>
#include <QStringList>
#include <QTcpServer>

class QSslSocket;

namespace orvex::sim {

// A mail server for tests and trials: SMTP with STARTTLS and AUTH PLAIN or
// LOGIN, on one local port. It keeps every message it accepts (and writes
// each to `pastaMensagens` when set), and can refuse on cue: a wrong
// password, a recipient, or the whole service.
class SimuladorSmtp : public QTcpServer
{
    Q_OBJECT
public:
    struct Config {
        QHostAddress endereco = QHostAddress::LocalHost;
        QString pastaCertificados; // where its CA and certificate are made
        QString usuario = QStringLiteral("loja@exemplo.com.br");
        QString senha = QStringLiteral("senha-do-email");
        bool exigeTls = true; // AUTH and MAIL only after STARTTLS
        QString pastaMensagens;
    };
    struct Mensagem {
        QString de;
        QStringList para;
        QByteArray dados; // as received, headers and body
    };

    explicit SimuladorSmtp(Config config, QObject *parent = nullptr);

    // Port 0 takes a free one.
    bool inicia(quint16 porta, QString *erro = nullptr);
    QString ac() const { return m_ac; } // the CA a client trusts it by

    const QList<Mensagem> &mensagens() const { return m_mensagens; }
    // Recipients answered with 550.
    void recusaDestinatario(const QString &endereco) { m_recusados << endereco.toLower(); }
    // Every command after the greeting answered with 421.
    void defineFora(bool fora) { m_fora = fora; }
    // What each session said (commands; passwords masked).
    const QStringList &comandos() const { return m_comandos; }

protected:
    void incomingConnection(qintptr descritor) override;

private:
    struct Sessao {
        bool tls = false, autenticado = false, dados = false;
        QString loginPendente; // "usuario" or "senha" inside AUTH LOGIN
        QString usuarioLogin;
        Mensagem mensagem;
        QByteArray buffer;
    };
    void le(QSslSocket *socket);
    void atende(QSslSocket *socket, Sessao &s, const QByteArray &linha);
    static void responde(QSslSocket *socket, const QByteArray &texto);
    void guarda(Mensagem m);
    // AUTH PLAIN's "\0user\0password".
    bool plainConfere(const QByteArray &credenciais) const;

    Config m_config;
    QSslConfiguration m_tls;
    QString m_ac;
    QHash<QSslSocket *, Sessao> m_sessoes;
    QList<Mensagem> m_mensagens;
    QStringList m_recusados;
    QStringList m_comandos;
    bool m_fora = false;
};

} // namespace orvex::sim
