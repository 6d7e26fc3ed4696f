// The audit trail: every kind of write adds one row in its own transaction, with who, the shop,
// what and the values before and after, read back with plain SQL; a write that fails leaves no
// row; and no row can be changed or deleted, by the program or by hand.
#include "database/audit_trail.h"
#include "database/customer_queries.h"
#include "database/manual_product_queries.h"
#include "database/queries.h"
#include "database/stock_queries.h"
#include "database_fixture.h"
#include "test_support.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// The ş makes the comparison of user_login cover the round trip of non-ASCII text as well.
const QString LOGIN = QStringLiteral("ayşe.kasa");
const QString ROLE = QStringLiteral("admin");

// Inserts by plain SQL, past the program's own writes, so setting up a case adds no audit row. The
// fixed weight 10.5, purity 0.916 and labor 0.12 return in the expected values of product_delete.
// The id is looked up by barcode, so a test must not use one barcode twice.
qint64 add_raw_product(const DbFixture& fx, const QString& barcode, const QString& name,
                       const QString& category, int stock) {
    fx.raw_exec(QStringLiteral("INSERT INTO products (shop_id, barcode, name, category, weight_gr, "
                               "base_purity, labor_milyem, stock_quantity) VALUES "
                               "(1, ?, ?, ?, 10.5, 0.916, 0.12, ?)"),
                {barcode, name, category, stock});
    return fx.scalar(QStringLiteral("SELECT id FROM products WHERE barcode = ?"), {barcode})
        .toLongLong();
}

// The row just inserted has the highest id. The fixed created_at lets customer_delete compare it
// exactly.
qint64 add_raw_customer(const DbFixture& fx, const QString& name, const QString& phone,
                        double balance) {
    fx.raw_exec(QStringLiteral("INSERT INTO customers (shop_id, full_name, phone, current_balance, "
                               "created_at) VALUES (1, ?, ?, ?, '2026-03-04 10:20:30')"),
                {name, phone, balance});
    return fx.scalar(QStringLiteral("SELECT MAX(id) FROM customers")).toLongLong();
}

// Adds n debt lines without touching the customer's current_balance, so the balance and the lines
// need not agree.
void add_raw_ledger_lines(const DbFixture& fx, qint64 customer_id, int n) {
    for (int i = 0; i < n; ++i)
        fx.raw_exec(QStringLiteral("INSERT INTO customer_transactions (shop_id, customer_id, "
                                   "transaction_type, amount, currency, description, date) VALUES "
                                   "(1, ?, 'DEBT', 10, 'TL', 'eski', '2026-03-05 09:00:00')"),
                    {customer_id});
}

// Empty or malformed text also gives an empty object, which is why the tests check the emptiness
// of the raw column separately.
QJsonObject json(const QVariant& v) {
    return QJsonDocument::fromJson(v.toString().toUtf8()).object();
}

// Key order does not matter to a comparison of objects; a key given twice keeps its last value.
QJsonObject obj(std::initializer_list<std::pair<QString, QJsonValue>> fields) {
    QJsonObject out;
    for (const auto& [k, v] : fields)
        out.insert(k, v);
    return out;
}

// The full set of product fields that a row carries when a product is created or deleted, as
// opposed to a stock change, which names the quantity alone.
QJsonObject product_json(const QString& barcode, const QString& name, const QString& category,
                         double weight, double purity, double labor, int stock) {
    return obj({{"barcode", barcode},
                {"name", name},
                {"category", category},
                {"weight_gr", weight},
                {"base_purity", purity},
                {"labor_milyem", labor},
                {"stock_quantity", stock}});
}

// What a write's audit row must say.
struct Expected {
    QString kind;
    QString subject_table;
    // Stays 0 for an entry that points to no row, as the staff change does.
    qint64 subject_id = 0;
    QString subject;
    // An empty object means the column itself must be empty: nothing before an insert, nothing
    // after a delete.
    QJsonObject before;
    QJsonObject after;
};

} // namespace

