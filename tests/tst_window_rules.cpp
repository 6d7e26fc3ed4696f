/*
 * Checks the rules that place and resize a window, size its sidebar and tile fonts, and label
 * staff accounts. It calls plain functions of window_rules and staff_rules with fixed input and
 * compares the answers. Except for the display order, each rule has two slots: one fills a table
 * with inputs and expected results, the other fetches a row and makes the call. No window is
 * created and no state passes between tests, so they can run in any order. Many rows sit on either
 * side of a limit, so a shifted threshold fails under a named row.
 */
#include "domain/staff_rules.h"
#include "domain/window_rules.h"

#include <QtTest>

using namespace window_rules;

class TestWindowRules : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs slots by name: edge_at_data() fills the table, then edge_at() runs once for
    // each row. Renaming one of a pair without the other leaves its QFETCH calls without data.
    void edge_at_data();
    void edge_at();
    void cursor_for_edge_data();
    void cursor_for_edge();
    void resized_geometry_data();
    void resized_geometry();
    void title_drag_band_data();
    void title_drag_band();
    void initial_geometry_data();
    void initial_geometry();
    void sidebar_width_data();
    void sidebar_width();
    void tile_fonts_data();
    void tile_fonts();
    void display_order();
    void roles_data();
    void roles();
    void staff_display_name_data();
    void staff_display_name();
    void staff_role_label_data();
    void staff_role_label();
    void staff_role_choice_data();
    void staff_role_choice();
};

void TestWindowRules::edge_at_data() {
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<bool>("maximized");
    // An empty Qt::Edges means "no resize here"; a corner is two flags joined, not a value of its
    // own.
    QTest::addColumn<Qt::Edges>("edge");
    // A 1366 x 768 window, border 8.
    QTest::newRow("corner top-left") << QPoint(3, 3) << false << (Qt::TopEdge | Qt::LeftEdge);
    QTest::newRow("top") << QPoint(100, 3) << false << Qt::Edges(Qt::TopEdge);
    // y = 20 and y = 46 lie on either side of the title drag limit of 45 tested further down, yet
    // both give no edge: resizing depends only on the 8 pixel border.
    QTest::newRow("title bar") << QPoint(100, 20) << false << Qt::Edges();
    QTest::newRow("below title bar") << QPoint(100, 46) << false << Qt::Edges();
    QTest::newRow("right") << QPoint(1362, 400) << false << Qt::Edges(Qt::RightEdge);
    QTest::newRow("left") << QPoint(0, 400) << false << Qt::Edges(Qt::LeftEdge);
    QTest::newRow("bottom") << QPoint(600, 767) << false << Qt::Edges(Qt::BottomEdge);
    QTest::newRow("top-right") << QPoint(1365, 0) << false << (Qt::TopEdge | Qt::RightEdge);
    QTest::newRow("bottom-left") << QPoint(2, 765) << false << (Qt::BottomEdge | Qt::LeftEdge);
    // Both coordinates are barely inside their bands: 1360 > 1366 - 8 = 1358 and 761 > 768 - 8 =
    // 760, so the two edges combine into a corner.
    QTest::newRow("bottom-right") << QPoint(1360, 761) << false << (Qt::BottomEdge | Qt::RightEdge);
    // The band is strict: x < 8 and x > W - 8.
    QTest::newRow("x=7 inside band") << QPoint(7, 400) << false << Qt::Edges(Qt::LeftEdge);
    QTest::newRow("x=8 outside band") << QPoint(8, 400) << false << Qt::Edges();
    QTest::newRow("x=1358 outside band") << QPoint(1358, 400) << false << Qt::Edges();
    QTest::newRow("x=1359 inside band") << QPoint(1359, 400) << false << Qt::Edges(Qt::RightEdge);
    // The vertical limit is strict as well: 768 - 8 = 760 is still outside, and 761 is the first
    // row that resizes.
    QTest::newRow("y=760 outside band") << QPoint(600, 760) << false << Qt::Edges();
    QTest::newRow("y=761 inside band") << QPoint(600, 761) << false << Qt::Edges(Qt::BottomEdge);
    QTest::newRow("centre") << QPoint(683, 384) << false << Qt::Edges();
    // Both points give an edge in a normal window, (3, 3) the top-left corner and (1362, 400) the
    // right side, so these rows prove that the maximised flag alone switches resizing off.
    QTest::newRow("maximised corner") << QPoint(3, 3) << true << Qt::Edges();
    QTest::newRow("maximised right") << QPoint(1362, 400) << true << Qt::Edges();
}

