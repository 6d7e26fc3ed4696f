// The profit a sale line stores: the rule, which figures of a counter line it takes, and the
// optional cost typed at the stock entry.
#include "domain/entry_cost.h"
#include "domain/line_profit.h"
#include "domain/pricing.h"
#include "domain/rate_age.h"

#include <QtTest>

using line_profit::LineCost;

Q_DECLARE_METATYPE(TransactionMode)
Q_DECLARE_METATYPE(Product)
Q_DECLARE_METATYPE(LinePricing)

namespace {

constexpr double HAS_BUY = 2890.10;
constexpr double COIN_BUY = 4700.0;

RatesRecord rates() {
    RatesRecord r;
    r.insert("HAS", {"Has Altın", "", HAS_BUY, 2950.45});
    r.insert("CEYREK_YENI", {"Yeni Çeyrek", "", COIN_BUY, 4850.75});
    r.insert("YARIM_YENI", {"Yeni Yarım", "", 9400.0, 9700.0});
    return r;
}

Product piece(double weight, double purity, double labour) {
    Product p;
    p.id = 7;
    p.barcode = "BLZ-00012";
    p.name = "Burma Bilezik";
    p.category = "Bilezik";
    p.weight_gr = weight;
    p.base_purity = purity;
    p.labor_milyem = labour;
    return p;
}

Product coin(const QString& name) {
    Product p;
    p.id = 9;
    p.barcode = "SAR-1234";
    p.name = name;
    p.category = "Sarrafiye";
    p.weight_gr = 1.75;
    return p;
}

} // namespace

class TstLineProfit : public QObject {
    Q_OBJECT
private slots:
    void profit_per_unit_data();
    void profit_per_unit();
    void counter_line_figures_data();
    void counter_line_figures();
    void coin_the_rates_lack_has_no_profit();
    void entry_cost_reading_data();
    void entry_cost_reading();
    void repriced_note_data();
    void repriced_note();
};

void TstLineProfit::profit_per_unit_data() {
    QTest::addColumn<TransactionMode>("mode");
    QTest::addColumn<bool>("is_coin");
    QTest::addColumn<double>("weight");
    QTest::addColumn<double>("purity");
    QTest::addColumn<QVariant>("cost"); // invalid: none entered
    QTest::addColumn<double>("unit_price");
    QTest::addColumn<double>("has_buy");
    QTest::addColumn<double>("coin_buy");
    QTest::addColumn<double>("profit");
    const auto sale = TransactionMode::Sale;
    const auto buy_back = TransactionMode::Purchase;
    const QVariant none;
    // Sold at 12.35 g x (0.916 + 0.050) x 2950.45; its gold is 12.35 g x 0.916 at 2890.10.
    QTest::newRow("22 ayar with labour: labour and spread")
        << sale << false << 12.35 << 0.916 << none << 12.35 * 0.966 * 2950.45 << HAS_BUY << 0.0
        << 12.35 * 0.966 * 2950.45 - 12.35 * 0.916 * HAS_BUY;
    QTest::newRow("14 ayar, heavy labour")
        << sale << false << 4.2 << 0.585 << none << 4.2 * (0.585 + 0.25) * 2950.45 << HAS_BUY << 0.0
        << 4.2 * (0.585 + 0.25) * 2950.45 - 4.2 * 0.585 * HAS_BUY;
    QTest::newRow("has piece without labour: the spread only")
        << sale << false << 10.0 << 0.995 << none << 10.0 * 0.995 * 2950.45 << HAS_BUY << 0.0
        << 10.0 * 0.995 * (2950.45 - HAS_BUY);
    QTest::newRow("coin: sell less its own buy rate")
        << sale << true << 0.0 << 0.916 << none << 4850.75 << HAS_BUY << COIN_BUY
        << 4850.75 - COIN_BUY;
    QTest::newRow("coin: its gold is not its cost")
        << sale << true << 1.75 << 0.916 << none << 4850.75 << HAS_BUY << COIN_BUY
        << 4850.75 - COIN_BUY;
    QTest::newRow("entered cost wins over the gold")
        << sale << false << 12.35 << 0.916 << QVariant(30000.0) << 35200.53 << HAS_BUY << 0.0
        << 5200.53;
    QTest::newRow("entered cost wins over a coin's rate")
        << sale << true << 0.0 << 0.916 << QVariant(4500.0) << 4850.75 << HAS_BUY << COIN_BUY
        << 350.75;
    QTest::newRow("cost of 0: the whole price")
        << sale << false << 5.0 << 0.916 << QVariant(0.0) << 1000.0 << HAS_BUY << 0.0 << 1000.0;
    QTest::newRow("hand-typed price against the gold")
        << sale << false << 12.35 << 0.916 << none << 33000.0 << HAS_BUY << 0.0
        << 33000.0 - 12.35 * 0.916 * HAS_BUY;
    QTest::newRow("hand-typed price against the cost")
        << sale << false << 12.35 << 0.916 << QVariant(30000.0) << 29000.0 << HAS_BUY << 0.0
        << -1000.0;
    QTest::newRow("below the gold: a loss") << sale << false << 10.0 << 0.916 << none << 20000.0
                                            << HAS_BUY << 0.0 << 20000.0 - 10.0 * 0.916 * HAS_BUY;
    QTest::newRow("no HAS rate: unknown, 0")
        << sale << false << 10.0 << 0.916 << none << 30000.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("coin without its rate: unknown, 0")
        << sale << true << 0.0 << 0.916 << none << 4850.75 << HAS_BUY << 0.0 << 0.0;
    QTest::newRow("cost needs no rate")
        << sale << false << 10.0 << 0.916 << QVariant(25000.0) << 30000.0 << 0.0 << 0.0 << 5000.0;
    QTest::newRow("buy-back: 0") << buy_back << false << 12.35 << 0.916 << none << 34000.0
                                 << HAS_BUY << 0.0 << 0.0;
    QTest::newRow("buy-back with a cost: 0")
        << buy_back << false << 12.35 << 0.916 << QVariant(1.0) << 34000.0 << HAS_BUY << 0.0 << 0.0;
    QTest::newRow("coin buy-back: 0")
        << buy_back << true << 0.0 << 0.916 << none << 4700.0 << HAS_BUY << COIN_BUY << 0.0;
}

