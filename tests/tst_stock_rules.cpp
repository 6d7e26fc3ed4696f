// The stock page's rules without widgets: search, coin summary, barcode prefixes, labour
// defaults and the price estimate.
#include "domain/stock_rules.h"
#include "models/sarrafiye_catalogue.h"

#include <QtTest>

using namespace stock_rules;

namespace {

// Sets just the four fields the rules under test look at; the others keep the defaults of Product.
Product piece(const QString& barcode, const QString& name, const QString& category, int stock = 1) {
    Product p;
    p.barcode = barcode;
    p.name = name;
    p.category = category;
    p.stock_quantity = stock;
    return p;
}

// The record holds a single HAS entry. The price before sell is 5 lower, so a rule that read the
// wrong one would be noticed: 3007.5 instead of 3012.5.
RatesRecord has_rate(double sell) {
    RatesRecord r;
    r.insert(QStringLiteral("HAS"), {QStringLiteral("Has Altın"), {}, sell - 5, sell});
    return r;
}

} // namespace

// These tests check the stock page's rules as plain functions, with no database or widgets. Most
// come in pairs: a _data slot fills a table of named rows, and Qt Test calls the slot of the same
// name once for each row. The rows set out which rule wins when several could apply, so a changed
// result usually means changed behaviour on the page. The tests share no state and can run in any
// order.
class TstStockRules : public QObject {
    Q_OBJECT
private slots:
    void search_fold_data();
    void search_fold();
    void piece_matches_data();
    void piece_matches();
    void coin_rows_order_and_sums();
    void barcode_prefix_data();
    void barcode_prefix();
    void default_labor_data();
    void default_labor();
    void labor_sequence_keeps_and_resets();
    void preview_rate_data();
    void preview_rate();
    void preview_numbers_data();
    void preview_numbers();
    void label_weight_data();
    void label_weight();
};

void TstStockRules::search_fold_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("folded");
    QTest::newRow("ascii") << QStringLiteral("BLZ-123") << QStringLiteral("blz-123");
    QTest::newRow("dotted and dotless capital I")
        << QStringLiteral("BİLEZİK I ı") << QStringLiteral("bilezik i i");
    QTest::newRow("Turkish letters") << QStringLiteral("ÇÖŞÜĞ") << QStringLiteral("cosug");
    // Unicode lower casing turns İ into i followed by the combining dot U+0307. Unless that dot is
    // dropped, such text would not match a plain i.
    QTest::newRow("combining dot dropped")
        << QStringLiteral("i\u0307zmir") << QStringLiteral("izmir");
    QTest::newRow("empty") << QString() << QString();
}

void TstStockRules::search_fold() {
    QFETCH(QString, text);
    QFETCH(QString, folded);
    // The qualifier is needed: inside the class the name search_fold means the test slot, which
    // hides the function brought in by the using directive. The same holds for the other rules
    // that share a slot's name.
    QCOMPARE(stock_rules::search_fold(text), folded);
}

