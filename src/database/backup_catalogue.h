#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>

// What a backup needs to know of a database, read from the database's own catalogue (never
// from a list of the program's tables), so that tables added later are backed up as well.
// Every function throws DatabaseError when the catalogue cannot be read.
namespace backup_catalogue {

// The column that names a row's shop.
inline constexpr const char* SHOP_COLUMN = "shop_id";
// The table in which a SQLite backup records when it was taken; never part of the shop's data.
inline constexpr const char* INFO_TABLE = "velmora_backup_info";

// How one table's rows belong to a shop: `filter` is a condition on the table's own columns
// that holds for the rows of the shop ("shop_id = 3", or for a table keyed through another
// one "customer_id IN (SELECT id FROM customers WHERE shop_id = 3)"); empty for a table that
// belongs to no shop, whose rows are all kept.
struct ShopFilter {
    QString table;
    QString filter;
};

// The tables proper (no views, no SQLite internals, not INFO_TABLE).
QStringList base_tables(QSqlDatabase db);

// Tables and views: a database for a restore must have none.
QStringList objects(QSqlDatabase db);

// For every base table, its rows of `shop_id`.
QVector<ShopFilter> shop_filters(QSqlDatabase db, int shop_id);

// Drops every view and table (and so their triggers), to leave a database as empty as
// before a restore that failed. Never throws; returns the first failure's text.
QString drop_everything(QSqlDatabase db);

// The bytes the tables take on MariaDB, an estimate of a dump's size.
qint64 mysql_data_bytes(QSqlDatabase db);

} // namespace backup_catalogue
