// The shop's printers in the running pages: a counter checkout sends its stored receipt as
// ESC/POS to a loopback printer (read back by an independent decoder and compared with the
// rows read with plain SQL), the drawer opens only for the checkout's own receipt, a printer
// that is not there is reported while the sale stays stored, and the stock page's labels go
// to the tag printer when one is configured.
#include "closed_port.h"
#include "services/devices/receipt_printer_settings.h"
#include "services/devices/tag_printer_settings.h"
#include "tst_pos_fixture.h"
#include "tst_print_support.h"
#include "tst_stock_fixture.h"
#include "ui/print_dialogs.h"
#include "ui/reports_window.h"

#include <QLocale>
#include <QPrinter>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableView>

using namespace postest;
using printtest::decode_escpos;
using printtest::EscposDecoded;
using printtest::PrinterStandIn;

namespace {

// The English locale groups thousands with a comma and keeps two decimals, so 1234.5 becomes
// "1,234.50". The receipt checks below rely on exactly this form, whatever locale the machine runs
// in.
QString amount(double v) {
    return QLocale(QLocale::English).toString(v, 'f', 2);
}

// Drops all whitespace, line breaks included, so that expected text can be compared with the
// squeezed receipt regardless of column padding and wrapping.
QString squeezed(QString s) {
    return s.remove(QRegularExpression(QStringLiteral("\\s")));
}

// Stores the settings instead of handing them to a page, so what it writes outlasts the test body
// until cleanup() overwrites it. The tests call it before they build the counter.
void configure_receipt(const QString& connection, bool drawer, int width_mm = 80) {
    ReceiptPrinterSettings s;
    s.connection = connection;
    s.open_drawer = drawer;
    s.width_mm = width_mm;
    s.save();
}

void configure_tag(const QString& connection, tag_language::Language language) {
    TagPrinterSettings s;
    s.connection = connection;
    s.language = language;
    s.save();
}

// A counter with a piece and a coin in the cart, in the row's mode.
struct Counter {
    // Held by reference, so the fixture has to be declared before the counter in each test and
    // outlive it.
    PosFixture& fx;
    POSWindow page;
    // The bracelet goes into the database before anything is scanned, with 3 in stock; the
    // missing-printer test counts on that number when it expects 2 afterwards. The rates are set
    // here too, so check_out() can run straight after construction.
    explicit Counter(PosFixture& f, TransactionMode mode) : fx(f), page(f.session(), 1) {
        page.set_cashier(QStringLiteral("kasiyer.ayşe"), QStringLiteral("Altınbaş Kuyumculuk"));
        set_counter_mode(page, mode);
        fx.add_product("BLZ-00012", "Şahane Burma Bilezik", "Bilezik", 12.35, 0.916, 0.050, 3);
        page.update_rates(shop_rates(2890.10, 2950.45));
    }
    // Fills the cart by scan and coin button, presses checkout and reads the sale id back from the
    // table rather than from the page. The highest id is this checkout's sale because each test
    // checks out once on its fixture.
    qint64 check_out() {
        scan(page, "BLZ-00012");
        press_keys(page, {"2"});
        postest::press(page, coin_button(page, "Yeni Çeyrek"));
        postest::press(page, page.checkout_button());
        // MAX over an empty table yields NULL, which COALESCE turns into 0. Callers therefore test
        // for an id above 0 to learn whether a sale was stored at all.
        return fx.raw_value("SELECT COALESCE(MAX(id), 0) FROM sales").toLongLong();
    }
};

// Searches every box recorded so far, not just the latest, so the success message is still found
// after a printer warning has followed it, and the order of boxes is not checked.
bool box_says(const PosFixture& fx, const QString& text) {
    for (const ShownBox& b : fx.boxes)
        if (b.message.contains(text)) return true;
    return false;
}

// Joins the recorded boxes into one line for failure messages, so a checkout that stored nothing
// shows what the page told the cashier.
QString boxes_text(const PosFixture& fx) {
    QStringList t;
    for (const ShownBox& b : fx.boxes)
        t << b.title + ": " + b.message;
    return t.join(" | ");
}

} // namespace

