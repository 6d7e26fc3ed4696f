// "Cihazlar": the scale's settings kept per workstation and read back, the protocol's serial
// defaults, the test reading that never holds the window, further device sections saved with
// "Kaydet", and the dialog in the main window for administrators only, whose saved scale the
// counter and the stock entry then use.
#include "admin_user.h"
#include "database_fixture.h"
#include "services/devices/scale_port.h"
#include "services/devices/scale_settings.h"
#include "test_support.h"
#include "tst_scale_pty.h"
#include "ui/custom_message_box.h"
#include "ui/device_settings_dialog.h"
#include "ui/device_settings_panel.h"
#include "ui/main_window.h"
#include "ui/pos_window.h"
#include "ui/scale_field_link.h"
#include "ui/scale_settings_panel.h"
#include "ui/stock_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace scaletest;
// Lets the enum be a test data column and be fetched again. The macro specialises a Qt template,
// so it has to stand outside the anonymous namespace and before the first use.
Q_DECLARE_METATYPE(ScaleProtocol)

namespace {

// Port 1 on the loopback address normally has no listener, so a request the main window makes
// there is refused at once.
const QString DEAD_URL = QStringLiteral("http://127.0.0.1:1/api");

// The workstation's settings in a folder of the case's own.
struct TempSettings {
    QTemporaryDir dir;
    // setPath() affects only QSettings objects created later, so a case declares its TempSettings
    // before any dialog or load. Both formats are redirected, so either one ends up in the folder.
    TempSettings() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    }
};

// Looks the protocol up by its stored key and not by the label shown. setCurrentIndex() does not
// emit activated(), which Qt sends only for a user's choice, so the signal is emitted here to
// bring in the protocol's defaults.
void choose_protocol(ScaleSettingsPanel* panel, ScaleProtocol protocol) {
    QComboBox* combo = panel->protocol_combo();
    const int i = combo->findData(scale_reading::protocol_key(protocol));
    combo->setCurrentIndex(i);
    emit combo->activated(i); // as a choice by hand
}

// Empties the field by editing and then types key by key, as a user would. An empty port just
// leaves the field cleared.
void type_port(ScaleSettingsPanel* panel, const QString& port) {
    QLineEdit* edit = panel->port_combo()->lineEdit();
    edit->selectAll();
    edit->del();
    QTest::keyClicks(edit, port);
}

// Saves grabs when VELMORA_SCREENSHOT_DIR names a folder.
void screenshot(QWidget* widget, const QString& name) {
    // Unset and empty variables both read as an empty string, so an ordinary run writes no
    // pictures.
    const QString dir = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    widget->grab().save(QDir(dir).filePath(name));
}

// A further section as a printer's would be: counts its saves.
class CountingPanel : public QWidget, public DeviceSettingsPanel {
public:
    int saves = 0;
    // Counts instead of storing, so a test can tell a single save from none or from several.
    void save() override { ++saves; }
};

} // namespace

// Nearly every case first moves the settings into its own folder, then works the dialog through
// its widgets and reads the outcome back with ScaleSettings::load(). Scales are played by
// pseudo-terminals, and only the main window case needs a database.
class TstDeviceSettings : public QObject {
    Q_OBJECT
    QTemporaryDir data_; // the label preview's data folder, the case's own

private slots:
    // Set before any window exists, because the data folder is looked up through this variable
    // when it is needed.
    void initTestCase() { qputenv("XDG_DATA_HOME", data_.path().toLocal8Bit()); }
    void saved_and_reloaded_data();
    void saved_and_reloaded();
    void cancel_writes_nothing();
    void loading_keeps_saved_serial_settings();
    void test_reading_data();
    void test_reading();
    void test_borrows_the_program_scale();
    void added_sections_save_with_kaydet();
    void main_window_devices_for_admin_only_data();
    void main_window_devices_for_admin_only();
};