void TstStockRules::piece_matches_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("category");
    QTest::addColumn<bool>("listed");
    const QString bilezik = QStringLiteral("Bilezik");
    const QString coin = QString::fromUtf8(SARRAFIYE_CATEGORY);
    QTest::newRow("empty search lists a piece") << ""
                                                << "BLZ-1"
                                                << "X" << bilezik << true;
    // Coins are left out of the list of pieces whatever the search is. The next row shows that
    // even a search matching the coin's name does not bring it in.
    QTest::newRow("empty search never a coin") << ""
                                               << "CY-1"
                                               << "Yeni Çeyrek" << coin << false;
    QTest::newRow("coin name searched") << "çeyrek"
                                        << "CY-1"
                                        << "Yeni Çeyrek" << coin << false;
    QTest::newRow("barcode prefix, lower case") << "blz"
                                                << "BLZ-48213"
                                                << "X" << bilezik << true;
    QTest::newRow("name part") << "bilezik"
                               << "OTH-1"
                               << "22 Ayar Burma Bilezik" << bilezik << true;
    QTest::newRow("upper case search") << "BURMA"
                                       << "OTH-1"
                                       << "22 Ayar Burma Bilezik" << bilezik << true;
    // A match may start anywhere in the barcode, not just at its beginning.
    QTest::newRow("middle of barcode") << "-482"
                                       << "BLZ-48213"
                                       << "X" << bilezik << true;
    QTest::newRow("no match") << "kolye"
                              << "BLZ-48213"
                              << "Burma" << bilezik << false;
    // The search text here is i plus the combining dot, while the name has the single letter İ;
    // they meet because both sides fold to "izmir".
    QTest::newRow("dotted capital in name") << "i̇zmir"
                                            << "OTH-2"
                                            << "İzmir Yüzüğü" << bilezik << true;
    QTest::newRow("capital dotted search, plain name") << "BİLEZİK"
                                                       << "OTH-3"
                                                       << "Burma Bilezik" << bilezik << true;
    QTest::newRow("search without accents") << "yuzuk"
                                            << "YZK-1"
                                            << "Tektaş Yüzük" << bilezik << true;
    // Folding applies to the search before it is known which field will match, so "öth-3" becomes
    // "oth-3" and finds a barcode without accents.
    QTest::newRow("accented search, plain barcode") << "öth-3"
                                                    << "OTH-3"
                                                    << "X" << bilezik << true;
}

void TstStockRules::piece_matches() {
    QFETCH(QString, search);
    QFETCH(QString, barcode);
    QFETCH(QString, name);
    QFETCH(QString, category);
    QFETCH(bool, listed);
    // The search is handed over already folded, while the product's fields come as stored.
    // piece_matches therefore has to fold the barcode and name itself; a raw search such as
    // "BURMA" would break its precondition.
    QCOMPARE(stock_rules::piece_matches(piece(barcode, name, category),
                                        stock_rules::search_fold(search)),
             listed);
}

void TstStockRules::coin_rows_order_and_sums() {
    const QString coin = QString::fromUtf8(SARRAFIYE_CATEGORY);
    // The list mixes repeated coin names under different barcodes, a negative stock, names outside
    // the fixed eleven, and a piece that bears a coin's name but has another category.
    const QVector<Product> products = {
        piece("X-1", "Beşli Altın", coin, 2),      piece("CY-1", "Yeni Çeyrek", coin, 3),
        piece("BLZ-1", "Yeni Tam", "Bilezik", 9), // not a coin: not counted
        piece("SAR-1000", "Yeni Çeyrek", coin, 5), piece("X-2", "Ziynet", coin, -1),
        piece("X-3", "Beşli Altın", coin, 1),
    };
    const QVector<CoinCount> rows = coin_rows(products);
    // Eleven fixed coins are listed even when none is in stock, and the two other names, Beşli
    // Altın and Ziynet, come after them: 11 + 2 = 13.
    QCOMPARE(rows.size(), 13);
    QStringList names;
    for (const CoinCount& c : rows)
        names << c.name;
    QCOMPARE(names, QStringList({"Yeni Çeyrek", "Eski Çeyrek", "Yeni Yarım", "Eski Yarım",
                                 "Yeni Tam", "Eski Tam", "Yeni Gremse", "Eski Gremse", "Ata Lira",
                                 "Reşat Lira", "Hamit Lira", "Beşli Altın", "Ziynet"}));
    // Counts are summed by name across barcodes: CY-1 with 3 and SAR-1000 with 5 make 8.
    QCOMPARE(rows[0].quantity, 8);
    // Yeni Tam stays at 0 although BLZ-1 has that name and a stock of 9, because the category
    // decides what is a coin.
    QCOMPARE(rows[4].quantity, 0);
    // X-1 and X-3 share a name, so 2 + 1 = 3 in one row.
    QCOMPARE(rows[11].quantity, 3);
    // A negative stock is passed through as it is, not raised to 0.
    QCOMPARE(rows[12].quantity, -1);
    // Without any coin: the eleven at 0.
    const QVector<CoinCount> empty = coin_rows({});
    QCOMPARE(empty.size(), 11);
    for (const CoinCount& c : empty)
        QCOMPARE(c.quantity, 0);
}

