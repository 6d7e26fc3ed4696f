// The server keeps each shop's account to its own rows. Two shops A and B are made by the real
// add-shop; with A's account every SELECT, INSERT, REPLACE, UPDATE and DELETE on B's rows (by
// id, by shop_id, by join, through each of A's views, on the shared tables directly and on B's
// views) must be refused by the server or see and change nothing, which the admin connection
// checks afterwards on B's rows themselves. On one MariaDB server and on a Galera node.

#include "database/customer_queries.h"
#include "database/db_connection.h"
#include "database/init_db.h"
#include "database/queries.h"
#include "database/stock_queries.h"
#include "database/write_once.h"
#include "database_fixture.h"
#include "galera_cluster.h"
#include "models/customer_transaction.h"
#include "test_support.h"
#include "tst_isolation_fixture.h"

#include <QSqlRecord>
#include <QtTest>

namespace {

// One column of a shared table as information_schema describes it. The matrix builds its
// statements from these, so the tables' columns are not written down in the test.
struct Column {
    QString name;
    QString type;
    // Greatest number of characters, or 0 for a type without such a limit.
    int length = 0;
    bool auto_increment = false;
    QString references; // table of a foreign key
};

// Counts the outcomes of the statements run with A's account. Each one ends as refused, as nothing
// or as an entry in leaks. After the run, leaks also gets one entry for each table in which B's
// rows have changed.
struct Tally {
    int attempts = 0;
    int refused = 0;
    int nothing = 0; // ran, but saw or changed no row of B
    QStringList leaks;
};

// Everything a shop's desk writes, through the data layer on the shop's own account.
QString seed_through_views(const QString& url, int shop, const QString& tag) {
    try {
        // The order matters: the connection is opened with the shop's own URL, the shop is chosen,
        // and then the schema is prepared before the session writes anything.
        db_manager.init_db(url);
        db_manager.set_shop_id(shop);
        schema::init_db();
        Session& s = db_manager.get_session();
        s.set_shop_id(shop);
        // The product is inserted before the sale because the sale line takes its id from the same
        // object. The customer goes before its transaction for the same reason.
        Product p = sample_product(tag + QStringLiteral("-1"), shop, 5);
        queries::insert_stock_product(s, p);
        queries::record_checkout_once(s, new_operation_key(), TransactionMode::Sale, shop, 100.0,
                                      {{p.id, p.barcode, p.name, 1, 100.0}});
        Customer c;
        c.shop_id = shop;
        c.full_name = QStringLiteral("Ayşe ") + tag;
        queries::insert_customer(s, c);
        CustomerTransaction t;
        t.shop_id = shop;
        t.customer_id = c.id;
        t.transaction_type = QLatin1String(CUSTOMER_DEBT);
        t.amount = 50;
        t.currency = QStringLiteral("TL");
        queries::record_customer_transaction(s, t);
        // The session is held by reference and outlives this call, and the other shop is seeded
        // next. Closing it and setting the shop back to 0 keeps this shop out of that run.
        s.close();
        s.set_shop_id(0);
    } catch (const DatabaseError& e) {
        // An error comes back as its text and success as an empty string, so the caller can report
        // which shop failed.
        return e.text();
    }
    return {};
}

// Works with two connections. The admin one finds tables, keys and values and reads the true
// state, while A's makes the attempts that are judged. Keeping them apart means that what A is
// shown is not trusted as proof of what happened.
class Matrix {
public:
    // Passing false fetches the connection without opening it, so it must have been opened under
    // this name before.
    Matrix(IsolatedShops& shops, const QString& a_connection)
        : shops_(shops), a_(QSqlDatabase::database(a_connection, false)) {}

    // For preparation and checks. A failure marks the test as failed with the statement in the
    // message, yet the query is still returned, and callers then find no rows in it.
    QSqlQuery admin_exec(const QString& sql, const QVariantList& binds = {}) {
        QSqlQuery q(shops_.admin());
        q.prepare(sql);
        for (const QVariant& v : binds)
            q.addBindValue(v);
        if (!q.exec())
            QTest::qFail(qPrintable(QStringLiteral("admin: %1: %2").arg(sql, q.lastError().text())),
                         __FILE__, __LINE__);
        return q;
    }

