// A shop isolated by the server works as before: its counter, stock, customer and report
// operations run unchanged through its views (the rows land in the shared tables with its
// shop id), the views merge into the shared tables so that their indexes serve, and running
// the provisioning again brings new columns and tables to the shops made before.

#include "database/customer_queries.h"
#include "database/db_connection.h"
#include "database/init_db.h"
#include "database/queries.h"
#include "database/report_queries.h"
#include "database/stock_queries.h"
#include "database/write_once.h"
#include "database_fixture.h"
#include "galera_cluster.h"
#include "models/customer_transaction.h"
#include "test_support.h"
#include "tst_isolation_fixture.h"

#include <QRegularExpression>
#include <QtTest>
#include <algorithm>

namespace {

// The tests provision two shops through IsolatedShops and look at each result from two sides. One
// side is the shop's own account, either through db_manager or over a raw named connection; the
// other is the admin connection, on which admin_value reads and changes the shared tables.
// db_manager is state common to the whole program, so a session opened with open_as has to be
// ended with close_session before the next test opens its own. The vendor command line is run in
// between, to add or refresh shops, and its effect is then read back from both sides.
QStringList nodes_for(bool galera) {
    return galera ? testsupport::galera_server_urls()
                  : QStringList{testsupport::mysql_server_url()};
}

// The do/while makes the macro one statement, so that its inner if/else cannot pair with an else
// at the place of use, and the semicolon after it ends it.
#define REQUIRE_SERVER(galera)                                                                     \
    do {                                                                                           \
        if (galera)                                                                                \
            VELMORA_REQUIRE_GALERA();                                                              \
        else                                                                                       \
            VELMORA_REQUIRE_MYSQL();                                                               \
    } while (0)

// Runs one statement as the admin and gives the first column of its first row. An invalid QVariant
// comes back when there is no row, which is the normal result for an INSERT or a CREATE, and also
// when the statement fails. Binds fill the question marks in order.
QVariant admin_value(const IsolatedShops& shops, const QString& sql,
                     const QVariantList& binds = {}) {
    QSqlQuery q(shops.admin());
    // A schema name cannot be bound as a value, so it goes in as text within backticks:
    // SHARED.products becomes `name`.products. The replacement works on a copy, as replace changes
    // its string in place, and it touches every SHARED in the text, including one inside a
    // literal.
    q.prepare(QString(sql).replace(QStringLiteral("SHARED"),
                                   QLatin1Char('`') + shops.shared + QLatin1Char('`')));
    for (const QVariant& v : binds)
        q.addBindValue(v);
    // qFail records the failure but cannot end the caller's test; the return leaves just this
    // helper. A caller whose next steps depend on the statement therefore has to ask
    // QTest::currentTestFailed(). The message carries the SQL because the file and line it reports
    // are those of the helper.
    if (!q.exec()) {
        QTest::qFail(qPrintable(QStringLiteral("admin: %1: %2").arg(sql, q.lastError().text())),
                     __FILE__, __LINE__);
        return {};
    }
    return q.next() ? q.value(0) : QVariant();
}

// Searches through the open session, so open_as must have succeeded first. The whole list is
// handed back so that a comparison with one name also fails on an additional match.
QStringList names_found(int shop, const QString& search) {
    QStringList out;
    for (const Customer& c : queries::customer_list(db_manager.get_session(), shop, search))
        out << c.full_name;
    return out;
}

// Opens the data layer on the shop's account as the login would, table creation included.
QString open_as(const QString& url, int shop) {
    // An empty string means success; otherwise the text of the DatabaseError is returned, so that
    // the caller can tidy up before it fails the test.
    try {
        db_manager.init_db(url);
        db_manager.set_shop_id(shop);
        // The table creation runs with the shop's own rights and after its id is set on
        // db_manager. What it prints about tables or columns is what the tests read, so a
        // StdoutCapture must exist before open_as is called.
        schema::init_db();
        db_manager.get_session().set_shop_id(shop);
    } catch (const DatabaseError& e) {
        return e.text();
    }
    return {};
}

void close_session() {
    // Makes the call harmless after an open_as that failed before there was a session.
    if (!db_manager.is_open()) return;
    db_manager.get_session().close();
    // Both places that hold a shop id are set back, the session and db_manager, so that the next
    // test does not begin with the id of a shop that belonged to this one.
    db_manager.get_session().set_shop_id(0);
    db_manager.set_shop_id(1);
}

} // namespace

