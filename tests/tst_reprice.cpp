// A cart priced from rates older than the limit while newer ones arrived: the question names
// the cart's prices and offers "Güncel kurla yeniden fiyatla", which prices every line priced
// from a rate as a fresh cart would be, keeps and names the lines typed by hand, and asks
// again with the new total before anything is stored.
#include "domain/amount_format.h"
#include "models/sarrafiye_catalogue.h"
#include "tst_pos_fixture.h"
#include "ui/wall_clock.h"

#include <QLabel>
#include <QSignalSpy>

using namespace postest;

namespace {

// The zero point for every time in these tests: the clock starts here, and ages are written as
// seconds added to it.
const QDateTime T0(QDate(2026, 12, 20), QTime(14, 3, 5));
const QString AGAIN = QStringLiteral("Güncel kurla yeniden fiyatla");

// In each entry the third value is the buying rate and the fourth the selling rate. A sale
// therefore reads 2950.45 for HAS and a buy-back 2890.10.
RatesRecord old_rates() {
    RatesRecord r;
    r.insert("HAS", {"Has Altın", "", 2890.10, 2950.45});
    r.insert("CEYREK_YENI", {"Yeni Çeyrek", "", 4700.0, 4850.75});
    return r;
}

// Both sides of both keys differ from the old record, so a line really priced again has to show
// another total in sale and in buy-back alike.
RatesRecord new_rates() {
    RatesRecord r;
    r.insert("HAS", {"Has Altın", "", 2931.80, 2998.20});
    r.insert("CEYREK_YENI", {"Yeni Çeyrek", "", 4790.0, 4925.40});
    return r;
}

// Moving `at` moves the time the program sees, with no waiting. The installed function reads this
// object through `this`, so the object must stay in place for as long as the clock is in use. The
// counter tests declare it first so that it outlives the fixture and the page.
struct TestClock {
    QDateTime at = T0;
    TestClock() {
        wall_clock::set([this] { return at; });
    }
    ~TestClock() { wall_clock::reset(); }
};

struct Question {
    QString message;
    QStringList buttons;
    QString default_button;
};

// Records every box and answers the questions in turn from `answers` (then "Hayır"); other
// boxes get their first button.
struct Script {
    // Only boxes of kind Question land here, so a test can count what was asked without notices
    // disturbing the number.
    QList<Question> questions;
    QList<Question> others;
    // Used up from the front. A question beyond the listed ones gets "Hayır", so an unexpected
    // question makes the checkout decline instead of passing unnoticed.
    QStringList answers;
    Script() {
        CustomMessageBox::set_answerer([this](CustomMessageBox& box) -> std::optional<QString> {
            const Question q{box.message(), box.buttons(), box.default_button()};
            if (box.icon_type() != CustomMessageBox::Kind::Question) {
                others << q;
                return box.buttons().value(0);
            }
            questions << q;
            return answers.isEmpty() ? QStringLiteral("Hayır") : answers.takeFirst();
        });
    }
};

// Sets no stock quantity; the products built here go straight into a CartModel and never through
// the database.
Product product(qint64 id, const QString& code, const QString& name, const QString& category,
                double weight, double purity, double labour) {
    Product p;
    p.id = id;
    p.barcode = code;
    p.name = name;
    p.category = category;
    p.weight_gr = weight;
    p.base_purity = purity;
    p.labor_milyem = labour;
    return p;
}

// The rates of a key as a cart of the given record reads them in sale mode.
CartModel::RateSource source(const RatesRecord* rates) {
    // The function keeps the pointer, not a copy. Assigning a new record to the same variable
    // changes what the cart reads at its next lookup, and that variable must outlive the cart. An
    // unknown key gives 0.0.
    return [rates](const QString& key) {
        const RateEntry* e = rates->find(key);
        return e ? e->sell : 0.0;
    };
}

} // namespace