// The baud column is what the user picks and expect_baud what has to be stored. With 0 nothing is
// picked and the protocol's own rate stays, as 2400 does for And.
void TstDeviceSettings::saved_and_reloaded_data() {
    QTest::addColumn<QString>("port");
    QTest::addColumn<ScaleProtocol>("protocol");
    QTest::addColumn<int>("baud"); // 0: the protocol's default is kept
    QTest::addColumn<int>("expect_baud");
    QTest::addColumn<int>("data_bits");
    QTest::addColumn<QString>("parity");
    QTest::addColumn<QString>("flow");
    QTest::newRow("sics usb") << "/dev/ttyUSB0" << ScaleProtocol::Sics << 0 << 9600 << 8 << "none"
                              << "software";
    QTest::newRow("and pty") << "/dev/pts/7" << ScaleProtocol::And << 0 << 2400 << 7 << "even"
                             << "none";
    QTest::newRow("plain, faster")
        << "ttyS0" << ScaleProtocol::Plain << 19200 << 19200 << 8 << "none"
        << "none";
    QTest::newRow("no scale") << "" << ScaleProtocol::Sics << 0 << 9600 << 8 << "none"
                              << "software";
}

// Saves through one dialog and checks the result twice: in the stored settings and in what a
// second dialog shows.
void TstDeviceSettings::saved_and_reloaded() {
    QFETCH(QString, port);
    QFETCH(ScaleProtocol, protocol);
    QFETCH(int, baud);
    QFETCH(int, expect_baud);
    QFETCH(int, data_bits);
    QFETCH(QString, parity);
    QFETCH(QString, flow);
    TempSettings temp;
    {
        // The block destroys the first dialog before anything is read back, so the values below
        // can only come from the stored settings.
        DeviceSettingsDialog dialog;
        ScaleSettingsPanel* panel = dialog.scale_panel();
        // The folder is new, so a configured scale here would mean that settings from elsewhere
        // were read.
        QVERIFY(!panel->settings().configured());
        type_port(panel, port);
        // Another protocol first: choosing the row's one must bring its own defaults.
        choose_protocol(panel,
                        protocol == ScaleProtocol::And ? ScaleProtocol::Plain : ScaleProtocol::And);
        choose_protocol(panel, protocol);
        // Comes after the protocol, since choosing a protocol resets the rate. The "plain, faster"
        // row picks 19200 this way.
        if (baud) panel->baud_combo()->setCurrentIndex(panel->baud_combo()->findData(baud));
        QSignalSpy saved(&dialog, &DeviceSettingsDialog::saved);
        QTest::mouseClick(dialog.save_button(), Qt::LeftButton);
        QCOMPARE(saved.count(), 1);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    const ScaleSettings s = ScaleSettings::load();
    QCOMPARE(s.port, port);
    QCOMPARE(s.protocol, protocol);
    QCOMPARE(s.baud, expect_baud);
    QCOMPARE(s.data_bits, data_bits);
    QCOMPARE(s.parity, parity);
    QCOMPARE(s.flow, flow);
    // The port alone decides: the "no scale" row stores a protocol and a rate and still counts as
    // not configured.
    QCOMPARE(s.configured(), !port.isEmpty());

    DeviceSettingsDialog again;
    QCOMPARE(again.scale_panel()->settings(), s);
    QCOMPARE(again.scale_panel()->port_combo()->currentText(), port);
}

// Stores a complete setting first, so that a cancel that wrote the edits can be told apart from
// one that cleared the old values.
void TstDeviceSettings::cancel_writes_nothing() {
    TempSettings temp;
    ScaleSettings kept = ScaleSettings::defaults_for(ScaleProtocol::Plain);
    kept.port = QStringLiteral("/dev/ttyACM0");
    kept.save();
    DeviceSettingsDialog dialog;
    type_port(dialog.scale_panel(), QStringLiteral("/dev/ttyUSB3"));
    choose_protocol(dialog.scale_panel(), ScaleProtocol::And);
    QSignalSpy saved(&dialog, &DeviceSettingsDialog::saved);
    QTest::mouseClick(dialog.cancel_button(), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(saved.count(), 0);
    // Compares the whole setting, so neither the typed port nor the defaults of the chosen
    // protocol may have got through.
    QCOMPARE(ScaleSettings::load(), kept);
}

// The four serial values all differ from And's defaults of 2400, 7, even and none. If loading
// applied the defaults as a choice by hand does, at least one of them would be lost.
void TstDeviceSettings::loading_keeps_saved_serial_settings() {
    TempSettings temp;
    ScaleSettings s = ScaleSettings::defaults_for(ScaleProtocol::And);
    s.port = QStringLiteral("/dev/ttyUSB0");
    s.baud = 9600;
    s.data_bits = 8;
    s.parity = QStringLiteral("odd");
    s.flow = QStringLiteral("hardware");
    s.save();
    // A rate the list does not offer is shown and kept as well.
    ScaleSettings odd = s;
    odd.baud = 14400;
    DeviceSettingsDialog dialog;
    QCOMPARE(dialog.scale_panel()->settings(), s);
    // Loads into a dialog that already shows other settings, so the new ones have to replace them
    // fully.
    dialog.scale_panel()->load(odd);
    QCOMPARE(dialog.scale_panel()->settings(), odd);
    QCOMPARE(dialog.scale_panel()->baud_combo()->currentText(), QStringLiteral("14400"));
}

// Each row gives a port, what the scale sends and a part of the text that has to appear. The last
// column says whether the result counts as a good reading.
void TstDeviceSettings::test_reading_data() {
    QTest::addColumn<QString>("port");    // "pty": the pair's end; otherwise as given
    QTest::addColumn<QByteArray>("line"); // written once the test runs; empty: nothing
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("good");
    QTest::newRow("stable") << "pty" << QByteArray("S S     12.34 g\r\n") << "Sabit: 12.34 g"
                            << true;
    // A carat is 0.2 g, so 5 ct has to be shown as 5 × 0.2 = 1.00 g.
    QTest::newRow("carats") << "pty" << QByteArray("S S     5 ct\r\n") << "Sabit: 1.00 g" << true;
    QTest::newRow("moving") << "pty" << QByteArray("S D     12.34 g\r\n")
                            << scale_reading::NOT_STABLE << false;
    QTest::newRow("overload") << "pty" << QByteArray("S +\r\n") << scale_reading::OVERLOAD << false;
    QTest::newRow("ounces") << "pty" << QByteArray("S S 0.4 oz\r\n") << "\"oz\" kabul edilmiyor"
                            << false;
    QTest::newRow("silent scale") << "pty" << QByteArray() << scale_reading::NO_READING << false;
    // The word serves twice: as the name of a file that does not exist in the case's folder, and
    // as the text the error has to mention.
    QTest::newRow("missing port") << "missing" << QByteArray() << "missing" << false;
    QTest::newRow("no port") << "" << QByteArray() << "Port boş" << false;
}

// Runs the reading test against a pseudo-terminal or a port that cannot be opened. The terminal
// pair is started in all rows, though only the "pty" ones use it.
void TstDeviceSettings::test_reading() {
    QFETCH(QString, port);
    QFETCH(QByteArray, line);
    QFETCH(QString, result);
    QFETCH(bool, good);
    TempSettings temp;
    PtyPair pty;
    const QString error = pty.start();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QString path = port == QLatin1String("pty")       ? pty.scale_end
                         : port == QLatin1String("missing") ? temp.dir.filePath(port)
                                                            : port;
    DeviceSettingsDialog dialog;
    dialog.show();
    ScaleSettingsPanel* panel = dialog.scale_panel();
    // Shortens the wait so that the silent scale row ends quickly. It has to be set before the
    // click that starts the test.
    panel->set_test_timeout_ms(300);
    type_port(panel, path);
    choose_protocol(panel, ScaleProtocol::Sics);
    // The pseudo-terminal takes 8N1 only; SICS's default flow control it ignores.
    QSignalSpy finished(panel, &ScaleSettingsPanel::test_finished);
    QTest::mouseClick(panel->test_button(), Qt::LeftButton);
    // Only the rows with a real port check the running state, because a port that cannot be opened
    // may end the test straight away.
    if (port == QLatin1String("pty")) {
        // The click came back before anything was read: the window goes on meanwhile.
        QVERIFY(panel->test_running());
        QVERIFY(!panel->test_button()->isEnabled());
        QCOMPARE(finished.count(), 0);
        // Written after the click, so the reading cannot have been there before the test began.
        // The silent row writes nothing and has to end by the timeout.
        if (!line.isEmpty()) QVERIFY(pty.write(line));
    }
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, testsupport::WAIT_MS);
    QVERIFY(!panel->test_running());
    QVERIFY(panel->test_button()->isEnabled());
    QVERIFY2(panel->test_result()->text().contains(result),
             qPrintable(panel->test_result()->text()));
    // The green text colour marks a good reading, so a message such as an overload must not appear
    // in it.
    QCOMPARE(panel->test_result()->styleSheet().contains(QStringLiteral("#2e7d32")), good);
    if (good) screenshot(&dialog, QStringLiteral("scale-dialog.png"));
    // A test saves nothing.
    QVERIFY(!ScaleSettings::load().configured());
}

// The program's ScalePort and the dialog's test need the same serial port. The dialog is given the
// shared scale so that it can close it for the test and open it again afterwards.
void TstDeviceSettings::test_borrows_the_program_scale() {
    TempSettings temp;
    PtyPair pty;
    const QString error = pty.start();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    ScaleSettings s = ScaleSettings::defaults_for(ScaleProtocol::Plain);
    s.port = pty.scale_end;
    ScalePort shared;
    shared.configure(s);
    QVERIFY(shared.is_open());

    DeviceSettingsDialog dialog(&shared);
    ScaleSettingsPanel* panel = dialog.scale_panel();
    panel->load(s);
    QSignalSpy finished(panel, &ScaleSettingsPanel::test_finished);
    QTest::mouseClick(panel->test_button(), Qt::LeftButton);
    QVERIFY(panel->test_running());
    // The shared scale has to let go of the port while the test is running.
    QVERIFY(!shared.is_open());
    // Plain lines carry no stability mark, and the comma is read as a decimal sign: "2,5 g" is
    // reported as a stable 2.50 g.
    QVERIFY(pty.write("2,5 g\n"));
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, testsupport::WAIT_MS);
    QCOMPARE(finished.first().first().toString(), QStringLiteral("Sabit: 2.50 g"));
    QVERIFY2(shared.is_open(), qPrintable(shared.problem()));

    // Closed in the middle of a test, the program's scale still gets its port back.
    {
        // Destroyed at the end of the block with its test still running, and nothing was written
        // that could finish it. Closing the dialog therefore has to give the port back by itself.
        DeviceSettingsDialog closing(&shared);
        closing.scale_panel()->load(s);
        QTest::mouseClick(closing.scale_panel()->test_button(), Qt::LeftButton);
        QVERIFY(!shared.is_open());
    }
    QVERIFY2(shared.is_open(), qPrintable(shared.problem()));
    // An open port is not enough: a line written now has to reach the shared scale, which shows
    // that it is listening again.
    QSignalSpy read(&shared, &ScalePort::reading_received);
    QVERIFY(pty.write("3 g\n"));
    QTRY_COMPARE_WITH_TIMEOUT(read.count(), 1, testsupport::WAIT_MS);
}

