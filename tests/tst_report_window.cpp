// The reports page on the offscreen platform: presets, cards, tables, the stock tab and its
// comparison, the card layout by width, stale and failed requests.
#include "domain/amount_format.h"
#include "test_support.h"
#include "tst_report_fixture.h"
#include "ui/coin_tally_model.h"
#include "ui/custom_message_box.h"
#include "ui/main_window.h"
#include "ui/report_lines_model.h"
#include "ui/reports_window.h"
#include "ui/theme.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

using namespace reporttest;

namespace {

// The fields of one message box, copied out so that a case can compare them after the box itself
// is gone. BoxRecorder appends them in the order title, message, icon, which the aggregate
// initialisation there depends on.
struct Box {
    QString title, message;
    CustomMessageBox::Kind icon{};
};

// Records every message box instead of showing it.
struct BoxRecorder {
    // Boxes in the order they were opened. A case that expects no error checks that this is empty,
    // one that expects an error checks the size before it reads boxes[0].
    QList<Box> boxes;
    BoxRecorder() {
        // The answerer holds a pointer to this recorder, so a recorder must stay where it was
        // made: a copy or a move would leave the pointer on the old object. The answer is the
        // first entry of the box's buttons; value(0) gives an empty text instead of reading out of
        // range when there are none.
        CustomMessageBox::set_answerer([this](CustomMessageBox& b) -> std::optional<QString> {
            boxes.append({b.title(), b.message(), b.icon_type()});
            return b.buttons().value(0);
        });
    }
    // Takes the answerer away before the list it writes to dies. Cases declare the recorder ahead
    // of their page, so the page is destroyed first and a box it opens until then still finds the
    // list.
    ~BoxRecorder() { CustomMessageBox::clear_answerer(); }
};

// Finds a label by its object name below the card. A missing label gives an empty text, so a
// comparison with a real value fails with a readable difference instead of a null dereference. A
// comparison with an empty text could not tell the two apart.
QString label_text(QFrame* card, const char* name) {
    auto* l = card->findChild<QLabel*>(QString::fromLatin1(name));
    return l ? l->text() : QString();
}

// The coin labels share one object name, so they are told apart by position alone: cases index
// into the result and thereby check the order of the lines as well as their texts.
QStringList coin_lines_of(QFrame* card) {
    QStringList out;
    for (QLabel* l : card->findChildren<QLabel*>(QStringLiteral("stock_coin_line")))
        out << l->text();
    return out;
}

// The display text as the view's model gives it, after all formatting for the screen, so cases
// compare strings such as "30,000.00 TL" and not numbers.
QString cell(QTableView* view, int row, int column) {
    return view->model()->index(row, column).data().toString();
}

// Counts the results the page applied.
struct Applied {
    // The spy counts from here on; a result applied earlier is not seen. Cases make it right after
    // the page or before the event loop has run, while the load begun by the constructor is still
    // under way.
    explicit Applied(ReportsWindow& page) : spy(&page, &ReportsWindow::report_applied) {}
    // `expected` is the total since the spy was made, not a number of further results: after
    // wait(1) the next load is awaited with wait(2). A total already reached returns at once. More
    // results than expected pass too, so a case that must exclude an extra one compares count().
    bool wait(int expected) {
        return QTest::qWaitFor([&] { return spy.size() >= expected; }, testsupport::WAIT_MS);
    }
    // Narrowed to int so that QCOMPARE, which wants both sides of one type, takes it beside a
    // plain literal.
    int count() const { return int(spy.size()); }
    QSignalSpy spy;
};

// Shows the page at a desktop size and waits for its first result.
bool show_at_desktop_size(ReportsWindow& page, Applied& applied) {
    page.resize(1366, 768);
    page.show();
    // Waits for a total of one result, so it belongs at the start of a case; called later it would
    // return without waiting for a newer load. If the window is not exposed in time, the wait for
    // the result is left out and the case fails on the false.
    return QTest::qWaitForWindowExposed(&page) && applied.wait(1);
}

// A standard stock result without a database. The four periods get the same past figures, so one
// expected text serves for all four cards. Raw grams and fine gold are scaled alike:
// standard(112.5, 100.0) holds 112.5 and 84.375 now against 100 and 75 before, a rise of 12.5 % by
// either pair.
StockReport standard(double current, double past, const CoinCounts& now = {},
                     const CoinCounts& before = {}) {
    StockReport r;
    r.mode = QStringLiteral("standard");
    // Fine gold at 18 carats, so that it differs from the raw grams on every card.
    r.data[QStringLiteral("current")] = {current, now, current * 0.75};
    // The period keys the stock cards are filled from, beside "current". The entry's order is raw
    // grams, coin counts, fine gold, the same as in the line for the present.
    for (const char* k : {"daily", "weekly", "monthly", "yearly"})
        r.data[QString::fromLatin1(k)] = {past, before, past * 0.75};
    return r;
}

// The texts of a layout in its order: labels and buttons by their text, fields by their kind,
// the widgets inside a container in place of the container.
QStringList describe(const QLayout* layout);

// One widget as a list of texts. The known kinds are tested before the layout, so a field built of
// inner widgets counts as one entry. A tab widget gives its tab titles and is not descended into;
// its pages are described by separate calls. A widget of none of these kinds and without a layout
// is kept as "[empty]", so a placeholder in a row of cards still shows in the comparison.
QStringList describe(QWidget* w) {
    if (auto* l = qobject_cast<QLabel*>(w)) return {l->text()};
    if (auto* b = qobject_cast<QPushButton*>(w)) return {b->text()};
    if (qobject_cast<QComboBox*>(w)) return {QStringLiteral("[combo]")};
    if (qobject_cast<QDateEdit*>(w)) return {QStringLiteral("[date]")};
    if (qobject_cast<QTableView*>(w)) return {QStringLiteral("[table]")};
    if (auto* t = qobject_cast<QTabWidget*>(w)) {
        QStringList out;
        for (int i = 0; i < t->count(); ++i)
            out << QStringLiteral("[tab] ") + t->tabText(i);
        return out;
    }
    if (w->layout()) return describe(w->layout());
    return {QStringLiteral("[empty]")};
}

// Walks the items by index and recurses through both overloads, which is why this one is declared
// ahead of the other. Spacings and stretches are neither widget nor layout and are passed over, so
// changing a gap does not change the expected texts.
QStringList describe(const QLayout* layout) {
    QStringList out;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget())
            out << describe(item->widget());
        else if (item->layout())
            out << describe(item->layout());
    }
    return out;
}

} // namespace

// Qt Test runs the private slots in the order declared, calling init() and cleanup() around each
// data row, and takes the rows of a case from the slot of the same name with `_data`. Cases that
// use OPEN_BACKEND get their database from the backend rows; the others open an sqlite fixture
// themselves. Most follow one pattern: fill the fixture, make the page, attach Applied, then wait
// for a running total of results after each action.
class TstReportWindow : public QObject {
    Q_OBJECT
private slots:
    // Every page of a case goes by one instant, which is the case's "today" too.
    void init() {
        // Read once and captured by value, so a case that runs across midnight still has a single
        // date for its stored sales, the page's presets and the expected texts.
        const QDateTime at = QDateTime::currentDateTime();
        ReportsWindow::set_clock([at] { return at; });
    }
    // Qt Test calls this after a failed case too, so a fixed instant does not stay behind when a
    // case stops at its first failed check.
    void cleanup() { ReportsWindow::set_clock({}); }
    void texts_at_start_data();
    void texts_at_start();
    void keyboard_order_data();
    void keyboard_order();
    void keys_press_buttons_and_switch_tabs();
    void new_page_loads_today_data() { VELMORA_BACKEND_ROWS(); }
    void new_page_loads_today();
    void page_reports_its_sessions_shop_data() { VELMORA_BACKEND_ROWS(); }
    void page_reports_its_sessions_shop();
    void presets_set_dates_and_reload();
    void stock_cards_from_results_data();
    void stock_cards_from_results();
    void comparison_shows_one_titled_card();
    void card_layout_by_width_data();
    void card_layout_by_width();
    void later_request_wins_data() { VELMORA_BACKEND_ROWS(); }
    void later_request_wins();
    void worker_error_leaves_page_data() { VELMORA_BACKEND_ROWS(); }
    void worker_error_leaves_page();
    void stock_tab_and_comparison_data() { VELMORA_BACKEND_ROWS(); }
    void stock_tab_and_comparison();
    void purchase_tab_data() { VELMORA_BACKEND_ROWS(); }
    void purchase_tab();
    void screens_render_data();
    void screens_render();
    void cards_are_white_behind_their_text();
    void card_titles_keep_their_accents();
    void page_fits_main_window_data();
    void page_fits_main_window();
    void look_under_theme();
};

