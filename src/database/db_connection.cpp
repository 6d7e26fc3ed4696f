#include "database/db_connection.h"

#include "database/change_notice.h"
#include "database/connection_probe.h"
#include "database/db_url.h"
#include "database/mysql_tls_check.h"
#include "models/console.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QSqlError>
#include <QThread>
#include <QThreadStorage>
#include <atomic>
#include <optional>

namespace {

// A pooled connection older than this is closed and replaced at its next checkout.
constexpr qint64 RECYCLE_MS = 30 * 1000;
constexpr int SQLITE_BUSY_TIMEOUT_MS = 5000;
// The MySQL time limits come from the database URL (DbUrl). A stalled server costs one of
// the connect or read limits before the page reports it, never both: a ping or statement that
// times out is reported at once instead of reconnecting to the same server. The defaults keep
// the user's wait, like the vendor calls', within 10 s, and the lock wait below the read
// limit, so a long lock wait ends as a lock-wait error (rerun by the retry rule) and not as a
// lost connection.
// MariaDB Galera's "WSREP has not yet prepared node for application use".
constexpr const char* WSREP_NOT_READY = "1047";
// "Got error ... during COMMIT".
constexpr const char* COMMIT_FAILED = "1180";
// A lost connection that took this close to a time-out to fail was the time-out.
constexpr qint64 TIME_OUT_SLACK_MS = 500;

// Every MySQL session: Unicode, strict mode (a text too long for its column is refused, not
// cut, whatever the server's own sql_mode says) and a bounded lock wait.
// The client library's number for a TLS failure; the program's own certificate check uses it
// too, so both read the same to the user.
constexpr int CERTIFICATE_REFUSED = 2026;

const QString MYSQL_SESSION_SETUP = QStringLiteral(
    "SET NAMES utf8mb4, SESSION sql_mode = IF(@@SESSION.sql_mode = '', 'STRICT_ALL_TABLES', "
    "CONCAT(@@SESSION.sql_mode, ',STRICT_ALL_TABLES')), SESSION innodb_lock_wait_timeout = %1");

// A lost connection that failed only after the whole time-out is a server that stopped
// answering; it is reported as such and not retried (a retry would wait as long again).
DatabaseError timed_out_if_slow(const DatabaseError& e, qint64 elapsed_ms, int timeout_s) {
    if (e.kind() == DatabaseError::Kind::Lost && elapsed_ms >= timeout_s * 1000 - TIME_OUT_SLACK_MS)
        return e.as_time_out(timeout_s);
    return e;
}

QString one_line(const QString& sql) {
    return sql.simplified();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// DatabaseManager

struct DatabaseManager::Impl {
    mutable QMutex mutex;
    DbUrl config;
    QString url;
    bool echo = false;
    int generation = 0; // 0: init_db has not run
    int connection_counter = 0;
    int live_host = 0; // where new connections start in the URL's list of servers
    QThreadStorage<Session*> sessions;

    int current_generation() const {
        QMutexLocker lock(&mutex);
        return generation;
    }
};

DatabaseManager::DatabaseManager() : d(std::make_unique<Impl>()) {}

DatabaseManager& DatabaseManager::instance() {
    // Never destroyed: sessions of still-running threads may outlive static destruction.
    static DatabaseManager* manager = new DatabaseManager();
    return *manager;
}

DatabaseManager& db_manager = DatabaseManager::instance();

void DatabaseManager::init_db(const QString& db_url, bool echo) {
    const DbUrl parsed = DbUrl::parse(db_url);
    const QString driver =
        parsed.kind == DbUrl::Kind::Sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QMYSQL");
    if (!QSqlDatabase::isDriverAvailable(driver))
        throw DatabaseError(
            QStringLiteral("Veritabanı sürücüsü yüklü değil: %1 (%2)").arg(driver, display_url()));

    // The old pool goes: this thread's connection now, other threads' at their next checkout.
    // Its shop goes with it: whoever works on the new database names the shop again.
    if (d->sessions.hasLocalData() && d->sessions.localData()) {
        d->sessions.localData()->close();
        d->sessions.localData()->set_shop_id(0);
    }
    {
        QMutexLocker lock(&d->mutex);
        d->config = parsed;
        d->url = db_url;
        d->echo = echo;
        d->live_host = 0;
        ++d->generation;
    }
    console_print(QStringLiteral("Database connected to: ") + DbUrl::redact(db_url));
}

Session& DatabaseManager::get_session() {
    if (d->current_generation() == 0)
        throw DatabaseError(QStringLiteral("Database not initialized! Call init_db first."));
    if (!d->sessions.hasLocalData() || !d->sessions.localData())
        d->sessions.setLocalData(new Session(*this));
    return *d->sessions.localData();
}

void DatabaseManager::set_shop_id(int shop_id) {
    current_shop_id_ = shop_id;
    console_print(QStringLiteral("Active Shop ID set to: %1").arg(shop_id));
}

bool DatabaseManager::is_open() const {
    return d->current_generation() != 0;
}

QString DatabaseManager::url() const {
    QMutexLocker lock(&d->mutex);
    return d->url;
}

QString DatabaseManager::display_url() const {
    return DbUrl::redact(url());
}

bool DatabaseManager::is_mysql() const {
    QMutexLocker lock(&d->mutex);
    return d->generation != 0 && d->config.kind == DbUrl::Kind::Mysql;
}

Session& SessionLocal() {
    return db_manager.get_session();
}

// ---------------------------------------------------------------------------------------------
// Session

struct Session::Impl {
    explicit Impl(DatabaseManager& m) : manager(m) {}
    DatabaseManager& manager;
    QString name; // QSqlDatabase connection name, empty when none is held
    int generation = 0;
    bool mysql = false;
    bool echo = false;
    QElapsedTimer opened;
    int host = 0;         // index in the URL's list of servers of the held connection
    bool move_on = false; // that server left its cluster: the next checkout goes elsewhere
    bool galera = false;  // the held connection is to a node of a Galera cluster
    int read_timeout_s = DbUrl().read_timeout_s; // of the URL the held connection came from

    QSqlDatabase held() const { return QSqlDatabase::database(name, false); }

    void drop() {
        if (name.isEmpty()) return;
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        name.clear();
    }

    // The held server failed as a server (refused, lost, out of its cluster): new connections
    // of every session start with the next server of the list. Only the first session to see
    // it moves the start, so two sessions failing on one server do not skip a live one.
    int host_count() const {
        QMutexLocker lock(&manager.d->mutex);
        return int(manager.d->config.hosts.size());
    }

    void leave_host() {
        QMutexLocker lock(&manager.d->mutex);
        const int count = int(manager.d->config.hosts.size());
        if (count > 1 && manager.d->live_host == host) manager.d->live_host = (host + 1) % count;
    }

    // A new connection: to the one server, or to the first of the list's servers, from the
    // one that answered last and in the list's order, that takes it and is ready for work.
    void open_new() {
        drop();
        DbUrl config;
        int gen = 0;
        int serial = 0;
        int first = 0;
        {
            QMutexLocker lock(&manager.d->mutex);
            config = manager.d->config;
            echo = manager.d->echo;
            gen = manager.d->generation;
            serial = manager.d->connection_counter++;
            first = manager.d->live_host;
        }
        mysql = config.kind == DbUrl::Kind::Mysql;
        const int count = mysql ? int(config.hosts.size()) : 1;
        for (int i = 0;; ++i) {
            const int h = (first + i) % count;
            try {
                open_on(config, h, gen, serial);
                QMutexLocker lock(&manager.d->mutex);
                if (manager.d->generation == gen) manager.d->live_host = h;
                return;
            } catch (const DatabaseError& e) {
                if (count == 1 || i + 1 == count || !server_failed(e)) throw;
                console_print(QStringLiteral("Database server %1:%2 unavailable (%3), trying the "
                                             "next one...")
                                  .arg(config.hosts[h].host)
                                  .arg(config.hosts[h].port)
                                  .arg(e.text()));
            }
        }
    }

    // A failure of the server itself, after which another server of the list may do.
    static bool server_failed(const DatabaseError& e) {
        return e.is_operational() || e.native_code() == QLatin1String(WSREP_NOT_READY);
    }

    void open_on(const DbUrl& config, int h, int gen, int serial) {
        const QString conn_name =
            QStringLiteral("velmora_g%1_t%2_c%3")
                .arg(gen)
                .arg(reinterpret_cast<quintptr>(QThread::currentThreadId()), 0, 16)
                .arg(serial);
        QElapsedTimer connecting;
        connecting.start();
        if (mysql && config.tls) check_certificate(config, h);
        QSqlError error;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(
                mysql ? QStringLiteral("QMYSQL") : QStringLiteral("QSQLITE"), conn_name);
            if (mysql) {
                db.setHostName(config.hosts[h].host);
                db.setPort(config.hosts[h].port);
                db.setUserName(config.user);
                db.setPassword(config.password);
                db.setDatabaseName(config.database);
                QString options = QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1;"
                                                 "MYSQL_OPT_READ_TIMEOUT=%2;"
                                                 "MYSQL_OPT_WRITE_TIMEOUT=%3")
                                      .arg(config.connect_timeout_s)
                                      .arg(config.read_timeout_s)
                                      .arg(config.write_timeout_s);
                // With a CA (or the system's) the driver asks for TLS and checks the chain.
                if (config.tls) options += QLatin1Char(';') + config.tls_connect_options();
                db.setConnectOptions(options);
            } else {
                db.setDatabaseName(config.sqlite_path);
                db.setConnectOptions(
                    QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(SQLITE_BUSY_TIMEOUT_MS));
            }
            if (db.open()) {
                QSqlQuery q(db);
                if (mysql) {
                    if (config.tls && !encrypted(q))
                        error = QSqlError(QStringLiteral("the connection is not encrypted"),
                                          QStringLiteral("the connection is not encrypted"),
                                          QSqlError::ConnectionError,
                                          QString::number(CERTIFICATE_REFUSED));
                    else if (!q.exec(MYSQL_SESSION_SETUP.arg(config.lock_wait_timeout_s)))
                        error = q.lastError();
                    else
                        error = join_cluster(q);
                } else {
                    // Keys are off by default in SQLite; WAL lets readers run beside a writer.
                    if (!q.exec(QStringLiteral("PRAGMA foreign_keys=ON"))) error = q.lastError();
                    q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
                    // Each loader thread opens a connection of its own; mapped pages spare it
                    // copying the whole file into a fresh page cache first.
                    q.exec(QStringLiteral("PRAGMA mmap_size=268435456"));
                    q.exec(QStringLiteral("PRAGMA busy_timeout=%1").arg(SQLITE_BUSY_TIMEOUT_MS));
                }
            } else {
                error = db.lastError();
                if (error.type() == QSqlError::NoError)
                    error = QSqlError(QStringLiteral("cannot open"),
                                      QStringLiteral("cannot open database"),
                                      QSqlError::ConnectionError);
            }
            if (error.type() != QSqlError::NoError) db.close();
        }
        if (error.type() != QSqlError::NoError) {
            QSqlDatabase::removeDatabase(conn_name);
            const DatabaseError e = DatabaseError::from_sql_error(error, mysql);
            if (!mysql) throw e;
            // The driver refused the server's certificate: no other server of the list and
            // no rerun will make it acceptable.
            if (e.native_code() == QString::number(CERTIFICATE_REFUSED))
                throw DatabaseError(DatabaseError::Kind::Other, e.text(), e.native_code());
            throw timed_out_if_slow(e, connecting.elapsed(), config.connect_timeout_s);
        }
        name = conn_name;
        read_timeout_s = config.read_timeout_s;
        generation = gen;
        host = h;
        move_on = false;
        opened.start();
    }