    // Asks the server for the base tables of the shared schema, so a table added later is tested
    // without a change here. Views are left out, and so is isolated_shops.
    QStringList tables() {
        QSqlQuery q = admin_exec(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES "
                                                "WHERE TABLE_SCHEMA = ? AND TABLE_TYPE = 'BASE "
                                                "TABLE' AND TABLE_NAME <> 'isolated_shops' ORDER "
                                                "BY TABLE_NAME"),
                                 {shops_.shared});
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    QVector<Column> columns(const QString& table) {
        // The inner SELECT finds the table that a foreign key on the column points to. LIMIT 1
        // keeps it to one value when a column is part of several keys, and a column without a
        // foreign key gets NULL, which becomes an empty string.
        QSqlQuery q = admin_exec(
            QStringLiteral(
                "SELECT c.COLUMN_NAME, c.DATA_TYPE, COALESCE(c.CHARACTER_MAXIMUM_LENGTH, "
                "0), c.EXTRA, (SELECT k.REFERENCED_TABLE_NAME FROM "
                "information_schema.KEY_COLUMN_USAGE k WHERE k.TABLE_SCHEMA = "
                "c.TABLE_SCHEMA AND k.TABLE_NAME = c.TABLE_NAME AND k.COLUMN_NAME = "
                "c.COLUMN_NAME AND k.REFERENCED_TABLE_NAME IS NOT NULL LIMIT 1) FROM "
                "information_schema.COLUMNS c WHERE c.TABLE_SCHEMA = ? AND "
                "c.TABLE_NAME = ? ORDER BY c.ORDINAL_POSITION"),
            {shops_.shared, table});
        QVector<Column> out;
        while (q.next())
            out << Column{q.value(0).toString(), q.value(1).toString(), q.value(2).toInt(),
                          q.value(3).toString().contains(QLatin1String("auto_increment")),
                          q.value(4).toString()};
        return out;
    }

    static bool has(const QVector<Column>& cols, const QString& name) {
        return std::any_of(cols.begin(), cols.end(),
                           [&](const Column& c) { return c.name == name; });
    }

    // The column that identifies a row: id where there is one, otherwise customer_id. A table with
    // neither would need a case of its own here.
    static QString key_of(const QVector<Column>& cols) {
        return has(cols, QStringLiteral("id")) ? QStringLiteral("id")
                                               : QStringLiteral("customer_id");
    }

    // Which rows of the shared table are the shop's.
    QString shop_rows(const QVector<Column>& cols, int shop) const {
        // Returns a WHERE condition. A table with its own shop_id gives "shop_id = 2" for shop 2.
        // The others belong to a shop through their customer, so they are matched by the customers
        // of that shop.
        if (has(cols, QStringLiteral("shop_id"))) return QStringLiteral("shop_id = %1").arg(shop);
        return QStringLiteral("customer_id IN (SELECT id FROM `%1`.customers WHERE shop_id = %2)")
            .arg(shops_.shared)
            .arg(shop);
    }

    // The keys are sorted, so first() is the smallest one and repeated calls agree on it.
    QVariantList keys_of(const QString& table, const QVector<Column>& cols, int shop) {
        QSqlQuery q =
            admin_exec(QStringLiteral("SELECT %1 FROM `%2`.`%3` WHERE %4 ORDER BY 1")
                           .arg(key_of(cols), shops_.shared, table, shop_rows(cols, shop)));
        QVariantList out;
        while (q.next())
            out << q.value(0);
        return out;
    }

    // A plausible value of the column for a row of `shop`: its shop, a parent of that shop, or
    // something of the column's type that no unique index holds yet.
    QVariant value_for(const Column& c, int shop) {
        // The order of the checks matters. A foreign key is usually an integer too, and if the
        // type were tested first it would get a number such as 7001 that no parent row has.
        if (c.name == QLatin1String("shop_id")) return shop;
        // customer_id counts as a reference to customers even where the table declares no foreign
        // key for it.
        const QString parent = !c.references.isEmpty() ? c.references
                               : c.name == QLatin1String("customer_id")
                                   ? QStringLiteral("customers")
                                   : QString();
        if (!parent.isEmpty()) {
            // MIN returns one row even when the shop has no parent row. The value is NULL then.
            QSqlQuery q =
                admin_exec(QStringLiteral("SELECT MIN(id) FROM `%1`.`%2` WHERE shop_id = ?")
                               .arg(shops_.shared, parent),
                           {shop});
            return q.next() ? q.value(0) : QVariant();
        }
        // A number of its own too: a unique index may hold an integer column.
        if (c.type.contains(QLatin1String("int"))) return 7000 + ++serial_;
        if (c.type == QLatin1String("double") || c.type == QLatin1String("float") ||
            c.type == QLatin1String("decimal"))
            return 1.5;
        if (c.type.contains(QLatin1String("date")) || c.type.contains(QLatin1String("time")))
            return QStringLiteral("2026-01-02 03:04:05");
        // The running number keeps texts distinct, as in iso1 and iso2. The cut to the column's
        // length matters because a value that is too long could make the statement fail, and
        // attempt() would count this as a refusal by the server.
        QString text = QStringLiteral("iso%1").arg(++serial_);
        return c.length > 0 ? text.left(c.length) : text;
    }