// Goes through the dialog twice, once with "Kaydet" and once with cancel. Both passes share one
// settings folder, so the first has to clear what it saved.
void TstDeviceSettings::added_sections_save_with_kaydet() {
    TempSettings temp;
    for (const bool save : {true, false}) {
        DeviceSettingsDialog dialog;
        // Not deleted here: add_section() places the widget inside the dialog, as the window()
        // check below shows, and Qt deletes child widgets with their parent.
        auto* printer = new CountingPanel;
        auto* note = new QLabel(QStringLiteral("bilgi"));
        dialog.add_section(QStringLiteral("🖨️ Fiş Yazıcısı"), printer);
        // A plain label has no save(), so this section shows that the dialog also accepts one with
        // nothing to store.
        dialog.add_section(QStringLiteral("Not"), note);
        QCOMPARE(printer->window(), &dialog);
        type_port(dialog.scale_panel(), QStringLiteral("/dev/ttyUSB9"));
        QTest::mouseClick(save ? dialog.save_button() : dialog.cancel_button(), Qt::LeftButton);
        // Checked inside the pass, because the panel is gone once the dialog leaves scope.
        QCOMPARE(printer->saves, save ? 1 : 0);
        QCOMPARE(ScaleSettings::load().port, save ? QStringLiteral("/dev/ttyUSB9") : QString());
        if (save) {
            // Stores an empty setting so that the cancel pass can expect an empty port.
            ScaleSettings none;
            none.save();
        }
    }
}

