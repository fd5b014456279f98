#pragma once

// The real orvex-sim-sefaz, started for one test on free ports, and a client
// that talks to it as a terminal does: SOAP 1.2 over TLS with the test e-CNPJ.
#include "fiscal/certificado_teste.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace orvex::teste {

struct RespostaSimulador {
    QNetworkReply::NetworkError erro = QNetworkReply::NoError;
    int status = 0; // HTTP
    QByteArray corpo;

    // Every cStat in the answer, outer first (batch, then document or event).
    QStringList cStats() const { return textos(QStringLiteral("cStat")); }
    QStringList textos(const QString &elemento) const
    {
        QStringList achados;
        QXmlStreamReader leitor(corpo);
        while (!leitor.atEnd())
            if (leitor.readNext() == QXmlStreamReader::StartElement && leitor.name() == elemento)
                achados << leitor.readElementText();
        return achados;
    }
    QString texto(const QString &elemento) const { return textos(elemento).value(0); }
};

class SefazTeste
{
public:
    // `acClientes`: the CA client certificates must chain to (the test certificate's by default).
    explicit SefazTeste(QStringList extra = {}, QString acClientes = {})
        : m_extra(std::move(extra))
        , m_acClientes(std::move(acClientes))
    {
    }
    ~SefazTeste() { para(); }

    QString pasta() const { return m_pasta.path(); }
    quint16 porta() const { return m_porta; }
    QString ac() const { return m_ac; } // the CA a client trusts the stand-in by

    bool inicia(QString *erro = nullptr)
    {
        if (!certificado_teste().erro.isEmpty()) {
            if (erro)
                *erro = certificado_teste().erro;
            return false;
        }
        m_processo.start(QCoreApplication::applicationDirPath() + QStringLiteral("/orvex-sim-sefaz"),
                         QStringList{QStringLiteral("--porta"), QStringLiteral("0"), QStringLiteral("--porta-controle"),
                                     QStringLiteral("0"), QStringLiteral("--ac-clientes"),
                                     m_acClientes.isEmpty() ? certificado_teste().ac : m_acClientes,
                                     QStringLiteral("--pasta-certificados"), m_pasta.path()} +
                             m_extra);
        static const QRegularExpression portas(QStringLiteral("sefaz=(\\d+) controle=(\\d+) ac=(\\S+)"));
        QString saida;
        QElapsedTimer relogio;
        relogio.start();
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
        if (m_processo.state() == QProcess::NotRunning)
            return;
        m_processo.terminate();
        if (!m_processo.waitForFinished(5000)) {
            m_processo.kill();
            m_processo.waitForFinished();
        }
    }

    // A SOAP call to a service (its nfeDadosMsg namespace is the last part of the
    // service's namespace), with or without the client certificate.
    RespostaSimulador chama(const QString &servico, const QString &operacao, const QByteArray &dados,
                        bool comCertificado = true)
    {
        const QString ns = QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/") + servico;
        QNetworkRequest req(QUrl(QStringLiteral("https://127.0.0.1:%1/ws/%2.asmx").arg(m_porta).arg(servico)));
        req.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/soap+xml; charset=utf-8; action=\"%1/%2\"").arg(ns, operacao));
        req.setSslConfiguration(tls(comCertificado));
        req.setTransferTimeout(30000);
        const QByteArray envelope =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\">"
            "<soap:Body><nfeDadosMsg xmlns=\"" + ns.toUtf8() + "\">" + dados + "</nfeDadosMsg></soap:Body></soap:Envelope>";
        // Qt keeps connections per host and port whatever their TLS set-up, so a
        // call with another identity goes through a manager of its own.
        QNetworkAccessManager outra;
        return espera((comCertificado ? m_rede : outra).post(req, envelope));
    }

    // A call to the control port: "/roteiro" with a script, "/fora", "/volta".
    RespostaSimulador controla(const QString &caminho, const QByteArray &corpo = {})
    {
        QNetworkRequest req(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_portaControle).arg(caminho)));
        req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/plain"));
        return espera(m_rede.post(req, corpo));
    }

    // What the stand-in holds: authorised documents, events and voided numbers (JSON).
    QByteArray estado()
    {
        return espera(m_rede.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/estado").arg(m_portaControle))))).corpo;
    }

private:
    QSslConfiguration tls(bool comCertificado) const
    {
        QSslConfiguration c = QSslConfiguration::defaultConfiguration();
        c.setCaCertificates(QSslCertificate::fromPath(m_ac));
        c.setProtocol(QSsl::TlsV1_2OrLater);
        if (comCertificado) {
            QFile pfx(certificado_teste().pfx);
            pfx.open(QIODevice::ReadOnly);
            QSslKey chave;
            QSslCertificate certificado;
            QList<QSslCertificate> cadeia;
            QSslCertificate::importPkcs12(&pfx, &chave, &certificado, &cadeia, certificado_teste().senha.toUtf8());
            c.setPrivateKey(chave);
            c.setLocalCertificate(certificado);
        }
        return c;
    }

    static RespostaSimulador espera(QNetworkReply *r)
    {
        QEventLoop laco;
        QObject::connect(r, &QNetworkReply::finished, &laco, &QEventLoop::quit);
        if (!r->isFinished())
            laco.exec();
        RespostaSimulador resposta{r->error(), r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), r->readAll()};
        r->deleteLater();
        return resposta;
    }

    QStringList m_extra;
    QString m_acClientes;
    QTemporaryDir m_pasta;
    QProcess m_processo;
    quint16 m_porta = 0;
    quint16 m_portaControle = 0;
    QString m_ac;
    QNetworkAccessManager m_rede;
};

} // namespace orvex::teste
