#pragma once

#include <QString>
#include <optional>
#include <stdexcept>

class QSqlError;

// The one error type of the data layer. text() carries the native error number and the
// server's message (for example "2006: Server has gone away"), so the reconnect rule can
// look for "2006" in it.
class DatabaseError : public std::runtime_error {
public:
    // What a failure means for the unit of work that met it. Every rule that reruns a
    // transaction asks this, so a new kind of failure is taught here and nowhere else.
    enum class Kind {
        Other,       // a definite refusal (syntax, constraint, length, ...): never rerun
        Unreachable, // no connection could be made: nothing reached the server
        Lost,        // the connection broke under a statement: its outcome is unknown
        TimedOut,    // the server took longer than the time-out to answer
        Conflict,    // deadlock or lock-wait time-out: the server rolled the work back
        Duplicate,   // a unique key refused the row (1062, SQLite's 2067/1555)
    };

    // `operational` marks a lost connection (Kind::Lost) unless the MySQL code says more.
    DatabaseError(const QString& text, const QString& native_code = {}, bool operational = false);
    DatabaseError(Kind kind, const QString& text, const QString& native_code);

    // Builds the error from what the Qt driver reported: "{native code}: {message}".
    static DatabaseError from_sql_error(const QSqlError& error, bool is_mysql);

    QString text() const { return text_; }
    QString native_code() const { return native_code_; }
    // Whether the number is MySQL's or SQLite's, when the error came from a driver.
    std::optional<bool> from_mysql() const { return from_mysql_; }
    Kind kind() const { return kind_; }
    // Lost, refused or timed-out connection.
    bool is_operational() const {
        return kind_ == Kind::Unreachable || kind_ == Kind::Lost || kind_ == Kind::TimedOut;
    }

    // The kind of failure a native error code stands for on the given kind of database.
    static Kind kind_of_code(const QString& native_code, bool is_mysql);
    static bool is_operational_code(const QString& native_code, bool is_mysql);

    // Set when a write may have been stored although this error ended it (its commit answer
    // was lost and the key could not be looked up); repeating the write with the same key is
    // then safe, and the text says that the outcome is unknown.
    bool outcome_unknown() const { return outcome_unknown_; }
    DatabaseError with_outcome_unknown() const;

    // The same failure reported as a time-out: the text says that the database did not
    // answer within `seconds`, followed by the driver's own text.
    DatabaseError as_time_out(int seconds) const;

private:
    QString text_;
    QString native_code_;
    Kind kind_;
    bool outcome_unknown_ = false;
    std::optional<bool> from_mysql_;
};
