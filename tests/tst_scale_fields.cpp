// The scale's weight in the three weight fields (the stock entry, the unlabelled-piece dialog,
// the counter's "Gr" cell), read from a socat pseudo-terminal pair on both backends: only a
// stable reading in grams is ever taken, whatever else the scale says; the value goes the
// way a typed one goes; a lost scale is reported once and the fields keep working.
#include "database_fixture.h"
#include "services/devices/scale_port.h"
#include "test_support.h"
#include "tst_scale_place.h"
#include "tst_scale_pty.h"
#include "ui/cart_model.h"
#include "ui/custom_message_box.h"
#include "ui/manual_product_dialog.h"
#include "ui/pos_window.h"
#include "ui/scale_field_link.h"
#include "ui/stock_window.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace scaletest;
// Lets the protocol travel in a test-data column, since Qt Test stores each cell by its meta type.
// The macro specialises a Qt template, so it has to stand outside every namespace.
Q_DECLARE_METATYPE(ScaleProtocol)

namespace {

constexpr double KEEP = -1.0; // the step takes nothing: the field keeps what it had

// Every box the program shows, answered with its first button.
struct Boxes {
    // In the order shown, so a test can tell that a press raised a box by comparing the size
    // before and after it.
    QStringList messages;
    Boxes() {
        // The lambda holds this object's address, so a Boxes must stay where it was built while it
        // is installed. With value(0), a box without buttons gives a default value instead of an
        // out-of-range read.
        CustomMessageBox::set_answerer([this](CustomMessageBox& box) -> std::optional<QString> {
            messages << box.message();
            return box.buttons().value(0);
        });
    }
    // Takes the lambda away before the list it writes to is gone; a later box would otherwise
    // append to a destroyed object.
    ~Boxes() { CustomMessageBox::clear_answerer(); }
};

// Starts from the protocol's own defaults and replaces just the port, data bits and parity, so the
// other settings stay those of the protocol under test.
ScaleSettings pty_settings(const QString& port, ScaleProtocol protocol) {
    ScaleSettings s = ScaleSettings::defaults_for(protocol);
    s.port = port;
    // A Linux pseudo-terminal takes 8N1 only.
    s.data_bits = 8;
    s.parity = QStringLiteral("none");
    return s;
}

// Saves a grab when VELMORA_SCREENSHOT_DIR names a folder.
void screenshot(QWidget* widget, const QString& name) {
    const QString dir = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
    // The result of save is dropped, so a missing or read-only folder does not fail the test.
    if (!dir.isEmpty()) widget->grab().save(QDir(dir).filePath(name));
}

// One line sent by the scale and what a single press after it must do. For a step that is taken,
// the refusal text stays empty and is not looked at.
struct Step {
    QByteArray line;
    double grams; // KEEP: nothing taken
    QString said; // what a refusal says (part of it)
};

// Multiplies one case by the three places and the backends. Cells go in from left to right, so a
// test must declare its columns as backend, place and then whatever the fill callback adds.
void add_places(const QString& name, const std::function<void(QTestData&)>& fill) {
    for (const auto& [place, title] :
         {std::pair{Place::Stock, "stock entry"}, std::pair{Place::Manual, "manual piece"},
          std::pair{Place::Cart, "cart Gr"}})
        add_backend_rows(QStringLiteral("%1, %2").arg(QLatin1String(title), name),
                         [&](QTestData& row) {
                             // Stored as a plain int, which needs no meta type of its own; the
                             // tests turn it back with Place::Kind(place).
                             row << int(place);
                             fill(row);
                         });
}

} // namespace
// Kept after the unnamed namespace closes, for the same reason as the protocol's declaration
// above, yet after Step, which it needs.
Q_DECLARE_METATYPE(QList<Step>)

