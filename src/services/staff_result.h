#pragma once

#include <QString>
#include <QVariantMap>

enum class StaffOutcome {
    Ok,         // status 200 and `success` true
    Refused,    // status 200 and `success` not true; `message` is the server's text
    HttpStatus, // a status other than 200; see `status`
    Failed,     // no usable answer (no connection, time-out, not a JSON object); `message`
                // is the error's description
};

// What one request to the user-management endpoint gave.
struct StaffResult {
    StaffOutcome outcome = StaffOutcome::Failed;
    int status = 0;     // the HTTP status when an answer arrived
    QVariantMap answer; // the whole answer when it was a JSON object
    QString message;    // the answer's `message` (Ok, Refused) or the error (Failed)

    bool ok() const { return outcome == StaffOutcome::Ok; }
};
