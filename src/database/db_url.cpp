#include "database/db_url.h"

#include "database/database_error.h"

#include <mutex>

namespace {

std::mutex tls_defaults_mutex;
DbUrl::TlsDefaults tls_defaults_value;

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

[[noreturn]] void fail(const QString& why) {
    throw DatabaseError(QStringLiteral("Geçersiz veritabanı adresi: %1").arg(why));
}

// "host", "host:port", "[v6]" or "[v6]:port"; an empty host is "localhost" unless it is one
// entry of a list, where it can only be a typing error.
DbHost parse_host(const QString& entry, bool in_list) {
    DbHost out;
    QString host = entry;
    const qsizetype colon = entry.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0 && !entry.endsWith(QLatin1Char(']'))) {
        host = entry.left(colon);
        bool ok = false;
        const int port = entry.mid(colon + 1).toInt(&ok);
        if (!ok || port <= 0 || port > 65535)
            fail(QStringLiteral("port \"%1\" bir sayı değil").arg(entry.mid(colon + 1)));
        out.port = port;
    }
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    if (host.isEmpty() && in_list) fail(QStringLiteral("sunucu listesinde boş bir ad var"));
    out.host = host.isEmpty() ? QStringLiteral("localhost") : host;
    return out;
}

// "name=value&name=value": the time limits of DbUrl, whole seconds within its bounds, and its
// transport security. Says which of the two transport options it saw.
struct TransportChosen {
    bool tls = false;
    bool ca = false;
};

TransportChosen parse_options(const QString& query, DbUrl& out) {
    TransportChosen chosen;
    const struct {
        const char* name;
        int DbUrl::*field;
    } limits[] = {{"connect_timeout", &DbUrl::connect_timeout_s},
                  {"read_timeout", &DbUrl::read_timeout_s},
                  {"write_timeout", &DbUrl::write_timeout_s},
                  {"lock_wait_timeout", &DbUrl::lock_wait_timeout_s}};
    for (const QString& option : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype eq = option.indexOf(QLatin1Char('='));
        const QString name = form_decode(eq >= 0 ? option.left(eq) : option);
        const QString value = eq >= 0 ? form_decode(option.mid(eq + 1)) : QString();
        if (name == QLatin1String("tls")) {
            if (value == QLatin1String("off"))
                out.tls = false;
            else if (value == QLatin1String("on"))
                out.tls = true;
            else
                fail(QStringLiteral("tls \"%1\" geçersiz: on ya da off olmalı").arg(value));
            chosen.tls = true;
            continue;
        }
        if (name == QLatin1String("ssl_ca")) {
            // The driver takes its options as one "name=value;..." text.
            if (value.isEmpty() || value.contains(QLatin1Char(';')))
                fail(QStringLiteral("ssl_ca \"%1\" geçersiz bir dosya adı").arg(value));
            out.ssl_ca = value;
            chosen.ca = true;
            continue;
        }
        for (const auto& limit : limits) {
            if (name != QLatin1String(limit.name)) continue;
            bool ok = false;
            const int seconds = value.toInt(&ok);
            if (!ok || seconds < DbUrl::MIN_TIMEOUT_S || seconds > DbUrl::MAX_TIMEOUT_S)
                fail(QStringLiteral("%1 \"%2\" geçersiz: %3 ile %4 arasında tam saniye olmalı")
                         .arg(name, value)
                         .arg(DbUrl::MIN_TIMEOUT_S)
                         .arg(DbUrl::MAX_TIMEOUT_S));
            out.*limit.field = seconds;
        }
    }
    return chosen;
}

} // namespace

