/*
 * Reads a database's tables, views and foreign keys from its catalogue, with separate queries for
 * MariaDB and SQLite, and derives from them what a backup or restore needs. For the shop filters,
 * foreign keys are followed from a table without a shop column until one that has it is reached,
 * and the path becomes nested subqueries. The same listing of objects drives the emptying of a
 * database. A failed catalogue query surfaces as DatabaseError, which drop_everything turns into
 * returned text. Nothing is kept between calls, so a result describes the schema as it was when
 * read.
 */
#include "database/backup_catalogue.h"

#include "database/database_error.h"

#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace backup_catalogue {

namespace {

bool is_mysql(const QSqlDatabase& db) {
    return db.driverName() == QLatin1String("QMYSQL");
}

// Identifiers cannot be bound as parameters, so the driver escapes them before they go into SQL
// text.
QString quoted(const QSqlDatabase& db, const QString& name) {
    return db.driver()->escapeIdentifier(name, QSqlDriver::TableName);
}

// Forward-only because callers read each result once from first row to last. Passing the database
// by value copies a handle to the same connection.
QSqlQuery run(QSqlDatabase db, const QString& sql) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(sql)) throw DatabaseError::from_sql_error(q.lastError(), is_mysql(db));
    return q;
}

struct Entry {
    QString name;
    bool view = false;
};

// The order is by name, not by dependency, so a child table may come before its parent. The result
// is read to its end first, so drop_everything can drop objects while it walks the list.
QVector<Entry> entries(QSqlDatabase db) {
    QVector<Entry> out;
    QSqlQuery q =
        run(db, is_mysql(db) ? QStringLiteral("SELECT TABLE_NAME, TABLE_TYPE = 'VIEW' FROM "
                                              "information_schema.TABLES WHERE TABLE_SCHEMA = "
                                              "DATABASE() ORDER BY TABLE_NAME")
                             : QStringLiteral("SELECT name, type = 'view' FROM sqlite_master "
                                              "WHERE type IN ('table', 'view') AND name NOT "
                                              "LIKE 'sqlite_%' ORDER BY name"));
    while (q.next()) {
        const QString name = q.value(0).toString();
        if (name == QLatin1String(INFO_TABLE)) continue;
        out.push_back({name, q.value(1).toBool()});
    }
    return out;
}

struct ForeignKey {
    QString column;
    QString parent;
    QString parent_column;
};

// Each table's foreign keys (single-column ones) and whether it has a shop column.
struct Links {
    QHash<QString, QVector<ForeignKey>> keys;
    QHash<QString, bool> has_shop;
};

