/*
 * Drives the main window, its rate board and its price tiles with clicks, mouse events and rate
 * records, and checks what they show and hand on. Most tests get their window from make_window(),
 * which stops the refresh timer and fixes the size, so that fetches and pixel positions are under
 * the test's control. One SQLite database, opened once before the first test, and one shared
 * session serve all windows, and message boxes are answered by a callback that also records them.
 * Rates come from sample_rates() or, where the fetch itself matters, from a local server process
 * or a scripted server that can hold its answer back. The application's style sheet and default
 * locale are global, so tests that change them put them back.
 */
#include "database/db_connection.h"
#include "database/init_db.h"
#include "models/product.h"
#include "scripted_http_server.h"
#include "test_support.h"
#include "ui/custom_message_box.h"
#include "ui/customer_window.h"
#include "ui/main_window.h"
#include "ui/pos_window.h"
#include "ui/rate_board.h"
#include "ui/rate_widget.h"
#include "ui/rate_worker.h"
#include "ui/reports_window.h"
#include "ui/staff_manager_window.h"
#include "ui/stock_window.h"
#include "ui/theme.h"
#include "vendor_process.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

namespace {

// Nothing listens here, so a fetch fails at once.
const QString DEAD_URL = QStringLiteral("http://127.0.0.1:1/api");

// Both text fields stay empty, so a tile made from this entry has no name to show and falls back
// to its key. Buy comes before sell; both are doubles, so swapped arguments would compile.
RateEntry entry(double buy, double sell) {
    return RateEntry{QString(), QString(), buy, sell};
}

// A full record as the rate service makes it, minus the keys in `without`.
RatesRecord sample_rates(const QStringList& without = {}, double shift = 0.0) {
    // The numbers are sell prices. Twelve of the fourteen keys become tiles; USD and EUR are there
    // to show that they reach the pages without getting a tile.
    const QList<std::pair<QString, double>> keys = {
        {"HAS", 2950.45},     {"USD", 34.15},         {"EUR", 36.9},          {"CEYREK_YENI", 4850},
        {"YARIM_YENI", 9700}, {"TAM_YENI", 19400},    {"CEYREK_ESKI", 4800},  {"YARIM_ESKI", 9600},
        {"TAM_ESKI", 19200},  {"GREMSE_YENI", 48500}, {"GREMSE_ESKI", 48000}, {"22_AYAR", 2710.5},
        {"14_AYAR", 1700.25}, {"ONS", 1234567.891},
    };
    RatesRecord r;
    // Buy is always 10 below sell, and shift moves both: HAS gives 2940.45 and 2950.45, and with a
    // shift of 100 it gives 3040.45 and 3050.45.
    for (const auto& [k, v] : keys)
        if (!without.contains(k)) r.insert(k, entry(v - 10 + shift, v + shift));
    return r;
}

// Counts in the server's own output, so it tells how many requests arrived, not how many the
// window tried to send. The count covers the whole life of the process.
int rates_requests(const testsupport::VendorProcess& vendor) {
    return vendor.output().count(QStringLiteral("/api_rates.php"));
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    // QTest runs this once before the tests and cleanup() after each test or data row. A slot
    // ending in _data supplies the rows for the slot of the same name.
    void initTestCase();
    void cleanup();

    void no_user_info_defaults();
    void roles_data();
    void roles();
    void admin_navigation_reaches_every_page();
    void nav_click_reloads_staff_page();

    void press_starts_data();
    void press_starts();
    void right_edge_drag_adds_exactly_100px();
    void resize_below_minimum_is_not_applied();
    void title_drag_moves_window();
    void fits_small_screens_data();
    void fits_small_screens();
    void sidebar_width_follows_window_data();
    void sidebar_width_follows_window();

    void first_record_without_ons_makes_twelve_tiles();
    void empty_record_warns_and_keeps_prices();
    void next_record_hides_warning();
    void board_on_its_own_passes_on_records_with_rates();
    void tile_titles_follow_every_record_data();
    void tile_titles_follow_every_record();
    void tile_fonts_follow_height_data();
    void tile_fonts_follow_height();

    void wide_price_shrinks_to_stay_whole();
    void first_fetch_at_construction_only_without_initial_rates();
    void slow_fetch_drops_next_tick();
    void closing_during_fetch_is_safe();
    void close_buttons_close_window_data();
    void close_buttons_close_window();

private:
    // The defaults give a window without a login but with a full record. Since initial rates are
    // present, the window does not start a fetch while it is being built.
    std::unique_ptr<MainWindow> make_window(const UserInfo& info = {},
                                            const RatesRecord& rates = sample_rates(),
                                            const QString& url = DEAD_URL);
    // A member, so the directory and the database file in it last for the whole run.
    QTemporaryDir dir_;
    // Boxes shown during the current test, each as title, a bar and message.
    QStringList boxes_;
};

// The order matters: schema::init_db() takes no argument and works on the database that db_manager
// was just given. Both come before any window, because the pages use the shared session.
void TestMainWindow::initTestCase() {
    QVERIFY(dir_.isValid());
    db_manager.init_db(QStringLiteral("sqlite:///") + dir_.filePath(QStringLiteral("mw.db")));
    schema::init_db();
    // A box raised by a page gets its first button as the answer, so no test waits for a user.
    // value(0) also copes with an empty button list, where indexing would not.
    CustomMessageBox::set_answerer([this](CustomMessageBox& box) -> std::optional<QString> {
        boxes_ << box.title() + QStringLiteral("|") + box.message();
        return box.buttons().value(0);
    });
}

// Without this, a box from an earlier test would fail the check in nav_click_reloads_staff_page()
// that no box was shown.
void TestMainWindow::cleanup() {
    boxes_.clear();
}

// The caller owns the window, which is destroyed when the test returns, also on a failed check.
// Positions used by the mouse tests, such as x = 1362 for the right edge, rely on the size set
// here.
std::unique_ptr<MainWindow>
TestMainWindow::make_window(const UserInfo& info, const RatesRecord& rates, const QString& url) {
    // No parent, so the unique_ptr is the only owner.
    auto w = std::make_unique<MainWindow>(info, rates, nullptr, url);
    // Tests drive the ticks themselves.
    w->timer()->stop();
    // The window as it opens on a 1366 × 768 screen, whatever the test platform's screen is.
    w->resize(1366, 768);
    return w;
}

// Returns the texts from left to right, as a user reads them, not in the order of the button
// group. The x positions mean something only after the layout has run, so callers show the window
// first.
static QStringList visible_nav_texts(MainWindow& w) {
    QStringList out;
    QList<QAbstractButton*> buttons = w.btn_group()->buttons();
    std::sort(buttons.begin(), buttons.end(),
              [&](QAbstractButton* a, QAbstractButton* b) { return a->x() < b->x(); });
    // isHidden() asks whether the button itself was hidden, so the result does not depend on
    // whether the window is on screen yet.
    for (QAbstractButton* b : buttons)
        if (!b->isHidden()) out << b->text();
    return out;
}

// An empty UserInfo gives shop 1, the default title and the sales page alone.
void TestMainWindow::no_user_info_defaults() {
    auto w = make_window();
    w->show();
    QCOMPARE(w->current_shop_id(), 1);
    QVERIFY(w->title_label()->text().contains(QStringLiteral("Velmora Kuyumculuk")));
    QVERIFY(w->title_label()->text().contains(QStringLiteral("— VELMORA")));
    QCOMPARE(visible_nav_texts(*w), QStringList{QStringLiteral("SATIŞ / POS")});
    // All five pages exist whatever the role is; the role decides which buttons show and which
    // pages can be opened.
    QCOMPARE(w->stack()->count(), 5);
    QCOMPARE(w->stack()->currentIndex(), 0);
    QVERIFY(w->staff_window()->user_info().empty());
    QVERIFY(!w->staff_window()->has_credentials());
    QVERIFY(w->windowFlags() & Qt::FramelessWindowHint);
    // Unresized, the window takes the size the screen allows, centred on it.
    MainWindow fresh({}, sample_rates(), nullptr, DEAD_URL);
    fresh.timer()->stop();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // Built directly above because make_window() would overwrite the opening size. The expected
    // rectangle comes from the screen at hand, so the check does not depend on the test platform.
    const QRect expected = window_rules::initial_geometry(available);
    QCOMPARE(fresh.geometry(), expected);
    // boundedTo() takes the smaller value of each dimension: an available area of 1280 × 1000
    // gives 1280 × 768.
    QCOMPARE(expected.size(), QSize(1366, 768).boundedTo(available.size()));
}

// The button lists are in screen order, which is what visible_nav_texts() returns.
void TestMainWindow::roles_data() {
    QTest::addColumn<QString>("role");
    QTest::addColumn<QStringList>("buttons");
    QTest::newRow("admin") << "admin"
                           << QStringList{"SATIŞ / POS", "STOK YÖNETİMİ", "RAPORLAR",
                                          "PERSONEL YÖNETİMİ", "MÜŞTERİ / CARİ"};
    QTest::newRow("manager") << "manager" << QStringList{"SATIŞ / POS"};
    QTest::newRow("staff") << "staff" << QStringList{"SATIŞ / POS"};
}

// Checks a role from three sides: the buttons shown, the shop handed to the pages, and the pages
// that open when the hidden buttons are bypassed.
void TestMainWindow::roles() {
    QFETCH(QString, role);
    QFETCH(QStringList, buttons);
    UserInfo info;
    info.role = role;
    info.username = QStringLiteral("magaza.ali");
    info.shop_id = 7;
    // The title label shows rich text, so the angle brackets in a shop name must arrive escaped or
    // they would be taken for a tag.
    info.shop_name = QStringLiteral("Altın <Saray>");
    auto w = make_window(info);
    // Only an administrator's staff page keeps the login's secret.
    w->set_staff_credentials({QStringLiteral("magaza.ali"), QStringLiteral("pw")});
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QCOMPARE(visible_nav_texts(*w), buttons);
    QCOMPARE(w->current_shop_id(), 7);
    // The pages work for the login's shop through the window's session.
    QCOMPARE(SessionLocal().shop_id(), 7);
    QCOMPARE(w->stock_window()->current_shop_id(), 7);
    QCOMPARE(w->reports_window()->current_shop_id(), 7);
    QCOMPARE(w->customer_window()->current_shop_id(), 7);
    QVERIFY(w->title_label()->text().contains(QStringLiteral("Altın &lt;Saray&gt;")));
    QCOMPARE(w->staff_window()->user_info(), info);
    QCOMPARE(w->staff_window()->has_credentials(), role == QLatin1String("admin"));
    // Even driven directly, the other pages stay out of reach for other roles.
    const bool admin = role == QLatin1String("admin");
    // Calls the slot itself, since a click could not reach a button that is hidden for this role.
    // Button ids equal page indexes: 1 is the stock page and 3 the staff page.
    w->on_nav_clicked(w->btn_group()->button(1));
    QCOMPARE(w->stack()->currentIndex(), admin ? 1 : 0);
    w->open_staff_manager();
    QCOMPARE(w->stack()->currentIndex(), admin ? 3 : 0);
    // For an administrator the staff page has a request under way, and its list is enabled again
    // when that ends. Waiting keeps the request from outliving the test.
    QTRY_VERIFY_WITH_TIMEOUT(w->staff_window()->staff_list()->isEnabled(), testsupport::WAIT_MS);
}

// Goes through the buttons by real clicks, then through open_staff_manager(), which must lead to
// the same page and the same checked button.
void TestMainWindow::admin_navigation_reaches_every_page() {
    auto w = make_window(UserInfo{.role = "admin"});
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // Page 0 is the one shown at the start, so it is visited after others; otherwise its click
    // would prove nothing.
    for (int id : {1, 2, 4, 0, 3}) {
        QAbstractButton* b = w->btn_group()->button(id);
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(w->stack()->currentIndex(), id);
        QVERIFY(b->isChecked());
    }
    const QList<QWidget*> pages = {w->pos_window(), w->stock_window(), w->reports_window(),
                                   w->staff_window(), w->customer_window()};
    // A page may sit in the stack directly or inside a wrapper such as a scroll area, so being an
    // ancestor of the page is accepted too. The order of the list above is the order of the stack.
    for (int i = 0; i < pages.size(); ++i)
        QVERIFY(w->stack()->widget(i) == pages.at(i) ||
                w->stack()->widget(i)->isAncestorOf(pages.at(i)));
    // Leaves page 3 first, so that open_staff_manager() has to change both the page and the
    // checked button.
    QTest::mouseClick(w->btn_group()->button(0), Qt::LeftButton);
    w->open_staff_manager();
    QCOMPARE(w->stack()->currentIndex(), 3);
    QVERIFY(w->btn_group()->button(3)->isChecked());
    // Let the staff page's list request (against nothing) come back.
    QTRY_VERIFY_WITH_TIMEOUT(w->staff_window()->staff_list()->isEnabled(), testsupport::WAIT_MS);
}

// Uses a real server process, because the test counts the list requests that arrive there.
void TestMainWindow::nav_click_reloads_staff_page() {
    testsupport::VendorProcess vendor;
    const int shop =
        vendor.add_shop("Merkez", "127.0.0.1", 3306, "u", "dbpass", "jewelry_db", "magaza");
    QVERIFY(shop > 0);
    QVERIFY(vendor.add_user(shop, "magaza.admin", "Ali Veli", "admin", "secret"));
    QVERIFY(vendor.add_user(shop, "magaza.kasa1", "Ayşe Kaya", "staff", "k1"));
    QVERIFY2(vendor.start(), qPrintable(vendor.last_error()));

    auto w = make_window(UserInfo{.username = "magaza.admin", .role = "admin"}, sample_rates(),
                         vendor.base_url());
    // The staff page needs the login's name and password for its own requests, so they are set
    // before the first click.
    w->set_staff_credentials({QStringLiteral("magaza.admin"), QStringLiteral("secret")});
    w->show();
    QListWidget* list = w->staff_window()->staff_list();
    // The second round starts on the staff page, so it fails if a click on the current page is
    // ignored.
    for (int round = 1; round <= 2; ++round) {
        // Every click reloads, also on the page already shown.
        QTest::mouseClick(w->btn_group()->button(3), Qt::LeftButton);
        QCOMPARE(w->stack()->currentIndex(), 3);
        // Straight after the click the old rows are gone and one placeholder stands in their
        // place. In round two this also shows that the two rows from round one were cleared.
        QCOMPARE(list->count(), 1);
        QCOMPARE(list->item(0)->text(), QStringLiteral("Yükleniyor..."));
        QTRY_VERIFY_WITH_TIMEOUT(list->isEnabled(), testsupport::WAIT_MS);
        // Both accounts of the shop are listed, the administrator's own included.
        QCOMPARE(list->count(), 2);
        // The output is cumulative, so the count must equal the round: 1, then 2. It is waited for
        // because the server's output may reach the test later than the reply reaches the window.
        QTRY_COMPARE_WITH_TIMEOUT(vendor.output().count(QStringLiteral("action=list")), round,
                                  testsupport::WAIT_MS);
    }
    // A failed request would have reported itself in a box.
    QVERIFY2(boxes_.isEmpty(), qPrintable(boxes_.join('\n')));
}

// Positions are in a window of 1366 × 768: (1362, 400) is 4 px from the right side, and (1364,
// 766) is 2 px from both the right side and the bottom. A row with no edge and moves false expects
// the press to start nothing.
void TestMainWindow::press_starts_data() {
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<bool>("maximized");
    QTest::addColumn<Qt::Edges>("edge");
    QTest::addColumn<bool>("moves");
    QTest::newRow("top-left corner")
        << QPoint(3, 3) << false << (Qt::TopEdge | Qt::LeftEdge) << false;
    QTest::newRow("top band") << QPoint(100, 3) << false << Qt::Edges(Qt::TopEdge) << false;
    QTest::newRow("title bar") << QPoint(100, 20) << false << Qt::Edges() << true;
    QTest::newRow("below the drag band") << QPoint(100, 46) << false << Qt::Edges() << false;
    QTest::newRow("right edge") << QPoint(1362, 400) << false << Qt::Edges(Qt::RightEdge) << false;
    QTest::newRow("bottom-right") << QPoint(1364, 766) << false << (Qt::BottomEdge | Qt::RightEdge)
                                  << false;
    // The same point as the first row: maximised, the window has no edges to resize by, so the
    // press counts as one on the title bar.
    QTest::newRow("maximised corner moves") << QPoint(3, 3) << true << Qt::Edges() << true;
}

// Follows one press through its whole life: what it starts, what the release resets, and that the
// right button at the same point starts neither action.
void TestMainWindow::press_starts() {
    QFETCH(QPoint, pos);
    QFETCH(bool, maximized);
    QFETCH(Qt::Edges, edge);
    QFETCH(bool, moves);
    auto w = make_window();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // Needs its own wait, since the window system may maximise the window some time after the
    // call.
    if (maximized) {
        w->showMaximized();
        QTRY_VERIFY_WITH_TIMEOUT(w->isMaximized(), testsupport::WAIT_MS);
        // The band test must not depend on what size the platform gives a maximised window.
        QCOMPARE(w->get_resize_edge(QPoint(w->width() - 2, w->height() / 2)), Qt::Edges());
    }
    QCOMPARE(w->get_resize_edge(pos), edge);

    // Sent straight to the window and handled before sendEvent() returns, so the state can be read
    // on the next line. The global position is given as well because moves are measured in screen
    // coordinates.
    QMouseEvent press(QEvent::MouseButtonPress, pos, w->mapToGlobal(pos), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.get(), &press);
    // An edge always means resizing, and any set flag turns bool(edge) true. The rows never
    // combine an edge with moves, so the two actions exclude each other.
    QCOMPARE(w->is_resizing(), bool(edge));
    QCOMPARE(w->resize_edge(), edge);
    QCOMPARE(w->is_dragging(), moves);

    // In a release event the released button is named as the cause but is no longer among the held
    // ones, hence NoButton.
    QMouseEvent release(QEvent::MouseButtonRelease, pos, w->mapToGlobal(pos), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w.get(), &release);
    QVERIFY(!w->is_resizing());
    QVERIFY(!w->is_dragging());
    // The edge must be cleared too, or the next move could still be taken for a resize.
    QCOMPARE(w->resize_edge(), Qt::Edges());
    QCOMPARE(w->cursor().shape(), Qt::ArrowCursor);

    // The right button starts nothing.
    QMouseEvent right(QEvent::MouseButtonPress, pos, w->mapToGlobal(pos), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(w.get(), &right);
    QVERIFY(!w->is_resizing());
    QVERIFY(!w->is_dragging());
}

// Drags the right edge in several steps and expects the last distance, not the sum of the steps.
void TestMainWindow::right_edge_drag_adds_exactly_100px() {
    auto w = make_window();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    const QRect before = w->geometry();
    const QPoint start(1362, 400);
    QTest::mousePress(w.get(), Qt::LeftButton, {}, start);
    QVERIFY(w->is_resizing());
    // Several steps, each measured from the press, as a real drag delivers them.
    for (int dx : {10, 40, 75, 100})
        QTest::mouseMove(w.get(), start + QPoint(dx, 0));
    // Local coordinates stay valid: the left side did not move.
    QTest::mouseRelease(w.get(), Qt::LeftButton, {}, start + QPoint(100, 0));
    // Only the right side moves: 1366 + 100 = 1466. If each step were added to the one before, the
    // window would have grown by 10 + 40 + 75 + 100 = 225 px.
    QCOMPARE(w->geometry(), before.adjusted(0, 0, 100, 0));
    QCOMPARE(w->width(), 1466);
    QVERIFY(!w->is_resizing());
}

// Drags the left edge, the harder side: the window's position and width change together while the
// right side has to stay put.
void TestMainWindow::resize_below_minimum_is_not_applied() {
    auto w = make_window();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // An explicit minimum keeps the numbers below independent of what the layout would ask for.
    w->setMinimumSize(900, 500);
    const QRect before = w->geometry();
    const QPoint start(3, 400); // left edge
    // Fixed at the moment of the press. The window moves under the cursor during this drag, so
    // local coordinates would shift; the events below therefore differ in their global position
    // alone.
    const QPoint global = w->mapToGlobal(start);
    QMouseEvent press(QEvent::MouseButtonPress, start, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w.get(), &press);
    QCOMPARE(w->resize_edge(), Qt::Edges(Qt::LeftEdge));

    // 300 px to the right: 1066 wide, applied.
    QMouseEvent step(QEvent::MouseMove, start, global + QPoint(300, 0), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.get(), &step);
    // The left side moves by 300 and the right side stays: 1366 − 300 = 1066.
    QCOMPARE(w->geometry(), before.adjusted(300, 0, 0, 0));
    // 500 px: 866 wide is below the minimum; the window stays at the last applied step.
    QMouseEvent too_far(QEvent::MouseMove, start, global + QPoint(500, 0), Qt::NoButton,
                        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.get(), &too_far);
    QCOMPARE(w->geometry(), before.adjusted(300, 0, 0, 0));
    // Exactly the minimum is allowed.
    QMouseEvent exact(QEvent::MouseMove, start, global + QPoint(466, 0), Qt::NoButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.get(), &exact);
    // 1366 − 466 = 900, so the limit itself still counts as allowed. It also shows that the
    // refused step did not end the drag.
    QCOMPARE(w->width(), 900);
    QCOMPARE(w->geometry().right(), before.right());
}

// Presses inside the title bar, away from the edges, and moves the window up to the point where a
// second button is held.
void TestMainWindow::title_drag_moves_window() {
    auto w = make_window();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    const QPoint origin = w->pos();
    const QPoint start(300, 20);
    const QPoint global = w->mapToGlobal(start);
    QMouseEvent press(QEvent::MouseButtonPress, start, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w.get(), &press);
    QVERIFY(w->is_dragging());
    // Moves left and down at once, so a swapped axis or a lost sign would show.
    QMouseEvent move(QEvent::MouseMove, start, global + QPoint(-30, 45), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.get(), &move);
    QCOMPARE(w->pos(), origin + QPoint(-30, 45));
    // A move with another button held as well does not drag.
    QMouseEvent chord(QEvent::MouseMove, start, global + QPoint(50, 50), Qt::NoButton,
                      Qt::LeftButton | Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(w.get(), &chord);
    // Had the chord been followed, the window would now be at origin + (50, 50).
    QCOMPARE(w->pos(), origin + QPoint(-30, 45));
    // A drag by the title bar changes the position only.
    QCOMPARE(w->size(), QSize(1366, 768));
}

// Each size is tried in both modes. Spacing tells which layout is expected: 2 is the compact one
// and 10 the roomy one. A price of 0 leaves the cart empty.
void TestMainWindow::fits_small_screens_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<double>("price");
    QTest::addColumn<int>("spacing");
    QTest::addColumn<QString>("total_text");
    // The rows with 1234567.89 are there for the width of the total, which has to fit beside the
    // buttons even in a window 1024 px wide.
    for (const char* mode : {"SALE", "PURCHASE"}) {
        QTest::addRow("1024x580 %s", mode) << QSize(1024, 580) << mode << 0.0 << 2 << "0.00 TL";
        QTest::addRow("1024x600 %s, long total", mode)
            << QSize(1024, 600) << mode << 1234567.89 << 2 << "1,234,567.89 TL";
        QTest::addRow("1280x720 %s", mode)
            << QSize(1280, 720) << mode << 52836.0 << 2 << "52,836.00 TL";
        QTest::addRow("1366x768 %s, long total", mode)
            << QSize(1366, 768) << mode << 1234567.89 << 10 << "1,234,567.89 TL";
    }
}

// The window shrinks to a small laptop screen; the counter then takes its compact layout, and
// nothing of the counter or the navigation is cut off or drawn over another part.
void TestMainWindow::fits_small_screens() {
    QFETCH(QSize, size);
    QFETCH(QString, mode);
    QFETCH(double, price);
    QFETCH(int, spacing);
    QFETCH(QString, total_text);
    // Sizes as the program shows them: with the application's theme.
    qApp->setStyleSheet(WHITE_GOLD_THEME);
    // A failed check returns from the function at once, so the theme is removed by a guard; left
    // in place, it would change the sizes in later tests.
    const auto unthemed = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    auto w = make_window(UserInfo{.role = "admin"});
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // The minimum size settles only after the layout has run with the theme. Resizing before that
    // could leave the window held at a larger minimum.
    QTRY_VERIFY2_WITH_TIMEOUT(
        w->minimumWidth() <= 1024 && w->minimumHeight() <= 600,
        qPrintable(QStringLiteral("%1x%2").arg(w->minimumWidth()).arg(w->minimumHeight())),
        testsupport::WAIT_MS);
    POSWindow* page = w->pos_window();
    // The mode is dereferenced without a check, which the rows allow because they use SALE and
    // PURCHASE alone.
    page->set_mode(*transaction_mode_from_text(mode));
    if (price > 0) {
        // A product made in memory with just the fields filled here. One piece at the given price
        // makes the total equal to the price: 52836.0 shows as 52,836.00 TL.
        Product piece;
        piece.barcode = QStringLiteral("BIL-1");
        piece.name = QStringLiteral("Burma Bilezik");
        piece.category = QStringLiteral("Bilezik");
        page->add_to_cart(piece, price, 1);
    }
    // Resized after the cart is filled, so the layout has to make room for the long total as well.
    w->resize(size);
    QTRY_COMPARE_WITH_TIMEOUT(w->size(), size, testsupport::WAIT_MS);
    // The spacing shows that the page has changed its layout; the geometry below is meaningless
    // before that.
    QTRY_COMPARE_WITH_TIMEOUT(page->layout()->spacing(), spacing, testsupport::WAIT_MS);
    // Settled: the page holds at least what its layout needs.
    QTRY_VERIFY_WITH_TIMEOUT(page->layout()->minimumSize().height() <= page->height(),
                             testsupport::WAIT_MS);
    QTRY_VERIFY_WITH_TIMEOUT(page->layout()->minimumSize().width() <= page->width(),
                             testsupport::WAIT_MS);

    const QRect page_rect = page->rect();
    QList<QWidget*> parts;
    // All buttons at any depth are included, so a button added to this page later is checked
    // without a change here. A button that is hidden on purpose would fail.
    for (QPushButton* b : page->findChildren<QPushButton*>())
        parts << b;
    parts << page->barcode_input() << page->grand_total_label() << page->cart_table()
          << page->qty_display();
    for (QWidget* part : parts) {
        QVERIFY2(part->isVisible(), qPrintable(part->objectName()));
        // The parts sit in nested containers, so their positions are brought into the page's
        // coordinates before they are compared.
        const QRect r(part->mapTo(page, QPoint(0, 0)), part->size());
        QVERIFY2(page_rect.contains(r), qPrintable(QStringLiteral("%1 at %2,%3 %4x%5")
                                                       .arg(part->metaObject()->className())
                                                       .arg(r.x())
                                                       .arg(r.y())
                                                       .arg(r.width())
                                                       .arg(r.height())));
        // Never squeezed below what the widget needs to show itself.
        QTRY_VERIFY2_WITH_TIMEOUT(part->height() >= part->minimumSizeHint().height(),
                                  qPrintable(QStringLiteral("%1 %2 high, needs %3")
                                                 .arg(part->metaObject()->className())
                                                 .arg(part->height())
                                                 .arg(part->minimumSizeHint().height())),
                                  testsupport::WAIT_MS);
    }
    // The total shows whole and beside, not under, the buttons.
    QLabel* total = page->grand_total_label();
    QTRY_VERIFY2_WITH_TIMEOUT(
        total->width() >= total->sizeHint().width(),
        qPrintable(QStringLiteral("%1 < %2").arg(total->width()).arg(total->sizeHint().width())),
        testsupport::WAIT_MS);
    QCOMPARE(total->text(), total_text);
    // Both rectangles are taken in the page's coordinates. Touching sides are fine; a shared pixel
    // is not.
    for (QPushButton* b : {page->checkout_button(), page->clear_button()}) {
        QTRY_VERIFY_WITH_TIMEOUT(b->width() >= b->sizeHint().width(), testsupport::WAIT_MS);
        const QRect br(b->mapTo(page, QPoint(0, 0)), b->size());
        const QRect tr(total->mapTo(page, QPoint(0, 0)), total->size());
        QVERIFY(!br.intersects(tr));
    }
    // Every navigation button shows its whole text inside the window.
    for (QAbstractButton* b : w->btn_group()->buttons()) {
        const QRect r(b->mapTo(w.get(), QPoint(0, 0)), b->size());
        QVERIFY(w->rect().contains(r));
        // Measures the text in the button's own font, since the theme can change that font.
        QVERIFY2(b->fontMetrics().horizontalAdvance(b->text()) <= b->width(),
                 qPrintable(b->text()));
    }
    // Applies to the rows of 1366 × 768 alone. In the compact layout the mode buttons and the
    // table may be lower than this.
    if (spacing == 10) {
        QCOMPARE(page->sale_mode_button()->height(), 60);
        QVERIFY(page->cart_table()->height() >= 150);
    }
}

// The rows stand on both sides of each limit: above 1000 px the sidebar gets 340, from 601 to 1000
// it gets 240, and at 600 or less it gets 180.
void TestMainWindow::sidebar_width_follows_window_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("sidebar");
    QTest::newRow("1001") << 1001 << 340;
    QTest::newRow("1000") << 1000 << 240;
    QTest::newRow("601") << 601 << 240;
    QTest::newRow("600") << 600 << 180;
}

void TestMainWindow::sidebar_width_follows_window() {
    QFETCH(int, width);
    QFETCH(int, sidebar);
    auto w = make_window();
    // An explicit minimum keeps the layout from holding the window wider than the row asks.
    w->setMinimumSize(100, 100);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // Known starting point: at 1366 px the sidebar is in its widest step.
    QCOMPARE(w->sidebar()->width(), 340);
    w->resize(width, 768);
    QTRY_COMPARE_WITH_TIMEOUT(w->width(), width, testsupport::WAIT_MS);
    // Equal minimum and maximum make the width fixed. The limits are compared rather than the
    // width itself, which follows them only at the next layout pass.
    QCOMPARE(w->sidebar()->minimumWidth(), sidebar);
    QCOMPARE(w->sidebar()->maximumWidth(), sidebar);
}

// Hands a record without ONS to a window that has no tiles yet. The set and order of the tiles are
// fixed, so the missing key still gets a tile.
void TestMainWindow::first_record_without_ons_makes_twelve_tiles() {
    // Grouping must not follow the locale.
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    // The second {} is an empty record, not the default argument, which would be a full one. Only
    // without rates does the window start with no tiles.
    auto w = make_window({}, {});
    w->on_rates_updated(sample_rates({"ONS"}));
    // Restored before the first check, because a failed check would leave the function with the
    // Turkish locale still set.
    QLocale::setDefault(QLocale::c());

    QCOMPARE(w->rate_widget_count(), 12);
    // The tiles fill two columns row by row in this order, whatever the order of the keys in the
    // record is.
    const QStringList order = {"HAS",         "ONS",         "22_AYAR",     "CEYREK_YENI",
                               "CEYREK_ESKI", "YARIM_YENI",  "YARIM_ESKI",  "TAM_YENI",
                               "TAM_ESKI",    "GREMSE_YENI", "GREMSE_ESKI", "14_AYAR"};
    QCOMPARE(w->current_rate_keys(), order);
    // The grid is reached through a tile's parent, so the test needs no accessor for it.
    auto* grid = qobject_cast<QGridLayout*>(w->rate_widget("HAS")->parentWidget()->layout());
    QVERIFY(grid);
    for (int i = 0; i < order.size(); ++i) {
        RateWidget* tile = w->rate_widget(order.at(i));
        QVERIFY2(tile, qPrintable(order.at(i)));
        // Row and column start at -1 so that a lookup that fills nothing in cannot pass for
        // position 0, 0.
        int row = -1, col = -1, rs = 0, cs = 0;
        grid->getItemPosition(grid->indexOf(tile), &row, &col, &rs, &cs);
        // For example CEYREK_YENI has index 3 and so sits in row 1, column 1.
        QCOMPARE(row, i / 2);
        QCOMPARE(col, i % 2);
        QCOMPARE(tile->lbl_name()->text(), order.at(i));
    }
    QVERIFY(!w->rate_widget("USD"));
    QVERIFY(!w->rate_widget("EUR"));
    // A key that the first record lacks shows as zero until a record brings it.
    QCOMPARE(w->rate_widget("ONS")->lbl_sell()->text(), QStringLiteral("0.00"));
    QCOMPARE(w->rate_widget("ONS")->lbl_buy()->text(), QStringLiteral("Alış: 0.00"));
    // Comma for thousands and point for decimals although the locale was Turkish, which would swap
    // them. Buy is 2950.45 − 10 = 2940.45.
    QCOMPARE(w->rate_widget("HAS")->lbl_sell()->text(), QStringLiteral("2,950.45"));
    QCOMPARE(w->rate_widget("HAS")->lbl_buy()->text(), QStringLiteral("Alış: 2,940.45"));
    QCOMPARE(w->rate_widget("GREMSE_YENI")->lbl_sell()->text(), QStringLiteral("48,500.00"));
    QVERIFY(w->lbl_loading()->isHidden());

    // The pages get the whole record, USD and EUR included.
    QCOMPARE(w->pos_window()->current_rates(), sample_rates({"ONS"}));
    QCOMPARE(w->stock_window()->current_rates(), sample_rates({"ONS"}));
    QVERIFY(w->pos_window()->current_rates().contains("USD"));

    // A later record brings ONS: a million and more with two group commas, rounded.
    w->on_rates_updated(sample_rates());
    QCOMPARE(w->rate_widget_count(), 12);
    // 1234567.891 is rounded to two decimals.
    QCOMPARE(w->rate_widget("ONS")->lbl_sell()->text(), QStringLiteral("1,234,567.89"));
    QCOMPARE(w->rate_widget("ONS")->lbl_name()->text(), QStringLiteral("ONS"));
}

// An empty record stands for a failed fetch. It must bring up the warning without wiping the last
// good prices from the tiles or the pages.
void TestMainWindow::empty_record_warns_and_keeps_prices() {
    auto w = make_window({}, sample_rates());
    w->show();
    const RatesRecord before = w->pos_window()->current_rates();
    QCOMPARE(w->stock_window()->current_rates(), before);
    w->on_rates_updated(RatesRecord{});
    QVERIFY(!w->lbl_loading()->isHidden());
    QCOMPARE(w->lbl_loading()->text(), QString::fromUtf8("\u26A0\uFE0F Canlı fiyatlar alınamıyor.\n"
                                                         "Sunucuyu kontrol edin (api_rates.php)"));
    QCOMPARE(w->rate_widget_count(), 12);
    QCOMPARE(w->rate_widget("HAS")->lbl_sell()->text(), QStringLiteral("2,950.45"));
    // The pages are not given the empty record, so they go on working with the last good rates.
    QCOMPARE(w->pos_window()->current_rates(), before);
    QCOMPARE(w->stock_window()->current_rates(), before);
    // The warning sits above the tiles.
    QLayout* side = w->sidebar()->layout();
    QVERIFY(side->indexOf(w->lbl_loading()) >= 0);
    QVERIFY(side->indexOf(w->lbl_loading()) < side->indexOf(w->rate_widget("HAS")->parentWidget()));
}

// The warning goes away with the first record that has rates, even when that record is incomplete.
void TestMainWindow::next_record_hides_warning() {
    auto w = make_window({}, sample_rates());
    w->on_rates_updated(RatesRecord{});
    QVERIFY(!w->lbl_loading()->isHidden());
    // A record without HAS: that tile keeps its last prices, the rest move.
    const RatesRecord next = sample_rates({"HAS"}, 100.0);
    w->on_rates_updated(next);
    QVERIFY(w->lbl_loading()->isHidden());
    QCOMPARE(w->rate_widget("HAS")->lbl_sell()->text(), QStringLiteral("2,950.45"));
    // 2710.5 + 100 = 2810.50, so this tile did take the new record.
    QCOMPARE(w->rate_widget("22_AYAR")->lbl_sell()->text(), QStringLiteral("2,810.50"));
    // Tiles and pages differ here: a tile keeps its old price when its key is missing, while the
    // pages take the new record as a whole and so have no HAS any more.
    QCOMPARE(w->pos_window()->current_rates(), next);
    QCOMPARE(w->stock_window()->current_rates(), next);
}

// Uses the board without a main window. It starts neither its timer nor a fetch by itself,
// although it was given no rates.
void TestMainWindow::board_on_its_own_passes_on_records_with_rates() {
    RateBoard board(DEAD_URL);
    QSignalSpy passed(&board, &RateBoard::rates_updated);
    QVERIFY(!board.timer()->isActive());
    QVERIFY(!board.worker());

    // An empty record stops at the board: it shows the warning but sends no signal.
    board.on_rates_updated(RatesRecord{});
    QCOMPARE(passed.count(), 0);
    QVERIFY(!board.lbl_loading()->isHidden());

    // Passed on before the tiles show it, so a listener sees the tiles not made yet.
    int tiles_seen = -1;
    // tiles_seen starts at -1 to tell a listener that never ran from one that saw no tiles. The
    // board is also the context object, so the connection ends with it.
    connect(&board, &RateBoard::rates_updated, &board,
            [&] { tiles_seen = board.rate_widget_count(); });
    board.on_rates_updated(sample_rates());
    QCOMPARE(passed.count(), 1);
    // The first argument of the first signal, which must be the record as it came in.
    QCOMPARE(passed.at(0).at(0).value<RatesRecord>(), sample_rates());
    QCOMPARE(tiles_seen, 0);
    QCOMPARE(board.rate_widget_count(), 12);
    QVERIFY(board.lbl_loading()->isHidden());
}

// Each row gives the name in two successive records and the title expected after each. An empty
// name and one of spaces both count as no name.
void TestMainWindow::tile_titles_follow_every_record_data() {
    QTest::addColumn<QString>("first_name");
    QTest::addColumn<QString>("first_title");
    QTest::addColumn<QString>("next_name");
    QTest::addColumn<QString>("next_title");
    QTest::newRow("names arrive later") << ""
                                        << "CEYREK_YENI"
                                        << "Yeni Çeyrek"
                                        << "Yeni Çeyrek";
    QTest::newRow("named from the start") << "Yeni Çeyrek"
                                          << "Yeni Çeyrek"
                                          << "Yeni Çeyrek"
                                          << "Yeni Çeyrek";
    QTest::newRow("renamed") << "Çeyrek"
                             << "Çeyrek"
                             << "Yeni Çeyrek"
                             << "Yeni Çeyrek";
    // A title is not remembered: once the name is gone, the tile goes back to its key.
    QTest::newRow("name dropped") << "Yeni Çeyrek"
                                  << "Yeni Çeyrek"
                                  << ""
                                  << "CEYREK_YENI";
    QTest::newRow("blank name") << "  "
                                << "CEYREK_YENI"
                                << ""
                                << "CEYREK_YENI";
}

// A tile's title is the entry's name, or the key without one, at every record.
void TestMainWindow::tile_titles_follow_every_record() {
    QFETCH(QString, first_name);
    QFETCH(QString, first_title);
    QFETCH(QString, next_name);
    QFETCH(QString, next_title);
    // Starts without tiles, so the first record creates the tile and the second one updates it;
    // the two paths have to agree on the title.
    auto w = make_window({}, {});
    RatesRecord first = sample_rates();
    // Replaces the unnamed entry that sample_rates() made for this key.
    first.insert("CEYREK_YENI", RateEntry{first_name, QString(), 4840, 4850});
    w->on_rates_updated(first);
    QCOMPARE(w->rate_widget("CEYREK_YENI")->lbl_name()->text(), first_title);
    RatesRecord next = sample_rates();
    // The prices rise by 1 as well, so the sell check below proves that the second record reached
    // the tile.
    next.insert("CEYREK_YENI", RateEntry{next_name, QString(), 4841, 4851});
    w->on_rates_updated(next);
    QCOMPARE(w->rate_widget("CEYREK_YENI")->lbl_name()->text(), next_title);
    QCOMPARE(w->rate_widget("CEYREK_YENI")->lbl_sell()->text(), QStringLiteral("4,851.00"));
    // A record without the key leaves the tile's title and prices as they were.
    w->on_rates_updated(sample_rates({"CEYREK_YENI"}));
    QCOMPARE(w->rate_widget("CEYREK_YENI")->lbl_name()->text(), next_title);
    QCOMPARE(w->rate_widget("CEYREK_YENI")->lbl_sell()->text(), QStringLiteral("4,851.00"));
}

// Point sizes expected for the title, the sell price and the buy price at a given tile height.
// They are whole numbers and shrink with the height.
void TestMainWindow::tile_fonts_follow_height_data() {
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("title");
    QTest::addColumn<int>("sell");
    QTest::addColumn<int>("buy");
    QTest::newRow("100") << 100 << 14 << 22 << 11;
    QTest::newRow("60") << 60 << 8 << 13 << 7;
}

// The price is short here, so the tile's height alone decides the font sizes.
void TestMainWindow::tile_fonts_follow_height() {
    QFETCH(int, height);
    QFETCH(int, title);
    QFETCH(int, sell);
    QFETCH(int, buy);
    // The application theme sets a font size on every widget; the tile's sizes must win.
    qApp->setStyleSheet(WHITE_GOLD_THEME);
    RateWidget tile("HAS", entry(1, 2));
    // Starting tall forces the fonts to be worked out again on the way down. Sizes that could only
    // grow would fail here.
    tile.resize(150, 300);
    tile.resize(150, height);
    tile.show();
    // Makes Qt apply the style sheets to the labels now; font() could otherwise still return the
    // size from before.
    for (QLabel* l : {tile.lbl_name(), tile.lbl_sell(), tile.lbl_buy()})
        l->ensurePolished();
    // Put back before the checks, since a failed check returns at once.
    qApp->setStyleSheet(QString());
    QCOMPARE(tile.lbl_name()->font().pointSize(), title);
    QCOMPARE(tile.lbl_sell()->font().pointSize(), sell);
    QCOMPARE(tile.lbl_buy()->font().pointSize(), buy);
    QVERIFY(tile.lbl_name()->font().bold());
    QVERIFY(tile.lbl_sell()->font().bold());
    QVERIFY(!tile.lbl_buy()->font().bold());
    QCOMPARE(tile.lbl_sell()->font().family(), QStringLiteral("Arial"));
}

// The counterpart of the height test: here the width is what limits the font.
void TestMainWindow::wide_price_shrinks_to_stay_whole() {
    qApp->setStyleSheet(WHITE_GOLD_THEME);
    // The text 1,234,567.89 is far too wide for a tile of 120 px at full size. By height alone,
    // where 100 px gives 22 points, the 110 px below would give about 24.
    RateWidget tile("CEYREK_YENI", entry(1234557.891, 1234567.891));
    tile.resize(120, 110);
    tile.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tile));
    for (QLabel* l : {tile.lbl_name(), tile.lbl_sell(), tile.lbl_buy()}) {
        l->ensurePolished();
        // Compares the drawn width of the text with the room inside the label's margins, using the
        // font that the tile finally chose.
        const int advance = QFontMetrics(l->font()).horizontalAdvance(l->text());
        QVERIFY2(advance <= l->contentsRect().width(),
                 qPrintable(QStringLiteral("%1: %2 > %3")
                                .arg(l->text())
                                .arg(advance)
                                .arg(l->contentsRect().width())));
    }
    // Shrunk below what the height alone would give.
    QVERIFY(tile.lbl_sell()->font().pointSize() < 24);
    qApp->setStyleSheet(QString());
}

