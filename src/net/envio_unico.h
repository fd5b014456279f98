#pragma once

#include "servidor_http.h"

#include <QHostAddress>
#include <QObject>
#include <QString>

namespace orvex {

// The terminal's one-shot HTTP server of an upload: while the upload request
// waits, the file server comes back for the file. It answers only the file
// server's address (and token, when the terminal has one), serves only the
// pending file, and stops after the first request, whatever it asked.
class ServidorEnvioUnico : public QObject
{
    Q_OBJECT
public:
    ServidorEnvioUnico(const QHostAddress &servidor, const QString &token, const QString &origem, int esperaMs,
                       QObject *parent = nullptr);

    // Port 0 takes any free port; porta() says which.
    bool inicia(quint16 porta, QString *erro = nullptr);
    quint16 porta() const { return m_http.porta(); }
    void para() { m_http.para(); }
    bool serviu() const { return m_serviu; }

signals:
    void enviando();

private:
    void atende(const RequisicaoHttp &req, const ServidorHttp::Responde &responde);

    QHostAddress m_servidor;
    QString m_token;
    QString m_origem;
    ServidorHttp m_http;
    bool m_serviu = false;
};

} // namespace orvex