// The first three tests drive a bare CartModel with times passed in by hand. The other three run
// the whole counter page against a database, with a settable clock and scripted answers, and check
// what gets stored.
class TstReprice : public QObject {
    Q_OBJECT
private slots:
    void cart_priced_again_data();
    void cart_priced_again();
    void locked_cart_is_not_priced_again();
    void repeated_rates_keep_a_line_current_data();
    void repeated_rates_keep_a_line_current();
    void counter_prices_a_stale_cart_again_data();
    void counter_prices_a_stale_cart_again();
    void board_as_old_as_the_cart_offers_no_new_prices_data() { VELMORA_BACKEND_ROWS(); }
    void board_as_old_as_the_cart_offers_no_new_prices();
    void cart_without_rate_prices_is_not_asked_data() { VELMORA_BACKEND_ROWS(); }
    void cart_without_rate_prices_is_not_asked();
};

void TstReprice::cart_priced_again_data() {
    QTest::addColumn<QString>("line");
    // True where a person set the price, by total, by rate or by a given unit price; such a line
    // must come through untouched and be named.
    QTest::addColumn<bool>("kept");
    QTest::newRow("worked piece") << "piece" << false;
    QTest::newRow("three pieces") << "three pieces" << false;
    // A typed weight is not a typed price: the line keeps its 12,41 and is priced again from it.
    QTest::newRow("weighed piece") << "weighed piece" << false;
    QTest::newRow("coin") << "coin" << false;
    QTest::newRow("typed total") << "typed total" << true;
    QTest::newRow("typed rate") << "typed rate" << true;
    QTest::newRow("given price") << "given price" << true;
    QTest::newRow("coin at a given price") << "coin given" << true;
}

// Builds one line at the old rates, swaps the rates and prices again. A kept line is compared with
// its own earlier state, any other with the same line built in a second cart that only ever saw
// the new rates. No expected price is written out, so the test does not repeat the pricing
// formula.
void TstReprice::cart_priced_again() {
    QFETCH(QString, line);
    QFETCH(bool, kept);
    const Product bracelet = product(1, "BLZ-1", "Burma Bilezik", "Bilezik", 12.35, 0.916, 0.050);
    const Product quarter = product(2, "SAR-1", "Yeni Çeyrek", SARRAFIYE_CATEGORY, 1.75, 0.916, 0);
    // The same line made in a cart of the given rates.
    const auto make = [&](CartModel& cart) {
        if (line == "coin") {
            QVERIFY(cart.add(quarter, std::nullopt, 2));
        } else if (line == "coin given") {
            // A unit price in place of nullopt makes this a hand-priced line; nullopt leaves the
            // price to the rates.
            QVERIFY(cart.add(quarter, 4000.0, 1));
        } else if (line == "given price") {
            QVERIFY(cart.add(bracelet, 31000.0, 1));
        } else {
            QVERIFY(cart.add(bracelet, std::nullopt, line == "three pieces" ? 3 : 1));
            if (line == "weighed piece")
                QVERIFY(cart.setData(cart.index(0, CartModel::COL_WEIGHT), "12,41"));
            if (line == "typed total")
                QVERIFY(cart.setData(cart.index(0, CartModel::COL_TOTAL), "33.000,00"));
            if (line == "typed rate")
                QVERIFY(cart.setData(cart.index(0, CartModel::COL_RATE), "2.900,00"));
        }
    };
    RatesRecord rates = old_rates();
    CartModel cart(source(&rates));
    cart.set_rates_received_at(T0);
    make(cart);
    // A failing QVERIFY inside the lambda returns from the lambda only, so the test has to stop
    // here itself before it reads row 0 of a cart that may be empty.
    if (QTest::currentTestFailed()) return;
    // A copy, because the row itself is about to change; `after` below can be a reference.
    const CartRow before = cart.row_at(0);

    // The cart sees the new values through the pointer its source holds. The time they arrived is
    // told separately on the next line.
    rates = new_rates();
    cart.set_rates_received_at(T0.addSecs(30));
    // Attached after the rates and their time are set, so it counts only the signals of the
    // repricing itself.
    QSignalSpy changed(&cart, &QAbstractItemModel::dataChanged);
    const QStringList names = cart.reprice_at_current_rates();
    const CartRow& after = cart.row_at(0);

    if (kept) {
        QCOMPARE(names, QStringList{before.name});
        QCOMPARE(after.total.text, before.total.text);
        QCOMPARE(after.rate.text, before.rate.text);
        QCOMPARE(after.pricing.by, before.pricing.by);
        // The line's rate time must not move either, as no new rate went into its price.
        QCOMPARE(after.rates_at, before.rates_at);
        QCOMPARE(changed.count(), 0);
        return;
    }
    QVERIFY(names.isEmpty());
    // A cart filled now, at the new rates, holds the same line.
    const RatesRecord fresh_rates = new_rates();
    CartModel fresh(source(&fresh_rates));
    fresh.set_rates_received_at(T0.addSecs(30));
    make(fresh);
    const CartRow& want = fresh.row_at(0);
    QCOMPARE(after.total.text, want.total.text);
    QCOMPARE(after.rate.text, want.rate.text);
    QCOMPARE(after.pricing.by, want.pricing.by);
    QCOMPARE(after.pricing.rate, want.pricing.rate);
    QCOMPARE(after.pricing.weight_gr, want.pricing.weight_gr);
    // Shows that the rate change matters for this line; without it the comparison with the fresh
    // cart could hold for a line the rates never touch.
    QVERIFY(after.total.text != before.total.text);
    QCOMPARE(cart.grand_total(), fresh.grand_total());
    QCOMPARE(cart.oldest_rates_at(), T0.addSecs(30));
    QVERIFY(changed.count() > 0);
}

