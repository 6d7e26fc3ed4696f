// The printer panel of the device settings: it shows what the workstation's settings hold,
// saves what is typed, and its "Test" buttons send a test page to what is typed and show the
// outcome without waiting for it.
#include "closed_port.h"
#include "services/devices/receipt_printer_settings.h"
#include "services/devices/tag_printer_settings.h"
#include "tst_print_support.h"
#include "ui/printer_settings_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using printtest::PrinterStandIn;

namespace {

// Passed to the panel as its time limit so that the silent-printer rows end quickly. It has to
// stay well below testsupport::WAIT_MS, or the test would stop waiting before the panel gives up.
constexpr int SHORT_LIMIT_MS = 300;

} // namespace

// Each test builds its own panel, so the only state that can pass from one test to the next is the
// settings store. initTestCase() moves that store into settings_dir_ and cleanup() resets it after
// each test.
class TstPrinterSettingsPanel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void shows_saved_settings();
    void saves_what_is_typed();
    void defaults_without_settings();
    void test_buttons_data();
    void test_buttons();
    void screenshot();

private:
    // A member rather than a local, so the folder lives as long as the test object and is still
    // there when the last cleanup() saves into it. Its destructor deletes it.
    QTemporaryDir settings_dir_;
};

// Runs once before the first test. The redirection has to come before any load or save, since
// cleanup() writes default settings and would otherwise replace those of the user who runs the
// tests.
void TstPrinterSettingsPanel::initTestCase() {
    QVERIFY(settings_dir_.isValid());
    printtest::redirect_settings(settings_dir_.path());
}

// Runs after each test, including a failed one. Saving default-constructed structs clears both
// connections, which defaults_without_settings() and the configured() checks in test_buttons()
// rely on.
void TstPrinterSettingsPanel::cleanup() {
    ReceiptPrinterSettings{}.save();
    TagPrinterSettings{}.save();
}

// Each field gets a value other than its default (61 instead of 13, 58 instead of 80, 300 instead
// of 203), so a widget that was not filled from the settings shows up as a mismatch.
void TstPrinterSettingsPanel::shows_saved_settings() {
    ReceiptPrinterSettings r;
    r.connection = QStringLiteral("file:/dev/usb/lp0");
    r.code_page = 61;
    r.width_mm = 58;
    r.open_drawer = true;
    r.save();
    TagPrinterSettings t;
    t.connection = QStringLiteral("cups:Etiket");
    t.language = tag_language::Language::Tspl;
    t.width_mm = 30;
    t.height_mm = 15;
    t.dpi = 300;
    t.save();

    // Built after both saves and given no load call, so the values have to be read during
    // construction.
    PrinterSettingsPanel panel;
    QCOMPARE(panel.receipt_connection()->text(), r.connection);
    QCOMPARE(panel.code_page()->value(), 61);
    // Compares the item's data, not its label, so the wording of the list can change without
    // touching this test.
    QCOMPARE(panel.roll_width()->currentData().toInt(), 58);
    QVERIFY(panel.open_drawer()->isChecked());
    QCOMPARE(panel.open_drawer()->text(), QStringLiteral("Nakit satışta çekmeceyi aç"));
    QCOMPARE(panel.tag_connection()->text(), t.connection);
    QCOMPARE(panel.tag_language()->currentData().toString(), QStringLiteral("tspl"));
    QCOMPARE(panel.tag_width()->value(), 30.0);
    QCOMPARE(panel.tag_height()->value(), 15.0);
    QCOMPARE(panel.tag_dpi()->currentData().toInt(), 300);
}

