/*
 * Exercises the themed buttons and line edits, the modal message box and the splash screen as real
 * widgets, and compares their pixels, geometry, results and texts with fixed expectations. The
 * theme is applied to the application once before the first test, and a box answerer is removed
 * after each test so that it can't answer for the next one. Box tests take one of three ways in: a
 * queued action inside the real modal loop, a box built and shown by the test itself, or an
 * installed answerer. Splash tests start the timer with a one-minute interval and call the tick by
 * hand, so the counts don't depend on time. Logo tests switch the working directory while a widget
 * is built, because that is where the pictures are looked up.
 */
#include "test_support.h"
#include "ui/custom_message_box.h"
#include "ui/splash_screen.h"
#include "ui/theme.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMetaEnum>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <optional>

namespace {

// grab() paints the widget into a pixmap, style sheet included, so nothing is read from the
// screen. The point counts pixels of that picture, which are widget coordinates at a device pixel
// ratio of 1.
QColor pixel_at(QWidget& widget, QPoint point) {
    return widget.grab().toImage().pixelColor(point);
}

// Compares channel by channel and ignores alpha. With the default tolerance, #D4AF37 (212, 175,
// 55) accepts a red from 206 to 218, a green from 169 to 181 and a blue from 49 to 61.
bool near_colour(const QColor& actual, const QColor& expected, int tolerance = 6) {
    return std::abs(actual.red() - expected.red()) <= tolerance &&
           std::abs(actual.green() - expected.green()) <= tolerance &&
           std::abs(actual.blue() - expected.blue()) <= tolerance;
}

QList<QPushButton*> row_buttons(CustomMessageBox& box) {
    // The object name keeps the title bar's CloseButton out of the list.
    QList<QPushButton*> buttons = box.findChildren<QPushButton*>(QStringLiteral("DialogButton"));
    // findChildren follows the object tree, not the screen, so the buttons are sorted by x to get
    // the order a user sees. The positions come from the layout, so the box has to be shown before
    // this is called.
    std::sort(buttons.begin(), buttons.end(),
              [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
    return buttons;
}

// Acts on the modal box once its loop runs (the real dialog, no answerer).
void act_on_modal_box(const QString& action) {
    // A zero timer fires when an event loop next runs, which is the loop of the modal box opened
    // after this call. The action is captured by value because this function has returned by then.
    QTimer::singleShot(0, [action] {
        // Without a modal message box the callback does nothing, and the caller's own comparison
        // has to notice.
        auto* box = qobject_cast<CustomMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        if (action == QLatin1String("close")) {
            box->findChild<QPushButton*>(QStringLiteral("CloseButton"))->click();
        } else if (action == QLatin1String("escape")) {
            // The key goes to the dialog itself, where QDialog turns Escape into a reject.
            QTest::keyClick(box, Qt::Key_Escape);
        } else if (action == QLatin1String("enter")) {
            // Return goes to the widget with the focus, as from a keyboard, and to the box when no
            // child has it.
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
        } else {
            // Any other action is taken as a button text. If no button matches, the box stays open
            // and the reject below ends the loop.
            for (QPushButton* button : row_buttons(*box))
                if (button->text() == action) button->click();
        }
        // Whatever happened, never leave the test hanging in the loop.
        if (box->isVisible()) QTimer::singleShot(0, box, &QDialog::reject);
    });
}

// Builds a picture in which each pixel tells its own column, or its own row with by_row, so that a
// test can find out which part of the source survived cropping.
QPixmap column_coded(int width, int height, bool by_row) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int index = by_row ? y : x;
            // The index is split over two channels because one holds no more than 255: column 300
            // becomes red 44 and green 1, and 44 + 256 * 1 gives 300 again.
            image.setPixelColor(x, y, QColor(index % 256, index / 256, 0));
        }
    return QPixmap::fromImage(image);
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name. A new test needs its declaration here to be run.
class TestShell : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test. The colour checks depend on it, and the boxes and splash
    // screens are styled by it too.
    void initTestCase() { qApp->setStyleSheet(WHITE_GOLD_THEME); }
    // Runs after each data row, also after a failed one. An answerer left installed would replace
    // the modal loop in later tests, and it could refer to local variables of a test that has
    // ended.
    void cleanup() { CustomMessageBox::clear_answerer(); }

    void theme_colours_data();
    void theme_colours();

    void question_result_data();
    void question_result();
    void info_result_codes_data();
    void info_result_codes();
    void three_buttons_in_order_and_right_aligned();
    void answerer_sees_the_built_box();
    void enter_presses_the_default_button_data();
    void enter_presses_the_default_button();
    void focused_button_shows_a_ring();
    void multiline_and_long_messages();
    void centred_on_main_window_for_a_page_parent();
    void centred_on_screen_without_parent();
    void dragging_data();
    void dragging();
    void message_box_logo_data();
    void message_box_logo();

    void splash_counts_to_100_and_closes_after_receivers();
    void splash_status_texts_data();
    void splash_status_texts();
    void splash_holds_at_95_without_auto_close();
    void splash_badge_cuts_equally_data();
    void splash_badge_cuts_equally();
    void splash_without_logo_file_has_empty_badge();
};

// "widget" picks the control, "state" the condition it is brought into and "where" the sampled
// pixel. An empty state means neither hovered nor focused.
void TestShell::theme_colours_data() {
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("button face") << "button"
                                 << ""
                                 << "face" << QColor("#F0F0F0");
    QTest::newRow("button border") << "button"
                                   << ""
                                   << "border" << QColor("#CCCCCC");
    QTest::newRow("button hovered border") << "button"
                                           << "hover"
                                           << "border" << QColor("#D4AF37");
    QTest::newRow("button hovered face") << "button"
                                         << "hover"
                                         << "face" << QColor("#E6E6E6");
    QTest::newRow("action button") << "action"
                                   << ""
                                   << "face" << QColor("#D4AF37");
    QTest::newRow("action button hovered") << "action"
                                           << "hover"
                                           << "face" << QColor("#B8860B");
    QTest::newRow("line edit border") << "edit"
                                      << ""
                                      << "border" << QColor("#CCCCCC");
    QTest::newRow("line edit focused border") << "edit"
                                              << "focus"
                                              << "border" << QColor("#D4AF37");
    QTest::newRow("line edit face") << "edit"
                                    << ""
                                    << "face" << QColor("#FFFFFF");
}

// Builds the wanted control next to a second line edit, brings it into the row's state and samples
// one pixel of it.
void TestShell::theme_colours() {
    QFETCH(QString, widget);
    QFETCH(QString, state);
    QFETCH(QString, where);
    QFETCH(QColor, expected);

    QWidget window;
    window.resize(300, 120);
    QWidget* target = nullptr;
    if (widget == QLatin1String("edit")) {
        target = new QLineEdit(&window);
    } else {
        // The text is a single blank, so no glyph can cover the sampled pixel of the face.
        auto* button = new QPushButton(QStringLiteral(" "), &window);
        // The object name is the only difference between the two kinds of button, so a different
        // face colour must come from a style rule for that name.
        if (widget == QLatin1String("action")) button->setObjectName(QStringLiteral("ActionBtn"));
        target = button;
    }
    target->setGeometry(20, 20, 200, 50);
    auto* other = new QLineEdit(&window);
    other->setGeometry(20, 80, 100, 30);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The neighbour takes the focus first. Otherwise the target, as the first control in the
    // window, could get it on activation and show its focused border in a row that expects the
    // plain one.
    other->setFocus();
    if (state == QLatin1String("focus")) {
        // A widget reports keyboard focus only while its window is active, so the activation is
        // awaited before the focus is asked for.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        target->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(target->hasFocus(), testsupport::WAIT_MS);
    }
    if (state == QLatin1String("hover")) {
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The pointer starts on the neighbour so that the next move really enters the target. A
        // pointer that was already there might cause no enter event and so no hover style.
        QTest::mouseMove(other, QPoint(5, 5));
        QTest::mouseMove(target, QPoint(100, 25));
        QTRY_VERIFY_WITH_TIMEOUT(target->underMouse(), testsupport::WAIT_MS);
    }

    // On the 200 by 50 target, (0, 25) is the left edge at half height, away from rounded corners,
    // and (12, 10) lies inside the border.
    const QPoint point = where == QLatin1String("border") ? QPoint(0, 25) : QPoint(12, 10);
    const QColor actual = pixel_at(*target, point);
    QVERIFY2(near_colour(actual, expected),
             qPrintable(actual.name() + QStringLiteral(" != ") + expected.name()));
}

// An empty optional means that the box was dismissed without an answer, which differs from an
// answer with an empty text.
void TestShell::question_result_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<std::optional<QString>>("expected");
    QTest::newRow("close button") << "close" << std::optional<QString>();
    QTest::newRow("escape") << "escape" << std::optional<QString>();
    QTest::newRow("Evet") << "Evet" << std::optional<QString>(QStringLiteral("Evet"));
    QTest::newRow("Hayır") << "Hayır" << std::optional<QString>(QStringLiteral("Hayır"));
    // Enter gives "Hayır" because the last answer is the default when the caller names none.
    QTest::newRow("enter") << "enter" << std::optional<QString>(QStringLiteral("Hayır"));
}