// Qt Test finds the private slots by name and runs a test once for each row of the slot with the
// same name plus _data. The class has no fields: every test makes its own IsolatedShops and shares
// nothing through the object.
class TestShopViews : public QObject {
    Q_OBJECT

private slots:
    void desk_works_on_views_data();
    void desk_works_on_views();
    void views_use_the_shared_indexes_data();
    void views_use_the_shared_indexes();
    void rerun_refreshes_views_data();
    void rerun_refreshes_views();
    void add_shop_refuses_data();
    void add_shop_refuses();
    void start_up_on_stale_views();
};

// The same desk work runs against a single server and against a cluster, where the shop and the
// admin may be talking to different nodes.
void TestShopViews::desk_works_on_views_data() {
    QTest::addColumn<bool>("galera");
    QTest::newRow("mariadb") << false;
    QTest::newRow("galera") << true;
}

// Does a day's work in one sequence, where later steps count on earlier ones: the piece entered
// with a stock of 5 is sold twice, leaves 3, and those 3 make up the grams at the end. After a
// write, the admin's view of the shared tables is compared with what the shop did.
void TestShopViews::desk_works_on_views() {
    QFETCH(bool, galera);
    REQUIRE_SERVER(galera);
    const QStringList nodes = nodes_for(galera);
    IsolatedShops shops(nodes.first(), nodes);
    QVERIFY2(shops.error.isEmpty(), qPrintable(shops.error));
    // In Galera a commit on one node can be applied on another slightly later. With this setting a
    // read by the admin first waits until its node has caught up; without it the checks below
    // could see the state before the shop's write.
    if (galera) QSqlQuery(shops.admin()).exec(QStringLiteral("SET SESSION wsrep_sync_wait = 1"));
    const int a = shops.a.id;
    testsupport::StdoutCapture capture;
    // In the cluster the shop logs in through the second node of the list, so its writes have to
    // travel before another node shows them.
    QString failure = open_as(shops.url_of(shops.a, galera ? 1 : 0), a);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const QString start_up = testsupport::program_output(capture);
    // A login can succeed and still report trouble, so the printed text is checked too: on views
    // fresh from provisioning the start-up must have no table it could not create and no column to
    // miss.
    QVERIFY2(!start_up.contains(QLatin1String("not created")), qPrintable(start_up));
    QVERIFY2(!start_up.contains(QLatin1String("lacks column")), qPrintable(start_up));
    Session& s = db_manager.get_session();
    try {
        // Stock: an entry, a coin correction, a deletion.
        Product piece = sample_product(QStringLiteral("VW-1"), a, 5);
        // The insert fills in piece.id, which the later lookups and the checkout use. The row is
        // then sought in the shared table by that id, to see that it carries the shop's id.
        queries::insert_stock_product_once(s, new_operation_key(), piece);
        QCOMPARE(admin_value(shops,
                             QStringLiteral("SELECT shop_id FROM SHARED.products WHERE id = ?"),
                             {piece.id})
                     .toInt(),
                 a);
        // The number is the count wanted, not a difference: 4 and then 3 must leave a sum of 3,
        // where adding up would give 7. SUM is used so that the check holds however many rows the
        // coin has.
        QVERIFY(queries::correct_coin_stock(s, QStringLiteral("Yeni Çeyrek"), 4).changed);
        QVERIFY(queries::correct_coin_stock(s, QStringLiteral("Yeni Çeyrek"), 3).changed);
        QCOMPARE(admin_value(shops,
                             QStringLiteral("SELECT SUM(stock_quantity) FROM SHARED.products "
                                            "WHERE shop_id = ? AND name = ?"),
                             {a, QStringLiteral("Yeni Çeyrek")})
                     .toInt(),
                 3);
        Product gone = sample_product(QStringLiteral("VW-2"), a, 1);
        queries::insert_stock_product(s, gone);
        // gone keeps its id after the deletion, so the shared table can be asked for exactly that
        // row. A failed count would also turn into 0 through toInt, but admin_value has then
        // already failed the test.
        QVERIFY(queries::delete_product_by_barcode(s, QStringLiteral("VW-2")));
        QCOMPARE(admin_value(shops,
                             QStringLiteral("SELECT COUNT(*) FROM SHARED.products WHERE id = ?"),
                             {gone.id})
                     .toInt(),
                 0);

        // The counter: a checkout under its key takes the piece from stock.
        const queries::CheckoutResult sold =
            queries::record_checkout_once(s, new_operation_key(), TransactionMode::Sale, a, 250.0,
                                          {{piece.id, piece.barcode, piece.name, 2, 125.0}});
        // Two pieces at 125.0 make the total of 250.0, and the stock falls from 5 to 3.
        QVERIFY(sold.sale_id > 0);
        QCOMPARE(admin_value(shops,
                             QStringLiteral("SELECT stock_quantity FROM SHARED.products WHERE "
                                            "id = ?"),
                             {piece.id})
                     .toInt(),
                 3);
        // Asking for the shop id as well as the sale id shows that the sale's line was stamped
        // with the shop too, not just the sale itself.
        QCOMPARE(admin_value(shops,
                             QStringLiteral("SELECT COUNT(*) FROM SHARED.sale_items WHERE "
                                            "sale_id = ? AND shop_id = ?"),
                             {sold.sale_id, a})
                     .toInt(),
                 1);

        // Customers: added, found by the folded name, renamed, a debt, one that plain SQL
        // added (listed by the triggers on the shared table), deleted.
        Customer c;
        c.shop_id = a;
        c.full_name = QStringLiteral("Ayşe Kaya");
        // The insert sets c.id, on which the rename, the debt and the deletion below depend.
        queries::insert_customer(s, c);
        QCOMPARE(names_found(a, QStringLiteral("ayse")), QStringList{QStringLiteral("Ayşe Kaya")});
        // The rename has to renew the search key along with the name: "gulsen" can match just the
        // new name, as nothing in "Ayşe Kaya" folds to it.
        queries::update_customer(s, c.id, QStringLiteral("Gülşen Yılmaz"), QString());
        QCOMPARE(names_found(a, QStringLiteral("gulsen")),
                 QStringList{QStringLiteral("Gülşen Yılmaz")});
        CustomerTransaction debt;
        debt.shop_id = a;
        debt.customer_id = c.id;
        debt.transaction_type = QLatin1String(CUSTOMER_DEBT);
        debt.amount = 75;
        debt.currency = QStringLiteral("TL");
        // The debt must also move the balance kept on the customer's row, from nothing to 75, so
        // the check reads current_balance and not the transaction.
        QVERIFY(queries::record_customer_transaction_once(s, new_operation_key(), debt));
        QCOMPARE(admin_value(shops,
                             QStringLiteral("SELECT current_balance FROM SHARED.customers "
                                            "WHERE id = ?"),
                             {c.id})
                     .toDouble(),
                 75.0);
        // This row bypasses the program's insert_customer, so "sukru" can find it just when the
        // database itself has written the folded key. The INSERT yields no row, hence the unused
        // result.
        admin_value(shops,
                    QStringLiteral("INSERT INTO SHARED.customers (shop_id, full_name) VALUES "
                                   "(?, ?)"),
                    {a, QStringLiteral("Şükrü Öztürk")});
        QCOMPARE(names_found(a, QStringLiteral("sukru")),
                 QStringList{QStringLiteral("Şükrü Öztürk")});
        // The customer is deleted while the debt of 75 is still on record. Both the customer's row
        // and its search keys must be gone, as a key left behind would point to nobody.
        queries::delete_customer(s, c.id);
        QCOMPARE(admin_value(shops,
                             QStringLiteral("SELECT COUNT(*) FROM SHARED.customers WHERE id = ?"),
                             {c.id})
                     .toInt(),
                 0);
        QCOMPARE(admin_value(shops,
                             QStringLiteral("SELECT COUNT(*) FROM SHARED.customer_search_keys "
                                            "WHERE customer_id = ?"),
                             {c.id})
                     .toInt(),
                 0);

        // Reports: the sale's line and the stock in grams (3 pieces of 10.5 g).
        const QVector<ReportLine> lines = report_queries::report_lines(
            s, TransactionMode::Sale, QDateTime::currentDateTime().addDays(-1),
            QDateTime::currentDateTime().addDays(1));
        // The range reaches a day to either side of now, so a small difference between the clocks
        // of client and server cannot push the sale out of it. One product was sold, hence one
        // line, with a quantity of 2.
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().sale_id, sold.sale_id);
        QCOMPARE(lines.first().quantity, 2);
        // 3 x 10.5 = 31.5, so the three coins still in stock must add nothing to this figure, and
        // neither must the deleted piece.
        QCOMPARE(report_queries::stock_holdings(s).grams, 31.5);
    } catch (const DatabaseError& e) {
        // QFAIL returns from the test, so the session has to be closed before it.
        close_session();
        QFAIL(qPrintable(e.text()));
    }
    close_session();
}