void TstPrinterSettingsPanel::saves_what_is_typed() {
    PrinterSettingsPanel panel;
    // The blanks around the address are on purpose: the value read back below has none, so saving
    // must trim the text.
    panel.receipt_connection()->setText(QStringLiteral("  tcp://10.0.0.5:9100 "));
    panel.code_page()->setValue(13);
    // findData() gives -1 when no item carries the value, and setCurrentIndex(-1) then clears the
    // selection instead of picking a width.
    panel.roll_width()->setCurrentIndex(panel.roll_width()->findData(58));
    panel.open_drawer()->setChecked(true);
    panel.tag_connection()->setText(QStringLiteral("tcp://10.0.0.6"));
    panel.tag_language()->setCurrentIndex(panel.tag_language()->findData(QStringLiteral("tspl")));
    panel.tag_width()->setValue(25.5);
    panel.tag_height()->setValue(12);
    panel.tag_dpi()->setCurrentIndex(panel.tag_dpi()->findData(300));
    // Called through the base class, as a caller that holds only a DeviceSettingsPanel would do
    // it.
    static_cast<DeviceSettingsPanel&>(panel).save();

    // Read back from the settings file itself.
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Velmora"),
                QStringLiteral("velmora"));
    // The keys are spelled out here because they are a stored format: after a rename, values saved
    // earlier under the old key would no longer be found.
    QCOMPARE(s.value("devices/receipt/connection").toString(),
             QStringLiteral("tcp://10.0.0.5:9100"));
    QCOMPARE(s.value("devices/receipt/code_page").toInt(), 13);
    QCOMPARE(s.value("devices/receipt/width_mm").toInt(), 58);
    QCOMPARE(s.value("devices/receipt/open_drawer").toBool(), true);
    QCOMPARE(s.value("devices/tag/connection").toString(), QStringLiteral("tcp://10.0.0.6"));
    QCOMPARE(s.value("devices/tag/language").toString(), QStringLiteral("tspl"));
    QCOMPARE(s.value("devices/tag/width_mm").toDouble(), 25.5);
    QCOMPARE(s.value("devices/tag/height_mm").toDouble(), 12.0);
    QCOMPARE(s.value("devices/tag/dpi").toInt(), 300);
}

void TstPrinterSettingsPanel::defaults_without_settings() {
    PrinterSettingsPanel panel;
    QVERIFY(panel.receipt_connection()->text().isEmpty());
    QCOMPARE(panel.code_page()->value(), 13);
    QCOMPARE(panel.roll_width()->currentData().toInt(), 80);
    QVERIFY(!panel.open_drawer()->isChecked());
    QVERIFY(panel.tag_connection()->text().isEmpty());
    QCOMPARE(panel.tag_language()->currentData().toString(), QStringLiteral("zpl"));
    QCOMPARE(panel.tag_width()->value(), 22.0);
    QCOMPARE(panel.tag_height()->value(), 10.0);
    QCOMPARE(panel.tag_dpi()->currentData().toInt(), 203);
    // Saving the untouched panel keeps the workstation without devices.
    panel.save();
    QVERIFY(!ReceiptPrinterSettings::load().configured());
    QVERIFY(!TagPrinterSettings::load().configured());
}

// Five outcomes for each of two devices give ten rows. The message column holds a fragment that
// the status text must contain, not the whole text.
void TstPrinterSettingsPanel::test_buttons_data() {
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("message");
    for (const char* device : {"receipt", "tag"}) {
        QTest::addRow("%s: printer answers", device)
            << device << "answer" << true << "Yazıcıya gönderildi";
        QTest::addRow("%s: never answers", device)
            << device << "silent" << false << "Yazıcı yanıt vermedi";
        QTest::addRow("%s: closed port", device) << device << "closed" << false << "bağlanılamadı";
        QTest::addRow("%s: nothing typed", device)
            << device << "empty" << false << "bağlantısını yazın";
        QTest::addRow("%s: wrong text", device) << device << "wrong" << false << "olmalı";
    }
}

