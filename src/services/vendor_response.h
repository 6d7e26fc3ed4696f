#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

// How one request to the vendor's web service ended. The transport outcomes are kept apart
// because the callers react differently: login offers the offline mode, the rate feed
// writes its own console line for each.
enum class VendorOutcome {
    Ok,               // status 200 and a body that parses as JSON (any JSON value)
    ConnectionFailed, // refused, unreachable, name lookup, time-out while connecting
    ReadTimeout,      // the request went out but no complete answer came within the time-out
    TransferFailed,   // the connection broke after the request went out
    HttpStatus,       // an answer with a status other than 200 (see `status` and `body`)
    NotJson,          // status 200 but the body is not JSON
    // The connection was not trusted and nothing was sent: a certificate that does not check
    // out (authority, host name, dates), a failed TLS handshake, an unreadable CA file, or a
    // plain http:// address without the explicit setting. Not a transport failure: the
    // service may have been reached, but not the right one, so no offline fallback.
    Untrusted,
};

struct VendorResponse {
    VendorOutcome outcome = VendorOutcome::ConnectionFailed;
    int status = 0;  // HTTP status when an answer arrived, else 0
    QByteArray body; // the raw body when an answer arrived
    QJsonValue json; // the parsed body when outcome is Ok (object, array or scalar)
    QString error;   // description of the failure; empty on Ok

    bool ok() const { return outcome == VendorOutcome::Ok; }
    // No answer at all: the service could not be reached or did not reply in time.
    bool is_transport_failure() const {
        return outcome == VendorOutcome::ConnectionFailed ||
               outcome == VendorOutcome::ReadTimeout || outcome == VendorOutcome::TransferFailed;
    }
};
