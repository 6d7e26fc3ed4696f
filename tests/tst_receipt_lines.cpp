// Each kind of cart line as the checkout stores it in the price snapshot and as the receipt
// prints it: the record of how the line was priced, copied, never worked out again.
#include "database/snapshot_queries.h"
#include "models/sarrafiye_catalogue.h"
#include "tst_pos_fixture.h"
#include "tst_receipt_support.h"
#include "ui/receipt_printer.h"

#include <QTemporaryDir>

using namespace postest;
using namespace receipttest;

namespace {

// A coin rate with more decimals than a total has cents: total / count is not the rate.
RatesRecord line_rates() {
    RatesRecord r;
    r.insert("HAS", {"Has Altın", "", 2890.10, 2950.45});
    // Three coins at 4850.757 make 14,552.271; rounded to 14,552.27 and divided by three that
    // gives about 4850.7567, so a rate worked back from the total would be caught. ATA_LIRA has no
    // entry, so that coin's total has to be typed.
    r.insert("CEYREK_YENI", {"Yeni Çeyrek", "", 4700.125, 4850.757});
    return r;
}

// The cart's cells of a line, the way the cashier saw them before the checkout.
struct ShownLine {
    QString name, qty, weight, purity, labor, total;
};

ShownLine shown(const POSWindow& page, int row) {
    // Filled by position in the order of the struct's fields. All six are strings, so the compiler
    // would not notice two of them swapped.
    return {cell(page, row, POSWindow::COL_NAME),   cell(page, row, POSWindow::COL_QTY),
            cell(page, row, POSWindow::COL_WEIGHT), cell(page, row, POSWindow::COL_PURITY),
            cell(page, row, POSWindow::COL_LABOR),  cell(page, row, POSWindow::COL_TOTAL)};
}

double number(QString text) {
    // Undoes the cart's formatting: "40,000.00" becomes 40000 and "-" becomes 0. Text that is not
    // a number also gives 0, since the conversion's success is not checked.
    return text == "-" ? 0.0 : text.remove(',').toDouble();
}

} // namespace

class TstReceiptLines : public QObject {
    Q_OBJECT
private slots:
    void snapshot_copies_the_line_data();
    void snapshot_copies_the_line();
};

void TstReceiptLines::snapshot_copies_the_line_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("priced_by");
    QTest::addColumn<QString>("rate_key");
    QTest::addColumn<bool>("from_rate"); // the stored rate is the mode's rate of rate_key
    const QList<QStringList> kinds = {
        {"gram", "GRAM", "HAS", "1"},
        // "Kur" typed over after the line was priced: the total still comes from the old rate.
        {"gram, rate cell edited", "GRAM", "HAS", "1"},
        {"piece", "PIECE", "CEYREK_YENI", "1"},
        // The feed stops quoting the coin before the checkout; the line keeps its rate.
        {"piece, rate gone from the feed", "PIECE", "CEYREK_YENI", "1"},
        {"typed total", "TYPED", "HAS", "0"},
        {"override price", "GIVEN", "HAS", "0"},
        {"no-rate coin, total typed", "TYPED", "ATA_LIRA", "0"},
    };
    // Two backends, two modes and seven kinds make 28 rows. The fourth text of a kind, "1" or "0",
    // becomes the from_rate flag.
    for (const char* b : {"sqlite", "mariadb"})
        for (const char* mode : {"SALE", "PURCHASE"})
            for (const QStringList& k : kinds)
                QTest::addRow("%s: %s, %s", b, mode, qPrintable(k[0]))
                    << b << mode << k[0] << k[1] << k[2] << (k[3] == "1");
}

