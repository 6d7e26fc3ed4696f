#pragma once

#include "connection_guard.h"
#include "login_backoff.h"
#include "verification_queue.h"

#include <QHostAddress>
#include <QString>
#include <optional>

// Options of "velmora-vendor serve".
struct ServeOptions {
    QHostAddress listen{QHostAddress::LocalHost};
    quint16 port = 7000; // 0 picks a free port
    std::optional<quint32> seed;
    QString rates_file;        // when set, its bytes are the rate answer, as they are
    int delay_ms = 0;          // every answer waits this long
    std::optional<int> status; // every answer gets this status and does nothing else
    ConnectionGuard::Settings connections;
    LoginBackoff::Settings backoff;
    int max_waiting_checks = VerificationQueue::DEFAULT_SUSPECT_WAITING;
};
