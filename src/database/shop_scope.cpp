#include "database/shop_scope.h"

namespace shop_scope {

bool is_scoped(const QString& table) {
    return table == QLatin1String("products") || table == QLatin1String("sales") ||
           table == QLatin1String("sale_items");
}

int stamp(int shop_id) {
    // 1 is also the column default, so it stands for "not set" as much as 0 does.
    return (shop_id == 0 || shop_id == 1) ? db_manager.current_shop_id() : shop_id;
}

qint64 insert(Session& s, const QString& table, const QStringList& columns, QVariantList& values) {
    Q_ASSERT(columns.size() == values.size());
    if (is_scoped(table)) {
        const qsizetype at = columns.indexOf(QStringLiteral("shop_id"));
        if (at >= 0) {
            values[at] = stamp(values[at].isNull() ? 0 : values[at].toInt());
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
    if (rows.isEmpty()) return;
    const qsizetype at = is_scoped(table) ? columns.indexOf(QStringLiteral("shop_id")) : -1;
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    const QString tuple = QStringLiteral("(%1)").arg(marks.join(QStringLiteral(", ")));
    QStringList tuples;
    QVariantList binds;
    for (QVariantList& values : rows) {
        Q_ASSERT(columns.size() == values.size());
        if (at >= 0) values[at] = stamp(values[at].isNull() ? 0 : values[at].toInt());
        tuples << tuple;
        binds << values;
    }
    s.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
               .arg(table, columns.join(QStringLiteral(", ")), tuples.join(QStringLiteral(", "))),
           binds);
}

QSqlQuery select(Session& s, const QString& table, const QString& columns, const QString& where,
                 const QVariantList& binds, const QString& tail) {
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE ").arg(columns, table);
    if (!where.isEmpty()) sql += QStringLiteral("(%1) AND ").arg(where);
    sql += QStringLiteral("%1.shop_id = ?").arg(table);
    if (!tail.isEmpty()) sql += QLatin1Char(' ') + tail;
    QVariantList all = binds;
    all << db_manager.current_shop_id();
    return s.exec(sql, all);
}

QSqlQuery select_related(Session& s, const QString& table, const QString& columns,
                         const QString& where, const QVariantList& binds, const QString& tail) {
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(columns, table, where);
    if (!tail.isEmpty()) sql += QLatin1Char(' ') + tail;
    return s.exec(sql, binds);
}

} // namespace shop_scope
