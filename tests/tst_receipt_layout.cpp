// The receipt's texts and rows, and the rate-age rules, without painting or a database.
#include "domain/rate_age.h"
#include "domain/receipt_layout.h"

#include <QtTest>

using namespace receipt_layout;

namespace {

// Builds a receipt with one coin line that the tests use as it is or alter in place. It sets no
// cashier full name, payment method, shop details or weight, so the expected texts also show what
// the layout prints when those are left out.
StoredReceipt sample(const QString& type, const QString& side) {
    StoredReceipt r;
    r.sale.id = 42;
    r.sale.transaction_type = type;
    r.sale.date = QDateTime(QDate(2026, 12, 20), QTime(14, 3, 5));
    // Deliberately not the sum of the lines, which is 9,000: the tests expect 1,234,567.50 beside
    // GENEL TOPLAM, so the total has to be taken from the sale and not added up again.
    r.sale.total_amount_tl = 1234567.5;
    r.snapshot.shop_name = "Velmora Kuyumculuk";
    r.snapshot.cashier = "ayşe";
    r.snapshot.rate_side = side;
    SnapshotLine coin;
    coin.line_no = 1;
    coin.name = "Yeni Çeyrek";
    coin.barcode = "CY-1";
    coin.quantity = 2;
    coin.priced_by = priced_by_text(PricedBy::Piece);
    coin.purity = 0.916;
    coin.rate_key = "CEYREK_YENI";
    coin.rate_side = side;
    coin.rate_value = 0.0; // typed by hand
    coin.line_total = 9000.0;
    r.lines << coin;
    // Only HAS is stored with the receipt. The coin's key has no entry here, yet its name is still
    // expected in the rate label. "Has" is also the exact word the expected labels use, so
    // changing it breaks the rate tests.
    r.rates << SnapshotRate{0, 1, 42, "HAS", "Has", 2890.1, 2950.45};
    return r;
}

// All cell texts of the rows, one row per string, cells joined by " | ".
QStringList texts(const QVector<Row>& rows) {
    QStringList out;
    for (const Row& row : rows) {
        QStringList cells;
        for (const Cell& c : row.cells)
            cells << c.text;
        // A two-cell row becomes one string such as "Fiş No | 42". On the returned list contains()
        // therefore matches a whole row, label and value together, while filter() matches a part
        // of one.
        out << cells.join(" | ");
    }
    return out;
}

} // namespace

// Qt Test runs each slot ending in _data before its namesake and then calls the namesake once per
// row. The names must keep matching, or the QFETCH calls find no data.
class TstReceiptLayout : public QObject {
    Q_OBJECT
private slots:
    void numbers_show_the_stored_value_data();
    void numbers_show_the_stored_value();
    void paper_for_width_data();
    void paper_for_width();
    void rows_fill_their_width_data();
    void rows_fill_their_width();
    void coin_and_typed_total_lines_data();
    void coin_and_typed_total_lines();
    void rate_follows_how_the_line_was_priced_data();
    void rate_follows_how_the_line_was_priced();
    void stale_limit_data();
    void stale_limit();
    void rate_age_texts();
};

void TstReceiptLayout::numbers_show_the_stored_value_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // Weights and amounts show at least two decimals and fractions at least three. Further stored
    // decimals are kept, not rounded away: 12.0 gives "12.00", but 12.345 stays "12.345" and
    // 0.9165 stays "0.9165".
    QTest::newRow("weight, two decimals") << "weight" << 12.35 << "12.35";
    QTest::newRow("weight, whole") << "weight" << 12.0 << "12.00";
    QTest::newRow("weight, three decimals") << "weight" << 12.345 << "12.345";
    QTest::newRow("purity") << "fraction" << 0.916 << "0.916";
    QTest::newRow("labour 0.05") << "fraction" << 0.05 << "0.050";
    QTest::newRow("purity, four decimals") << "fraction" << 0.9165 << "0.9165";
    QTest::newRow("amount, grouped") << "amount" << 1234567.5 << "1,234,567.50";
    QTest::newRow("amount, zero") << "amount" << 0.0 << "0.00";
    QTest::newRow("amount, three decimals") << "amount" << 2950.455 << "2,950.455";
    QTest::newRow("amount, negative") << "amount" << -1500.0 << "-1,500.00";
}

void TstReceiptLayout::numbers_show_the_stored_value() {
    QFETCH(QString, kind);
    QFETCH(double, value);
    QFETCH(QString, text);
    // Any kind other than "weight" or "fraction" is formatted as an amount, so a new kind of
    // number needs its own branch here as well as its rows.
    const QString shown = kind == "weight"     ? weight_text(value)
                          : kind == "fraction" ? fraction_text(value)
                                               : amount_text(value);
    QCOMPARE(shown, text);
}

