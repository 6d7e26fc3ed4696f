/*
 * Serves three scripts under /api/ over HTTP and logs the outcomes. Each request enters through
 * handle(), where answer() either settles it at once or leaves it undecided; an undecided one goes
 * to the login or user management call, whose callback completes the same Answer. Both ways end in
 * deliver(), which waits out the set delay, sends if the client is still there and tells the
 * connection guard. listen() creates that guard and binds the HTTP server to it, so it has to
 * succeed before requests arrive.
 */
#include "vendor_server.h"

#include "connection_guard.h"
#include "request_log.h"

#include <QFile>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

namespace {
const QString LOGIN_SCRIPT = QStringLiteral("api_login.php");
const QString RATES_SCRIPT = QStringLiteral("api_rates.php");
const QString USERS_SCRIPT = QStringLiteral("api_manage_users.php");
const QByteArray JSON_TYPE = QByteArrayLiteral("application/json");
// Longest pieces of client text passed on to the log, for paths and for names.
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

// The enum's key "Get" becomes "GET". A value without a key of its own gives a null pointer, hence
// the fallback.
QString method_name(QHttpServerRequest::Method m) {
    const char* key = QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(m));
    return key ? QString::fromLatin1(key).toUpper() : QStringLiteral("UNKNOWN");
}

// Only JSON is taken. A browser may post a "simple" type (text/plain, a form) from any web
// page without asking first, so accepting those would let any open page drive the service.
bool is_json_type(const QByteArray& content_type) {
    // Parameters after the type do not count: "application/json; charset=utf-8" is accepted. A
    // missing header gives an empty type and is refused.
    const QByteArray media = content_type.split(';').value(0).trimmed().toLower();
    return media == JSON_TYPE;
}
} // namespace

VendorServer::VendorServer(VendorStore& store, const ServeOptions& options, QObject* parent)
    : QObject(parent), options_(options), api_(store, options.backoff, options.max_waiting_checks),
      market_(options.seed) {
    // The pattern takes one path segment, known or not; answer() decides whether the script
    // exists.
    http_.route("/api/<arg>", [this](const QString& script, const QHttpServerRequest& request,
                                     QHttpServerResponder&& responder) {
        handle(script, request, std::move(responder));
    });
    // Paths that match no route get an empty script name, which equals none of the known ones.
    // They so take the same way as the rest, with the forced status, the 404 and the log.
    http_.setMissingHandler(
        [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
            handle(QString(), request, std::move(responder));
        });
}

quint16 VendorServer::listen() {
    guard_ = new ConnectionGuard(
        options_.connections,
        [](int status, const QByteArray& method, const QByteArray& target) {
            // The guard refuses some connections before a request is read, so method and target
            // may be empty; the log then shows "-".
            Answer a;
            a.status = status;
            a.method = method.isEmpty() ? QStringLiteral("-")
                                        : log_value(QString::fromLatin1(method), MAX_LOGGED_NAME);
            a.path = target.isEmpty() ? QStringLiteral("-")
                                      : log_value(QString::fromLatin1(target), MAX_LOGGED_PATH);
            log_line(a, "refused before reading");
        },
        this);
    if (!guard_->listen(options_.listen, options_.port)) {
        // The pointer is cleared because handle() and deliver() test it. 0 is never the port of a
        // listening server, so it can stand for failure.
        delete guard_;
        guard_ = nullptr;
        return 0;
    }
    http_.bind(guard_);
    return guard_->serverPort();
}

void VendorServer::handle(const QString& script, const QHttpServerRequest& request,
                          QHttpServerResponder&& responder) {
    // A responder can be moved but not copied, while the callbacks below are copied. Sharing it
    // keeps it alive until the last of them is gone.
    auto held = std::make_shared<QHttpServerResponder>(std::move(responder));
    if (guard_) guard_->request_received(held->socket());
    bool decided = true;
    Answer a = answer(script, request, &decided);
    if (decided) {
        deliver(held, a);
        return;
    }
    // Answered once the password is checked, on the hashing pool; other requests go on.
    auto done = [this, held, a](const ApiReply& reply) mutable {
        a.status = reply.status;
        a.body = json_bytes(reply.body);
        a.user = log_value(reply.user, MAX_LOGGED_NAME);
        deliver(held, a);
    };
    // Taken from the request now, because the request is only borrowed for this call. For the same
    // reason done holds its own copy of the answer and does not touch the request.
    const QString address = request.remoteAddress().toString();
    // answer() leaves only the login and the user management script undecided, so two branches are
    // enough.
    if (script == LOGIN_SCRIPT)
        api_.login(request.body(), address, done);
    else
        api_.manage_users(request.query().queryItemValue(QStringLiteral("action")), request.body(),
                          address, done);
}