// VIEWS in a query stands for the shop's schema and is filled in by the test. The second column is
// a regular expression, so a row can accept more than one index.
void TestShopViews::views_use_the_shared_indexes_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("index"); // a pattern of the index names that may serve
    // The sales made by the test are 7 minutes apart, so a day holds about 205 of them; half are
    // shop 1's and two thirds of those are of type SALE, which leaves about 69 of 8000 rows.
    QTest::newRow("a day's sales") << QStringLiteral("SELECT id FROM VIEWS.sales WHERE shop_id = 1 "
                                                     "AND transaction_type = 'SALE' AND date >= "
                                                     "'2025-01-02' AND date < '2025-01-03'")
                                   << QStringLiteral("ix_sales_shop_type_date");
    QTest::newRow("scan") << QStringLiteral("SELECT id FROM VIEWS.products WHERE barcode = 'P2'")
                          << QStringLiteral("ix_products_barcode");
    QTest::newRow("a report's lines")
        << QStringLiteral("SELECT i.quantity, p.name FROM VIEWS.sales s JOIN VIEWS.sale_items i ON "
                          "i.sale_id = s.id AND i.shop_id = 1 JOIN VIEWS.products p ON p.id = "
                          "i.product_id WHERE s.shop_id = 1 AND s.transaction_type = 'SALE' AND "
                          "s.date >= '2025-01-10' AND s.date < '2025-02-01'")
        << QStringLiteral("ix_sale_items_sale_lines");
    // On MariaDB the foreign key's own index, or the one of its pair with the shop.
    QTest::newRow("a customer's page")
        << QStringLiteral("SELECT id FROM VIEWS.customer_transactions WHERE customer_id = 3")
        << QStringLiteral("customer_id|ix_customer_transactions_customer_id_shop");
    // A key is looked up without naming the shop; the view adds that condition itself, and the
    // unique index on the key must still be the one chosen.
    QTest::newRow("an operation key")
        << QStringLiteral("SELECT row_id FROM VIEWS.operation_keys WHERE op_key = 'k4'")
        << QStringLiteral("ux_operation_keys_op_key");
}

