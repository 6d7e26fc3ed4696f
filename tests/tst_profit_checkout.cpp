// The profit every sale line stores, after real counter checkouts on SQLite and MariaDB, read
// back with plain SQL: pieces against their fine gold at the HAS buy rate of the checkout,
// coins against their own buy rate, pieces with an entered cost against it, buy-backs 0, and
// returns copying the returned line. Also the cost field of the stock entry and the column's
// arrival in an existing database.
#include "database/queries.h"
#include "database/return_queries.h"
#include "tst_pos_fixture.h"
#include "ui/stock_window.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QSignalSpy>

using namespace postest;

namespace {

// Buy and sell differ for both gold and coin, so a profit taken against the wrong side misses by
// far more than the 1e-6 that near() allows. For the coin the right answer is 4850.75 - 4700.00 =
// 150.75.
constexpr double HAS_BUY = 2890.10;
constexpr double HAS_SELL = 2950.45;
constexpr double COIN_BUY = 4700.0;
constexpr double COIN_SELL = 4850.75;

// The 22_AYAR rate enters none of the expected figures: the bracelet, though 22 ayar, is priced
// and costed from HAS through its own purity. The key HAS is also the rate_key under which the
// checkout's snapshot of rates is looked up later.
RatesRecord rates() {
    RatesRecord r;
    r.insert("HAS", {"Has Altın", "", HAS_BUY, HAS_SELL});
    r.insert("CEYREK_YENI", {"Yeni Çeyrek", "", COIN_BUY, COIN_SELL});
    r.insert("22_AYAR", {"22 Ayar", "", 2600.0, 2700.0});
    return r;
}

// Rounds by printing two decimals and parsing them back, so the result is the double nearest to
// the written amount. The ring's 10347.22815 becomes 10347.23.
double cents(double v) {
    return QString::number(v, 'f', 2).toDouble();
}

// A shop with a 22 ayar bracelet, a 14 ayar ring with an entered cost and an 18 ayar necklace.
struct Shop {
    // Row ids, kept because returns and direct checkouts address a piece by id while the counter
    // scans its barcode.
    qint64 bracelet = 0, ring = 0, necklace = 0;
    explicit Shop(PosFixture& fx) {
        bracelet = fx.add_product("BLZ-1", "Burma Bilezik", "Bilezik", 12.35, 0.916, 0.050, 5);
        ring = fx.add_product("YZK-1", "Taşlı Yüzük", "Yüzük", 4.2, 0.585, 0.250, 5);
        // The entered cost moves the ring to the other profit rule, price less cost. The bracelet
        // and the necklace keep a NULL cost and are measured against their gold.
        fx.raw("UPDATE products SET cost_price = ? WHERE id = ?", {3000.0, ring});
        necklace = fx.add_product("KLY-1", "Kolye", "Kolye", 7.25, 0.750, 0.085, 5);
    }
};

// The counter cart: two bracelets, the ring, a new çeyrek and the necklace at a typed total.
void fill_cart(POSWindow& page) {
    // The typed 2 applies to the next scanned line only; the ring, the coin and the necklace are
    // each expected with quantity 1.
    press_keys(page, {"2"});
    scan(page, "BLZ-1");
    scan(page, "YZK-1");
    press(page, coin_button(page, "Yeni Çeyrek"));
    scan(page, "KLY-1");
    QCOMPARE(cart_rows(page), 4);
    // Row 3 is the necklace, the last line added, so the scans above must keep their order. The
    // Turkish amount reads as 20000.00 and replaces the price worked out from the rates, while the
    // gold it is measured against stays the same.
    QVERIFY(edit(page, 3, POSWindow::COL_TOTAL, "20.000,00"));
}

struct StoredLine {
    double unit = 0.0;
    QVariant profit;
    int quantity = 0;
};

// Keyed by barcode, so two lines of one product would collapse into one entry; the callers compare
// the size with the number of different pieces they expect. The inner join leaves out a line whose
// product row is gone.
QHash<QString, StoredLine> stored_lines(PosFixture& fx, qint64 sale_id) {
    QHash<QString, StoredLine> out;
    const QList<QVariantList> rows =
        fx.db().rows("SELECT p.barcode, i.snapshot_price_per_unit, i.profit_per_unit, "
                     "i.quantity FROM sale_items i JOIN products p ON p.id = i.product_id "
                     "WHERE i.sale_id = ?",
                     {sale_id});
    for (const QVariantList& r : rows)
        out[r[0].toString()] = {r[1].toDouble(), r[2], r[3].toInt()};
    return out;
}

// The newest row of any type, since buy-backs and returns are stored in sales too; read it
// straight after the checkout it is meant to find. With no sale at all it gives 0, which matches
// no line.
qint64 last_sale(PosFixture& fx) {
    return fx.raw_value("SELECT COALESCE(MAX(id), 0) FROM sales").toLongLong();
}

// An absolute tolerance well below a cent. Profits are not rounded to cents: the bracelet's is
// about 2504.61974, so comparing rounded amounts would hide an error in the fraction.
bool near(double a, double b) {
    return qAbs(a - b) < 1e-6;
}

} // namespace

