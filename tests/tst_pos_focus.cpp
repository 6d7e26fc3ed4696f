// The counter as a cashier with a barcode scanner uses it: a scanner types its code and Enter
// into whatever has the keyboard focus, so every key here goes to QApplication::focusWidget().
#include "admin_user.h"
#include "test_support.h"
#include "tst_pos_fixture.h"
#include "ui/main_window.h"
#include "ui/manual_product_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QStackedWidget>
#include <QTimer>
#include <memory>

using namespace postest;

namespace {

const QString DEAD_URL = QStringLiteral("http://127.0.0.1:1/api");

QWidget* focused() {
    return QApplication::focusWidget();
}

// Every counter page has done the database work it started.
bool counters_settled() {
    for (QWidget* w : QApplication::allWidgets())
        if (auto* page = qobject_cast<POSWindow*>(w); page && !settled(*page)) return false;
    return true;
}

// Types text and Enter into whatever has the focus, as the scanner does, and waits for the
// lookup it started.
bool scan_keys(const QString& code) {
    QWidget* target = focused();
    if (!target) return false;
    QTest::keyClicks(target, code);
    QTest::keyClick(focused(), Qt::Key_Return);
    return counters_settled();
}

// Shows a dialog as the modal window it is in the program and waits until it has the
// keyboard; returns the widget in it that has the focus, or nullptr when that never happens.
QWidget* show_modal_with_keyboard(QDialog& dialog) {
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    dialog.activateWindow();
    // A transient dialog counts as active with its parent; wait until it has the keyboard.
    if (!QTest::qWaitFor([&] { return QApplication::activeWindow() == &dialog; },
                         testsupport::WAIT_MS))
        return nullptr;
    QWidget* target = focused();
    return target && target->window() == &dialog ? target : nullptr;
}

bool closes(QDialog& dialog) {
    return QTest::qWaitFor([&] { return !dialog.isVisible(); }, testsupport::WAIT_MS);
}

// Closes the modal dialog with `key` pressed where the focus is.
bool show_modal_and_close(QDialog& dialog, Qt::Key key) {
    QWidget* target = show_modal_with_keyboard(dialog);
    if (!target || QApplication::activeModalWidget() != &dialog) return false;
    QTest::keyClick(target, key);
    return closes(dialog);
}

// Lets the scanner type a code and Enter into whatever has the keyboard in the modal box;
// true once the box has closed.
bool show_modal_and_scan(QDialog& dialog, const QString& code) {
    QWidget* target = show_modal_with_keyboard(dialog);
    if (!target) return false;
    QTest::keyClicks(target, code);
    QTest::keyClick(focused(), Qt::Key_Return);
    return closes(dialog);
}

UserInfo admin() {
    return testsupport::admin_user(QStringLiteral("kasa"));
}

QAbstractButton* nav_button(MainWindow& w, int id) {
    return w.btn_group()->button(id);
}

void backend_and_mode_rows() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("mode");
    for (const char* b : {"sqlite", "mariadb"})
        for (const char* m : {"SALE", "PURCHASE"})
            QTest::addRow("%s %s", b, m) << b << m;
}

// The main window open on the counter, with the barcode field holding the keyboard.
struct Counter {
    std::unique_ptr<MainWindow> window;
    POSWindow* page = nullptr;
    QLineEdit* field = nullptr;
};

} // namespace

// The fixture of the row's backend and the counter in the row's mode.
#define OPEN_COUNTER(fx, counter, mode)                                                            \
    QFETCH(QString, mode);                                                                         \
    PosFixture fx;                                                                                 \
    POS_OPEN(fx);                                                                                  \
    const Counter counter = open_counter(fx, mode);                                                \
    QVERIFY(counter.window);                                                                       \
    QCOMPARE(transaction_mode_text(counter.page->transaction_mode()), mode)

class TstPosFocus : public QObject {
    Q_OBJECT
private slots:
    void cashier_sequence_data() { backend_and_mode_rows(); }
    void cashier_sequence();
    void typed_quantity_in_cart_data() { backend_and_mode_rows(); }
    void typed_quantity_in_cart();
    void dialogs_give_focus_back_data() { backend_and_mode_rows(); }
    void dialogs_give_focus_back();
    void scan_into_an_open_box_data() { backend_and_mode_rows(); }
    void scan_into_an_open_box();
    void page_buttons_take_no_focus_data() { VELMORA_BACKEND_ROWS(); }
    void page_buttons_take_no_focus();
    void scans_never_join_data();
    void scans_never_join();

private:
    static Counter open_counter(PosFixture& fx, const QString& mode);
};