// The slots come in pairs: QtTest calls the _data slot to fill the table, then runs the slot of
// the same name once for each row. The tests write through the program's session and check the
// outcome through the fixture's plain SQL, so a mistake in how the program reads the log cannot
// hide one in how it writes it.
class TstAuditTrail : public QObject {
    Q_OBJECT
private slots:
    void every_write_adds_its_row_data();
    void every_write_adds_its_row();
    void failed_write_leaves_no_row_data();
    void failed_write_leaves_no_row();
    void rows_cannot_be_changed_data();
    void rows_cannot_be_changed();
    void existing_database_gets_table_and_guards_data();
    void existing_database_gets_table_and_guards();
    void subjects_can_go_while_their_rows_stay_data();
    void subjects_can_go_while_their_rows_stay();
};

void TstAuditTrail::every_write_adds_its_row_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("write");
    // A name added here needs a branch in every_write_adds_its_row(), which fails on an unknown
    // one. The 13 names on two backends give 26 rows, named like sqlite/sale.
    const QStringList writes = {
        "sale",           "purchase",        "stock_entry",    "coin_correction",
        "product_delete", "coin_product",    "manual_product", "customer_add",
        "customer_edit",  "customer_delete", "ledger_debt",    "ledger_payment_gold",
        "staff_role"};
    for (const char* backend : {"sqlite", "mariadb"})
        for (const QString& w : writes)
            QTest::newRow(qPrintable(QStringLiteral("%1/%2").arg(QLatin1String(backend), w)))
                << QString::fromLatin1(backend) << w;
}