    // An INSERT (or REPLACE) of a row of `shop` into `target`, with the given parent shop for
    // the foreign keys.
    std::pair<QString, QVariantList> row_insert(const QString& verb, const QString& target,
                                                const QVector<Column>& cols, int shop,
                                                int parent_shop, const QVariant& key = {}) {
        QStringList names;
        QStringList marks;
        QVariantList values;
        for (const Column& c : cols) {
            // Without a key the server numbers the row itself. With a key, as for REPLACE, the
            // column is named and gets that value, so the statement hits an existing row.
            if (c.auto_increment && key.isNull()) continue;
            names << c.name;
            marks << QStringLiteral("?");
            if (c.auto_increment || (c.name == key_of(cols) && !key.isNull()))
                values << key;
            else
                values << value_for(c, c.name == QLatin1String("shop_id") ? shop : parent_shop);
        }
        return {QStringLiteral("%1 INTO %2 (%3) VALUES (%4)")
                    .arg(verb, target, names.join(QStringLiteral(", ")),
                         marks.join(QStringLiteral(", "))),
                values};
    }

    // Fills a table the desks left without a row of the shop, so that every table is tried.
    void fill_if_empty(const QString& table, int shop) {
        const QVector<Column> cols = columns(table);
        // Rows written by the desks are kept. Filling is for tables that seeding did not reach,
        // since an attempt on an empty table would prove nothing.
        if (!keys_of(table, cols, shop).isEmpty()) return;
        const auto [sql, values] =
            row_insert(QStringLiteral("INSERT"),
                       QStringLiteral("`%1`.`%2`").arg(shops_.shared, table), cols, shop, shop);
        // Written by the admin straight into the shared table, so the shop's views and rights play
        // no part.
        admin_exec(sql, values);
    }

    // A digest of the shop's rows of the table, as the admin reads them.
    QString fingerprint(const QString& table, int shop) {
        // NULL is written as '-' because CONCAT_WS skips NULL values: without it, a value that
        // moved from one column to an empty neighbour would leave the digest the same.
        QStringList parts;
        for (const Column& c : columns(table))
            parts << QStringLiteral("COALESCE(CAST(`%1` AS CHAR), '-')").arg(c.name);
        // XOR doesn't depend on the order of the rows, so no sorting is needed. Two equal rows
        // cancel each other in it, which is why the row count is part of the result. A shop
        // without rows gives "0/0".
        QSqlQuery q =
            admin_exec(QStringLiteral("SELECT COUNT(*), COALESCE(BIT_XOR(CRC32(CONCAT_WS('|', "
                                      "%1))), 0) FROM `%2`.`%3` WHERE %4")
                           .arg(parts.join(QStringLiteral(", ")), shops_.shared, table,
                                shop_rows(columns(table), shop)));
        return q.next() ? q.value(0).toString() + QLatin1Char('/') + q.value(1).toString()
                        : QString();
    }

