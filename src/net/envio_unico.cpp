/*
 * Serves one file to one peer over the ServidorHttp it owns. The constructor sets the server's
 * limits, admits only the file server's address, and forwards enviando. atende stops the server on
 * the first request it receives. It then answers 200 with the file only for a marked DOWNLOAD GET
 * naming m_origem with a matching token, and 403 or 404 otherwise.
 */
#include "envio_unico.h"

#include "qesto.h"

#include <QFile>

namespace orvex {

namespace {

LimitesHttp limitesEnvio(int esperaMs)
{
    LimitesHttp l;
    l.cabecalho = 16 * 1024;
    l.corpo = 0;
    l.tempoMs = esperaMs;
    l.conexoes = 2;
    return l;
}

// The server names the file as the terminal sent it, with "/" turned into "\".
QString comoOServidorEscreve(QString caminho)
{
    // Both sides go through this before comparing, so "C:/pasta/a.txt" matches "C:\pasta\a.txt".
    return caminho.replace(u'/', u'\\');
}

} // namespace

ServidorEnvioUnico::ServidorEnvioUnico(const QHostAddress &servidor, const QString &token, const QString &origem,
                                       int esperaMs, QObject *parent)
    : QObject(parent)
    , m_servidor(servidor)
    , m_token(token)
    , m_origem(origem)
    , m_http(limitesEnvio(esperaMs), [this](const RequisicaoHttp &req, ServidorHttp::Responde r) { atende(req, r); })
{
    m_http.defineFiltro([this](const QHostAddress &a) { return a.isEqual(m_servidor, QHostAddress::TolerantConversion); });
    connect(&m_http, &ServidorHttp::enviando, this, &ServidorEnvioUnico::enviando);
}

bool ServidorEnvioUnico::inicia(quint16 porta, QString *erro)
{
    return m_http.escuta(QHostAddress::AnyIPv4, porta, erro);
}

void ServidorEnvioUnico::atende(const RequisicaoHttp &req, const ServidorHttp::Responde &responde)
{
    m_http.para();
    const QString doc = qesto::documentoDaConsulta(req.consulta);
    const qesto::Documento d(doc);
    const bool marcado = doc.contains(QStringLiteral("<qesto>")) && doc.contains(QStringLiteral("</qesto>")) &&
                         doc.contains(QStringLiteral("<req>")) && doc.contains(QStringLiteral("</req>"));
    // An empty m_token admits any request; otherwise the header must match it byte for byte.
    const bool autorizado = m_token.isEmpty() || qesto::tokenConfere(req.cabecalho(qesto::cabecalhoToken), m_token);
    QFile arquivo(m_origem);
    if (req.metodo != "GET" || !marcado || !autorizado || d.valor(QStringLiteral("tpreq")) != u"DOWNLOAD" ||
        comoOServidorEscreve(d.valor(QStringLiteral("arquivo"))) != comoOServidorEscreve(m_origem) ||
        !arquivo.open(QIODevice::ReadOnly)) {
        // Only a wrong token gives 403; every other mismatch, including a file that will not open,
        // gives 404.
        responde(RespostaHttp{autorizado ? 404 : 403, {}, {}});
        return;
    }
    // m_serviu is set only on this path, so serviu() tells a delivered file from a refused
    // request.
    m_serviu = true;
    responde(RespostaHttp{200, QByteArrayLiteral("application/octet-stream"), arquivo.readAll()});
}

} // namespace orvex
