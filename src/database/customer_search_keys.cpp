#include "database/customer_search_keys.h"

#include "database/schema_views.h"
#include "models/console.h"
#include "models/schema.h"
#include "models/turkish_fold.h"

#include <QVector>

namespace customer_search_keys {

namespace {

// Rows per REPLACE statement, far below both databases' limits on bound values.
constexpr int ROWS_PER_STATEMENT = 200;

const char INSERT_TRIGGER[] = "customer_search_insert";
const char UPDATE_TRIGGER[] = "customer_search_update";
const char DELETE_TRIGGER[] = "customer_search_delete";

QString table_options(bool mysql) {
    return mysql ? QStringLiteral(" ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=") +
                       QLatin1String(schema::MYSQL_COLLATION)
                 : QString();
}

QString create_sql(bool mysql) {
    // The text columns are as long as any name an older file may hold; MariaDB compares them
    // byte for byte, as SQLite does.
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (\n"
                          "    customer_id INTEGER NOT NULL,\n"
                          "    shop_id INTEGER NOT NULL,\n"
                          "    full_name VARCHAR(255) NOT NULL,\n"
                          "    search_key VARCHAR(255) NOT NULL,\n"
                          "    PRIMARY KEY (customer_id)\n"
                          ")")
               .arg(QLatin1String(TABLE)) +
           table_options(mysql);
}

QString create_pending_sql(bool mysql) {
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (customer_id INTEGER NOT NULL, "
                          "PRIMARY KEY (customer_id))")
               .arg(QLatin1String(PENDING_TABLE)) +
           table_options(mysql);
}

// The triggers list a customer whenever its name or shop may have changed; a balance update
// lists nothing. The deletion takes the key along, so an id SQLite hands out again starts
// without one.
QStringList trigger_sql(bool mysql) {
    const QString pending = QLatin1String(PENDING_TABLE);
    const QString list_new =
        QStringLiteral("REPLACE INTO %1 (customer_id) VALUES (NEW.id)").arg(pending);
    const QString forget = QStringLiteral("DELETE FROM %1 WHERE customer_id = OLD.id; DELETE "
                                          "FROM %2 WHERE customer_id = OLD.id;")
                               .arg(QLatin1String(TABLE), pending);
    if (mysql)
        return {
            QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER INSERT ON customers FOR EACH "
                           "ROW %2")
                .arg(QLatin1String(INSERT_TRIGGER), list_new),
            QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER UPDATE ON customers FOR EACH "
                           "ROW BEGIN IF NOT (BINARY NEW.full_name <=> BINARY OLD.full_name) OR "
                           "NEW.shop_id <> OLD.shop_id OR NEW.id <> OLD.id THEN %2; END IF; END")
                .arg(QLatin1String(UPDATE_TRIGGER), list_new),
            QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER DELETE ON customers FOR EACH "
                           "ROW BEGIN %2 END")
                .arg(QLatin1String(DELETE_TRIGGER), forget),
        };
    return {
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER INSERT ON customers BEGIN %2; END")
            .arg(QLatin1String(INSERT_TRIGGER), list_new),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER UPDATE OF id, shop_id, full_name ON "
                       "customers BEGIN %2; END")
            .arg(QLatin1String(UPDATE_TRIGGER), list_new),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER DELETE ON customers BEGIN %2 END")
            .arg(QLatin1String(DELETE_TRIGGER), forget),
    };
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

// Takes the customers off the pending list, once their keys are written.
void unlist(Session& s, const QVariantList& ids) {
    for (qsizetype from = 0; from < ids.size(); from += ROWS_PER_STATEMENT) {
        const QVariantList chunk = ids.mid(from, ROWS_PER_STATEMENT);
        QStringList marks;
        for (qsizetype i = 0; i < chunk.size(); ++i)
            marks << QStringLiteral("?");
        s.exec(QStringLiteral("DELETE FROM %1 WHERE customer_id IN (%2)")
                   .arg(QLatin1String(PENDING_TABLE), marks.join(QStringLiteral(", "))),
               chunk);
    }
}

QVariantList key_row(qint64 customer_id, int shop_id, const QString& full_name) {
    return {customer_id, shop_id, full_name, fold_for_search(full_name)};
}

} // namespace

