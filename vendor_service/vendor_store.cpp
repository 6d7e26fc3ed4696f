/*
 * Keeps shops and their accounts in one SQLite file, reached through a named Qt database
 * connection. The constructor only picks the connection name; open() must succeed before any
 * query, because it restricts the file, registers the connection and creates the tables. The other
 * methods then look the connection up by name, bind their values to placeholders and turn rows
 * into records through user_from() or shop_from(). Failures show in the return value, mostly with
 * the text left in last_error_, which a later success does not clear.
 */
#include "vendor_store.h"

#include <QAtomicInt>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Numbers the connections so that two stores in one process do not share a name; Qt would replace
// the first connection when the second registered the same one.
QAtomicInt connection_counter;

// Run in order at every open(), one statement per entry since the SQLite driver refuses several in
// one exec(). IF NOT EXISTS leaves an existing table as it is, so a column added here does not
// reach a file created earlier.
const char* const SCHEMA[] = {
    // AUTOINCREMENT: a deleted account's id is never reused, so a stale list cannot delete or
    // change a newer account.
    "CREATE TABLE IF NOT EXISTS shops ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " name TEXT NOT NULL,"
    " prefix TEXT NOT NULL UNIQUE,"
    " db_host TEXT NOT NULL,"
    " db_port INTEGER NOT NULL,"
    " db_user TEXT NOT NULL,"
    " db_password TEXT NOT NULL,"
    " db_name TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS users ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " shop_id INTEGER NOT NULL REFERENCES shops(id) ON DELETE CASCADE,"
    " username TEXT NOT NULL UNIQUE COLLATE NOCASE,"
    " full_name TEXT NOT NULL,"
    " role TEXT NOT NULL CHECK (role IN ('admin', 'manager', 'staff')),"
    " hash_algorithm TEXT NOT NULL,"
    " hash_iterations INTEGER NOT NULL,"
    " salt BLOB NOT NULL,"
    " password_hash BLOB NOT NULL)",
    "CREATE INDEX IF NOT EXISTS users_by_shop ON users(shop_id)",
};

// The order is tied to the indexes in user_from(): a column moved or inserted here must move there
// too, or values land in the wrong fields.
const char* const USER_COLUMNS =
    "id, shop_id, username, full_name, role, hash_algorithm, hash_iterations, salt, password_hash";
// Read by position in shop_from(), so db_port, for example, has to stay fifth to match index 4.
const char* const SHOP_COLUMNS =
    "id, name, prefix, db_host, db_port, db_user, db_password, db_name";

// Expects a query that next() has already placed on a row.
UserRecord user_from(const QSqlQuery& q) {
    UserRecord u;
    u.id = q.value(0).toInt();
    u.shop_id = q.value(1).toInt();
    u.username = q.value(2).toString();
    u.full_name = q.value(3).toString();
    u.role = q.value(4).toString();
    u.password.algorithm = q.value(5).toString();
    u.password.iterations = q.value(6).toInt();
    u.password.salt = q.value(7).toByteArray();
    u.password.hash = q.value(8).toByteArray();
    return u;
}

ShopRecord shop_from(const QSqlQuery& q) {
    ShopRecord s;
    s.id = q.value(0).toInt();
    s.name = q.value(1).toString();
    s.prefix = q.value(2).toString();
    s.db_host = q.value(3).toString();
    s.db_port = q.value(4).toInt();
    s.db_user = q.value(5).toString();
    s.db_password = q.value(6).toString();
    s.db_name = q.value(7).toString();
    return s;
}
} // namespace

// fetchAndAddRelaxed() returns the value before the addition, so the first store gets
// vendor_store_0. Nothing touches the disk yet.
VendorStore::VendorStore(const QString& path)
    : path_(path),
      connection_(QStringLiteral("vendor_store_%1").arg(connection_counter.fetchAndAddRelaxed(1))) {
}

VendorStore::~VendorStore() {
    {
        // The inner block destroys this handle before removeDatabase(), which needs every copy of
        // the connection gone. Passing false avoids opening the database only to close it.
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        if (db.isValid()) db.close();
    }
    // The name is absent when open() was never called or failed before addDatabase().
    if (QSqlDatabase::contains(connection_)) QSqlDatabase::removeDatabase(connection_);
}

