// The stock's value at given rates: has grams of worked pieces by category at the HAS rate,
// coins by their own rate keys, the scrap at the HAS buy rate, and a missing rate shown as
// missing rather than as zero.
#include "domain/stock_value.h"
#include "models/sarrafiye_catalogue.h"

#include <QtTest>

using namespace stock_value;

namespace {

Product piece(const QString& category, double weight, double purity, int stock) {
    Product p;
    p.category = category;
    p.name = category + QStringLiteral(" parça");
    p.weight_gr = weight;
    p.base_purity = purity;
    p.stock_quantity = stock;
    return p;
}

Product coin(const QString& name, int stock) {
    Product p = piece(QString::fromUtf8(SARRAFIYE_CATEGORY), 1.0, 0.916, stock);
    p.name = name;
    return p;
}

RatesRecord rates(const QList<std::tuple<QString, double, double>>& entries) {
    RatesRecord r;
    for (const auto& [key, buy, sell] : entries)
        r.insert(key, RateEntry{key, QString(), buy, sell});
    return r;
}

// A row as "name|count|grams|has|buy|sell", "-" for a missing figure, to two decimals.
QString row_text(const ValueRow& r) {
    const auto f = [](const std::optional<double>& v) {
        return v ? QString::number(*v, 'f', 2) : QStringLiteral("-");
    };
    return QStringList{
        r.name, QString::number(r.count), f(r.raw_grams), f(r.has_grams), f(r.buy_tl), f(r.sell_tl)}
        .join(QLatin1Char('|'));
}

} // namespace

class TstStockValue : public QObject {
    Q_OBJECT
private slots:
    void valuation_data();
    void valuation();
    void holdings_keep_coin_order_and_unknown_names();
};

void TstStockValue::valuation_data() {
    QTest::addColumn<QVector<Product>>("products");
    QTest::addColumn<double>("scrap");
    QTest::addColumn<RatesRecord>("board");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<double>("has");
    QTest::addColumn<double>("buy");
    QTest::addColumn<double>("sell");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<QString>("scrap_buy");

    const RatesRecord full = rates({{"HAS", 3000.0, 3100.0},
                                    {"CEYREK_YENI", 5000.0, 5200.0},
                                    {"CEYREK_ESKI", 4900.0, 5050.0}});
    // 2 x 10 g x 0.916 = 18.32 has, 3 x 4 g x 0.585 = 7.02 has, one category of two purities.
    QTest::newRow("purities") << QVector<Product>{piece("Bilezik", 10.0, 0.916, 2),
                                                  piece("Bilezik", 4.0, 0.585, 3),
                                                  piece("Yüzük", 2.5, 0.75, 4)}
                              << 0.0 << full
                              << QStringList{"Bilezik|5|32.00|25.34|76020.00|78554.00",
                                             "Yüzük|4|10.00|7.50|22500.00|23250.00"}
                              << 32.84 << 98520.0 << 101804.0 << true << "0.00";
    QTest::newRow("coins old and new")
        << QVector<Product>{coin("Yeni Çeyrek", 3), coin("Eski Çeyrek", 2), coin("Yeni Çeyrek", 1)}
        << 0.0 << full
        << QStringList{"Yeni Çeyrek|4|-|-|20000.00|20800.00", "Eski Çeyrek|2|-|-|9800.00|10100.00"}
        << 0.0 << 29800.0 << 30900.0 << true << "0.00";
    // No coin rate: the coin has no value and the totals say they are partial.
    QTest::newRow("missing coin rate")
        << QVector<Product>{piece("Kolye", 10.0, 0.916, 1), coin("Yeni Yarım", 2)} << 0.0 << full
        << QStringList{"Kolye|1|10.00|9.16|27480.00|28396.00", "Yeni Yarım|2|-|-|-|-"} << 9.16
        << 27480.0 << 28396.0 << false << "0.00";
    // A feed's 0 is a missing price, not a free one.
    QTest::newRow("zero has rate")
        << QVector<Product>{piece("Kolye", 10.0, 0.916, 1)} << 5.0 << rates({{"HAS", 0.0, 3100.0}})
        << QStringList{"Kolye|1|10.00|9.16|-|28396.00"} << 9.16 << 0.0 << 28396.0 << false << "-";
    QTest::newRow("empty board") << QVector<Product>{piece("Kolye", 10.0, 0.916, 1)} << 0.0
                                 << RatesRecord() << QStringList{"Kolye|1|10.00|9.16|-|-"} << 9.16
                                 << 0.0 << 0.0 << false << "-";
    // A category whose pieces are all sold keeps its row at zero.
    QTest::newRow("zero stock") << QVector<Product>{piece("Küpe", 3.0, 0.585, 0),
                                                    coin("Yeni Tam", 0)}
                                << 0.0
                                << rates({{"HAS", 3000.0, 3100.0}, {"TAM_YENI", 20000, 20500}})
                                << QStringList{"Küpe|0|0.00|0.00|0.00|0.00",
                                               "Yeni Tam|0|-|-|0.00|0.00"}
                                << 0.0 << 0.0 << 0.0 << true << "0.00";
    // An oversold piece counts as stored, as the stock cards count it.
    QTest::newRow("negative count")
        << QVector<Product>{piece("Zincir", 10.0, 0.916, 3), piece("Zincir", 5.0, 0.916, -1)} << 0.0
        << full << QStringList{"Zincir|2|25.00|22.90|68700.00|70990.00"} << 22.9 << 68700.0
        << 70990.0 << true << "0.00";
    // The scrap is valued beside the stock, at the HAS buy rate only.
    QTest::newRow("scrap") << QVector<Product>{} << 12.5 << full << QStringList{} << 0.0 << 0.0
                           << 0.0 << true << "37500.00";
    // Scrap pieces' gold is the scrap stock's: counted once, there.
    QTest::newRow("scrap pieces") << QVector<Product>{piece("Hurda Altın", 10.0, 0.916, 2),
                                                      piece("Kolye", 10.0, 0.916, 1)}
                                  << 18.32 << full
                                  << QStringList{"Kolye|1|10.00|9.16|27480.00|28396.00"} << 9.16
                                  << 27480.0 << 28396.0 << true << "54960.00";
    QTest::newRow("no category") << QVector<Product>{piece(QString(), 1.0, 0.995, 2)} << 0.0 << full
                                 << QStringList{"Diğer|2|2.00|1.99|5970.00|6169.00"} << 1.99
                                 << 5970.0 << 6169.0 << true << "0.00";
}

