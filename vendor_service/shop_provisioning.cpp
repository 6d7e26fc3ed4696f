#include "shop_provisioning.h"

#include <QCryptographicHash>
#include <QHash>
#include <QRegularExpression>

namespace shop_provisioning {

namespace {

QString quoted(const QString& identifier) {
    return QLatin1Char('`') + identifier + QLatin1Char('`');
}

QString account_name(const ShopAccount& a) {
    return QStringLiteral("'%1'@'%2'").arg(a.user, a.host);
}

QStringList column_names(Session& s, const QString& schema, const QString& table) {
    QSqlQuery q = s.exec(QStringLiteral("SELECT COLUMN_NAME FROM information_schema.COLUMNS "
                                        "WHERE TABLE_SCHEMA = ? AND TABLE_NAME = ? "
                                        "ORDER BY ORDINAL_POSITION"),
                         {schema, table});
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

bool has_shop_column(Session& s, const QString& schema, const QString& table) {
    return column_names(s, schema, table).contains(QStringLiteral("shop_id"));
}

// The shared schema's tables, without the registry, in a fixed order.
QStringList shared_tables(Session& s, const QString& data_schema) {
    QSqlQuery q = s.exec(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES "
                                        "WHERE TABLE_SCHEMA = ? AND TABLE_TYPE = 'BASE TABLE' "
                                        "AND TABLE_NAME <> ? ORDER BY TABLE_NAME"),
                         {data_schema, QLatin1String(REGISTRY_TABLE)});
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QStringList views_of(Session& s, const QString& schema) {
    QSqlQuery q = s.exec(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES "
                                        "WHERE TABLE_SCHEMA = ? AND TABLE_TYPE = 'VIEW'"),
                         {schema});
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// The foreign keys of a shared table that point at a table with shops: column, table,
// referenced column.
QVector<QStringList> shop_references(Session& s, const QString& data_schema, const QString& table) {
    QSqlQuery q = s.exec(QStringLiteral("SELECT COLUMN_NAME, REFERENCED_TABLE_NAME, "
                                        "REFERENCED_COLUMN_NAME FROM "
                                        "information_schema.KEY_COLUMN_USAGE WHERE "
                                        "TABLE_SCHEMA = ? AND TABLE_NAME = ? AND "
                                        "REFERENCED_TABLE_SCHEMA = ? AND REFERENCED_TABLE_NAME "
                                        "IS NOT NULL ORDER BY COLUMN_NAME"),
                         {data_schema, table, data_schema});
    QVector<QStringList> all;
    while (q.next())
        all << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
    q = QSqlQuery();
    // The pairs added below show here too, as a second reference of the column and one of
    // shop_id.
    QVector<QStringList> out;
    QStringList seen;
    for (const QStringList& r : all) {
        if (r[0] == QLatin1String("shop_id") || seen.contains(r[0])) continue;
        if (r[1] != table && has_shop_column(s, data_schema, r[1])) {
            out << r;
            seen << r[0];
        }
    }
    return out;
}

bool has_index_starting(Session& s, const QString& data_schema, const QString& table,
                        const QString& first, const QString& second, bool unique) {
    return s
        .exec(QStringLiteral("SELECT 1 FROM information_schema.STATISTICS a JOIN "
                             "information_schema.STATISTICS b ON b.TABLE_SCHEMA = "
                             "a.TABLE_SCHEMA AND b.TABLE_NAME = a.TABLE_NAME AND "
                             "b.INDEX_NAME = a.INDEX_NAME AND b.SEQ_IN_INDEX = 2 WHERE "
                             "a.TABLE_SCHEMA = ? AND a.TABLE_NAME = ? AND a.SEQ_IN_INDEX = 1 "
                             "AND a.COLUMN_NAME = ? AND b.COLUMN_NAME = ? AND "
                             "(a.NON_UNIQUE = 0 OR ? = 0)"),
              {data_schema, table, first, second, unique ? 1 : 0})
        .next();
}

// A row may point only at rows of its own shop: otherwise a shop could hang a payment on
// another shop's customer, or a line on another's sale, through its own views (and so keep
// the other shop from deleting it). Each such reference gets a second foreign key over the
// pair (reference, shop_id), which InnoDB checks at the price of an index lookup; triggers
// would cost several times more at every checkout line.
void make_same_shop_keys(Session& s, const QString& data_schema) {
    for (const QString& table : shared_tables(s, data_schema)) {
        if (!has_shop_column(s, data_schema, table)) continue;
        for (const QStringList& r : shop_references(s, data_schema, table)) {
            const QString& column = r[0];
            const QString& parent = r[1];
            const QString& parent_key = r[2];
            if (!has_index_starting(s, data_schema, parent, parent_key, QStringLiteral("shop_id"),
                                    true))
                s.exec(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS %1 ON %2.%3 (%4, "
                                      "shop_id)")
                           .arg(quoted(QStringLiteral("ux_%1_%2_shop").arg(parent, parent_key)),
                                quoted(data_schema), quoted(parent), quoted(parent_key)));
            if (!has_index_starting(s, data_schema, table, column, QStringLiteral("shop_id"),
                                    false))
                s.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2.%3 (%4, shop_id)")
                           .arg(quoted(QStringLiteral("ix_%1_%2_shop").arg(table, column)),
                                quoted(data_schema), quoted(table), quoted(column)));
            s.exec(QStringLiteral("ALTER TABLE %1.%2 ADD CONSTRAINT %3 FOREIGN KEY IF NOT EXISTS "
                                  "(%4, shop_id) REFERENCES %1.%5 (%6, shop_id)")
                       .arg(quoted(data_schema), quoted(table),
                            quoted(QStringLiteral("fk_%1_%2_shop").arg(table, column).left(64)),
                            quoted(column), quoted(parent), quoted(parent_key)));
        }
    }
}

void create_registry(Session& s, const QString& data_schema) {
    s.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1.%2 (schema_name VARCHAR(64) NOT NULL, "
                          "shop_id INTEGER NOT NULL, account_user VARCHAR(80) NOT NULL, "
                          "account_host VARCHAR(255) NOT NULL, PRIMARY KEY (schema_name)) "
                          "ENGINE=InnoDB DEFAULT CHARSET=utf8mb4")
               .arg(quoted(data_schema), quoted(QLatin1String(REGISTRY_TABLE))));
}

void check_names(const QString& data_schema, const ShopAccount& a) {
    if (!valid_identifier(data_schema) || !valid_identifier(a.schema) ||
        !valid_identifier(a.user) || !valid_host(a.host))
        throw DatabaseError(QStringLiteral("schema, account and host names may hold only "
                                           "letters, digits and \"_\" (a host also \"-\", \".\" "
                                           "and \"%\")"));
    if (a.schema == data_schema)
        throw DatabaseError(QStringLiteral("the shop's schema must not be the shared one"));
    if (a.shop_id <= 0) throw DatabaseError(QStringLiteral("no shop id"));
}

// The shop's views made anew from the shared tables of the day, stale ones dropped, and the
// account's grants set to exactly what the program runs on each view.
void refresh_shop(Session& s, const QString& data_schema, const ShopAccount& a) {
    check_names(data_schema, a);
    s.exec(QStringLiteral("CREATE DATABASE IF NOT EXISTS %1 CHARACTER SET utf8mb4")
               .arg(quoted(a.schema)));
    QStringList made;
    for (const QString& table : shared_tables(s, data_schema)) {
        const QString filter = shop_filter(s, data_schema, table, a.shop_id);
        if (filter.isEmpty()) continue;
        // SELECT * is expanded now: a column added later reaches the view at the next run.
        s.exec(QStringLiteral("CREATE OR REPLACE ALGORITHM=MERGE SQL SECURITY DEFINER VIEW "
                              "%1.%2 AS SELECT * FROM %3.%2 WHERE %4 WITH CASCADED CHECK OPTION")
                   .arg(quoted(a.schema), quoted(table), quoted(data_schema), filter));
        made << table;
    }
    for (const QString& view : views_of(s, a.schema))
        if (!made.contains(view))
            s.exec(QStringLiteral("DROP VIEW IF EXISTS %1.%2").arg(quoted(a.schema), quoted(view)));
    // From nothing, so that a grant the program no longer needs goes too.
    s.exec(QStringLiteral("REVOKE ALL PRIVILEGES, GRANT OPTION FROM %1").arg(account_name(a)));
    for (const QString& table : made)
        s.exec(QStringLiteral("GRANT %1 ON %2.%3 TO %4")
                   .arg(privileges_of(table), quoted(a.schema), quoted(table), account_name(a)));
}

} // namespace