// Reads the plan and not the result: each query goes through A's views, and the index named by its
// row must appear in the EXPLAIN of the shared tables beneath.
void TestShopViews::views_use_the_shared_indexes() {
    QFETCH(QString, query);
    QFETCH(QString, index);
    VELMORA_REQUIRE_MYSQL();
    const QStringList nodes = nodes_for(false);
    IsolatedShops shops(nodes.first(), nodes);
    QVERIFY2(shops.error.isEmpty(), qPrintable(shops.error));
    // Counts the views that break one of three rules. MERGE lets the server fold the view into the
    // query, where a temporary table would hide the indexes; an updatable view lets the shop write
    // through it; the check option refuses rows that the view itself would not show.
    QCOMPARE(admin_value(shops,
                         QStringLiteral("SELECT COUNT(*) FROM information_schema.VIEWS WHERE "
                                        "TABLE_SCHEMA = ? AND (ALGORITHM <> 'MERGE' OR "
                                        "IS_UPDATABLE <> 'YES' OR CHECK_OPTION = 'NONE')"),
                         {shops.a.schema})
                 .toInt(),
             0);
    // Enough rows of both shops that the plans are the ones of a working shop.
    for (const char* fill :
         {"INSERT INTO SHARED.products (shop_id, barcode, name, stock_quantity, weight_gr) "
          "SELECT 1 + seq % 2, CONCAT('P', seq), CONCAT('n', seq), 5, 1.0 FROM seq_1_to_2000",
          "INSERT INTO SHARED.sales (shop_id, transaction_type, date, total_amount_tl) SELECT "
          "1 + seq % 2, IF(seq % 3, 'SALE', 'PURCHASE'), '2025-01-01' + INTERVAL seq * 7 "
          "MINUTE, 100 FROM seq_1_to_8000",
          "INSERT INTO SHARED.sale_items (shop_id, sale_id, product_id, quantity, "
          "snapshot_price_per_unit, profit_per_unit) SELECT 1 + seq % 2, seq, ((seq - 1) % "
          "2000) + 1, 1, 100, 10 FROM seq_1_to_8000",
          "INSERT INTO SHARED.customers (shop_id, full_name) SELECT 1 + seq % 2, CONCAT('c', "
          "seq) FROM seq_1_to_1000",
          "INSERT INTO SHARED.customer_transactions (shop_id, customer_id, transaction_type, "
          "amount) SELECT 1 + seq % 2, ((seq - 1) % 1000) + 1, 'DEBT', 5 FROM seq_1_to_5000",
          "INSERT INTO SHARED.operation_keys (shop_id, op_key, operation) SELECT 1 + seq % 2, "
          "CONCAT('k', seq), 'SALE' FROM seq_1_to_2000",
          "ANALYZE TABLE SHARED.products, SHARED.sales, SHARED.sale_items, SHARED.customers, "
          "SHARED.customer_transactions, SHARED.operation_keys"}) {
        admin_value(shops, QString::fromLatin1(fill));
        // Without this a failed fill would be followed by an EXPLAIN on half-filled tables and a
        // misleading second message.
        if (QTest::currentTestFailed()) return;
    }
    // EXPLAIN needs rights on the shared tables, which only the admin has.
    QSqlQuery q(shops.admin());
    // admin_value replaces SHARED and returns a single value, while here the placeholder is VIEWS
    // and all rows of the plan are needed, so the query is run directly.
    QVERIFY2(q.exec(QStringLiteral("EXPLAIN ") +
                    QString(query).replace(QStringLiteral("VIEWS"),
                                           QLatin1Char('`') + shops.a.schema + QLatin1Char('`'))),
             qPrintable(q.lastError().text()));
    QStringList keys;
    // EXPLAIN gives a row for each table it reads. A merge of indexes names several in one field,
    // such as "a,b", which are split to be matched one by one.
    while (q.next())
        keys << q.value(QStringLiteral("key")).toString().split(QLatin1Char(',')); // index merges
    // The group keeps both anchors on every alternative. Without it ^customer_id|ix_x$ would
    // accept any name that merely begins with customer_id.
    const QRegularExpression wanted(QStringLiteral("^(%1)$").arg(index));
    // One match is enough: in the join over three tables the row asks for the index on the sale
    // lines and leaves the other tables' plans open.
    QVERIFY2(std::any_of(keys.begin(), keys.end(),
                         [&](const QString& key) { return wanted.match(key).hasMatch(); }),
             qPrintable(keys.join(QStringLiteral(", "))));
}

