#include "services/login_client.h"

#include "domain/whole_number.h"
#include "services/login_texts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <limits>
#include <stdexcept>

LoginClient::LoginClient(QString base_url, int timeout_ms)
    : http_(std::move(base_url), timeout_ms) {}

QUrl LoginClient::api_url() const {
    return http_.endpoint(QString::fromLatin1(SCRIPT));
}

LoginResult LoginClient::login(const QString& username, const QString& password) const {
    QJsonObject body;
    body.insert(QStringLiteral("username"), username.trimmed());
    body.insert(QStringLiteral("password"), password.trimmed());
    return result_from(http_.post_json(QString::fromLatin1(SCRIPT), body));
}

std::optional<QString> LoginClient::busy_message(const VendorResponse& response) {
    // A service turning guesses away answers 429 with its own Turkish message.
    if (response.status != 429) return std::nullopt;
    const QJsonValue message =
        QJsonDocument::fromJson(response.body).object().value(QLatin1String("message"));
    if (!message.isString() || message.toString().isEmpty()) return std::nullopt;
    return message.toString();
}

LoginResult LoginClient::result_from(const VendorResponse& response) {
    LoginResult result;
    if (response.is_transport_failure()) {
        result.data.insert(QStringLiteral("offline_mode_available"), true);
        result.message = response.error;
        return result;
    }
    switch (response.outcome) {
    case VendorOutcome::Untrusted:
        // Someone may stand between the desk and the service: said as it is, and no offline
        // mode, which would only hide it.
        result.message = response.error;
        return result;
    case VendorOutcome::HttpStatus:
        result.message =
            busy_message(response).value_or(login_texts::server_error(response.status));
        return result;
    case VendorOutcome::NotJson:
        result.message = login_texts::invalid_answer();
        return result;
    default:
        break;
    }
    if (!response.json.isObject()) {
        result.message =
            login_texts::unexpected_error(QStringLiteral("the answer is not a JSON object"));
        return result;
    }
    const QJsonObject answer = response.json.toObject();
    if (VendorHttp::is_truthy(answer.value(QLatin1String("success")))) {
        result.success = true;
        result.data = answer.toVariantMap();
        result.message = login_texts::ok_message();
        return result;
    }
    const QJsonValue message = answer.value(QLatin1String("message"));
    if (message.isString())
        result.message = message.toString();
    else if (message.isUndefined() || message.isNull())
        result.message = login_texts::unknown_error();
    else if (message.isDouble())
        result.message = QString::number(message.toDouble());
    else if (message.isBool())
        result.message = message.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    else
        result.message = QString::fromUtf8(
            message.isArray() ? QJsonDocument(message.toArray()).toJson(QJsonDocument::Compact)
                              : QJsonDocument(message.toObject()).toJson(QJsonDocument::Compact));
    return result;
}

QString LoginClient::form_encode(const QString& text) {
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QString out;
    out.reserve(utf8.size() * 3);
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
            (byte >= '0' && byte <= '9') || byte == '_' || byte == '.' || byte == '-' ||
            byte == '~') {
            out += QLatin1Char(c);
        } else if (byte == ' ') {
            out += QLatin1Char('+');
        } else {
            out += QLatin1Char('%');
            out += QLatin1Char(hex[byte >> 4]);
            out += QLatin1Char(hex[byte & 0x0F]);
        }
    }
    return out;
}

namespace {

bool is_absent(const QVariantMap& map, const QString& key) {
    const auto it = map.constFind(key);
    return it == map.constEnd() || !it->isValid() || it->isNull();
}

// A text field of db_config: texts as they are, numbers as their digits; anything else
// cannot be a user name, password, host or database name.
QString text_field(const QVariantMap& config, const QString& key, const QString& fallback) {
    if (is_absent(config, key)) return fallback;
    const QVariant v = config.value(key);
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QString::number(v.toLongLong());
    case QMetaType::Double: {
        const std::optional<qint64> whole = whole_number(v, -MAX_EXACT_WHOLE, MAX_EXACT_WHOLE);
        return whole ? QString::number(*whole) : QString::number(v.toDouble(), 'g', 17);
    }
    default:
        throw std::invalid_argument("db_config field '" + key.toStdString() + "' is not a text");
    }
}

int port_field(const QVariantMap& config) {
    if (is_absent(config, QStringLiteral("port"))) return 3306;
    const QVariant v = config.value(QStringLiteral("port"));
    const std::optional<qint64> port = whole_number(v, 1, 65535);
    if (!port)
        throw std::invalid_argument("invalid port in db_config: " + v.toString().toStdString());
    return static_cast<int>(*port);
}

