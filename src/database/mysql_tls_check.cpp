#include "database/mysql_tls_check.h"

#include <QSet>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QtEndian>
#include <mutex>
#include <optional>

namespace {

constexpr quint32 CLIENT_LONG_PASSWORD = 0x1;
constexpr quint32 CLIENT_PROTOCOL_41 = 0x200;
constexpr quint32 CLIENT_SSL = 0x800;
constexpr quint32 CLIENT_SECURE_CONNECTION = 0x8000;
constexpr quint8 UTF8MB4_GENERAL_CI = 45;

std::mutex verified_mutex;
QSet<QString> verified_hosts;

MysqlTlsCheck refused(const QString& why) {
    return {MysqlTlsCheck::Outcome::Refused, why};
}

MysqlTlsCheck unreachable(const QString& why) {
    return {MysqlTlsCheck::Outcome::Unreachable, why};
}

// Reads one packet (3-byte little-endian length, sequence number, payload).
bool read_packet(QSslSocket& socket, QByteArray& payload, int timeout_ms) {
    while (socket.bytesAvailable() < 4)
        if (!socket.waitForReadyRead(timeout_ms)) return false;
    const QByteArray head = socket.read(4);
    const qsizetype length = quint8(head[0]) | (quint8(head[1]) << 8) | (quint8(head[2]) << 16);
    while (socket.bytesAvailable() < length)
        if (!socket.waitForReadyRead(timeout_ms)) return false;
    payload = socket.read(length);
    return true;
}

// The capability flags of the server's greeting (protocol 10), or nullopt for anything else.
std::optional<quint32> greeting_capabilities(const QByteArray& p) {
    if (p.isEmpty() || quint8(p[0]) != 10) return std::nullopt;
    const qsizetype version_end = p.indexOf('\0', 1);
    // version, thread id (4), scramble part 1 (8), filler (1), capabilities low (2)
    const qsizetype caps = version_end + 1 + 4 + 8 + 1;
    if (version_end < 0 || p.size() < caps + 2) return std::nullopt;
    return quint32(quint8(p[caps]) | (quint8(p[caps + 1]) << 8));
}

QString key_of(const QString& host, int port, const QString& ca_file) {
    return host + QLatin1Char('\n') + QString::number(port) + QLatin1Char('\n') + ca_file;
}

} // namespace

MysqlTlsCheck MysqlTlsCheck::run(const QString& host, int port, const QString& ca_file,
                                 int timeout_ms) {
    const QString key = key_of(host, port, ca_file);
    {
        const std::lock_guard lock(verified_mutex);
        if (verified_hosts.contains(key)) return {};
    }
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    if (!ca_file.isEmpty()) {
        const QList<QSslCertificate> cas = QSslCertificate::fromPath(ca_file);
        if (cas.isEmpty()) return refused(QStringLiteral("no CA certificate in %1").arg(ca_file));
        config.setCaCertificates(cas);
    }
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);

    QSslSocket socket;
    socket.setSslConfiguration(config);
    socket.setPeerVerifyName(host);
    socket.connectToHost(host, quint16(port));
    if (!socket.waitForConnected(timeout_ms)) return unreachable(socket.errorString());

    QByteArray greeting;
    if (!read_packet(socket, greeting, timeout_ms))
        return unreachable(QStringLiteral("no greeting from the server"));
    // An error packet (too many connections, a blocked host): the driver reports it itself.
    if (!greeting.isEmpty() && quint8(greeting[0]) == 0xff)
        return unreachable(QString::fromUtf8(greeting.mid(3)));
    const std::optional<quint32> caps = greeting_capabilities(greeting);
    if (!caps) return refused(QStringLiteral("not a MySQL server greeting"));
    if (!(*caps & CLIENT_SSL)) return refused(QStringLiteral("the server offers no TLS"));

    QByteArray request(4 + 32, '\0');
    request[0] = 32;
    request[3] = 1;
    qToLittleEndian<quint32>(CLIENT_LONG_PASSWORD | CLIENT_PROTOCOL_41 | CLIENT_SSL |
                                 CLIENT_SECURE_CONNECTION,
                             request.data() + 4);
    qToLittleEndian<quint32>(16 * 1024 * 1024, request.data() + 8);
    request[12] = char(UTF8MB4_GENERAL_CI);
    socket.write(request);
    socket.startClientEncryption();
    if (!socket.waitForEncrypted(timeout_ms)) {
        QStringList why;
        for (const QSslError& e : socket.sslHandshakeErrors())
            why << e.errorString();
        if (why.isEmpty()) why << socket.errorString();
        return refused(why.join(QStringLiteral("; ")));
    }
    socket.abort();
    const std::lock_guard lock(verified_mutex);
    verified_hosts.insert(key);
    return {};
}