// Qt Test pairs each test slot with the slot of the same name ending in _data and runs the test
// once per row. The rows share the stored printer settings and the print dialog answerer, which is
// why cleanup() has to reset both.
class TstDevicePrinting : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void checkout_receipt_holds_the_stored_sale_data();
    void checkout_receipt_holds_the_stored_sale();
    void drawer_opens_for_the_checkout_only_data();
    void drawer_opens_for_the_checkout_only();
    void reports_page_reprint_keeps_the_drawer_shut_data();
    void reports_page_reprint_keeps_the_drawer_shut();
    void missing_printer_is_reported_and_sale_stays_data();
    void missing_printer_is_reported_and_sale_stays();
    void without_receipt_printer_nothing_is_sent_data() { VELMORA_BACKEND_ROWS(); }
    void without_receipt_printer_nothing_is_sent();
    void stock_label_goes_to_tag_printer_data();
    void stock_label_goes_to_tag_printer();

private:
    // A member rather than a local, because the directory is deleted with its object and the
    // settings must have a place to live until the last test has run.
    QTemporaryDir settings_dir_;
};

// Runs once before the tests. If the directory could not be made, the check fails here and Qt Test
// runs none of the test functions, so no test saves printer settings outside the redirected place.
void TstDevicePrinting::initTestCase() {
    QVERIFY(settings_dir_.isValid());
    printtest::redirect_settings(settings_dir_.path());
}

// Runs after each row, also after a failed one. Saving default-constructed settings removes the
// printers a row configured, which the rows without a printer depend on. The answerer must go as
// well: the tests install lambdas that capture their local variables by reference, and those are
// gone once the test returns.
void TstDevicePrinting::cleanup() {
    ReceiptPrinterSettings{}.save();
    TagPrinterSettings{}.save();
    PrintDialogs::clear_answerer();
}

// Two backends, two widths and two modes give eight rows. The mode travels as an int and is cast
// back to the enum in the test.
void TstDevicePrinting::checkout_receipt_holds_the_stored_sale_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("width_mm");
    for (const char* b : {"sqlite", "mariadb"})
        for (int w : {58, 80}) {
            QTest::addRow("%s: sale, %d mm", b, w) << b << int(TransactionMode::Sale) << w;
            QTest::addRow("%s: buy-back, %d mm", b, w) << b << int(TransactionMode::Purchase) << w;
        }
}

