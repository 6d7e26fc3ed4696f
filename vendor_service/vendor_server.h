#pragma once

#include "api_reply.h"
#include "rate_market.h"
#include "serve_options.h"
#include "vendor_api.h"

#include <QHttpServer>
#include <QObject>
#include <memory>

class ConnectionGuard;
class VendorStore;

// HTTP front of the stand-in: the three scripts under /api, the simulated slowness and
// failures of the options, and one log line per request on standard output. Its listening
// socket is a ConnectionGuard, which keeps floods, huge bodies and slow clients out.
class VendorServer : public QObject {
public:
    VendorServer(VendorStore& store, const ServeOptions& options, QObject* parent = nullptr);

    // Returns the port listened on, or 0 when the address or port cannot be used.
    quint16 listen();

private:
    // A finished answer, and what its log line shows. Taken apart from the request at once,
    // since a delayed answer outlives the request object.
    struct Answer {
        int status = 200;
        QByteArray content_type;
        QByteArray body;
        QString method;
        QString path;
        QString action;
        QString user;
    };

    using Responder = std::shared_ptr<QHttpServerResponder>;

    void handle(const QString& script, const QHttpServerRequest& request,
                QHttpServerResponder&& responder);
    // The answer when it needs no account check; `decided` is false for those that do.
    Answer answer(const QString& script, const QHttpServerRequest& request, bool* decided);
    Answer rates_answer();
    void deliver(const Responder& responder, const Answer& answer);
    void send(QHttpServerResponder& responder, const Answer& answer);
    static void log_line(const Answer& answer, const char* note = nullptr);

    ServeOptions options_;
    VendorApi api_;
    RateMarket market_;
    QHttpServer http_;
    ConnectionGuard* guard_ = nullptr;
};