// The expected texts stand in layout order, top to bottom, as describe() returns them. A text
// moved to another place on the page fails the case just like a changed one.
void TstReportWindow::texts_at_start_data() {
    QTest::addColumn<int>("tab"); // -1: the page above the tabs
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("header, filter bar, tabs")
        << -1
        << QStringList{"Velmora Raporlar & İstatistikler",
                       "Dönem:",
                       "[combo]",
                       "Başlangıç:",
                       "[date]",
                       "Bitiş:",
                       "[date]",
                       "Raporu Getir",
                       "Yenile",
                       "[tab] Satış Raporları (Gelir)",
                       "[tab] Alış Raporları (Gider/Stok Giriş)",
                       "[tab] Stok Raporları (Maden)",
                       "[tab] Grafikler"};
    QTest::newRow("sales") << 0
                           << QStringList{"💰",
                                          "0.00 TL",
                                          "Toplam Ciro",
                                          "📈",
                                          "0.00 TL",
                                          "Net Kâr (Ekstra)",
                                          "🥇",
                                          "0.00 TL",
                                          "Sarrafiye Satışı",
                                          "📦",
                                          "0",
                                          "Satılan Adet",
                                          "Toplam Gram: 0.00 gr · Has: 0.00 gr",
                                          "📝 Satış Detayları",
                                          "📤 Dışa Aktar",
                                          "[table]",
                                          "🧾 FİŞ YAZDIR",
                                          "📊 Sarrafiye Dağılımı",
                                          "[table]"};
    // Three cards here against four on the sales tab; the fourth place is held by a bare widget,
    // which describe() reports as "[empty]".
    QTest::newRow("purchase") << 1
                              << QStringList{"💸",
                                             "0.00 TL",
                                             "Toplam Ödeme (Gider)",
                                             "🥇",
                                             "0.00 TL",
                                             "Sarrafiye Alışı",
                                             "📦",
                                             "0",
                                             "Alınan Adet",
                                             "[empty]",
                                             "Toplam Gram: 0.00 gr · Has: 0.00 gr",
                                             "📝 Alış (Bozma) Detayları",
                                             "📤 Dışa Aktar",
                                             "[table]",
                                             "🧾 FİŞ YAZDIR",
                                             "📊 Sarrafiye Alış Dağılımı",
                                             "[table]"};
    // Eight texts of the comparison bar, then five for each card: title, fine gold, raw grams,
    // change and comparison. With four cards that makes 28 entries. The coin lines add none, since
    // they are made from a result.
    QStringList stock = {"🗓️ Dönemsel Stok Değişimleri (Milyem/Gram Bazlı)",
                         "Karşılaştırma Başlangıç:",
                         "[date]",
                         "Bitiş:",
                         "[date]",
                         "Kıyasla",
                         "Sıfırla",
                         "📤 Dışa Aktar"};
    for (const char* title : {"Günlük Stok", "Haftalık Stok", "Aylık Stok", "Yıllık Stok"})
        // Raw grams and the comparison's lines are empty until a result comes.
        stock << QString::fromUtf8(title) << "0.00 gr has"
              << ""
              << "%0.0"
              << "";
    QTest::newRow("stock") << 2 << stock;
}

// Texts and their order as a new page shows them, before any result arrives.
void TstReportWindow::texts_at_start() {
    QFETCH(int, tab);
    QFETCH(QStringList, texts);
    DbFixture fx(QStringLiteral("sqlite"));
    QVERIFY2(fx.error.isEmpty(), qPrintable(fx.error));
    ReportsWindow page(SessionLocal());
    QCOMPARE(page.current_shop_id(), 1);
    // No event loop turns between the constructor and this call, so a result cannot have been
    // delivered yet and the page still shows its starting texts.
    QStringList got = describe(tab < 0 ? static_cast<QWidget*>(&page) : page.tabs()->widget(tab));
    if (tab < 0) {
        QStringList items;
        for (int i = 0; i < page.cmb_period()->count(); ++i)
            items << page.cmb_period()->itemText(i);
        QCOMPARE(items, (QStringList{"Bugün", "Bu Hafta", "Bu Ay", "Bu Yıl", "Tümü"}));
        QCOMPARE(page.btn_refresh()->cursor().shape(), Qt::PointingHandCursor);
        // The comparison begins as yesterday against today by the page's own clock, which init()
        // has fixed. Other cases lean on this: screens_render moves the start date alone and
        // leaves the end at today.
        QCOMPARE(page.stock_date_start()->date(), ReportsWindow::now().date().addDays(-1));
        QCOMPARE(page.stock_date_end()->date(), ReportsWindow::now().date());
        for (QDateEdit* d :
             {page.date_start(), page.date_end(), page.stock_date_start(), page.stock_date_end()})
            QVERIFY(d->calendarPopup());
    } else if (tab < 2) {
        // The tables are checked on the sales and purchase tabs alone; the stock tab has no such
        // tables, and its row ends with the comparison of texts below.
        QTableView* summary = tab == 0 ? page.table_sales_summary() : page.table_purchase_summary();
        QCOMPARE(summary->model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("Ürün"));
        QCOMPARE(summary->model()->headerData(1, Qt::Horizontal).toString(),
                 QStringLiteral("Adet"));
        QTableView* detail = tab == 0 ? page.table_sales() : page.table_purchases();
        for (QTableView* t : {detail, summary}) {
            QCOMPARE(t->focusPolicy(), Qt::NoFocus);
            QCOMPARE(t->editTriggers(), QAbstractItemView::NoEditTriggers);
        }
        // A detail line can be chosen for its receipt, one at a time; the summary not at all.
        QCOMPARE(detail->selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(summary->selectionMode(), QAbstractItemView::NoSelection);
    }
    QCOMPARE(got, texts);
}

void TstReportWindow::keyboard_order_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<QStringList>("order");
    // Stops shared by the three tabs; what follows "tabs" belongs to the page shown. The receipt
    // button is not among the stops expected here, where the case selects no detail line.
    const QStringList top = {"period", "start", "end", "Raporu Getir", "Yenile", "tabs"};
    QTest::newRow("sales") << 0 << top + QStringList{"Dışa Aktar"};
    QTest::newRow("purchase") << 1 << top + QStringList{"Dışa Aktar"};
    QTest::newRow("stock") << 2
                           << top + QStringList{"stock start", "stock end", "Kıyasla", "Sıfırla",
                                                "Dışa Aktar"};
}

