#pragma once

#include <QString>
#include <QVariantMap>

// The result of one login request, as LoginWorker hands it on: on success `data` is the
// whole answer; after a transport failure it is {offline_mode_available: true}; otherwise
// it is empty. `message` is the text for the user (never holds a password).
struct LoginResult {
    bool success = false;
    QVariantMap data;
    QString message;

    bool offline_mode_available() const {
        return data.value(QStringLiteral("offline_mode_available")).toBool();
    }
};