// The rates have moved, so a repricing that slipped through the lock would show in the total. The
// empty list alone proves nothing, since it is also the result when no line was kept by hand; the
// single edit_refused signal tells the two apart.
void TstReprice::locked_cart_is_not_priced_again() {
    RatesRecord rates = old_rates();
    CartModel cart(source(&rates));
    cart.set_rates_received_at(T0);
    QVERIFY(cart.add(product(1, "BLZ-1", "Burma Bilezik", "Bilezik", 12.35, 0.916, 0.05),
                     std::nullopt, 1));
    const QString total = cart.row_at(0).total.text;
    rates = new_rates();
    cart.set_locked(true);
    QSignalSpy refused(&cart, &CartModel::edit_refused);
    QVERIFY(cart.reprice_at_current_rates().isEmpty());
    QCOMPARE(refused.count(), 1);
    QCOMPARE(cart.row_at(0).total.text, total);
    QCOMPARE(cart.oldest_rates_at(), T0);
}

void TstReprice::repeated_rates_keep_a_line_current_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("moved");   // the new rates differ from the line's
    QTest::addColumn<int>("rates_at"); // seconds after T0 the line's rates count from; -1: none
    QTest::newRow("piece, same rates") << "piece" << false << 30;
    QTest::newRow("piece, moved rates") << "piece" << true << 0;
    QTest::newRow("coin, same rates") << "coin" << false << 30;
    QTest::newRow("coin, moved rates") << "coin" << true << 0;
    QTest::newRow("typed rate, same rates") << "typed rate" << false << -1;
    QTest::newRow("typed total, same rates") << "typed total" << false << -1;
}