Links links(QSqlDatabase db, const QStringList& tables) {
    Links out;
    const QString shop = QLatin1String(SHOP_COLUMN);
    if (is_mysql(db)) {
        QSqlQuery q = run(db, QStringLiteral("SELECT TABLE_NAME FROM information_schema.COLUMNS "
                                             "WHERE TABLE_SCHEMA = DATABASE() AND COLUMN_NAME = "
                                             "'%1'")
                                  .arg(shop));
        while (q.next())
            out.has_shop[q.value(0).toString()] = true;
        q = run(db, QStringLiteral("SELECT TABLE_NAME, COLUMN_NAME, REFERENCED_TABLE_NAME, "
                                   "REFERENCED_COLUMN_NAME FROM "
                                   "information_schema.KEY_COLUMN_USAGE WHERE TABLE_SCHEMA = "
                                   "DATABASE() AND REFERENCED_TABLE_NAME IS NOT NULL ORDER BY "
                                   "TABLE_NAME, CONSTRAINT_NAME, ORDINAL_POSITION"));
        while (q.next())
            out.keys[q.value(0).toString()].push_back(
                {q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
        return out;
    }
    for (const QString& table : tables) {
        QSqlQuery q = run(db, QStringLiteral("PRAGMA table_info(%1)").arg(quoted(db, table)));
        while (q.next())
            if (q.value(1).toString() == shop) out.has_shop[table] = true;
        // id, seq, table, from, to, ...
        q = run(db, QStringLiteral("PRAGMA foreign_key_list(%1)").arg(quoted(db, table)));
        // A null parent column means the key was declared without one and refers to the parent's
        // primary key, which is taken to be `id`.
        while (q.next())
            out.keys[table].push_back(
                {q.value(3).toString(), q.value(2).toString(),
                 q.value(4).isNull() ? QStringLiteral("id") : q.value(4).toString()});
    }
    return out;
}

// The condition for `table`, through at most a few foreign keys; empty when no path leads
// to a table with a shop column.
QString filter_of(QSqlDatabase db, const Links& links, const QString& table, int shop_id,
                  int depth) {
    // Tested before the depth limit, so a shop column four keys away is still found. This ends the
    // recursion, and each level above wraps the condition once.
    if (links.has_shop.value(table))
        return QStringLiteral("%1 = %2").arg(quoted(db, QLatin1String(SHOP_COLUMN))).arg(shop_id);
    // The limit also ends the walk when tables refer to each other in a circle.
    if (depth >= 4) return {};
    // The first key with a path wins. If a.b_id refers to b.id, b.c_id to c.id and c has the shop
    // column, shop 3 gives for a: b_id IN (SELECT id FROM b WHERE c_id IN (SELECT id FROM c WHERE
    // shop_id = 3)).
    for (const ForeignKey& key : links.keys.value(table)) {
        if (key.parent == table) continue;
        const QString parent = filter_of(db, links, key.parent, shop_id, depth + 1);
        if (parent.isEmpty()) continue;
        return QStringLiteral("%1 IN (SELECT %2 FROM %3 WHERE %4)")
            .arg(quoted(db, key.column), quoted(db, key.parent_column), quoted(db, key.parent),
                 parent);
    }
    return {};
}

} // namespace

QStringList base_tables(QSqlDatabase db) {
    QStringList out;
    for (const Entry& e : entries(db))
        if (!e.view) out << e.name;
    return out;
}

QStringList objects(QSqlDatabase db) {
    QStringList out;
    for (const Entry& e : entries(db))
        out << e.name;
    return out;
}

QVector<ShopFilter> shop_filters(QSqlDatabase db, int shop_id) {
    const QStringList tables = base_tables(db);
    const Links l = links(db, tables);
    QVector<ShopFilter> out;
    for (const QString& table : tables)
        out.push_back({table, filter_of(db, l, table, shop_id, 0)});
    return out;
}

QString drop_everything(QSqlDatabase db) {
    QString failure;
    try {
        const bool mysql = is_mysql(db);
        // Checks go off because the drops run in name order, and a parent may go before the tables
        // that refer to it.
        if (mysql)
            run(db, QStringLiteral("SET FOREIGN_KEY_CHECKS = 0"));
        else
            run(db, QStringLiteral("PRAGMA foreign_keys = OFF"));
        for (const Entry& e : entries(db)) {
            QSqlQuery q(db);
            const QString sql = QStringLiteral("DROP %1 IF EXISTS %2")
                                    .arg(e.view ? QStringLiteral("VIEW") : QStringLiteral("TABLE"),
                                         quoted(db, e.name));
            // A failed drop does not end the loop: the remaining objects are still tried, and the
            // first failure's text is the one reported.
            if (!q.exec(sql) && failure.isEmpty()) failure = q.lastError().text();
        }
        if (mysql) run(db, QStringLiteral("SET FOREIGN_KEY_CHECKS = 1"));
    } catch (const DatabaseError& e) {
        if (failure.isEmpty()) failure = e.text();
    }
    return failure;
}

qint64 mysql_data_bytes(QSqlDatabase db) {
    // SUM over no tables is NULL, hence the COALESCE to 0. DATA_LENGTH leaves out secondary
    // indexes, which a dump does not hold as data.
    QSqlQuery q = run(db, QStringLiteral("SELECT COALESCE(SUM(DATA_LENGTH), 0) FROM "
                                         "information_schema.TABLES WHERE TABLE_SCHEMA = "
                                         "DATABASE() AND TABLE_TYPE = 'BASE TABLE'"));
    return q.next() ? q.value(0).toLongLong() : 0;
}

} // namespace backup_catalogue
