#pragma once

#include "database/db_connection.h"

#include <QStringList>
#include <QVariantList>
#include <QVector>

// The two shop-scope rules, in the one place through which every insert and every read of
// `products`, `sales` and `sale_items` goes. Both read db_manager.current_shop_id() when
// they run.
namespace shop_scope {

// True for `products`, `sales` and `sale_items`.
bool is_scoped(const QString& table);

// Rule 1: a new row whose shop_id is unset (0) or 1 takes the active shop; any other stays.
int stamp(int shop_id);

// Inserts one row and returns its new id. For a scoped table the value of the "shop_id"
// column is stamped by rule 1 first (and written back into `values`).
qint64 insert(Session& s, const QString& table, const QStringList& columns, QVariantList& values);

// The same for many rows in one statement (ids are not returned). Every row is stamped.
void insert_rows(Session& s, const QString& table, const QStringList& columns,
                 QVector<QVariantList>& rows);

// Rule 2: SELECT columns FROM table WHERE (where) AND table.shop_id = <active shop> tail.
// `where` may be empty; `tail` holds ORDER BY / LIMIT / FOR UPDATE.
QSqlQuery select(Session& s, const QString& table, const QString& columns,
                 const QString& where = {}, const QVariantList& binds = {},
                 const QString& tail = {});

// Loads of related rows (the items of a sale, the product of an item): never filtered.
QSqlQuery select_related(Session& s, const QString& table, const QString& columns,
                         const QString& where, const QVariantList& binds, const QString& tail = {});

} // namespace shop_scope
