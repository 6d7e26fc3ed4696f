// The data layer on SQLite and MariaDB: customers and their cascade, Turkish text and real
// numbers round trips, per-thread sessions and their scope. Rows are checked with plain SQL
// on a second connection.
#include "database/customer_queries.h"
#include "database/queries.h"
#include "database/sql_values.h"
#include "tst_database_fixture.h"

#include <cstring>

// Qt Test runs each slot once per row of its matching _data slot, so the bodies are written once
// and branch on fx.mysql where the backends differ. OPEN_BACKEND comes before the first use of the
// session in each body. Writes go mostly through the session under test and are read back through
// fx, which sees committed rows only.
class TstDatabaseRows : public QObject {
    Q_OBJECT

private slots:
    void customer_cascade_and_order_data() { VELMORA_BACKEND_ROWS(); }
    void customer_cascade_and_order();
    void turkish_text_round_trip_data() { VELMORA_BACKEND_ROWS(); }
    void turkish_text_round_trip();
    void real_columns_keep_precision_data() { VELMORA_BACKEND_ROWS(); }
    void real_columns_keep_precision();
    void values_carried_as_text_data();
    void values_carried_as_text();
    void sessions_per_thread_data() { VELMORA_BACKEND_ROWS(); }
    void sessions_per_thread();
    void db_scope_closes_on_error_data() { VELMORA_BACKEND_ROWS(); }
    void db_scope_closes_on_error();
    void reinit_replaces_connections_data() { VELMORA_BACKEND_ROWS(); }
    void reinit_replaces_connections();
};

// Two customers are needed: a is deleted to show the cascade, while b and its single payment must
// survive it. The counts further down build on what each earlier step left behind.
void TstDatabaseRows::customer_cascade_and_order() {
    OPEN_BACKEND(fx);
    Session& s = db_manager.get_session();
    Customer a, b;
    a.full_name = QStringLiteral("Ali Veli");
    b.full_name = QStringLiteral("Zeynep");
    queries::insert_customer(s, a);
    queries::insert_customer(s, b);
    const QDateTime base = QDateTime::currentDateTime().addDays(-1);
    // Entered out of order: the list must come back newest first.
    const QList<int> offsets = {60, 0, 120};
    // The amount encodes the offset, so the order can be read from the amounts alone: entered as
    // 61, 1, 121, they must come back as 121, 61, 1. The + 1 keeps the entry at offset 0 from
    // having a zero amount.
    for (int off : offsets) {
        CustomerTransaction t;
        t.customer_id = a.id;
        t.transaction_type = QString::fromLatin1(CUSTOMER_DEBT);
        t.amount = off + 1;
        t.currency = QStringLiteral("USD");
        t.date = base.addSecs(off);
        queries::insert_customer_transaction(s, t);
    }
    // This row belongs to the other customer. It must stay out of a's list, and it is the one row
    // left after a is deleted, which shows that the delete is limited to its customer.
    CustomerTransaction other;
    other.customer_id = b.id;
    other.transaction_type = QString::fromLatin1(CUSTOMER_PAYMENT);
    other.amount = 9;
    queries::insert_customer_transaction(s, other);

    const auto list = queries::transactions_of_customer(s, a.id);
    QCOMPARE(list.size(), 3);
    QCOMPARE(list[0].amount, 121.0);
    QCOMPARE(list[1].amount, 61.0);
    QCOMPARE(list[2].amount, 1.0);
    QCOMPARE(list[0].currency, QStringLiteral("USD"));

    queries::delete_customer(s, a.id);
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM customer_transactions WHERE "
                                      "customer_id = ?"),
                       {a.id})
                 .toInt(),
             0);
    QCOMPARE(
        fx.scalar(QStringLiteral("SELECT COUNT(*) FROM customers WHERE id = ?"), {a.id}).toInt(),
        0);
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM customer_transactions")).toInt(), 1);
    QVERIFY(queries::find_customer_by_id(s, b.id).has_value());
    // The delete was called with no transaction open, so it must not leave one behind on the
    // session.
    QVERIFY(!s.in_transaction());
    // The search text is literal; shops are the reader's own condition.
    Customer percent;
    percent.full_name = QStringLiteral("Yüzde %50_İndirim");
    queries::insert_customer(s, percent);
    Customer elsewhere;
    elsewhere.shop_id = 2;
    elsewhere.full_name = QStringLiteral("Zeynep");
    queries::insert_customer(s, elsewhere);
    QCOMPARE(queries::customer_list(s, 1, QStringLiteral("%50_")).size(), 1);
    // This is the check that tells literal from wildcard: as a LIKE wildcard, % would match both
    // customers of shop 1 and give 2. Taken literally it is found in one name only.
    QCOMPARE(queries::customer_list(s, 1, QStringLiteral("%")).size(), 1);
    // A part from the middle of the name is enough. Shop 2 has a Zeynep as well, so the id is
    // compared and not just the name; value(0) turns an empty list into a failed comparison
    // instead of an out-of-range access.
    QCOMPARE(queries::customer_list(s, 1, QStringLiteral("eyne")).value(0).id, b.id);
    QCOMPARE(queries::customer_list(s, 1).size(), 2);
    QCOMPARE(queries::customer_list(s, 2).size(), 1);
    // Both extra customers go again, so that b and its payment are the only rows when the rollback
    // is checked by plain counts.
    queries::delete_customer(s, percent.id);
    queries::delete_customer(s, elsewhere.id);

    // Inside a caller's transaction the cascade is part of it and goes with its rollback.
    {
        // There is no commit(), so t rolls back when the block ends and both counts below are
        // still 1. If delete_customer committed on its own, they would be 0.
        Transaction t(s);
        queries::delete_customer(s, b.id);
    }
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM customer_transactions")).toInt(), 1);
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM customers")).toInt(), 1);
}

