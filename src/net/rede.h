#pragma once

#include <QString>

namespace orvex {

// The first IPv4 address of a host name as "a.b.c.d"; an empty name means
// this machine; empty text when it cannot be resolved.
QString ip_do_host(const QString &host);
QString ip_local();

// Whether a TCP connection to the probe address opens (two tries, 500 ms each).
bool internet_ativa(const QString &host, quint16 porta);

} // namespace orvex