class TstScaleFields : public QObject {
    Q_OBJECT
    QTemporaryDir data_; // the label preview's data folder, the case's own

private slots:
    // Runs once before the first case, so windows built later already see the temporary folder.
    // The folder is removed with the test object.
    void initTestCase() { qputenv("XDG_DATA_HOME", data_.path().toLocal8Bit()); }
    void takes_only_stable_readings_data();
    void takes_only_stable_readings();
    void typing_clears_the_scale_mark_data();
    void typing_clears_the_scale_mark();
    void old_reading_is_not_taken_data();
    void old_reading_is_not_taken();
    void no_scale_no_button_data();
    void no_scale_no_button();
    void lost_scale_reported_once_and_back_data();
    void lost_scale_reported_once_and_back();
    void counter_needs_a_weighed_line_data();
    void counter_needs_a_weighed_line();
};

void TstScaleFields::takes_only_stable_readings_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("place");
    QTest::addColumn<ScaleProtocol>("protocol");
    QTest::addColumn<QList<Step>>("steps");

    // The refusal has to quote the unit it turned down, so a general "wrong unit" message would
    // not match.
    const QString ounces = QStringLiteral("\"oz\" kabul edilmiyor");
    const QString garbage = QStringLiteral("anlaşılmayan satır");
    add_places(QStringLiteral("sics"), [&](QTestData& row) {
        // Refused lines stand before and after taken ones, so both the starting weight and an
        // already taken one are seen to survive. 25 ct at 0.2 g per carat is taken as 5.0 g, and
        // the ounce line after it must leave that 5.0 alone although it is marked stable. The 7,25
        // line also covers a decimal comma and a lone carriage return as line end.
        row << ScaleProtocol::Sics
            << QList<Step>{{"S D     12.36 g\r\n", KEEP, scale_reading::NOT_STABLE},
                           {"S S     12.34 g\r\n", 12.34, {}},
                           {"S D     12.50 g\r\n", KEEP, scale_reading::NOT_STABLE},
                           {"S +\r\n", KEEP, scale_reading::OVERLOAD},
                           {"S S     25.000 ct\r\n", 5.0, {}},
                           {"S I\r\n", KEEP, scale_reading::NOT_STABLE},
                           {"S S      0.44 oz\r\n", KEEP, ounces},
                           {"S S   7,25 g\r", 7.25, {}},
                           {"S S  ??? g\r\n", KEEP, garbage},
                           {"S S      0.00 g\r\n", KEEP, scale_reading::NOTHING_ON_SCALE}};
    });
    add_places(QStringLiteral("and"), [&](QTestData& row) {
        // Covers the header with and without the GS part, and both line endings. 50 ct becomes 50
        // × 0.2 = 10.0 g, while a stable ounce reading is still refused.
        row << ScaleProtocol::And
            << QList<Step>{{"US,+00003.51  g\r\n", KEEP, scale_reading::NOT_STABLE},
                           {"ST,+00003.50  g\r\n", 3.5, {}},
                           {"OL,+9999999  g\r\n", KEEP, scale_reading::OVERLOAD},
                           {"ST,GS,+00012.34 g\n", 12.34, {}},
                           {"ST,+0000.4354 oz\n", KEEP, ounces},
                           {"ST,+00050.00 ct\n", 10.0, {}}};
    });
    add_places(QStringLiteral("plain"), [&](QTestData& row) {
        // This protocol's lines carry no stability mark, so a bare number counts as stable grams.
        // A negative weight is refused with the empty-scale message, not as garbage.
        row << ScaleProtocol::Plain
            << QList<Step>{{"  12.34\r\n", 12.34, {}},
                           {"ERR\r\n", KEEP, garbage},
                           {"6,75g\n", 6.75, {}},
                           {"-1.00 g\n", KEEP, scale_reading::NOTHING_ON_SCALE},
                           {"2.5 dwt\n", KEEP, QStringLiteral("\"dwt\" kabul edilmiyor")}};
    });
}