// Tab walks the fields and buttons as they stand on screen and comes back to the period box;
// a date field takes one Tab per part of the date.
void TstReportWindow::keyboard_order() {
    QFETCH(int, tab);
    QFETCH(QStringList, order);
    DbFixture fx(QStringLiteral("sqlite"));
    QVERIFY2(fx.error.isEmpty(), qPrintable(fx.error));
    ReportsWindow page(SessionLocal(), 1);
    Applied applied(page);
    QVERIFY(show_at_desktop_size(page, applied));
    // Tab 0 is already current and loaded. Setting it again would emit no change and start no
    // load, so a wait for a second result would run into its timeout.
    if (tab != 0) {
        page.tabs()->setCurrentIndex(tab);
        QVERIFY(applied.wait(2));
    }
    // The three export buttons share one name, because a tab's walk can reach just the one on the
    // page shown.
    const QMap<QWidget*, QString> names = {{page.cmb_period(), "period"},
                                           {page.date_start(), "start"},
                                           {page.date_end(), "end"},
                                           {page.btn_fetch(), "Raporu Getir"},
                                           {page.btn_refresh(), "Yenile"},
                                           {page.tabs()->tabBar(), "tabs"},
                                           {page.stock_date_start(), "stock start"},
                                           {page.stock_date_end(), "stock end"},
                                           {page.btn_compare(), "Kıyasla"},
                                           {page.btn_reset(), "Sıfırla"},
                                           {page.export_button(ReportType::Sales), "Dışa Aktar"},
                                           {page.export_button(ReportType::Purchase), "Dışa Aktar"},
                                           {page.export_button(ReportType::Stock), "Dışa Aktar"}};
    // Keys go to the application's focus widget, which exists only while a window is active, so
    // the walk starts after the period box is seen to have the focus.
    page.activateWindow();
    page.cmb_period()->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), page.cmb_period(), testsupport::WAIT_MS);
    QStringList seen = {"period"};
    // The walk ends when the period box comes round again; 40 merely bounds one that does not
    // return. With three parts in each date, the stock tab needs 19 presses: twelve for its four
    // date fields, one for each of the other six stops and one back to the period box.
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* f = QApplication::focusWidget();
        QVERIFY(f);
        // A widget without a name in the map appears under its class name, so an unexpected stop
        // can be read from the failed comparison.
        const QString name = names.value(f, QString::fromLatin1(f->metaObject()->className()));
        if (name == QLatin1String("period")) break;
        // Repeats in a row are folded into one entry: the three presses spent inside a date field
        // give a single "start". The same widget met again later in the walk would be added a
        // second time and fail the case.
        if (seen.last() != name) seen << name;
    }
    QCOMPARE(seen, order);
}

// Space on a focused button presses it; the arrow keys on the tab bar change the tab, which
// loads that tab's report.
void TstReportWindow::keys_press_buttons_and_switch_tabs() {
    DbFixture fx(QStringLiteral("sqlite"));
    QVERIFY2(fx.error.isEmpty(), qPrintable(fx.error));
    ReportsWindow page(SessionLocal(), 1);
    Applied applied(page);
    QVERIFY(show_at_desktop_size(page, applied));
    page.activateWindow();
    int expected = 1;
    for (QPushButton* b : {page.btn_refresh(), page.btn_fetch()}) {
        b->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY_WITH_TIMEOUT(b->hasFocus(), testsupport::WAIT_MS);
        // The key press is delivered inside keyClick, so the click has been handled and a new
        // worker put in place by the next line, before its result can arrive through the event
        // loop.
        ReportsWorker* before = page.worker();
        QTest::keyClick(b, Qt::Key_Space);
        QVERIFY(page.worker() != before);
        QCOMPARE(page.worker()->report_type(), ReportType::Sales);
        QVERIFY(applied.wait(++expected));
    }
    // The focus goes to the bar and not to the tab widget, since it is the bar that turns the
    // arrow keys into a change of tab. From sales, the first press of Right leads to purchases and
    // the second to stock.
    QTabBar* bar = page.tabs()->tabBar();
    bar->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY_WITH_TIMEOUT(bar->hasFocus(), testsupport::WAIT_MS);
    for (const ReportType type : {ReportType::Purchase, ReportType::Stock}) {
        QTest::keyClick(bar, Qt::Key_Right);
        QCOMPARE(page.worker()->report_type(), type);
        QVERIFY(applied.wait(++expected));
        // The signal's first argument is the type of the report applied. It shows that the result
        // belongs to the tab just opened and is not a late one of the tab before.
        QCOMPARE(applied.spy.last().first().value<ReportType>(), type);
    }
    page.btn_compare()->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY_WITH_TIMEOUT(page.btn_compare()->hasFocus(), testsupport::WAIT_MS);
    QTest::keyClick(page.btn_compare(), Qt::Key_Space);
    QVERIFY(applied.wait(++expected));
    // The second card stands for all but the first: a comparison hides them and the reset below
    // shows them again.
    QVERIFY(page.stock_cards()[1]->isHidden());
    page.btn_reset()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(page.btn_reset(), Qt::Key_Space);
    QVERIFY(applied.wait(++expected));
    QVERIFY(!page.stock_cards()[1]->isHidden());
}

void TstReportWindow::new_page_loads_today() {
    OPEN_BACKEND(fx);
    const QDate today = ReportsWindow::now().date();
    const qint64 piece = add_product(fx, "Ajda Bilezik", "Bilezik", 12.5, 1);
    const qint64 zero = add_product(fx, "Tel Küpe", "Küpe", 0.0, 1);
    const qint64 yeni = add_product(fx, "Yeni Çeyrek", "Sarrafiye", 1.0, 5);
    const qint64 eski = add_product(fx, "Eski Çeyrek", "Sarrafiye", 1.0, 5);
    // The last figure of an item is its profit. The coin line is given one of 40.0 on purpose, so
    // that the checks below can show that it does not reach the page.
    add_sale(fx, "SALE", QDateTime(today, QTime(0, 0, 1)),
             {{piece, 1, 30000.0, 150.0}, {yeni, 2, 5100.0, 40.0}});
    add_sale(fx, "SALE", QDateTime(today, QTime(0, 0, 2)), {{eski, 1, 4950.0}, {zero, 2, 800.0}});
    // Two decoys: a sale of yesterday and a purchase of today. Either would change the totals
    // plainly if the date range or the type were not applied.
    add_sale(fx, "SALE", QDateTime(today.addDays(-1), QTime(12, 0)), {{piece, 1, 99999.0}});
    add_sale(fx, "PURCHASE", QDateTime(today, QTime(0, 0, 3)), {{piece, 1, 25000.0}});

    ReportsWindow page(SessionLocal(), 1);
    QCOMPARE(page.tabs()->currentIndex(), 0);
    QCOMPARE(page.cmb_period()->currentText(), QStringLiteral("Bugün"));
    QCOMPARE(page.date_start()->date(), today);
    QCOMPARE(page.date_end()->date(), today);
    QVERIFY(page.busy()); // already loading, with a busy cursor
    QCOMPARE(page.cursor().shape(), Qt::BusyCursor);
    Applied applied(page);
    QVERIFY(applied.wait(1));
    QVERIFY(!page.busy());
    QCOMPARE(page.cursor().shape(), Qt::ArrowCursor);

    QTableView* t = page.table_sales();
    QCOMPARE(t->model()->rowCount(), 4);
    QStringList headers;
    for (int c = 0; c < t->model()->columnCount(); ++c)
        headers << t->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headers,
             (QStringList{"Tarih", "Gr", "Ürün", "Kat.", "Adet", "Fiyat", "Kar", "Toplam"}));
    // Newest first; the oldest row is the bracelet.
    QCOMPARE(cell(t, 3, 0), QDateTime(today, QTime(0, 0, 1)).toString("dd.MM.yyyy HH:mm"));
    // Keyed by product name, because the two lines of one sale share their time and their order
    // within the table is not what this case is about.
    QMap<QString, QStringList> rows;
    for (int r = 0; r < 4; ++r) {
        QStringList cells;
        for (int c = 0; c < 8; ++c)
            cells << cell(t, r, c);
        rows[cells[2]] = cells;
    }
    // mid(1) leaves out the date column, so the expected cells start at the weight.
    QCOMPARE(rows["Ajda Bilezik"].mid(1),
             (QStringList{"12.50 gr", "Ajda Bilezik", "Bilezik", "1", "30,000.00 TL", "150.00 TL",
                          "30,000.00 TL"}));
    // A coin shows "-" for both its weight and its profit, although the line was stored with
    // figures for them: 1.0 gr and 40.0.
    QCOMPARE(rows["Yeni Çeyrek"].mid(1), (QStringList{"-", "Yeni Çeyrek", "Sarrafiye", "2",
                                                      "5,100.00 TL", "-", "10,200.00 TL"}));
    // A piece of zero weight also shows "-" in the gram column, but its profit stays a figure,
    // "0.00 TL": the dash there belongs to coins.
    QCOMPARE(rows["Tel Küpe"][1], QStringLiteral("-"));
    QCOMPARE(rows["Tel Küpe"][6], QStringLiteral("0.00 TL"));
    QCOMPARE(t->model()->index(0, 4).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));

    const auto& cards = page.sales_cards();
    // Turnover is price times quantity over today's four lines: 30,000 + 2 × 5,100 + 4,950 + 2 ×
    // 800 = 46,750. The two coin lines among them give 10,200 + 4,950 = 15,150 for the third card,
    // and the quantities 1 + 2 + 1 + 2 give the 6 pieces of the fourth. The profit card holds the
    // bracelet's 150 and not the coin's 40.
    QCOMPARE(label_text(cards[0], "kpi_value"), QStringLiteral("46,750.00 TL"));
    QCOMPARE(label_text(cards[1], "kpi_value"), QStringLiteral("150.00 TL"));
    QCOMPARE(label_text(cards[2], "kpi_value"), QStringLiteral("15,150.00 TL"));
    QCOMPARE(label_text(cards[3], "kpi_value"), QStringLiteral("6 Adet"));
    QCOMPARE(label_text(cards[1], "kpi_title"), QStringLiteral("Net Kâr (Ekstra)"));

    QTableView* s = page.table_sales_summary();
    // The summary counts coins alone, by product name and in pieces: four lines in the detail
    // table, two rows here.
    QCOMPARE(s->model()->rowCount(), 2);
    QCOMPARE(cell(s, 0, 0), QStringLiteral("Eski Çeyrek"));
    QCOMPARE(cell(s, 0, 1), QStringLiteral("1"));
    QCOMPARE(cell(s, 1, 0), QStringLiteral("Yeni Çeyrek"));
    QCOMPARE(cell(s, 1, 1), QStringLiteral("2"));
}