// The tests share no state: each builds its own fixture, and QtTest runs it once per row of the
// _data function of the same name. Expected amounts are worked out in the test or taken from an
// earlier stored sale, then compared with what SQL reads back.
class TstProfitCheckout : public QObject {
    Q_OBJECT
private slots:
    void sale_lines_store_their_profit_data() { VELMORA_BACKEND_ROWS(); }
    void sale_lines_store_their_profit();
    void buy_back_stores_no_profit_data() { VELMORA_BACKEND_ROWS(); }
    void buy_back_stores_no_profit();
    void return_copies_the_returned_profit_data() { VELMORA_BACKEND_ROWS(); }
    void return_copies_the_returned_profit();
    void stock_entry_cost_data();
    void stock_entry_cost();
    void existing_products_table_gets_the_cost_data() { VELMORA_BACKEND_ROWS(); }
    void existing_products_table_gets_the_cost();
};

void TstProfitCheckout::sale_lines_store_their_profit() {
    PosFixture fx;
    POS_OPEN(fx);
    Shop shop(fx);
    POSWindow page(fx.session(), 1);
    page.update_rates(rates());
    fill_cart(page);
    // The spy has to exist before the press, because it records only signals emitted after its
    // creation.
    QSignalSpy done(&page, &POSWindow::transaction_completed);
    press(page, page.checkout_button());
    QCOMPARE(done.count(), 1);
    const qint64 sale_id = last_sale(fx);

    const QHash<QString, StoredLine> lines = stored_lines(fx, sale_id);
    QCOMPARE(lines.size(), 4);
    const QString coin_code =
        fx.raw_value("SELECT barcode FROM products WHERE name = 'Yeni Çeyrek'").toString();
    // Worked out here from the figures alone: price to the cent, less the piece's gold at the
    // HAS buy rate, its cost, or the coin's buy rate.
    const double bracelet_unit = cents(12.35 * (0.916 + 0.050) * HAS_SELL * 2) / 2;
    // The bracelet's line total is rounded, not its unit price: 2 x 35199.163545 gives 70398.33,
    // and half of that is 35199.165. Rounding the single piece first would give 35199.16 and miss
    // the stored value. The ring has quantity 1, so both ways agree.
    const double ring_unit = cents(4.2 * (0.585 + 0.250) * HAS_SELL);
    struct Expected {
        QString code;
        double unit;
        double profit;
        int quantity;
    };
    // In numbers, the bracelet earns 35199.165 - 32694.54526 = 2504.61974 apiece, the ring
    // 10347.23 - 3000 = 7347.23, the coin 150.75 and the necklace 20000 - 15714.91875 =
    // 4285.08125. Labour is part of the bracelet's price but not of the gold deducted from it.
    const QVector<Expected> expected = {
        {"BLZ-1", bracelet_unit, bracelet_unit - 12.35 * 0.916 * HAS_BUY, 2},
        {"YZK-1", ring_unit, ring_unit - 3000.0, 1},
        {coin_code, COIN_SELL, COIN_SELL - COIN_BUY, 1},
        {"KLY-1", 20000.0, 20000.0 - 7.25 * 0.750 * HAS_BUY, 1},
    };
    for (const Expected& e : expected) {
        QVERIFY2(lines.contains(e.code), qPrintable(e.code));
        const StoredLine& l = lines[e.code];
        QVERIFY2(near(l.unit, e.unit), qPrintable(e.code));
        // Checked before the amount, since a NULL profit would otherwise be reported as a wrong 0.
        QVERIFY2(!l.profit.isNull(), qPrintable(e.code));
        QVERIFY2(near(l.profit.toDouble(), e.profit),
                 qPrintable(QStringLiteral("%1: %2, expected %3")
                                .arg(e.code)
                                .arg(l.profit.toDouble(), 0, 'f', 6)
                                .arg(e.profit, 0, 'f', 6)));
        QCOMPARE(l.quantity, e.quantity);
    }
    // The same from the sale's own snapshot: every gold line's profit is its price less its
    // stored weight x purity at the stored HAS buy rate.
    const QList<QVariantList> off = fx.db().rows(
        "SELECT l.barcode, i.profit_per_unit - (i.snapshot_price_per_unit - "
        "l.weight_gr * l.purity * r.buy) FROM sale_items i "
        "JOIN sale_snapshot_lines l ON l.sale_id = i.sale_id AND l.product_id = i.product_id "
        "JOIN sale_snapshot_rates r ON r.sale_id = i.sale_id AND r.rate_key = 'HAS' "
        "JOIN products p ON p.id = i.product_id "
        "WHERE i.sale_id = ? AND p.cost_price IS NULL AND p.category <> 'Sarrafiye'",
        {sale_id});
    // Two rows remain, the bracelet and the necklace: the ring drops out by its cost and the coin
    // by its category. Without this count an empty join would let the loop below pass untested.
    QCOMPARE(off.size(), 2);
    for (const QVariantList& r : off)
        QVERIFY2(qAbs(r[1].toDouble()) < 1e-6, qPrintable(r[0].toString()));
}

