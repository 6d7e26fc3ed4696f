#include "database/database_error.h"

#include <QSqlError>

DatabaseError::DatabaseError(const QString& text, const QString& native_code, bool operational)
    : std::runtime_error(text.toStdString()), text_(text), native_code_(native_code),
      operational_(operational) {}

DatabaseError DatabaseError::from_sql_error(const QSqlError& error, bool is_mysql) {
    const QString code = error.nativeErrorCode();
    QString message = error.databaseText().trimmed();
    if (message.isEmpty()) message = error.driverText().trimmed();
    if (message.isEmpty()) message = QStringLiteral("unknown database error");
    const QString text = code.isEmpty() ? message : code + QStringLiteral(": ") + message;
    return DatabaseError(text, code, is_operational_code(code, is_mysql));
}

bool DatabaseError::is_operational_code(const QString& native_code, bool is_mysql) {
    bool ok = false;
    const int code = native_code.toInt(&ok);
    if (!ok) return false;
    if (is_mysql) {
        switch (code) {
        case 1053: // server shutdown in progress
        case 1927: // connection killed
        case 2002: // cannot connect (socket)
        case 2003: // cannot connect (TCP), also the connect time-out
        case 2005: // unknown host
        case 2006: // server has gone away
        case 2012: // handshake failed
        case 2013: // lost connection during query, also the read time-out
        case 2055: // lost connection at a given stage
        case 4031: // disconnected for inactivity
            return true;
        default:
            return false;
        }
    }
    // SQLite: busy / locked past the busy timeout, cannot open, I/O error.
    const int primary = code & 0xff;
    return primary == 5 || primary == 6 || primary == 10 || primary == 14;
}