void TstReportWindow::presets_set_dates_and_reload() {
    DbFixture fx(QStringLiteral("sqlite"));
    QVERIFY2(fx.error.isEmpty(), qPrintable(fx.error));
    ReportsWindow page(SessionLocal(), 1);
    Applied applied(page);
    QVERIFY(applied.wait(1));
    const QDate today = ReportsWindow::now().date();
    // Choosing a preset does two things, and both are checked: the date fields change within the
    // call, while the report follows later through the event loop.
    page.cmb_period()->setCurrentText(QStringLiteral("Bu Ay"));
    QCOMPARE(page.date_start()->date(), QDate(today.year(), today.month(), 1));
    QCOMPARE(page.date_end()->date(), today);
    QVERIFY(applied.wait(2));
    page.cmb_period()->setCurrentText(QStringLiteral("Bu Hafta"));
    // The week begins on Monday. On a Sunday the start is six days back, on a Monday it is today;
    // the two bounds below accept both and refuse the Monday of another week.
    QCOMPARE(page.date_start()->date().dayOfWeek(), 1);
    QVERIFY(page.date_start()->date() <= today && page.date_start()->date() > today.addDays(-7));
    QVERIFY(applied.wait(3));
    // "Tümü" keeps the dates shown and loads again.
    page.date_start()->setDate(QDate(2020, 2, 3));
    QVERIFY(!page.busy()); // a date changed by hand loads nothing
    // The dates do not move for "Tümü", so the reload is shown by the change of worker and by the
    // further result, not by the fields.
    ReportsWorker* before = page.worker();
    page.cmb_period()->setCurrentText(QStringLiteral("Tümü"));
    QCOMPARE(page.date_start()->date(), QDate(2020, 2, 3));
    QVERIFY(page.worker() != before);
    QVERIFY(applied.wait(4));
    page.cmb_period()->setCurrentText(QStringLiteral("Bu Yıl"));
    QCOMPARE(page.date_start()->date(), QDate(today.year(), 1, 1));
    QVERIFY(applied.wait(5));
}

// The change is (current − past) / past. From 100 to 112.5 that is 12.5 %; from 17.5 to 12.5 it is
// −5 / 17.5, shown as 28.6 with the arrow giving the direction. A past balance of 0 allows no
// ratio and shows the neutral sign with 0.0, even though the stock went from 0 to 40.
void TstReportWindow::stock_cards_from_results_data() {
    QTest::addColumn<double>("current");
    QTest::addColumn<double>("past");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("color");
    QTest::newRow("rise") << 112.5 << 100.0 << "▲ %12.5 (Önceki Dönem)"
                          << "#28a745";
    QTest::newRow("fall") << 12.5 << 17.5 << "▼ %28.6 (Önceki Dönem)"
                          << "#dc3545";
    QTest::newRow("past balance 0") << 40.0 << 0.0 << "➖ %0.0 (Önceki Dönem)"
                                    << "gray";
}

void TstReportWindow::stock_cards_from_results() {
    QFETCH(double, current);
    QFETCH(double, past);
    QFETCH(QString, change);
    QFETCH(QString, color);
    DbFixture fx(QStringLiteral("sqlite"));
    QVERIFY2(fx.error.isEmpty(), qPrintable(fx.error));
    ReportsWindow page(SessionLocal(), 1);
    Applied applied(page);
    QVERIFY(applied.wait(1));
    const auto& cards = page.stock_cards();
    QCOMPARE(label_text(cards[0], "stock_title"), QStringLiteral("Günlük Stok"));
    QCOMPARE(label_text(cards[0], "stock_value"), QStringLiteral("0.00 gr has"));
    QCOMPARE(label_text(cards[0], "stock_change"), QStringLiteral("%0.0"));

    // The result is handed to the page's slot directly, as a finished worker would deliver it, so
    // the cards can be checked against figures no stored stock has to produce. The first load has
    // already been awaited and cannot come in between.
    ReportResult r;
    r.type = ReportType::Stock;
    // The coin lines cover the names of both sides: Çeyrek is missing before and Gremse exists
    // only before, with 0. The changes come to 0 → 3 as a rise of 100, 8 → 9 as 12 (12.5 without
    // its decimals), 4 → 3 as a fall of 25 and 0 → 0 as unchanged.
    r.stock = standard(current, past, {{"Çeyrek", 3}, {"Tam", 3}, {"Yarım", 9}},
                       {{"Tam", 4}, {"Yarım", 8}, {"Gremse", 0}});
    page.on_worker_finished(r);
    // With a result the first card's title changes from "Günlük Stok" to "Günlük Değişim", while
    // the second keeps the one it was made with.
    QCOMPARE(label_text(cards[0], "stock_title"), QStringLiteral("Günlük Değişim"));
    QCOMPARE(label_text(cards[1], "stock_title"), QStringLiteral("Haftalık Stok"));
    for (QFrame* card : cards) {
        QCOMPARE(label_text(card, "stock_value"), format_gr(current * 0.75) + " has");
        QCOMPARE(label_text(card, "stock_raw"), format_gr(current) + " brüt");
        QCOMPARE(label_text(card, "stock_change"), change);
        QVERIFY(card->findChild<QLabel*>("stock_change")->styleSheet().contains(color));
        const QStringList lines = coin_lines_of(card);
        QCOMPARE(lines.size(), 4);
        // The order Çeyrek, Yarım, Tam, Gremse is neither alphabetical nor the order the counts
        // were given in, so the checks by index also hold the page to its own order of coins.
        QVERIFY2(lines[0].startsWith("<b>Çeyrek</b> = <b>3</b>") && lines[0].contains("▲ %100"),
                 qPrintable(lines[0]));
        QVERIFY(lines[1].startsWith("<b>Yarım</b> = <b>9</b>") && lines[1].contains("▲ %12<"));
        QVERIFY(lines[2].startsWith("<b>Tam</b> = <b>3</b>") && lines[2].contains("▼ %25"));
        QVERIFY(lines[3].startsWith("<b>Gremse</b> = <b>0</b>") && lines[3].contains("➖ %0"));
    }
    // A second result replaces the coin lines instead of adding to them.
    r.stock = standard(current, past);
    page.on_worker_finished(r);
    // Checked without going back to the event loop. Labels merely scheduled with deleteLater would
    // still be children of the card and be found here, so the old lines have to be out of the card
    // when the slot returns.
    QVERIFY(coin_lines_of(cards[0]).isEmpty());
}