QString outdated_condition(bool mysql) {
    // Names compare as bytes: a customers table of an older server may carry another
    // collation than the key table.
    const QString bytes =
        mysql ? QStringLiteral("CAST(%1 AS BINARY)") : QStringLiteral("CAST(%1 AS BLOB)");
    return QStringLiteral("(k.customer_id IS NULL OR k.shop_id <> c.shop_id OR %1 <> %2)")
        .arg(bytes.arg(QStringLiteral("k.full_name")),
             bytes.arg(QStringLiteral("COALESCE(c.full_name, '')")));
}

void create_and_refresh(Session& s) {
    const bool mysql = s.is_mysql();
    if (schema_views::is_view(s, QLatin1String(TABLE))) {
        // The tables and the triggers are the admin's, on the shared tables behind the views.
        Transaction t(s);
        refresh(s);
        t.commit();
        return;
    }
    s.exec(create_sql(mysql));
    s.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_%1_shop_key ON %1 (shop_id, search_key)")
               .arg(QLatin1String(TABLE)));
    // The paged list walks a shop's keys in name order and compares each key in the index.
    s.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_%1_shop_name ON %1 (shop_id, full_name, "
                          "customer_id, search_key)")
               .arg(QLatin1String(TABLE)));
    s.exec(create_pending_sql(mysql));
    for (const QString& sql : trigger_sql(mysql)) {
        try {
            s.exec(sql);
        } catch (const DatabaseError& e) {
            // Searches then compare every name with its key: slower, just as complete.
            console_print(QStringLiteral("Customer search triggers not created: %1").arg(e.text()));
            break;
        }
    }
    Transaction t(s);
    refresh(s);
    t.commit();
}

void refresh(Session& s) {
    QSqlQuery q =
        s.exec(QStringLiteral("SELECT c.id, c.shop_id, COALESCE(c.full_name, '') FROM customers c "
                              "LEFT JOIN %1 k ON k.customer_id = c.id WHERE %2 OR c.id IN (SELECT "
                              "customer_id FROM %3)")
                   .arg(QLatin1String(TABLE), outdated_condition(s.is_mysql()),
                        QLatin1String(PENDING_TABLE)));
    QVector<QVariantList> rows;
    QVariantList ids;
    while (q.next()) {
        rows << key_row(q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toString());
        ids << q.value(0);
    }
    q = QSqlQuery();
    replace_rows(s, rows);
    // Only the customers just keyed: one listed meanwhile by another desk stays listed.
    unlist(s, ids);
    s.exec(QStringLiteral("DELETE FROM %1 WHERE NOT EXISTS (SELECT 1 FROM customers c WHERE "
                          "c.id = %1.customer_id)")
               .arg(QLatin1String(TABLE)));
    s.exec(QStringLiteral("DELETE FROM %1 WHERE NOT EXISTS (SELECT 1 FROM customers c WHERE "
                          "c.id = %1.customer_id)")
               .arg(QLatin1String(PENDING_TABLE)));
}

bool changes_are_listed(Session& s) {
    const QVariantList names = {QLatin1String(INSERT_TRIGGER), QLatin1String(UPDATE_TRIGGER),
                                QLatin1String(DELETE_TRIGGER)};
    QSqlQuery q =
        s.is_mysql()
            ? s.exec(QStringLiteral("SELECT COUNT(*) FROM information_schema.TRIGGERS WHERE "
                                    "TRIGGER_SCHEMA = DATABASE() AND EVENT_OBJECT_TABLE = "
                                    "'customers' AND TRIGGER_NAME IN (?, ?, ?)"),
                     names)
            : s.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' "
                                    "AND tbl_name = 'customers' AND name IN (?, ?, ?)"),
                     names);
    if (q.next() && q.value(0).toInt() == names.size()) return true;
    // A shop on views cannot see the triggers on the shared table behind `customers`; the
    // provisioning makes no views without them.
    q = QSqlQuery();
    return schema_views::is_view(s, QStringLiteral("customers"));
}

void write(Session& s, qint64 customer_id, int shop_id, const QString& full_name) {
    replace_rows(s, {key_row(customer_id, shop_id, full_name)});
    unlist(s, {customer_id});
}

void remove(Session& s, qint64 customer_id) {
    s.exec(QStringLiteral("DELETE FROM %1 WHERE customer_id = ?").arg(QLatin1String(TABLE)),
           {customer_id});
    unlist(s, {customer_id});
}

} // namespace customer_search_keys