// Both commands have to bring the shops made before up to date, so each is tried on the same
// change to the shared schema.
void TestShopViews::rerun_refreshes_views_data() {
    QTest::addColumn<bool>("another_shop");
    QTest::newRow("add-shop of another shop") << true;
    QTest::newRow("refresh-shops") << false;
}

// Shop A was provisioned before the shared schema changes, and nothing here touches its views
// directly; what A can see afterwards must come from the vendor command.
void TestShopViews::rerun_refreshes_views() {
    QFETCH(bool, another_shop);
    VELMORA_REQUIRE_MYSQL();
    const QStringList nodes = nodes_for(false);
    IsolatedShops shops(nodes.first(), nodes);
    QVERIFY2(shops.error.isEmpty(), qPrintable(shops.error));
    // A newer program's column and table in the shared schema.
    admin_value(shops,
                QStringLiteral("ALTER TABLE SHARED.products ADD COLUMN iso_note VARCHAR(20)"));
    admin_value(shops, QStringLiteral("CREATE TABLE SHARED.iso_journal (id INTEGER NOT NULL "
                                      "AUTO_INCREMENT, shop_id INTEGER NOT NULL, note "
                                      "VARCHAR(20), PRIMARY KEY (id)) ENGINE=InnoDB"));
    const QUrl server(nodes.first());
    QString out;
    QString err;
    if (another_shop) {
        QString failure;
        QVERIFY2(shops.add_shop(QStringLiteral("Dükkân C"), shops.extra_shop(), &failure) > 0,
                 qPrintable(failure));
    } else {
        // The admin URL has no password in it; the password is given on standard input, ended by a
        // newline.
        QCOMPARE(shops.run_vendor({QStringLiteral("refresh-shops"),
                                   QStringLiteral("--db-admin-url"), shops.admin_url_for_cli()},
                                  server.password() + QLatin1Char('\n'), &out, &err),
                 0);
        // Error output tends to end up in logs and terminals, so the admin's password must not be
        // repeated there.
        QVERIFY2(!err.contains(server.password()), qPrintable(err));
    }
    const QString a_conn = QStringLiteral("refresh_a");
    // open_raw_connection gives back an error text, so empty means connected. This login bypasses
    // db_manager and meets the bare rights of A's account.
    QVERIFY(testsupport::open_raw_connection(shops.url_of(shops.a), a_conn).isEmpty());
    {
        // The block ends the query and its database handle before removeDatabase, which Qt
        // requires to be called when nothing uses the connection any more. The false stops
        // database() from opening it again.
        QSqlQuery q(QSqlDatabase::database(a_conn, false));
        QVERIFY2(q.exec(QStringLiteral("SELECT iso_note FROM products")),
                 qPrintable(q.lastError().text()));
        // The insert needs both the new view and the right to write through it, so it tests the
        // grants along with the view.
        QVERIFY2(q.exec(QStringLiteral("INSERT INTO iso_journal (shop_id, note) VALUES (%1, 'x')")
                            .arg(shops.a.id)),
                 qPrintable(q.lastError().text()));
        // Not the shop's row, and a table the program only appends to.
        QVERIFY(!q.exec(QStringLiteral("INSERT INTO iso_journal (shop_id, note) VALUES (%1, 'x')")
                            .arg(shops.b.id)));
        // A has a row of its own in the journal by now, so the refusal cannot be put down to
        // another shop's row: changing and deleting are denied as such.
        QVERIFY(!q.exec(QStringLiteral("UPDATE iso_journal SET note = 'y'")));
        QVERIFY(!q.exec(QStringLiteral("DELETE FROM iso_journal")));
    }
    QSqlDatabase::database(a_conn, false).close();
    QSqlDatabase::removeDatabase(a_conn);
    // Read from the shared table, the one accepted row is there under A's id, and the refused
    // DELETE has not removed it.
    QCOMPARE(admin_value(
                 shops, QStringLiteral("SELECT COUNT(*) FROM SHARED.iso_journal WHERE shop_id = ?"),
                 {shops.a.id})
                 .toInt(),
             1);

    // Once more changes nothing: the same views, the same grants.
    const auto state = [&] {
        // Collects the text of A's views and the grants of its account in one list, so that a
        // single comparison covers both.
        QStringList out;
        QSqlQuery q(shops.admin());
        q.exec(QStringLiteral("SELECT TABLE_NAME, VIEW_DEFINITION FROM information_schema.VIEWS "
                              "WHERE TABLE_SCHEMA = '%1' ORDER BY TABLE_NAME")
                   .arg(shops.a.schema));
        while (q.next())
            out << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString();
        q.exec(QStringLiteral("SHOW GRANTS FOR '%1'@'127.0.0.1'").arg(shops.a.user));
        while (q.next())
            out << q.value(0).toString();
        // SHOW GRANTS promises no order, and sorting keeps a mere change of order from looking
        // like a change of rights.
        out.sort();
        return out;
    };
    const QStringList before = state();
    // The lambda does not check its queries. If they failed, two empty lists would compare as
    // equal, so the first one must hold something.
    QVERIFY(!before.isEmpty());
    QCOMPARE(shops.run_vendor({QStringLiteral("refresh-shops"), QStringLiteral("--db-admin-url"),
                               shops.admin_url_for_cli()},
                              server.password() + QLatin1Char('\n'), &out, &err),
             0);
    QCOMPARE(state(), before);
}