void TstProfitCheckout::buy_back_stores_no_profit() {
    PosFixture fx;
    POS_OPEN(fx);
    Shop shop(fx);
    POSWindow page(fx.session(), 1);
    // The mode is set before the cart is filled, so the same four lines are entered as a buy-back.
    set_counter_mode(page, TransactionMode::Purchase);
    page.update_rates(rates());
    fill_cart(page);
    press(page, page.checkout_button());
    const qint64 sale_id = last_sale(fx);
    QCOMPARE(fx.raw_value("SELECT transaction_type FROM sales WHERE id = ?", {sale_id}).toString(),
             QStringLiteral("PURCHASE"));
    const QHash<QString, StoredLine> lines = stored_lines(fx, sale_id);
    QCOMPARE(lines.size(), 4);
    for (auto l = lines.cbegin(); l != lines.cend(); ++l) {
        QVERIFY2(!l->profit.isNull(), qPrintable(l.key()));
        // QCOMPARE on doubles is relative, so against 0.0 it accepts nothing but zero. The
        // positive unit price on the next line shows that the zero does not come from a line
        // without a price.
        QCOMPARE(l->profit.toDouble(), 0.0);
        QVERIFY(l->unit > 0.0);
    }
    // The data layer keeps it so whatever a caller hands in.
    queries::CheckoutLine line;
    // This line skips the counter page and carries a profit of 1234, so a stored 0 can only come
    // from record_checkout itself. The total passed with it, 30000, equals 1 x the unit price.
    line.product_id = shop.bracelet;
    line.barcode = "BLZ-1";
    line.name = "Burma Bilezik";
    line.quantity = 1;
    line.unit_price = 30000.0;
    line.profit_per_unit = 1234.0;
    const queries::CheckoutResult direct =
        queries::record_checkout(fx.session(), TransactionMode::Purchase, 1, 30000.0, {line});
    QCOMPARE(
        fx.raw_value("SELECT profit_per_unit FROM sale_items WHERE sale_id = ?", {direct.sale_id})
            .toDouble(),
        0.0);
}

