#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// What the audit view asks for: one shop's rows, newest first, narrowed by user, kind and a
// time range, one page at a time.
struct AuditFilter {
    int shop_id = 1;
    QString user_login; // empty: every user
    QString kind;       // empty: every kind
    QDateTime from;     // invalid: no lower bound; otherwise rows at or after it
    QDateTime until;    // invalid: no upper bound; otherwise rows before it
    int limit = 500;
    // The last row of the page before: the next page starts after it (older rows).
    struct Cursor {
        QDateTime created_at;
        qint64 id = 0;
    };
    std::optional<Cursor> after;
};
