// The shop filter on joined reads, rows read back by column name and the text-length limits
// of the row mappings, on SQLite and MariaDB. Rows of other shops are written with plain SQL,
// as another shop's counter (or an older program) leaves them.
#include "database/customer_queries.h"
#include "database/queries.h"
#include "database/shop_scope.h"
#include "tst_database_fixture.h"

using shop_scope::Join;
using shop_scope::Query;

class TstDatabaseScope : public QObject {
    Q_OBJECT

private slots:
    void join_filters_every_scoped_table_data() { VELMORA_BACKEND_ROWS(); }
    void join_filters_every_scoped_table();
    void left_join_keeps_unmatched_rows_data() { VELMORA_BACKEND_ROWS(); }
    void left_join_keeps_unmatched_rows();
    void mapped_rows_through_a_join_data() { VELMORA_BACKEND_ROWS(); }
    void mapped_rows_through_a_join();
    void reader_finds_columns_by_name_data() { VELMORA_BACKEND_ROWS(); }
    void reader_finds_columns_by_name();
    void delete_product_of_other_shop_is_refused_data() { VELMORA_BACKEND_ROWS(); }
    void delete_product_of_other_shop_is_refused();
    void session_shop_and_active_shop_data();
    void session_shop_and_active_shop();
    void check_lengths_data();
    void check_lengths();
    void text_at_its_limit_is_stored_whole_data() { VELMORA_BACKEND_ROWS(); }
    void text_at_its_limit_is_stored_whole();
    void code_in_other_case_stays_in_shop_data();
    void code_in_other_case_stays_in_shop();
};

namespace {

// Shop 7 is active. Its sale holds two own lines (a "Bilezik" and a "Kolye" piece); beside
// them sit a line of shop 3 under the same sale, a line of shop 7 on a product of shop 3, and
// a whole sale of shop 3 on a product of shop 7.
struct TwoShops {
    Product bilezik, kolye, foreign_piece;
    Sale sale7, sale3;
};

TwoShops two_shops(const DbFixture& fx, Session& s) {
    TwoShops t;
    db_manager.set_shop_id(3);
    t.foreign_piece = sample_product(QStringLiteral("F-1"), 3);
    queries::insert_product(s, t.foreign_piece);
    db_manager.set_shop_id(7);
    t.bilezik = sample_product(QStringLiteral("B-1"), 7, 5);
    queries::insert_product(s, t.bilezik);
    t.kolye = sample_product(QStringLiteral("K-1"), 7, 5);
    t.kolye.category = QStringLiteral("Kolye");
    queries::insert_product(s, t.kolye);
    t.sale7 =
        queries::find_sale_by_id(
            s,
            queries::record_checkout(s, TransactionMode::Sale, 7, 700.0,
                                     {{t.bilezik.id, t.bilezik.barcode, t.bilezik.name, 2, 100.0},
                                      {t.kolye.id, t.kolye.barcode, t.kolye.name, 1, 500.0}})
                .sale_id)
            .value();
    const QString item =
        QStringLiteral("INSERT INTO sale_items (shop_id, sale_id, product_id, "
                       "snapshot_price_per_unit, quantity) VALUES (?, ?, ?, ?, ?)");
    fx.raw_exec(item, {3, t.sale7.id, t.bilezik.id, 1000.0, 4});
    fx.raw_exec(item, {7, t.sale7.id, t.foreign_piece.id, 1000.0, 8});
    fx.raw_exec(QStringLiteral("INSERT INTO sales (shop_id, transaction_type, total_amount_tl) "
                               "VALUES (3, 'SALE', 3000)"));
    t.sale3.id = fx.scalar(QStringLiteral("SELECT MAX(id) FROM sales")).toLongLong();
    fx.raw_exec(item, {3, t.sale3.id, t.bilezik.id, 1000.0, 16});
    return t;
}

} // namespace