bool VendorStore::open() {
    const QByteArray native = QFile::encodeName(path_);
    // Create the file ourselves so it never exists, even for a moment, with wider rights;
    // tighten an existing one, which holds the shops' database passwords.
    const int fd = ::open(native.constData(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        last_error_ = QStringLiteral("cannot open %1: %2")
                          .arg(path_, QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    // The mode given to open() counts only for a new file, so an existing one needs this call. It
    // works on the descriptor and therefore comes before close().
    const bool chmod_ok = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    if (!chmod_ok) {
        last_error_ = QStringLiteral("cannot restrict %1 to its owner").arg(path_);
        return false;
    }

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    db.setDatabaseName(path_);
    // A lock held by another connection is waited for up to 5000 ms before a statement fails. The
    // options take effect when the connection opens, so they are set first.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) {
        last_error_ = db.lastError().text();
        return false;
    }
    return exec_schema();
}

bool VendorStore::exec_schema() {
    QSqlQuery q(QSqlDatabase::database(connection_));
    // Enforcement is a setting of the connection, not of the file, and SQLite normally starts with
    // it off. Without it, delete_shop() would leave accounts behind and add_user() would accept a
    // shop_id that has no shop.
    if (!q.exec(QStringLiteral("PRAGMA foreign_keys=ON"))) {
        last_error_ = q.lastError().text();
        return false;
    }
    for (const char* statement : SCHEMA) {
        if (!q.exec(QString::fromLatin1(statement))) {
            last_error_ = q.lastError().text();
            return false;
        }
    }
    return true;
}

// A prefix already in use breaks the UNIQUE rule and ends in -1. Generated ids start at 1, so the
// two cannot be confused.
int VendorStore::add_shop(const ShopRecord& shop) {
    QSqlQuery q(QSqlDatabase::database(connection_));
    q.prepare(QStringLiteral("INSERT INTO shops (name, prefix, db_host, db_port, db_user, "
                             "db_password, db_name) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(shop.name);
    q.addBindValue(shop.prefix);
    q.addBindValue(shop.db_host);
    q.addBindValue(shop.db_port);
    q.addBindValue(shop.db_user);
    q.addBindValue(shop.db_password);
    q.addBindValue(shop.db_name);
    if (!q.exec()) {
        last_error_ = q.lastError().text();
        return -1;
    }
    return q.lastInsertId().toInt();
}

// Gives -1 for a taken username, a role outside the three in the schema or an unknown shop_id; the
// database checks these, not this method.
int VendorStore::add_user(const UserRecord& user) {
    QSqlQuery q(QSqlDatabase::database(connection_));
    q.prepare(QStringLiteral("INSERT INTO users (shop_id, username, full_name, role, "
                             "hash_algorithm, hash_iterations, salt, password_hash) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(user.shop_id);
    q.addBindValue(user.username);
    q.addBindValue(user.full_name);
    q.addBindValue(user.role);
    q.addBindValue(user.password.algorithm);
    q.addBindValue(user.password.iterations);
    q.addBindValue(user.password.salt);
    q.addBindValue(user.password.hash);
    if (!q.exec()) {
        last_error_ = q.lastError().text();
        return -1;
    }
    return q.lastInsertId().toInt();
}

// An empty result covers both a missing row and a failed query.
std::optional<ShopRecord> VendorStore::shop(int id) {
    QSqlQuery q(QSqlDatabase::database(connection_));
    q.prepare(QStringLiteral("SELECT %1 FROM shops WHERE id = ?").arg(QLatin1String(SHOP_COLUMNS)));
    q.addBindValue(id);
    if (!q.exec() || !q.next()) {
        last_error_ = q.lastError().text();
        return std::nullopt;
    }
    return shop_from(q);
}

std::optional<ShopRecord> VendorStore::shop_by_prefix(const QString& prefix) {
    QSqlQuery q(QSqlDatabase::database(connection_));
    q.prepare(
        QStringLiteral("SELECT %1 FROM shops WHERE prefix = ?").arg(QLatin1String(SHOP_COLUMNS)));
    q.addBindValue(prefix);
    if (!q.exec() || !q.next()) return std::nullopt;
    return shop_from(q);
}

// The plain = uses the NOCASE collation declared on the column. UNIQUE follows the same collation,
// so at most one row can match.
std::optional<UserRecord> VendorStore::user_by_login(const QString& username) {
    QSqlQuery q(QSqlDatabase::database(connection_));
    q.prepare(
        QStringLiteral("SELECT %1 FROM users WHERE username = ?").arg(QLatin1String(USER_COLUMNS)));
    q.addBindValue(username);
    if (!q.exec() || !q.next()) {
        last_error_ = q.lastError().text();
        return std::nullopt;
    }
    return user_from(q);
}

std::optional<UserRecord> VendorStore::user(int id) {
    QSqlQuery q(QSqlDatabase::database(connection_));
    q.prepare(QStringLiteral("SELECT %1 FROM users WHERE id = ?").arg(QLatin1String(USER_COLUMNS)));
    q.addBindValue(id);
    if (!q.exec() || !q.next()) {
        last_error_ = q.lastError().text();
        return std::nullopt;
    }
    return user_from(q);
}

// An empty list can mean no accounts, an unknown shop or a failed query. New ids only grow, so
// sorting by id gives the order of creation.
QList<UserRecord> VendorStore::users_of_shop(int shop_id) {
    QList<UserRecord> out;
    QSqlQuery q(QSqlDatabase::database(connection_));
    q.prepare(QStringLiteral("SELECT %1 FROM users WHERE shop_id = ? ORDER BY id")
                  .arg(QLatin1String(USER_COLUMNS)));
    q.addBindValue(shop_id);
    if (!q.exec()) {
        last_error_ = q.lastError().text();
        return out;
    }
    while (q.next())
        out.append(user_from(q));
    return out;
}

bool VendorStore::delete_user(int id) {
    QSqlQuery q(QSqlDatabase::database(connection_));
    q.prepare(QStringLiteral("DELETE FROM users WHERE id = ?"));
    q.addBindValue(id);
    if (!q.exec()) {
        last_error_ = q.lastError().text();
        return false;
    }
    // An unknown id gives false and leaves last_error_ as it was.
    return q.numRowsAffected() == 1;
}

bool VendorStore::delete_shop(int id) {
    QSqlQuery q(QSqlDatabase::database(connection_));
    q.prepare(QStringLiteral("DELETE FROM shops WHERE id = ?"));
    q.addBindValue(id);
    if (!q.exec()) {
        last_error_ = q.lastError().text();
        return false;
    }
    // Counts the shops row alone: accounts removed by the cascade are not included, so a shop with
    // 5 accounts still gives 1.
    return q.numRowsAffected() == 1;
}

bool VendorStore::update_role(int id, const QString& role) {
    QSqlQuery q(QSqlDatabase::database(connection_));
    q.prepare(QStringLiteral("UPDATE users SET role = ? WHERE id = ?"));
    q.addBindValue(role);
    q.addBindValue(id);
    if (!q.exec()) {
        last_error_ = q.lastError().text();
        return false;
    }
    // SQLite counts matched rows, so setting the role an account already has still returns true. A
    // role the schema's CHECK refuses fails in exec() above.
    return q.numRowsAffected() == 1;
}
