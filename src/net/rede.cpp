/*
 * Resolves host names to IPv4 text and probes TCP reachability, all synchronously on the calling
 * thread: QHostInfo::fromName blocks until its lookup ends, and internet_ativa can block for about
 * a second.
 */
#include "rede.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QTcpSocket>
#include <QThread>

namespace orvex {

QString ip_do_host(const QString &host)
{
    const QHostInfo info = QHostInfo::fromName(host.isEmpty() ? QHostInfo::localHostName() : host);
    for (const QHostAddress &a : info.addresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            return a.toString();
    if (host.isEmpty()) {
        // The host name may resolve only to IPv6 or not at all: take an interface's address.
        for (const QHostAddress &a : QNetworkInterface::allAddresses())
            if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
                return a.toString();
    }
    return {};
}

QString ip_local()
{
    return ip_do_host(QString());
}

bool internet_ativa(const QString &host, quint16 porta)
{
    // Each try waits at most 500 ms and pauses 50 ms after a failure, so an unreachable peer costs
    // about 1.1 s in all.
    for (int tentativa = 0; tentativa < 2; ++tentativa) {
        QTcpSocket s;
        s.connectToHost(host, porta);
        if (s.waitForConnected(500))
            return true;
        QThread::msleep(50);
    }
    return false;
}

} // namespace orvex
