#include "database/customer_search_keys.h"

#include "models/schema.h"
#include "models/turkish_fold.h"

#include <QVector>

namespace customer_search_keys {

namespace {

// Rows per REPLACE statement, far below both databases' limits on bound values.
constexpr int ROWS_PER_STATEMENT = 200;

QString create_sql(bool mysql) {
    // The text columns are as long as any name an older file may hold; MariaDB compares them
    // byte for byte, as SQLite does.
    QString sql = QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (\n"
                                 "    customer_id INTEGER NOT NULL,\n"
                                 "    shop_id INTEGER NOT NULL,\n"
                                 "    full_name VARCHAR(255) NOT NULL,\n"
                                 "    search_key VARCHAR(255) NOT NULL,\n"
                                 "    PRIMARY KEY (customer_id)\n"
                                 ")")
                      .arg(QLatin1String(TABLE));
    if (mysql)
        sql += QStringLiteral(" ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=") +
               QLatin1String(schema::MYSQL_COLLATION);
    return sql;
}

void replace_rows(Session& s, const QVector<QVariantList>& rows) {
    for (qsizetype from = 0; from < rows.size(); from += ROWS_PER_STATEMENT) {
        const qsizetype to = std::min<qsizetype>(rows.size(), from + ROWS_PER_STATEMENT);
        QStringList tuples;
        QVariantList binds;
        for (qsizetype i = from; i < to; ++i) {
            tuples << QStringLiteral("(?, ?, ?, ?)");
            binds << rows[i];
        }
        // REPLACE is understood by both databases; an id that SQLite hands out again after a
        // deletion by an older program simply takes over the stale key.
        s.exec(QStringLiteral("REPLACE INTO %1 (customer_id, shop_id, full_name, search_key) "
                              "VALUES %2")
                   .arg(QLatin1String(TABLE), tuples.join(QStringLiteral(", "))),
               binds);
    }
}

QVariantList key_row(qint64 customer_id, int shop_id, const QString& full_name) {
    return {customer_id, shop_id, full_name, fold_for_search(full_name)};
}

} // namespace

void create_and_refresh(Session& s) {
    s.exec(create_sql(s.is_mysql()));
    s.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_%1_shop_key ON %1 (shop_id, search_key)")
               .arg(QLatin1String(TABLE)));
    Transaction t(s);
    refresh(s);
    t.commit();
}

void refresh(Session& s) {
    // Names compare as bytes: a customers table of an older server may carry another
    // collation than the key table.
    const QString bytes =
        s.is_mysql() ? QStringLiteral("CAST(%1 AS BINARY)") : QStringLiteral("CAST(%1 AS BLOB)");
    QSqlQuery q = s.exec(
        QStringLiteral("SELECT c.id, c.shop_id, COALESCE(c.full_name, '') FROM customers c "
                       "LEFT JOIN %1 k ON k.customer_id = c.id WHERE k.customer_id IS NULL OR "
                       "k.shop_id <> c.shop_id OR %2 <> %3")
            .arg(QLatin1String(TABLE), bytes.arg(QStringLiteral("k.full_name")),
                 bytes.arg(QStringLiteral("COALESCE(c.full_name, '')"))));
    QVector<QVariantList> rows;
    while (q.next())
        rows << key_row(q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toString());
    q = QSqlQuery();
    replace_rows(s, rows);
    s.exec(QStringLiteral("DELETE FROM %1 WHERE NOT EXISTS (SELECT 1 FROM customers c WHERE "
                          "c.id = %1.customer_id)")
               .arg(QLatin1String(TABLE)));
}

void write(Session& s, qint64 customer_id, int shop_id, const QString& full_name) {
    replace_rows(s, {key_row(customer_id, shop_id, full_name)});
}

void remove(Session& s, qint64 customer_id) {
    s.exec(QStringLiteral("DELETE FROM %1 WHERE customer_id = ?").arg(QLatin1String(TABLE)),
           {customer_id});
}

} // namespace customer_search_keys