void TstAuditTrail::every_write_adds_its_row() {
    QFETCH(QString, write);
    OPEN_BACKEND(fx);
    Session& s = db_manager.get_session();
    s.set_user(LOGIN, ROLE);
    Expected e;

    if (write == QLatin1String("sale") || write == QLatin1String("purchase")) {
        const bool sale = write == QLatin1String("sale");
        const qint64 a = add_raw_product(fx, "BLZ-10001", "Burma Bilezik", "Bilezik", 5);
        const qint64 b = add_raw_product(fx, "YZK-10002", "Tektaş Yüzük", "Yüzük", -1);
        const qint64 man = add_raw_product(fx, "MAN-55555", "Elle Kolye", "Kolye", 0);
        const QVector<queries::CheckoutLine> lines = {{a, "BLZ-10001", "Burma Bilezik", 2, 1500.0},
                                                      {b, "YZK-10002", "Tektaş Yüzük", 3, 900.0},
                                                      {man, "MAN-55555", "Elle Kolye", 1, 400.0}};
        const queries::CheckoutResult r = queries::record_checkout(
            s, sale ? TransactionMode::Sale : TransactionMode::Purchase, 1, 6100.0, lines);
        e.kind = "CHECKOUT";
        e.subject_table = "sales";
        e.subject_id = r.sale_id;
        e.subject = QStringLiteral("Fiş No %1").arg(r.sale_id);
        // The unlabelled piece's stock is never counted, so it is no change.
        e.before =
            obj({{"stock_quantity", obj({{QString::number(a), 5}, {QString::number(b), -1}})}});
        e.after = obj(
            {{"transaction_type", sale ? "SALE" : "PURCHASE"},
             {"total_amount_tl", 6100.0},
             {"lines", 3},
             {"stock_quantity", sale ? obj({{QString::number(a), 3}, {QString::number(b), -4}})
                                     : obj({{QString::number(a), 7}, {QString::number(b), 3}})}});
        QCOMPARE(fx.scalar("SELECT stock_quantity FROM products WHERE id = ?", {a}).toInt(),
                 sale ? 3 : 7);
        // The unlabelled piece bought back is scrap: its movement has a row of its own.
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM audit_log WHERE kind = 'SCRAP_GOLD' AND "
                           "subject_table = 'scrap_gold_movements'")
                     .toInt(),
                 sale ? 0 : 1);
    } else if (write == QLatin1String("stock_entry")) {
        Product p;
        p.barcode = "KLY-20001";
        p.name = "Altın Kolye";
        p.category = "Kolye";
        p.weight_gr = 7.25;
        p.base_purity = 0.585;
        p.labor_milyem = 0.08;
        p.stock_quantity = 3;
        const qint64 id = queries::insert_stock_product(s, p);
        e = {"STOCK_ENTRY",
             "products",
             id,
             "KLY-20001 · Altın Kolye",
             {},
             product_json("KLY-20001", "Altın Kolye", "Kolye", 7.25, 0.585, 0.08, 3)};
    } else if (write == QLatin1String("coin_correction")) {
        const qint64 id = add_raw_product(fx, "SAR-1234", "Çeyrek Altın", "Sarrafiye", 50);
        const queries::CoinCorrection c = queries::correct_coin_stock(s, "Çeyrek Altın", 54);
        QVERIFY(c.changed);
        e = {"COIN_CORRECTION",
             "products",
             id,
             "SAR-1234 · Çeyrek Altın",
             obj({{"stock_quantity", 50}}),
             obj({{"stock_quantity", 54}})};
    } else if (write == QLatin1String("product_delete")) {
        const qint64 id = add_raw_product(fx, "BLZ-30003", "Hasır Bilezik", "Bilezik", 2);
        QVERIFY(queries::delete_product_by_barcode(s, "BLZ-30003"));
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM products").toInt(), 0);
        e = {"PRODUCT_DELETE",
             "products",
             id,
             "BLZ-30003 · Hasır Bilezik",
             product_json("BLZ-30003", "Hasır Bilezik", "Bilezik", 10.5, 0.916, 0.12, 2),
             {}};
    } else if (write == QLatin1String("coin_product")) {
        const Product p = queries::create_coin_product(s, "Yarım Altın", 1);
        e = {"PRODUCT_ADD",
             "products",
             p.id,
             p.barcode + " · Yarım Altın",
             {},
             product_json(p.barcode, "Yarım Altın", "Sarrafiye", 1.0, 0.916, 0.0, 0)};
    } else if (write == QLatin1String("manual_product")) {
        const Product p = queries::create_manual_product(s, "Elle Küpe", "Küpe", 3.5, 0.75, 0.1);
        e = {"PRODUCT_ADD",
             "products",
             p.id,
             p.barcode + " · Elle Küpe",
             {},
             product_json(p.barcode, "Elle Küpe", "Küpe", 3.5, 0.75, 0.1, 0)};
    } else if (write == QLatin1String("customer_add")) {
        Customer c;
        c.shop_id = 1;
        c.full_name = "Ayşe Kaya";
        c.phone = "0532 123 45 67";
        const qint64 id = queries::insert_customer(s, c);
        e = {"CUSTOMER_ADD",
             "customers",
             id,
             "Ayşe Kaya",
             {},
             obj({{"full_name", "Ayşe Kaya"},
                  {"phone", "0532 123 45 67"},
                  {"current_balance", 0.0}})};
    } else if (write == QLatin1String("customer_edit")) {
        const qint64 id = add_raw_customer(fx, "Mehmet Öz", "0532 000 00 00", 10.0);
        queries::update_customer(s, id, "Mehmet Öz", "0533 111 22 33");
        // Only the changed field on either side.
        e = {"CUSTOMER_EDIT",
             "customers",
             id,
             "Mehmet Öz",
             obj({{"phone", "0532 000 00 00"}}),
             obj({{"phone", "0533 111 22 33"}})};
    } else if (write == QLatin1String("customer_delete")) {
        const qint64 id = add_raw_customer(fx, "Zeynep Çelik", "0555 444 33 22", 250.5);
        add_raw_ledger_lines(fx, id, 5);
        queries::delete_customer(s, id);
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM customers").toInt(), 0);
        e = {"CUSTOMER_DELETE",
             "customers",
             id,
             "Zeynep Çelik",
             obj({{"full_name", "Zeynep Çelik"},
                  {"phone", "0555 444 33 22"},
                  {"current_balance", 250.5},
                  {"notes", ""},
                  {"created_at", "2026-03-04 10:20:30"},
                  {"transaction_count", 5}}),
             {}};
    } else if (write == QLatin1String("ledger_debt") ||
               write == QLatin1String("ledger_payment_gold")) {
        const bool tl = write == QLatin1String("ledger_debt");
        const qint64 id = add_raw_customer(fx, "Ali Veli", "", 100.0);
        CustomerTransaction t;
        t.shop_id = 1;
        t.customer_id = id;
        t.transaction_type = tl ? "DEBT" : "PAYMENT";
        t.amount = tl ? 2500.5 : 2.0;
        t.currency = tl ? "TL" : "CEYREK_YENI";
        t.description = "Bilezik taksiti";
        QVERIFY(queries::record_customer_transaction(s, t));
        QJsonObject after = obj({{"transaction_id", t.id},
                                 {"transaction_type", t.transaction_type},
                                 {"amount", t.amount},
                                 {"currency", t.currency},
                                 {"description", "Bilezik taksiti"}});
        QJsonObject before;
        // A lira line moves the balance; a coin line leaves it.
        if (tl) {
            before = obj({{"current_balance", 100.0}});
            after.insert("current_balance", 2600.5);
        }
        e = {"LEDGER_LINE", "customers", id, "Ali Veli", before, after};
    } else if (write == QLatin1String("staff_role")) {
        audit_trail::audit_staff_change(s, "role", "Can Demir (can.d)", obj({{"role", "staff"}}),
                                        obj({{"role", "admin"}}));
        e = {"STAFF_CHANGE",
             "staff",
             0,
             "Can Demir (can.d)",
             obj({{"role", "staff"}}),
             obj({{"role", "admin"}, {"action", "role"}})};
    } else {
        QFAIL("unknown write");
    }

    const QList<QVariantList> rows =
        fx.rows("SELECT shop_id, user_login, user_role, kind, subject_table, subject_id, subject, "
                "before_values, after_values, created_at FROM audit_log WHERE kind <> "
                "'SCRAP_GOLD'");
    QCOMPARE(rows.size(), 1);
    const QVariantList& r = rows.first();
    QCOMPARE(r[0].toInt(), 1);
    QCOMPARE(r[1].toString(), LOGIN);
    QCOMPARE(r[2].toString(), ROLE);
    QCOMPARE(r[3].toString(), e.kind);
    QCOMPARE(r[4].toString(), e.subject_table);
    QCOMPARE(r[5].toLongLong(), e.subject_id);
    QCOMPARE(r[6].toString(), e.subject);
    QCOMPARE(json(r[7]), e.before);
    QCOMPARE(json(r[8]), e.after);
    // Empty sides stay empty rather than "{}".
    QCOMPARE(r[7].toString().isEmpty(), e.before.isEmpty());
    QCOMPARE(r[8].toString().isEmpty(), e.after.isEmpty());
    // The database's clock, within the minute of this case.
    const QDateTime at =
        QDateTime::fromString(r[9].toString().left(19).replace('T', ' '), "yyyy-MM-dd HH:mm:ss");
    QVERIFY2(at.isValid(), qPrintable(r[9].toString()));
    QVERIFY2(qAbs(at.secsTo(QDateTime::currentDateTime())) < 3600, qPrintable(r[9].toString()));
}