void TstStockRules::barcode_prefix_data() {
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("prefix");
    // Paired by position with STOCK_CATEGORIES, so adding or moving a category means changing this
    // list too. A category list longer than these twelve entries would make the loop below read
    // past the end.
    const QStringList prefixes = {"BLZ", "YZK", "KLY", "KPE", "ZNC", "SET",
                                  "ALY", "BLK", "SAT", "OTH", "OTH", "OTH"};
    for (int i = 0; i < STOCK_CATEGORIES().size(); ++i)
        QTest::newRow(qPrintable(STOCK_CATEGORIES()[i])) << STOCK_CATEGORIES()[i] << prefixes[i];
    // The category is searched for known words, not compared whole. This text contains both
    // Bilezik and Set, and Bilezik wins, so the order in which the words are tried matters.
    QTest::newRow("word inside a longer text") << "Altın Bilezik Seti"
                                               << "BLZ";
    QTest::newRow("Set inside Seti only") << "Seti"
                                          << "SET";
}

void TstStockRules::barcode_prefix() {
    QFETCH(QString, category);
    QFETCH(QString, prefix);
    QCOMPARE(stock_rules::barcode_prefix(category), prefix);
}

void TstStockRules::default_labor_data() {
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("purity");
    QTest::addColumn<double>("current");
    QTest::addColumn<double>("labor");
    // The purity is looked at first: pure gold gets no labour even in a category that would
    // otherwise have the 0.12 default.
    QTest::newRow("Has purity, any category") << "Bilezik"
                                              << "Has (0.995)" << 0.3 << 0.0;
    QTest::newRow("Has purity, Has Altın") << "Has Altın"
                                           << "Has (0.995)" << 0.3 << 0.0;
    QTest::newRow("Hurda Altın") << "Hurda Altın"
                                 << "22 Ayar (0.916)" << 0.3 << 0.0;
    // For worked pieces the default replaces whatever was there, shown here from 0.0 and in the
    // next row from 0.5.
    QTest::newRow("worked piece") << "Yüzük"
                                  << "14 Ayar (0.585)" << 0.0 << 0.12;
    QTest::newRow("Diğer") << "Diğer"
                           << "22 Ayar (0.916)" << 0.5 << 0.12;
    // Has Altın with another purity is the one case where the current value is returned unchanged,
    // which is why the function takes it as an argument.
    QTest::newRow("Has Altın keeps the value") << "Has Altın"
                                               << "22 Ayar (0.916)" << 0.045 << 0.045;
}

void TstStockRules::default_labor() {
    QFETCH(QString, category);
    QFETCH(QString, purity);
    QFETCH(double, current);
    QFETCH(double, labor);
    // QCOMPARE allows doubles a small relative difference, which shrinks to practically nothing at
    // 0.0, so the rows expecting zero need a true zero.
    QCOMPARE(stock_rules::default_labor(category, purity, current), labor);
}

// Feeds each result into the next call, as when the category is changed several times. Hurda Altın
// turns 0.12 into 0.0, Has Altın keeps that 0.0 and does not bring back the earlier 0.12, and
// Yüzük sets 0.12 again.
void TstStockRules::labor_sequence_keeps_and_resets() {
    const QString p22 = QStringLiteral("22 Ayar (0.916)");
    double labor = stock_rules::default_labor(QStringLiteral("Hurda Altın"), p22, 0.12);
    QCOMPARE(labor, 0.0);
    labor = stock_rules::default_labor(QStringLiteral("Has Altın"), p22, labor);
    QCOMPARE(labor, 0.0);
    labor = stock_rules::default_labor(QStringLiteral("Yüzük"), p22, labor);
    QCOMPARE(labor, 0.12);
}