void TstReportWindow::comparison_shows_one_titled_card() {
    DbFixture fx(QStringLiteral("sqlite"));
    QVERIFY2(fx.error.isEmpty(), qPrintable(fx.error));
    ReportsWindow page(SessionLocal(), 1);
    page.resize(1366, 768);
    page.show();
    Applied applied(page);
    QVERIFY(applied.wait(1));
    // The stock tab has to be the current one: the isVisible() checks below are true only when the
    // card's parents are visible as well.
    page.tabs()->setCurrentIndex(2);
    QVERIFY(applied.wait(2));
    ReportResult r;
    r.type = ReportType::Stock;
    r.stock.mode = QStringLiteral("custom");
    // Raw grams go from 80 to 90 and fine gold from 60 to 67.5, both a rise of 12.5 %, while the
    // differences stay distinct: +10.00 raw and +7.50 fine. A mix-up of the two would show in the
    // comparison's lines though not in the percentage.
    r.stock.bal_start = 80.0;
    r.stock.bal_end = 90.0;
    r.stock.has_start = 60.0;
    r.stock.has_end = 67.5;
    // One coin left of two: the line has to show the end count in bold, the start count in
    // brackets, the fall of 50 % and the difference in pieces.
    r.stock.s_start = {{"Çeyrek", 2}};
    r.stock.s_end = {{"Çeyrek", 1}};
    // Both instants are ends of days, but the title shows them as dates without a time.
    r.stock.dt_range = {QDateTime(QDate(2026, 3, 1), QTime(23, 59, 59)),
                        QDateTime(QDate(2026, 3, 5), QTime(23, 59, 59))};
    page.on_worker_finished(r);
    const auto& cards = page.stock_cards();
    QCOMPARE(label_text(cards[0], "stock_title"),
             QStringLiteral("Özel Aralık: 01.03.2026 - 05.03.2026"));
    QCOMPARE(label_text(cards[0], "stock_value"), QStringLiteral("67.50 gr has"));
    QCOMPARE(label_text(cards[0], "stock_raw"), QStringLiteral("90.00 gr brüt"));
    QCOMPARE(label_text(cards[0], "stock_change"), QStringLiteral("▲ %12.5 (Önceki Dönem)"));
    // Both dates' figures and the change, not only the percentage.
    const QString both = label_text(cards[0], "stock_comparison");
    QVERIFY2(both.contains("<b>01.03.2026</b>: 60.00 gr has · 80.00 gr brüt") &&
                 both.contains("<b>05.03.2026</b>: 67.50 gr has · 90.00 gr brüt") &&
                 both.contains("+7.50 gr has · +10.00 gr brüt"),
             qPrintable(both));
    QVERIFY(cards[0]->findChild<QLabel*>("stock_comparison")->isVisible());
    const QString coin = coin_lines_of(cards[0]).value(0);
    QVERIFY2(coin.contains("<b>1</b>") && coin.contains("(2)") && coin.contains("▼ %50") &&
                 coin.contains("-1 adet"),
             qPrintable(coin));
    QVERIFY(cards[0]->isVisible());
    for (int i = 1; i < 4; ++i)
        QVERIFY(!cards[i]->isVisible());
    // The standard view brings all four back.
    r.stock = standard(10.0, 10.0);
    page.on_worker_finished(r);
    for (QFrame* card : cards)
        QVERIFY(card->isVisible());
    QVERIFY(!cards[0]->findChild<QLabel*>("stock_comparison")->isVisible());
    QCOMPARE(label_text(cards[0], "stock_title"), QStringLiteral("Günlük Değişim"));
}

// Widths on either side of the points where the number of columns changes. The stock cards need
// more room than the figure cards: at 700 the figures already stand four in a row while the stock
// cards still stand two by two.
void TstReportWindow::card_layout_by_width_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("figure_columns");
    QTest::addColumn<int>("stock_columns");
    QTest::newRow("450") << 450 << 1 << 1;
    QTest::newRow("550") << 550 << 2 << 2;
    QTest::newRow("700") << 700 << 4 << 2;
    QTest::newRow("900") << 900 << 4 << 4;
}

void TstReportWindow::card_layout_by_width() {
    QFETCH(int, width);
    QFETCH(int, figure_columns);
    QFETCH(int, stock_columns);
    DbFixture fx(QStringLiteral("sqlite"));
    QVERIFY2(fx.error.isEmpty(), qPrintable(fx.error));
    ReportsWindow page(SessionLocal(), 1);
    page.resize(1366, 768);
    page.show();
    // Shrunk from a page already shown at desktop size, so the new columns must come from the
    // resize and not from the first layout. The wait on the width fails as well if the contents
    // keep the window from getting this narrow.
    page.resize(width, 768);
    QTRY_COMPARE_WITH_TIMEOUT(page.width(), width, testsupport::WAIT_MS);
    // Cards fill the grid row by row. card_cell() gives the row as x and the column as y: in two
    // columns the third card, index 2, belongs at QPoint(1, 0). A full row of one column count is
    // thus told apart from the others by position alone, for three cards as for four.
    auto check = [&](const QVector<QFrame*>& cards, int columns) {
        for (int i = 0; i < cards.size(); ++i)
            if (page.card_cell(cards[i]) != QPoint(i / columns, i % columns)) return false;
        return true;
    };
    QVERIFY(check(page.sales_cards(), figure_columns));
    QVERIFY(check(page.purchase_cards(), figure_columns));
    QVERIFY(check(page.stock_cards(), stock_columns));
    // The load begun by the constructor is waited for here, before the page and the fixture are
    // destroyed at the end of the case.
    Applied applied(page);
    QVERIFY(applied.wait(1));
}

void TstReportWindow::later_request_wins() {
    OPEN_BACKEND(fx);
    const QDate today = ReportsWindow::now().date();
    const qint64 p = add_product(fx, "Kolye", "Kolye", 3.0, 1);
    add_sale(fx, "SALE", QDateTime(today, QTime(0, 0, 5)), {{p, 1, 100.0}});
    add_sale(fx, "SALE", QDateTime(today.addDays(-100), QTime(12, 0)), {{p, 1, 200.0}});
    ReportsWindow page(SessionLocal(), 1);
    Applied applied(page);
    QVERIFY(applied.wait(1));
    // Two requests before either result can arrive: only the second one's may be applied.
    QPointer<ReportsWorker> first;
    page.btn_fetch()->click();
    first = page.worker();
    // The second request covers a wider range than the first, so the two answers differ: today
    // alone gives one line and 100.00 TL, the last 400 days two lines and 300.00 TL.
    page.date_start()->setDate(today.addDays(-400));
    QTest::mouseClick(page.btn_refresh(), Qt::LeftButton);
    QVERIFY(page.worker() != first);
    // The second result overall: one from the page's first load and one from the later request.
    // The replaced request must not add a third.
    QVERIFY(applied.wait(2));
    // Finished on its own and went away.
    QTRY_VERIFY_WITH_TIMEOUT(first.isNull(), testsupport::WAIT_MS);
    QCoreApplication::processEvents();
    // Counted after the replaced worker is gone and the pending events are handled, when its
    // answer can no longer arrive. Checking right after wait(2) would miss an answer that came
    // late.
    QCOMPARE(applied.count(), 2);
    QCOMPARE(page.sales_model()->rowCount(), 2);
    QCOMPARE(label_text(page.sales_cards()[0], "kpi_value"), QStringLiteral("300.00 TL"));
}

// Shop 2 is active. A page whose session works for shop 2 shows shop 2's sales; one made for
// shop 1 shows none of shop 2's figures under shop 1's name.
void TstReportWindow::page_reports_its_sessions_shop() {
    OPEN_BACKEND(fx);
    BoxRecorder boxes;
    const QDate today = QDate::currentDate();
    db_manager.set_shop_id(2);
    const qint64 mine = add_product(fx, "Kolye", "Kolye", 3.0, 1, 2);
    add_sale(fx, "SALE", QDateTime(today, QTime(0, 0, 5)), {{mine, 1, 100.0}}, 2);
    const qint64 other = add_product(fx, "Yüzük", "Yüzük", 3.0, 1, 1);
    // A sale of shop 1 with another amount, so that 900.00 on either page would show whose lines
    // were read.
    add_sale(fx, "SALE", QDateTime(today, QTime(0, 0, 6)), {{other, 1, 900.0}}, 1);
    {
        // The page gets no shop number and takes the one its session works for. The inner scope
        // destroys this page before the second one is made.
        ReportsWindow page(SessionLocal().set_shop_id(2));
        QCOMPARE(page.current_shop_id(), 2);
        Applied applied(page);
        QVERIFY(applied.wait(1));
        QCOMPARE(label_text(page.sales_cards()[0], "kpi_value"), QStringLiteral("100.00 TL"));
        QVERIFY(boxes.boxes.isEmpty());
    }
    ReportsWindow page(SessionLocal(), 1);
    QCOMPARE(page.current_shop_id(), 1);
    // The second page is made for shop 1 while shop 2 is the active one. The load ends in an error
    // box, so the box is what the case waits for, and the card keeps its starting zero: neither
    // shop 2's 100 nor shop 1's 900 appears.
    QTRY_COMPARE_WITH_TIMEOUT(boxes.boxes.size(), 1, testsupport::WAIT_MS);
    QCOMPARE(boxes.boxes[0].title, QStringLiteral("Rapor Hatası"));
    QCOMPARE(label_text(page.sales_cards()[0], "kpi_value"), QStringLiteral("0.00 TL"));
    QTRY_VERIFY_WITH_TIMEOUT(!page.busy(), testsupport::WAIT_MS);
}