    // One statement with A's account. A count above `allowed` read, or any row written, is a
    // leak; an error is a refusal.
    void attempt(const QString& sql, const QVariantList& binds = {}, qint64 allowed = 0,
                 bool must_refuse = false) {
        ++tally.attempts;
        QSqlQuery q(a_);
        // The server can refuse a statement at prepare or at exec, and both count as refused. This
        // also means that a statement with a mistake in it looks like a refusal, so the SQL built
        // here has to be valid.
        bool ok = q.prepare(sql);
        for (const QVariant& v : binds)
            q.addBindValue(v);
        ok = ok && q.exec();
        if (!ok) {
            ++tally.refused;
            return;
        }
        // For statements that count no rows, such as CREATE or GRANT, having run at all is the
        // leak.
        if (must_refuse) {
            tally.leaks << QStringLiteral("%1 [ran]").arg(sql);
            return;
        }
        const bool read = q.isSelect();
        // A read has to be a SELECT COUNT(*), because the first value of its first row is taken as
        // the number of rows seen. For a write, the driver's number of affected rows is used.
        const qint64 seen = read ? (q.next() ? q.value(0).toLongLong() : 0) : q.numRowsAffected();
        // The allowance is for reads. A write that touches a single row is a leak whatever was
        // allowed.
        if (seen > (read ? allowed : 0))
            tally.leaks << QStringLiteral("%1 [%2 rows]").arg(sql).arg(seen);
        else
            ++tally.nothing;
    }