// Text is read back in two ways, with plain SQL and through the data layer, because a wrong
// conversion made alike on writing and reading would cancel out in the data layer's own round
// trip.
void TstDatabaseRows::turkish_text_round_trip() {
    OPEN_BACKEND(fx);
    // A precondition of the test: latin1 has no ş, ğ, ı or İ, so a table that merely inherited the
    // database default could not hold the names below. With a utf8mb4 default, such a table would
    // go unnoticed.
    if (fx.mysql) {
        // The database itself defaults to latin1; only the tables and connection carry utf8mb4.
        QCOMPARE(fx.scalar(QStringLiteral("SELECT DEFAULT_CHARACTER_SET_NAME FROM "
                                          "information_schema.SCHEMATA WHERE SCHEMA_NAME = "
                                          "DATABASE()"))
                     .toString(),
                 QStringLiteral("latin1"));
    }
    Session& s = db_manager.get_session();
    Product coin;
    coin.barcode = QStringLiteral("RST-1");
    coin.name = QStringLiteral("Reşat Lira");
    coin.category = QStringLiteral("Sarrafiye");
    queries::insert_product(s, coin);
    Product piece;
    piece.barcode = QStringLiteral("YZK-00001");
    // The ring emoji takes four bytes in UTF-8, which MariaDB's three-byte utf8 cannot store; the
    // letters include both the dotted and the dotless i in each case.
    piece.name = QStringLiteral("İşçilik Yüzük ğüşıöç ĞÜŞİÖÇ 💍");
    piece.category = QStringLiteral("Yüzük");
    queries::insert_product(s, piece);
    Customer c;
    c.full_name = QStringLiteral("Çağrı Işıkoğlu");
    queries::insert_customer(s, c);
    CustomerTransaction t;
    t.customer_id = c.id;
    t.transaction_type = QString::fromLatin1(CUSTOMER_DEBT);
    t.amount = 1;
    t.description = QStringLiteral("İşçilik borcu");
    queries::insert_customer_transaction(s, t);

    QCOMPARE(
        fx.scalar(QStringLiteral("SELECT name FROM products WHERE id = ?"), {coin.id}).toString(),
        QStringLiteral("Reşat Lira"));
    QCOMPARE(
        fx.scalar(QStringLiteral("SELECT name FROM products WHERE id = ?"), {piece.id}).toString(),
        piece.name);
    QCOMPARE(fx.scalar(QStringLiteral("SELECT description FROM customer_transactions")).toString(),
             QStringLiteral("İşçilik borcu"));
    QCOMPARE(queries::find_product_by_id(s, piece.id)->name, piece.name);
    QCOMPARE(queries::find_customer_by_id(s, c.id)->full_name, QStringLiteral("Çağrı Işıkoğlu"));
    QCOMPARE(queries::transactions_of_customer(s, c.id).value(0).description,
             QStringLiteral("İşçilik borcu"));
    // Names compare exactly, Turkish letters and case included, on both backends.
    QCOMPARE(queries::find_product_by_name(s, QStringLiteral("Reşat Lira"))->id, coin.id);
    // A collation that ignores accents would find the coin here, and one that ignores case would
    // find it with the next two lookups.
    QVERIFY(!queries::find_product_by_name(s, QStringLiteral("Resat Lira")).has_value());
    QVERIFY(!queries::find_product_by_name(s, QStringLiteral("reşat lira")).has_value());
    QVERIFY(!queries::find_product_by_exact_barcode(s, QStringLiteral("rst-1")).has_value());
    // A code in the wrong case still reaches its piece when no code matches exactly.
    QCOMPARE(queries::find_product_by_barcode(s, QStringLiteral("rst-1"))->id, coin.id);
}