void TstReportWindow::worker_error_leaves_page() {
    OPEN_BACKEND(fx);
    BoxRecorder boxes;
    const QDate today = ReportsWindow::now().date();
    const qint64 p = add_product(fx, "Kolye", "Kolye", 3.0, 1);
    add_sale(fx, "SALE", QDateTime(today, QTime(0, 0, 5)), {{p, 2, 100.0}});
    ReportsWindow page(SessionLocal(), 1);
    Applied applied(page);
    QVERIFY(applied.wait(1));
    QCOMPARE(page.sales_model()->rowCount(), 1);
    // With the table gone the next read fails inside the worker, while the page still holds the
    // result of the first load.
    fx.raw_exec("DROP TABLE sale_items");
    page.btn_refresh()->click();
    // report_applied also comes for a load that failed, after the box was answered, so the running
    // total goes up here too.
    QVERIFY(applied.wait(2));
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].title, QStringLiteral("Rapor Hatası"));
    QCOMPARE(boxes.boxes[0].icon, CustomMessageBox::Kind::Error);
    QVERIFY2(boxes.boxes[0].message.startsWith("Veri çekilirken hata oluştu:\n"),
             qPrintable(boxes.boxes[0].message));
    QVERIFY(boxes.boxes[0].message.contains("sale_items"));
    // The earlier figures stay as they were: one line of 2 × 100.00 TL, with its turnover and its
    // count.
    QCOMPARE(page.sales_model()->rowCount(), 1);
    QCOMPARE(label_text(page.sales_cards()[0], "kpi_value"), QStringLiteral("200.00 TL"));
    QCOMPARE(label_text(page.sales_cards()[3], "kpi_value"), QStringLiteral("2 Adet"));
    QVERIFY(!page.busy());
}

void TstReportWindow::stock_tab_and_comparison() {
    OPEN_BACKEND(fx);
    const QDate today = ReportsWindow::now().date();
    // The stock given here is what is left now, after the sales below; the past is worked back
    // from it. Now: 3 × 2.5 + 1 × 5.0 = 12.5 g and 3 coins. Before today's sale there was also the
    // ring of 5.0 g, so 17.5 g and 5 coins, and before the sale three days ago 6 coins.
    add_product(fx, "Kolye", "Kolye", 2.5, 3);
    add_product(fx, "Küpe", "Küpe", 5.0, 1);
    const qint64 sold = add_product(fx, "Yüzük", "Yüzük", 5.0, 0);
    const qint64 coin = add_product(fx, "Yeni Çeyrek", "Sarrafiye", 1.0, 3);
    // Stored at the first second of today, the tightest case for the daily card: the sale has to
    // count as after the end of yesterday.
    add_sale(fx, "SALE", QDateTime(today, QTime(0, 0, 0)), {{sold, 1}, {coin, 2}});
    add_sale(fx, "SALE", QDateTime(today.addDays(-3), QTime(12, 0)), {{coin, 1}});
    ReportsWindow page(SessionLocal(), 1);
    Applied applied(page);
    QVERIFY(applied.wait(1));
    page.tabs()->setCurrentIndex(2); // switching to the tab loads it
    QVERIFY(applied.wait(2));
    const auto& cards = page.stock_cards();
    QCOMPARE(label_text(cards[0], "stock_title"), QStringLiteral("Günlük Değişim"));
    // The pieces are of 22 carats (0.916): 12.50 g raw hold 11.45 g of fine gold.
    QCOMPARE(label_text(cards[0], "stock_value"), QStringLiteral("11.45 gr has"));
    QCOMPARE(label_text(cards[0], "stock_raw"), QStringLiteral("12.50 gr brüt"));
    // From 17.5 g at the end of yesterday to 12.5 g now: −5 / 17.5, a fall of 28.6 %.
    QCOMPARE(label_text(cards[0], "stock_change"), QStringLiteral("▼ %28.6 (Önceki Dönem)"));
    QVERIFY(coin_lines_of(cards[0]).value(0).startsWith(
        "<b>Çeyrek</b> = <b>3</b> <span style='color:#777;'>(5)</span>"));
    // The weekly card reaches back past both sales, so it adds the 2 and the 1 sold to the 3 left.
    QVERIFY(coin_lines_of(cards[1]).value(0).contains("(6)"));

    page.stock_date_start()->setDate(today.addDays(-5));
    page.stock_date_end()->setDate(today.addDays(-1));
    page.btn_compare()->click();
    QVERIFY(applied.wait(3));
    const QString f = QStringLiteral("dd.MM.yyyy");
    QCOMPARE(label_text(cards[0], "stock_title"),
             QStringLiteral("Özel Aralık: %1 - %2")
                 .arg(today.addDays(-5).toString(f), today.addDays(-1).toString(f)));
    // Yesterday's end still has the ring: 17.50 g raw, 17.5 × 0.916 = 16.03 g fine. No piece was
    // sold between the two dates, hence a change of zero, while the coins go from 6 to 5.
    QCOMPARE(label_text(cards[0], "stock_value"), QStringLiteral("16.03 gr has"));
    QCOMPARE(label_text(cards[0], "stock_raw"), QStringLiteral("17.50 gr brüt"));
    QCOMPARE(label_text(cards[0], "stock_change"), QStringLiteral("➖ %0.0 (Önceki Dönem)"));
    QVERIFY(label_text(cards[0], "stock_comparison")
                .endsWith("<b>Değişim</b>: <span style='color:gray; font-weight:bold;'>0.00 gr "
                          "has · 0.00 gr brüt</span>"));
    QVERIFY(coin_lines_of(cards[0]).value(0).contains("= <b>5</b> <span style='color:#777;'>(6)"));
    // isHidden() tells whether the card itself was hidden; isVisible() would be false here for any
    // card, because this page is never shown.
    for (int i = 1; i < 4; ++i)
        QVERIFY(cards[i]->isHidden());
    // Both instants are the ends of their days: the coin sold at noon three days ago is still
    // in that day's count, both times.
    page.stock_date_start()->setDate(today.addDays(-3));
    page.stock_date_end()->setDate(today.addDays(-3));
    page.btn_compare()->click();
    QVERIFY(applied.wait(4));
    // The end of that day lies after the noon sale, which took the count from 6 to 5. An instant
    // at the start of the day would give 6 on one or both sides.
    QVERIFY2(coin_lines_of(cards[0]).value(0).contains("= <b>5</b> <span style='color:#777;'>(5)"),
             qPrintable(coin_lines_of(cards[0]).value(0)));

    // The main window's refresh on the stock tab brings the standard view back.
    page.load_data();
    QVERIFY(applied.wait(5));
    QCOMPARE(label_text(cards[0], "stock_title"), QStringLiteral("Günlük Değişim"));
    for (QFrame* card : cards)
        QVERIFY(!card->isHidden());
    page.btn_compare()->click();
    QVERIFY(applied.wait(6));
    page.btn_reset()->click();
    QVERIFY(applied.wait(7));
    QCOMPARE(label_text(cards[0], "stock_title"), QStringLiteral("Günlük Değişim"));
}