// Compares a window that is given rates with one that is not. Only the second may ask the server
// while it is being built.
void TestMainWindow::first_fetch_at_construction_only_without_initial_rates() {
    testsupport::VendorProcess vendor;
    // The fixed seed is passed so that the server's made-up prices do not vary from run to run.
    QVERIFY2(vendor.start({"--seed", "3"}), qPrintable(vendor.last_error()));
    {
        // The block destroys this window before the next one is made, so the single request
        // counted below belongs to the second window.
        auto with = make_window({}, sample_rates(), vendor.base_url());
        QVERIFY(!with->worker());
        QCOMPARE(with->timer()->interval(), 5000);
    }
    // Not made by make_window(), which would stop the timer before the test could see it running.
    auto w = std::make_unique<MainWindow>(UserInfo{}, RatesRecord{}, nullptr, vendor.base_url());
    QVERIFY(w->timer()->isActive());
    // Stopped right after the check, or a tick after 5 s could add a second request.
    w->timer()->stop();
    QVERIFY(w->worker());
    // The tiles appear only once the worker's answer has been delivered, so they mark the end of
    // the fetch.
    QTRY_COMPARE_WITH_TIMEOUT(w->rate_widget_count(), 12, testsupport::WAIT_MS);
    QCOMPARE(rates_requests(vendor), 1);
    QVERIFY(w->pos_window()->current_rates().contains("HAS"));
    QVERIFY(w->lbl_loading()->isHidden());
    // The feed's entries carry names, and the tiles show them.
    QCOMPARE(w->rate_widget("HAS")->lbl_name()->text(), QStringLiteral("Has Altın"));
    QCOMPARE(w->rate_widget("CEYREK_YENI")->lbl_name()->text(), QStringLiteral("Yeni Çeyrek"));
    QCOMPARE(w->rate_widget("22_AYAR")->lbl_name()->text(), QStringLiteral("22 Ayar Bilezik"));
}

