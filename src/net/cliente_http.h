#pragma once

#include "servidor_http.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSslConfiguration>
#include <QUrl>

#include <optional>

class QIODevice;
class QNetworkProxy;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class QTimer;

namespace orvex {

using CabecalhosHttp = QList<QPair<QByteArray, QByteArray>>;

// cliente_http: the HTTP client of every request to the file server and the
// maker's services. A request runs on Qt's asynchronous networking while a
// local event loop waits for it: the windows keep painting and the operator's
// keys wait until the answer or the time-out. The time-out counts silence:
// no connection, or no bytes moving either way, for `esperaMs`.
class ClienteHttp
{
public:
    explicit ClienteHttp(int esperaMs = 5000);
    ~ClienteHttp();
    ClienteHttp(const ClienteHttp &) = delete;
    ClienteHttp &operator=(const ClienteHttp &) = delete;

    // An answer with codigo 0 means none came (refused, unreachable, time-out).
    RespostaHttp post(const QUrl &url, const QByteArray &corpo, const QByteArray &tipo,
                      const CabecalhosHttp &cabecalhos = {});
    // A GET whose body goes into `destino` as it arrives (kept in the answer
    // when there is none); more than `limite` bytes abort it.
    RespostaHttp get(const QUrl &url, const CabecalhosHttp &cabecalhos = {}, QIODevice *destino = nullptr,
                     qint64 limite = -1);
    // Any other method (PUT, PATCH…) with a body, answered in memory.
    RespostaHttp envia(const QByteArray &metodo, const QUrl &url, const QByteArray &corpo, const QByteArray &tipo,
                       const CabecalhosHttp &cabecalhos = {});

    // Restarts the silence count of the request being waited for: the other
    // end is busy on our behalf (the file server fetching what we upload).
    void mantemVivo();

    // The TLS of every later request: the client's certificate and the
    // authorities its peer is checked against.
    void defineSsl(const QSslConfiguration &ssl);
    // The proxy every later request goes through.
    void defineProxy(const QNetworkProxy &proxy);

private:
    QNetworkRequest pedido(const QUrl &url, const CabecalhosHttp &cabecalhos) const;
    RespostaHttp espera(QNetworkReply *resposta, QIODevice *destino, qint64 limite);

    int m_esperaMs;
    std::optional<QSslConfiguration> m_ssl;
    QNetworkAccessManager *m_rede;
    QTimer *m_silencio;
};

} // namespace orvex