void TstScaleFields::takes_only_stable_readings() {
    QFETCH(int, place);
    QFETCH(ScaleProtocol, protocol);
    QFETCH(QList<Step>, steps);
    OPEN_BACKEND(fx);
    Boxes boxes;
    PtyPair pty;
    const QString error = pty.start();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Declared before the Place that points to it, so on leaving the test the page is destroyed
    // first and the scale after it.
    ScalePort scale;
    // Connected before the port opens, so no reading is missed. Its count is how the test knows
    // that a written line has been processed.
    QSignalSpy read(&scale, &ScalePort::reading_received);
    scale.configure(pty_settings(pty.scale_end, protocol));
    QVERIFY2(scale.is_open(), qPrintable(scale.problem()));

    Place p(Place::Kind(place), &scale);
    QVERIFY(p.ready());
    // The starting weight is read, not assumed: it differs by place, and the cart line put in by
    // ready() starts at 10.0 g.
    QVERIFY(p.button_shown());
    // Before any line: nothing to take.
    const double initial = p.weight();
    p.press(true);
    QCOMPARE(p.weight(), initial);
    QVERIFY2(p.refusal(boxes.messages).contains(scale_reading::NO_READING),
             qPrintable(p.refusal(boxes.messages)));

    double expected = initial;
    for (int i = 0; i < steps.size(); ++i) {
        const Step& step = steps.at(i);
        // Each line, refused ones included, must raise the count by exactly one. The bytes arrive
        // through the event loop, so a press without this wait could act on the previous reading.
        const int lines = read.count();
        QVERIFY(pty.write(step.line));
        QTRY_COMPARE_WITH_TIMEOUT(read.count(), lines + 1, testsupport::WAIT_MS);
        // Taken after the reading has arrived and before the press, so the difference is the boxes
        // raised by the press alone.
        const int shown = boxes.messages.size();
        p.press(i % 2 == 0); // F8 and the button by turns
        // Carried over from step to step. In the sics rows it goes initial, 12.34, 12.34, 12.34,
        // 5.0, 5.0, 5.0, 7.25, 7.25, 7.25.
        if (step.grams != KEEP) expected = step.grams;
        // The comparison is relative, so a starting weight of 0 matches only an exact 0, which is
        // what an untouched field gives.
        QVERIFY2(qFuzzyCompare(p.weight(), expected),
                 qPrintable(QStringLiteral("step %1 (%2): %3, expected %4")
                                .arg(i)
                                .arg(QString::fromLatin1(step.line.trimmed()))
                                .arg(p.weight())
                                .arg(expected)));
        if (step.grams == KEEP) {
            QVERIFY2(p.refusal(boxes.messages).contains(step.said),
                     qPrintable(p.refusal(boxes.messages)));
            // The counter has no mark beside a field, so its refusal must be exactly one new box
            // per press.
            if (p.kind() == Place::Cart) QCOMPARE(boxes.messages.size(), shown + 1);
        } else {
            QVERIFY(p.from_scale());
            // Left out for the counter, where refusal() returns the last box and would show an
            // earlier step's message.
            if (p.kind() != Place::Cart)
                QCOMPARE(p.refusal(boxes.messages), ScaleFieldLink::MARK_TEXT);
            QCOMPARE(boxes.messages.size(), shown);
        }
    }
    // Only the fields' own boxes: none beside the counter's refusals.
    if (p.kind() != Place::Cart)
        QVERIFY2(boxes.messages.isEmpty(), qPrintable(boxes.messages.join('|')));
}

void TstScaleFields::typing_clears_the_scale_mark_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("place");
    // The place is the only extra column here, so the callback has nothing to add.
    add_places(QStringLiteral("typed after"), [](QTestData&) {});
}