// Calls fetch_rates() by hand in place of timer ticks, and holds the server's answer to make the
// fetch last as long as the test needs.
void TestMainWindow::slow_fetch_drops_next_tick() {
    // Declared before the window and so destroyed after it: the server is still there while the
    // window waits for a running fetch.
    ScriptedHttpServer server;
    // The two raw strings join into one JSON body. Its prices are texts with a point for thousands
    // and a comma for decimals.
    server.respond(200, R"({"status": "success", "data": {"has_altin": {"alis": "2.950,45",)"
                        R"( "satis": "2.960,10"}}})");
    server.set_mode(ScriptedHttpServer::Mode::Hold);
    auto w = make_window({}, sample_rates(), server.base_url());

    w->fetch_rates();
    // A QPointer turns null when its object is deleted, so the test can wait for the worker's end
    // without touching a dead pointer.
    QPointer<RateWorker> first = w->worker();
    QVERIFY(first);
    // The request is out and its answer held back: the fetch is slow for as long as needed.
    QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 1, testsupport::WAIT_MS);
    QVERIFY(first->isRunning());
    w->fetch_rates(); // the tick 5 s after: dropped
    // Still the same worker, so the second call neither replaced nor restarted it.
    QCOMPARE(w->worker(), first.data());

    server.release();
    // Null means that the worker has finished and has been deleted.
    QTRY_VERIFY_WITH_TIMEOUT(!first, testsupport::WAIT_MS);
    // The dropped tick was not queued either: the end of the first fetch sent no second request.
    QCOMPARE(server.requests().size(), 1);

    // The tick after that starts the next fetch.
    w->fetch_rates();
    QVERIFY(w->worker());
    QVERIFY(w->worker() != first.data());
    QPointer<RateWorker> second = w->worker();
    QTRY_VERIFY_WITH_TIMEOUT(!second, testsupport::WAIT_MS);
    // One request for each fetch that really started, although fetch_rates() was called three
    // times.
    QCOMPARE(server.requests().size(), 2);
    QVERIFY(w->lbl_loading()->isHidden());
}

