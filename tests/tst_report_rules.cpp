// The report arithmetic and the reports page's rules, as tables of plain values.
#include "domain/report_stock.h"
#include "domain/report_view.h"

#include <QtTest>

using namespace report_stock;
using namespace report_view;

// Lets a QVariant hold the coin map, without which coin_line_order_data could not use it as a
// column for QFETCH.
Q_DECLARE_METATYPE(CoinCounts)

class TstReportRules : public QObject {
    Q_OBJECT
private slots:
    void instants_data();
    void instants();
    void balances_data();
    void balances();
    void coin_counts_group_old_and_new();
    void percent_change_data();
    void percent_change();
    void rounding_data();
    void rounding();
    void coin_lines_data();
    void coin_lines();
    void coin_line_order_data();
    void coin_line_order();
    void change_line_data();
    void change_line();
    void period_presets_data();
    void period_presets();
    void card_columns_data();
    void card_columns();
    void line_totals_and_cells();
};

// A past instant keeps the seconds and milliseconds of now but takes 23:59 as its time, and it is
// counted in days. Thirty days before 1 March 2026 is 30 January, and 365 days before 1 March 2024
// is 2 March 2023, because 29 February lies between.
void TstReportRules::instants_data() {
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QDateTime>("expected");
    const QDateTime now(QDate(2026, 3, 1), QTime(10, 15, 42, 250));
    QTest::newRow("current is now") << now << "current" << now;
    QTest::newRow("daily: end of yesterday, now's seconds")
        << now << "daily" << QDateTime(QDate(2026, 2, 28), QTime(23, 59, 42, 250));
    QTest::newRow("weekly") << now << "weekly"
                            << QDateTime(QDate(2026, 2, 22), QTime(23, 59, 42, 250));
    QTest::newRow("monthly: 30 days, not a month")
        << now << "monthly" << QDateTime(QDate(2026, 1, 30), QTime(23, 59, 42, 250));
    QTest::newRow("yearly: 365 days across a leap day")
        << QDateTime(QDate(2024, 3, 1), QTime(0, 0, 5)) << "yearly"
        << QDateTime(QDate(2023, 3, 2), QTime(23, 59, 5));
}

void TstReportRules::instants() {
    QFETCH(QDateTime, now);
    QFETCH(QString, key);
    QFETCH(QDateTime, expected);
    const auto all = standard_instants(now);
    QCOMPARE(all.size(), 5);
    for (qsizetype i = 0; i < all.size(); ++i)
        QCOMPARE(all[i].first, stock_report_keys()[i]);
    for (const auto& [k, t] : all)
        if (k == key) QCOMPARE(t, expected);
}

// A past balance is worked out backwards from today's: what was sold since is added, what was
// bought since is taken off. The last row gives 1 + 2 - 8 = -5, so a result below zero is kept as
// it is and not cut off at 0.
void TstReportRules::balances_data() {
    QTest::addColumn<double>("now");
    QTest::addColumn<double>("purchased");
    QTest::addColumn<double>("sold");
    QTest::addColumn<double>("balance");
    QTest::newRow("5 g sold after") << 12.5 << 0.0 << 5.0 << 17.5;
    QTest::newRow("3 g bought back after") << 12.5 << 3.0 << 0.0 << 9.5;
    QTest::newRow("nothing after") << 12.5 << 0.0 << 0.0 << 12.5;
    QTest::newRow("both, below zero") << 1.0 << 8.0 << 2.0 << -5.0;
}

void TstReportRules::balances() {
    QFETCH(double, now);
    QFETCH(double, purchased);
    QFETCH(double, sold);
    QFETCH(double, balance);
    StockHoldings h;
    h.grams = now;
    StockMovements m;
    m.purchased_gr = purchased;
    m.sold_gr = sold;
    QCOMPARE(gram_balance(h, m), balance);
}