void TstDatabaseScope::join_filters_every_scoped_table() {
    OPEN_BACKEND(fx);
    Session& s = db_manager.get_session();
    const TwoShops t = two_shops(fx, s);

    // Pieces and turnover per category: only lines whose item, sale and product are all of
    // shop 7 count. Binds in ON, WHERE and the tail all land on their own placeholders.
    Query q;
    q.table = QStringLiteral("sale_items");
    q.alias = QStringLiteral("i");
    q.joins = {
        {QStringLiteral("sales"),
         QStringLiteral("s"),
         QStringLiteral("s.id = i.sale_id AND s.transaction_type = ?"),
         {QStringLiteral("SALE")}},
        {QStringLiteral("products"), QStringLiteral("p"), QStringLiteral("p.id = i.product_id")}};
    q.columns = QStringLiteral("p.category, SUM(i.quantity), "
                               "SUM(i.quantity * i.snapshot_price_per_unit)");
    q.where = QStringLiteral("i.quantity < ?");
    q.binds = {100};
    q.tail = QStringLiteral("GROUP BY p.category ORDER BY p.category LIMIT ?");
    q.tail_binds = {10};
    QSqlQuery r = shop_scope::select(s, q);
    QList<QVariantList> got;
    while (r.next())
        got << QVariantList{r.value(0).toString(), r.value(1).toInt(), r.value(2).toDouble()};
    const QList<QVariantList> want = {{QStringLiteral("Bilezik"), 2, 200.0},
                                      {QStringLiteral("Kolye"), 1, 500.0}};
    QCOMPARE(got, want);

    // The same join from shop 3's side sees only its own sale on no product of its own.
    db_manager.set_shop_id(3);
    QVERIFY(!shop_scope::select(s, q).next());
    // The oracle: the lines of shop 7 that are shop 7's all the way through.
    QCOMPARE(fx.scalar(QStringLiteral("SELECT SUM(i.quantity) FROM sale_items i JOIN sales s ON "
                                      "s.id = i.sale_id JOIN products p ON p.id = i.product_id "
                                      "WHERE i.shop_id = 7 AND s.shop_id = 7 AND p.shop_id = 7"))
                 .toInt(),
             3);
}

void TstDatabaseScope::left_join_keeps_unmatched_rows() {
    OPEN_BACKEND(fx);
    Session& s = db_manager.get_session();
    two_shops(fx, s);
    Product unsold = sample_product(QStringLiteral("U-1"), 7);
    queries::insert_product(s, unsold);

    // Sold pieces per product of the shop: a product without lines of this shop stays, with
    // nothing sold; the other shop's lines on a product of this shop do not count.
    Query q;
    q.table = QStringLiteral("products");
    q.alias = QStringLiteral("p");
    q.joins = {{QStringLiteral("sale_items"),
                QStringLiteral("i"),
                QStringLiteral("i.product_id = p.id"),
                {},
                true}};
    q.columns = QStringLiteral("p.barcode, COALESCE(SUM(i.quantity), 0)");
    q.tail = QStringLiteral("GROUP BY p.barcode ORDER BY p.barcode");
    QSqlQuery r = shop_scope::select(s, q);
    QList<QVariantList> got;
    while (r.next())
        got << QVariantList{r.value(0).toString(), r.value(1).toInt()};
    const QList<QVariantList> want = {
        {QStringLiteral("B-1"), 2}, {QStringLiteral("K-1"), 1}, {QStringLiteral("U-1"), 0}};
    QCOMPARE(got, want);
}

