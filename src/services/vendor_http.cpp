/*
 * Carries out one blocking HTTP request at a time for its caller and reduces whatever happens to a
 * VendorResponse. get() and post_json() build the address and pass it to send(), which starts a
 * thread for run_request() and waits for it to end. There the address and TLS settings are checked
 * first, then a local event loop runs until the reply finishes or the deadline passes. The checks
 * after the loop go from the most specific cause to the most general, so their order decides which
 * outcome is reported.
 */
#include "services/vendor_http.h"

#include "services/transport_texts.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>
#include <memory>

#if QT_CONFIG(ssl)
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QSslSocket>
#endif

namespace {

// 8 MiB, or 8388608 bytes; an answer of exactly this size is still accepted.
constexpr qint64 MAX_BODY_BYTES = 8 * 1024 * 1024;

// Any JSON value, scalars included (QJsonDocument alone takes only objects and arrays).
bool parse_json(const QByteArray& body, QJsonValue* out, QString* error) {
    // Some servers put a UTF-8 byte-order mark before the JSON; one at the very start is
    // allowed, and nothing else that is not JSON.
    const QByteArray json = body.startsWith("\xEF\xBB\xBF") ? body.mid(3) : body;
    QJsonParseError err{};
    // The brackets turn any value into a one-element array: 5 becomes [5], and its element 0 is
    // the result. The size check catches what the brackets would let through: an empty body gives
    // [] with no element, and 1,2 gives [1,2] with two.
    const QJsonDocument doc = QJsonDocument::fromJson("[" + json + "]", &err);
    if (err.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1) {
        *error = err.error != QJsonParseError::NoError
                     ? QStringLiteral("Invalid JSON in the answer: ") + err.errorString()
                     : QStringLiteral("Invalid JSON in the answer");
        return false;
    }
    *out = doc.array().at(0);
    return true;
}

VendorResponse untrusted(const QString& error) {
    VendorResponse result;
    result.outcome = VendorOutcome::Untrusted;
    result.error = error;
    return result;
}

// Runs on the request thread: one request with its own manager and event loop.
VendorResponse run_request(const QUrl& url, const QByteArray* json_body, int timeout_ms,
                           const VendorTransport& transport) {
    VendorResponse result;
    if (!url.isValid() ||
        (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        result.outcome = VendorOutcome::ConnectionFailed;
        result.error = QStringLiteral("Invalid service address: ") + url.toString();
        return result;
    }
    const bool https = url.scheme() == QLatin1String("https");
    // Checked before a manager exists, so nothing leaves the machine. The query is stripped from
    // the address in the message.
    if (!https && !transport.allow_plain_http)
        return untrusted(transport_texts::plain_http_refused(url.toString(QUrl::RemoveQuery)));

    // The reply declared further down is destroyed before its manager, so the manager, which is
    // the reply's parent, does not delete it a second time.
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
#if QT_CONFIG(ssl)
    // Stated rather than left to the default: the peer's certificate must check out.
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (https && !transport.ca_file.isEmpty()) {
        // Only the given authorities, so a certificate from any public one is not enough.
        const QList<QSslCertificate> authorities =
            QSslCertificate::fromPath(transport.ca_file, QSsl::Pem);
        // The list is empty for a file that cannot be read and for one without a PEM certificate;
        // both end here instead of falling back to the system's authorities.
        if (authorities.isEmpty())
            return untrusted(transport_texts::ca_file_unreadable(transport.ca_file));
        ssl.setCaCertificates(authorities);
    }
    request.setSslConfiguration(ssl);
#else
    if (https)
        return untrusted(transport_texts::handshake_failed(QStringLiteral("no TLS support")));
#endif
    std::unique_ptr<QNetworkReply> reply;
    // The pointer chooses the method, not the content: a null pointer means GET, and an empty JSON
    // object is still posted, as {}.
    if (json_body) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        reply.reset(manager.post(request, *json_body));
    } else {
        reply.reset(manager.get(request));
    }

    // Once the request is on the wire, a missing answer is a read time-out rather than a
    // failed connection.
    bool request_sent = false;
    QObject::connect(reply.get(), &QNetworkReply::requestSent, reply.get(),
                     [&request_sent] { request_sent = true; });
#if QT_CONFIG(ssl)
    // After the handshake the server has been reached, whatever the HTTP version.
    QObject::connect(reply.get(), &QNetworkReply::encrypted, reply.get(),
                     [&request_sent] { request_sent = true; });
    // Never ignored; kept only to say why the connection was refused.
    QStringList certificate_errors;
    // These errors are only collected. Without a call to ignoreSslErrors() Qt ends the reply
    // itself, which leaves the loop through finished.
    QObject::connect(reply.get(), &QNetworkReply::sslErrors, reply.get(),
                     [&certificate_errors](const QList<QSslError>& errors) {
                         for (const QSslError& e : errors)
                             certificate_errors << e.errorString();
                     });
#endif

    // One deadline covers the whole request: connecting, the handshake, sending and receiving. A
    // body that is still trickling in when it passes is cut off as well. Either signal quits the
    // loop, and isFinished() afterwards tells which one came.
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The service's answers are small; a flood is cut off rather than held in memory.
    bool too_large = false;
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
                     [&too_large, &reply](qint64 received, qint64) {
                         if (received > MAX_BODY_BYTES && !too_large) {
                             too_large = true;
                             // abort() finishes the reply and so ends the loop. The flag keeps
                             // later progress signals from aborting again and tells this case
                             // apart from a broken connection.
                             reply->abort();
                         }
                     });
    deadline.start(timeout_ms);
    // A reply that has already finished would not send the signal again, and the loop would then
    // sit until the deadline.
    if (!reply->isFinished()) loop.exec();