// The main window as start-up shows it, active, with the counter in the given mode and a
// bracelet "BIL-10001" and a necklace "KOL-1" in stock. Empty when the window never got the
// keyboard.
Counter TstPosFocus::open_counter(PosFixture& fx, const QString& mode) {
    fx.add_product("BIL-10001", "Burma Bilezik", "Bilezik", 5.0, 0.916, 0.120, 4);
    fx.add_product("KOL-1", "Kolye", "Kolye", 10.0, 0.916, 0.120, 1);
    auto w = std::make_unique<MainWindow>(admin(), shop_rates(), nullptr, DEAD_URL);
    w->timer()->stop();
    w->show();
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w.get())) return {};
    POSWindow* page = w->pos_window();
    if (mode == QLatin1String("PURCHASE")) {
        QTest::mouseClick(page->purchase_mode_button(), Qt::LeftButton);
        name_seller(*page);
    }
    // Every box is shown for real and closed from the keyboard.
    fx.boxes.clear();
    CustomMessageBox::set_answerer([&fx](CustomMessageBox& box) -> std::optional<QString> {
        fx.boxes.append({box.title(), box.message(), box.icon_type()});
        if (!show_modal_and_close(box, Qt::Key_Escape)) return std::nullopt;
        return box.buttons().value(0);
    });
    QLineEdit* field = page->barcode_input();
    if (!QTest::qWaitFor([&] { return focused() == field; }, testsupport::WAIT_MS)) return {};
    return Counter{std::move(w), page, field};
}

// "2", scan, coin button, scan, remove a row, check out, close the box, scan again: the mouse
// never goes to the barcode field.
void TstPosFocus::cashier_sequence() {
    OPEN_COUNTER(fx, counter, mode);
    POSWindow* page = counter.page;
    QLineEdit* field = counter.field;

    press_keys(*page, {"2"});
    QCOMPARE(focused(), field);
    QVERIFY(scan_keys("BIL-10001"));
    QCOMPARE(cart_rows(*page), 1);
    QCOMPARE(cell(*page, 0, POSWindow::COL_QTY), QString("2"));
    QCOMPARE(focused(), field);

    press(*page, coin_button(*page, "Yeni Çeyrek"));
    QCOMPARE(cart_rows(*page), 2);
    QCOMPARE(focused(), field);
    // The coin's product now exists under its fixed code, so the scanner adds a second one.
    QVERIFY(scan_keys("CY-1"));
    QCOMPARE(cart_rows(*page), 2);
    QCOMPARE(cell(*page, 1, POSWindow::COL_QTY), QString("2"));
    QCOMPARE(focused(), field);

    QVERIFY(scan_keys("KOL-1"));
    QCOMPARE(cart_rows(*page), 3);
    click_delete(*page, 2);
    QCOMPARE(cart_rows(*page), 2);
    QCOMPARE(focused(), field);

    QTest::keyClick(focused(), Qt::Key_F12);
    QVERIFY(settled(*page));
    QTRY_COMPARE_WITH_TIMEOUT(fx.count("sales"), 1, testsupport::WAIT_MS);
    QCOMPARE(fx.raw_value("SELECT transaction_type FROM sales").toString(), mode);
    QCOMPARE(fx.count("sale_items"), 2);
    QCOMPARE(fx.boxes.size(), 1);
    QCOMPARE(fx.boxes.first().title, QString("Bilgi"));
    QCOMPARE(cart_rows(*page), 0);
    QTRY_COMPARE_WITH_TIMEOUT(focused(), field, testsupport::WAIT_MS);

    QVERIFY(scan_keys("KOL-1"));
    QCOMPARE(cart_rows(*page), 1);
    QCOMPARE(focused(), field);
}