void TstReceiptLines::snapshot_copies_the_line() {
    QFETCH(QString, mode);
    QFETCH(QString, kind);
    QFETCH(QString, priced_by);
    QFETCH(QString, rate_key);
    QFETCH(bool, from_rate);
    PosFixture fx;
    POS_OPEN(fx);
    fx.add_product("BLZ-00012", "Burma Bilezik", "Bilezik", 12.35, 0.916, 0.050, 3);
    POSWindow page(fx.session(), 1);
    page.set_cashier("kasiyer", "Velmora Test");
    page.update_rates(line_rates());
    set_counter_mode(page, *transaction_mode_from_text(mode));
    const bool buy = mode == "PURCHASE";

    if (kind.startsWith("gram") || kind == "typed total") {
        press_keys(page, {"2"});
        scan(page, "BLZ-00012");
    } else if (kind.startsWith("piece")) {
        press_keys(page, {"3"});
        press(page, coin_button(page, "Yeni Çeyrek"));
    } else if (kind == "override price") {
        page.set_manual_product_runner(
            [](QWidget*, const RatesRecord&, TransactionMode) { return manual_record(1234.56); });
        QTest::mouseClick(page.manual_button(), Qt::LeftButton);
    } else {
        press_keys(page, {"2"});
        press(page, coin_button(page, "Ata Lira"));
    }
    QCOMPARE(cart_rows(page), 1);
    if (kind == "gram, rate cell edited") QVERIFY(edit(page, 0, POSWindow::COL_RATE, "1.00"));
    if (kind == "typed total") QVERIFY(edit(page, 0, POSWindow::COL_TOTAL, "40,000.00"));
    if (kind == "no-rate coin, total typed")
        QVERIFY(edit(page, 0, POSWindow::COL_TOTAL, "3,500.00"));
    if (kind == "piece, rate gone from the feed") {
        RatesRecord later;
        later.insert("HAS", {"Has Altın", "", 3000.0, 3100.0});
        page.update_rates(later);
    }
    const ShownLine cart = shown(page, 0);
    press(page, page.checkout_button());
    QCOMPARE(fx.boxes.last().title, QString("Bilgi"));

    const qint64 sale_id = fx.raw_value("SELECT MAX(id) FROM sales").toLongLong();
    const QList<QVariantList> lines = fx.db().rows(
        "SELECT l.name, l.quantity, l.priced_by, l.weight_gr, l.purity, l.labor_milyem, "
        "l.rate_key, l.rate_value, l.rate_side, l.line_total, "
        "i.snapshot_price_per_unit * i.quantity FROM sale_snapshot_lines l "
        "JOIN sale_items i ON i.sale_id = l.sale_id AND i.product_id = l.product_id "
        "WHERE l.sale_id = ?",
        {sale_id});
    QCOMPARE(lines.size(), 1);
    const QVariantList& l = lines[0];
    QCOMPARE(l[0].toString(), cart.name);
    QCOMPARE(l[1].toInt(), cart.qty.toInt());
    QCOMPARE(l[2].toString(), priced_by);
    QCOMPARE(l[3].toDouble(), number(cart.weight));
    QCOMPARE(l[4].toDouble(), number(cart.purity));
    QCOMPARE(l[5].toDouble(), number(cart.labor));
    QCOMPARE(l[6].toString(), rate_key);
    const RatesRecord rates = line_rates();
    const double rate =
        from_rate ? (buy ? rates.find(rate_key)->buy : rates.find(rate_key)->sell) : 0.0;
    QCOMPARE(l[7].toDouble(), rate);
    QCOMPARE(l[8].toString(), QString(buy ? "buy" : "sell"));
    QCOMPARE(l[9].toDouble(), number(cart.total));
    QVERIFY2(qAbs(l[10].toDouble() - l[9].toDouble()) < 1e-6, qPrintable(l[10].toString()));
    QCOMPARE(fx.raw_value("SELECT total_amount_tl FROM sales WHERE id = ?", {sale_id}).toDouble(),
             number(cart.total));

    // The receipt prints the rate the line was priced at, or says that the total was typed.
    std::optional<StoredReceipt> receipt = queries::load_receipt(fx.session(), sale_id);
    QVERIFY(receipt);
    QTemporaryDir dir;
    const QString path = dir.filePath("fis.pdf");
    QVERIFY(receipt_printer::write_receipt_pdf(*receipt, receipt_layout::Paper::Roll80, path));
    const QString text = pdf_text(path);
    const QString line = between(text, "1. " + cart.name, "GENEL TOPLAM");
    QVERIFY2(!line.isEmpty(), qPrintable(text));
    const QString rate_shown =
        from_rate ? receipt_layout::amount_text(rate) + " TL" : QStringLiteral("elle girildi");
    // A piece priced from the HAS rate shows it on the receipt's one HAS line after the total;
    // a coin's rate, or a total typed by hand, is on the line itself.
    const bool on_has_line = from_rate && rate_key == "HAS";
    const QString where = on_has_line ? between(text, "GENEL TOPLAM", {}) : line;
    QVERIFY2(where.contains(rate_shown), qPrintable(rate_shown + " not in\n" + where));
    if (on_has_line) QVERIFY2(!line.contains(rate_shown), qPrintable(line));
    if (rate_key != "HAS") {
        // A coin's rate goes by the coin's name, never by its key.
        const QString name = rate_key == "CEYREK_YENI" ? "Yeni Çeyrek" : "Ata Lira";
        QVERIFY2(
            words_in_order(line, QStringLiteral("Kur (%1 %2)").arg(name, buy ? "Alış" : "Satış")),
            qPrintable(line));
        QVERIFY2(!text.contains(rate_key), qPrintable(text));
    }
    const QString total_shown = receipt_layout::amount_text(number(cart.total)) + " TL";
    QVERIFY2(line.contains(total_shown), qPrintable(total_shown + " not in\n" + line));
}

// The page is a widget, so this test needs the application object that this macro creates.
QTEST_MAIN(TstReceiptLines)
#include "tst_receipt_lines.moc"
