#pragma once

#include "database/db_connection.h"
#include "database/row_io.h"

#include <QStringList>
#include <QVariantList>
#include <QVector>

// The two shop-scope rules, in the one place through which every insert and every read of
// `products`, `sales` and `sale_items` goes. Both read, when they run, the active shop
// (db_manager.current_shop_id()) and the shop of the session they run on (Session::shop_id()).
// A session normally works for the active shop. One whose shop is another reads none of these
// rows (each read must match both shops) and may insert none: a row stamped with the active
// shop would land in a shop its page does not show, one with the page's shop in a shop the
// login did not open.
namespace shop_scope {

// True for `products`, `sales` and `sale_items`.
bool is_scoped(const QString& table);

// Rule 1: a new row whose shop_id is unset (0) or 1 takes the session's shop; any other
// stays. Throws DatabaseError when the session's shop is not the active shop.
int stamp(const Session& s, int shop_id);

// Inserts one row of any table and returns its new id. For a scoped table the value of the
// "shop_id" column is stamped by rule 1 first (and written back into `values`); any other
// table keeps the shop_id it is given.
qint64 insert(Session& s, const QString& table, const QStringList& columns, QVariantList& values);

// The same for many rows in one statement (ids are not returned). Every row is stamped.
void insert_rows(Session& s, const QString& table, const QStringList& columns,
                 QVector<QVariantList>& rows);

// Inserts one row from its mapping as insert() does, then sets row.id and row.shop_id to
// what was stored (defaults filled in by rows::insert_values stay in the row too). A text
// too long for its column throws DatabaseError first (rows::require_lengths).
template <class Row> qint64 insert_row(Session& s, Row& row) {
    rows::require_lengths(row);
    const QStringList columns = rows::insert_columns<Row>();
    QVariantList values = rows::insert_values(row, s.is_mysql());
    row.id = insert(s, QString::fromLatin1(rows::table_of<Row>().name), columns, values);
    row.shop_id = values.at(columns.indexOf(QStringLiteral("shop_id"))).toInt();
    return row.id;
}

// Many rows in one statement, as insert_rows().
template <class Row> void insert_row_batch(Session& s, QVector<Row>& batch) {
    for (const Row& row : batch)
        rows::require_lengths(row);
    QVector<QVariantList> values;
    for (Row& row : batch)
        values.push_back(rows::insert_values(row, s.is_mysql()));
    insert_rows(s, QString::fromLatin1(rows::table_of<Row>().name), rows::insert_columns<Row>(),
                values);
}

// One joined table of a Query: "[LEFT] JOIN table alias ON (on) AND alias.shop_id = ?".
struct Join {
    QString table;
    QString alias;           // empty: the table's own name qualifies its columns
    QString on;              // the join condition, with ? for `binds`
    QVariantList binds = {}; // values for the ? in `on`
    bool left = false;       // LEFT JOIN; the shop filter sits in ON, so unmatched rows stay
};

// A SELECT over a base table and any number of joins. Rule 2 is applied to EVERY scoped
// table in it (products, sales, sale_items): the base table gets "alias.shop_id = ?" in its
// WHERE, each scoped join the same in its ON, with the active shop (and, when the session
// works for another shop, "AND alias.shop_id = ?" with that one too). The statement is
//
//   SELECT columns FROM table alias [joins] WHERE (where) AND alias.shop_id = ? tail
//
// with the ? bound in that order: each join's binds (then its shop), `binds`, the base
// shop, `tail_binds`. Only bound values reach SQL; the texts are the caller's fixed SQL.
//
// Example, sold quantity and turnover per category of the active shop since a date:
//
//   shop_scope::Query q;
//   q.table = "sale_items";  q.alias = "i";
//   q.joins = {{"sales", "s", "s.id = i.sale_id"},
//              {"products", "p", "p.id = i.product_id"}};
//   q.columns = "p.category, SUM(i.quantity) AS pieces, "
//               "SUM(i.quantity * i.snapshot_price_per_unit) AS turnover";
//   q.where = "s.date >= ?";  q.binds = {since};
//   q.tail = "GROUP BY p.category ORDER BY p.category";
//   QSqlQuery rows = shop_scope::select(session, q);
//
// Whole rows come back through rows::select_list<Row>("p") and rows::Reader<Row>(query, "p"),
// or select_rows<Row>() for rows of the base table.
struct Query {
    QString table;
    QString alias = {}; // empty: the table's own name qualifies its columns
    QString columns = {};
    QVector<Join> joins = {};
    QString where = {}; // may be empty
    QVariantList binds = {};
    QString tail = {}; // GROUP BY / HAVING / ORDER BY / LIMIT / FOR UPDATE
    QVariantList tail_binds = {};
};

QSqlQuery select(Session& s, const Query& query);

// The one-table form: SELECT columns FROM table WHERE (where) AND table.shop_id = ? tail.
QSqlQuery select(Session& s, const QString& table, const QString& columns,
                 const QString& where = {}, const QVariantList& binds = {},
                 const QString& tail = {});

// Loads of related rows (the items of a sale, the product of an item): never filtered.
QSqlQuery select_related(Session& s, const Query& query);
QSqlQuery select_related(Session& s, const QString& table, const QString& columns,
                         const QString& where, const QVariantList& binds, const QString& tail = {});

namespace detail {
// Fills in query.table and query.columns from Row's mapping; returns the alias the columns
// are labelled with (none for a one-table query).
template <class Row> QString use_mapping(Query& query) {
    query.table = QString::fromLatin1(rows::table_of<Row>().name);
    const QString alias =
        query.joins.isEmpty() ? QString() : (query.alias.isEmpty() ? query.table : query.alias);
    query.columns = rows::select_list<Row>(alias);
    return alias;
}
} // namespace detail

// Rows of Row's table through select(); query.table and query.columns come from the mapping.
template <class Row> QVector<Row> select_rows(Session& s, Query query) {
    const QString alias = detail::use_mapping<Row>(query);
    return rows::read_all<Row>(select(s, query), alias);
}

// The first of them, if any.
template <class Row> std::optional<Row> select_first(Session& s, Query query) {
    const QString alias = detail::use_mapping<Row>(query);
    return rows::read_first<Row>(select(s, query), alias);
}

// Related rows of Row's table through select_related() (not filtered).
template <class Row> QVector<Row> related_rows(Session& s, Query query) {
    const QString alias = detail::use_mapping<Row>(query);
    return rows::read_all<Row>(select_related(s, query), alias);
}

} // namespace shop_scope