// True when the entry names its own port: "host:port" or "[v6]:port". A bare IPv6 address
// ("::1") holds colons but no port.
bool has_own_port(const QString& entry) {
    if (entry.startsWith(QLatin1Char('['))) return entry.contains(QStringLiteral("]:"));
    return entry.count(QLatin1Char(':')) == 1;
}

// The host field as it goes into the URL: one host or a comma-separated list of servers of
// one cluster, each "host:port", where an entry without a port takes the port field.
QString host_list(const QString& hosts, int port) {
    QStringList out;
    for (QString entry : hosts.split(QLatin1Char(','))) {
        entry = entry.trimmed();
        if (entry.isEmpty()) throw std::invalid_argument("empty host in db_config host list");
        if (!has_own_port(entry)) {
            out << entry + QLatin1Char(':') + QString::number(port);
            continue;
        }
        bool ok = false;
        const int own = entry.mid(entry.lastIndexOf(QLatin1Char(':')) + 1).toInt(&ok);
        if (!ok || own < 1 || own > 65535)
            throw std::invalid_argument("invalid port in db_config host: " + entry.toStdString());
        out << entry;
    }
    return out.join(QLatin1Char(','));
}

} // namespace

// db_config may later carry the database server's CA (PEM) beside host and port; it would be
// read here and handed to the database connection with the URL.
QString LoginClient::build_mysql_url(const QVariantMap& db_config) {
    const QString user = text_field(db_config, QStringLiteral("user"), QString());
    const QString pass = text_field(db_config, QStringLiteral("pass"), QString());
    QString host = text_field(db_config, QStringLiteral("host"), QStringLiteral("localhost"));
    QString name = text_field(db_config, QStringLiteral("name"), QStringLiteral("jewelry_db"));
    const int port = port_field(db_config);
    if (host.isEmpty()) host = QStringLiteral("localhost");
    if (name.isEmpty()) name = QStringLiteral("jewelry_db");

    // Host and name go in unencoded, so they must not carry characters that would move
    // the URL's parts around (another host, credentials, a query of connect options).
    const QString hosts = host_list(host, port);
    static const QString forbidden = QStringLiteral("/@?#\\ \t\r\n");
    for (const QChar c : forbidden) {
        if (hosts.contains(c))
            throw std::invalid_argument("invalid host in db_config: " + host.toStdString());
        if (name.contains(c) || name.contains(QLatin1Char(':')))
            throw std::invalid_argument("invalid database name in db_config: " +
                                        name.toStdString());
    }
    return QStringLiteral("mysql://") + form_encode(user) + QLatin1Char(':') + form_encode(pass) +
           QLatin1Char('@') + hosts + QLatin1Char('/') + name;
}

UserInfo LoginClient::make_user_info(const QVariantMap& answer, const QString& username) {
    const QVariantMap user = answer.value(QStringLiteral("user")).toMap();
    UserInfo info;
    info.username = username.trimmed();
    const QVariant role = user.value(QStringLiteral("role"));
    if (role.isValid() && !role.isNull()) info.role = role.toString();
    info.full_name = user.value(QStringLiteral("full_name")).toString();

    const QVariant shop_name = answer.value(QStringLiteral("shop_name"));
    if (shop_name.isValid() && !shop_name.isNull()) info.shop_name = shop_name.toString();

    const QVariant id = answer.value(QStringLiteral("shop_id"));
    if (id.isValid() && !id.isNull()) {
        const std::optional<qint64> whole = whole_number(id, 1, std::numeric_limits<int>::max());
        if (!whole)
            throw std::invalid_argument("invalid shop_id in the login answer: " +
                                        id.toString().toStdString());
        info.shop_id = static_cast<int>(*whole);
    }
    return info;
}

StaffCredentials LoginClient::make_credentials(const QString& username, const QString& password) {
    return StaffCredentials{username.trimmed(), password.trimmed()};
}

UserInfo LoginClient::make_offline_user_info() {
    UserInfo info;
    info.username = QStringLiteral("offline_user");
    info.role = QStringLiteral("admin");
    return info;
}

StaffCredentials LoginClient::make_offline_credentials() {
    return StaffCredentials{QStringLiteral("offline_user"),
                            QString::fromUtf8(VELMORA_OFFLINE_PLACEHOLDER_PASSWORD)};
}