void TstAuditTrail::failed_write_leaves_no_row_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("write");
    for (const char* backend : {"sqlite", "mariadb"})
        for (const char* w :
             {"checkout_missing_product", "delete_sold_product", "stock_entry_code_in_use",
              "ledger_missing_customer", "outer_rollback", "too_long_name"})
            QTest::newRow(qPrintable(QStringLiteral("%1/%2").arg(backend, w)))
                << QString::fromLatin1(backend) << QString::fromLatin1(w);
}

// Each branch tries one write that must not last. Whether it fails by exception or by return
// value, the closing checks are the same: no audit row, the product's stock still 5, and no
// customer.
void TstAuditTrail::failed_write_leaves_no_row() {
    QFETCH(QString, write);
    OPEN_BACKEND(fx);
    Session& s = db_manager.get_session();
    s.set_user(LOGIN, ROLE);
    const qint64 a = add_raw_product(fx, "BLZ-10001", "Burma Bilezik", "Bilezik", 5);
    bool threw = false;
    try {
        if (write == QLatin1String("checkout_missing_product")) {
            // The first line is good and the second names a product id that does not exist. The
            // checkout must fail as a whole, so the good line's product stays at 5 and does not
            // drop to 4.
            queries::record_checkout(
                s, TransactionMode::Sale, 1, 100.0,
                {{a, "BLZ-10001", "Burma Bilezik", 1, 50.0}, {a + 999, "YOK-1", "Yok", 1, 50.0}});
        } else if (write == QLatin1String("delete_sold_product")) {
            fx.raw_exec("INSERT INTO sales (shop_id, transaction_type, date, total_amount_tl) "
                        "VALUES (1, 'SALE', '2026-03-01 10:00:00', 10)");
            fx.raw_exec("INSERT INTO sale_items (shop_id, sale_id, product_id, "
                        "snapshot_price_per_unit, quantity) VALUES (1, (SELECT MAX(id) FROM "
                        "sales), ?, 10, 1)",
                        {a});
            // The sale item inserted above refers to this product, so the delete must be refused
            // and leave no PRODUCT_DELETE row.
            queries::delete_product(s, a);
        } else if (write == QLatin1String("stock_entry_code_in_use")) {
            Product p;
            // The barcode of the product made above, so the insert must be refused.
            p.barcode = "BLZ-10001";
            p.name = "İkinci";
            queries::insert_stock_product(s, p);
        } else if (write == QLatin1String("ledger_missing_customer")) {
            CustomerTransaction t;
            t.customer_id = 4242;
            t.transaction_type = "DEBT";
            t.amount = 10;
            // A missing customer is reported by returning false, not by an exception, which is why
            // this case is left out of the threw check below.
            QVERIFY(!queries::record_customer_transaction(s, t));
        } else if (write == QLatin1String("outer_rollback")) {
            // A change whose enclosing transaction is rolled back takes its row along.
            Transaction t(s);
            Customer c;
            c.full_name = "Geri Alınan";
            queries::insert_customer(s, c);
            // Within the open transaction the session sees its own row. This shows that the row
            // was written and then undone, not just never written. t is not committed, so it rolls
            // back when the branch ends.
            QCOMPARE(audit_trail::audit_entries(s, AuditFilter{}).size(), 1);
        } else if (write == QLatin1String("too_long_name")) {
            Customer c;
            // SQLite does not enforce a declared text length by itself, so on that backend the
            // refusal of 300 characters has to come from an explicit check.
            c.full_name = QString(300, QLatin1Char('x'));
            queries::insert_customer(s, c);
        }
    } catch (const DatabaseError&) {
        threw = true;
        // Ends whatever transaction the failed write may have left open before the tables are
        // counted.
        s.rollback();
    }
    // Makes sure the other four cases really threw; without it, a write that wrongly did nothing
    // at all would pass the counts below.
    QCOMPARE(threw, write != QLatin1String("ledger_missing_customer") &&
                        write != QLatin1String("outer_rollback"));
    QCOMPARE(fx.scalar("SELECT COUNT(*) FROM audit_log").toInt(), 0);
    QCOMPARE(fx.scalar("SELECT stock_quantity FROM products WHERE id = ?", {a}).toInt(), 5);
    QCOMPARE(fx.scalar("SELECT COUNT(*) FROM customers").toInt(), 0);
}