void VendorServer::deliver(const Responder& held, const Answer& a) {
    // Becomes null when the socket is deleted, so a client that leaves during the delay is noticed
    // and not written to.
    QPointer<QTcpSocket> socket = held->socket();
    auto send_if_connected = [this, held, socket, a] {
        if (!socket || socket->state() != QAbstractSocket::ConnectedState) {
            log_line(a, "client gone");
            return;
        }
        send(*held, a);
        if (guard_) guard_->answer_sent(socket);
    };
    // Without a delay the answer goes out within this call.
    if (options_.delay_ms <= 0) {
        send_if_connected();
        return;
    }
    // Deferred, so a slow answer never holds up accepting and answering other requests.
    QTimer::singleShot(options_.delay_ms, this, send_if_connected);
}

VendorServer::Answer VendorServer::answer(const QString& script, const QHttpServerRequest& request,
                                          bool* decided) {
    *decided = true;
    Answer a;
    a.method = method_name(request.method());
    a.path = log_value(request.url().path(QUrl::FullyDecoded), MAX_LOGGED_PATH);
    a.content_type = JSON_TYPE;
    // The fields for the log are filled before any check, so refused requests are logged with
    // their path and action too.
    const bool known = script == LOGIN_SCRIPT || script == RATES_SCRIPT || script == USERS_SCRIPT;
    if (script == USERS_SCRIPT) {
        const QString action = request.query().queryItemValue(QStringLiteral("action"));
        a.action = action.isEmpty() ? QStringLiteral("-") : log_value(action, MAX_LOGGED_NAME);
    }

    // Comes before all other checks, so a forced status also answers unknown paths and wrong
    // methods. 200 changes nothing.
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
    // The rates are read with GET; the other two scripts take POST.
    const auto wanted =
        script == RATES_SCRIPT ? QHttpServerRequest::Method::Get : QHttpServerRequest::Method::Post;
    if (request.method() != wanted) {
        a.status = 405;
        a.body =
            error_body(QStringLiteral("Bu adres yalnızca %1 kabul eder.").arg(method_name(wanted)));
        return a;
    }
    if (script == RATES_SCRIPT) {
        // rates_answer() builds an Answer of its own, so the fields for the log are carried over.
        Answer r = rates_answer();
        r.method = a.method;
        r.path = a.path;
        return r;
    }
    if (!is_json_type(request.value(QByteArrayLiteral("Content-Type")))) {
        a.status = 415;
        a.body = error_body(QStringLiteral("İstek gövdesi application/json olmalıdır."));
        return a;
    }
    *decided = false;
    return a;
}

VendorServer::Answer VendorServer::rates_answer() {
    Answer a;
    a.content_type = JSON_TYPE;
    // Each request without a rates file takes the next feed from the market.
    if (options_.rates_file.isEmpty()) {
        a.body = json_bytes(QJsonObject{{QStringLiteral("status"), QStringLiteral("success")},
                                        {QStringLiteral("data"), market_.next_feed()}});
        return a;
    }
    // Read at every request, so a demo can change the file while the server runs; served as it
    // is, also when it is not JSON, so clients can be tried against broken answers.
    QFile f(options_.rates_file);
    // The file was readable at the start but may have gone since; that fails this one request and
    // the server goes on.
    if (!f.open(QIODevice::ReadOnly)) {
        a.status = 500;
        a.body = error_body(QStringLiteral("Kur dosyası okunamadı."));
        return a;
    }
    a.body = f.readAll();
    return a;
}

void VendorServer::send(QHttpServerResponder& responder, const Answer& a) {
    // The cast lets through numbers that have no name in Qt's enum, such as a forced 599.
    responder.write(a.body, a.content_type,
                    static_cast<QHttpServerResponder::StatusCode>(a.status));
    log_line(a);
}

// The note is null for an ordinary answer, which leaves the last field of the entry empty.
void VendorServer::log_line(const Answer& a, const char* note) {
    write_log_line(RequestLogEntry{a.method, a.path, a.action, a.status, a.user,
                                   note ? QString::fromLatin1(note) : QString()});
}