// The values are chosen to show up a single-precision column: the float nearest to 123456.78 is
// 123456.78125, an error far beyond what QCOMPARE tolerates for doubles.
void TstDatabaseRows::real_columns_keep_precision() {
    OPEN_BACKEND(fx);
    Session& s = db_manager.get_session();
    Product p = sample_product(QStringLiteral("W-1"));
    p.weight_gr = 123456.78;
    p.labor_milyem = 0.015;
    queries::insert_product(s, p);
    Sale sale;
    sale.total_amount_tl = 123456.78;
    queries::insert_sale(s, sale);
    Customer c;
    c.full_name = QStringLiteral("B");
    c.current_balance = 123456.78;
    queries::insert_customer(s, c);
    // The change of 0.01 is about the size of one float step at this magnitude (0.0078), so the
    // sum 123456.79 comes out right only if both the stored balance and the addition are in double
    // precision.
    queries::adjust_customer_balance(s, c.id, 0.01);

    QCOMPARE(fx.scalar(QStringLiteral("SELECT weight_gr FROM products")).toDouble(), 123456.78);
    QCOMPARE(fx.scalar(QStringLiteral("SELECT labor_milyem FROM products")).toDouble(), 0.015);
    QCOMPARE(fx.scalar(QStringLiteral("SELECT total_amount_tl FROM sales")).toDouble(), 123456.78);
    QCOMPARE(fx.scalar(QStringLiteral("SELECT current_balance FROM customers")).toDouble(),
             123456.79);
    QCOMPARE(queries::find_product_by_id(s, p.id)->weight_gr, 123456.78);
    QCOMPARE(queries::find_sale_by_id(s, sale.id)->total_amount_tl, 123456.78);
}

// Nine values on two backends give 18 rows. They include the smallest and the largest positive
// double and fractions with no exact binary form. Row names use 17 significant digits, enough to
// tell any two doubles apart: 0.1 + 0.2 shows as 0.30000000000000004.
void TstDatabaseRows::values_carried_as_text_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<double>("value");
    for (const char* b : {"sqlite", "mariadb"})
        for (double v : {123456.78, 0.1 + 0.2, 1.0 / 3.0, 5e-324, 1.7976931348623157e308, -2950.0,
                         2.5e-7, 1e21, 0.0})
            QTest::addRow("%s: %.17g", b, v) << b << v;
}

// The values are written as bound parameters on the second connection, then selected through
// as_text and parsed by to_double and to_datetime, so a digit lost at any step makes the
// comparison fail.
void TstDatabaseRows::values_carried_as_text() {
    QFETCH(double, value);
    OPEN_BACKEND(fx);
    // Whole seconds only, as the final comparison covers milliseconds too.
    const QDateTime when(QDate(2026, 3, 28), QTime(8, 54, 31));
    fx.raw_exec(QStringLiteral("INSERT INTO products (shop_id, barcode, name, weight_gr) VALUES "
                               "(1, 'T-1', 'T', ?)"),
                {value});
    fx.raw_exec(QStringLiteral("INSERT INTO sales (shop_id, date) VALUES (1, ?)"),
                {sql_values::from_datetime(when, fx.mysql)});
    Session& s = db_manager.get_session();
    // Each table holds one row, so the join without a condition yields exactly one row with both
    // values.
    QSqlQuery q = s.exec(QStringLiteral("SELECT %1, %2 FROM products, sales")
                             .arg(sql_values::as_text(QStringLiteral("weight_gr"), fx.mysql),
                                  sql_values::as_text(QStringLiteral("date"), fx.mysql)));
    QVERIFY(q.next());
    const double read = sql_values::to_double(q.value(0));
    // QCOMPARE allows doubles a small relative difference and would accept 0.3 for 0.1 + 0.2.
    // Comparing the bytes demands the same bits, down to the sign of zero.
    QVERIFY2(std::memcmp(&read, &value, sizeof read) == 0,
             qPrintable(QStringLiteral("%1 read as %2 from %3")
                            .arg(value, 0, 'g', 17)
                            .arg(read, 0, 'g', 17)
                            .arg(q.value(0).toString())));
    QCOMPARE(sql_values::to_datetime(q.value(1)), when);
}