void TestWindowRules::edge_at() {
    QFETCH(QPoint, pos);
    QFETCH(bool, maximized);
    QFETCH(Qt::Edges, edge);
    // The size is fixed here, so the expected edges in the table hold only for 1366 x 768; change
    // both together.
    QCOMPARE(resize_edge_at(pos, QSize(1366, 768), maximized), edge);
}

void TestWindowRules::cursor_for_edge_data() {
    QTest::addColumn<Qt::Edges>("edge");
    QTest::addColumn<int>("shape");
    QTest::newRow("top") << Qt::Edges(Qt::TopEdge) << int(Qt::SizeVerCursor);
    QTest::newRow("bottom") << Qt::Edges(Qt::BottomEdge) << int(Qt::SizeVerCursor);
    QTest::newRow("left") << Qt::Edges(Qt::LeftEdge) << int(Qt::SizeHorCursor);
    QTest::newRow("right") << Qt::Edges(Qt::RightEdge) << int(Qt::SizeHorCursor);
    // Opposite corners share a diagonal: top-left and bottom-right take the "\" cursor, top-right
    // and bottom-left the "/" one. Swapping the pairs would point the arrows across the direction
    // of the drag.
    QTest::newRow("top-left") << (Qt::TopEdge | Qt::LeftEdge) << int(Qt::SizeFDiagCursor);
    QTest::newRow("bottom-right") << (Qt::BottomEdge | Qt::RightEdge) << int(Qt::SizeFDiagCursor);
    QTest::newRow("top-right") << (Qt::TopEdge | Qt::RightEdge) << int(Qt::SizeBDiagCursor);
    QTest::newRow("bottom-left") << (Qt::BottomEdge | Qt::LeftEdge) << int(Qt::SizeBDiagCursor);
    QTest::newRow("none") << Qt::Edges() << int(Qt::ArrowCursor);
}

void TestWindowRules::cursor_for_edge() {
    QFETCH(Qt::Edges, edge);
    QFETCH(int, shape);
    // The namespace must be spelled out: inside this class the bare name finds the test slot,
    // which hides the function of the same name despite the using directive. The same goes for
    // resized_geometry and initial_geometry.
    QCOMPARE(int(window_rules::cursor_for_edge(edge)), shape);
}

void TestWindowRules::resized_geometry_data() {
    QTest::addColumn<Qt::Edges>("edge");
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<QRect>("expected");
    // Must stay equal to the rectangle that resized_geometry() passes in, since the expected
    // values are worked out from it.
    const QRect start(100, 50, 1366, 768);
    // Only the axis of the dragged edge counts: the 7 in y is ignored and the width becomes 1366 +
    // 100 = 1466.
    QTest::newRow("right +100") << Qt::Edges(Qt::RightEdge) << QPoint(100, 7)
                                << QRect(100, 50, 1466, 768);
    // Dragging the left edge moves x and changes the width by the opposite amount, so the right
    // side stays put: 100 + 1366 = 1466 before, 80 + 1386 = 1466 after.
    QTest::newRow("left -20") << Qt::Edges(Qt::LeftEdge) << QPoint(-20, 7)
                              << QRect(80, 50, 1386, 768);
    // Moving the top down by 10 takes 10 off the height, and the bottom stays at 50 + 768 = 60 +
    // 758 = 818.
    QTest::newRow("top +10") << Qt::Edges(Qt::TopEdge) << QPoint(30, 10)
                             << QRect(100, 60, 1366, 758);
    QTest::newRow("bottom -68") << Qt::Edges(Qt::BottomEdge) << QPoint(5, -68)
                                << QRect(100, 50, 1366, 700);
    QTest::newRow("top-left") << (Qt::TopEdge | Qt::LeftEdge) << QPoint(10, 20)
                              << QRect(110, 70, 1356, 748);
    QTest::newRow("bottom-right") << (Qt::BottomEdge | Qt::RightEdge) << QPoint(-66, 32)
                                  << QRect(100, 50, 1300, 800);
    // A corner applies both rules at once: the right edge adds 4 to the width and leaves x alone,
    // while the top edge moves y to 45 and adds 5 to the height.
    QTest::newRow("top-right") << (Qt::TopEdge | Qt::RightEdge) << QPoint(4, -5)
                               << QRect(100, 45, 1370, 773);
    QTest::newRow("bottom-left") << (Qt::BottomEdge | Qt::LeftEdge) << QPoint(-4, 5)
                                 << QRect(96, 50, 1370, 773);
    QTest::newRow("no edge") << Qt::Edges() << QPoint(40, 40) << start;
}

void TestWindowRules::resized_geometry() {
    QFETCH(Qt::Edges, edge);
    QFETCH(QPoint, delta);
    QFETCH(QRect, expected);
    QCOMPARE(window_rules::resized_geometry(QRect(100, 50, 1366, 768), edge, delta), expected);
}

