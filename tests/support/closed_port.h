#pragma once

// Header-only so that the benchmarks can use it without linking the test support library.

#include <QHostAddress>
#include <QString>
#include <QTcpServer>

namespace testsupport {

// A loopback port with nobody listening on it (it was free a moment ago).
inline quint16 closed_port() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// "http://127.0.0.1:PORT/api" on a closed loopback port: every request is refused.
inline QString dead_base_url() {
    return QStringLiteral("http://127.0.0.1:%1/api").arg(closed_port());
}

} // namespace testsupport