void TstReceiptLayout::paper_for_width_data() {
    QTest::addColumn<double>("width_mm");
    QTest::addColumn<int>("paper");
    // There are only two layouts to choose from: a 58 mm roll shares the 80 mm one, and A4 shares
    // the A5 one.
    QTest::newRow("58 mm roll") << 58.0 << int(Paper::Roll80);
    QTest::newRow("80 mm roll") << 80.0 << int(Paper::Roll80);
    QTest::newRow("A5") << 148.0 << int(Paper::A5);
    QTest::newRow("A4") << 210.0 << int(Paper::A5);
}

void TstReceiptLayout::paper_for_width() {
    QFETCH(double, width_mm);
    QFETCH(int, paper);
    QCOMPARE(int(receipt_layout::paper_for_width(width_mm)), paper);
}

void TstReceiptLayout::rows_fill_their_width_data() {
    QTest::addColumn<int>("paper");
    QTest::newRow("roll") << int(Paper::Roll80);
    QTest::newRow("A5") << int(Paper::A5);
}

void TstReceiptLayout::rows_fill_their_width() {
    QFETCH(int, paper);
    for (const Row& row : rows(sample("SALE", "sell"), Paper(paper))) {
        // Widths and cells are parallel lists, and each width is a share of the row, so a row with
        // one cell more than widths, or with shares short of 1, would fail here.
        QCOMPARE(row.widths.size(), row.cells.size());
        double sum = 0;
        for (double w : row.widths)
            sum += w;
        // The shares are doubles, and fractions such as 0.1 have no exact binary form, so the sum
        // is compared within a tolerance instead of with 1 exactly.
        QVERIFY2(qAbs(sum - 1.0) < 1e-9, qPrintable(row.cells.value(0).text));
    }
    const PaperGeometry geometry = paper_geometry(Paper(paper));
    QCOMPARE(geometry.width_mm - 2 * geometry.side_margin_mm,
             Paper(paper) == Paper::Roll80 ? 72.0 : 128.0);
}

void TstReceiptLayout::rate_follows_how_the_line_was_priced_data() {
    QTest::addColumn<int>("priced_by");
    QTest::addColumn<QString>("rate_key");
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("weight");
    QTest::addColumn<QString>("rate_row");
    QTest::addColumn<QString>("weight_row");
    QTest::addColumn<bool>("after_total"); // the receipt's one HAS line, not the line's own
    QTest::addColumn<QString>("a5_cell");
    // A line priced by gram from HAS leaves its figure to the single rate row after the total, so
    // its A5 cell holds the name alone. In the other cases the rate stays with the line, and the
    // A5 cell has the figure or "elle girildi" under the name.
    QTest::newRow("by gram") << int(PricedBy::Gram) << "HAS" << 2950.45 << 12.35
                             << "Kur (Has Satış) | 2,950.45 TL"
                             << "Ağırlık | 12.35 gr" << true << "Has Satış";
    QTest::newRow("by piece, rate beyond cents")
        << int(PricedBy::Piece) << "CEYREK_YENI" << 4850.757 << 0.0
        << "Kur (Yeni Çeyrek Satış) | 4,850.757 TL"
        << "Ağırlık | -" << false << "Yeni Çeyrek Satış\n4,850.757";
    QTest::newRow("typed piece") << int(PricedBy::Typed) << "HAS" << 0.0 << 12.35
                                 << "Kur (Has Satış) | elle girildi"
                                 << "Ağırlık | 12.35 gr" << false << "Has Satış\nelle girildi";
    QTest::newRow("typed coin") << int(PricedBy::Typed) << "ATA_LIRA" << 0.0 << 0.0
                                << "Kur (Ata Lira Satış) | elle girildi"
                                << "Ağırlık | -" << false << "Ata Lira Satış\nelle girildi";
    QTest::newRow("given price") << int(PricedBy::Given) << "HAS" << 0.0 << 10.5
                                 << "Kur (Has Satış) | elle girildi"
                                 << "Ağırlık | 10.50 gr" << false << "Has Satış\nelle girildi";
    // A typed total never prints a rate, whatever the row holds.
    QTest::newRow("typed, stray rate")
        << int(PricedBy::Typed) << "HAS" << 2950.45 << 1.0 << "Kur (Has Satış) | elle girildi"
        << "Ağırlık | 1.00 gr" << false << "Has Satış\nelle girildi";
}