void TestWindowRules::title_drag_band_data() {
    QTest::addColumn<int>("y");
    QTest::addColumn<bool>("moves");
    QTest::newRow("20") << 20 << true;
    // The band ends before 45: 44 is the last row that moves the window.
    QTest::newRow("44") << 44 << true;
    QTest::newRow("45") << 45 << false;
    QTest::newRow("46") << 46 << false;
}

void TestWindowRules::title_drag_band() {
    QFETCH(int, y);
    QFETCH(bool, moves);
    QCOMPARE(is_title_drag_point(QPoint(100, y)), moves);
}

void TestWindowRules::sidebar_width_data() {
    QTest::addColumn<int>("window_width");
    QTest::addColumn<int>("sidebar");
    // Each step includes its upper limit: up to 600 gives 180, 601 to 1000 gives 240, and from
    // 1001 on it is 340.
    QTest::newRow("1366") << 1366 << 340;
    QTest::newRow("1001") << 1001 << 340;
    QTest::newRow("1000") << 1000 << 240;
    QTest::newRow("601") << 601 << 240;
    QTest::newRow("600") << 600 << 180;
    QTest::newRow("300") << 300 << 180;
}

void TestWindowRules::sidebar_width() {
    QFETCH(int, window_width);
    QFETCH(int, sidebar);
    QCOMPARE(sidebar_width_for(window_width), sidebar);
}

void TestWindowRules::tile_fonts_data() {
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("title");
    QTest::addColumn<int>("sell");
    QTest::addColumn<int>("buy");
    QTest::newRow("100") << 100 << 14 << 22 << 11;
    // The rows fit 14, 22 and 11 percent of the height, cut to whole numbers and then clamped. At
    // 60 the last one is 6.6, cut to 6 and raised to its minimum of 7.
    QTest::newRow("60") << 60 << 8 << 13 << 7;
    QTest::newRow("tiny clamps up") << 10 << 8 << 11 << 7;
    QTest::newRow("huge clamps down") << 400 << 14 << 24 << 11;
    // 11.2, 17.6 and 8.8 become 11, 17 and 8; rounding to nearest would give 18 and 9 for the last
    // two.
    QTest::newRow("80 truncates") << 80 << 11 << 17 << 8;
    QTest::newRow("109 truncates") << 109 << 14 << 23 << 11;
}

void TestWindowRules::tile_fonts() {
    QFETCH(int, height);
    QFETCH(int, title);
    QFETCH(int, sell);
    QFETCH(int, buy);
    const TileFontSizes s = tile_font_sizes(height);
    QCOMPARE(s.title, title);
    QCOMPARE(s.sell, sell);
    QCOMPARE(s.buy, buy);
}

void TestWindowRules::display_order() {
    const QStringList expected = {"HAS",         "ONS",         "22_AYAR",     "CEYREK_YENI",
                                  "CEYREK_ESKI", "YARIM_YENI",  "YARIM_ESKI",  "TAM_YENI",
                                  "TAM_ESKI",    "GREMSE_YENI", "GREMSE_ESKI", "14_AYAR"};
    // List comparison is sensitive to order, so a swapped, added or dropped code fails.
    QCOMPARE(rate_display_order(), expected);
}

void TestWindowRules::roles_data() {
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("admin_pages");
    QTest::newRow("admin") << "admin" << true;
    QTest::newRow("staff") << "staff" << false;
    QTest::newRow("manager") << "manager" << false;
    // The role must match "admin" exactly; nothing is trimmed or lowercased, and whatever differs
    // gets no admin pages.
    QTest::newRow("case matters") << "Admin" << false;
    QTest::newRow("padded") << " admin" << false;
    QTest::newRow("empty") << "" << false;
}

void TestWindowRules::roles() {
    QFETCH(QString, role);
    QFETCH(bool, admin_pages);
    QCOMPARE(role_has_admin_pages(role), admin_pages);
}

void TestWindowRules::staff_display_name_data() {
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("shown");
    // The login accepts the whole name, shop prefix included, so the list shows all of it.
    QTest::newRow("shop prefix") << "magaza.kasa1"
                                 << "Ayşe Yılmaz - @magaza.kasa1 (SATIŞ PERSONELİ)";
    QTest::newRow("two dots") << "a.b.c"
                              << "Ayşe Yılmaz - @a.b.c (SATIŞ PERSONELİ)";
    QTest::newRow("no dot") << "kasa2"
                            << "Ayşe Yılmaz - @kasa2 (SATIŞ PERSONELİ)";
    // A dot at either end must not make the name lose a part or come out empty.
    QTest::newRow("leading dot") << ".x"
                                 << "Ayşe Yılmaz - @.x (SATIŞ PERSONELİ)";
    QTest::newRow("trailing dot") << "magaza."
                                  << "Ayşe Yılmaz - @magaza. (SATIŞ PERSONELİ)";
}

