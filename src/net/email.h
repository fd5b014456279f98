#pragma once

#include <QString>
#include <QStringList>

namespace orvex {

// A mail account: the shop's SMTP server and the sender. `ssl` is TLS from
// the first byte (usually port 465); `tls` asks for STARTTLS and refuses to
// go on without it. The certificate of the server is always verified, with
// the system's CAs or the bundle `ca`. The password is a secret.
struct ContaEmail {
    QString host, usuario, senha, remetente, nomeRemetente, pastaPdf;
    int porta = 0;
    bool ssl = false, tls = false;
    QString ca;
    int esperaMs = 60000;
};

// One message: recipients, subject, body lines and files attached.
struct MensagemEmail {
    QStringList para, copia;
    QString assunto;
    QStringList corpo;
    QStringList anexos;
};

// Sends the message through the account's server. The transfer runs off the
// calling thread while a local event loop waits, so the windows keep
// painting. False with the reason in *erro (never the password).
bool envia_email(const ContaEmail &conta, const MensagemEmail &mensagem, QString *erro);

} // namespace orvex