void TstLineProfit::profit_per_unit() {
    QFETCH(TransactionMode, mode);
    QFETCH(bool, is_coin);
    QFETCH(double, weight);
    QFETCH(double, purity);
    QFETCH(QVariant, cost);
    QFETCH(double, unit_price);
    QFETCH(double, has_buy);
    QFETCH(double, coin_buy);
    QFETCH(double, profit);
    LineCost line;
    line.mode = mode;
    line.coin = is_coin;
    line.weight_gr = weight;
    line.purity = purity;
    if (cost.isValid()) line.cost_price = cost.toDouble();
    line.unit_price = unit_price;
    line.has_buy = has_buy;
    line.coin_buy = coin_buy;
    QVERIFY2(qAbs(line_profit::per_unit(line) - profit) < 1e-6,
             qPrintable(QString::number(line_profit::per_unit(line), 'f', 6)));
}

void TstLineProfit::counter_line_figures_data() {
    QTest::addColumn<Product>("product");
    QTest::addColumn<LinePricing>("pricing");
    QTest::addColumn<double>("weight_cell");
    QTest::addColumn<double>("purity_cell");
    QTest::addColumn<double>("cost"); // what the unit price is set against
    const Product bracelet = piece(12.35, 0.916, 0.05);
    const LinePricing by_gram = pricing::price_by_gram(12.35, 0.916, 0.05, "HAS", 2950.45, 1);
    // Priced by gram, the weight and purity it was priced by count, not the cells edited since.
    QTest::newRow("by gram: as priced")
        << bracelet << by_gram << 99.0 << 0.5 << 12.35 * 0.916 * HAS_BUY;
    // The scale weighed the piece heavier than its tag: the line's own weight.
    QTest::newRow("by gram: weighed at the counter")
        << bracelet << pricing::price_by_gram(12.5, 0.916, 0.05, "HAS", 2950.45, 1) << 12.5 << 0.916
        << 12.5 * 0.916 * HAS_BUY;
    LinePricing typed = pricing::price_typed(33000.0);
    typed.rate_key = "HAS";
    QTest::newRow("typed: the cells")
        << bracelet << typed << 12.35 << 0.916 << 12.35 * 0.916 * HAS_BUY;
    QTest::newRow("typed: edited purity cell")
        << bracelet << typed << 12.35 << 0.750 << 12.35 * 0.750 * HAS_BUY;
    Product with_cost = bracelet;
    with_cost.cost_price = 31000.0;
    QTest::newRow("the piece's cost") << with_cost << by_gram << 12.35 << 0.916 << 31000.0;
    QTest::newRow("the piece's cost, typed total")
        << with_cost << typed << 12.35 << 0.916 << 31000.0;
    Product quarter = coin("Yeni Çeyrek");
    QTest::newRow("coin by piece") << quarter << pricing::price_by_piece("CEYREK_YENI", 4850.75, 1)
                                   << 0.0 << 0.916 << COIN_BUY;
    LinePricing coin_typed = pricing::price_typed(5000.0);
    coin_typed.rate_key = "CEYREK_YENI";
    QTest::newRow("coin typed: its own buy rate")
        << quarter << coin_typed << 0.0 << 0.916 << COIN_BUY;
    // A line typed before the coin's key was known: the catalogue names its rate.
    QTest::newRow("coin without a key on the line")
        << coin("Yeni Yarım") << pricing::price_typed(9800.0) << 0.0 << 0.916 << 9400.0;
    LinePricing given = pricing::price_given(12000.0, 1);
    Product unlabelled = piece(5.0, 0.585, 0.0);
    unlabelled.barcode = "MAN-1";
    QTest::newRow("given price: the cells")
        << unlabelled << given << 5.0 << 0.585 << 5.0 * 0.585 * HAS_BUY;
}