    // Refuses a server whose certificate is not its host's before the driver sends it the
    // password. A server that does not answer is left to the driver, which reports it the
    // usual way.
    static void check_certificate(const DbUrl& config, int h) {
        const MysqlTlsCheck check =
            MysqlTlsCheck::run(config.hosts[h].host, config.hosts[h].port, config.ssl_ca,
                               config.connect_timeout_s * 1000);
        if (check.outcome != MysqlTlsCheck::Outcome::Refused) return;
        throw DatabaseError(DatabaseError::Kind::Other,
                            QStringLiteral("%1: TLS: the certificate of %2:%3 was refused: %4")
                                .arg(CERTIFICATE_REFUSED)
                                .arg(config.hosts[h].host)
                                .arg(config.hosts[h].port)
                                .arg(check.detail),
                            QString::number(CERTIFICATE_REFUSED));
    }

    // Whether the driver's connection really is encrypted.
    static bool encrypted(QSqlQuery& q) {
        if (!q.exec(QStringLiteral("SHOW SESSION STATUS LIKE 'Ssl_cipher'")) || !q.next())
            return false;
        const bool yes = !q.value(1).toString().isEmpty();
        q.finish();
        return yes;
    }

    // On a Galera node (wsrep_on): refuses a node that is not ready for work, the state of
    // one that has left its cluster or is still joining, and makes every read wait until the
    // node has applied what the cluster committed before it. A counter that moved here from
    // a failed node then sees its own last commit, above all the key of a checkout whose
    // answer was lost, and never stores that checkout again.
    QSqlError join_cluster(QSqlQuery& q) {
        galera = false;
        if (!q.exec(QStringLiteral("SHOW VARIABLES LIKE 'wsrep_on'"))) return q.lastError();
        if (!q.next() || q.value(1).toString().compare(QLatin1String("ON"), Qt::CaseInsensitive))
            return {};
        galera = true;
        if (!q.exec(QStringLiteral("SHOW STATUS LIKE 'wsrep_ready'"))) return q.lastError();
        if (!q.next() || q.value(1).toString().compare(QLatin1String("ON"), Qt::CaseInsensitive))
            return QSqlError(QStringLiteral("WSREP has not yet prepared node for application use"),
                             QStringLiteral("WSREP has not yet prepared node for application use"),
                             QSqlError::ConnectionError, QLatin1String(WSREP_NOT_READY));
        if (!q.exec(QStringLiteral("SET SESSION wsrep_sync_wait = 1"))) return q.lastError();
        return {};
    }