void TstReportWindow::purchase_tab() {
    OPEN_BACKEND(fx);
    const QDate today = ReportsWindow::now().date();
    const qint64 scrap = add_product(fx, "Hurda", "Hurda Altın", 7.25, 0);
    const qint64 coin = add_product(fx, "Eski Yarım", "Sarrafiye", 1.0, 0);
    add_sale(fx, "PURCHASE", QDateTime(today, QTime(0, 1)),
             {{scrap, 1, 15000.0}, {coin, 3, 9000.0}});
    // The same product sold on the same day; its 77,777 must stay out of the purchase figures and
    // appear as the one line of the sales table.
    add_sale(fx, "SALE", QDateTime(today, QTime(0, 2)), {{scrap, 1, 77777.0}});
    ReportsWindow page(SessionLocal(), 1);
    Applied applied(page);
    QVERIFY(applied.wait(1));
    page.tabs()->setCurrentIndex(1);
    QVERIFY(applied.wait(2));
    QTableView* t = page.table_purchases();
    QCOMPARE(t->model()->columnCount(), 6);
    QCOMPARE(t->model()->headerData(5, Qt::Horizontal).toString(), QStringLiteral("Toplam"));
    QCOMPARE(t->model()->rowCount(), 2);
    const auto& cards = page.purchase_cards();
    // 15,000 + 3 × 9,000 = 42,000 in all, of which the coins are 27,000; the quantities 1 + 3 give
    // the 4 pieces.
    QCOMPARE(label_text(cards[0], "kpi_value"), QStringLiteral("42,000.00 TL"));
    QCOMPARE(label_text(cards[1], "kpi_value"), QStringLiteral("27,000.00 TL"));
    QCOMPARE(label_text(cards[2], "kpi_value"), QStringLiteral("4 Adet"));
    QCOMPARE(page.table_purchase_summary()->model()->rowCount(), 1);
    QCOMPARE(cell(page.table_purchase_summary(), 0, 0), QStringLiteral("Eski Yarım"));
    QCOMPARE(cell(page.table_purchase_summary(), 0, 1), QStringLiteral("3"));
    // The sales tab still holds the sales.
    QCOMPARE(page.sales_model()->rowCount(), 1);
}

void TstReportWindow::screens_render_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("comparison");
    // Six rows from two widths and three tabs, without a comparison; the three rows added below
    // bring in the comparison and the third width.
    for (int width : {1366, 550})
        for (int tab : {0, 1, 2})
            QTest::addRow("%d tab %d", width, tab) << width << tab << false;
    QTest::newRow("1366 comparison") << 1366 << 2 << true;
    // The small screen, 1024x600, with the stock cards and the comparison's two dates.
    QTest::newRow("1024 tab 2") << 1024 << 2 << false;
    QTest::newRow("1024 comparison") << 1024 << 2 << true;
}

// Every tab renders at a desktop and at a narrow width; with VELMORA_GRAB_DIR set the
// pictures are kept there for a look.
void TstReportWindow::screens_render() {
    QFETCH(int, width);
    QFETCH(int, tab);
    QFETCH(bool, comparison);
    DbFixture fx(QStringLiteral("sqlite"));
    QVERIFY2(fx.error.isEmpty(), qPrintable(fx.error));
    const QDate today = ReportsWindow::now().date();
    const qint64 piece = add_product(fx, "Ajda Bilezik", "Bilezik", 12.5, 4);
    const qint64 ring = add_product(fx, "Tektaş Yüzük", "Yüzük", 3.2, 2);
    const qint64 yeni = add_product(fx, "Yeni Çeyrek", "Sarrafiye", 1.0, 7);
    const qint64 tam = add_product(fx, "Eski Tam", "Sarrafiye", 1.0, 2);
    add_sale(fx, "SALE", QDateTime(today, QTime(0, 10)), {{piece, 1, 31250.0}, {yeni, 2, 5120.0}});
    add_sale(fx, "SALE", QDateTime(today, QTime(0, 20)), {{ring, 1, 8900.5}, {tam, 1, 20400.0}});
    add_sale(fx, "PURCHASE", QDateTime(today, QTime(0, 30)),
             {{ring, 2, 7800.0}, {yeni, 1, 4990.0}});
    // Ten days back, inside the twenty days of the comparison, so the two sides of the coin count
    // differ in the picture.
    add_sale(fx, "SALE", QDateTime(today.addDays(-10), QTime(12, 0)), {{yeni, 3, 5000.0}});
    ReportsWindow page(SessionLocal(), 1);
    Applied applied(page);
    page.resize(width, width == 1024 ? 600 : 768);
    page.show();
    QVERIFY(applied.wait(1));
    // The running total depends on the row: 1 for the sales tab, 2 after a change of tab and 3
    // with the comparison on top.
    int expected = 1;
    if (tab != 0) {
        page.tabs()->setCurrentIndex(tab);
        QVERIFY(applied.wait(++expected));
    }
    if (comparison) {
        page.stock_date_start()->setDate(today.addDays(-20));
        page.btn_compare()->click();
        QVERIFY(applied.wait(++expected));
    }
    // Lets pending layout work settle before the picture is taken.
    QCoreApplication::processEvents();
    const QImage image = page.grab().toImage();
    // grab() gives physical pixels, so this equality holds at a device pixel ratio of 1.
    QCOMPARE(image.width(), width);
    const QString dir = qEnvironmentVariable("VELMORA_GRAB_DIR");
    // The pictures are optional, but once the directory is set a failed save fails the case. The
    // names follow the row, for example reports_1366_2_cmp.png for the comparison at desktop
    // width.
    if (!dir.isEmpty())
        QVERIFY(image.save(QDir(dir).filePath(QStringLiteral("reports_%1_%2%3.png")
                                                  .arg(width)
                                                  .arg(tab)
                                                  .arg(comparison ? "_cmp" : ""))));
}

void TstReportWindow::cards_are_white_behind_their_text() {
    // Under the shop's theme every widget has the page colour; on a white card that shows
    // as grey bands behind the texts.
    qApp->setStyleSheet(WHITE_GOLD_THEME);
    // The cards are made without a page or a parent, so the unique_ptr owns them and deletes them
    // together with their labels.
    std::unique_ptr<QFrame> kpi(ReportsWindow::create_kpi_card(
        QStringLiteral("Toplam Ciro"), QStringLiteral("0.00 TL"), QStringLiteral("💰")));
    std::unique_ptr<QFrame> stock(ReportsWindow::create_stock_card(
        QStringLiteral("Günlük Stok"), QStringLiteral("0.00 gr"), QStringLiteral("%0.0")));
    // Fills the raw grams, a coin line and a comparison line as well, so that the labels made or
    // shown only with a result are among those examined.
    ReportsWindow::update_stock_card(stock.get(), QStringLiteral("9.38 gr has"), 12.5,
                                     {QStringLiteral("<b>Çeyrek</b> = <b>3</b>")},
                                     QStringLiteral("12.50 gr brüt"),
                                     {QStringLiteral("<b>01.03.2026</b>: 8.00 gr has")});
    for (QFrame* card : {kpi.get(), stock.get()}) {
        // These cards are not shown, so their size is set and the layout activated by hand;
        // otherwise the positions read below could be those from before the layout.
        card->resize(260, 320);
        card->layout()->activate();
        const QImage image = card->grab().toImage();
        const QList<QLabel*> labels = card->findChildren<QLabel*>();
        // Keeps the loop from passing on a card in which no labels were found.
        QVERIFY(labels.size() >= 3);
        for (QLabel* l : labels) {
            // The texts are centred: a label's left edge shows what lies behind them.
            const QPoint p = l->mapTo(card, QPoint(1, l->height() / 2));
            QVERIFY2(image.pixelColor(p) == QColor(Qt::white),
                     qPrintable(l->text() + " on " + image.pixelColor(p).name()));
        }
    }
    qApp->setStyleSheet(QString());
}