void TestShell::question_result() {
    QFETCH(QString, action);
    QFETCH(std::optional<QString>, expected);
    // The action has to be queued first, as show_question doesn't return until the box is closed.
    act_on_modal_box(action);
    const std::optional<QString> answer = CustomMessageBox::show_question(
        nullptr, QStringLiteral("Onay"), QStringLiteral("Emin misiniz?"));
    QCOMPARE(answer, expected);
}

void TestShell::info_result_codes_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("expected");
    QTest::newRow("Tamam") << "Tamam" << int(QDialog::Accepted);
    QTest::newRow("close button") << "close" << int(QDialog::Rejected);
    QTest::newRow("escape") << "escape" << int(QDialog::Rejected);
    QTest::newRow("enter") << "enter" << int(QDialog::Accepted);
}

// The three functions share one signature, so one loop checks that information, warning and error
// boxes return the same codes.
void TestShell::info_result_codes() {
    QFETCH(QString, action);
    QFETCH(int, expected);
    for (auto show : {&CustomMessageBox::show_info, &CustomMessageBox::show_warning,
                      &CustomMessageBox::show_error}) {
        // The timer behind this fires once, so each of the three boxes needs an action of its own.
        act_on_modal_box(action);
        QCOMPARE(show(nullptr, QStringLiteral("Bilgi"), QStringLiteral("Kaydedildi.")), expected);
    }
}