// The cart is reached with Tab; a quantity typed into "Adt" counts and the focus goes back to
// the barcode field once the cell is left, so the next scan is not typed into the cart.
void TstPosFocus::typed_quantity_in_cart() {
    OPEN_COUNTER(fx, counter, mode);
    POSWindow* page = counter.page;
    QLineEdit* field = counter.field;
    QVERIFY(scan_keys("BIL-10001"));
    QCOMPARE(cart_rows(*page), 1);

    QTest::keyClick(focused(), Qt::Key_Tab);
    QCOMPARE(focused(), page->cart_table());
    QCOMPARE(page->cart_table()->currentIndex().row(), 0);
    while (page->cart_table()->currentIndex().column() < POSWindow::COL_QTY)
        QTest::keyClick(focused(), Qt::Key_Right);
    QCOMPARE(page->cart_table()->currentIndex().column(), int(POSWindow::COL_QTY));
    QTest::keyClicks(focused(), "3");
    QTest::keyClick(focused(), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(cell(*page, 0, POSWindow::COL_QTY), QString("3"),
                              testsupport::WAIT_MS);
    QTRY_COMPARE_WITH_TIMEOUT(focused(), field, testsupport::WAIT_MS);

    QVERIFY(scan_keys("BIL-10001"));
    QCOMPARE(cart_rows(*page), 1);
    QCOMPARE(cell(*page, 0, POSWindow::COL_QTY), QString("4"));

    // Escape leads back from the cart without an edit.
    QTest::keyClick(focused(), Qt::Key_Tab);
    QCOMPARE(focused(), page->cart_table());
    QTest::keyClick(focused(), Qt::Key_Escape);
    QCOMPARE(focused(), field);

    // A click into the cart leaves the focus in the field.
    const QRect name_cell =
        page->cart_table()->visualRect(page->cart_model()->index(0, POSWindow::COL_NAME));
    QTest::mouseClick(page->cart_table()->viewport(), Qt::LeftButton, {}, name_cell.center());
    QCOMPARE(focused(), field);
    QVERIFY(scan_keys("BIL-10001"));
    QCOMPARE(cell(*page, 0, POSWindow::COL_QTY), QString("5"));
    QCOMPARE(cell(*page, 0, POSWindow::COL_NAME), QString("Burma Bilezik"));
}

// After a message box, the unlabelled-piece dialog, a mode switch and a page change the next
// keys reach the barcode field again.
void TstPosFocus::dialogs_give_focus_back() {
    OPEN_COUNTER(fx, counter, mode);
    POSWindow* page = counter.page;
    QLineEdit* field = counter.field;

    QVERIFY(scan_keys("YOK-1"));
    QCOMPARE(fx.boxes.size(), 1);
    QCOMPARE(fx.boxes.first().title, QString("Bulunamadı"));
    QTRY_COMPARE_WITH_TIMEOUT(focused(), field, testsupport::WAIT_MS);
    // Emptied: the next scan is a code of its own.
    QCOMPARE(field->text(), QString());
    QVERIFY(scan_keys("BIL-10001"));
    QCOMPARE(cart_rows(*page), 1);
    QVERIFY(field->text().isEmpty());

    bool dialog_ran = false;
    page->set_manual_product_runner(
        [&](QWidget* parent, const RatesRecord& rates,
            TransactionMode dialog_mode) -> std::optional<ManualProductRecord> {
            ManualProductDialog dialog(parent, rates, dialog_mode);
            dialog_ran = show_modal_and_close(dialog, Qt::Key_Escape);
            return manual_record(1500.0);
        });
    QTest::mouseClick(page->manual_button(), Qt::LeftButton);
    QVERIFY(dialog_ran);
    QCOMPARE(cart_rows(*page), 2);
    QTRY_COMPARE_WITH_TIMEOUT(focused(), field, testsupport::WAIT_MS);

    const bool purchase = mode == QLatin1String("PURCHASE");
    QTest::mouseClick(purchase ? page->sale_mode_button() : page->purchase_mode_button(),
                      Qt::LeftButton);
    QCOMPARE(cart_rows(*page), 0);
    QCOMPARE(focused(), field);

    QTest::mouseClick(nav_button(*counter.window, 1), Qt::LeftButton);
    QCOMPARE(counter.window->stack()->currentIndex(), 1);
    QTest::mouseClick(nav_button(*counter.window, 0), Qt::LeftButton);
    QCOMPARE(counter.window->stack()->currentIndex(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(focused(), field, testsupport::WAIT_MS);
    // The button of the page already shown, too.
    QTest::mouseClick(nav_button(*counter.window, 0), Qt::LeftButton);
    QCOMPARE(focused(), field);
    QVERIFY(scan_keys("BIL-10001"));
    QCOMPARE(cart_rows(*page), 1);
}

// A scan that lands in an open box is answered by the box's default button, the box closes
// and the counter has the keyboard again for the scan that follows.
void TstPosFocus::scan_into_an_open_box() {
    OPEN_COUNTER(fx, counter, mode);
    POSWindow* page = counter.page;
    QLineEdit* field = counter.field;
    QList<std::optional<QString>> answers;
    CustomMessageBox::set_answerer([&](CustomMessageBox& box) -> std::optional<QString> {
        fx.boxes.append({box.title(), box.message(), box.icon_type()});
        if (!show_modal_and_scan(box, QStringLiteral("BIL-10001"))) return std::nullopt;
        answers << box.result_btn();
        return box.result_btn();
    });

    QVERIFY(scan_keys("YOK-1"));
    QCOMPARE(fx.boxes.size(), 1);
    QCOMPARE(fx.boxes.first().title, QString("Bulunamadı"));
    QCOMPARE(answers, (QList<std::optional<QString>>{QStringLiteral("Tamam")}));
    QCOMPARE(cart_rows(*page), 0); // the code typed into the box went nowhere else
    QTRY_COMPARE_WITH_TIMEOUT(focused(), field, testsupport::WAIT_MS);
    QVERIFY(scan_keys("BIL-10001"));
    QCOMPARE(cart_rows(*page), 1);
    QCOMPARE(focused(), field);
}

// Whatever button of the counter or the navigation is pressed, none keeps the focus.
void TstPosFocus::page_buttons_take_no_focus() {
    PosFixture fx;
    POS_OPEN(fx);
    const Counter counter = open_counter(fx, "SALE");
    QVERIFY(counter.window);
    POSWindow* page = counter.page;
    for (QPushButton* b : page->findChildren<QPushButton*>())
        QVERIFY2(b->focusPolicy() == Qt::NoFocus, qPrintable(b->text()));
    for (QAbstractButton* b : counter.window->btn_group()->buttons())
        QVERIFY2(b->focusPolicy() == Qt::NoFocus, qPrintable(b->text()));
    const QStringList keys = {"5", "+1", "C", "0"};
    for (const QString& k : keys) {
        press_keys(*page, {k});
        QCOMPARE(focused(), page->barcode_input());
    }
}

void TstPosFocus::scans_never_join_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QStringList>("cart");
    QTest::addColumn<QStringList>("missing");
    const auto row = [](const char* name, const QStringList& codes, const QStringList& cart,
                        const QStringList& missing) {
        add_backend_rows(QString::fromUtf8(name), [&](QTestData& r) {
            r << QStringLiteral("SALE") << codes << cart << missing;
        });
    };
    row("unknown, then known", {"YOK-10013", "KOL-1"}, {"KOL-1"}, {"YOK-10013"});
    row("two unknown in a row", {"YOK-1", "YOK-2"}, {}, {"YOK-1", "YOK-2"});
    row("lower case finds its piece", {"kol-1", "bil-10001"}, {"KOL-1", "BIL-10001"}, {});
    row("unknown lower case, then known", {"kly-10013", "BIL-10001"}, {"BIL-10001"}, {"kly-10013"});
}

// Every scan starts in an empty field, found or not, so no code is ever joined to the last.
void TstPosFocus::scans_never_join() {
    QFETCH(QStringList, codes);
    QFETCH(QStringList, cart);
    QFETCH(QStringList, missing);
    OPEN_COUNTER(fx, counter, mode);
    for (const QString& code : codes) {
        QTRY_COMPARE_WITH_TIMEOUT(focused(), counter.field, testsupport::WAIT_MS);
        QVERIFY(scan_keys(code));
        QTRY_COMPARE_WITH_TIMEOUT(focused(), counter.field, testsupport::WAIT_MS);
        QCOMPARE(counter.field->text(), QString());
    }
    QStringList in_cart;
    for (int r = 0; r < cart_rows(*counter.page); ++r)
        in_cart << cell(*counter.page, r, POSWindow::COL_BARCODE);
    QCOMPARE(in_cart, cart);
    QStringList not_found;
    for (const auto& box : fx.boxes) {
        QCOMPARE(box.title, QString("Bulunamadı"));
        not_found << box.message;
    }
    QStringList expected;
    for (const QString& code : missing)
        expected << QStringLiteral("%1 barkodlu ürün bulunamadı!").arg(code);
    QCOMPARE(not_found, expected);
}

QTEST_MAIN(TstPosFocus)
#include "tst_pos_focus.moc"