// The rows fix the two exit codes: 2 for a command line that is refused as such, 1 for an account
// or schema that is already in use for something else.
void TestShopViews::add_shop_refuses_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("exit_code");
    QTest::newRow("password in the admin URL") << QStringLiteral("admin-password") << 2;
    QTest::newRow("an account of no shop") << QStringLiteral("admin-account") << 1;
    QTest::newRow("another shop's account") << QStringLiteral("a-account") << 1;
    QTest::newRow("another shop's schema") << QStringLiteral("a-schema") << 1;
    QTest::newRow("the shared schema") << QStringLiteral("shared-schema") << 1;
}

// Starts from a third shop that would be accepted and spoils one thing in it, so that a refusal
// can be put down to that change.
void TestShopViews::add_shop_refuses() {
    QFETCH(QString, change);
    QFETCH(int, exit_code);
    VELMORA_REQUIRE_MYSQL();
    const QStringList nodes = nodes_for(false);
    IsolatedShops shops(nodes.first(), nodes);
    QVERIFY2(shops.error.isEmpty(), qPrintable(shops.error));
    const QUrl server(nodes.first());
    IsolatedShops::Shop c = shops.extra_shop();
    QString admin_url = shops.admin_url_for_cli();
    // The URL has the form user@host, and putting ":password" before the @ makes it
    // user:password@host.
    if (change == QLatin1String("admin-password"))
        admin_url.replace(QLatin1Char('@'),
                          QLatin1Char(':') + server.password() + QLatin1Char('@'));
    if (change == QLatin1String("admin-account")) c.user = server.userName();
    if (change == QLatin1String("a-account")) c.user = shops.a.user;
    if (change == QLatin1String("a-schema")) c.schema = shops.a.schema;
    if (change == QLatin1String("shared-schema")) c.schema = shops.shared;
    QString out;
    QString err;
    // Standard input carries two lines in a fixed order, the admin's password and then the new
    // shop's. The port falls back to 3306 when the server's URL names none.
    const int code = shops.run_vendor(
        {QStringLiteral("add-shop"), QStringLiteral("--name"), QStringLiteral("Dükkân C"),
         QStringLiteral("--db-host"), server.host(), QStringLiteral("--db-port"),
         QString::number(server.port(3306)), QStringLiteral("--db-user"), c.user,
         QStringLiteral("--db-name"), c.schema, QStringLiteral("--db-admin-url"), admin_url,
         QStringLiteral("--db-account-host"), QStringLiteral("127.0.0.1")},
        server.password() + QLatin1Char('\n') + c.password + QLatin1Char('\n'), &out, &err);
    QCOMPARE(code, exit_code);
    // A refused shop must leave standard output empty, so that whoever reads it cannot take a
    // message for a result.
    QVERIFY2(out.trimmed().isEmpty(), qPrintable(out));
    QVERIFY2(!err.contains(c.password), qPrintable(err));
    // Nothing taken from the accounts that were there: A still works on its views, the admin
    // still on the shared tables.
    const QString a_conn = QStringLiteral("refused_a");
    // The login uses the credentials A had before, so it would also notice if the command had
    // changed the password of an account it was wrongly given.
    QVERIFY(testsupport::open_raw_connection(shops.url_of(shops.a), a_conn).isEmpty());
    {
        QSqlQuery q(QSqlDatabase::database(a_conn, false));
        QVERIFY2(q.exec(QStringLiteral("SELECT COUNT(*) FROM customers")),
                 qPrintable(q.lastError().text()));
    }
    QSqlDatabase::database(a_conn, false).close();
    QSqlDatabase::removeDatabase(a_conn);
    // COUNT gives a row even for an empty table, so an invalid value means that the admin could
    // not read it.
    QVERIFY(admin_value(shops, QStringLiteral("SELECT COUNT(*) FROM SHARED.products")).isValid());
    // A and B are the two registered shops; a third row would mean that the refused one had been
    // recorded before the command gave up.
    QCOMPARE(
        admin_value(shops, QStringLiteral("SELECT COUNT(*) FROM SHARED.isolated_shops")).toInt(),
        2);
}