// Coin counts go back in time like the grams, but with Yeni and Eski kinds put together. Çeyrek is
// 3 + 1 = 4 now and 4 + 2 = 6 before the two were sold. Eski Gremse is missing from the holdings,
// yet its purchase alone brings in Gremse with 0 - 1 = -1.
void TstReportRules::coin_counts_group_old_and_new() {
    StockHoldings h;
    h.coins = {{QStringLiteral("Yeni Çeyrek"), 3},
               {QStringLiteral("Eski Çeyrek"), 1},
               {QStringLiteral("Ata Lira"), 0}};
    StockMovements m;
    m.coins_sold = {{QStringLiteral("Yeni Çeyrek"), 2}};
    m.coins_purchased = {{QStringLiteral("Ata Lira"), 2}, {QStringLiteral("Eski Gremse"), 1}};
    const CoinCounts now = coin_counts(h, {});
    QCOMPARE(now.value(QStringLiteral("Çeyrek")), 4);
    const CoinCounts before = coin_counts(h, m);
    QCOMPARE(before.value(QStringLiteral("Çeyrek")), 6);
    // Bought back after a correction left the count at 0: negative before.
    QCOMPARE(before.value(QStringLiteral("Ata Lira")), -2);
    QCOMPARE(before.value(QStringLiteral("Gremse")), -1);
    QCOMPARE(before.size(), 3);
}

// The change is divided by the size of the previous value without its sign, so a rise stays
// positive from a negative past: (5 - -10) / 10 gives 150. A previous value of 0 gives 0 and no
// division.
void TstReportRules::percent_change_data() {
    QTest::addColumn<double>("current");
    QTest::addColumn<double>("previous");
    QTest::addColumn<double>("percent");
    QTest::newRow("rise") << 112.5 << 100.0 << 12.5;
    QTest::newRow("fall") << 75.0 << 100.0 << -25.0;
    QTest::newRow("previous 0 with stock now") << 40.0 << 0.0 << 0.0;
    QTest::newRow("both 0") << 0.0 << 0.0 << 0.0;
    QTest::newRow("rise from a negative past") << 5.0 << -10.0 << 150.0;
    QTest::newRow("fall from a negative past") << -20.0 << -10.0 << -100.0;
}

void TstReportRules::percent_change() {
    QFETCH(double, current);
    QFETCH(double, previous);
    QFETCH(double, percent);
    // The slot of the same name hides the free function inside this class, hence the namespace;
    // coin_lines, change_line and card_columns below need it for the same reason.
    QCOMPARE(report_stock::percent_change(current, previous), percent);
}

// Halves go to the even neighbour. The tie values, such as 12.5 and 12.25, are exact in binary and
// so are true ties. The last row would read -0.0 if the sign were kept after rounding.
void TstReportRules::rounding_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::newRow("12.5 to even 12") << 12.5 << 0 << "12";
    QTest::newRow("13.5 to even 14") << 13.5 << 0 << "14";
    QTest::newRow("0.5 to 0") << 0.5 << 0 << "0";
    QTest::newRow("12.51 up") << 12.51 << 0 << "13";
    QTest::newRow("one decimal 12.25 to 12.2") << 12.25 << 1 << "12.2";
    QTest::newRow("one decimal 12.75 to 12.8") << 12.75 << 1 << "12.8";
    QTest::newRow("one decimal of 0") << 0.0 << 1 << "0.0";
    QTest::newRow("tiny negative shows no sign") << -0.01 << 1 << "0.0";
}

void TstReportRules::rounding() {
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    // Rows with no decimals pass through both functions: 13.5 becomes 14 in round_half_even, and
    // fixed_half_even then just writes it out.
    const double v = decimals == 0 ? round_half_even(value) : value;
    QCOMPARE(fixed_half_even(v, decimals), text);
}

// Unlike the gram figure, a count that rises from 0 shows %100, while one that falls from 0 shows
// %0 with the arrow down. Otherwise the change is taken against the previous count without its
// sign and rounded half to even: 8 to 9 is 12.5 and shows 12, -2 to 1 is 3 / 2 and shows 150.
void TstReportRules::coin_lines_data() {
    QTest::addColumn<int>("previous");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("color");
    QTest::addColumn<QString>("tail");
    QTest::newRow("0 to 3") << 0 << 3 << "#28a745"
                            << "▲ %100";
    QTest::newRow("0 to 0") << 0 << 0 << "gray"
                            << "➖ %0";
    QTest::newRow("4 to 3") << 4 << 3 << "#dc3545"
                            << "▼ %25";
    QTest::newRow("8 to 9: 12.5 to even") << 8 << 9 << "#28a745"
                                          << "▲ %12";
    QTest::newRow("0 to -2") << 0 << -2 << "#dc3545"
                             << "▼ %0";
    QTest::newRow("-2 to 1") << -2 << 1 << "#28a745"
                             << "▲ %150";
}