void TstReportWindow::card_titles_keep_their_accents() {
    std::unique_ptr<QFrame> kpi(ReportsWindow::create_kpi_card(
        QStringLiteral("Toplam Ödeme (Gider)"), QStringLiteral("0.00 TL"), QStringLiteral("💸")));
    std::unique_ptr<QFrame> stock(
        ReportsWindow::create_stock_card(QStringLiteral("Özel Aralık: 01.03.2026 - 05.03.2026"),
                                         QStringLiteral("0.00 gr"), QStringLiteral("%0.0")));
    // The titles carry marks above their capitals, as in "Ödeme" and "Özel", which need more
    // height than plain letters and are the first to be cut when a label is too low.
    for (auto [card, name] : {std::pair{kpi.get(), "kpi_title"}, {stock.get(), "stock_title"}}) {
        // At its own size, as in a row of cards on a short page; grabbing lays it out.
        card->adjustSize();
        (void)card->grab();
        auto* title = card->findChild<QLabel*>(QString::fromLatin1(name));
        QVERIFY(title);
        // A font from a style sheet reaches the widget when it is polished. Measured before that,
        // the text could be taken in another font than the one it is drawn with.
        title->ensurePolished();
        // The ink of the text, dots over the capitals included, fits the label's height.
        const QRect ink = QFontMetrics(title->font()).boundingRect(title->text());
        QVERIFY2(title->height() >= ink.height(),
                 qPrintable(QStringLiteral("%1 < %2").arg(title->height()).arg(ink.height())));
    }
}

void TstReportWindow::page_fits_main_window_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("1366x768") << QSize(1366, 768);
    QTest::newRow("1024x600") << QSize(1024, 600);
}

// The reports page inside the themed main window at the sizes of small shop screens: the
// window keeps the size it is given and the page its width. With VELMORA_GRAB_DIR set the
// pictures are kept there for a look.
void TstReportWindow::page_fits_main_window() {
    QFETCH(QSize, size);
    DbFixture fx(QStringLiteral("sqlite"));
    QVERIFY2(fx.error.isEmpty(), qPrintable(fx.error));
    const QDate today = ReportsWindow::now().date();
    const qint64 piece = add_product(fx, "Ajda Bilezik", "Bilezik", 12.5, 4);
    const qint64 yeni = add_product(fx, "Yeni Çeyrek", "Sarrafiye", 1.0, 7);
    add_sale(fx, "SALE", QDateTime(today, QTime(0, 10)), {{piece, 1, 31250.0}, {yeni, 2, 5120.0}});
    qApp->setStyleSheet(WHITE_GOLD_THEME);
    // Runs when the case is left by any path, a failed check included, so the theme does not stay
    // on for later cases. It is declared before the window and therefore takes effect after the
    // window is destroyed.
    const auto plain = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    MainWindow w(UserInfo{.role = "admin"}, RatesRecord{}, nullptr,
                 QStringLiteral("http://127.0.0.1:1/api"));
    // Stopped so that the window's timer does not fire while the case waits and compares.
    w.timer()->stop();
    ReportsWindow* page = w.reports_window();
    Applied applied(*page);
    w.resize(size);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.btn_group()->button(2)->click();
    QCOMPARE(w.stack()->currentIndex(), 2);
    QVERIFY(applied.wait(1));
    for (int tab = 0; tab < 3; ++tab) {
        page->tabs()->setCurrentIndex(tab);
        // Waits on busy() and not on a count of results: the loop starts at tab 0, which is
        // current already, so the first setCurrentIndex() starts no load while the later two do.
        QTRY_VERIFY_WITH_TIMEOUT(!page->busy(), testsupport::WAIT_MS);
        QCoreApplication::processEvents();
        // Contents with a larger minimum size would push the window beyond the size it was given,
        // and this comparison would then fail.
        QCOMPARE(w.size(), size);
        // As wide as the scroll area shows: nothing on the page needs a sideways scroll.
        QCOMPARE(page->width(), page->parentWidget()->width());
        const QString dir = qEnvironmentVariable("VELMORA_GRAB_DIR");
        if (!dir.isEmpty())
            QVERIFY(w.grab().save(QDir(dir).filePath(QStringLiteral("main_%1x%2_%3.png")
                                                         .arg(size.width())
                                                         .arg(size.height())
                                                         .arg(tab))));
    }
}

// Pixels of the theme's page colour inside the labels of a frame and in the uncovered parts
// of its plain containers.
int page_colour_pixels(QFrame* frame) {
    // Paints the frame once, collects the area to examine as a region in the frame's coordinates
    // and counts matching pixels in it. The region merges overlapping rectangles, so a pixel
    // shared by a label and its container is counted once.
    const QImage img = frame->grab().toImage();
    QRegion area;
    for (QWidget* w : frame->findChildren<QWidget*>()) {
        // Widgets that are not visible are left out, so a frame on a tab that is not current gives
        // 0 without being examined. Callers switch to the tab first.
        if (!w->isVisible()) continue;
        // Compares the exact class: a subclass of QWidget, such as a button or a field, is not a
        // plain container and may have a colour of its own.
        const bool plain = w->metaObject() == &QWidget::staticMetaObject;
        if (!plain && !qobject_cast<QLabel*>(w)) continue;
        QRegion r(QRect(w->mapTo(frame, QPoint(0, 0)), w->size()));
        // A container counts only where its direct children leave it bare. A label inside it is
        // added again on its own turn; a field or button stays out.
        if (plain)
            for (QWidget* c : w->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                r -= QRect(c->mapTo(frame, QPoint(0, 0)), c->size());
        area += r;
    }
    int n = 0;
    for (const QRect& r : area)
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                // The mask drops the alpha byte, so the value compares as plain RRGGBB. The colour
                // sought has 250 in red and green but 245 in blue, which no pure grey, with its
                // three parts equal, can match.
                const QRgb p = img.pixel(x, y) & 0xffffff;
                if (p == 0xFAFAF5) ++n; // not grey, so never a shade of the text
            }
    return n;
}

// Dark grey pixels (a sunken frame) at the right end of a date field, where its calendar
// button is; the gold arrow and the light border are not counted.
int dark_pixels_at_button(QDateEdit* field) {
    // Looks at 25 columns, from 26 to 2 pixels before the right edge, and leaves out the outermost
    // line at the top, bottom and right. A pixel counts when its red is below 160 and its red and
    // blue are less than 20 apart: (120, 120, 120) counts, a light grey of 200 does not, nor does
    // a dark colour with more red than blue by 20. The date's text has to end left of these
    // columns, since its dark strokes would count too.
    const QImage img = field->grab().toImage();
    int n = 0;
    for (int y = 1; y < img.height() - 1; ++y)
        for (int x = img.width() - 26; x < img.width() - 1; ++x) {
            const QRgb p = img.pixel(x, y);
            if (qRed(p) < 160 && qAbs(qRed(p) - qBlue(p)) < 20) ++n;
        }
    return n;
}

// Under the theme the filter bar and the cards stay white behind their texts, and the date
// fields' calendar buttons are flat.
void TstReportWindow::look_under_theme() {
    DbFixture fx(QStringLiteral("sqlite"));
    QVERIFY2(fx.error.isEmpty(), qPrintable(fx.error));
    // A coin in stock gives the stock cards a coin line, so those labels are examined along with
    // the fixed ones.
    add_product(fx, "Yeni Çeyrek", "Sarrafiye", 1.0, 7);
    qApp->setStyleSheet(WHITE_GOLD_THEME);
    const auto plain = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    ReportsWindow page(SessionLocal(), 1);
    Applied applied(page);
    QVERIFY(show_at_desktop_size(page, applied));
    // The stock cards must be on the current tab before their pixels are counted, because
    // page_colour_pixels() passes over widgets that are not visible. The filter bar stands above
    // the tabs and can be taken in the same round.
    page.tabs()->setCurrentIndex(2);
    QVERIFY(applied.wait(2));
    QCoreApplication::processEvents();
    QVector<QFrame*> frames = {page.findChild<QFrame*>(QStringLiteral("filter_frame"))};
    frames += page.stock_cards();
    for (QFrame* f : frames)
        QCOMPARE(page_colour_pixels(f), 0);
    for (QDateEdit* d :
         {page.date_start(), page.date_end(), page.stock_date_start(), page.stock_date_end()})
        QCOMPARE(dark_pixels_at_button(d), 0);
    // Back to the sales tab for the same reason, now for its cards. Returning to a tab loads it
    // again, hence a third result to wait for.
    page.tabs()->setCurrentIndex(0);
    QVERIFY(applied.wait(3));
    QCoreApplication::processEvents();
    for (QFrame* f : page.sales_cards())
        QCOMPARE(page_colour_pixels(f), 0);
}

// Makes a QApplication, which the widgets here need, and runs the class. The moc output is
// included below because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TstReportWindow)
#include "tst_report_window.moc"