// The program of a newer version logs in on views made before it: the start-up neither fails
// nor tries to alter the view, it names the missing column; the next refresh brings it.
void TestShopViews::start_up_on_stale_views() {
    // A view keeps the columns it was created with, so a shared table can have a column that an
    // older view does not show. The test sets up that state, logs in, refreshes and logs in again.
    VELMORA_REQUIRE_MYSQL();
    const QStringList nodes = nodes_for(false);
    IsolatedShops shops(nodes.first(), nodes);
    QVERIFY2(shops.error.isEmpty(), qPrintable(shops.error));
    // A's view as an older provisioning made it, before operation_keys had its digest.
    admin_value(shops, QStringLiteral("CREATE OR REPLACE ALGORITHM=MERGE VIEW `%1`.operation_keys "
                                      "AS SELECT id, shop_id, op_key, operation, row_id, note, "
                                      "created_at FROM SHARED.operation_keys WHERE shop_id = %2 "
                                      "WITH CASCADED CHECK OPTION")
                           .arg(shops.a.schema)
                           .arg(shops.a.id));
    // If the older view had not been put in place, the login below would meet the current one and
    // the test would prove nothing.
    QVERIFY(!QTest::currentTestFailed());
    QString start_up;
    {
        // The capture lives in its own block so that normal output is restored before the checks
        // outside it. The text must be taken while the capture still exists, and the session is
        // closed before QVERIFY2, which returns on failure.
        testsupport::StdoutCapture capture;
        const QString failure = open_as(shops.url_of(shops.a), shops.a.id);
        start_up = testsupport::program_output(capture);
        close_session();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
    QVERIFY2(start_up.contains(QLatin1String("View operation_keys lacks column digest")),
             qPrintable(start_up));

    const QUrl server(nodes.first());
    QString out;
    QString err;
    QCOMPARE(shops.run_vendor({QStringLiteral("refresh-shops"), QStringLiteral("--db-admin-url"),
                               shops.admin_url_for_cli()},
                              server.password() + QLatin1Char('\n'), &out, &err),
             0);
    {
        // The columns are compared during start-up, so a second login is needed to see that the
        // refresh has brought the missing one.
        testsupport::StdoutCapture capture;
        const QString failure = open_as(shops.url_of(shops.a), shops.a.id);
        start_up = testsupport::program_output(capture);
        close_session();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
    QVERIFY2(!start_up.contains(QLatin1String("lacks column")), qPrintable(start_up));
}

// The guiless main gives a QCoreApplication, enough for tests that need no window. The moc file is
// included at the end because the Q_OBJECT class is defined in this source file and must be known
// before it.
QTEST_GUILESS_MAIN(TestShopViews)
#include "tst_shop_views.moc"