    // Pool checkout: recycle an old or stale-generation connection, ping, replace a dead one.
    QSqlDatabase checkout() {
        const int current = manager.d->current_generation();
        if (current == 0)
            throw DatabaseError(QStringLiteral("Database not initialized! Call init_db first."));
        if (!name.isEmpty() && (move_on || generation != current || opened.elapsed() > RECYCLE_MS))
            drop();
        if (!name.isEmpty()) {
            bool alive;
            std::optional<DatabaseError> stalled;
            {
                QSqlDatabase db = held();
                alive = db.isOpen();
                if (alive) {
                    try {
                        run(db, QStringLiteral("SELECT 1"), {});
                    } catch (const DatabaseError& e) {
                        alive = false;
                        if (e.kind() == DatabaseError::Kind::TimedOut) stalled = e;
                    }
                }
            }
            // A cluster node that cannot answer even this (a read waits for the node to catch
            // up with its cluster, which a node cut off from it never does) is left for the
            // next one.
            if (!alive && galera) leave_host();
            if (!alive) drop(); // no handle of it may be alive here
            // A server that does not answer the ping would not answer a new connection
            // either; waiting for the connect time-out too would only double the wait. With
            // other servers to go to, the next one is tried instead.
            if (stalled) {
                if (host_count() <= 1) throw *stalled;
                leave_host();
            }
        }
        if (name.isEmpty()) open_new();
        return held();
    }

