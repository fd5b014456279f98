#pragma once

#include "pix_pagamento.h"
#include "tef_cliente.h"

#include <QImage>
#include <QStringList>

namespace orvex {

class TefPayGo;
class Terminal;

// The PIN pad, reached through the card client (ABECS on its serial port):
// turned on with the terminal's `PINPAD_*` set-up when it shows the PIX
// charges, the main window's header logo while idle and a charge's QR while
// it waits. A PIN pad that is absent, or shows only text, leaves the QR on
// the screen.
class PinPadTef final : public PinPadPix
{
public:
    PinPadTef(Terminal &terminal, TefPayGo &tef);
    ~PinPadTef() override; // turned off

    // The start-up: on when this terminal's PIN pad shows the PIX charges;
    // one that does not answer is told, and the QR then goes on the screen.
    void inicia();
    // Turns it on (the card client no longer initialised for payments), reads
    // its media names when graphic and shows the logo.
    bool liga(QString *erro = nullptr);
    bool ligado() const;

    bool mostraQr(const QString &texto) override;
    void mostraLogo() override;

    // The names of the media it kept when it was turned on.
    const QStringList &midias() const { return m_midias; }

private:
    ConfigPinPad config() const;
    bool carregaLogo(ClienteTef &cliente, QSize visor, QString *erro);
    void falhou(const QString &erro);

    Terminal &m_terminal;
    TefPayGo &m_tef;
    QStringList m_midias;
};

// The QR for a PIN pad whose display measures `visor`: a square whose side
// is the display's smaller side minus 20 pixels.
QImage qr_pinpad(const QString &texto, QSize visor);

} // namespace orvex
