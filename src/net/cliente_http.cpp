/*
 * Sends HTTP requests through one QNetworkAccessManager and holds the caller in a local event loop
 * until each reply finishes, is aborted or stays silent too long. Every public method builds its
 * request with pedido, which adds the fixed browser-like head, the caller's headers and any TLS
 * set by defineSsl, and then hands the reply to espera. espera collects the body into memory or a
 * device and restarts the single-shot silence timer on every progress signal. It returns a
 * RespostaHttp that is left empty unless a status came with the whole body.
 */
#include "cliente_http.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace orvex {

// m_rede and m_silencio are owned raw pointers freed in the destructor, and copying is deleted so
// two objects never free them twice.
ClienteHttp::ClienteHttp(int esperaMs)
    : m_esperaMs(esperaMs)
    , m_rede(new QNetworkAccessManager)
    , m_silencio(new QTimer)
{
    m_silencio->setSingleShot(true);
    // Redirects are followed except those from HTTPS to HTTP.
    m_rede->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

ClienteHttp::~ClienteHttp()
{
    delete m_silencio;
    delete m_rede;
}

QNetworkRequest ClienteHttp::pedido(const QUrl &url, const CabecalhosHttp &cabecalhos) const
{
    QNetworkRequest r(url);
    // The peers were written for a browser's request head; they get one.
    r.setRawHeader("Accept", "text/html, */*");
    r.setHeader(QNetworkRequest::UserAgentHeader,
                QByteArrayLiteral("Mozilla/5.0 (Windows NT 6.1; WOW64; rv:12.0) Gecko/20100101 Firefox/12.0"));
    // One request per connection: a kept connection to a server that has
    // since stopped would turn the next request into a false failure.
    r.setRawHeader("Connection", "close");
    // Caller headers are set after the defaults, so one named "Accept" or "Connection" replaces
    // the default value instead of adding a second one.
    for (const auto &[nome, valor] : cabecalhos)
        r.setRawHeader(nome, valor);
    // Without defineSsl the request keeps Qt's default TLS configuration.
    if (m_ssl)
        r.setSslConfiguration(*m_ssl);
    return r;
}

RespostaHttp ClienteHttp::post(const QUrl &url, const QByteArray &corpo, const QByteArray &tipo,
                               const CabecalhosHttp &cabecalhos)
{
    QNetworkRequest r = pedido(url, cabecalhos);
    r.setHeader(QNetworkRequest::ContentTypeHeader, tipo);
    // A limit of -1 means no byte limit, and the body is kept in memory.
    return espera(m_rede->post(r, corpo), nullptr, -1);
}

RespostaHttp ClienteHttp::get(const QUrl &url, const CabecalhosHttp &cabecalhos, QIODevice *destino, qint64 limite)
{
    return espera(m_rede->get(pedido(url, cabecalhos)), destino, limite);
}

RespostaHttp ClienteHttp::envia(const QByteArray &metodo, const QUrl &url, const QByteArray &corpo,
                                const QByteArray &tipo, const CabecalhosHttp &cabecalhos)
{
    QNetworkRequest r = pedido(url, cabecalhos);
    // An empty tipo sends no Content-Type header at all.
    if (!tipo.isEmpty())
        r.setHeader(QNetworkRequest::ContentTypeHeader, tipo);
    return espera(m_rede->sendCustomRequest(r, metodo, corpo), nullptr, -1);
}

void ClienteHttp::defineProxy(const QNetworkProxy &proxy)
{
    m_rede->setProxy(proxy);
}

void ClienteHttp::defineSsl(const QSslConfiguration &ssl)
{
    m_ssl = ssl;
}

// Only a running count is restarted: a call when nothing is waiting, or after the timer already
// fired, leaves the timer stopped.
void ClienteHttp::mantemVivo()
{
    if (m_silencio->isActive())
        m_silencio->start(m_esperaMs);
}

RespostaHttp ClienteHttp::espera(QNetworkReply *resposta, QIODevice *destino, qint64 limite)
{
    QEventLoop laco;
    QByteArray corpo;
    qint64 recebidos = 0;
    bool excedeu = false;
    bool gravou = true;
    // Bytes are counted before the limit check. With limite 100, a first chunk of 60 is stored; a
    // second chunk of 50 brings recebidos to 110 and aborts before it is stored, and the 60
    // already written stay in destino. gravou turns false at the first short write and stays
    // false.
    auto le = [&] {
        const QByteArray parte = resposta->readAll();
        recebidos += parte.size();
        if (limite >= 0 && recebidos > limite) {
            excedeu = true;
            resposta->abort();
            return;
        }
        if (destino)
            gravou = gravou && destino->write(parte) == parte.size();
        else
            corpo += parte;
    };
    QObject::connect(resposta, &QNetworkReply::readyRead, &laco, le);
    // Progress in either direction counts as activity and restarts the silence count.
    QObject::connect(resposta, &QNetworkReply::uploadProgress, &laco, [this] { mantemVivo(); });
    QObject::connect(resposta, &QNetworkReply::downloadProgress, &laco, [this] { mantemVivo(); });
    QObject::connect(resposta, &QNetworkReply::finished, &laco, &QEventLoop::quit);
    // A silence abort makes the reply emit finished, which ends the loop.
    QObject::connect(m_silencio, &QTimer::timeout, &laco, [resposta] { resposta->abort(); });
    m_silencio->start(m_esperaMs);
    // A reply that has already finished will not emit finished again, so entering the loop then
    // would never return.
    if (!resposta->isFinished())
        laco.exec(QEventLoop::ExcludeUserInputEvents);
    m_silencio->stop();
    // Bytes left unread when the loop ended are drained here, so the length check below sees the
    // whole body.
    if (!excedeu && resposta->bytesAvailable() > 0)
        le();

    RespostaHttp r;
    const QVariant codigo = resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const auto erro = resposta->error();
    // An answer cut short counts as no answer: its body is not the whole. A
    // refusal (400 comes as ProtocolInvalidOperationError) is an answer.
    const bool inteira = erro == QNetworkReply::NoError || erro == QNetworkReply::ProtocolInvalidOperationError ||
                         (erro >= QNetworkReply::ContentAccessDenied && erro <= QNetworkReply::UnknownContentError) ||
                         (erro >= QNetworkReply::InternalServerError && erro <= QNetworkReply::UnknownServerError);
    const QVariant tamanho = resposta->header(QNetworkRequest::ContentLengthHeader);
    // A Content-Length that disagrees with the bytes received also counts as no answer. For
    // example, with Content-Length 500 and 480 received, codigo stays 0.
    if (codigo.isValid() && inteira && !excedeu && gravou && (!tamanho.isValid() || tamanho.toLongLong() == recebidos)) {
        r.codigo = codigo.toInt();
        r.tipo = resposta->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        r.corpo = corpo;
    }
    // deleteLater leaves the reply alive until control returns to an event loop, after any signal
    // delivery still under way.
    resposta->deleteLater();
    return r;
}

} // namespace orvex