    QSqlQuery run(QSqlDatabase db, const QString& sql, const QVariantList& binds) {
        if (echo) console_print(QStringLiteral("SQL: ") + one_line(sql));
        QElapsedTimer running;
        running.start();
        QSqlQuery q(db);
        q.setForwardOnly(true);
        bool ok;
        if (binds.isEmpty()) {
            ok = q.exec(sql);
        } else {
            ok = q.prepare(sql);
            if (ok) {
                for (const QVariant& v : binds)
                    q.addBindValue(v);
                ok = q.exec();
            }
        }
        if (!ok) {
            const DatabaseError e = DatabaseError::from_sql_error(q.lastError(), mysql);
            if (!mysql) throw e;
            // A node out of its cluster refuses all work, or fails the commit it was making
            // when it lost the others: the rerun goes to another one.
            if (e.native_code() == QLatin1String(WSREP_NOT_READY) ||
                (galera && e.native_code() == QLatin1String(COMMIT_FAILED))) {
                move_on = true;
                leave_host();
            }
            throw timed_out_if_slow(e, running.elapsed(), read_timeout_s);
        }
        return q;
    }
};

Session::Session(DatabaseManager& manager) : d(std::make_unique<Impl>(manager)) {}

Session::~Session() {
    // At process exit the Qt SQL registry may already be gone; the OS closes the socket then.
    if (QCoreApplication::instance()) close();
}

namespace {
std::atomic<quint64> statements_started{0};
}

quint64 Session::statements_run() {
    return statements_started.load(std::memory_order_relaxed);
}

QSqlQuery Session::exec(const QString& sql, const QVariantList& binds) {
    statements_started.fetch_add(1, std::memory_order_relaxed);
    if (!in_transaction_) {
        std::optional<DatabaseError> lost;
        {
            QSqlDatabase db = d->checkout();
            try {
                QSqlQuery q = d->run(db, sql, binds);
                // Outside a transaction the statement has committed by itself.
                const QString table = ChangeNotifier::written_table(sql);
                if (!table.isEmpty()) ChangeNotifier::publish({table});
                return q;
            } catch (const DatabaseError& e) {
                if (!e.is_operational()) throw;
                lost = e;
            }
        }
        d->drop();
        throw *lost;
    }
    QSqlDatabase db = d->held();
    // A connection the server closed under an open transaction: nothing can reach the server,
    // and the transaction is gone with it, so the whole unit of work may safely run again.
    if (d->mysql && mysql_peer_closed(db))
        throw DatabaseError(QStringLiteral("2006: Server has gone away"), QStringLiteral("2006"),
                            true);
    QSqlQuery q = d->run(db, sql, binds);
    const QString table = ChangeNotifier::written_table(sql);
    if (!table.isEmpty()) written_.insert(table);
    return q;
}