// Takes 8.40 g from the scale, then types the same weight and a different one. The equal price
// shows both ways lead to the same calculation, and the lost mark shows that typing counts as the
// user's own value even when the number has not changed.
void TstScaleFields::typing_clears_the_scale_mark() {
    QFETCH(int, place);
    OPEN_BACKEND(fx);
    Boxes boxes;
    PtyPair pty;
    const QString error = pty.start();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    ScalePort scale;
    QSignalSpy read(&scale, &ScalePort::reading_received);
    scale.configure(pty_settings(pty.scale_end, ScaleProtocol::Sics));
    Place p(Place::Kind(place), &scale);
    QVERIFY(p.ready());
    QVERIFY(pty.write("S S      8.40 g\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(read.count(), 1, testsupport::WAIT_MS);
    p.press(true);
    QCOMPARE(p.weight(), 8.4);
    QVERIFY(p.from_scale());
    // Both are saved before typing, because typing replaces the weight and prices it again.
    const QString scale_price = p.price();
    const QString scale_text = p.weight_text();
    // Named by the place's number, 0 to 2, so a run on the second backend overwrites the first
    // one's picture.
    screenshot(p.top(), QStringLiteral("scale-field-%1.png").arg(place));

    // The same weight typed prices the same: the scale's value went the typed way.
    QVERIFY(p.type_weight(scale_text));
    QCOMPARE(p.weight(), 8.4);
    QCOMPARE(p.price(), scale_price);
    QVERIFY(!p.from_scale());
    if (p.kind() != Place::Cart) {
        // The casts hold because top() is the very window the Place built for that kind.
        QLabel* mark = p.kind() == Place::Stock
                           ? static_cast<StockWindow*>(p.top())->weight_scale()->mark()
                           : static_cast<ManualProductDialog*>(p.top())->weight_scale()->mark();
        // isHidden() is true only for a widget hidden itself, so a mark that is merely inside an
        // unshown parent would not pass.
        QVERIFY(mark->isHidden());
    }
    // Also checks the decimal comma. The price must now differ, which proves that the equal price
    // above was not just a price that ignores the weight.
    QVERIFY(p.type_weight(QStringLiteral("9,5")));
    QCOMPARE(p.weight(), 9.5);
    QVERIFY(p.price() != scale_price);
    QVERIFY(!p.from_scale());
}

void TstScaleFields::old_reading_is_not_taken_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("place");
    add_places(QStringLiteral("old"), [](QTestData&) {});
}

void TstScaleFields::old_reading_is_not_taken() {
    QFETCH(int, place);
    OPEN_BACKEND(fx);
    Boxes boxes;
    PtyPair pty;
    const QString error = pty.start();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // A hand-driven clock, so the reading ages without waiting. It is declared before the scale
    // because the scale's clock reads it by reference.
    qint64 now = 50'000;
    ScalePort scale;
    scale.set_clock([&now] { return now; });
    QSignalSpy read(&scale, &ScalePort::reading_received);
    scale.configure(pty_settings(pty.scale_end, ScaleProtocol::Plain));
    Place p(Place::Kind(place), &scale);
    QVERIFY(p.ready());
    const double initial = p.weight();
    // A line that would be taken if fresh, so age is the only ground left for refusing it.
    QVERIFY(pty.write("4.20 g\n"));
    QTRY_COMPARE_WITH_TIMEOUT(read.count(), 1, testsupport::WAIT_MS);
    // One millisecond past the limit: the reading arrives at 50,000 and is asked for at 50,000 +
    // MAX_AGE_MS + 1.
    now += scale_reading::MAX_AGE_MS + 1;
    p.press(true);
    QCOMPARE(p.weight(), initial);
    QVERIFY2(p.refusal(boxes.messages).contains(scale_reading::NO_READING),
             qPrintable(p.refusal(boxes.messages)));
}

void TstScaleFields::no_scale_no_button_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("place");
    add_places(QStringLiteral("none"), [](QTestData&) {});
}

