#include "database/database_error.h"

#include <QSqlError>

DatabaseError::DatabaseError(const QString& text, const QString& native_code, bool operational)
    : std::runtime_error(text.toStdString()), text_(text), native_code_(native_code),
      kind_(Kind::Other) {
    if (operational) {
        kind_ = kind_of_code(native_code, true);
        if (kind_ != Kind::Unreachable && kind_ != Kind::TimedOut) kind_ = Kind::Lost;
    }
}

DatabaseError::DatabaseError(Kind kind, const QString& text, const QString& native_code)
    : std::runtime_error(text.toStdString()), text_(text), native_code_(native_code), kind_(kind) {}

DatabaseError DatabaseError::from_sql_error(const QSqlError& error, bool is_mysql) {
    const QString code = error.nativeErrorCode();
    QString message = error.databaseText().trimmed();
    if (message.isEmpty()) message = error.driverText().trimmed();
    if (message.isEmpty()) message = QStringLiteral("unknown database error");
    const QString text = code.isEmpty() ? message : code + QStringLiteral(": ") + message;
    DatabaseError e(kind_of_code(code, is_mysql), text, code);
    e.from_mysql_ = is_mysql;
    return e;
}

DatabaseError::Kind DatabaseError::kind_of_code(const QString& native_code, bool is_mysql) {
    bool ok = false;
    const int code = native_code.toInt(&ok);
    if (!ok) return Kind::Other;
    if (is_mysql) {
        switch (code) {
        case 2002: // cannot connect (socket)
        case 2003: // cannot connect (TCP)
        case 2005: // unknown host
            return Kind::Unreachable;
        case 1053: // server shutdown in progress
        case 1927: // connection killed
        case 2006: // server has gone away
        case 2012: // handshake failed
        case 2013: // lost connection during query, also the read time-out (told apart by time)
        case 2026: // the same on a TLS link ("unexpected eof"); at connect a refused
                   // certificate, which the connect path reports as definite
        case 2055: // lost connection at a given stage
        case 4031: // disconnected for inactivity
        case 1180: // error during COMMIT; on Galera a node that lost its cluster under it
            return Kind::Lost;
        case 1205: // lock wait time-out
        case 1213: // deadlock; a Galera cluster reports a failed certification so as well
        case 1047: // Galera: "WSREP has not yet prepared node", a node out of its cluster
                   // (the session moves to another server of the list before the rerun)
            return Kind::Conflict;
        case 1062: // duplicate entry for a unique key
            return Kind::Duplicate;
        default:
            return Kind::Other;
        }
    }
    // SQLite extended codes: a unique or primary key refused the row.
    if (code == 2067 || code == 1555) return Kind::Duplicate;
    // Busy / locked past the busy timeout, cannot open, I/O error.
    const int primary = code & 0xff;
    if (primary == 5 || primary == 6 || primary == 10 || primary == 14) return Kind::Unreachable;
    return Kind::Other;
}

bool DatabaseError::is_operational_code(const QString& native_code, bool is_mysql) {
    const Kind kind = kind_of_code(native_code, is_mysql);
    return kind == Kind::Unreachable || kind == Kind::Lost || kind == Kind::TimedOut;
}

DatabaseError DatabaseError::as_time_out(int seconds) const {
    DatabaseError e(
        Kind::TimedOut,
        QStringLiteral("Veritabanı %1 saniye içinde yanıt vermedi (%2).").arg(seconds).arg(text_),
        native_code_);
    e.from_mysql_ = from_mysql_;
    return e;
}

DatabaseError DatabaseError::with_outcome_unknown() const {
    if (outcome_unknown_) return *this;
    DatabaseError e(kind_,
                    text_ + QStringLiteral("\nİşlemin kaydedilip kaydedilmediği doğrulanamadı."),
                    native_code_);
    e.outcome_unknown_ = true;
    e.from_mysql_ = from_mysql_;
    return e;
}