void TstDatabaseScope::mapped_rows_through_a_join() {
    OPEN_BACKEND(fx);
    Session& s = db_manager.get_session();
    const TwoShops t = two_shops(fx, s);

    // Whole products of the shop sold in the sale, read through the join by their labels.
    const QVector<Product> sold = shop_scope::select_rows<Product>(
        s, {.table = {},
            .alias = QStringLiteral("p"),
            .columns = {},
            .joins = {{QStringLiteral("sale_items"), QStringLiteral("i"),
                       QStringLiteral("i.product_id = p.id")}},
            .where = QStringLiteral("i.sale_id = ?"),
            .binds = {t.sale7.id},
            .tail = QStringLiteral("ORDER BY p.id")});
    QCOMPARE(sold.size(), 2);
    QCOMPARE(sold[0].id, t.bilezik.id);
    QCOMPARE(sold[0].barcode, t.bilezik.barcode);
    QCOMPARE(sold[0].name, t.bilezik.name);
    QCOMPARE(sold[0].shop_id, 7);
    QCOMPARE(sold[0].stock_quantity, 3);
    QCOMPARE(sold[1].id, t.kolye.id);
    QCOMPARE(sold[1].category, QStringLiteral("Kolye"));
    QCOMPARE(sold[1].weight_gr, 10.5);

    // A Sale and a Product from one row: both labelled by their aliases.
    QSqlQuery r = shop_scope::select(
        s, Query{.table = QStringLiteral("sale_items"),
                 .alias = QStringLiteral("i"),
                 .columns = rows::select_list<Sale>(QStringLiteral("s")) + QStringLiteral(", ") +
                            rows::select_list<Product>(QStringLiteral("p")),
                 .joins = {{QStringLiteral("sales"), QStringLiteral("s"),
                            QStringLiteral("s.id = i.sale_id")},
                           {QStringLiteral("products"), QStringLiteral("p"),
                            QStringLiteral("p.id = i.product_id")}},
                 .tail = QStringLiteral("ORDER BY i.id")});
    const rows::Reader<Sale> sales(r, QStringLiteral("s"));
    const rows::Reader<Product> products(r, QStringLiteral("p"));
    QVERIFY(r.next());
    QCOMPARE(sales.read(r).id, t.sale7.id);
    QCOMPARE(sales.read(r).total_amount_tl, 700.0);
    QCOMPARE(products.read(r).id, t.bilezik.id);
    QCOMPARE(products.read(r).barcode, QStringLiteral("B-1"));
}

void TstDatabaseScope::reader_finds_columns_by_name() {
    OPEN_BACKEND(fx);
    Session& s = db_manager.get_session();
    Product p = sample_product(QStringLiteral("N-1"));
    p.labor_milyem = 0.035;
    queries::insert_product(s, p);
    // Columns in another order, some left out: each member comes from its own column, the
    // missing ones keep the row type's defaults.
    const QVector<Product> got = rows::read_all<Product>(
        s.exec(QStringLiteral("SELECT labor_milyem, name, stock_quantity, id, barcode FROM "
                              "products")));
    QCOMPARE(got.size(), 1);
    QCOMPARE(got[0].id, p.id);
    QCOMPARE(got[0].barcode, QStringLiteral("N-1"));
    QCOMPARE(got[0].name, p.name);
    QCOMPARE(got[0].labor_milyem, 0.035);
    QCOMPARE(got[0].stock_quantity, 1);
    QCOMPARE(got[0].base_purity, Product().base_purity);
    QVERIFY(got[0].category.isNull());
    QVERIFY(!got[0].created_at.isValid());

    // A NULL currency reads as "TL", a NULL description as a null text.
    Customer c;
    c.full_name = QStringLiteral("Ayşe");
    queries::insert_customer(s, c);
    fx.raw_exec(QStringLiteral("INSERT INTO customer_transactions (shop_id, customer_id, "
                               "transaction_type, amount) VALUES (1, ?, 'DEBT', 5)"),
                {c.id});
    const auto list = queries::transactions_of_customer(s, c.id);
    QCOMPARE(list.size(), 1);
    QCOMPARE(list[0].currency, QStringLiteral("TL"));
    QVERIFY(list[0].description.isNull());
    QCOMPARE(list[0].amount, 5.0);
}

void TstDatabaseScope::delete_product_of_other_shop_is_refused() {
    OPEN_BACKEND(fx);
    Session& s = db_manager.get_session();
    db_manager.set_shop_id(3);
    Product other = sample_product(QStringLiteral("D-1"), 3);
    queries::insert_product(s, other);
    db_manager.set_shop_id(7);
    Product own = sample_product(QStringLiteral("D-1"), 7);
    queries::insert_product(s, own);

    queries::delete_product(s, other.id);
    queries::delete_product(s, own.id);
    QVERIFY(!s.in_transaction());
    QCOMPARE(fx.rows(QStringLiteral("SELECT id, shop_id FROM products")),
             (QList<QVariantList>{{other.id, 3}}));
}