// Checks order, default, width and position on a box of its own, then the result of a click, and
// last the same question through the static function.
void TestShell::three_buttons_in_order_and_right_aligned() {
    const QStringList texts{QStringLiteral("Bir"), QStringLiteral("İki"), QStringLiteral("Üç")};
    CustomMessageBox box(nullptr, QStringLiteral("Seçim"), QStringLiteral("Hangisi?"),
                         CustomMessageBox::Kind::Question, texts);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));

    const QList<QPushButton*> buttons = row_buttons(box);
    // The count comes first because the indexing below would run past a shorter list.
    QCOMPARE(buttons.size(), 3);
    QStringList shown;
    for (QPushButton* b : buttons) {
        shown << b->text();
        // The last answer is the default; every answer takes Enter while it has the focus.
        QCOMPARE(b->isDefault(), b == buttons.last());
        QVERIFY(b->autoDefault());
        QVERIFY(b->width() >= 80);
    }
    QCOMPARE(shown, texts);
    auto* frame = box.findChild<QFrame*>(QStringLiteral("MainFrame"));
    QVERIFY(frame);
    const QRect last = buttons.last()->geometry();
    // QRect::right() is x + width - 1, hence the + 1 to get the true edge. If the contents end at
    // 400, right() is 399 and the last button has to end at 380, which leaves the margin of 20.
    QCOMPARE(frame->contentsRect().right() + 1 - (last.x() + last.width()), 20);
    // The buttons sit together on the right.
    for (int i = 1; i < buttons.size(); ++i)
        QVERIFY(buttons[i]->x() - buttons[i - 1]->geometry().right() < 15);

    // With no button texts given, the box falls back to a single "Tamam", which has to sit in the
    // right half as well.
    CustomMessageBox single(nullptr, QStringLiteral("Bilgi"), QStringLiteral("Tek"));
    single.show();
    QVERIFY(QTest::qWaitForWindowExposed(&single));
    const QList<QPushButton*> one = row_buttons(single);
    QCOMPARE(one.size(), 1);
    QCOMPARE(one[0]->text(), QStringLiteral("Tamam"));
    QVERIFY(one[0]->x() > single.width() / 2);

    // A click on the middle answer shows that the result follows the pressed button and not the
    // default, which is the last one.
    buttons[1]->click();
    QCOMPARE(box.result(), int(QDialog::Accepted));
    QCOMPARE(box.result_btn(), std::optional<QString>(QStringLiteral("İki")));

    // The same through the static function and the real modal loop.
    act_on_modal_box(QStringLiteral("Üç"));
    QCOMPARE(CustomMessageBox::show_question(nullptr, QStringLiteral("Seçim"),
                                             QStringLiteral("Hangisi?"), texts),
             std::optional<QString>(QStringLiteral("Üç")));
}

