#pragma once

#include <QString>
#include <stdexcept>

class QSqlError;

// The one error type of the data layer. text() carries the native error number and the
// server's message (for example "2006: Server has gone away"), so the reconnect rule can
// look for "2006" in it.
class DatabaseError : public std::runtime_error {
public:
    DatabaseError(const QString& text, const QString& native_code = {}, bool operational = false);

    // Builds the error from what the Qt driver reported: "{native code}: {message}".
    static DatabaseError from_sql_error(const QSqlError& error, bool is_mysql);

    QString text() const { return text_; }
    QString native_code() const { return native_code_; }
    // Lost, refused or timed-out connection.
    bool is_operational() const { return operational_; }

    // Whether a native error code of the given kind of database means a lost, refused or
    // timed-out connection.
    static bool is_operational_code(const QString& native_code, bool is_mysql);

private:
    QString text_;
    QString native_code_;
    bool operational_;
};
