/*
 * Turns a printer address from the settings into its parts and back. parse() picks the form by its
 * prefix, in any letter case, and fills only the fields of that kind; text() writes them out again
 * in the form parse() reads. A refusal goes through one helper, which stores the reason and
 * returns nothing.
 */
#include "services/devices/printer_connection.h"

#include <QUrl>

namespace {

std::optional<PrinterConnection> refuse(QString* error, const QString& why) {
    if (error) *error = why;
    return std::nullopt;
}

} // namespace

// An empty text matches no prefix and is refused like a wrong one, so a caller has to sort out "no
// printer" beforehand.
std::optional<PrinterConnection> PrinterConnection::parse(const QString& text, QString* error) {
    const QString t = text.trimmed();
    PrinterConnection c;
    if (t.startsWith(QLatin1String("tcp://"), Qt::CaseInsensitive)) {
        QString rest = t.mid(6);
        if (rest.endsWith(QLatin1Char('/'))) rest.chop(1);
        QString host = rest;
        int port = DEFAULT_PORT;
        // "[::1]:9100" or "host:9100"
        const qsizetype colon = rest.lastIndexOf(QLatin1Char(':'));
        const bool bracketed = rest.startsWith(QLatin1Char('['));
        // Splits off a port only where the last colon cannot belong to an IPv6 address.
        // "[::1]:9100" has ']' before it, giving "[::1]" and 9100; in "[::1]" the last colon
        // follows another colon, so the default port stays.
        if (colon > 0 && (!bracketed || rest.at(colon - 1) == QLatin1Char(']')) &&
            (bracketed || rest.count(QLatin1Char(':')) == 1)) {
            bool ok = false;
            port = rest.mid(colon + 1).toInt(&ok);
            // Also refuses "host:", since an empty port text is not a number.
            if (!ok || port < 1 || port > 65535)
                return refuse(error, QStringLiteral("Geçersiz port: %1").arg(rest.mid(colon + 1)));
            host = rest.left(colon);
        }
        if (bracketed && host.endsWith(QLatin1Char(']'))) host = host.mid(1, host.size() - 2);
        // An IPv6 address without brackets, such as "::1", ends here: it has more than one colon,
        // so no port was split off and the colons are still in the host.
        if (host.isEmpty() || host.contains(QLatin1Char('/')) || host.contains(QLatin1Char(' ')) ||
            (!bracketed && host.contains(QLatin1Char(':'))))
            return refuse(error, QStringLiteral("Geçersiz yazıcı adresi: %1").arg(t));
        c.kind = Kind::Tcp;
        c.host = host;
        c.port = static_cast<quint16>(port);
        return c;
    }
    if (t.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        QString path = t.mid(5);
        if (path.startsWith(QLatin1String("//"))) path = path.mid(2);
        if (path.isEmpty()) return refuse(error, QStringLiteral("Aygıt dosyası yazılmamış."));
        c.kind = Kind::File;
        c.path = path;
        return c;
    }
    if (t.startsWith(QLatin1String("cups:"), Qt::CaseInsensitive)) {
        const QString queue = t.mid(5).trimmed();
        // lp takes the name as one argument, but a name starting with '-' would read as an
        // option.
        if (queue.isEmpty() || queue.startsWith(QLatin1Char('-')) ||
            queue.contains(QLatin1Char(' ')))
            return refuse(error, QStringLiteral("Geçersiz yazıcı kuyruğu: %1").arg(queue));
        c.kind = Kind::Cups;
        c.queue = queue;
        return c;
    }
    return refuse(error, QStringLiteral("Yazıcı bağlantısı \"tcp://ADRES:PORT\", \"file:/dev/...\" "
                                        "ya da \"cups:KUYRUK\" olmalı: %1")
                             .arg(t));
}

QString PrinterConnection::text() const {
    switch (kind) {
    case Kind::Tcp:
        return QStringLiteral("tcp://%1:%2")
            .arg(host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(host) : host)
            .arg(port);
    case Kind::File:
        return QStringLiteral("file:") + path;
    case Kind::Cups:
        return QStringLiteral("cups:") + queue;
    }
    return {};
}