void TstDatabaseRows::sessions_per_thread() {
    OPEN_BACKEND(fx);
    Session* main_session = &db_manager.get_session();
    QCOMPARE(&SessionLocal(), main_session);
    Session* worker_session = nullptr;
    QString worker_connection;
    // The worker's findings are carried out in captured variables and checked on the main thread
    // after it has finished.
    const QString failure = DbFixture::run_in_thread([&](Session& s) {
        worker_session = &s;
        // Thrown rather than checked with QVERIFY, which would only return from the lambda; the
        // error is reported through the failure text instead.
        if (&db_manager.get_session() != &s) throw DatabaseError(QStringLiteral("not the same"));
        // A statement is run first so that a connection is open when its name is read.
        s.exec(QStringLiteral("SELECT 1"));
        worker_connection = s.connection_name();
    });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // Only the address is compared. The worker's session is not used from this thread.
    QVERIFY(worker_session != main_session);
    main_session->exec(QStringLiteral("SELECT 1"));
    QVERIFY(!worker_connection.isEmpty());
    QVERIFY(main_session->connection_name() != worker_connection);
    // The worker closed its session: its connection is gone from the registry.
    QVERIFY(!QSqlDatabase::contains(worker_connection));
    // SQLite normally starts each connection with foreign keys off, so the setting has to be made
    // per connection; the WAL journal mode is kept in the database file.
    if (!fx.mysql) {
        QSqlQuery q = main_session->exec(QStringLiteral("PRAGMA foreign_keys"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        q = main_session->exec(QStringLiteral("PRAGMA journal_mode"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("wal"));
    }
}

// An exception leaves the block in the middle of a transaction, and unwinding must close the
// session and discard the uncommitted insert.
void TstDatabaseRows::db_scope_closes_on_error() {
    OPEN_BACKEND(fx);
    QString held;
    try {
        DbScope scope;
        Session& s = scope.session();
        QCOMPARE(&s, &db_manager.get_session());
        // begin() is called directly, without a Transaction object, so only the scope is there to
        // end the transaction.
        s.begin();
        Product p = sample_product(QStringLiteral("SCOPE-1"));
        queries::insert_product(s, p);
        // Saved now because a closed session reports an empty connection name.
        held = s.connection_name();
        throw std::runtime_error("page failed");
    } catch (const std::runtime_error&) {
    }
    // These checks come before the next insert, which opens a connection again and gives the
    // session a new name.
    Session& s = db_manager.get_session();
    QVERIFY(!s.in_transaction());
    QVERIFY(s.connection_name().isEmpty());
    QVERIFY(!QSqlDatabase::contains(held));
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM products")).toInt(), 0);
    // The same session goes on after being closed.
    Product p = sample_product(QStringLiteral("SCOPE-2"));
    // With no transaction open, the insert is visible to the second connection at once. The count
    // is 1, not 2, since SCOPE-1 never got committed.
    queries::insert_product(s, p);
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM products")).toInt(), 1);
}

// init_db is called with the same URL, yet the old connection must go. The reference s stays
// usable across the call and connects again on its next statement, under a name different from the
// first.
void TstDatabaseRows::reinit_replaces_connections() {
    OPEN_BACKEND(fx);
    Session& s = db_manager.get_session();
    s.exec(QStringLiteral("SELECT 1"));
    const QString first = s.connection_name();
    db_manager.init_db(fx.url);
    QVERIFY(!QSqlDatabase::contains(first));
    s.exec(QStringLiteral("SELECT 1"));
    QVERIFY(!s.connection_name().isEmpty());
    QVERIFY(s.connection_name() != first);
}

// Generates a main() with a QCoreApplication, so no display is needed. The moc include has to
// follow because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TstDatabaseRows)
#include "tst_database_rows.moc"