void TstStockValue::valuation() {
    QFETCH(QVector<Product>, products);
    QFETCH(double, scrap);
    QFETCH(RatesRecord, board);
    QFETCH(QStringList, rows);
    QFETCH(double, has);
    QFETCH(double, buy);
    QFETCH(double, sell);
    QFETCH(bool, complete);
    QFETCH(QString, scrap_buy);
    const Valuation v = value_at(holdings_of(products, scrap), board);
    QStringList shown;
    for (const ValueRow& r : v.rows)
        shown << row_text(r);
    QCOMPARE(shown, rows);
    QCOMPARE(QString::number(v.has_grams, 'f', 4), QString::number(has, 'f', 4));
    QCOMPARE(QString::number(v.buy_tl, 'f', 2), QString::number(buy, 'f', 2));
    QCOMPARE(QString::number(v.sell_tl, 'f', 2), QString::number(sell, 'f', 2));
    QCOMPARE(v.complete, complete);
    QCOMPARE(v.scrap_has_grams, scrap);
    QCOMPARE(v.scrap_buy_tl ? QString::number(*v.scrap_buy_tl, 'f', 2) : QStringLiteral("-"),
             scrap_buy);
}

// Coins follow the catalogue, whatever order the products come in; a name the catalogue does
// not know keeps its count but has no rate to be valued by.
void TstStockValue::holdings_keep_coin_order_and_unknown_names() {
    const Holdings h =
        holdings_of({coin("Hamit Lira", 1), coin("Özel Sikke", 2), coin("Yeni Çeyrek", 5)});
    QCOMPARE(h.coins.size(), 3);
    QCOMPARE(h.coins[0].name, QStringLiteral("Yeni Çeyrek"));
    QCOMPARE(h.coins[0].rate_key, QStringLiteral("CEYREK_YENI"));
    QCOMPARE(h.coins[1].name, QStringLiteral("Hamit Lira"));
    QCOMPARE(h.coins[2].name, QStringLiteral("Özel Sikke"));
    QVERIFY(h.coins[2].rate_key.isEmpty());
    const Valuation v = value_at(h, rates({{"HAMIT", 30000, 31000}, {"CEYREK_YENI", 5000, 5200}}));
    QCOMPARE(v.rows[2].buy_tl, std::optional<double>());
    QVERIFY(!v.complete);
    QCOMPARE(v.buy_tl, 5 * 5000.0 + 30000.0);
}

QTEST_GUILESS_MAIN(TstStockValue)
#include "tst_stock_value.moc"