void TstLineProfit::counter_line_figures() {
    QFETCH(Product, product);
    QFETCH(LinePricing, pricing);
    QFETCH(double, weight_cell);
    QFETCH(double, purity_cell);
    QFETCH(double, cost);
    const double unit = pricing::unit_price(pricing.total, 1);
    const LineCost sale = line_profit::of_line(TransactionMode::Sale, product, pricing, weight_cell,
                                               purity_cell, unit, rates());
    QVERIFY2(qAbs(line_profit::per_unit(sale) - (unit - cost)) < 1e-6,
             qPrintable(QString::number(line_profit::per_unit(sale), 'f', 6)));
    const LineCost buy_back = line_profit::of_line(TransactionMode::Purchase, product, pricing,
                                                   weight_cell, purity_cell, unit, rates());
    QCOMPARE(line_profit::per_unit(buy_back), 0.0);
}

void TstLineProfit::coin_the_rates_lack_has_no_profit() {
    const LinePricing typed = pricing::price_typed(20000.0);
    const LineCost line = line_profit::of_line(TransactionMode::Sale, coin("Ata Lira"), typed, 0.0,
                                               0.916, 20000.0, rates());
    QVERIFY(!line_profit::cost_of(line));
    QCOMPARE(line_profit::per_unit(line), 0.0);
}

void TstLineProfit::entry_cost_reading_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("cost"); // invalid: none
    QTest::addColumn<QString>("error");
    QTest::newRow("empty: none") << "" << QVariant() << "";
    QTest::newRow("spaces: none") << "   " << QVariant() << "";
    QTest::newRow("Turkish grouping") << "31.250,50" << QVariant(31250.5) << "";
    QTest::newRow("English grouping with TL") << "31,250.50 TL" << QVariant(31250.5) << "";
    QTest::newRow("comma groups thousands") << "1,500" << QVariant(1500.0) << "";
    QTest::newRow("zero") << "0" << QVariant(0.0) << "";
    QTest::newRow("not a number") << "bin" << QVariant()
                                  << "\"Maliyet (TL)\" alanı: \"bin\" geçerli bir sayı değil.";
    QTest::newRow("below 0") << "-5" << QVariant()
                             << "\"Maliyet (TL)\" alanı: maliyet 0'dan küçük olamaz.";
}

void TstLineProfit::entry_cost_reading() {
    QFETCH(QString, text);
    QFETCH(QVariant, cost);
    QFETCH(QString, error);
    const EntryCost read = read_entry_cost(text);
    QCOMPARE(read.error, error);
    QCOMPARE(read.ok(), error.isEmpty());
    QCOMPARE(read.cost.has_value(), cost.isValid());
    if (cost.isValid()) QCOMPARE(*read.cost, cost.toDouble());
}

void TstLineProfit::repriced_note_data() {
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<QString>("text");
    QTest::newRow("all priced again")
        << QStringList() << "Sepet güncel kurla yeniden fiyatlandı. Yeni toplam: 1,234.56 TL";
    QTest::newRow("two kept")
        << QStringList{"Burma Bilezik", "Yeni Çeyrek"}
        << "Sepet güncel kurla yeniden fiyatlandı. Yeni toplam: 1,234.56 TL\nElle girilen "
           "tutarlar korundu: Burma Bilezik, Yeni Çeyrek";
}

void TstLineProfit::repriced_note() {
    QFETCH(QStringList, kept);
    QFETCH(QString, text);
    QCOMPARE(rate_age::repriced_text(QStringLiteral("1,234.56 TL"), kept), text);
}

QTEST_GUILESS_MAIN(TstLineProfit)
#include "tst_line_profit.moc"