// When the same values arrive again 30 seconds later, a rate-priced line counts as priced at T0 +
// 30. When they differ, it stays at T0 and goes on ageing. A line with a typed rate or total has
// no rate time at all, so a cart holding only that line returns a null QDateTime.
void TstReprice::repeated_rates_keep_a_line_current() {
    QFETCH(QString, line);
    QFETCH(bool, moved);
    QFETCH(int, rates_at);
    RatesRecord rates = old_rates();
    CartModel cart(source(&rates));
    cart.set_rates_received_at(T0);
    if (line == "coin")
        QVERIFY(cart.add(product(2, "SAR-1", "Yeni Çeyrek", SARRAFIYE_CATEGORY, 1.75, 0.916, 0),
                         std::nullopt, 1));
    else
        QVERIFY(cart.add(product(1, "BLZ-1", "Burma Bilezik", "Bilezik", 12.35, 0.916, 0.05),
                         std::nullopt, 1));
    // The typed number equals the old HAS selling rate on purpose: a rate entered by hand stays a
    // typed one even when its value matches the board.
    if (line == "typed rate") QVERIFY(cart.setData(cart.index(0, CartModel::COL_RATE), "2950.45"));
    if (line == "typed total")
        QVERIFY(cart.setData(cart.index(0, CartModel::COL_TOTAL), "35.000,00"));
    const QString total = cart.row_at(0).total.text;
    if (moved) rates = new_rates();
    cart.set_rates_received_at(T0.addSecs(30));
    QCOMPARE(cart.oldest_rates_at(), rates_at < 0 ? QDateTime() : T0.addSecs(rates_at));
    QCOMPARE(cart.row_at(0).total.text, total); // new rates alone price nothing again
}

// The board is refreshed at 30 seconds, so a checkout at 61 finds the cart 61 and the board 31
// seconds old, while one at 95 finds the board 65 seconds old, past the limit of 60 as well.
void TstReprice::counter_prices_a_stale_cart_again_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("then"); // the answer once the cart shows its new total
    QTest::addColumn<int>("asked_at"); // seconds after the cart's rates
    QTest::addColumn<QString>("mode");
    add_backend_rows("then Evet", [](QTestData& r) { r << "Evet" << 61 << "SALE"; });
    add_backend_rows("then Hayır", [](QTestData& r) { r << "Hayır" << 61 << "SALE"; });
    add_backend_rows("board old too, then Evet", [](QTestData& r) { r << "Evet" << 95 << "SALE"; });
    add_backend_rows("buy-back, then Evet", [](QTestData& r) { r << "Evet" << 61 << "PURCHASE"; });
}

