#pragma once

#include "services/vendor_response.h"
#include "services/vendor_transport.h"
#include "velmora_settings.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

// The one client of the vendor's web service (login, rates, staff).
//
// Every call blocks until the answer is in or the time-out has passed, and it never throws.
// The request runs on a short-lived thread of its own with its own QNetworkAccessManager and
// event loop while the calling thread simply waits on it. The caller's event loop is
// therefore never re-entered: on the UI thread no timer, click or queued signal can run
// while a call is in flight, so nothing can start the same operation a second time.
// The price is that the window does not repaint for up to the time-out, as intended for the
// staff page's blocking changes and the start-up's rate polls; a caller that wants a
// "busy" state seen must set it and repaint() the widget before calling. Callers need no
// re-entrancy guard of their own for blocking calls (workers still need their own "one
// fetch in flight" rule). Clicks the window system queued during the call are delivered
// after it returns, so a page should leave itself where a repeated click is harmless
// (form cleared, selection gone) or drop input that arrives right after the call.
//
// Consequence for tests: a scripted server living on the calling thread is never served
// during the call; run it on a thread of its own (or in another process).
//
// Certificates are always verified; SSL errors are never ignored. The trusted authorities and
// whether plain http:// may be used come from VendorTransport (the environment, read when the
// client is made).
class VendorHttp {
public:
    static constexpr int DEFAULT_TIMEOUT_MS = 10000;

    explicit VendorHttp(QString base_url = QString::fromUtf8(VELMORA_API_BASE_URL),
                        int timeout_ms = DEFAULT_TIMEOUT_MS,
                        VendorTransport transport = VendorTransport::from_environment());

    const QString& base_url() const { return base_url_; }
    int timeout_ms() const { return timeout_ms_; }
    const VendorTransport& transport() const { return transport_; }

    // The base URL, a slash and the script name, with the given query.
    QUrl endpoint(const QString& script, const QUrlQuery& query = {}) const;

    // GET with no body.
    VendorResponse get(const QString& script, const QUrlQuery& query = {}) const;

    // POST of a JSON object in UTF-8 with the JSON content type.
    VendorResponse post_json(const QString& script, const QJsonObject& body,
                             const QUrlQuery& query = {}) const;

    // The service's notion of a true `success`: anything but false, null, zero, an empty
    // text, an empty array or an empty object (absent counts as false).
    static bool is_truthy(const QJsonValue& value);

private:
    VendorResponse send(const QUrl& url, const QByteArray* json_body) const;

    QString base_url_;
    int timeout_ms_;
    VendorTransport transport_;
};