void TstProfitCheckout::return_copies_the_returned_profit() {
    PosFixture fx;
    POS_OPEN(fx);
    Shop shop(fx);
    POSWindow page(fx.session(), 1);
    page.update_rates(rates());
    fill_cart(page);
    press(page, page.checkout_button());
    const qint64 sale_id = last_sale(fx);
    const QHash<QString, StoredLine> sold = stored_lines(fx, sale_id);
    const qint64 coin_id =
        fx.raw_value("SELECT id FROM products WHERE name = 'Yeni Çeyrek'").toLongLong();

    // One of the two bracelets and the coin come back; the rates have moved meanwhile.
    page.update_rates(shop_rates(10.0, 11.0));
    // The new rates are in force on the page only; record_return gets the original sale's id and
    // no rates. The bracelet is returned with quantity 1 out of the 2 sold, so the stored profit
    // must be per unit for the copy to be right.
    const qint64 return_id = return_queries::record_return(
        fx.session(), sale_id, {{shop.bracelet, 1}, {coin_id, 1}}, QStringLiteral("Beğenmedi"));
    const QHash<QString, StoredLine> back = stored_lines(fx, return_id);
    QCOMPARE(back.size(), 2);
    for (const QString& code :
         {QStringLiteral("BLZ-1"),
          fx.raw_value("SELECT barcode FROM products WHERE id = ?", {coin_id}).toString()}) {
        QVERIFY2(back.contains(code), qPrintable(code));
        // Compared directly rather than with near(), because the value is copied and not
        // calculated again.
        QCOMPARE(back[code].profit.toDouble(), sold[code].profit.toDouble());
        QCOMPARE(back[code].unit, sold[code].unit);
    }
    QCOMPARE(back["BLZ-1"].quantity, 1);
    // Rules out a comparison that held only because both sides were 0 or NULL.
    QVERIFY(sold["BLZ-1"].profit.toDouble() > 0.0);
    // What the report nets: the sale's bracelet profit less the returned one's.
    const double net =
        fx.raw_value("SELECT SUM(CASE WHEN s.transaction_type = 'SALE' THEN 1 ELSE -1 END * "
                     "i.profit_per_unit * i.quantity) FROM sale_items i JOIN sales s ON s.id = "
                     "i.sale_id WHERE i.product_id = ?",
                     {shop.bracelet})
            .toDouble();
    // The sale counts +2 and the return -1 times the unit profit, which leaves the profit of one
    // bracelet: 5009.23948 - 2504.61974 = 2504.61974.
    QVERIFY(near(net, sold["BLZ-1"].profit.toDouble()));
}

// The columns are declared by hand because the rows carry more than a backend. The helper fills
// the backend, and the lambda streams the other three values in the order declared here.
void TstProfitCheckout::stock_entry_cost_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("stored"); // invalid: NULL
    QTest::addColumn<QString>("refusal"); // empty: saved
    add_backend_rows("none", [](QTestData& r) { r << "" << QVariant() << ""; });
    add_backend_rows("Turkish amount",
                     [](QTestData& r) { r << "9.500,50" << QVariant(9500.5) << ""; });
    add_backend_rows("amount with TL",
                     [](QTestData& r) { r << "9,500.50 TL" << QVariant(9500.5) << ""; });
    add_backend_rows("not a number", [](QTestData& r) {
        r << "dokuz bin" << QVariant()
          << "\"Maliyet (TL)\" alanı: \"dokuz bin\" geçerli bir sayı değil.";
    });
    add_backend_rows("below 0", [](QTestData& r) {
        r << "-100" << QVariant() << "\"Maliyet (TL)\" alanı: maliyet 0'dan küçük olamaz.";
    });
}

void TstProfitCheckout::stock_entry_cost() {
    QFETCH(QString, typed);
    QFETCH(QVariant, stored);
    QFETCH(QString, refusal);
    PosFixture fx;
    POS_OPEN(fx);
    StockWindow stock(fx.session(), 1);
    stock.set_current_rates(rates());
    stock.spin_weight()->setValue(10.0);
    stock.spin_labor()->setValue(0.1);
    QVERIFY(stock.txt_cost());
    stock.txt_cost()->setText(typed);
    // Taken before the save, so the lookups below do not depend on what the form shows afterwards.
    const QString code = stock.txt_barcode()->text();
    QTest::mouseClick(stock.btn_save(), Qt::LeftButton);

    // A refusal must leave no product behind and show exactly one message. The test ends there, as
    // the checks below need a saved piece.
    if (!refusal.isEmpty()) {
        QCOMPARE(fx.count("products"), 0);
        QCOMPARE(fx.boxes.size(), 1);
        QCOMPARE(fx.boxes[0].message, refusal);
        return;
    }
    const QVariant cost = fx.raw_value("SELECT cost_price FROM products WHERE barcode = ?", {code});
    // An empty field has to store NULL and not 0: a cost of 0 would make the whole price profit,
    // while NULL selects the gold rule.
    QCOMPARE(cost.isNull(), !stored.isValid());
    if (stored.isValid()) QCOMPARE(cost.toDouble(), stored.toDouble());
    // The audit trail's record of the new piece names its cost, when it has one.
    const QJsonObject added =
        QJsonDocument::fromJson(
            fx.raw_value("SELECT after_values FROM audit_log WHERE subject_table = 'products'")
                .toString()
                .toUtf8())
            .object();
    QCOMPARE(added.value("barcode").toString(), code);
    // Without a cost the key is absent from the JSON, not present with a null value.
    QCOMPARE(added.contains("cost_price"), stored.isValid());
    if (stored.isValid()) QCOMPARE(added.value("cost_price").toDouble(), stored.toDouble());

    // Sold at the counter: against the cost when there is one, else against the gold.
    POSWindow page(fx.session(), 1);
    page.update_rates(rates());
    scan(page, code);
    QCOMPARE(cart_rows(page), 1);
    press(page, page.checkout_button());
    const QVariantList sold =
        fx.db().rows("SELECT snapshot_price_per_unit, profit_per_unit FROM sale_items").value(0);
    // value(0) yields an empty list when nothing was sold, so the size is checked before the
    // columns are indexed.
    QCOMPARE(sold.size(), 2);
    // The purity 0.916 is not set above, so these figures rely on the form's preset. The price is
    // 29976.57 in every row; the profit is 20476.07 against a cost of 9500.50 and 3503.254 against
    // the gold's 26473.316.
    const double unit = cents(10.0 * (0.916 + 0.1) * HAS_SELL);
    QVERIFY(near(sold[0].toDouble(), unit));
    const double against = stored.isValid() ? stored.toDouble() : 10.0 * 0.916 * HAS_BUY;
    QVERIFY2(near(sold[1].toDouble(), unit - against), qPrintable(sold[1].toString()));
}