// Fills a cart with two rate-priced lines and two hand-priced ones, refreshes the board, adds a
// fifth line and checks out past the limit. It then follows both questions and either the stored
// sale or the cart left on screen.
void TstReprice::counter_prices_a_stale_cart_again() {
    QFETCH(QString, then);
    QFETCH(int, asked_at);
    QFETCH(QString, mode);
    const TransactionMode counter_mode = *transaction_mode_from_text(mode);
    TestClock clock;
    PosFixture fx;
    POS_OPEN(fx);
    Script script;
    // The first question is answered with the repricing button, the second with the row's own
    // answer.
    script.answers = {AGAIN, then};
    const qint64 bracelet =
        fx.add_product("BLZ-1", "Burma Bilezik", "Bilezik", 12.35, 0.916, 0.050, 5);
    fx.add_product("KLY-1", "İnci Kolye", "Kolye", 7.25, 0.750, 0.085, 5);
    fx.add_product("YZK-1", "Taşlı Yüzük", "Yüzük", 4.2, 0.585, 0.250, 5);
    POSWindow page(fx.session(), 1);
    set_counter_mode(page, counter_mode);
    // Stands in for the manual product dialog, so the button adds a line of 28000 without opening
    // a window that waits for input.
    page.set_manual_product_runner(
        [](QWidget*, const RatesRecord&, TransactionMode) { return manual_record(28000.0); });
    page.update_rates(old_rates());
    // Gives the next scanned piece a quantity of 2, which is why the stored unit price is checked
    // further down as half the line's total.
    press_keys(page, {"2"});
    scan(page, "BLZ-1");
    press(page, coin_button(page, "Yeni Çeyrek"));
    scan(page, "KLY-1");
    QVERIFY(edit(page, 2, POSWindow::COL_TOTAL, "21.500,00"));
    QTest::mouseClick(page.manual_button(), Qt::LeftButton);
    QVERIFY(settled(page));
    QCOMPARE(cart_rows(page), 4);
    const QString bracelet_old = cell(page, 0, POSWindow::COL_TOTAL);

    // New rates reach the board; a line added now is priced from them, the others are not.
    clock.at = T0.addSecs(30);
    page.update_rates(new_rates());
    // The cart now mixes ages: rows 0 and 1 rest on the rates of T0, row 4 on those of T0 + 30.
    // The oldest decides, so the question names the full `asked_at`.
    scan(page, "YZK-1");
    QCOMPARE(cart_rows(page), 5);
    QCOMPARE(cell(page, 0, POSWindow::COL_TOTAL), bracelet_old);

    clock.at = T0.addSecs(asked_at);
    QSignalSpy done(&page, &POSWindow::transaction_completed);
    press(page, page.checkout_button());

    QCOMPARE(script.questions.size(), 2);
    const Question& first = script.questions[0];
    QCOMPARE(first.message,
             QStringLiteral("Sepetteki fiyatlar %1 saniye önceki kurlarla hesaplandı; kurlar o "
                            "zamandan beri yenilendi. Bu fiyatlarla işlem yapılsın mı?")
                 .arg(asked_at));
    QCOMPARE(first.buttons, QStringList({"Evet", "Hayır", AGAIN}));
    QCOMPARE(first.default_button, QStringLiteral("Hayır")); // Enter changes nothing

    // The rate-priced lines as a cart filled now at the new rates holds them.
    POSWindow fresh(fx.session(), 1);
    fresh.set_mode(counter_mode);
    fresh.update_rates(new_rates());
    press_keys(fresh, {"2"});
    scan(fresh, "BLZ-1");
    press(fresh, coin_button(fresh, "Yeni Çeyrek"));
    QCOMPARE(cart_rows(fresh), 2);
    const QString bracelet_new = cell(fresh, 0, POSWindow::COL_TOTAL);
    const QString coin_new = cell(fresh, 1, POSWindow::COL_TOTAL);
    QVERIFY(bracelet_new != bracelet_old);
    // Bracelets and coin at the new rates, the two hand-set amounts, and the ring from the page
    // itself, which was already priced from the new rates when scanned.
    const double new_total = fresh.cart_model()->grand_total() + 21500.0 + 28000.0 +
                             page.cart_model()->row_at(4).total.value;

    const Question& second = script.questions[1];
    // After repricing, only the board's own age can still call for a warning. At 95 it is 95 - 30
    // = 65 seconds, so the text names 65; at 61 it is 31, and the plain confirmation is asked.
    const QString board = asked_at - 30 > 60
                              ? QStringLiteral("Kurlar %1 saniyedir güncellenmedi. Yine de işlem "
                                               "yapılsın mı?")
                                    .arg(asked_at - 30)
                              : QStringLiteral("İşlem yapılsın mı?");
    // Kept names follow cart order, rows 2 and 3. "Burma Bilezik" is here the manual line, not the
    // scanned bracelet of row 0, which was priced again.
    QCOMPARE(second.message,
             QStringLiteral("Sepet güncel kurla yeniden fiyatlandı. Yeni toplam: %1\nElle girilen "
                            "tutarlar korundu: İnci Kolye, Burma Bilezik\n\n%2")
                 .arg(format_tl(new_total), board));
    QCOMPARE(second.buttons, QStringList({"Evet", "Hayır"}));

    if (then == "Hayır") {
        // Nothing stored; the cart shows the new prices, the typed ones as they were.
        QCOMPARE(fx.count("sales"), 0);
        QCOMPARE(done.count(), 0);
        QCOMPARE(cell(page, 0, POSWindow::COL_TOTAL), bracelet_new);
        QCOMPARE(cell(page, 1, POSWindow::COL_TOTAL), coin_new);
        QCOMPARE(cell(page, 2, POSWindow::COL_TOTAL), QStringLiteral("21.500,00"));
        // Compared as cell text: a typed total stays as it was typed, with a decimal comma, while
        // the manual amount is shown with a point.
        QCOMPARE(cell(page, 3, POSWindow::COL_TOTAL), QStringLiteral("28000.00"));
        QCOMPARE(page.grand_total_label()->text(), format_tl(new_total));
        // Asked again, the cart is as old as the board's rates: fresh, no question.
        if (asked_at - 30 <= 60) {
            // With no answers left, a question would be declined and nothing stored. The cart is
            // now 61 - 30 = 31 seconds old, so the count stays at 2 and the sale goes through.
            script.answers.clear();
            press(page, page.checkout_button());
            QCOMPARE(script.questions.size(), 2);
            QCOMPARE(fx.count("sales"), 1);
        }
        return;
    }
    QCOMPARE(done.count(), 1);
    QCOMPARE(fx.count("sales"), 1);
    QCOMPARE(fx.raw_value("SELECT total_amount_tl FROM sales").toDouble(), new_total);
    QCOMPARE(fx.raw_value("SELECT snapshot_price_per_unit FROM sale_items WHERE product_id = ?",
                          {bracelet})
                 .toDouble(),
             QString(bracelet_new).toDouble() / 2);
    // The snapshot shows the new rate of the counter's side on the re-priced bracelet.
    QCOMPARE(
        fx.raw_value("SELECT rate_value FROM sale_snapshot_lines WHERE product_id = ?", {bracelet})
            .toDouble(),
        counter_mode == TransactionMode::Sale ? 2998.20 : 2931.80);
    QCOMPARE(fx.raw_value("SELECT transaction_type FROM sales").toString(), mode);
}

