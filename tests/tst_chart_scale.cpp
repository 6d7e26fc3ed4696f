// The scales and texts of the report charts, as tables of plain values.
#include "domain/chart_scale.h"

#include <QtTest>

using namespace chart_scale;

namespace {

// Pulls the texts out of the ticks, so that a case compares one whole list and a missing or extra
// tick shows as well.
QStringList labels(const QVector<Tick>& ticks) {
    QStringList out;
    for (const Tick& t : ticks)
        out << t.label;
    return out;
}

QVector<double> values(const QVector<Tick>& ticks) {
    QVector<double> out;
    for (const Tick& t : ticks)
        out << t.value;
    return out;
}

} // namespace

// Lets Unit be a column type in the test tables: addColumn and QFETCH find the type through Qt's
// meta-type system. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(chart_scale::Unit)

class TstChartScale : public QObject {
    Q_OBJECT
private slots:
    void value_ticks_data();
    void value_ticks();
    void day_ticks_data();
    void day_ticks();
    void summaries_data();
    void summaries();
};

// Each row gives the two ends of the data, the unit, whether the axis must include 0, and the
// complete list of labels expected.
void TstChartScale::value_ticks_data() {
    QTest::addColumn<double>("lo");
    QTest::addColumn<double>("hi");
    QTest::addColumn<Unit>("unit");
    QTest::addColumn<bool>("from_zero");
    QTest::addColumn<QStringList>("expected");
    // Steps of 10,000 go on until the largest value is covered: 41,490 lies above 40,000, so the
    // axis ends at 50,000.
    QTest::newRow("turnover from 0") << 0.0 << 41490.0 << Unit::Money << true
                                     << QStringList{"0.00 TL",      "10,000.00 TL", "20,000.00 TL",
                                                    "30,000.00 TL", "40,000.00 TL", "50,000.00 TL"};
    QTest::newRow("a return below 0")
        << -100.0 << 300.0 << Unit::Money << true
        << QStringList{"-100.00 TL", "0.00 TL", "100.00 TL", "200.00 TL", "300.00 TL"};
    QTest::newRow("ends given in reverse")
        << 300.0 << -100.0 << Unit::Money << true
        << QStringList{"-100.00 TL", "0.00 TL", "100.00 TL", "200.00 TL", "300.00 TL"};
    QTest::newRow("positive values reach 0")
        << 1200.0 << 1900.0 << Unit::Money << true
        << QStringList{"0.00 TL", "500.00 TL", "1,000.00 TL", "1,500.00 TL", "2,000.00 TL"};
    // Without from_zero the axis starts at the step below the smallest value: with steps of 5,
    // 41.72 goes down to 40 and 62.58 up to 65.
    QTest::newRow("stock around its values")
        << 41.72 << 62.58 << Unit::Grams << false
        << QStringList{"40.00 gr", "45.00 gr", "50.00 gr", "55.00 gr", "60.00 gr", "65.00 gr"};
    QTest::newRow("step of 2.5 thousand")
        << 0.0 << 11000.0 << Unit::Money << true
        << QStringList{"0.00 TL",     "2,500.00 TL",  "5,000.00 TL",
                       "7,500.00 TL", "10,000.00 TL", "12,500.00 TL"};
    // Both ends are 0, so there is no span to divide; the axis still has to run from 0 to 1.
    QTest::newRow("nothing sold") << 0.0 << 0.0 << Unit::Money << true
                                  << QStringList{"0.00 TL", "0.20 TL", "0.40 TL",
                                                 "0.60 TL", "0.80 TL", "1.00 TL"};
    // A flat line off zero also gets a span around it: 8,505 lies between 8,000 and 9,000.
    QTest::newRow("flat stock") << 8505.0 << 8505.0 << Unit::Grams << false
                                << QStringList{"8,000.00 gr", "8,200.00 gr", "8,400.00 gr",
                                               "8,600.00 gr", "8,800.00 gr", "9,000.00 gr"};
    // A span of 0.003 still gets a step of 0.01. Labels have two decimals, so a finer step would
    // print the same text on neighbouring ticks.
    QTest::newRow("hundredths at the least")
        << 1.000 << 1.003 << Unit::Grams << false << QStringList{"1.00 gr", "1.01 gr"};
    // The span has the same leading digits as 11,000 above, which gets steps of 2,500; here the
    // step is 0.50 and not 0.25.
    QTest::newRow("tenths without quarters")
        << 0.0 << 1.1 << Unit::Grams << true
        << QStringList{"0.00 gr", "0.50 gr", "1.00 gr", "1.50 gr"};
}