void Session::begin() {
    if (in_transaction_) return;
    std::optional<DatabaseError> lost;
    {
        QSqlDatabase db = d->checkout();
        try {
            // IMMEDIATE takes SQLite's write lock at once, so two writers never deadlock
            // upgrading a read lock.
            d->run(db,
                   d->mysql ? QStringLiteral("START TRANSACTION")
                            : QStringLiteral("BEGIN IMMEDIATE"),
                   {});
        } catch (const DatabaseError& e) {
            if (!e.is_operational()) throw;
            lost = e;
        }
    }
    if (lost) {
        d->drop();
        throw *lost;
    }
    in_transaction_ = true;
}

void Session::commit() {
    if (!in_transaction_) return;
    std::optional<DatabaseError> failed;
    {
        QSqlDatabase db = d->held();
        try {
            if (d->mysql && mysql_peer_closed(db))
                throw DatabaseError(QStringLiteral("2006: Server has gone away"),
                                    QStringLiteral("2006"), true);
            d->run(db, QStringLiteral("COMMIT"), {});
        } catch (const DatabaseError& e) {
            failed = e;
        }
    }
    if (failed) {
        rollback();
        throw *failed;
    }
    in_transaction_ = false;
    const QSet<QString> written = written_;
    written_.clear();
    ChangeNotifier::publish(written);
}

void Session::rollback() {
    written_.clear();
    if (!in_transaction_) return;
    in_transaction_ = false;
    bool ok;
    {
        QSqlDatabase db = d->held();
        ok = db.isOpen();
        if (ok) {
            QSqlQuery q(db);
            ok = q.exec(QStringLiteral("ROLLBACK"));
        }
    }
    // A connection that cannot even roll back is not trusted again.
    if (!ok) d->drop();
}

void Session::close() {
    rollback();
    d->drop();
}

bool Session::is_mysql() const {
    if (!d->name.isEmpty()) return d->mysql;
    return d->manager.is_mysql();
}

bool Session::is_sqlite() const {
    return !is_mysql();
}

QSqlDatabase Session::connection() {
    return in_transaction_ ? d->held() : d->checkout();
}

QString Session::connection_name() const {
    return d->name;
}

// ---------------------------------------------------------------------------------------------
// Transaction, DbScope, retry

Transaction::Transaction(Session& session) : session_(session) {
    if (!session_.in_transaction()) {
        session_.begin();
        owner_ = true;
    }
}

Transaction::~Transaction() {
    if (owner_ && !done_) session_.rollback();
}

void Transaction::commit() {
    done_ = true;
    if (owner_) session_.commit();
}

DbScope::DbScope() {
    if (!db_manager.is_open()) db_manager.init_db();
    session_ = &db_manager.get_session();
}

DbScope::~DbScope() {
    session_->close();
}

bool rerun_after_conflict(const DatabaseError& e, int* conflicts) {
    if (e.kind() != DatabaseError::Kind::Conflict || *conflicts >= MAX_CONFLICT_RERUNS)
        return false;
    ++*conflicts;
    // Random, so that the two transactions that deadlocked do not meet again in step.
    QThread::msleep(QRandomGenerator::global()->bounded(5, 20 + 30 * *conflicts));
    return true;
}

void print_retry_line(const QString& console_line, int attempt) {
    QString line = console_line;
    console_print(line.replace(QLatin1String("{attempt}"), QString::number(attempt)));
}

void run_with_reconnect_retry(Session& session, const QString& console_line,
                              const std::function<void(int attempt)>& body) {
    int reconnects = 0;
    int conflicts = 0;
    for (int attempt = 0;; ++attempt) {
        try {
            body(attempt);
            return;
        } catch (const DatabaseError& e) {
            session.rollback();
            if (rerun_after_conflict(e, &conflicts)) continue;
            // A "gone away" server never saw the failed statement, so the rerun is safe
            // without a key; a connection lost under a statement is not retried here.
            const bool gone = e.text().contains(QLatin1String("2006")) ||
                              e.text().contains(QLatin1String("MySQL server has gone away"));
            if (!gone || reconnects > 0) throw;
            ++reconnects;
            print_retry_line(console_line, attempt);
        } catch (...) {
            session.rollback();
            throw;
        }
    }
}