// Compares three things: the decoded print job, the stored snapshot lines and the sale's own rows.
// The drawer is configured off here, so the job must hold no kick.
void TstDevicePrinting::checkout_receipt_holds_the_stored_sale() {
    QFETCH(int, mode);
    QFETCH(int, width_mm);
    PosFixture fx;
    POS_OPEN(fx);
    PrinterStandIn printer;
    QVERIFY(printer.listening());
    configure_receipt(printer.connection(), false, width_mm);
    Counter c(fx, TransactionMode(mode));
    const qint64 sale_id = c.check_out();
    QVERIFY2(sale_id > 0, qPrintable(boxes_text(fx)));
    QTRY_COMPARE_WITH_TIMEOUT(printer.answered(), 1, testsupport::WAIT_MS);
    QCOMPARE(printer.connections(), 1);

    const EscposDecoded d = decode_escpos(printer.jobs().first());
    QVERIFY2(d.unknown.isEmpty(), qPrintable(d.unknown.join(", ")));
    QVERIFY(d.initialised_first);
    QCOMPARE(d.code_page, 13);
    QCOMPARE(d.status_requests, 1);
    // Characters in double-width mode (bit 0x20) take two columns, so their limit is halved: 16 of
    // 32 on 58 mm paper, 24 of 48 on 80 mm. Length is counted in code points, not in UTF-16 units.
    const int columns = width_mm == 58 ? 32 : 48;
    for (const printtest::EscposLine& l : d.lines)
        QVERIFY2(l.text.toUcs4().size() <= ((l.mode & 0x20) ? columns / 2 : columns),
                 qPrintable(l.text));

    // What the database holds, read beside the data layer.
    const QList<QStringList> sale =
        texts(fx.db().rows("SELECT id, transaction_type, total_amount_tl FROM sales"));
    QCOMPARE(sale.size(), 1);
    QCOMPARE(sale[0][0].toLongLong(), sale_id);
    const QList<QStringList> lines = texts(
        fx.db().rows(QStringLiteral("SELECT line_no, name, barcode, quantity, line_total FROM "
                                    "sale_snapshot_lines WHERE sale_id = %1 ORDER BY line_no")
                         .arg(sale_id)));
    QCOMPARE(lines.size(), 2);
    const int items = fx.raw_value(QStringLiteral("SELECT SUM(quantity) FROM sale_items WHERE "
                                                  "sale_id = %1")
                                       .arg(sale_id))
                          .toInt();
    // The quantities of the two snapshot lines must add up to those in sale_items, which ties the
    // rows the receipt is compared with to the sale itself.
    QCOMPARE(items, lines[0][3].toInt() + lines[1][3].toInt());

    const QString all = d.squeezed();
    QVERIFY(all.contains(QStringLiteral("FişNo%1").arg(sale_id)));
    QVERIFY(all.contains(sale[0][1] == "PURCHASE" ? QStringLiteral("ALIŞ/BOZMA")
                                                  : QStringLiteral("SATIŞ")));
    QVERIFY(all.contains(QStringLiteral("AltınbaşKuyumculuk")));
    QVERIFY(all.contains(QStringLiteral("kasiyer.ayşe")));
    for (const QStringList& l : lines) {
        QVERIFY2(all.contains(squeezed(QStringLiteral("%1. %2").arg(l[0], l[1]))),
                 qPrintable(l[1]));
        QVERIFY(all.contains(QStringLiteral("Barkod:") + l[2]));
        QVERIFY(all.contains(QStringLiteral("Adet") + l[3]));
        QVERIFY2(all.contains(QStringLiteral("Tutar") + amount(l[4].toDouble())), qPrintable(l[4]));
    }
    QVERIFY(all.contains(QStringLiteral("GENELTOPLAM") + amount(sale[0][2].toDouble()) +
                         QStringLiteral("TL")));
    // Comparing the whole list demands exactly one barcode on the receipt, holding the sale id.
    QCOMPARE(d.code128, QStringList{QString::number(sale_id)});
    QCOMPARE(d.cuts, 1);
    QVERIFY(d.cut_after_text);
    QCOMPARE(d.drawer_kicks, 0);
}

// The kicks column is the expected count in the job under test: 1 for a sale or buy-back with the
// drawer on, otherwise 0. A reprint expects 0 even when the drawer is on.
void TstDevicePrinting::drawer_opens_for_the_checkout_only_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("occasion");
    QTest::addColumn<int>("kicks");
    for (const char* b : {"sqlite", "mariadb"})
        for (bool enabled : {true, false}) {
            const char* e = enabled ? "drawer on" : "drawer off";
            QTest::addRow("%s: %s, cash sale", b, e) << b << enabled << "sale" << (enabled ? 1 : 0);
            QTest::addRow("%s: %s, cash buy-back", b, e)
                << b << enabled << "buy-back" << (enabled ? 1 : 0);
            QTest::addRow("%s: %s, reprint", b, e) << b << enabled << "reprint" << 0;
        }
}