void TstAuditTrail::rows_cannot_be_changed_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("statement");
    // Says whether the statement goes through the program's Session or straight to the database.
    QTest::addColumn<bool>("through_program");
    for (const char* backend : {"sqlite", "mariadb"})
        for (const char* st : {"UPDATE audit_log SET after_values = '{}' WHERE id = ?",
                               "UPDATE audit_log SET user_login = 'biri' WHERE id = ?",
                               "DELETE FROM audit_log WHERE id = ?", "DELETE FROM audit_log"})
            for (bool program : {false, true})
                QTest::newRow(qPrintable(
                    QStringLiteral("%1/%2/%3")
                        .arg(backend, st,
                             program ? QStringLiteral("session") : QStringLiteral("plain"))))
                    << QString::fromLatin1(backend) << QString::fromLatin1(st) << program;
}

// Writes one audit row through the program, tries to change or delete it, and then checks two
// things: that the refusal is the guards' own, and that the row is the same in every column.
void TstAuditTrail::rows_cannot_be_changed() {
    QFETCH(QString, statement);
    QFETCH(bool, through_program);
    OPEN_BACKEND(fx);
    Session& s = db_manager.get_session();
    s.set_user(LOGIN, ROLE);
    // Asked first, so that missing triggers show up here and not as a puzzling failure further
    // down.
    QVERIFY(audit_trail::guards_exist(s));
    Customer c;
    c.full_name = "Ayşe Kaya";
    queries::insert_customer(s, c);
    const QList<QVariantList> before = fx.rows("SELECT * FROM audit_log");
    QCOMPARE(before.size(), 1);
    // Relies on id being the first column of audit_log.
    const qint64 id = before.first().first().toLongLong();
    // The DELETE without a WHERE has no placeholder. A value bound to it could make the statement
    // fail for a reason that has nothing to do with the guards.
    const QVariantList binds = statement.contains('?') ? QVariantList{id} : QVariantList{};

    QString failure;
    if (through_program) {
        try {
            Transaction t(s);
            // Expected to throw, so the commit is not reached. Should the statement get through,
            // the commit would make the change last and the final comparison would catch it.
            s.exec(statement, binds);
            t.commit();
        } catch (const DatabaseError& e) {
            failure = e.text();
        }
    } else {
        // This way passes by Session altogether, so the refusal can only come from the database
        // itself.
        QSqlQuery q(fx.raw());
        QVERIFY(q.prepare(statement));
        for (const QVariant& b : binds)
            q.addBindValue(b);
        // The native code goes into the text so that the check for 1644 below can find it.
        if (!q.exec()) failure = q.lastError().nativeErrorCode() + ": " + q.lastError().text();
    }
    // Looks for the guards' own message, so a syntax error or a missing table does not count as a
    // refusal.
    QVERIFY2(failure.contains(QLatin1String(audit_trail::REFUSAL)), qPrintable(failure));
    if (fx.mysql) QVERIFY2(failure.contains("1644"), qPrintable(failure)); // SIGNAL's own error
    QCOMPARE(fx.rows("SELECT * FROM audit_log"), before);
}

