/*
 * Starts the PIX simulator with both ports set to 0 and reads its output until it announces the
 * ports it took and the path of its CA. It then builds the API and token URLs and a complete
 * client configuration from those values. Control and state calls go over plain HTTP to the
 * control port, each blocking in a local event loop until its reply finishes. inicia must succeed
 * before any other call, since both ports stay 0 until then; the destructor stops the process.
 */
#pragma once

// The real orvex-sim-pix, started for one test on free ports, and the
// client settings that reach it as a terminal would: mutual TLS with the
// test e-CNPJ, client credentials.
#include "fiscal/certificado_teste.h"
#include "payments/pix_api.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace orvex::teste {

class PixTeste
{
public:
    explicit PixTeste(QStringList extra = {}) : m_extra(std::move(extra)) {}
    ~PixTeste() { para(); }

    bool inicia(QString *erro = nullptr)
    {
        // Without the test certificate the simulator is never started, and the certificate's own
        // error becomes the reason returned.
        if (!certificado_teste().erro.isEmpty()) {
            if (erro)
                *erro = certificado_teste().erro;
            return false;
        }
        m_processo.start(QCoreApplication::applicationDirPath() + QStringLiteral("/orvex-sim-pix"),
                         QStringList{QStringLiteral("--porta"), QStringLiteral("0"), QStringLiteral("--porta-controle"),
                                     QStringLiteral("0"), QStringLiteral("--ac-clientes"), certificado_teste().ac,
                                     QStringLiteral("--pasta-certificados"), m_pasta.path()} +
                             m_extra);
        // All three fields must match together; output is accumulated across reads because the
        // announcement may arrive split over several chunks.
        static const QRegularExpression portas(QStringLiteral("pix=(\\d+) controle=(\\d+) ac=(\\S+)"));
        QString saida;
        QElapsedTimer relogio;
        relogio.start();
        // Gives up after 20 s, or at once if the process exits; for example, a crash at start ends
        // the loop and returns stdout followed by stderr as the error.
        while (relogio.elapsed() < 20000 && m_processo.state() != QProcess::NotRunning) {
            m_processo.waitForReadyRead(100);
            saida += QString::fromUtf8(m_processo.readAllStandardOutput());
            if (const auto m = portas.match(saida); m.hasMatch()) {
                m_porta = quint16(m.captured(1).toUInt());
                m_portaControle = quint16(m.captured(2).toUInt());
                m_ac = m.captured(3);
                return true;
            }
        }
        if (erro)
            *erro = saida + QString::fromUtf8(m_processo.readAllStandardError());
        return false;
    }
    void para()
    {
        // Returns early when the process was never started or already ended, so the destructor can
        // call this after an explicit stop.
        if (m_processo.state() == QProcess::NotRunning)
            return;
        m_processo.terminate();
        // Asks the process to end, and kills it only if it is still running after 5 s.
        if (!m_processo.waitForFinished(5000)) {
            m_processo.kill();
            m_processo.waitForFinished();
        }
    }

    QString urlBase() const { return QStringLiteral("https://127.0.0.1:%1/api/v2").arg(m_porta); }
    QString urlToken() const { return QStringLiteral("https://127.0.0.1:%1/oauth/token").arg(m_porta); }
    QString ac() const { return m_ac; }

    // A client that reaches the stand-in as a terminal does.
    ConfigPix config() const
    {
        ConfigPix c;
        c.urlBase = urlBase();
        c.urlToken = urlToken();
        c.clientId = QStringLiteral("orvex");
        c.clientSecret = QStringLiteral("segredo");
        c.arqPfx = certificado_teste().pfx;
        c.senhaPfx = certificado_teste().senha;
        c.caPsp = m_ac;
        // Client requests time out after 5 s, well under the 20 s allowed for the start.
        c.tempoLimiteMs = 5000;
        return c;
    }

    // The control port: "/roteiro" with a script, "/paga/TXID", "/expira-tokens".
    int controla(const QString &caminho, const QByteArray &corpo = {})
    {
        QNetworkRequest req(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_portaControle).arg(caminho)));
        req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/plain"));
        QNetworkReply *r = m_rede.post(req, corpo);
        espera(r);
        // Gives 0 when no HTTP reply came, for example when the connection failed.
        const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        r->deleteLater();
        return status;
    }
    QJsonObject estado()
    {
        QNetworkReply *r = m_rede.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/estado").arg(m_portaControle))));
        espera(r);
        // A body that is not a JSON object yields an empty object, so the lookups on it find
        // nothing.
        const QJsonObject o = QJsonDocument::fromJson(r->readAll()).object();
        r->deleteLater();
        return o;
    }
    // The charge as the provider keeps it.
    QJsonObject cobranca(const QString &txid)
    {
        // Fetches the whole state once per call; an unknown txid gives an empty object.
        for (const QJsonValue &c : estado().value(u"cobrancas").toArray())
            if (c.toObject().value(u"txid").toString() == txid)
                return c.toObject();
        return {};
    }

private:
    static void espera(QNetworkReply *r)
    {
        QEventLoop laco;
        QObject::connect(r, &QNetworkReply::finished, &laco, &QEventLoop::quit);
        // The loop runs only if the reply is still pending, because a reply that has already
        // finished never emits finished again.
        if (!r->isFinished())
            laco.exec();
    }

    // Appended after the fixed arguments, so a test can add simulator options.
    QStringList m_extra;
    // Passed as --pasta-certificados and removed together with this object.
    QTemporaryDir m_pasta;
    QProcess m_processo;
    quint16 m_porta = 0;
    quint16 m_portaControle = 0;
    QString m_ac;
    QNetworkAccessManager m_rede;
};

} // namespace orvex::teste
