/*
 * Starts the payer simulator on free ports, takes both port numbers from its startup announcement,
 * and talks to its control port over HTTP. Every control call goes through chama, which blocks
 * until the reply finishes and returns the status with the body. requisicoes returns the log of
 * received requests, corpos filters that log by path, and consultas counts the bodies sent to one
 * path. inicia must succeed before any control call, because the control port is 0 until then.
 */
#pragma once

// The real orvex-sim-payer, started for one test on free ports, with its
// control port: a script, and the requests it received as they came.
#include "support/processo_teste.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>

namespace orvex::teste {

class SimPayerTeste
{
public:
    ~SimPayerTeste() { para(); }

    bool inicia(QString *erro = nullptr)
    {
        m_processo.start(QCoreApplication::applicationDirPath() + QStringLiteral("/orvex-sim-payer"),
                         {QStringLiteral("--porta"), QStringLiteral("0"), QStringLiteral("--porta-controle"), QStringLiteral("0")});
        static const QRegularExpression portas(QStringLiteral("payer=(\\d+) controle=(\\d+)"));
        QString saida;
        // The helper fills saida with the output read so far; on failure that output, followed by
        // stderr, becomes the error.
        if (const auto m = espera_anuncio(m_processo, portas, saida)) {
            m_porta = quint16(m->captured(1).toUInt());
            m_portaControle = quint16(m->captured(2).toUInt());
            return true;
        }
        if (erro)
            *erro = saida + QString::fromUtf8(m_processo.readAllStandardError());
        return false;
    }
    void para() { para_processo(m_processo); }
    quint16 porta() const { return m_porta; }

    // True only for HTTP 200; a failed connection gives status 0.
    bool roteiro(const QByteArray &texto) { return chama("POST", QStringLiteral("/roteiro"), texto).first == 200; }
    // The requests received, in order: {"metodo", "caminho", "tipo", "corpo"}.
    QJsonArray requisicoes()
    {
        return QJsonDocument::fromJson(chama("GET", QStringLiteral("/requisicoes")).second).array();
    }
    // The bodies received at `caminho`, as they came.
    QStringList corpos(const QString &caminho)
    {
        QStringList c;
        // Each call fetches the whole request log again, so the result reflects requests received
        // up to this moment.
        for (const QJsonValue &r : requisicoes())
            if (r.toObject().value(u"caminho").toString() == caminho)
                c << r.toObject().value(u"corpo").toString();
        return c;
    }
    int consultas() { return int(corpos(QStringLiteral("/Client/response")).size()); }

private:
    QPair<int, QByteArray> chama(const QByteArray &metodo, const QString &caminho, const QByteArray &corpo = {})
    {
        QNetworkRequest req(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_portaControle).arg(caminho)));
        req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/plain"));
        // A custom verb lets this one helper send both the GET and the POST calls.
        QNetworkReply *r = m_rede.sendCustomRequest(req, metodo, corpo);
        QEventLoop laco;
        QObject::connect(r, &QNetworkReply::finished, &laco, &QEventLoop::quit);
        if (!r->isFinished())
            laco.exec();
        // Status and body are read before the reply is scheduled for deletion.
        const QPair<int, QByteArray> resposta{r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), r->readAll()};
        r->deleteLater();
        return resposta;
    }

    QProcess m_processo;
    quint16 m_porta = 0;
    quint16 m_portaControle = 0;
    QNetworkAccessManager m_rede;
};

} // namespace orvex::teste