void TstScaleFields::no_scale_no_button() {
    QFETCH(int, place);
    OPEN_BACKEND(fx);
    Boxes boxes;
    // No scale object at all, then one without a port: today's fields, F8 does nothing.
    Place without(Place::Kind(place), nullptr);
    QVERIFY(without.ready());
    QVERIFY(!without.button_shown());
    const double before = without.weight();
    without.press(true);
    QCOMPARE(without.weight(), before);
    QVERIFY(boxes.messages.isEmpty());

    ScalePort scale;
    scale.configure(ScaleSettings{});
    Place p(Place::Kind(place), &scale);
    QVERIFY(p.ready());
    QVERIFY(!p.button_shown());
    p.press(true);
    // The weight from the first place serves here too, since both places are of the same kind and
    // are built and filled alike.
    QCOMPARE(p.weight(), before);
    QVERIFY(boxes.messages.isEmpty());
    QVERIFY(!p.from_scale());

    // A scale set up later brings the button; taken away, it goes again.
    PtyPair pty;
    const QString error = pty.start();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The page is already open and is not told anything; the button has to follow the scale's own
    // change, and at once, as there is no wait before the check.
    scale.configure(pty_settings(pty.scale_end, ScaleProtocol::Sics));
    QVERIFY(p.button_shown());
    scale.configure(ScaleSettings{});
    QVERIFY(!p.button_shown());
}

void TstScaleFields::lost_scale_reported_once_and_back_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("place");
    add_places(QStringLiteral("lost"), [](QTestData&) {});
}