// No newer rates arrived, so pricing again would change nothing and the third button is absent.
// The cart and the board are both 61 seconds old, yet only one question is asked, about the board.
void TstReprice::board_as_old_as_the_cart_offers_no_new_prices() {
    TestClock clock;
    PosFixture fx;
    POS_OPEN(fx);
    Script script;
    script.answers = {QStringLiteral("Evet")};
    fx.add_product("BLZ-1", "Burma Bilezik", "Bilezik", 12.35, 0.916, 0.050, 5);
    POSWindow page(fx.session(), 1);
    page.update_rates(old_rates());
    scan(page, "BLZ-1");
    clock.at = T0.addSecs(61);
    press(page, page.checkout_button());
    QCOMPARE(script.questions.size(), 1);
    QCOMPARE(script.questions[0].message,
             QStringLiteral("Kurlar 61 saniyedir güncellenmedi. Yine de işlem yapılsın mı?"));
    QCOMPARE(script.questions[0].buttons, QStringList({"Evet", "Hayır"}));
    QCOMPARE(fx.count("sales"), 1);
}

// The script has no answers, so any question would get "Hayır" and leave no sale; the stored sale
// confirms the silence.
void TstReprice::cart_without_rate_prices_is_not_asked() {
    TestClock clock;
    PosFixture fx;
    POS_OPEN(fx);
    Script script;
    fx.add_product("BLZ-1", "Burma Bilezik", "Bilezik", 12.35, 0.916, 0.050, 5);
    POSWindow page(fx.session(), 1);
    page.set_manual_product_runner(
        [](QWidget*, const RatesRecord&, TransactionMode) { return manual_record(28000.0); });
    page.update_rates(old_rates());
    scan(page, "BLZ-1");
    QVERIFY(edit(page, 0, POSWindow::COL_TOTAL, "33.000,00"));
    QTest::mouseClick(page.manual_button(), Qt::LeftButton);
    QVERIFY(settled(page));
    clock.at = T0.addSecs(30);
    page.update_rates(new_rates());
    // Every total was set by hand: no rate behind the cart, so nothing to ask about.
    clock.at = T0.addSecs(600);
    press(page, page.checkout_button());
    QCOMPARE(script.questions.size(), 0);
    QCOMPARE(fx.count("sales"), 1);
    // 33000 typed on the bracelet plus 28000 from the manual line; the new rates took no part in
    // it.
    QCOMPARE(fx.raw_value("SELECT total_amount_tl FROM sales").toDouble(), 61000.0);
}

QTEST_MAIN(TstReprice)
#include "tst_reprice.moc"
