#pragma once

#include "autorizador.h"

#include <QHostAddress>
#include <QObject>
#include <QString>

#include <memory>

namespace orvex {
class ServidorHttp;
struct RequisicaoHttp;
struct RespostaHttp;
}

namespace orvex::sim {

// The NFC-e authoriser on local ports: the six SOAP 1.2 services over HTTPS
// with client certificates required (on any path; the nfeDadosMsg namespace
// names the service), and a plain-HTTP control port for tests:
//   POST /roteiro  body "autorizacao=105*;consulta=217" — scripted steps (empty body clears them)
//   POST /fora     the HTTPS port stops accepting connections
//   POST /volta    and accepts them again
//   GET  /estado   what the authoriser remembers, as JSON
class SimuladorSefaz : public QObject
{
    Q_OBJECT
public:
    struct Config {
        QHostAddress endereco = QHostAddress::LocalHost;
        // The server's identity: these PEM files, or else a CA and certificate
        // generated into pastaCertificados.
        QString certificadoServidor, chaveServidor, pastaCertificados;
        QString acClientes; // PEM bundle the client certificates must chain to
        Autorizador::Config autorizador;
    };

    explicit SimuladorSefaz(Config config, QObject *parent = nullptr);
    ~SimuladorSefaz() override;

    // Port 0 takes a free one.
    bool inicia(quint16 porta, quint16 portaControle, QString *erro = nullptr);
    quint16 porta() const { return m_porta; }
    quint16 portaControle() const;
    // The PEM a client trusts for the server's certificate.
    QString arquivoAc() const { return m_ac; }

    void defineFora(bool fora);
    Autorizador &autorizador() { return m_autorizador; }

private:
    void atendeSoap(const RequisicaoHttp &req, const std::function<void(const RespostaHttp &)> &responde);
    void atendeControle(const RequisicaoHttp &req, const std::function<void(const RespostaHttp &)> &responde);

    Config m_config;
    Autorizador m_autorizador;
    std::unique_ptr<ServidorHttp> m_soap;
    std::unique_ptr<ServidorHttp> m_controle;
    quint16 m_porta = 0;
    QString m_ac;
};

} // namespace orvex::sim