void TstDatabaseScope::session_shop_and_active_shop_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("session_shop"); // 0: not set
    QTest::addColumn<bool>("works");
    for (const char* backend : {"sqlite", "mariadb"}) {
        QTest::addRow("%s session without a shop", backend) << QString(backend) << 0 << true;
        QTest::addRow("%s session of the active shop", backend) << QString(backend) << 7 << true;
        QTest::addRow("%s session of another shop", backend) << QString(backend) << 3 << false;
        QTest::addRow("%s session of shop 1", backend) << QString(backend) << 1 << false;
    }
}

// Shop 7 is active. A session of another shop reads nothing of either shop and stores nothing,
// rather than showing and stamping the active shop's rows under its own shop's name.
void TstDatabaseScope::session_shop_and_active_shop() {
    QFETCH(int, session_shop);
    QFETCH(bool, works);
    OPEN_BACKEND(fx);
    Session& s = db_manager.get_session();
    const TwoShops t = two_shops(fx, s);
    fx.raw_exec(QStringLiteral("INSERT INTO products (shop_id, barcode, name) VALUES (1, 'B-1', "
                               "'Bir'), (3, 'B-1', 'Üç')"));
    s.set_shop_id(session_shop);
    QCOMPARE(s.shop_id(), session_shop == 0 ? 7 : session_shop);

    const std::optional<Product> found = queries::find_product_by_barcode(s, QStringLiteral("B-1"));
    QCOMPARE(found.has_value(), works);
    if (works) QCOMPARE(found->id, t.bilezik.id);
    QCOMPARE(queries::products_of_shop(s).size(), works ? 2 : 0);
    QCOMPARE(bool(queries::find_sale_by_id(s, t.sale7.id)), works);
    QVERIFY(!queries::find_sale_by_id(s, t.sale3.id));

    const int products = fx.scalar(QStringLiteral("SELECT COUNT(*) FROM products")).toInt();
    Product fresh = sample_product(QStringLiteral("N-1"), 1);
    try {
        queries::insert_product(s, fresh);
        QVERIFY2(works, "a session of another shop stored a product");
        QCOMPARE(fresh.shop_id, 7);
    } catch (const DatabaseError& e) {
        QVERIFY2(!works, qPrintable(e.text()));
    }
    s.rollback();
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM products")).toInt(),
             products + (works ? 1 : 0));
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM products WHERE barcode = 'N-1' AND "
                                      "shop_id <> 7"))
                 .toInt(),
             0);
    // A closed connection keeps the session's shop (a page goes on for its shop after a
    // reconnect); a database opened anew starts without one.
    s.close();
    QCOMPARE(s.shop_id(), session_shop == 0 ? 7 : session_shop);
    db_manager.init_db(db_manager.url());
    QCOMPARE(db_manager.get_session().shop_id(), 7);
}

void TstDatabaseScope::check_lengths_data() {
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("column"); // empty: everything fits
    QTest::addColumn<int>("length");
    const QString ring = QString::fromUtf8("💍");
    QTest::newRow("short") << QStringLiteral("A-1") << QStringLiteral("Bilezik")
                           << QStringLiteral("") << 0;
    QTest::newRow("barcode at 50")
        << QString(50, QLatin1Char('x')) << QStringLiteral("Y") << QStringLiteral("") << 0;
    QTest::newRow("barcode 51") << QString(51, QLatin1Char('x')) << QStringLiteral("Y")
                                << QStringLiteral("barcode") << 51;
    QTest::newRow("Turkish name at 200")
        << QStringLiteral("A") << QString(200, QChar(0x015F)) << QStringLiteral("") << 0;
    QTest::newRow("name 201") << QStringLiteral("A") << QString(201, QLatin1Char('n'))
                              << QStringLiteral("name") << 201;
    // 50 rings are 100 UTF-16 units, but 50 characters, as a VARCHAR(50) counts them.
    QTest::newRow("50 emoji") << ring.repeated(50) << QStringLiteral("Y") << QStringLiteral("")
                              << 0;
    QTest::newRow("51 emoji") << ring.repeated(51) << QStringLiteral("Y")
                              << QStringLiteral("barcode") << 51;
    QTest::newRow("first too long wins")
        << QString(60, QLatin1Char('x')) << QString(300, QLatin1Char('n'))
        << QStringLiteral("barcode") << 60;
}