void TestShell::answerer_sees_the_built_box() {
    QStringList seen;
    // The answerer receives the finished box and its return value stands in for the user's choice.
    // No action is queued in this test, so a box that opened its modal loop all the same would
    // block here.
    CustomMessageBox::set_answerer([&](CustomMessageBox& box) -> std::optional<QString> {
        // Records title, message, kind, buttons and default, in this order. The kind goes through
        // the meta-enum so that a mismatch shows a name instead of a number.
        seen << box.title() << box.message()
             << QString::fromLatin1(
                    QMetaEnum::fromType<CustomMessageBox::Kind>().valueToKey(int(box.icon_type())))
             << box.buttons().join('|') << box.default_button();
        return box.buttons().last();
    });
    QCOMPARE(CustomMessageBox::show_question(nullptr, QStringLiteral("Onay"),
                                             QStringLiteral("Sil?"),
                                             {QStringLiteral("Evet"), QStringLiteral("iptal")}),
             std::optional<QString>(QStringLiteral("iptal")));
    QCOMPARE(seen, (QStringList{"Onay", "Sil?", "Question", "Evet|iptal", "iptal"}));

    // The same answerer stays installed. Its list is emptied so that the next comparison sees the
    // warning box alone.
    seen.clear();
    // A warning turns an answer into a result code: a returned text becomes Accepted, and the
    // empty optional further down becomes Rejected.
    QCOMPARE(
        CustomMessageBox::show_warning(nullptr, QStringLiteral("Uyarı"), QStringLiteral("Dikkat")),
        int(QDialog::Accepted));
    QCOMPARE(seen, (QStringList{"Uyarı", "Dikkat", "Warning", "Tamam", "Tamam"}));

    CustomMessageBox::set_answerer([](CustomMessageBox&) { return std::optional<QString>(); });
    QCOMPARE(CustomMessageBox::show_error(nullptr, QStringLiteral("Hata"), QStringLiteral("x")),
             int(QDialog::Rejected));
    QCOMPARE(CustomMessageBox::show_question(nullptr, QStringLiteral("Onay"), QStringLiteral("?")),
             std::optional<QString>());
}

// "asked_default" is the default the caller requests, "typed" the letters sent before Enter and
// "tabs" the number of Tab presses. "expected" is the answer Enter must give after them.
void TestShell::enter_presses_the_default_button_data() {
    QTest::addColumn<CustomMessageBox::Kind>("kind");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("asked_default");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("tabs");
    QTest::addColumn<QString>("expected");
    using K = CustomMessageBox::Kind;
    const QStringList yes_no{QStringLiteral("Evet"), QStringLiteral("Hayır")};
    const QStringList yes_cancel{QStringLiteral("Evet"), QStringLiteral("iptal")};
    // An empty button list makes the box supply "Tamam" itself.
    QTest::newRow("info") << K::Information << QStringList{} << ""
                          << "" << 0 << "Tamam";
    QTest::newRow("error") << K::Error << QStringList{} << ""
                           << "" << 0 << "Tamam";
    QTest::newRow("delete question") << K::Question << yes_no << ""
                                     << "" << 0 << "Hayır";
    QTest::newRow("customer delete") << K::Question << yes_cancel << ""
                                     << "" << 0 << "iptal";
    // A barcode scanner acts as a keyboard and usually ends with Enter. The letters must not
    // choose anything, so that Enter lands on the cautious last answer. The code has no blank,
    // since Space would press the focused button.
    QTest::newRow("scan into a question") << K::Question << yes_no << ""
                                          << "BIL-10001" << 0 << "Hayır";
    QTest::newRow("scan into an info") << K::Warning << QStringList{} << ""
                                       << "CY-1" << 0 << "Tamam";
    // The focus starts on the last button, so one Tab wraps round to "Evet" and a second one, in
    // the next row, comes back to "Hayır".
    QTest::newRow("tab to Evet") << K::Question << yes_no << ""
                                 << "" << 1 << "Evet";
    QTest::newRow("tab round") << K::Question << yes_no << ""
                               << "" << 2 << "Hayır";
    QTest::newRow("caller's default") << K::Question << yes_no << "Evet"
                                      << "" << 0 << "Evet";
    // A default that is not among the buttons is ignored, and the last answer is used as if none
    // had been named.
    QTest::newRow("unknown default") << K::Question << yes_no << "Tamam"
                                     << "" << 0 << "Hayır";
    QTest::newRow("three answers") << K::Question << QStringList{"Bir", "İki", "Üç"} << ""
                                   << "" << 0 << "Üç";
}