// Closes and then destroys the window while its worker still waits for the server.
void TestMainWindow::closing_during_fetch_is_safe() {
    ScriptedHttpServer server;
    server.set_mode(ScriptedHttpServer::Mode::Hold);
    auto w = make_window({}, sample_rates(), server.base_url());
    w->show();
    w->fetch_rates();
    QPointer<RateWorker> worker = w->worker();
    QVERIFY(worker && worker->isRunning());
    // Waits until the request has reached the server, so the close really falls in the middle of a
    // fetch.
    QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 1, testsupport::WAIT_MS);
    w->close();
    QVERIFY(!w->isVisible());
    // Closing stops the ticks, so a closed window starts no further fetch.
    QVERIFY(!w->timer()->isActive());
    // Destroying the window waits for the fetch, which ends once the answer comes; the worker
    // then goes away by itself.
    server.release();
    // Has to come after release(): the destructor blocks this thread, and nothing else here could
    // let the held answer go.
    w.reset();
    // The worker may already be deleted, so the null test comes first.
    QVERIFY(!worker || !worker->isRunning());
    // The deletion may need another turn of the event loop, hence the wait.
    QTRY_VERIFY_WITH_TIMEOUT(!worker, testsupport::WAIT_MS);
}

// The values are object names, by which the test finds the buttons; the row names are just labels
// in the output.
void TestMainWindow::close_buttons_close_window_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("ÇIKIŞ YAP") << "btnLogout";
    QTest::newRow("close") << "btnClose";
}

// Both buttons have to close the window and must never take the keyboard focus, so that a stray
// key press cannot trigger them.
void TestMainWindow::close_buttons_close_window() {
    QFETCH(QString, name);
    auto w = make_window();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    auto* b = w->findChild<QPushButton*>(name);
    QVERIFY(b);
    QCOMPARE(b->focusPolicy(), Qt::NoFocus);
    QCOMPARE(b->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(b, Qt::LeftButton);
    QVERIFY(!w->isVisible());
    // The shared session is usable again afterwards (closing only gave the connection back).
    QVERIFY(SessionLocal().exec(QStringLiteral("SELECT 1")).next());
}

// Creates the QApplication that the widgets need and runs the slots. The include after it brings
// in the meta-object code, which is needed because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