// Compares the labels first. Every expected list has entries, so once that comparison has passed,
// first() and last() below have something to read.
void TstChartScale::value_ticks() {
    QFETCH(double, lo);
    QFETCH(double, hi);
    QFETCH(Unit, unit);
    QFETCH(bool, from_zero);
    QFETCH(QStringList, expected);
    const QVector<Tick> ticks = chart_scale::value_ticks(lo, hi, unit, from_zero);
    QCOMPARE(labels(ticks), expected);
    // The axis covers the values, and its labels are the tick values' own texts.
    const QVector<double> v = values(ticks);
    // min and max are needed because one row gives its ends in reverse.
    QVERIFY(v.first() <= std::min(lo, hi));
    QVERIFY(v.last() >= std::max(lo, hi));
    for (const Tick& t : ticks)
        QCOMPARE(t.label, amount_text(t.value, unit));
}

// "at" holds each tick's position as days after the first day, and "expected" its date text.
void TstChartScale::day_ticks_data() {
    QTest::addColumn<QDate>("first");
    QTest::addColumn<int>("days");
    QTest::addColumn<QVector<double>>("at");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("one day") << QDate(2026, 3, 2) << 1 << QVector<double>{0}
                             << QStringList{"02.03"};
    QTest::newRow("a week, every day")
        << QDate(2026, 3, 2) << 7 << QVector<double>{0, 1, 2, 3, 4, 5, 6}
        << QStringList{"02.03", "03.03", "04.03", "05.03", "06.03", "07.03", "08.03"};
    QTest::newRow("a month, every fifth day")
        << QDate(2026, 3, 1) << 31 << QVector<double>{0, 5, 10, 15, 20, 25, 30}
        << QStringList{"01.03", "06.03", "11.03", "16.03", "21.03", "26.03", "31.03"};
    // The last tick is at 305, since the next one, 366, would lie past the last day at 364. Day 61
    // after 1 January is 3 March: 31 + 28 = 59 is 1 March.
    QTest::newRow("a year, every 61 days")
        << QDate(2026, 1, 1) << 365 << QVector<double>{0, 61, 122, 183, 244, 305}
        << QStringList{"01.01", "03.03", "03.05", "03.07", "02.09", "02.11"};
    // One change of year puts the year on all labels, those before it included.
    QTest::newRow("over the new year, with the year")
        << QDate(2026, 12, 30) << 5 << QVector<double>{0, 1, 2, 3, 4}
        << QStringList{"30.12.26", "31.12.26", "01.01.27", "02.01.27", "03.01.27"};
    QTest::newRow("no days") << QDate(2026, 3, 2) << 0 << QVector<double>{} << QStringList{};
}

void TstChartScale::day_ticks() {
    QFETCH(QDate, first);
    QFETCH(int, days);
    QFETCH(QVector<double>, at);
    QFETCH(QStringList, expected);
    const QVector<Tick> ticks = chart_scale::day_ticks(first, days);
    QCOMPARE(values(ticks), at);
    QCOMPARE(labels(ticks), expected);
}

// The functions under test are called here, while the rows are built; summaries() only compares
// the finished texts.
void TstChartScale::summaries_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    const QDate d0(2026, 3, 2);
    // Turnover is 100 + 2,500.50 + 0 = 2,600.50, and the buy-back total 40 - 10 = 30.00, so a
    // negative day lowers its sum.
    QTest::newRow("money") << money_summary({100.0, 2500.5, 0.0}, {40.0, -10.0})
                           << "Toplam Ciro: 2,600.50 TL   Toplam Bozma: 30.00 TL";
    QTest::newRow("no money") << money_summary({}, {})
                              << "Toplam Ciro: 0.00 TL   Toplam Bozma: 0.00 TL";
    // Only the first and the last day count: 8,600 - 8,505 = +95. The dip to 8,400 between them is
    // not mentioned.
    QTest::newRow("stock up") << stock_summary(d0, {8505.0, 8400.0, 8600.0})
                              << "02.03.2026: 8,505.00 gr   04.03.2026: 8,600.00 gr   "
                                 "Değişim: +95.00 gr";
    QTest::newRow("stock down") << stock_summary(d0, {8600.0, 8505.0})
                                << "02.03.2026: 8,600.00 gr   03.03.2026: 8,505.00 gr   "
                                   "Değişim: -95.00 gr";
    // The change of 0.001 rounds to 0.00 and must then appear without a plus sign.
    QTest::newRow("stock unchanged by a rounding") << stock_summary(d0, {10.0, 10.001})
                                                   << "02.03.2026: 10.00 gr   03.03.2026: "
                                                      "10.00 gr   Değişim: 0.00 gr";
    QTest::newRow("no stock days") << stock_summary(d0, {}) << "-";
    // The index counts days from d0: 2 March plus 3 is 5 March.
    QTest::newRow("point") << point_text(d0, 3, 1234.56, Unit::Money) << "05.03.2026: 1,234.56 TL";
    QTest::newRow("stock point") << point_text(d0, 0, 8505.0, Unit::Grams)
                                 << "02.03.2026: 8,505.00 gr";
}

void TstChartScale::summaries() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
}

QTEST_GUILESS_MAIN(TstChartScale)
#include "tst_chart_scale.moc"