void TstDevicePrinting::drawer_opens_for_the_checkout_only() {
    QFETCH(bool, enabled);
    QFETCH(QString, occasion);
    QFETCH(int, kicks);
    PosFixture fx;
    POS_OPEN(fx);
    PrinterStandIn printer;
    QVERIFY(printer.listening());
    configure_receipt(printer.connection(), enabled);
    Counter c(fx, occasion == "buy-back" ? TransactionMode::Purchase : TransactionMode::Sale);
    const qint64 sale_id = c.check_out();
    QVERIFY2(sale_id > 0, qPrintable(boxes_text(fx)));
    QTRY_COMPARE_WITH_TIMEOUT(printer.answered(), 1, testsupport::WAIT_MS);
    // Index of the job to judge: 0 is the checkout's receipt, and the reprint branch moves it to
    // 1.
    int job = 0;
    if (occasion == "reprint") {
        // "🧾 FİŞ YAZDIR" prints the last receipt again, on the receipt printer, no dialog.
        bool dialog = false;
        PrintDialogs::set_answerer([&dialog](QPrinter&, const QString&) {
            dialog = true;
            return false;
        });
        QVERIFY(c.page.receipt_button()->isEnabled());
        QTest::mouseClick(c.page.receipt_button(), Qt::LeftButton);
        // Waiting for the second job before looking at the flag means the click has been carried
        // through by the time the absence of a dialog is checked.
        QTRY_COMPARE_WITH_TIMEOUT(printer.answered(), 2, testsupport::WAIT_MS);
        QVERIFY(!dialog);
        job = 1;
        // The checkout's own receipt opened the drawer as configured.
        QCOMPARE(decode_escpos(printer.jobs().first()).drawer_kicks, enabled ? 1 : 0);
    }
    const EscposDecoded d = decode_escpos(printer.jobs().at(job));
    QCOMPARE(d.code128, QStringList{QString::number(sale_id)});
    QCOMPARE(d.drawer_kicks, kicks);
    // The length is given because the command contains a zero byte; without it the array would end
    // after the first two bytes.
    if (kicks) QCOMPARE(d.last_kick, QByteArray("\x1bp\x00\x19\xfa", 5));
}

void TstDevicePrinting::reports_page_reprint_keeps_the_drawer_shut_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("mode");
    for (const char* b : {"sqlite", "mariadb"}) {
        QTest::addRow("%s: sale", b) << b << int(TransactionMode::Sale);
        QTest::addRow("%s: buy-back", b) << b << int(TransactionMode::Purchase);
    }
}

