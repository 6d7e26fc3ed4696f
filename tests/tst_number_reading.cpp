// The two readers of typed numbers: money (the last separator before one or two digits is
// the decimal mark, three digits group thousands) and measures (either separator is the
// decimal mark), with their refusals, and the range check.
#include "domain/amount_format.h"
#include "domain/number_reading.h"

#include <QtTest>

namespace {

// An expected refusal in the tables.
constexpr double REFUSED = std::numeric_limits<double>::quiet_NaN();

// Both reading tables share these columns. NaN marks a refusal because no reading expects it as a
// value; it equals nothing, itself included, so it has to be tested with std::isnan.
void add_reading_columns() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value"); // REFUSED: no value, a message
}

// Checks one reading against its table row. A failed check returns only from this helper, not from
// the calling test, so callers should do nothing after it that relies on success.
void check_reading(const NumberReading& r, const QString& text, double value,
                   const QString& field) {
    if (std::isnan(value)) {
        // value_or(0) keeps the failure text valid when there is no value, which is the expected
        // case in this branch.
        QVERIFY2(!r.ok(), qPrintable(QString::number(r.value.value_or(0))));
        QVERIFY2(r.error.startsWith(QLatin1Char('"') + field + QStringLiteral("\" alanı")),
                 qPrintable(r.error));
        // A refusal quotes the offending text without its outer spaces. A blank text has nothing
        // to quote and gets a different sentence, so only the start of its message is checked.
        if (!text.trimmed().isEmpty())
            QVERIFY2(r.error.contains(QLatin1Char('"') + text.trimmed() + QLatin1Char('"')),
                     qPrintable(r.error));
        // A refused reading holds no value, so the dereference at the end must not be reached.
        return;
    }
    QVERIFY2(r.ok(), qPrintable(r.error));
    QVERIFY(r.error.isEmpty());
    QCOMPARE(*r.value, value);
}

} // namespace

// Qt Test pairs each slot with the one of the same name ending in _data and runs it once per row.
// refusal_text has no such partner and runs once.
class TstNumberReading : public QObject {
    Q_OBJECT
private slots:
    void money_data();
    void money();
    void measure_data();
    void measure();
    void refusal_text();
    void range_data();
    void range();
    void screen_amount_reads_back_data();
    void screen_amount_reads_back();
};

// In "1.500,5" the comma is the last separator and one digit follows, so it is the decimal mark
// and the point groups: 1500.5. In "1,500" three digits follow, so the comma groups and the value
// is 1500.
void TstNumberReading::money_data() {
    add_reading_columns();
    QTest::newRow("Turkish decimal comma") << "2500,50" << 2500.5;
    QTest::newRow("Turkish grouping and comma") << "2.500,50" << 2500.5;
    QTest::newRow("English grouping and point") << "2,500.50" << 2500.5;
    QTest::newRow("plain point") << "2500.50" << 2500.5;
    QTest::newRow("one decimal after a comma") << "1.500,5" << 1500.5;
    QTest::newRow("comma groups thousands") << "1,500" << 1500.0;
    QTest::newRow("point groups thousands") << "1.500" << 1500.0;
    QTest::newRow("millions grouped") << "1.250.000" << 1250000.0;
    QTest::newRow("millions with decimals") << "1,250,000.75" << 1250000.75;
    QTest::newRow("whole number") << "250" << 250.0;
    // The whole part may be left out, but a mark with no digits after it is refused, as "5," below
    // shows.
    QTest::newRow("decimals only") << ",5" << 0.5;
    QTest::newRow("zero with decimals") << "0,50" << 0.5;
    QTest::newRow("the screen's own format") << "2,950.45 TL" << 2950.45;
    QTest::newRow("TL without a space") << "100TL" << 100.0;
    QTest::newRow("spaces around") << "  2500,50  " << 2500.5;
    QTest::newRow("negative") << "-1.500,25" << -1500.25;
    QTest::newRow("plus sign") << "+12,5" << 12.5;
    QTest::newRow("two groups of one") << "1,2,3" << REFUSED;
    QTest::newRow("groups of two") << "1,50,00" << REFUSED;
    // Four digits after the mark fit neither the one or two of a decimal part nor the three of a
    // group.
    QTest::newRow("four digits after the mark") << "12,3456" << REFUSED;
    QTest::newRow("second decimal mark") << "1.2.3" << REFUSED;
    // Three digits follow the last separator, so it groups, but the earlier one is a comma. Group
    // separators must all be the same character, so the text is refused rather than read as
    // 1234.567.
    QTest::newRow("mixed group separators") << "1,234.567" << REFUSED;
    QTest::newRow("first group too long") << "1500.000" << REFUSED;
    QTest::newRow("short inner group") << "1.50.000" << REFUSED;
    // Three digits would make the comma a grouping mark, and a number cannot start with a group of
    // zero. Refusing it avoids reading a purity of 0.916 as 916; the measure reader accepts the
    // same text.
    QTest::newRow("grouping led by a zero") << "0,916" << REFUSED;
    // The last comma would be the decimal mark and the first a grouping mark, and one character
    // may not serve as both.
    QTest::newRow("decimal mark and grouping alike") << "1,500,50" << REFUSED;
    QTest::newRow("mark with nothing after it") << "5," << REFUSED;
    QTest::newRow("letters") << "12a" << REFUSED;
    QTest::newRow("word") << "iki yüz" << REFUSED;
    QTest::newRow("empty") << "" << REFUSED;
    QTest::newRow("spaces only") << "   " << REFUSED;
    // Once the currency suffix is taken off nothing is left, so this is refused like an empty
    // text.
    QTest::newRow("TL alone") << "TL" << REFUSED;
    QTest::newRow("sign alone") << "-" << REFUSED;
    QTest::newRow("space inside") << "2 500" << REFUSED;
}

