#pragma once

#include <QSslConfiguration>
#include <QString>

#include <optional>

namespace orvex::sim {

// The files of the stand-in's own TLS identity.
struct CertificadosTls {
    QString ac;          // the test CA that signed the server certificate (PEM): clients trust it
    QString certificado; // the server certificate (PEM)
    QString chave;       // its private key (PEM, unencrypted, readable by the owner only)
};

// Makes a self-signed "Orvex <SERVICO> de Teste AC" and a server certificate it
// signs for 127.0.0.1 and localhost (RSA 2048, SHA-256, serverAuth), written
// into `pasta` as ac-<servico>.pem, servidor.pem and servidor-chave.pem.
bool gera_certificados_tls(const QString &pasta, CertificadosTls *arquivos, QString *erro,
                           const QString &servico = QStringLiteral("sefaz"));

// The server side of a stand-in's TLS (1.2 or later) with that certificate
// and key; when `acClientes` names a CA file, a client must present a
// certificate it signed. Nothing, with the reason, when a file is unreadable.
std::optional<QSslConfiguration> tls_do_servidor(const CertificadosTls &arquivos, const QString &acClientes, QString *erro);

} // namespace orvex::sim
