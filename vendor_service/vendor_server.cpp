#include "vendor_server.h"

#include <QFile>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>
#include <cstdio>
#include <memory>

namespace {
const QString LOGIN_SCRIPT = QStringLiteral("api_login.php");
const QString RATES_SCRIPT = QStringLiteral("api_rates.php");
const QString USERS_SCRIPT = QStringLiteral("api_manage_users.php");
const QByteArray JSON_TYPE = QByteArrayLiteral("application/json");
constexpr int MAX_LOGGED_PATH = 200;
constexpr int MAX_LOGGED_NAME = 64;

QByteArray json_bytes(const QJsonObject& o) {
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QByteArray error_body(const QString& message) {
    return json_bytes(QJsonObject{{QStringLiteral("success"), false},
                                  {QStringLiteral("status"), QStringLiteral("error")},
                                  {QStringLiteral("message"), message}});
}

QString method_name(QHttpServerRequest::Method m) {
    const char* key = QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(m));
    return key ? QString::fromLatin1(key).toUpper() : QStringLiteral("UNKNOWN");
}

// Keeps a log line one line long whatever a client put into its request.
QString loggable(QString text, int max_length) {
    if (text.size() > max_length) text = text.left(max_length) + QStringLiteral("...");
    for (QChar& c : text)
        if (c.isSpace() || c.category() == QChar::Other_Control) c = QLatin1Char('?');
    return text;
}
} // namespace

VendorServer::VendorServer(VendorStore& store, const ServeOptions& options, QObject* parent)
    : QObject(parent), options_(options), api_(store), market_(options.seed) {
    http_.route("/api/<arg>", [this](const QString& script, const QHttpServerRequest& request,
                                     QHttpServerResponder&& responder) {
        handle(script, request, std::move(responder));
    });
    http_.setMissingHandler(
        [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
            handle(QString(), request, std::move(responder));
        });
}

quint16 VendorServer::listen() {
    return http_.listen(options_.listen, options_.port);
}

void VendorServer::handle(const QString& script, const QHttpServerRequest& request,
                          QHttpServerResponder&& responder) {
    const Answer a = answer(script, request);
    if (options_.delay_ms <= 0) {
        send(responder, a);
        return;
    }
    // Deferred, so a slow answer never holds up accepting and answering other requests.
    auto held = std::make_shared<QHttpServerResponder>(std::move(responder));
    QPointer<QTcpSocket> socket = held->socket();
    QTimer::singleShot(options_.delay_ms, this, [this, held, socket, a] {
        if (!socket || socket->state() != QAbstractSocket::ConnectedState) {
            log_line(a, "client gone");
            return;
        }
        send(*held, a);
    });
}

VendorServer::Answer VendorServer::answer(const QString& script,
                                          const QHttpServerRequest& request) {
    Answer a;
    a.method = method_name(request.method());
    a.path = loggable(request.url().path(QUrl::FullyEncoded), MAX_LOGGED_PATH);
    a.content_type = JSON_TYPE;
    const bool known = script == LOGIN_SCRIPT || script == RATES_SCRIPT || script == USERS_SCRIPT;
    if (script == USERS_SCRIPT) {
        const QString action = request.query().queryItemValue(QStringLiteral("action"));
        a.action = loggable(action.isEmpty() ? QStringLiteral("-") : action, MAX_LOGGED_NAME);
    }

    if (options_.status && *options_.status != 200) {
        a.status = *options_.status;
        a.body = error_body(QStringLiteral("Sunucu hatası (%1).").arg(a.status));
        return a;
    }
    if (!known) {
        a.status = 404;
        a.body = error_body(QStringLiteral("Bulunamadı."));
        return a;
    }
    const auto wanted =
        script == RATES_SCRIPT ? QHttpServerRequest::Method::Get : QHttpServerRequest::Method::Post;
    if (request.method() != wanted) {
        a.status = 405;
        a.body =
            error_body(QStringLiteral("Bu adres yalnızca %1 kabul eder.").arg(method_name(wanted)));
        return a;
    }
    if (script == RATES_SCRIPT) {
        Answer r = rates_answer();
        r.method = a.method;
        r.path = a.path;
        return r;
    }

    const ApiReply reply =
        script == LOGIN_SCRIPT
            ? api_.login(request.body())
            : api_.manage_users(request.query().queryItemValue(QStringLiteral("action")),
                                request.body());
    a.status = reply.status;
    a.body = json_bytes(reply.body);
    a.user = loggable(reply.user, MAX_LOGGED_NAME);
    return a;
}

VendorServer::Answer VendorServer::rates_answer() {
    Answer a;
    a.content_type = JSON_TYPE;
    if (options_.rates_file.isEmpty()) {
        a.body = json_bytes(QJsonObject{{QStringLiteral("status"), QStringLiteral("success")},
                                        {QStringLiteral("data"), market_.next_feed()}});
        return a;
    }
    // Read at every request, so a demo can change the file while the server runs; served as it
    // is, also when it is not JSON, so clients can be tried against broken answers.
    QFile f(options_.rates_file);
    if (!f.open(QIODevice::ReadOnly)) {
        a.status = 500;
        a.body = error_body(QStringLiteral("Kur dosyası okunamadı."));
        return a;
    }
    a.body = f.readAll();
    return a;
}

void VendorServer::send(QHttpServerResponder& responder, const Answer& a) {
    responder.write(a.body, a.content_type,
                    static_cast<QHttpServerResponder::StatusCode>(a.status));
    log_line(a);
}

void VendorServer::log_line(const Answer& a, const char* note) {
    QString line = a.method + QLatin1Char(' ') + a.path;
    if (!a.action.isEmpty()) line += QStringLiteral(" action=") + a.action;
    line += QStringLiteral(" status=%1").arg(a.status);
    if (!a.user.isEmpty()) line += QStringLiteral(" user=") + a.user;
    if (note) line += QStringLiteral(" (%1)").arg(QLatin1String(note));
    line += QLatin1Char('\n');
    std::fputs(line.toUtf8().constData(), stdout);
    std::fflush(stdout);
}