void TestWindowRules::staff_display_name() {
    QFETCH(QString, username);
    QFETCH(QString, shown);
    QCOMPARE(staff_rules::item_text("Ayşe Yılmaz", username, "staff"), shown);
}

void TestWindowRules::staff_role_label_data() {
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("label");
    QTest::newRow("staff") << "staff"
                           << " (SATIŞ PERSONELİ)";
    QTest::newRow("manager") << "manager"
                             << " (MÜDÜR/RAPOR YETKİLİSİ)";
    QTest::newRow("admin") << "admin"
                           << " (YÖNETİCİ)";
    // An unknown or empty role falls back to the sales staff label instead of showing nothing.
    QTest::newRow("unknown") << "owner"
                             << " (SATIŞ PERSONELİ)";
    QTest::newRow("empty") << ""
                           << " (SATIŞ PERSONELİ)";
}

void TestWindowRules::staff_role_label() {
    QFETCH(QString, role);
    QFETCH(QString, label);
    QCOMPARE(staff_rules::role_label(role), label);
    // The label carries its own leading space, so item_text() can append it directly to the
    // username.
    QCOMPARE(staff_rules::item_text("Ayşe Yılmaz", "magaza.ayse", role),
             "Ayşe Yılmaz - @magaza.ayse" + label);
}

void TestWindowRules::staff_role_choice_data() {
    QTest::addColumn<QString>("current");
    QTest::addColumn<int>("preselected");
    QTest::newRow("staff") << "staff" << 0;
    QTest::newRow("manager") << "manager" << 1;
    // Admin is not among the choices offered, so the selection falls back to the first entry,
    // staff.
    QTest::newRow("admin") << "admin" << 0;
}

void TestWindowRules::staff_role_choice() {
    QFETCH(QString, current);
    QFETCH(int, preselected);
    QCOMPARE(staff_rules::role_choice_index(current), preselected);
    const QStringList choices = staff_rules::role_choices();
    // The extra parentheses keep the comma inside the braces from being read by the QCOMPARE macro
    // as another argument.
    QCOMPARE(choices, (QStringList{"Satış Personeli (staff)", "Mağaza Müdürü (manager)"}));
    QCOMPARE(staff_rules::role_from_choice(choices.at(0)), QString("staff"));
    QCOMPARE(staff_rules::role_from_choice(choices.at(1)), QString("manager"));
}

// No application object is created; the functions under test work on plain values and need neither
// an event loop nor a display.
QTEST_APPLESS_MAIN(TestWindowRules)
void TestWindowRules::initial_geometry_data() {
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("expected");
    // The spare room is halved on each side: (1920 - 1366) / 2 = 277 and (1040 - 768) / 2 = 136.
    QTest::newRow("full hd: centred 1366 x 768")
        << QRect(0, 0, 1920, 1040) << QRect(277, 136, 1366, 768);
    QTest::newRow("exactly 1366 x 768") << QRect(0, 0, 1366, 768) << QRect(0, 0, 1366, 768);
    QTest::newRow("laptop with a taskbar") << QRect(0, 0, 1366, 728) << QRect(0, 0, 1366, 728);
    QTest::newRow("taskbar on the left") << QRect(48, 0, 1318, 768) << QRect(48, 0, 1318, 768);
    QTest::newRow("small and offset") << QRect(0, 30, 1024, 570) << QRect(0, 30, 1024, 570);
    // Each axis is handled by itself: the height shrinks to the 700 available while the width
    // stays 1366, centred at (2560 - 1366) / 2 = 597.
    QTest::newRow("wide but low") << QRect(0, 0, 2560, 700) << QRect(597, 0, 1366, 700);
    // The screen's own origin is kept: x starts at 1920 and the width is cut to 1280, while y is
    // (1024 - 768) / 2 = 128.
    QTest::newRow("second screen") << QRect(1920, 0, 1280, 1024) << QRect(1920, 128, 1280, 768);
    // A null rectangle must yield the default size at the origin, not a window of zero size.
    QTest::newRow("no screen") << QRect() << QRect(0, 0, 1366, 768);
}

void TestWindowRules::initial_geometry() {
    QFETCH(QRect, available);
    QFETCH(QRect, expected);
    QCOMPARE(window_rules::initial_geometry(available), expected);
}

#include "tst_window_rules.moc"