void TstScaleFields::lost_scale_reported_once_and_back() {
    QFETCH(int, place);
    OPEN_BACKEND(fx);
    Boxes boxes;
    PtyPair pty;
    QString error = pty.start();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    ScalePort scale;
    // Short enough for several attempts to fit into the wait below.
    scale.set_retry_interval_ms(50);
    QSignalSpy read(&scale, &ScalePort::reading_received);
    QSignalSpy lost(&scale, &ScalePort::port_lost);
    // Has to exist before configure() so that the first opening is counted; the return of the
    // scale is then number 2.
    QSignalSpy opened(&scale, &ScalePort::port_opened);
    scale.configure(pty_settings(pty.scale_end, ScaleProtocol::Sics));
    Place p(Place::Kind(place), &scale);
    QVERIFY(p.ready());

    pty.stop();
    QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, testsupport::WAIT_MS);
    // Sampled after the loss, so the three further attempts counted next are all failed retries.
    // The final check that lost is still 1 shows they were not reported again.
    const int attempts = scale.open_attempts();
    QTRY_VERIFY_WITH_TIMEOUT(scale.open_attempts() >= attempts + 3, testsupport::WAIT_MS);
    // Said once, beside the field, and no box for it; the field is still typed into.
    QVERIFY2(boxes.messages.isEmpty(), qPrintable(boxes.messages.join('|')));
    // The counter is skipped because its refusal() reads the last box, and there must be none at
    // this point.
    if (p.kind() != Place::Cart)
        QVERIFY2(p.refusal(boxes.messages).contains(QStringLiteral("Terazi bağlı değil")),
                 qPrintable(p.refusal(boxes.messages)));
    QVERIFY(p.type_weight(QStringLiteral("3,25")));
    QCOMPARE(p.weight(), 3.25);
    // No reading has arrived in this test yet, so the press must leave the typed 3.25 alone.
    p.press(true);
    QCOMPARE(p.weight(), 3.25);

    // The scale is not configured a second time, so it must find the pair again through its own
    // retries, at the port path it was given at first.
    error = pty.start();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QTRY_COMPARE_WITH_TIMEOUT(opened.count(), 2, testsupport::WAIT_MS);
    QVERIFY(pty.write("S S     11.11 g\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(read.count(), 1, testsupport::WAIT_MS);
    // By the button this time, which also shows that it still works after the loss.
    p.press(false);
    QCOMPARE(p.weight(), 11.11);
    QCOMPARE(lost.count(), 1);
}

void TstScaleFields::counter_needs_a_weighed_line_data() {
    VELMORA_BACKEND_ROWS();
}

// Builds the counter page directly instead of using Place, because Place::ready() adds a line and
// selects it, and this test is about the states before that.
void TstScaleFields::counter_needs_a_weighed_line() {
    OPEN_BACKEND(fx);
    Boxes boxes;
    PtyPair pty;
    const QString error = pty.start();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    ScalePort scale;
    QSignalSpy read(&scale, &ScalePort::reading_received);
    scale.configure(pty_settings(pty.scale_end, ScaleProtocol::Sics));
    POSWindow page(db_manager.get_session(), 1);
    page.update_rates(rates());
    page.set_scale(&scale);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QApplication::setActiveWindow(&page);
    QVERIFY(pty.write("S S     12.345 g\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(read.count(), 1, testsupport::WAIT_MS);

    // An empty cart: told to select a line.
    QVERIFY(!page.fill_weight_from_scale());
    QCOMPARE(boxes.messages.size(), 1);
    QVERIFY2(boxes.messages.last().contains(QStringLiteral("satır seçin")),
             qPrintable(boxes.messages.last()));

    Product piece;
    piece.id = 1;
    piece.barcode = QStringLiteral("YZK-1");
    piece.name = QStringLiteral("Yüzük");
    piece.category = QStringLiteral("Yüzük");
    piece.weight_gr = 3.0;
    piece.base_purity = 0.585;
    piece.stock_quantity = 1;
    Product coin;
    coin.id = 2;
    coin.barcode = QStringLiteral("CY-1");
    coin.name = QStringLiteral("Yeni Çeyrek");
    coin.category = QStringLiteral("Sarrafiye");
    coin.weight_gr = 1.0;
    coin.stock_quantity = 5;
    // The order fixes the row numbers used below: the piece is row 0 and the coin row 1.
    QVERIFY(page.add_to_cart(piece));
    QVERIFY(page.add_to_cart(coin));

    // A line but none selected: nothing changes.
    page.cart_table()->clearSelection();
    QVERIFY(!page.fill_weight_from_scale());
    QCOMPARE(page.cart_model()->row_at(0).weight.value, 3.0);

    // A coin is sold by the piece: its weight is not weighed in.
    page.cart_table()->selectRow(1);
    // Sent to the barcode field, where the keyboard normally rests at the counter; the line to
    // fill comes from the table's selection, not from the focus.
    QTest::keyClick(page.barcode_input(), Qt::Key_F8);
    QCOMPARE(page.cart_model()->row_at(1).weight.text, QStringLiteral("-"));
    QVERIFY2(boxes.messages.last().contains(QStringLiteral("adetle satılır")),
             qPrintable(boxes.messages.last()));

    // The selected piece gets the scale's three decimals, priced by them.
    page.cart_table()->selectRow(0);
    QTest::keyClick(page.barcode_input(), Qt::Key_F8);
    const CartRow& row = page.cart_model()->row_at(0);
    QCOMPARE(row.weight.text, QStringLiteral("12.345"));
    QCOMPARE(row.weight.value, 12.345);
    // The price must use the full 12.345; a weight rounded to two decimals on the way would fail
    // here.
    QCOMPARE(row.pricing.weight_gr, 12.345);
    QVERIFY(row.weight_from_scale);
    // Compares the first 7 characters only: the sign, a space and the five letters of the word.
    // What follows in the tooltip is left open.
    QCOMPARE(
        page.cart_model()->index(0, CartModel::COL_WEIGHT).data(Qt::ToolTipRole).toString().left(7),
        QStringLiteral("⚖ tartı"));
    // Filling row 0 must not have touched the coin's line.
    QCOMPARE(page.cart_model()->row_at(1).weight.text, QStringLiteral("-"));
}

// Supplies main() with a QApplication, which the widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TstScaleFields)
#include "tst_scale_fields.moc"