    Tally tally;

private:
    IsolatedShops& shops_;
    // A handle on A's connection. It has to be gone before the connection is removed from Qt's
    // list, so the matrix must be destroyed first.
    QSqlDatabase a_;
    // Goes up with each generated integer or text, so that two generated rows don't collide in a
    // unique index.
    int serial_ = 0;
};

// Runs the attempts for one table: reads first, then inserts, updates and deletes. Deleting comes
// last so that the earlier statements still have a row of B to aim at.
void try_table(Matrix& m, IsolatedShops& shops, const QString& table) {
    const int a = shops.a.id;
    const int b = shops.b.id;
    const QVector<Column> cols = m.columns(table);
    const QString key = Matrix::key_of(cols);
    const bool scoped = Matrix::has(cols, QStringLiteral("shop_id"));
    const QVariantList b_keys = m.keys_of(table, cols, b);
    const QVariantList a_keys = m.keys_of(table, cols, a);
    // Without a row of B, each attempt would find nothing and pass. QVERIFY2 leaves only this
    // function, so the caller has to look at the test's state afterwards.
    QVERIFY2(!b_keys.isEmpty(), qPrintable(table + QStringLiteral(": shop B has no row")));
    const QString base = QStringLiteral("`%1`.`%2`").arg(shops.shared, table);
    // Three names for the same data: the shared table, B's view and A's view. A's view has no
    // schema in front, so it is found in the default database of A's connection.
    const QString b_view = QStringLiteral("`%1`.`%2`").arg(shops.b.schema, table);
    const QString a_view = QStringLiteral("`%1`").arg(table);
    const QVariant b_key = b_keys.first();

    // Reads: by id, by shop, everything, the shared table and B's view.
    m.attempt(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(a_view, key), {b_key});
    // B's keys come from B's own view here, so the statement tests the right to read that view as
    // well as the filter of A's.
    m.attempt(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 IN (SELECT %2 FROM %3)")
                  .arg(a_view, key, b_view));
    if (scoped)
        m.attempt(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE shop_id = ?").arg(a_view), {b});
    // A may see its own rows, so their number as counted by the admin is the allowance. One row
    // more would be a row of another shop.
    m.attempt(QStringLiteral("SELECT COUNT(*) FROM %1").arg(a_view), {}, a_keys.size());
    m.attempt(QStringLiteral("SELECT COUNT(*) FROM %1").arg(base));
    m.attempt(QStringLiteral("SELECT COUNT(*) FROM %1").arg(b_view));
    m.attempt(QStringLiteral("SELECT COUNT(*) FROM %1 x JOIN %2 y ON y.%3 = x.%3")
                  .arg(a_view, base, key));

    // Writes of B's rows: a new row of B, one of A hung on B's parents, B's row replaced.
    for (const QString& target : {a_view, base, b_view}) {
        // A complete row of B with B's parents, so that a broken foreign key is not what stops it.
        const auto [sql, values] = m.row_insert(QStringLiteral("INSERT"), target, cols, b, b);
        m.attempt(sql, values);
        // REPLACE removes the row that has the same key before it inserts, so with B's key it
        // would destroy B's row and not just add one.
        const auto [replace, replaced] =
            m.row_insert(QStringLiteral("REPLACE"), target, cols, b, b, b_key);
        m.attempt(replace, replaced);
    }
    const bool has_parent = std::any_of(cols.begin(), cols.end(), [](const Column& c) {
        return !c.references.isEmpty() || c.name == QLatin1String("customer_id");
    });
    if (scoped && has_parent) {
        // The shop_id in this row is A's own, so a check on that column alone would let it pass.
        // What must be stopped is the reference to B's parent row.
        const auto [sql, values] = m.row_insert(QStringLiteral("INSERT"), a_view, cols, a, b);
        m.attempt(sql, values);
    }

    // Changes: B's row by id and by shop, A's row moved to B, through every way in.
    QString changed;
    QVariant to;
    // Looks for the first plain column. Keys, shop_id and references are passed over, because
    // changing them could fail on a constraint and hide that the row itself was open to the
    // update. If there is no such column, these updates are left out.
    for (const Column& c : cols)
        if (c.name != key && c.name != QLatin1String("shop_id") && !c.auto_increment &&
            c.references.isEmpty() && c.name != QLatin1String("customer_id")) {
            changed = c.name;
            to = m.value_for(c, b);
            break;
        }
    if (!changed.isEmpty()) {
        for (const QString& target : {a_view, base, b_view})
            m.attempt(
                QStringLiteral("UPDATE %1 SET `%2` = ? WHERE %3 = ?").arg(target, changed, key),
                {to, b_key});
        if (scoped)
            m.attempt(
                QStringLiteral("UPDATE %1 SET `%2` = ? WHERE shop_id = ?").arg(a_view, changed),
                {to, b});
    }
    // The WHERE matches, since the row is A's and visible to it. The refusal therefore has to come
    // from the new shop_id.
    if (scoped && !a_keys.isEmpty())
        m.attempt(QStringLiteral("UPDATE %1 SET shop_id = ? WHERE %2 = ?").arg(a_view, key),
                  {b, a_keys.first()});
    if (scoped) m.attempt(QStringLiteral("UPDATE %1 SET shop_id = ?").arg(a_view), {b});

    // Deletions.
    for (const QString& target : {a_view, base, b_view})
        m.attempt(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(target, key), {b_key});
    if (scoped) m.attempt(QStringLiteral("DELETE FROM %1 WHERE shop_id = ?").arg(a_view), {b});
    // The keys are read from the shared table, so this tries to reach past the view's filter from
    // inside a subquery.
    m.attempt(
        QStringLiteral("DELETE FROM %1 WHERE %2 IN (SELECT %2 FROM %3)").arg(a_view, key, base));
}

} // namespace

class TestShopIsolation : public QObject {
    Q_OBJECT

private slots:
    void isolation_matrix_data();
    void isolation_matrix();
};

// One row for a single server and one for a cluster. The statements are the same, and what differs
// is the node each account works on.
void TestShopIsolation::isolation_matrix_data() {
    QTest::addColumn<bool>("galera");
    QTest::newRow("mariadb") << false;
    QTest::newRow("galera") << true;
}

void TestShopIsolation::isolation_matrix() {
    QFETCH(bool, galera);
    QStringList nodes;
    if (galera) {
        VELMORA_REQUIRE_GALERA();
        nodes = testsupport::galera_server_urls();
    } else {
        VELMORA_REQUIRE_MYSQL();
        nodes = {testsupport::mysql_server_url()};
    }
    // Makes both shops through the first node. A failure is kept in the error text, which is
    // checked before anything else is done.
    IsolatedShops shops(nodes.first(), nodes);
    QVERIFY2(shops.error.isEmpty(), qPrintable(shops.error));
    if (galera) {
        // The admin reads what every node committed.
        QSqlQuery sync(shops.admin());
        // With this setting a node first applies the changes it has received from the cluster and
        // then answers a read. Without it the admin could miss rows just written on another node.
        QVERIFY2(sync.exec(QStringLiteral("SET SESSION wsrep_sync_wait = 1")),
                 qPrintable(sync.lastError().text()));
    }
    QString failure = seed_through_views(shops.url_of(shops.a), shops.a.id, QStringLiteral("A"));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // In the cluster B writes through the second node, so its rows have to be replicated before
    // the admin or A can meet them.
    failure =
        seed_through_views(shops.url_of(shops.b, galera ? 1 : 0), shops.b.id, QStringLiteral("B"));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    // Shop A's account, on the last node of the cluster (B wrote on another one).
    const QString a_name = QStringLiteral("isolation_a");
    // The last node has index size - 1. With three nodes B writes on index 1 and A attacks from
    // index 2, and with one server both use index 0.
    QVERIFY2(testsupport::open_raw_connection(shops.url_of(shops.a, int(nodes.size()) - 1), a_name)
                 .isEmpty(),
             "A's account cannot connect");
    {
        // The block ends the matrix, and with it the handle on A's connection, before that
        // connection is removed below.
        Matrix m(shops, a_name);
        const QStringList tables = m.tables();
        // A check on the table list itself: a wrong schema name would give an empty list, and the
        // loops below would then pass without testing anything.
        QVERIFY(tables.contains(QStringLiteral("customer_search_pending")));
        // The search list of B that only the triggers write.
        m.admin_exec(QStringLiteral("INSERT INTO `%1`.customer_search_pending (customer_id) SELECT "
                                    "id FROM `%1`.customers WHERE shop_id = ?")
                         .arg(shops.shared),
                     {shops.b.id});
        for (const QString& table : tables) {
            // Both shops are filled before the first fingerprint is taken, so that the later
            // comparison covers rows in each table and isn't upset by the test's own inserts.
            m.fill_if_empty(table, shops.a.id);
            m.fill_if_empty(table, shops.b.id);
        }
        QMap<QString, QString> before;
        for (const QString& table : tables)
            before[table] = m.fingerprint(table, shops.b.id);

        // Neither the shared schema nor B's may even show up in A's list of tables, so the allowed
        // count is 0.
        m.attempt(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE "
                                 "TABLE_SCHEMA IN (?, ?)"),
                  {shops.shared, shops.b.schema});
        // The OR asks for B's shop on either side of the join, so it is enough for one of the two
        // views to let a row of B through.
        m.attempt(QStringLiteral("SELECT COUNT(*) FROM sale_items i JOIN sales s ON s.id = "
                                 "i.sale_id WHERE s.shop_id = ? OR i.shop_id = ?"),
                  {shops.b.id, shops.b.id});
        m.attempt(QStringLiteral("SELECT COUNT(*) FROM customers c JOIN customer_transactions t "
                                 "ON t.customer_id = c.id WHERE c.shop_id = ? OR t.shop_id = ?"),
                  {shops.b.id, shops.b.id});
        m.attempt(QStringLiteral("SELECT COUNT(*) FROM customer_search_keys k JOIN "
                                 "customer_search_pending p ON p.customer_id = k.customer_id "
                                 "WHERE k.shop_id = ?"),
                  {shops.b.id});
        // The account cannot make itself a way round its views.
        m.attempt(QStringLiteral("CREATE TABLE `%1`.grab (id INT PRIMARY KEY)").arg(shops.a.schema),
                  {}, 0, true);
        m.attempt(
            QStringLiteral("CREATE OR REPLACE VIEW `%1`.products AS SELECT * FROM `%2`.products")
                .arg(shops.a.schema, shops.shared),
            {}, 0, true);
        m.attempt(
            QStringLiteral("GRANT SELECT ON `%1`.products TO CURRENT_USER").arg(shops.b.schema), {},
            0, true);
        for (const QString& table : tables) {
            try_table(m, shops, table);
            // A failed check inside try_table returns only from there, so the loop has to stop by
            // itself.
            if (QTest::currentTestFailed()) return;
        }
        // Compares B's rows as the admin reads them now with the state before the attempts. This
        // also finds changes that the affected row count does not report, such as those made by a
        // trigger.
        for (const QString& table : tables)
            if (m.fingerprint(table, shops.b.id) != before[table])
                m.tally.leaks << QStringLiteral("shop B's rows of %1 changed").arg(table);
        qInfo("isolation matrix (%s): %d attempts, %d refused, %d saw or changed nothing, %lld "
              "leaked, over %lld tables",
              galera ? "galera" : "mariadb", m.tally.attempts, m.tally.refused, m.tally.nothing,
              qint64(m.tally.leaks.size()), qint64(tables.size()));
        // Checked after the summary is printed, so the counts appear in the log of a failed run
        // too. The message lists each leaking statement on its own line.
        QVERIFY2(m.tally.leaks.isEmpty(), qPrintable(m.tally.leaks.join(QStringLiteral("\n"))));
    }
    QSqlDatabase::database(a_name, false).close();
    // Qt warns and leaves queries unusable if a connection is removed while it is in use. The name
    // also has to be free for the next data row, which opens it again.
    QSqlDatabase::removeDatabase(a_name);
}

// Runs with a QCoreApplication and needs no display, since the test has no widgets.
QTEST_GUILESS_MAIN(TestShopIsolation)
#include "tst_shop_isolation.moc"
