#pragma once

#include "database/database_error.h"

#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class DatabaseManager;

// A database session: the calling thread's connection plus its transaction state.
// Obtained from DatabaseManager::get_session() / SessionLocal(); never shared by threads.
//
// Outside a Transaction every statement runs on its own (autocommit), so reads always see
// what other counters have committed. A Transaction (below) groups writes.
class Session {
public:
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Runs one statement with bound values; throws DatabaseError on failure.
    QSqlQuery exec(const QString& sql, const QVariantList& binds = {});

    // Statements that every session of the process has started so far, so that a test can
    // tell that an operation reached no database at all.
    static quint64 statements_run();

    void begin();    // starts a transaction (checks the connection out first)
    void commit();   // throws DatabaseError; the transaction is over either way
    void rollback(); // never throws
    bool in_transaction() const { return in_transaction_; }

    // Ends any transaction and gives the connection back; the next statement takes a fresh one.
    void close();

    bool is_mysql() const;
    bool is_sqlite() const;

    // The shop this session works for, set by whoever takes the session (the main window from
    // the login answer, a worker from what it was made with); until then, and again once
    // init_db opens another database, the active shop stands in. Closing the connection keeps
    // it. The shop scope reads it with the active shop.
    int shop_id() const;
    Session& set_shop_id(int shop_id) {
        shop_id_ = shop_id;
        return *this;
    }

    // Who works through this session (the login's name and role), for the audit trail of its
    // writes; empty until set. Closing the connection keeps it.
    void set_user(const QString& login, const QString& role) {
        user_login_ = login;
        user_role_ = role;
    }
    const QString& user_login() const { return user_login_; }
    const QString& user_role() const { return user_role_; }

    // The connection for the next statement, checked out as the pool rules say.
    QSqlDatabase connection();

    // Name of the QSqlDatabase connection currently held (empty when none).
    QString connection_name() const;

private:
    friend class DatabaseManager;
    explicit Session(DatabaseManager& manager);
    struct Impl;
    std::unique_ptr<Impl> d;
    bool in_transaction_ = false;
    // Tables the open transaction has written, announced when it commits.
    QSet<QString> written_;
    int shop_id_ = 0; // 0: not set
    QString user_login_;
    QString user_role_;
};

// Rolls back unless commit() was called.
class Transaction {
public:
    explicit Transaction(Session& session);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Session& session_;
    bool done_ = false;
    bool owner_ = false; // false when joining a transaction the session already had open
};

class DatabaseManager {
public:
    static DatabaseManager& instance();

    // Opens the database named by the URL: "sqlite:///FILE" (relative to the working
    // directory) or "mysql://user:pass@host:port/name" (user and password form-encoded).
    // Throws DatabaseError for a URL that cannot be parsed or names an unknown kind.
    void init_db(const QString& db_url = QStringLiteral("sqlite:///jewelry_system.db"),
                 bool echo = false);

    // The calling thread's session. Throws "Database not initialized! Call init_db first."
    Session& get_session();

    void set_shop_id(int shop_id);
    int current_shop_id() const { return current_shop_id_; }

    bool is_open() const;
    QString url() const;         // the URL opened last (with its password)
    QString display_url() const; // the same with the password shown as ***
    bool is_mysql() const;       // the open URL names a MySQL/MariaDB database

private:
    DatabaseManager();
    friend class Session;
    struct Impl;
    std::unique_ptr<Impl> d;
    int current_shop_id_ = 1;
};

extern DatabaseManager& db_manager;

inline int Session::shop_id() const {
    return shop_id_ != 0 ? shop_id_ : db_manager.current_shop_id();
}

// The calling thread's session, as db_manager.get_session().
Session& SessionLocal();

// Lends the thread's session for the scope (opening the default database when nothing is
// open yet) and closes it at the end of the scope, also on an exception.
class DbScope {
public:
    DbScope();
    ~DbScope();
    Session& session() { return *session_; }

private:
    Session* session_;
};

// The reconnect-retry rule: on any DatabaseError the session is rolled back; if the error
// text holds "2006" or "MySQL server has gone away" and no reconnect has been tried yet,
// console_line (with "{attempt}" replaced by the failed attempt's number) is printed and the
// body runs again. A deadlock or lock-wait time-out (DatabaseError::Kind::Conflict) runs the
// body again after a short random pause, at most MAX_CONFLICT_RERUNS times. Any other error
// is rethrown. Writes that must not happen twice use run_exactly_once (write_once.h), which
// also resolves a commit whose answer was lost.
void run_with_reconnect_retry(Session& session, const QString& console_line,
                              const std::function<void(int attempt)>& body);

inline constexpr int MAX_CONFLICT_RERUNS = 4;

// The conflict part of the rule, shared by the retry helpers: true (after the pause) when
// `e` is a conflict and fewer than MAX_CONFLICT_RERUNS reruns were counted in *conflicts.
bool rerun_after_conflict(const DatabaseError& e, int* conflicts);

// Prints a retry console line with "{attempt}" filled in.
void print_retry_line(const QString& console_line, int attempt);
