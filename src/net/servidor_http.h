#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>

#include <functional>

class QSslConfiguration;
class QTcpServer;

namespace orvex {

// What one connection may cost a server: the request's head and body, the
// time to receive it (and then to answer it), and how many run at once.
struct LimitesHttp {
    qsizetype cabecalho = 16 * 1024;
    qint64 corpo = 64 * 1024 * 1024;
    int tempoMs = 30000;
    int conexoes = 32;
};

struct RequisicaoHttp {
    QByteArray metodo;
    QByteArray caminho;  // the target before "?"
    QByteArray consulta; // after "?", still percent-encoded
    QList<QPair<QByteArray, QByteArray>> cabecalhos; // names in lower case
    QByteArray corpo;
    QHostAddress origem;

    QByteArray cabecalho(const QByteArray &nome) const;
};

// An answer: the status code (0 on the client side when none came), its
// content type and body.
struct RespostaHttp {
    int codigo = 0;
    QByteArray tipo;
    QByteArray corpo;

    bool chegou() const { return codigo != 0; }
};

// Reads one HTTP/1.x request from the bytes of a connection, as they come,
// within the limits: a head too long, a body over the limit, chunked bodies,
// folded or malformed header lines and other versions are refused with the
// matching status code.
class LeitorHttp
{
public:
    enum class Estado { Incompleto, Completo, Erro };

    explicit LeitorHttp(const LimitesHttp &limites) : m_limites(limites) {}
    Estado acrescenta(const QByteArray &bytes);
    const RequisicaoHttp &requisicao() const { return m_req; }
    int codigoErro() const { return m_codigoErro; }

private:
    Estado erro(int codigo);
    bool leCabecalho(const QByteArray &cabecalho);

    LimitesHttp m_limites;
    Estado m_estado = Estado::Incompleto;
    QByteArray m_buffer;
    bool m_temCabecalho = false;
    qint64 m_tamanhoCorpo = 0;
    int m_codigoErro = 0;
    RequisicaoHttp m_req;
};

// A small HTTP server: one request per connection, answered when the handler
// calls back (now or later), then the connection closes. Connections over the
// limit, from refused addresses or slower than the time limit are dropped. An
// answer with no status code (RespostaHttp{}) drops the connection unanswered.
// With TLS set, requests are read only after the handshake completed.
class ServidorHttp : public QObject
{
    Q_OBJECT
public:
    using Responde = std::function<void(const RespostaHttp &)>;
    using Manipulador = std::function<void(const RequisicaoHttp &, Responde)>;

    ServidorHttp(const LimitesHttp &limites, Manipulador manipulador, QObject *parent = nullptr);
    ~ServidorHttp() override;

    // Only connections from addresses this accepts are served.
    void defineFiltro(std::function<bool(const QHostAddress &)> aceita) { m_aceita = std::move(aceita); }
    // Serves HTTPS with this configuration (certificate, key, peer verification);
    // call before escuta().
    void defineTls(const QSslConfiguration &configuracao);
    bool escuta(const QHostAddress &endereco, quint16 porta, QString *erro = nullptr);
    quint16 porta() const;
    bool ativo() const;
    // Stops accepting; a connection being answered still gets its answer.
    void para();

    static QByteArray textoStatus(int codigo);

signals:
    // Bytes of an answer went out: a client waiting on them is alive.
    void enviando();

private:
    void novaConexao();

    LimitesHttp m_limites;
    Manipulador m_manipulador;
    std::function<bool(const QHostAddress &)> m_aceita;
    QTcpServer *m_tcp;
    int m_abertas = 0;
};

} // namespace orvex