void TstReportRules::coin_lines() {
    QFETCH(int, previous);
    QFETCH(int, current);
    QFETCH(QString, color);
    QFETCH(QString, tail);
    // One arg call with four texts fills the places in a single pass, so the percent sign and
    // digits inside tail are not taken for a further place.
    const QString expected =
        QStringLiteral("<b>Çeyrek</b> = <b>%1</b> <span style='color:#777;'>(%2)</span> "
                       "<span style='color:%3; font-weight:bold;'>%4</span>")
            .arg(QString::number(current), QString::number(previous), color, tail);
    QCOMPARE(coin_line(QStringLiteral("Çeyrek"), current, previous), expected);
}

// Known kinds come first in a fixed order, then the others by code point, which puts Çift after
// Zeta because Ç lies beyond the plain Latin letters. Beşli and Yarım stand in the previous map
// alone and still get a name; Tam is in both and gets one.
void TstReportRules::coin_line_order_data() {
    QTest::addColumn<CoinCounts>("current");
    QTest::addColumn<CoinCounts>("previous");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("fixed order, names from both maps")
        << CoinCounts{{"Hamit Lira", 1}, {"Tam", 2}, {"Çeyrek", 3}}
        << CoinCounts{{"Yarım", 1}, {"Tam", 1}}
        << QStringList{"Çeyrek", "Yarım", "Tam", "Hamit Lira"};
    QTest::newRow("others after, by code points")
        << CoinCounts{{"Zeta", 1}, {"Çift", 1}, {"Gremse", 1}} << CoinCounts{{"Beşli", 1}}
        << QStringList{"Gremse", "Beşli", "Zeta", "Çift"};
    QTest::newRow("none") << CoinCounts{} << CoinCounts{} << QStringList{};
}

void TstReportRules::coin_line_order() {
    QFETCH(CoinCounts, current);
    QFETCH(CoinCounts, previous);
    QFETCH(QStringList, names);
    QCOMPARE(coin_line_names(current, previous), names);
    QCOMPARE(report_stock::coin_lines(current, previous).size(), names.size());
}

void TstReportRules::change_line_data() {
    QTest::addColumn<double>("percent");
    QTest::addColumn<QString>("text");
    QTest::newRow("rise") << 12.5 << "▲ %12.5 (Önceki Dönem)";
    QTest::newRow("fall") << -25.0 << "▼ %25.0 (Önceki Dönem)";
    QTest::newRow("none") << 0.0 << "➖ %0.0 (Önceki Dönem)";
}

void TstReportRules::change_line() {
    QFETCH(double, percent);
    QFETCH(QString, text);
    QCOMPARE(report_stock::change_line(percent), text);
}

// 2 March 2026 is a Monday and 8 March the Sunday of the same week. The shown dates lie in another
// year, so a row that keeps them cannot be mistaken for one that computes them.
void TstReportRules::period_presets_data() {
    QTest::addColumn<QString>("period");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    const QDate monday(2026, 3, 2), sunday(2026, 3, 8), shown(2025, 5, 5), shown_end(2025, 6, 6);
    QTest::newRow("Bugün") << "Bugün" << sunday << sunday << sunday;
    QTest::newRow("Bu Hafta on a Monday") << "Bu Hafta" << monday << monday << monday;
    QTest::newRow("Bu Hafta on a Sunday") << "Bu Hafta" << sunday << monday << sunday;
    QTest::newRow("Bu Ay") << "Bu Ay" << sunday << QDate(2026, 3, 1) << sunday;
    QTest::newRow("Bu Yıl") << "Bu Yıl" << sunday << QDate(2026, 1, 1) << sunday;
    QTest::newRow("Tümü keeps the dates") << "Tümü" << sunday << shown << shown_end;
    QTest::newRow("unknown keeps the dates") << "Geçen Yıl" << sunday << shown << shown_end;
}

void TstReportRules::period_presets() {
    QFETCH(QString, period);
    QFETCH(QDate, today);
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    const auto [s, e] = period_dates(period, today, QDate(2025, 5, 5), QDate(2025, 6, 6));
    QCOMPARE(s, start);
    QCOMPARE(e, end);
}