// The real box, shown and active, driven by the keys a cashier or a scanner sends.
void TestShell::enter_presses_the_default_button() {
    QFETCH(CustomMessageBox::Kind, kind);
    QFETCH(QStringList, buttons);
    QFETCH(QString, asked_default);
    QFETCH(QString, typed);
    QFETCH(int, tabs);
    QFETCH(QString, expected);
    CustomMessageBox box(nullptr, QStringLiteral("Onay"), QStringLiteral("Emin misiniz?"), kind,
                         buttons, asked_default);
    box.show();
    box.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&box));
    // The focus can arrive later than the activation, so the test waits until some push button has
    // it before it looks closer.
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<QPushButton*>(QApplication::focusWidget()), testsupport::WAIT_MS);
    auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
    // Makes sure that the focused button belongs to this box and not to another window that is
    // still open.
    QCOMPARE(focused->window(), &box);
    QCOMPARE(focused->text(), box.default_button());
    QVERIFY(focused->isDefault());

    if (!typed.isEmpty()) QTest::keyClicks(QApplication::focusWidget(), typed);
    // The focus widget is read again for each key because Tab has moved it.
    for (int i = 0; i < tabs; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(box.isVisible()); // letters alone answer nothing
    // Return goes to whichever button holds the focus. After a Tab this is no longer the box's own
    // default, and the focused button has to win.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The dialog hides when it is answered, and its result is read after that.
    QTRY_VERIFY_WITH_TIMEOUT(!box.isVisible(), testsupport::WAIT_MS);
    QCOMPARE(box.result(), int(QDialog::Accepted));
    QCOMPARE(box.result_btn(), std::optional<QString>(expected));
}

// The answer that Enter would press is marked: the focused button looks different from the
// same button without the focus.
void TestShell::focused_button_shows_a_ring() {
    CustomMessageBox box(nullptr, QStringLiteral("Onay"), QStringLiteral("Sil?"),
                         CustomMessageBox::Kind::Question,
                         {QStringLiteral("Evet"), QStringLiteral("Hayır")});
    box.show();
    box.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&box));
    const QList<QPushButton*> buttons = row_buttons(box);
    QCOMPARE(buttons.size(), 2);
    // The last button starts with the focus because it is the default.
    QPushButton* no = buttons.last();
    QTRY_VERIFY_WITH_TIMEOUT(no->hasFocus(), testsupport::WAIT_MS);
    const QImage with_focus = no->grab().toImage();
    // Tab moves the focus to the other button. The same widget is then painted again, so text,
    // size and position are equal in both pictures and the difference comes from the focus and the
    // default mark that goes with it.
    QTest::keyClick(no, Qt::Key_Tab);
    QTRY_VERIFY_WITH_TIMEOUT(buttons.first()->hasFocus(), testsupport::WAIT_MS);
    const QImage without_focus = no->grab().toImage();
    // Pictures of different sizes would count as different too, so equal sizes are required first
    // to give the next check its meaning.
    QCOMPARE(with_focus.size(), without_focus.size());
    QVERIFY(with_focus != without_focus);
}

// Covers three message shapes: one short line, explicit line breaks, and a long text without
// breaks that has to wrap.
void TestShell::multiline_and_long_messages() {
    CustomMessageBox short_box(nullptr, QStringLiteral("Bilgi"), QStringLiteral("Tamam."));
    CustomMessageBox lines(nullptr, QStringLiteral("Bilgi"),
                           QStringLiteral("Birinci satır\nİkinci satır\nÜçüncü satır"));
    lines.show();
    short_box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&lines));
    auto* one = short_box.findChild<QLabel*>(QStringLiteral("MessageLabel"));
    auto* three = lines.findChild<QLabel*>(QStringLiteral("MessageLabel"));
    // Both labels are measured against the line height of the three-line label, which avoids a
    // fixed number of pixels that would depend on the font.
    const int line_height = three->fontMetrics().lineSpacing();
    QVERIFY(three->height() >= 3 * line_height);
    QVERIFY(one->sizeHint().height() < 2 * line_height);
    // 400 by 200 is the size for a short message. Longer text may add height, while the width
    // stays 400.
    QCOMPARE(short_box.size(), QSize(400, 200));

    // Forty repeats of 24 characters give 960 characters without a line break, so the extra height
    // must come from word wrap.
    QString long_text;
    for (int i = 0; i < 40; ++i)
        long_text += QStringLiteral("Uzun bir açıklama metni ");
    CustomMessageBox tall(nullptr, QStringLiteral("Bilgi"), long_text);
    // Read before show(), so the constructor itself has to work out the height.
    QVERIFY2(tall.height() > 200, qPrintable(QString::number(tall.height())));
    QCOMPARE(tall.width(), 400);
    tall.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tall));
    auto* label = tall.findChild<QLabel*>(QStringLiteral("MessageLabel"));
    // Everything fits: the label got the height its wrapped text needs.
    QVERIFY(label->height() >= label->heightForWidth(label->width()));
}