void TstPrinterSettingsPanel::test_buttons() {
    QFETCH(QString, device);
    QFETCH(QString, end);
    QFETCH(bool, ok);
    QFETCH(QString, message);
    // Filled only for the rows that need a listening end. It is declared before the panel, so the
    // panel is destroyed first and the printer outlives it.
    std::optional<PrinterStandIn> printer;
    QString connection;
    if (end == "answer" || end == "silent") {
        printer.emplace(end == "answer" ? PrinterStandIn::Behaviour::Answer
                                        : PrinterStandIn::Behaviour::NeverRead);
        QVERIFY(printer->listening());
        connection = printer->connection();
    } else if (end == "closed") {
        connection = QStringLiteral("tcp://127.0.0.1:%1").arg(testsupport::closed_port());
    } else if (end == "wrong") {
        connection = QStringLiteral("192.168.1.50");
    }
    PrinterSettingsPanel panel(nullptr, SHORT_LIMIT_MS);
    const bool receipt = device == "receipt";
    (receipt ? panel.receipt_connection() : panel.tag_connection())->setText(connection);
    QPushButton* button = receipt ? panel.receipt_test_button() : panel.tag_test_button();
    QLabel* status = receipt ? panel.receipt_status() : panel.tag_status();
    QTest::mouseClick(button, Qt::LeftButton);
    // The "wrong" row is checked here too: even a text that cannot be parsed has to show the
    // waiting state first. Only the row with nothing typed is left out.
    if (end != "empty") {
        // The click returned before the outcome: the button waits, the panel is live.
        QVERIFY(!button->isEnabled());
        QCOMPARE(status->text(), QStringLiteral("Gönderiliyor..."));
    }
    QTRY_VERIFY_WITH_TIMEOUT(status->text().contains(message), testsupport::WAIT_MS);
    QVERIFY(button->isEnabled());
    // Compared in both directions: success must use this green, and a failure must not.
    QCOMPARE(status->styleSheet().contains(QStringLiteral("#28a745")), ok);
    // A test changes no setting.
    QVERIFY(!ReceiptPrinterSettings::load().configured());
    QVERIFY(!TagPrinterSettings::load().configured());
    // Must come before printer is used again, because the optional is empty in the closed, empty
    // and wrong rows.
    if (end != "answer") return;
    QCOMPARE(printer->jobs().size(), 1);
    const QByteArray job = printer->jobs().first();
    if (receipt) {
        // An empty unknown list means the decoder recognised the whole job, so the text, cut and
        // drawer checks rest on a full reading.
        const printtest::EscposDecoded d = printtest::decode_escpos(job);
        QVERIFY2(d.unknown.isEmpty(), qPrintable(d.unknown.join(", ")));
        QVERIFY(d.text().contains(QStringLiteral("ğĞıİşŞçÇöÖüÜ")));
        QCOMPARE(d.cuts, 1);
        QCOMPARE(d.drawer_kicks, 0);
    } else {
        // The tag language was not chosen in this test, so the default ZPL applies: ^XA opens a
        // label, and ^FD and ^FS enclose the field's text.
        QVERIFY(job.startsWith("^XA"));
        QVERIFY(job.contains("^FDTEST-12345^FS"));
    }
}

void TstPrinterSettingsPanel::screenshot() {
    PrinterStandIn printer;
    QVERIFY(printer.listening());
    QWidget window;
    window.setStyleSheet(QStringLiteral("background: white;"));
    auto* layout = new QVBoxLayout(&window);
    auto* panel = new PrinterSettingsPanel(&window, SHORT_LIMIT_MS);
    layout->addWidget(panel);
    panel->receipt_connection()->setText(printer.connection());
    panel->open_drawer()->setChecked(true);
    // A port nobody listens on, so the picture shows a failed tag test beside a receipt test that
    // has a listening printer.
    panel->tag_connection()->setText(
        QStringLiteral("tcp://127.0.0.1:%1").arg(testsupport::closed_port()));
    window.resize(720, 640);
    window.show();
    QTest::mouseClick(panel->receipt_test_button(), Qt::LeftButton);
    QTest::mouseClick(panel->tag_test_button(), Qt::LeftButton);
    // Both sends run at the same time. A click disables its button before returning, so this
    // condition cannot hold before the outcomes are in.
    QTRY_VERIFY_WITH_TIMEOUT(panel->receipt_test_button()->isEnabled() &&
                                 panel->tag_test_button()->isEnabled(),
                             testsupport::WAIT_MS);
    // A fixed path, so each run overwrites the previous picture.
    const QString path = QStringLiteral("/tmp/print-panel.png");
    QVERIFY(window.grab().save(path));
    qInfo("panel screenshot: %s", qPrintable(path));
}

QTEST_MAIN(TstPrinterSettingsPanel)
#include "tst_printer_settings_panel.moc"