bool valid_identifier(const QString& name) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    return re.match(name).hasMatch();
}

bool valid_host(const QString& host) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_.%:-]{1,255}$"));
    return re.match(host).hasMatch();
}

QString native_password_hash(const QString& password) {
    const QByteArray once = QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha1);
    return QLatin1Char('*') +
           QString::fromLatin1(QCryptographicHash::hash(once, QCryptographicHash::Sha1).toHex())
               .toUpper();
}

QString shop_filter(Session& s, const QString& data_schema, const QString& table, int shop_id) {
    QStringList conditions;
    if (has_shop_column(s, data_schema, table))
        conditions << QStringLiteral("shop_id = %1").arg(shop_id);
    // A list of customers without a key of its own (the search's pending list).
    if (conditions.isEmpty() && table != QLatin1String("customers") &&
        column_names(s, data_schema, table).contains(QStringLiteral("customer_id")) &&
        has_shop_column(s, data_schema, QStringLiteral("customers")))
        conditions << QStringLiteral("customer_id IN (SELECT id FROM %1.customers WHERE "
                                     "shop_id = %2)")
                          .arg(quoted(data_schema))
                          .arg(shop_id);
    return conditions.join(QStringLiteral(" AND "));
}

QString privileges_of(const QString& table) {
    // What the data layer runs on each table. A table the list does not know (a newer one)
    // is read and appended to, never changed: the shop's records are corrected by new rows.
    static const QHash<QString, QString> KNOWN = {
        {QStringLiteral("products"), QStringLiteral("SELECT, INSERT, UPDATE, DELETE")},
        {QStringLiteral("customers"), QStringLiteral("SELECT, INSERT, UPDATE, DELETE")},
        // A customer's deletion takes its transactions along.
        {QStringLiteral("customer_transactions"), QStringLiteral("SELECT, INSERT, DELETE")},
        // REPLACE is an INSERT and a DELETE.
        {QStringLiteral("customer_search_keys"), QStringLiteral("SELECT, INSERT, DELETE")},
        // Filled by the triggers; the program only takes customers off it.
        {QStringLiteral("customer_search_pending"), QStringLiteral("SELECT, DELETE")},
        // Every stock change adds itself to its day's row.
        {QStringLiteral("stock_day_totals"), QStringLiteral("SELECT, INSERT, UPDATE")},
    };
    return KNOWN.value(table, QStringLiteral("SELECT, INSERT"));
}

