#include "database/db_connection.h"

#include "database/connection_probe.h"
#include "database/db_url.h"
#include "models/console.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QSqlError>
#include <QThread>
#include <QThreadStorage>
#include <optional>

namespace {

// A pooled connection older than this is closed and replaced at its next checkout.
constexpr qint64 RECYCLE_MS = 30 * 1000;
constexpr int SQLITE_BUSY_TIMEOUT_MS = 5000;
constexpr int MYSQL_CONNECT_TIMEOUT_S = 5;
// Long enough for any report query; short enough that a half-open socket does not hang a page.
constexpr int MYSQL_READ_WRITE_TIMEOUT_S = 60;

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
    if (d->sessions.hasLocalData() && d->sessions.localData()) d->sessions.localData()->close();
    {
        QMutexLocker lock(&d->mutex);
        d->config = parsed;
        d->url = db_url;
        d->echo = echo;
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

    void open_new() {
        drop();
        DbUrl config;
        int gen = 0;
        int serial = 0;
        {
            QMutexLocker lock(&manager.d->mutex);
            config = manager.d->config;
            echo = manager.d->echo;
            gen = manager.d->generation;
            serial = manager.d->connection_counter++;
        }
        mysql = config.kind == DbUrl::Kind::Mysql;
        const QString conn_name =
            QStringLiteral("velmora_g%1_t%2_c%3")
                .arg(gen)
                .arg(reinterpret_cast<quintptr>(QThread::currentThreadId()), 0, 16)
                .arg(serial);
        QSqlError error;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(
                mysql ? QStringLiteral("QMYSQL") : QStringLiteral("QSQLITE"), conn_name);
            if (mysql) {
                db.setHostName(config.host);
                db.setPort(config.port);
                db.setUserName(config.user);
                db.setPassword(config.password);
                db.setDatabaseName(config.database);
                db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1;"
                                                    "MYSQL_OPT_READ_TIMEOUT=%2;"
                                                    "MYSQL_OPT_WRITE_TIMEOUT=%2")
                                         .arg(MYSQL_CONNECT_TIMEOUT_S)
                                         .arg(MYSQL_READ_WRITE_TIMEOUT_S));
            } else {
                db.setDatabaseName(config.sqlite_path);
                db.setConnectOptions(
                    QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(SQLITE_BUSY_TIMEOUT_MS));
            }
            if (db.open()) {
                QSqlQuery q(db);
                if (mysql) {
                    if (!q.exec(QStringLiteral("SET NAMES utf8mb4"))) error = q.lastError();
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
            throw DatabaseError::from_sql_error(error, mysql);
        }
        name = conn_name;
        generation = gen;
        opened.start();
    }

    // Pool checkout: recycle an old or stale-generation connection, ping, replace a dead one.
    QSqlDatabase checkout() {
        const int current = manager.d->current_generation();
        if (current == 0)
            throw DatabaseError(QStringLiteral("Database not initialized! Call init_db first."));
        if (!name.isEmpty() && (generation != current || opened.elapsed() > RECYCLE_MS)) drop();
        if (!name.isEmpty()) {
            bool alive;
            {
                QSqlDatabase db = held();
                alive = db.isOpen();
                if (alive) {
                    QSqlQuery ping(db);
                    alive = ping.exec(QStringLiteral("SELECT 1"));
                }
            }
            if (!alive) drop(); // no handle of it may be alive here
        }
        if (name.isEmpty()) open_new();
        return held();
    }

    QSqlQuery run(QSqlDatabase db, const QString& sql, const QVariantList& binds) {
        if (echo) console_print(QStringLiteral("SQL: ") + one_line(sql));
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
        if (!ok) throw DatabaseError::from_sql_error(q.lastError(), mysql);
        return q;
    }
};

Session::Session(DatabaseManager& manager) : d(std::make_unique<Impl>(manager)) {}

Session::~Session() {
    // At process exit the Qt SQL registry may already be gone; the OS closes the socket then.
    if (QCoreApplication::instance()) close();
}

QSqlQuery Session::exec(const QString& sql, const QVariantList& binds) {
    if (!in_transaction_) {
        std::optional<DatabaseError> lost;
        {
            QSqlDatabase db = d->checkout();
            try {
                return d->run(db, sql, binds);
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
    return d->run(db, sql, binds);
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
}

void Session::rollback() {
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

void run_with_reconnect_retry(Session& session, const QString& console_line,
                              const std::function<void(int attempt)>& body) {
    for (int attempt = 0;; ++attempt) {
        try {
            body(attempt);
            return;
        } catch (const DatabaseError& e) {
            session.rollback();
            const bool gone = e.text().contains(QLatin1String("2006")) ||
                              e.text().contains(QLatin1String("MySQL server has gone away"));
            if (!gone || attempt > 0) throw;
            QString line = console_line;
            console_print(line.replace(QLatin1String("{attempt}"), QString::number(attempt)));
        } catch (...) {
            session.rollback();
            throw;
        }
    }
}