void TstDatabaseScope::check_lengths() {
    QFETCH(QString, barcode);
    QFETCH(QString, name);
    QFETCH(QString, column);
    QFETCH(int, length);
    Product p = sample_product(barcode);
    p.name = name;
    const std::optional<rows::TooLong> found = rows::check_lengths(p);
    QCOMPARE(found.has_value(), !column.isEmpty());
    if (!found) return;
    QCOMPARE(found->column, column);
    QCOMPARE(found->length, length);
    QCOMPARE(found->max_length, column == QLatin1String("barcode") ? 50 : 200);

    // A TEXT column has no limit.
    Customer c;
    c.full_name = QStringLiteral("Ali");
    c.notes = QString(70000, QLatin1Char('n'));
    QVERIFY(!rows::check_lengths(c).has_value());
    c.phone = QString(21, QLatin1Char('5'));
    QCOMPARE(rows::check_lengths(c)->column, QStringLiteral("phone"));
}

void TstDatabaseScope::text_at_its_limit_is_stored_whole() {
    OPEN_BACKEND(fx);
    Session& s = db_manager.get_session();
    // Every limited text of a customer transaction filled to its limit with four-byte
    // characters: what check_lengths lets through, MariaDB's VARCHAR keeps whole.
    const QString ring = QString::fromUtf8("💍");
    Customer c;
    c.full_name = ring.repeated(100);
    c.phone = ring.repeated(20);
    QVERIFY(!rows::check_lengths(c).has_value());
    queries::insert_customer(s, c);
    CustomerTransaction t;
    t.customer_id = c.id;
    t.transaction_type = ring.repeated(20);
    t.currency = ring.repeated(20);
    t.description = ring.repeated(255);
    QVERIFY(!rows::check_lengths(t).has_value());
    queries::insert_customer_transaction(s, t);
    QCOMPARE(texts(fx.rows(QStringLiteral("SELECT full_name, phone FROM customers"))),
             (QList<QStringList>{{c.full_name, c.phone}}));
    QCOMPARE(texts(fx.rows(QStringLiteral("SELECT transaction_type, currency, description FROM "
                                          "customer_transactions"))),
             (QList<QStringList>{{t.transaction_type, t.currency, t.description}}));
}

void TstDatabaseScope::code_in_other_case_stays_in_shop_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<QString>("found_name"); // empty: nothing found
    const auto row = [](const char* name, const QString& wanted, const QString& found) {
        add_backend_rows(QString::fromUtf8(name), [&](QTestData& r) { r << wanted << found; });
    };
    row("exact code of the shop", "KLY-10013", "own upper");
    row("lower case, own piece", "kly-10013", "own upper");
    row("mixed case, own piece", "Kly-10013", "own upper");
    row("exact match wins over the case-only one", "aly-1", "own lower");
    row("upper case of the lower code: the exact one", "ALY-1", "own upper alyans");
    row("case-only matches: the first by id", "Aly-1", "own upper alyans");
    row("only another shop has it, in any case", "znc-5", "");
    row("a longer code is no match", "kly-100134", "");
}

// The case-insensitive fallback of the code lookup keeps the shop scope: a piece of another
// shop is never found, whatever case the code is typed in.
void TstDatabaseScope::code_in_other_case_stays_in_shop() {
    QFETCH(QString, wanted);
    QFETCH(QString, found_name);
    OPEN_BACKEND(fx);
    Session& s = db_manager.get_session();
    const auto add = [&](const char* code, const char* name, int shop) {
        db_manager.set_shop_id(shop);
        Product p = sample_product(QString::fromLatin1(code), shop);
        p.name = QString::fromLatin1(name);
        queries::insert_product(s, p);
    };
    add("ZNC-5", "other shop", 3);
    add("kly-10013", "other shop lower", 3);
    add("KLY-10013", "own upper", 7);
    add("ALY-1", "own upper alyans", 7);
    add("aly-1", "own lower", 7);
    db_manager.set_shop_id(7);
    const std::optional<Product> got = queries::find_product_by_barcode(s, wanted);
    QCOMPARE(got ? got->name : QString(), found_name);
    if (got) QCOMPARE(got->shop_id, 7);
    QVERIFY(!s.in_transaction());
}

QTEST_GUILESS_MAIN(TstDatabaseScope)
#include "tst_database_scope.moc"