void provision(Session& s, const QString& data_schema, const ShopAccount& a,
               const QString& password) {
    check_names(data_schema, a);
    if (password.isEmpty()) throw DatabaseError(QStringLiteral("the password is empty"));
    create_registry(s, data_schema);
    // Never take over an account or a schema that is someone else's: the grants below start
    // by revoking everything the account holds.
    QSqlQuery owner = s.exec(QStringLiteral("SELECT schema_name, account_user, account_host FROM "
                                            "%1.%2 WHERE schema_name = ? OR (account_user = ? "
                                            "AND account_host = ?)")
                                 .arg(quoted(data_schema), quoted(QLatin1String(REGISTRY_TABLE))),
                             {a.schema, a.user, a.host});
    bool registered = false;
    while (owner.next()) {
        if (owner.value(0).toString() != a.schema || owner.value(1).toString() != a.user ||
            owner.value(2).toString() != a.host)
            throw DatabaseError(QStringLiteral("schema %1 or account %2 belongs to another shop")
                                    .arg(a.schema, account_name(a)));
        registered = true;
    }
    owner = QSqlQuery();
    if (!registered && s.exec(QStringLiteral("SELECT 1 FROM mysql.user WHERE User = ? AND "
                                             "Host = ?"),
                              {a.user, a.host})
                           .next())
        throw DatabaseError(QStringLiteral("account %1 exists already and is no shop's; choose "
                                           "another --db-user")
                                .arg(account_name(a)));
    const QString hash = native_password_hash(password);
    s.exec(QStringLiteral("CREATE USER IF NOT EXISTS %1 IDENTIFIED BY PASSWORD '%2'")
               .arg(account_name(a), hash));
    s.exec(QStringLiteral("ALTER USER %1 IDENTIFIED BY PASSWORD '%2'").arg(account_name(a), hash));
    make_same_shop_keys(s, data_schema);
    refresh_shop(s, data_schema, a);
    s.exec(QStringLiteral("REPLACE INTO %1.%2 (schema_name, shop_id, account_user, account_host) "
                          "VALUES (?, ?, ?, ?)")
               .arg(quoted(data_schema), quoted(QLatin1String(REGISTRY_TABLE))),
           {a.schema, a.shop_id, a.user, a.host});
}

QStringList refresh_all(Session& s, const QString& data_schema) {
    if (!valid_identifier(data_schema))
        throw DatabaseError(QStringLiteral("the shared schema's name is not a plain name"));
    create_registry(s, data_schema);
    QSqlQuery q = s.exec(QStringLiteral("SELECT schema_name, shop_id, account_user, account_host "
                                        "FROM %1.%2 ORDER BY schema_name")
                             .arg(quoted(data_schema), quoted(QLatin1String(REGISTRY_TABLE))));
    QVector<ShopAccount> accounts;
    while (q.next())
        accounts << ShopAccount{q.value(1).toInt(), q.value(0).toString(), q.value(2).toString(),
                                q.value(3).toString()};
    q = QSqlQuery();
    make_same_shop_keys(s, data_schema);
    QStringList out;
    for (const ShopAccount& a : accounts) {
        refresh_shop(s, data_schema, a);
        out << a.schema;
    }
    return out;
}

} // namespace shop_provisioning