    // Three significant digits, no trailing zeros: 10000 ms reads "10" and 2500 ms reads "2.5".
    const QString seconds = QString::number(timeout_ms / 1000.0, 'g', 3);
    if (!reply->isFinished()) {
        const bool sent = request_sent;
        reply->abort();
        result.outcome = sent ? VendorOutcome::ReadTimeout : VendorOutcome::ConnectionFailed;
        result.error =
            sent ? QStringLiteral("Read timed out. (read timeout=%1 s)").arg(seconds)
                 : QStringLiteral("Connection timed out. (connect timeout=%1 s)").arg(seconds);
        return result;
    }

#if QT_CONFIG(ssl)
    // This comes before the general handshake check because the collected texts name the cause.
    // The same error can be reported for several certificates of the chain, hence the removal of
    // duplicates.
    if (!certificate_errors.isEmpty()) {
        certificate_errors.removeDuplicates();
        return untrusted(transport_texts::certificate_refused(certificate_errors));
    }
    if (reply->error() == QNetworkReply::SslHandshakeFailedError)
        return untrusted(transport_texts::handshake_failed(reply->errorString()));
#endif

    // Tested before the status, since a status line of 200 may already have arrived when the
    // transfer was aborted.
    if (too_large) {
        result.outcome = VendorOutcome::TransferFailed;
        result.error = QStringLiteral("The answer is larger than %1 bytes").arg(MAX_BODY_BYTES);
        return result;
    }

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status line came. Without request_sent, as with a refused connection or a failed name
    // lookup, the service was not reached; with it, the connection broke before an answer.
    if (!status.isValid()) {
        result.outcome =
            request_sent ? VendorOutcome::TransferFailed : VendorOutcome::ConnectionFailed;
        result.error = reply->errorString();
        return result;
    }

    result.status = status.toInt();
    result.body = reply->readAll();
    // Qt also sets error() for statuses such as 404 or 500, so the status must be tested first;
    // otherwise these would be reported as TransferFailed. The body is read before this, so it is
    // available to the caller here too.
    if (result.status != 200) {
        result.outcome = VendorOutcome::HttpStatus;
        result.error = QStringLiteral("HTTP status %1").arg(result.status);
        return result;
    }
    if (reply->error() != QNetworkReply::NoError) {
        // A status line came, then the transfer broke off.
        result.outcome = VendorOutcome::TransferFailed;
        result.error = reply->errorString();
        return result;
    }
    if (!parse_json(result.body, &result.json, &result.error)) {
        result.outcome = VendorOutcome::NotJson;
        return result;
    }
    result.outcome = VendorOutcome::Ok;
    return result;
}

} // namespace

VendorHttp::VendorHttp(QString base_url, int timeout_ms, VendorTransport transport)
    : base_url_(std::move(base_url)), timeout_ms_(timeout_ms), transport_(std::move(transport)) {}

QUrl VendorHttp::endpoint(const QString& script, const QUrlQuery& query) const {
    QString base = base_url_;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QUrl url(base + QLatin1Char('/') + script);
    if (!query.isEmpty()) url.setQuery(query);
    return url;
}

VendorResponse VendorHttp::get(const QString& script, const QUrlQuery& query) const {
    return send(endpoint(script, query), nullptr);
}

VendorResponse VendorHttp::post_json(const QString& script, const QJsonObject& body,
                                     const QUrlQuery& query) const {
    // send() receives only a pointer to these bytes. That is enough because it returns after the
    // request thread has ended, while they still exist.
    const QByteArray bytes = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return send(endpoint(script, query), &bytes);
}

// The type decides, not the wording: the texts "0" and "false" are true because they are not
// empty. Null and an absent key fall to the default.
bool VendorHttp::is_truthy(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double:
        return value.toDouble() != 0.0;
    case QJsonValue::String:
        return !value.toString().isEmpty();
    case QJsonValue::Array:
        return !value.toArray().isEmpty();
    case QJsonValue::Object:
        return !value.toObject().isEmpty();
    default:
        return false;
    }
}

VendorResponse VendorHttp::send(const QUrl& url, const QByteArray* json_body) const {
    // The caller only waits; its own event loop never runs during the call (see header).
    VendorResponse result;
    const int timeout_ms = timeout_ms_;
    const VendorTransport& transport = transport_;
    // The lambda holds references to locals and to the caller's arguments. wait() has no time
    // limit and must stay ahead of the return: it keeps them alive while the thread runs and makes
    // the written result visible to this thread.
    std::unique_ptr<QThread> request_thread(
        QThread::create([&result, &url, json_body, timeout_ms, &transport] {
            result = run_request(url, json_body, timeout_ms, transport);
        }));
    request_thread->start();
    request_thread->wait();
    return result;
}