// The rows sit on both sides of the widths where the grid changes: 499 and 500 for both grids, 799
// and 800 for the stock cards. Between 550 and 600 the figure cards go from two columns straight
// to four.
void TstReportRules::card_columns_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("figures");
    QTest::addColumn<int>("stock");
    QTest::newRow("499") << 499 << 1 << 1;
    QTest::newRow("500") << 500 << 2 << 2;
    QTest::newRow("550") << 550 << 2 << 2;
    QTest::newRow("600") << 600 << 4 << 2;
    QTest::newRow("700") << 700 << 4 << 2;
    QTest::newRow("799") << 799 << 4 << 2;
    QTest::newRow("800") << 800 << 4 << 4;
    QTest::newRow("900") << 900 << 4 << 4;
}

void TstReportRules::card_columns() {
    QFETCH(int, width);
    QFETCH(int, figures);
    QFETCH(int, stock);
    QCOMPARE(report_view::card_columns(width, CardGrid::Figures), figures);
    QCOMPARE(report_view::card_columns(width, CardGrid::Stock), stock);
}

void TstReportRules::line_totals_and_cells() {
    auto line = [](const char* name, const char* cat, double w, int q, double price, double pu) {
        ReportLine l;
        l.date = QDateTime(QDate(2026, 3, 5), QTime(9, 7, 31));
        l.product_name = QString::fromUtf8(name);
        l.category = QString::fromUtf8(cat);
        l.weight_gr = w;
        l.quantity = q;
        l.price = price;
        l.profit_unit = pu;
        return l;
    };
    const QVector<ReportLine> lines = {line("Yeni Çeyrek", "Sarrafiye", 1.0, 2, 5000.0, 99.0),
                                       line("Ajda Bilezik", "Bilezik", 12.5, 1, 30000.0, 150.0),
                                       line("Eski Çeyrek", "Sarrafiye", 1.0, 1, 4900.0, 0.0),
                                       line("Ata Lira", "Sarrafiye", 1.0, 3, 0.0, 0.0),
                                       line("Yeni Çeyrek", "Sarrafiye", 1.0, 1, 5000.0, 0.0),
                                       line("Küpe", "Küpe", 0.0, 2, 800.0, 10.0)};
    const LineTotals t = line_totals(lines);
    // Price times quantity: 5000 x 2, 30000, 4900, 0 for the Ata Lira, 5000 and 800 x 2. The coin
    // sum takes the Sarrafiye lines among them, and the count adds quantities, not lines: 2 + 1 +
    // 1 + 3 + 1 + 2 = 10.
    QCOMPARE(t.total, 10000.0 + 30000.0 + 4900.0 + 5000.0 + 1600.0);
    QCOMPARE(t.coins, 10000.0 + 4900.0 + 5000.0);
    QCOMPARE(t.profit, 150.0 + 20.0); // coin profits never count
    QCOMPARE(t.count, qint64(10));
    // Sorted by name, with Yeni and Eski kept apart, unlike the stock counts; the two Yeni Çeyrek
    // lines add up to 2 + 1 = 3.
    const QVector<std::pair<QString, qint64>> tally = {{QStringLiteral("Ata Lira"), 3},
                                                       {QStringLiteral("Eski Çeyrek"), 1},
                                                       {QStringLiteral("Yeni Çeyrek"), 3}};
    QCOMPARE(t.tally, tally);

    QCOMPARE(date_cell(lines[0].date), QStringLiteral("05.03.2026 09:07"));
    // A dash stands for the weight of a coin, even though 1.0 is stored, and for a weight of 0.
    QCOMPARE(weight_cell(lines[0]), QStringLiteral("-"));
    QCOMPARE(weight_cell(lines[1]), QStringLiteral("12.50 gr"));
    QCOMPARE(weight_cell(lines[5]), QStringLiteral("-"));
    QCOMPARE(profit_cell(lines[0]), QStringLiteral("-"));
    QCOMPARE(profit_cell(lines[1]), QStringLiteral("150.00 TL"));
    QCOMPARE(comparison_title(QDateTime(QDate(2026, 3, 1), QTime(23, 59, 59)),
                              QDateTime(QDate(2026, 3, 5), QTime(23, 59, 59))),
             QStringLiteral("Özel Aralık: 01.03.2026 - 05.03.2026"));
}

// No application object is created, so nothing that needs one, such as a widget, can be tested
// here.
QTEST_APPLESS_MAIN(TstReportRules)
#include "tst_report_rules.moc"