void TstStockRules::preview_rate_data() {
    QTest::addColumn<RatesRecord>("rates");
    QTest::addColumn<double>("rate");
    RatesRecord no_has;
    no_has.insert(QStringLiteral("USD"), {QStringLiteral("Dolar"), {}, 30, 31});
    // The other price is 3000 but sell is 0: the rule must go to the fallback of 2950 and not
    // borrow the other price.
    RatesRecord no_sell;
    no_sell.insert(QStringLiteral("HAS"), {QStringLiteral("Has Altın"), {}, 3000, 0});
    QTest::newRow("empty record") << RatesRecord() << 2950.0;
    QTest::newRow("no HAS entry") << no_has << 2950.0;
    QTest::newRow("HAS without sell") << no_sell << 2950.0;
    QTest::newRow("sell 0") << has_rate(0) << 2950.0;
    // A positive sell price is used as it stands, without rounding.
    QTest::newRow("live sell") << has_rate(3012.5) << 3012.5;
}

void TstStockRules::preview_rate() {
    QFETCH(RatesRecord, rates);
    QFETCH(double, rate);
    QCOMPARE(stock_rules::preview_rate(rates), rate);
}

void TstStockRules::preview_numbers_data() {
    QTest::addColumn<double>("weight");
    QTest::addColumn<double>("purity");
    QTest::addColumn<double>("labor");
    QTest::addColumn<double>("rate");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("explanation");
    QTest::newRow("new page") << 0.0 << 0.916 << 0.12 << 2950.0 << "0.00"
                              << "0.0gr x (0.916+0.12) x 2950.0";
    // The price is weight × (purity + labour) × rate: 5 × (0.916 + 0.12) × 100 = 5 × 1.036 × 100 =
    // 518.00.
    QTest::newRow("518.00") << 5.0 << 0.916 << 0.12 << 100.0 << "518.00"
                            << "5.0gr x (0.916+0.12) x 100.0";
    QTest::newRow("fallback") << 10.0 << 0.916 << 0.12 << 2950.0 << "30562.00"
                              << "10.0gr x (0.916+0.12) x 2950.0";
    // 10000 × 1.995 × 3000 = 59850000. The large values show that the explanation uses neither
    // digit grouping nor an exponent, and that whole numbers keep one decimal, as in 1.0.
    QTest::newRow("beyond the box") << 10000.0 << 0.995 << 1.0 << 3000.0 << "59850000.00"
                                    << "10000.0gr x (0.995+1.0) x 3000.0";
}

void TstStockRules::preview_numbers() {
    QFETCH(double, weight);
    QFETCH(double, purity);
    QFETCH(double, labor);
    QFETCH(double, rate);
    QFETCH(QString, price);
    QFETCH(QString, explanation);
    // Comparing the price as text with two decimals hides the tiny binary rounding errors of the
    // product, while the explanation must match character for character.
    QCOMPARE(QString::number(preview_price(weight, purity, labor, rate), 'f', 2), price);
    QCOMPARE(preview_explanation(weight, purity, labor, rate), explanation);
}

void TstStockRules::label_weight_data() {
    QTest::addColumn<double>("weight");
    QTest::addColumn<QString>("text");
    // The weight always has two decimals, zero included, with a point and no space before the
    // unit. This is the form the label's detail line shows.
    QTest::newRow("zero") << 0.0 << "0.00gr";
    QTest::newRow("two decimals") << 12.5 << "12.50gr";
    QTest::newRow("no grouping") << 10000.0 << "10000.00gr";
}

void TstStockRules::label_weight() {
    QFETCH(double, weight);
    QFETCH(QString, text);
    QCOMPARE(stock_rules::label_weight(weight), text);
}

// The moc file included below belongs to the test class defined here; without it the Q_OBJECT
// members would be undefined at link time.
QTEST_MAIN(TstStockRules)
#include "tst_stock_rules.moc"