void TstAuditTrail::existing_database_gets_table_and_guards_data() {
    VELMORA_BACKEND_ROWS();
}

// A database of an earlier version, without the table: the table creation at start-up adds
// it and its triggers and leaves the other tables' rows as they were; a second run changes
// nothing.
void TstAuditTrail::existing_database_gets_table_and_guards() {
    OPEN_BACKEND(fx);
    const qint64 a = add_raw_product(fx, "BLZ-10001", "Burma Bilezik", "Bilezik", 5);
    fx.raw_exec("DROP TRIGGER audit_log_no_update");
    fx.raw_exec("DROP TRIGGER audit_log_no_delete");
    fx.raw_exec("DROP TABLE audit_log");
    schema::init_db();
    schema::init_db();
    Session& s = db_manager.get_session();
    QVERIFY(audit_trail::guards_exist(s));
    // The new table starts empty: the product that was there before gets no row after the fact.
    QCOMPARE(fx.scalar("SELECT COUNT(*) FROM audit_log").toInt(), 0);
    QCOMPARE(fx.scalar("SELECT stock_quantity FROM products WHERE id = ?", {a}).toInt(), 5);
    s.set_user(LOGIN, ROLE);
    // A real write, followed by a plain DELETE that must fail, shows that the new table and its
    // triggers work and do not merely exist.
    QVERIFY(queries::delete_product_by_barcode(s, "BLZ-10001"));
    QCOMPARE(fx.scalar("SELECT kind FROM audit_log").toString(), QStringLiteral("PRODUCT_DELETE"));
    QSqlQuery q(fx.raw());
    QVERIFY(!q.exec("DELETE FROM audit_log"));
    // The view's filters have their indexes.
    const QString sql = fx.mysql ? QStringLiteral("SELECT COUNT(DISTINCT INDEX_NAME) FROM "
                                                  "information_schema.STATISTICS WHERE "
                                                  "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = "
                                                  "'audit_log' AND INDEX_NAME LIKE 'ix_audit%'")
                                 : QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = "
                                                  "'index' AND tbl_name = 'audit_log' AND name "
                                                  "LIKE 'ix_audit%'");
    // information_schema.STATISTICS has one row for each column of an index, so MariaDB needs the
    // DISTINCT to count an index over two columns once. sqlite_master has one row for each index.
    QCOMPARE(fx.scalar(sql).toInt(), 3);
}