// The parent is a small page deep inside the main window, at its top left. A box centred on the
// page instead of on the window around it would miss the expected point by far.
void TestShell::centred_on_main_window_for_a_page_parent() {
    QMainWindow main_window;
    main_window.setGeometry(60, 40, 1000, 700);
    auto* page = new QWidget(&main_window);
    main_window.setCentralWidget(new QWidget(&main_window));
    page->setParent(main_window.centralWidget());
    page->setGeometry(0, 0, 200, 150); // far from the window's centre
    main_window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main_window));

    // The box is not shown: its constructor must already have placed it.
    CustomMessageBox box(page, QStringLiteral("Bilgi"), QStringLiteral("Sayfa mesajı"));
    const QPoint centre = box.frameGeometry().center();
    const QPoint expected = main_window.frameGeometry().center();
    // One pixel is allowed because QRect::center() rounds when the size is even.
    QVERIFY2((centre - expected).manhattanLength() <= 1, qPrintable(QStringLiteral("%1,%2 vs %3,%4")
                                                                        .arg(centre.x())
                                                                        .arg(centre.y())
                                                                        .arg(expected.x())
                                                                        .arg(expected.y())));
}

// Without a parent the reference is the primary screen's available area, which leaves out space
// reserved for panels or a taskbar.
void TestShell::centred_on_screen_without_parent() {
    CustomMessageBox box(nullptr, QStringLiteral("Bilgi"), QStringLiteral("Ekran ortası"));
    const QPoint expected = QGuiApplication::primaryScreen()->availableGeometry().center();
    QVERIFY((box.frameGeometry().center() - expected).manhattanLength() <= 1);
}

void TestShell::dragging_data() {
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("moves");
    QTest::newRow("left button drags") << Qt::LeftButton << true;
    QTest::newRow("right button does not") << Qt::RightButton << false;
}

// Sends press, move and release straight to the box with handmade positions, so the real pointer
// plays no part and sendEvent has finished handling each one when it returns.
void TestShell::dragging() {
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, moves);
    CustomMessageBox box(nullptr, QStringLiteral("Bilgi"), QStringLiteral("Sürükle"));
    box.move(100, 100);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // Read back after showing, since the window system may have placed the box somewhere other
    // than asked.
    const QPoint start = box.pos();
    const QPoint local(60, 25); // on the title bar, away from the buttons
    const QPoint global = box.mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(local), QPointF(global), button, button,
                      Qt::NoModifier);
    QApplication::sendEvent(&box, &press);
    const QPoint to = global + QPoint(70, 45);
    // A move names no button as its cause, and the held button goes into the next argument. The
    // distance is 70 to the right and 45 down, in global coordinates.
    QMouseEvent move(QEvent::MouseMove, QPointF(box.mapFromGlobal(to)), QPointF(to), Qt::NoButton,
                     button, Qt::NoModifier);
    QApplication::sendEvent(&box, &move);
    // The local position is worked out again because the box may have moved under the pointer
    // since the press.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(box.mapFromGlobal(to)), QPointF(to),
                        button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&box, &release);
    QCOMPARE(box.pos(), moves ? start + QPoint(70, 45) : start);

    // After the release a plain move no longer drags.
    const QPoint later = to + QPoint(30, 30);
    // No button is held in this event, so a box that forgot to end its drag on release would jump
    // here.
    QMouseEvent idle(QEvent::MouseMove, QPointF(box.mapFromGlobal(later)), QPointF(later),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    const QPoint before = box.pos();
    QApplication::sendEvent(&box, &idle);
    QCOMPARE(box.pos(), before);
}

// A logo is scaled to fit 24 by 24 with its proportions kept: the wide picture of 200 by 100
// becomes 24 by 12, and the square one of 64 by 64 becomes 24 by 24. The two shapes therefore tell
// which file was used.
void TestShell::message_box_logo_data() {
    QTest::addColumn<QString>("in_web_portal"); // "", "wide", "garbage"
    QTest::addColumn<QString>("in_cwd");        // "", "square", "garbage"
    QTest::addColumn<QSize>("shown");           // empty: no logo
    QTest::newRow("none") << ""
                          << "" << QSize();
    QTest::newRow("working directory") << ""
                                       << "square" << QSize(24, 24);
    QTest::newRow("web_portal first") << "wide"
                                      << "square" << QSize(24, 12);
    QTest::newRow("unreadable web_portal file") << "garbage"
                                                << "" << QSize();
    QTest::newRow("unreadable in working directory") << ""
                                                     << "garbage" << QSize();
}