// Adds the backend rows once for each role; the callback appends the role to each row to fill the
// second column.
void TstDeviceSettings::main_window_devices_for_admin_only_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("role");
    for (const char* role : {"admin", "cashier"})
        add_backend_rows(QString::fromLatin1(role),
                         [&](QTestData& row) { row << QString::fromLatin1(role); });
}

// Follows a scale from the dialog to its use. A cashier's row ends once the dialog has been
// refused, while an administrator's goes on to save a port and weigh a piece.
void TstDeviceSettings::main_window_devices_for_admin_only() {
    QFETCH(QString, role);
    OPEN_BACKEND(fx);
    TempSettings temp;
    // Answers a message box with its first button, so none can hold up the test. value(0) gives a
    // null pointer instead of failing when a box has no buttons.
    CustomMessageBox::set_answerer([](CustomMessageBox& box) { return box.buttons().value(0); });
    const auto clear = qScopeGuard([] { CustomMessageBox::clear_answerer(); });
    PtyPair pty;
    const QString error = pty.start();
    QVERIFY2(error.isEmpty(), qPrintable(error));

    UserInfo user = testsupport::admin_user(QStringLiteral("kasa"));
    user.role = role;
    MainWindow w(user, {}, nullptr, DEAD_URL);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // No scale in the settings: today's counter and stock entry.
    QVERIFY(!w.scale()->configured());
    // The two pages differ without a scale: the counter has no button at all, while the stock
    // entry has one that is hidden.
    QVERIFY(!w.pos_window()->scale_button());
    QVERIFY(w.stock_window()->weight_scale()->button()->isHidden());

    const bool admin = role == QLatin1String("admin");
    // The pointer is tested first because a window may have no such button for a cashier.
    QCOMPARE(w.devices_button() && w.devices_button()->isVisible(), admin);
    if (!admin) {
        // Calls the function directly, since hiding the button alone would not keep a cashier out
        // of the dialog.
        w.open_device_settings();
        QVERIFY(!w.device_dialog());
        return;
    }
    QCOMPARE(w.devices_button()->text(), QStringLiteral("⚙ Cihazlar"));
    QSignalSpy opened(&w, &MainWindow::device_settings_opened);
    QTest::mouseClick(w.devices_button(), Qt::LeftButton);
    QCOMPARE(opened.count(), 1);
    DeviceSettingsDialog* dialog = w.device_dialog();
    QVERIFY(dialog);
    QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), testsupport::WAIT_MS);
    ScaleSettingsPanel* panel = dialog->scale_panel();
    type_port(panel, pty.scale_end);
    choose_protocol(panel, ScaleProtocol::Sics);
    screenshot(dialog, QStringLiteral("scale-dialog-main.png"));
    QTest::mouseClick(dialog->save_button(), Qt::LeftButton);
    // The dialog's pointer becomes null once it has closed. Waiting for that lets the saved
    // settings reach the program's scale before they are checked.
    QTRY_VERIFY_WITH_TIMEOUT(!w.device_dialog(), testsupport::WAIT_MS);

    // The saved scale is the program's one, at the counter and in the stock entry.
    QVERIFY(w.scale()->configured());
    QVERIFY2(w.scale()->is_open(), qPrintable(w.scale()->problem()));
    // isVisibleTo() asks whether the button would show if its page did. Plain isVisible() would be
    // false for a page that is not in front.
    QVERIFY(w.pos_window()->scale_button() &&
            w.pos_window()->scale_button()->isVisibleTo(w.pos_window()));
    QVERIFY(w.stock_window()->weight_scale()->button()->isVisibleTo(w.stock_window()));

    // F8 on a new stock piece, as in the shop.
    QTest::mouseClick(w.btn_group()->button(1), Qt::LeftButton);
    w.stock_window()->tabs()->setCurrentIndex(0);
    // Keyboard focus goes only to a widget in the active window, and a test environment may not
    // activate the window by itself.
    QApplication::setActiveWindow(&w);
    w.stock_window()->spin_weight()->setFocus();
    QSignalSpy read(w.scale(), &ScalePort::reading_received);
    QVERIFY(pty.write("S S     12.34 g\r\n"));
    // F8 takes over a reading that has already arrived, so the key is pressed only once the scale
    // has reported one.
    QTRY_COMPARE_WITH_TIMEOUT(read.count(), 1, testsupport::WAIT_MS);
    QTest::keyClick(w.stock_window()->spin_weight(), Qt::Key_F8);
    QCOMPARE(w.stock_window()->spin_weight()->value(), 12.34);
    // The mark shows that the weight came from the scale and was not typed in.
    QCOMPARE(w.stock_window()->weight_scale()->mark()->text(), ScaleFieldLink::MARK_TEXT);
    screenshot(&w, QStringLiteral("scale-stock-field.png"));
    // Hidden while whole (its focused field reprices on losing the keyboard).
    w.hide();
}

QTEST_MAIN(TstDeviceSettings)
#include "tst_device_settings.moc"