void TstProfitCheckout::existing_products_table_gets_the_cost() {
    QFETCH(QString, backend);
    if (backend == QLatin1String("mariadb")) VELMORA_REQUIRE_MYSQL();
    // Starts without tables, because init_db must meet a products table that already exists and
    // lacks cost_price.
    DbFixture fx(backend, DbFixture::Setup::Empty);
    QVERIFY2(fx.error.isEmpty(), qPrintable(fx.error));
    // The products table as the program made it before the cost, with a piece in it.
    const QString real = fx.mysql ? QStringLiteral("DOUBLE") : QStringLiteral("FLOAT");
    fx.raw_exec(QStringLiteral("CREATE TABLE products (id INTEGER NOT NULL %1, shop_id INTEGER "
                               "NOT NULL, barcode VARCHAR(50) NOT NULL, name VARCHAR(200) NOT "
                               "NULL, category VARCHAR(50), weight_gr %2, base_purity %2, "
                               "labor_milyem %2, total_effective_purity %2, image_path "
                               "VARCHAR(255), stock_quantity INTEGER, created_at DATETIME, "
                               "PRIMARY KEY (id))")
                    .arg(fx.mysql ? QStringLiteral("AUTO_INCREMENT") : QString(), real));
    // This piece predates the column, so after the upgrade its cost must read as NULL, which keeps
    // it on the gold rule.
    fx.raw_exec("INSERT INTO products (shop_id, barcode, name, category, weight_gr, base_purity, "
                "labor_milyem, stock_quantity) VALUES (1, 'BLZ-7', 'Eski Bilezik', 'Bilezik', "
                "10, 0.916, 0.1, 2)");
    schema::init_db();
    QVERIFY(fx.scalar("SELECT cost_price FROM products WHERE barcode = 'BLZ-7'").isNull());
    // Reads the old row through the program's own query as well, where the NULL has to arrive as
    // an empty optional and not as 0.
    const std::optional<Product> old =
        queries::find_product_by_barcode(db_manager.get_session(), QStringLiteral("BLZ-7"));
    QVERIFY(old);
    QVERIFY(!old->cost_price);
    // A second start changes nothing; a new piece keeps its cost.
    schema::init_db();
    // The insert follows the second init_db, so it also shows that the upgraded table still
    // accepts new rows. The cost is then read both by plain SQL and through the query layer, which
    // separates a fault in writing from one in reading.
    Product p = sample_product(QStringLiteral("BLZ-8"));
    p.cost_price = 12345.67;
    queries::insert_product(db_manager.get_session(), p);
    QCOMPARE(fx.scalar("SELECT cost_price FROM products WHERE barcode = 'BLZ-8'").toDouble(),
             12345.67);
    const std::optional<Product> read =
        queries::find_product_by_barcode(db_manager.get_session(), QStringLiteral("BLZ-8"));
    QVERIFY(read && read->cost_price);
    QCOMPARE(*read->cost_price, 12345.67);
}

QTEST_MAIN(TstProfitCheckout)
#include "tst_profit_checkout.moc"