void TstReceiptLayout::rate_follows_how_the_line_was_priced() {
    QFETCH(int, priced_by);
    QFETCH(QString, rate_key);
    QFETCH(double, rate);
    QFETCH(double, weight);
    QFETCH(QString, rate_row);
    QFETCH(QString, weight_row);
    QFETCH(bool, after_total);
    QFETCH(QString, a5_cell);
    StoredReceipt r = sample("SALE", "sell");
    // A reference into the receipt, so the edits below change r itself. They must all be made
    // before rows() is called.
    SnapshotLine& line = r.lines[0];
    line.priced_by = priced_by_text(PricedBy(priced_by));
    line.rate_key = rate_key;
    line.rate_value = rate;
    line.weight_gr = weight;
    const QStringList roll = texts(rows(r, Paper::Roll80));
    QVERIFY2(roll.contains(rate_row), qPrintable(roll.join('\n')));
    QVERIFY2(roll.contains(weight_row), qPrintable(roll.join('\n')));
    // indexOf() gives -1 for a missing row, but the check above has already shown that the rate
    // row is there, so this compares real positions.
    QCOMPARE(roll.indexOf(rate_row) > roll.indexOf("GENEL TOPLAM | 1,234,567.50 TL"), after_total);
    // The rate stands either with its line or after the total, not in both places.
    QCOMPARE(roll.filter("Kur (").size(), 1);
    // The key with a space after it is how a label would look if it printed the key, as in "HAS
    // Satış". The match is case-sensitive, so the name "Has" does not trip it.
    QVERIFY2(!roll.join('\n').contains(rate_key + " "), qPrintable(roll.join('\n')));
    // The A5 table's rate cell names the same rate; its figure only where the line has it.
    const QString a5 = texts(rows(r, Paper::A5)).join('\n');
    // The separators on both sides pin the whole cell: for the by-gram case "Has Satış" with a
    // figure below it would not match. The rows are joined first because a cell may itself contain
    // a line break.
    QVERIFY2(a5.contains(QStringLiteral(" | %1 | ").arg(a5_cell)), qPrintable(a5));
}

void TstReceiptLayout::coin_and_typed_total_lines_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("side");
    QTest::addColumn<QString>("title");
    QTest::newRow("sale") << "SALE"
                          << "sell"
                          << "SATIŞ";
    QTest::newRow("buy-back") << "PURCHASE"
                              << "buy"
                              << "ALIŞ / BOZMA";
}

void TstReceiptLayout::coin_and_typed_total_lines() {
    QFETCH(QString, type);
    QFETCH(QString, side);
    QFETCH(QString, title);
    const QStringList roll = texts(rows(sample(type, side), Paper::Roll80));
    QVERIFY2(roll.contains(title), qPrintable(roll.join('\n')));
    QVERIFY(roll.contains("Fiş No | 42"));
    QVERIFY(roll.contains("Tarih | 20.12.2026 14:03:05"));
    QVERIFY(roll.contains("Kasiyer | ayşe"));
    // sample() sets no payment method, and the receipt then reads as cash.
    QVERIFY(roll.contains("Ödeme | Nakit"));
    QVERIFY(roll.contains("1. Yeni Çeyrek"));
    QVERIFY(roll.contains("Barkod: CY-1"));
    QVERIFY(roll.contains("Ağırlık | -")); // a coin is sold by the piece
    // The line is marked as priced by piece, but its rate is 0, and that is enough to print "elle
    // girildi" instead of a figure. Alış or Satış follows the side of the receipt.
    QVERIFY2(roll.contains(QStringLiteral("Kur (Yeni Çeyrek %1) | elle girildi")
                               .arg(side == "buy" ? "Alış" : "Satış")),
             qPrintable(roll.join('\n')));
    QVERIFY(roll.contains("Tutar | 9,000.00 TL"));
    QVERIFY(roll.contains("GENEL TOPLAM | 1,234,567.50 TL"));
    // No piece was priced from the HAS rate: the receipt prints none.
    QVERIFY2(roll.filter("Has").isEmpty(), qPrintable(roll.join('\n')));
}

void TstReceiptLayout::stale_limit_data() {
    QTest::addColumn<qint64>("msecs");
    QTest::addColumn<bool>("stale");
    QTest::newRow("59 s") << qint64(59000) << false;
    QTest::newRow("60 s") << qint64(60000) << false;
    // The age is cut to whole seconds before it meets the limit, and only an age above the limit
    // is stale: 60,900 ms counts as 60 and passes, 61,000 ms does not.
    QTest::newRow("60.9 s counts as 60") << qint64(60900) << false;
    QTest::newRow("61 s") << qint64(61000) << true;
    // A receipt time later than the present gives a negative age, which counts as fresh.
    QTest::newRow("clock set back") << qint64(-5000) << false;
}

void TstReceiptLayout::stale_limit() {
    QFETCH(qint64, msecs);
    QFETCH(bool, stale);
    // Both moments are fixed and the second is derived from the first, so the result does not
    // depend on the machine's clock.
    const QDateTime received(QDate(2026, 12, 20), QTime(14, 3, 5));
    QCOMPARE(rate_age::is_stale(rate_age::age_seconds(received, received.addMSecs(msecs)), 60),
             stale);
}

void TstReceiptLayout::rate_age_texts() {
    QCOMPARE(rate_age::stale_question(61),
             QStringLiteral("Kurlar 61 saniyedir güncellenmedi. Yine de işlem yapılsın mı?"));
    // Only the time of day is shown, each part padded to two digits.
    QCOMPARE(rate_age::last_update_text(QDateTime(QDate(2026, 1, 2), QTime(9, 4, 7))),
             QStringLiteral("Son güncelleme: 09:04:07"));
}

// No application object is created, which suffices while the tests only build texts and rows. A
// test that needs an event loop or fonts would need another main macro.
QTEST_APPLESS_MAIN(TstReceiptLayout)
#include "tst_receipt_layout.moc"