void TstNumberReading::money() {
    QFETCH(QString, text);
    QFETCH(double, value);
    check_reading(read_money(text, QStringLiteral("Tutar")), text, value, QStringLiteral("Tutar"));
}

// The same text can differ between the two readers: "1.500" is 1.5 here and 1500 as money. With no
// grouping in measures, a second separator is refused, so "1.500,5" fails here although it is a
// valid amount.
void TstNumberReading::measure_data() {
    add_reading_columns();
    QTest::newRow("purity with a comma") << "0,916" << 0.916;
    QTest::newRow("purity with a point") << "0.916" << 0.916;
    QTest::newRow("grams with a comma") << "12,5" << 12.5;
    QTest::newRow("three decimals are decimals") << "1.500" << 1.5;
    QTest::newRow("whole number") << "7" << 7.0;
    QTest::newRow("decimals only") << ",5" << 0.5;
    QTest::newRow("spaces around") << " 0,085 " << 0.085;
    QTest::newRow("negative") << "-2,25" << -2.25;
    QTest::newRow("second separator") << "1.500,5" << REFUSED;
    QTest::newRow("two points") << "1.2.3" << REFUSED;
    QTest::newRow("two commas") << "1,2,3" << REFUSED;
    QTest::newRow("mark with nothing after it") << "5," << REFUSED;
    QTest::newRow("unit typed") << "12 gr" << REFUSED;
    QTest::newRow("letters") << "abc" << REFUSED;
    QTest::newRow("empty") << "" << REFUSED;
    // The cart shows "-" as the weight of a coin, and that text must not be read as a number.
    QTest::newRow("coin weight dash") << "-" << REFUSED;
}

void TstNumberReading::measure() {
    QFETCH(QString, text);
    QFETCH(double, value);
    check_reading(read_measure(text, QStringLiteral("Ağırlık")), text, value,
                  QStringLiteral("Ağırlık"));
}

// The tables check only parts of a message, so the two full sentences are fixed here: one quotes
// the text, the other is for a blank field.
void TstNumberReading::refusal_text() {
    QCOMPARE(read_money(QStringLiteral("1,2,3"), QStringLiteral("Tutar")).error,
             QStringLiteral("\"Tutar\" alanı: \"1,2,3\" geçerli bir sayı değil."));
    QCOMPARE(read_measure(QStringLiteral(" "), QStringLiteral("Ağırlık")).error,
             QStringLiteral("\"Ağırlık\" alanı boş bırakılamaz."));
}

// Both bounds belong to the range. The texts pass through the money reader first, so
// "1.000.000,01" becomes 1000000.01, one kuruş over the limit.
void TstNumberReading::range_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::newRow("inside") << "500" << true;
    QTest::newRow("lower bound") << "0" << true;
    QTest::newRow("upper bound") << "1.000.000" << true;
    QTest::newRow("above") << "1.000.000,01" << false;
    QTest::newRow("negative") << "-5" << false;
}

void TstNumberReading::range() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    // The bounds are passed twice, as numbers to compare with and as texts to show, because the
    // message uses the given texts as they stand.
    const NumberReading r = within_range(read_money(text, QStringLiteral("Tutar")), 0.0, 1000000.0,
                                         QStringLiteral("Tutar"), QStringLiteral("0.00"),
                                         QStringLiteral("1,000,000.00"));
    QCOMPARE(r.ok(), ok);
    if (!ok)
        QCOMPARE(r.error, QStringLiteral("\"Tutar\" alanı 0.00 ile 1,000,000.00 arasında olmalı."));
    // A refusal of the text itself is kept as it is.
    const NumberReading bad = within_range(read_money(QStringLiteral("x"), QStringLiteral("Tutar")),
                                           0, 1, QStringLiteral("Tutar"), {}, {});
    QVERIFY(bad.error.contains(QStringLiteral("geçerli bir sayı değil")));
}

// The values cover no grouping, one comma and two commas. 1500.0 is shown as "1,500.00", where the
// two digits after the point keep it from being taken as a group.
void TstNumberReading::screen_amount_reads_back_data() {
    QTest::addColumn<double>("value");
    QTest::newRow("zero") << 0.0;
    QTest::newRow("below a thousand") << 999.99;
    QTest::newRow("thousands") << 2950.45;
    QTest::newRow("millions") << 1234567.89;
    QTest::newRow("whole thousands") << 1500.0;
    QTest::newRow("negative") << -2500.5;
}

// What the screen shows ("1,500.00 TL") reads back by the money rule as the value itself.
void TstNumberReading::screen_amount_reads_back() {
    QFETCH(double, value);
    bool ok = false;
    QCOMPARE(parse_screen_amount(format_tl(value), &ok), value);
    QVERIFY(ok);
    QCOMPARE(parse_screen_amount(format_grouped(value, 2), &ok), value);
    QVERIFY(ok);
    // A refusal returns 0.0, the same as a real zero, so only the flag tells the two apart.
    QCOMPARE(parse_screen_amount(QStringLiteral("1,2,3"), &ok), 0.0);
    QVERIFY(!ok);
}

// The readers need no application object, so this main creates none.
QTEST_APPLESS_MAIN(TstNumberReading)
#include "tst_number_reading.moc"