void TstAuditTrail::subjects_can_go_while_their_rows_stay_data() {
    VELMORA_BACKEND_ROWS();
}

// No foreign key ties a row to what it describes: a customer and a product go, with SQLite's
// foreign keys switched on and on InnoDB, and their rows stay.
void TstAuditTrail::subjects_can_go_while_their_rows_stay() {
    OPEN_BACKEND(fx);
    Session& s = db_manager.get_session();
    s.set_user(LOGIN, ROLE);
    Customer c;
    c.full_name = "Ayşe Kaya";
    queries::insert_customer(s, c);
    CustomerTransaction t;
    // insert_customer() has set c.id, which the ledger line, the delete and the expected rows all
    // use.
    t.customer_id = c.id;
    t.transaction_type = "DEBT";
    t.amount = 10;
    QVERIFY(queries::record_customer_transaction(s, t));
    Product p;
    p.barcode = "BLZ-40004";
    p.name = "Bilezik";
    queries::insert_stock_product(s, p);
    // The customer still has a ledger line at this point, so the delete has to deal with that line
    // as well.
    queries::delete_customer(s, c.id);
    QVERIFY(queries::delete_product_by_barcode(s, "BLZ-40004"));
    // Ordered by id, the rows come in the order of the writes. All five keep their subject ids,
    // though the customer and the product those ids stood for are gone by now.
    QCOMPARE(texts(fx.rows("SELECT kind, subject_id FROM audit_log ORDER BY id")),
             (QList<QStringList>{{"CUSTOMER_ADD", QString::number(c.id)},
                                 {"LEDGER_LINE", QString::number(c.id)},
                                 {"STOCK_ENTRY", QString::number(p.id)},
                                 {"CUSTOMER_DELETE", QString::number(c.id)},
                                 {"PRODUCT_DELETE", QString::number(p.id)}}));
    // Confirms that both subjects really went; otherwise the rows above would prove nothing.
    QCOMPARE(fx.scalar("SELECT COUNT(*) FROM customers").toInt(), 0);
    QCOMPARE(fx.scalar("SELECT COUNT(*) FROM products").toInt(), 0);
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included after
// it because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TstAuditTrail)
#include "tst_audit_trail.moc"