void TstDevicePrinting::reports_page_reprint_keeps_the_drawer_shut() {
    QFETCH(int, mode);
    const bool sales = TransactionMode(mode) == TransactionMode::Sale;
    PosFixture fx;
    POS_OPEN(fx);
    PrinterStandIn printer;
    QVERIFY(printer.listening());
    // The drawer is switched on so that a reprint which wrongly opened it would show up.
    configure_receipt(printer.connection(), true);
    Counter c(fx, TransactionMode(mode));
    const qint64 sale_id = c.check_out();
    QVERIFY2(sale_id > 0, qPrintable(boxes_text(fx)));
    QTRY_COMPARE_WITH_TIMEOUT(printer.answered(), 1, testsupport::WAIT_MS);
    // Proves that the setting took effect, so the zero kicks at the end belong to the reprint and
    // not to a drawer that was off.
    QCOMPARE(decode_escpos(printer.jobs().first()).drawer_kicks, 1);

    // The reports page's day is the day the checkout was stored on.
    const QDate day = QDate::fromString(
        fx.raw_value("SELECT date FROM sales WHERE id = ?", {sale_id}).toString().left(10),
        Qt::ISODate);
    QVERIFY(day.isValid());
    // Fixing the clock at the last second of the sale's day keeps the sale on the page's day even
    // when the test runs across midnight.
    ReportsWindow::set_clock([day] { return QDateTime(day, QTime(23, 59, 59)); });
    // A failed check returns from the function early, so the clock is put back by a guard. The
    // page is declared later and is therefore destroyed before the clock changes.
    const auto real_clock = qScopeGuard([] { ReportsWindow::set_clock({}); });
    bool dialog = false;
    PrintDialogs::set_answerer([&dialog](QPrinter&, const QString&) {
        dialog = true;
        return false;
    });
    ReportsWindow page(fx.session(), 1);
    page.resize(1366, 768);
    page.show();
    page.tabs()->setCurrentIndex(sales ? 0 : 1);
    QTableView* table = sales ? page.table_sales() : page.table_purchases();
    QTRY_VERIFY_WITH_TIMEOUT(table->model()->rowCount() > 0, testsupport::WAIT_MS);
    // visualRect gives viewport coordinates, so the click is sent to the viewport and not to the
    // table. The row has to be chosen before the reprint button is used.
    const QRect cell = table->visualRect(table->model()->index(0, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QPushButton* button = page.reprint_button(sales);
    QVERIFY(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(printer.answered(), 2, testsupport::WAIT_MS);
    QVERIFY(!dialog);
    const EscposDecoded again = decode_escpos(printer.jobs().at(1));
    QCOMPARE(again.code128, QStringList{QString::number(sale_id)});
    QCOMPARE(again.cuts, 1);
    QCOMPARE(again.drawer_kicks, 0);
}

// The two ends fail at different stages, connecting and waiting for an answer, and each has its
// own message.
void TstDevicePrinting::missing_printer_is_reported_and_sale_stays_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("message");
    for (const char* b : {"sqlite", "mariadb"}) {
        QTest::addRow("%s: closed port", b) << b << "closed"
                                            << "Yazıcıya bağlanılamadı";
        QTest::addRow("%s: accepts, never answers", b) << b << "silent"
                                                       << "Yazıcı yanıt vermedi";
    }
}

void TstDevicePrinting::missing_printer_is_reported_and_sale_stays() {
    QFETCH(QString, end);
    QFETCH(QString, message);
    PosFixture fx;
    POS_OPEN(fx);
    // Built for the silent rows alone, but declared at function level so that its port stays open
    // while the test waits for the warning.
    std::optional<PrinterStandIn> silent;
    QString connection = QStringLiteral("tcp://127.0.0.1:%1").arg(testsupport::closed_port());
    if (end == "silent") {
        silent.emplace(PrinterStandIn::Behaviour::NeverRead);
        QVERIFY(silent->listening());
        connection = silent->connection();
    }
    configure_receipt(connection, true);
    Counter c(fx, TransactionMode::Sale);
    const qint64 sale_id = c.check_out();
    // Stored, and the counter moved on before the printer's outcome came.
    QVERIFY2(sale_id > 0, qPrintable(boxes_text(fx)));
    QCOMPARE(cart_rows(c.page), 0);
    QVERIFY(box_says(fx, QStringLiteral("Satış işlemi başarıyla tamamlandı.")));
    // The warning comes within the sender's 5 s limit; the wait allows far more.
    QTRY_VERIFY2_WITH_TIMEOUT(box_says(fx, message), qPrintable(boxes_text(fx)),
                              testsupport::WAIT_MS);
    QVERIFY(box_says(fx, QStringLiteral("İşlem kaydedildi")));
    // One sale, one snapshot and a stock of 3 down to 2 show that the failed print neither undid
    // the sale nor stored it twice.
    QCOMPARE(fx.count("sales"), 1);
    QCOMPARE(fx.count("sale_snapshots"), 1);
    QCOMPARE(
        fx.raw_value("SELECT stock_quantity FROM products WHERE barcode = 'BLZ-00012'").toInt(), 2);
}

// Configures nothing and relies on the default settings that cleanup() leaves behind.
void TstDevicePrinting::without_receipt_printer_nothing_is_sent() {
    PosFixture fx;
    POS_OPEN(fx);
    Counter c(fx, TransactionMode::Sale);
    QVERIFY(c.check_out() > 0);
    // Today's behaviour: the receipt button opens the print dialog.
    QStringList dialogs;
    PrintDialogs::set_answerer([&dialogs](QPrinter&, const QString& title) {
        dialogs << title;
        return false;
    });
    QTest::mouseClick(c.page.receipt_button(), Qt::LeftButton);
    // Compared without waiting, so the dialog has to be asked for within the click itself, and
    // exactly once.
    QCOMPARE(dialogs, QStringList{QStringLiteral("Fiş Yazdır")});
}

void TstDevicePrinting::stock_label_goes_to_tag_printer_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("language"); // empty: no tag printer
    QTest::addColumn<QString>("from");     // "form" or "piece"
    for (const char* b : {"sqlite", "mariadb"})
        for (const char* from : {"form", "piece"}) {
            QTest::addRow("%s: zpl, %s", b, from) << b << "zpl" << from;
            QTest::addRow("%s: tspl, %s", b, from) << b << "tspl" << from;
            QTest::addRow("%s: no tag printer, %s", b, from) << b << "" << from;
        }
}

void TstDevicePrinting::stock_label_goes_to_tag_printer() {
    QFETCH(QString, language);
    QFETCH(QString, from);
    OPEN_BACKEND(fx);
    stocktest::InTempDir temp;
    stocktest::Answers answers;
    stocktest::add_product(fx, QStringLiteral("YZK-10001"), QStringLiteral("Tektaş Yüzük"),
                           QStringLiteral("Yüzük"), 1, 1, 3.25, 0.585);
    PrinterStandIn printer;
    QVERIFY(printer.listening());
    if (!language.isEmpty())
        configure_tag(printer.connection(), *tag_language::language_from_text(language));
    QStringList dialogs;
    PrintDialogs::set_answerer([&dialogs](QPrinter&, const QString& title) {
        dialogs << title;
        return false;
    });
    std::unique_ptr<StockWindow> page = stocktest::open_page();
    QString code;
    if (from == "form") {
        // The page has already filled in a barcode for the new entry; the label must carry that
        // same code.
        code = page->txt_barcode()->text();
        QVERIFY(!code.isEmpty());
        page->txt_name()->setText(QStringLiteral("İnce Zincir Kolye"));
        page->spin_weight()->setValue(4.2);
        QTest::mouseClick(page->btn_print(), Qt::LeftButton);
    } else {
        code = QStringLiteral("YZK-10001");
        // Only the four fields set here are filled in; the others keep their defaults.
        Product piece;
        piece.barcode = code;
        piece.name = QStringLiteral("Tektaş Yüzük");
        piece.weight_gr = 3.25;
        piece.base_purity = 0.585;
        page->print_piece_label(piece);
    }
    if (language.isEmpty()) {
        QCOMPARE(dialogs, QStringList{QStringLiteral("Barkod Yazdır")});
        QCOMPARE(printer.connections(), 0);
        // Leaves before the wait below, since no job will arrive in these rows.
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(printer.answered(), 1, testsupport::WAIT_MS);
    QVERIFY(dialogs.isEmpty());
    const QByteArray job = printer.jobs().first();
    const QString name =
        from == "form" ? QStringLiteral("İnce Zincir Kolye") : QStringLiteral("Tektaş Yüzük");
    QVERIFY2(job.contains(name.toUtf8()), job.constData());
    // Weights print with two decimals, so 4.2 becomes "4.20gr". For the piece the purity is
    // expected right after the weight.
    QVERIFY(job.contains(from == "form" ? "4.20gr" : "3.25gr 0.585"));
    if (language == "tspl") {
        QVERIFY(job.startsWith("SIZE 22.0 mm,10.0 mm"));
        QVERIFY(job.contains(",\"128\","));
        // The quoted code must be followed directly by a line break and the print command, so the
        // barcode is the last element of the label.
        QVERIFY(job.contains('"' + code.toUtf8() + "\"\r\nPRINT 1,1"));
        return;
    }
    QVERIFY(job.startsWith("^XA"));
    REQUIRE_ZPL_RENDERER();
    QTemporaryDir dir;
    QString error;
    // Keeps the first label up to and including its three-character end mark.
    const QByteArray zpl = job.left(job.indexOf("^XZ") + 3);
    const QString png = printtest::render_zpl(zpl, dir.path(), 22.0, 10.0, 203, &error);
    QVERIFY2(!png.isEmpty(), qPrintable(error));
    // Reads the code back from the rendered picture, which shows that the barcode can be scanned
    // at label size and not merely that its text is in the job.
    QCOMPARE(printtest::zbar(png), QStringList{code});
}

// These tests show widgets and click on them, so they need the main function that creates a
// QApplication.
QTEST_MAIN(TstDevicePrinting)
#include "tst_device_printing.moc"
