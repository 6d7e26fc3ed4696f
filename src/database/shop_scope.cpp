/*
 * Builds the SQL for inserts and reads and ties scoped tables to a shop. Inserts pass the shop_id
 * of a scoped row through stamp(), which throws before the statement runs if the session and the
 * login disagree on the shop. Reads meet in run_select(), which assembles text and bound values
 * side by side; its flag decides whether shop_condition() is added. Placeholders are positional,
 * so each piece of SQL must be appended in the same order as its values.
 */
#include "database/shop_scope.h"

namespace shop_scope {

bool is_scoped(const QString& table) {
    return table == QLatin1String("products") || table == QLatin1String("sales") ||
           table == QLatin1String("sale_items");
}

// The shops are compared first, so even an explicit shop_id is refused when they differ. With both
// at 3, a shop_id of 0 or 1 becomes 3, while 5 stays 5.
int stamp(const Session& s, int shop_id) {
    const int own = s.shop_id();
    const int active = db_manager.current_shop_id();
    if (own != active)
        throw DatabaseError(QStringLiteral("Bu oturumun dükkânı (%1) girişte açılan dükkân (%2) "
                                           "değil; kayıt yapılmadı.")
                                .arg(own)
                                .arg(active));
    // 1 is also the column default, so it stands for "not set" as much as 0 does.
    return (shop_id == 0 || shop_id == 1) ? own : shop_id;
}

namespace {

// Rule 2's condition on one scoped table, with its values appended to `binds`.
QString shop_condition(const Session& s, const QString& qualifier, QVariantList& binds) {
    const int active = db_manager.current_shop_id();
    binds << active;
    QString condition = QStringLiteral("%1.shop_id = ?").arg(qualifier);
    // With active shop 3 and a session of shop 2 this asks for shop_id = 3 AND shop_id = 2, which
    // no row meets. The second value is appended after the first, matching the order of the two
    // marks.
    if (s.shop_id() != active) {
        // Both must hold, so a session of another shop reads nothing.
        condition += QStringLiteral(" AND %1.shop_id = ?").arg(qualifier);
        binds << s.shop_id();
    }
    return condition;
}

} // namespace

qint64 insert(Session& s, const QString& table, const QStringList& columns, QVariantList& values) {
    Q_ASSERT(columns.size() == values.size());
    if (is_scoped(table)) {
        const qsizetype at = columns.indexOf(QStringLiteral("shop_id"));
        if (at >= 0) {
            // A null value counts as 0 and so takes the session's shop. Writing into `values` is
            // what lets insert_row() copy the stored shop back into its row.
            values[at] = stamp(s, values[at].isNull() ? 0 : values[at].toInt());
        }
    }
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    QSqlQuery q = s.exec(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
        values);
    return q.lastInsertId().toLongLong();
}

void insert_rows(Session& s, const QString& table, const QStringList& columns,
                 QVector<QVariantList>& rows) {
    // Without rows the statement would end after VALUES, which is not valid SQL.
    if (rows.isEmpty()) return;
    // The column is looked up once for the batch; -1 leaves the rows' values as given.
    const qsizetype at = is_scoped(table) ? columns.indexOf(QStringLiteral("shop_id")) : -1;
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    const QString tuple = QStringLiteral("(%1)").arg(marks.join(QStringLiteral(", ")));
    QStringList tuples;
    QVariantList binds;
    for (QVariantList& values : rows) {
        Q_ASSERT(columns.size() == values.size());
        // Stamping happens while the statement is still being built, so a throw here leaves the
        // whole batch unwritten.
        if (at >= 0) values[at] = stamp(s, values[at].isNull() ? 0 : values[at].toInt());
        tuples << tuple;
        // Appends the row's values one by one to the flat list: 3 rows of 4 columns give three
        // tuples and 12 bound values.
        binds << values;
    }
    s.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
               .arg(table, columns.join(QStringLiteral(", ")), tuples.join(QStringLiteral(", "))),
           binds);
}

namespace {

QSqlQuery run_select(Session& s, const Query& query, bool filtered) {
    const auto qualifier = [](const QString& table, const QString& alias) {
        return alias.isEmpty() ? table : alias;
    };
    const auto from = [](const QString& table, const QString& alias) {
        return alias.isEmpty() ? table : table + QLatin1Char(' ') + alias;
    };
    QString sql =
        QStringLiteral("SELECT %1 FROM %2").arg(query.columns, from(query.table, query.alias));
    QVariantList binds;
    for (const Join& j : query.joins) {
        // The parentheses keep an OR inside `on` from taking in the shop condition that follows
        // it.
        sql += QStringLiteral(" %1 %2 ON (%3)")
                   .arg(j.left ? QStringLiteral("LEFT JOIN") : QStringLiteral("JOIN"),
                        from(j.table, j.alias), j.on);
        // The join's own values go in before shop_condition() appends the shop, because the marks
        // of `on` stand first in the text.
        binds << j.binds;
        if (filtered && is_scoped(j.table))
            sql += QStringLiteral(" AND ") + shop_condition(s, qualifier(j.table, j.alias), binds);
    }
    QStringList conditions;
    if (!query.where.isEmpty()) conditions << QStringLiteral("(%1)").arg(query.where);
    // Bound even when `where` is empty, so the number of values must match its marks. The base
    // table's shop follows, as its condition is joined on last.
    binds << query.binds;
    if (filtered && is_scoped(query.table))
        conditions << shop_condition(s, qualifier(query.table, query.alias), binds);
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    if (!query.tail.isEmpty()) sql += QLatin1Char(' ') + query.tail;
    binds << query.tail_binds;
    return s.exec(sql, binds);
}

} // namespace

QSqlQuery select(Session& s, const Query& query) {
    return run_select(s, query, true);
}

QSqlQuery select(Session& s, const QString& table, const QString& columns, const QString& where,
                 const QVariantList& binds, const QString& tail) {
    return select(
        s, Query{.table = table, .columns = columns, .where = where, .binds = binds, .tail = tail});
}

// The caller's own conditions are the only limit on what comes back, so a related load that must
// stay within one shop has to name shop_id in `where`.
QSqlQuery select_related(Session& s, const Query& query) {
    return run_select(s, query, false);
}

QSqlQuery select_related(Session& s, const QString& table, const QString& columns,
                         const QString& where, const QVariantList& binds, const QString& tail) {
    return select_related(
        s, Query{.table = table, .columns = columns, .where = where, .binds = binds, .tail = tail});
}

} // namespace shop_scope