void TestShell::message_box_logo() {
    QFETCH(QString, in_web_portal);
    QFETCH(QString, in_cwd);
    QFETCH(QSize, shown);
    QTemporaryDir dir;
    // Neither QFile nor QImage::save creates missing folders, so this one has to exist before a
    // picture is put into it.
    QDir(dir.path()).mkpath(QStringLiteral("web_portal"));
    // Writes one file of the given kind, and none for an empty kind. A QVERIFY in here leaves the
    // lambda only: the test is marked as failed, but its body goes on.
    auto put = [&](const QString& kind, const QString& relative) {
        const QString path = QDir(dir.path()).filePath(relative);
        if (kind == QLatin1String("garbage")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a picture");
        } else if (!kind.isEmpty()) {
            QImage image(kind == QLatin1String("wide") ? QSize(200, 100) : QSize(64, 64),
                         QImage::Format_ARGB32);
            image.fill(Qt::darkYellow);
            QVERIFY(image.save(path));
        }
    };
    put(in_web_portal, QStringLiteral("web_portal/velmora_logo_final.png"));
    put(in_cwd, QStringLiteral("velmora_logo_final.png"));
    const QString old = QDir::currentPath();
    // The logo paths are relative, so the directory is switched just for the construction. It is
    // put back before the comparison, because a failing QCOMPARE returns at once.
    QDir::setCurrent(dir.path());
    CustomMessageBox box(nullptr, QStringLiteral("Bilgi"), QStringLiteral("Logo"));
    QDir::setCurrent(old);
    const QPixmap logo = box.findChild<QLabel*>(QStringLiteral("LogoLabel"))->pixmap();
    // A null pixmap reports a size of 0 by 0, while QSize() is -1 by -1, so the missing logo is
    // mapped to the value used in the table.
    QCOMPARE(logo.isNull() ? QSize() : logo.size(), shown);
}

void TestShell::splash_counts_to_100_and_closes_after_receivers() {
    VelmoraSplash splash;
    QVERIFY(!splash.isVisible());
    QCOMPARE(splash.status_label()->text(), QStringLiteral("Sistem başlatılıyor..."));
    splash.start_loading(60000, true); // ticks are driven by hand below
    QVERIFY(splash.isVisible());
    QCOMPARE(splash.timer()->interval(), 60000);

    int emitted = 0;
    bool visible_in_receiver = false;
    // The receiver notes whether the splash is still visible during the signal. The main window
    // can then open before the splash goes, without a gap between them.
    connect(&splash, &VelmoraSplash::finished, this, [&] {
        ++emitted;
        visible_in_receiver = splash.isVisible();
    });
    // Ninety-nine ticks stop one short of the end: nothing is emitted and the timer still runs.
    // The next tick has to emit, stop the timer and hide the splash.
    for (int i = 0; i < 99; ++i)
        splash.loading_animation();
    QCOMPARE(emitted, 0);
    QCOMPARE(splash.progress()->value(), 99);
    QVERIFY(splash.timer()->isActive());
    splash.loading_animation();
    QCOMPARE(emitted, 1);
    QVERIFY(visible_in_receiver);
    QVERIFY(!splash.isVisible());
    QVERIFY(!splash.timer()->isActive());
    QCOMPARE(splash.counter(), 100);
}

// A text changes on the tick that reaches its limit, so both sides are listed: tick 9 keeps the
// first text and tick 10 brings the second. Tick 96 is the first one that finds the counter
// already held at 95.
void TestShell::splash_status_texts_data() {
    QTest::addColumn<int>("ticks");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "Sistem başlatılıyor...";
    QTest::newRow("9") << 9 << "Sistem başlatılıyor...";
    QTest::newRow("10") << 10 << "Modüller yükleniyor...";
    QTest::newRow("29") << 29 << "Modüller yükleniyor...";
    QTest::newRow("30") << 30 << "Veritabanı bağlantısı kontrol ediliyor...";
    QTest::newRow("60") << 60 << "Güvenlik protokolleri hazırlanıyor...";
    QTest::newRow("85") << 85 << "Arayüz oluşturuluyor...";
    QTest::newRow("94") << 94 << "Arayüz oluşturuluyor...";
    QTest::newRow("95") << 95 << "Arayüz oluşturuluyor...";
    QTest::newRow("96 holds") << 96 << "Veriler hazırlanıyor...";
}

void TestShell::splash_status_texts() {
    QFETCH(int, ticks);
    QFETCH(QString, text);
    VelmoraSplash splash;
    // Without auto-close the counter stops at 95, which is why the expected values below are cut
    // with std::min: 96 ticks still give 95.
    splash.start_loading(60000, false);
    for (int i = 0; i < ticks; ++i)
        splash.loading_animation();
    QCOMPARE(splash.status_label()->text(), text);
    QCOMPARE(splash.counter(), std::min(ticks, 95));
    QCOMPARE(splash.progress()->value(), std::min(ticks, 95));
}