QString form_decode(const QString& text) {
    const QByteArray in = text.toUtf8();
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < in.size() && hex_value(in[i + 1]) >= 0 &&
                   hex_value(in[i + 2]) >= 0) {
            out += char(hex_value(in[i + 1]) * 16 + hex_value(in[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return QString::fromUtf8(out);
}

QString form_encode(const QString& text) {
    static const char HEX[] = "0123456789ABCDEF";
    QString out;
    for (const unsigned char c : text.toUtf8()) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '_' || c == '.' || c == '-' || c == '~') {
            out += QLatin1Char(char(c));
        } else if (c == ' ') {
            out += QLatin1Char('+');
        } else {
            out += QLatin1Char('%');
            out += QLatin1Char(HEX[c >> 4]);
            out += QLatin1Char(HEX[c & 0xf]);
        }
    }
    return out;
}

DbUrl DbUrl::parse(const QString& url) {
    const qsizetype sep = url.indexOf(QLatin1String("://"));
    if (sep <= 0) fail(QStringLiteral("\"://\" eksik"));
    const QString scheme = url.left(sep).toLower();
    const QString rest = url.mid(sep + 3);
    DbUrl out;

    if (scheme == QLatin1String("sqlite")) {
        // "sqlite:///file" has an empty host; the path after that slash is the file.
        if (!rest.startsWith(QLatin1Char('/')))
            fail(QStringLiteral("SQLite adresi sqlite:///DOSYA biçiminde olmalı"));
        out.kind = Kind::Sqlite;
        out.sqlite_path = rest.mid(1);
        if (out.sqlite_path.isEmpty()) fail(QStringLiteral("SQLite dosya adı eksik"));
        return out;
    }

    if (scheme != QLatin1String("mysql") && scheme != QLatin1String("mariadb") &&
        scheme != QLatin1String("mysql+pymysql"))
        fail(QStringLiteral("desteklenmeyen veritabanı türü \"%1\"").arg(scheme));

    out.kind = Kind::Mysql;
    QString body = rest;
    const qsizetype query = body.indexOf(QLatin1Char('?'));
    TransportChosen chosen;
    if (query >= 0) {
        chosen = parse_options(body.mid(query + 1), out);
        body.truncate(query);
    }
    // A CA named in the URL asks for TLS; otherwise the workstation decides what it left open.
    const TlsDefaults defaults = tls_defaults();
    if (!chosen.tls) out.tls = chosen.ca || !defaults.plain;
    if (!chosen.ca) out.ssl_ca = defaults.ca_file;
    if (!out.tls) out.ssl_ca.clear();

    // User and password are encoded, so the last "@" ends them.
    const qsizetype at = body.lastIndexOf(QLatin1Char('@'));
    if (at >= 0) {
        const QString userinfo = body.left(at);
        body = body.mid(at + 1);
        const qsizetype colon = userinfo.indexOf(QLatin1Char(':'));
        out.user = form_decode(colon >= 0 ? userinfo.left(colon) : userinfo);
        if (colon >= 0) out.password = form_decode(userinfo.mid(colon + 1));
    }

    const qsizetype slash = body.indexOf(QLatin1Char('/'));
    const QString hostport = slash >= 0 ? body.left(slash) : body;
    out.database = slash >= 0 ? body.mid(slash + 1) : QString();
    if (out.database.contains(QLatin1Char('/')))
        fail(QStringLiteral("veritabanı adı \"/\" içeremez"));

    for (const QString& entry : hostport.split(QLatin1Char(',')))
        out.hosts.append(parse_host(entry, hostport.contains(QLatin1Char(','))));
    out.host = out.hosts.first().host;
    out.port = out.hosts.first().port;
    return out;
}

QString DbUrl::redact(const QString& url) {
    const qsizetype sep = url.indexOf(QLatin1String("://"));
    if (sep <= 0) return url;
    const qsizetype start = sep + 3;
    qsizetype end = url.indexOf(QLatin1Char('?'), start);
    if (end < 0) end = url.size();
    const qsizetype at = url.lastIndexOf(QLatin1Char('@'), end - 1);
    if (at < start) return url;
    const qsizetype colon = url.indexOf(QLatin1Char(':'), start);
    if (colon < 0 || colon > at) return url;
    return url.left(colon + 1) + QStringLiteral("***") + url.mid(at);
}

void DbUrl::set_tls_defaults(const TlsDefaults& defaults) {
    const std::lock_guard lock(tls_defaults_mutex);
    tls_defaults_value = defaults;
}

DbUrl::TlsDefaults DbUrl::tls_defaults() {
    const std::lock_guard lock(tls_defaults_mutex);
    return tls_defaults_value;
}

QString DbUrl::tls_connect_options() const {
    if (kind != Kind::Mysql || !tls) return {};
    // Where Debian keeps the system's CA certificates, hashed for OpenSSL.
    if (ssl_ca.isEmpty()) return QStringLiteral("SSL_CAPATH=/etc/ssl/certs");
    return QStringLiteral("SSL_CA=") + ssl_ca;
}
