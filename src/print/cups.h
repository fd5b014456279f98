#pragma once

#include "spooler.h"

namespace orvex {

// Raw jobs through CUPS: the printer name is a CUPS queue, the job gets the
// given name and the bytes go to the device untouched (format raw). The
// server is "host:port", or empty for the machine's own (CUPS_SERVER,
// client.conf, the local socket), as the lp command finds it.
class SpoolerCups final : public Spooler
{
public:
    explicit SpoolerCups(const QString &servidor = {}, int esperaMs = 10000)
        : m_servidor(servidor), m_esperaMs(esperaMs) {}

    ResultadoSpool envia(const QString &impressora, const QString &nomeTrabalho, const QByteArray &dados) override;

private:
    QString m_servidor;
    int m_esperaMs;
};

} // namespace orvex