void TestShell::splash_holds_at_95_without_auto_close() {
    VelmoraSplash splash;
    // The spy is connected before the first tick, so an early signal would be counted too.
    QSignalSpy finished(&splash, &VelmoraSplash::finished);
    splash.start_loading(60000, false);
    // Three hundred ticks go far past 100, so a splash that merely slowed down near the end would
    // be caught as well.
    for (int i = 0; i < 300; ++i)
        splash.loading_animation();
    QCOMPARE(splash.counter(), 95);
    QCOMPARE(splash.progress()->value(), 95);
    QCOMPARE(finished.count(), 0);
    QVERIFY(splash.isVisible());

    // The owner's text lasts until the next tick.
    splash.status_label()->setText(QStringLiteral("Veriler bekleniyor..."));
    splash.loading_animation();
    QCOMPARE(splash.status_label()->text(), QStringLiteral("Veriler hazırlanıyor..."));
}

// The badge is the middle 160 by 160 of the source after scaling. A source of 480 by 160 has 320
// columns too many, so 160 go on each side and badge column 0 shows source column 160. A square
// source loses nothing.
void TestShell::splash_badge_cuts_equally_data() {
    QTest::addColumn<QSize>("source");
    QTest::addColumn<bool>("by_row");
    QTest::addColumn<int>("offset"); // source index shown at badge index 0
    QTest::newRow("wide 3:1") << QSize(480, 160) << false << 160;
    QTest::newRow("wide, odd excess rounds down") << QSize(321, 160) << false << 81;
    QTest::newRow("tall 1:3") << QSize(160, 480) << true << 160;
    QTest::newRow("square") << QSize(160, 160) << false << 0;
}

void TestShell::splash_badge_cuts_equally() {
    QFETCH(QSize, source);
    QFETCH(bool, by_row);
    QFETCH(int, offset);
    // make_logo_badge is static, so the badge is tested without a splash screen or a logo file.
    const QImage badge =
        VelmoraSplash::make_logo_badge(column_coded(source.width(), source.height(), by_row))
            .toImage();
    QCOMPARE(badge.size(), QSize(160, 160));
    // Inside the ring, along the centre line: the source index shifted by the offset.
    for (int i : {20, 80, 139}) {
        // The probe runs through the centre along the coded axis, where the circle is widest, and
        // so stays clear of ring and corners.
        const QPoint p = by_row ? QPoint(80, i) : QPoint(i, 80);
        const QColor c = badge.pixelColor(p);
        // Reverses the coding of column_coded. In the 3:1 case badge column 139 should show source
        // column 299, stored as red 43 and green 1, and 43 + 256 gives 299.
        const int index = c.red() + 256 * c.green();
        QVERIFY2(
            std::abs(index - (i + offset)) <= 1,
            qPrintable(QStringLiteral("at %1: %2, expected %3").arg(i).arg(index).arg(i + offset)));
    }
    // Gold ring at the edge, transparent corners.
    QVERIFY(near_colour(badge.pixelColor(by_row ? QPoint(80, 2) : QPoint(2, 80)), QColor("#D4AF37"),
                        20));
    // Two opposite corners must be fully transparent, which shows that the square was cut to a
    // circle.
    QCOMPARE(badge.pixelColor(0, 0).alpha(), 0);
    QCOMPARE(badge.pixelColor(159, 159).alpha(), 0);
}

void TestShell::splash_without_logo_file_has_empty_badge() {
    QTemporaryDir empty;
    const QString old = QDir::currentPath();
    QDir::setCurrent(empty.path());
    {
        // The splash looks for its logo while it is built, so each case needs a new object. This
        // one finds an empty directory and must leave the label without a pixmap.
        VelmoraSplash splash;
        QVERIFY(splash.logo_label()->pixmap().isNull());
    }
    // Puts the real logo into the same directory. The second splash differs from the first in
    // nothing but this file.
    QFile::copy(QFINDTESTDATA("../assets/velmora_logo_final.png"),
                QDir(empty.path()).filePath(QStringLiteral("velmora_logo_final.png")));
    {
        VelmoraSplash splash;
        QCOMPARE(splash.logo_label()->pixmap().size(), QSize(160, 160));
    }
    // Leaves the temporary directory before QTemporaryDir deletes it at the end of the function.
    QDir::setCurrent(old);
}

// Creates the QApplication that widgets need. The moc file is included below because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_MAIN(TestShell)
#include "tst_shell.moc"
