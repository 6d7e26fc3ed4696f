// The counter's checkout with its database connection cut at every command it sends, before
// the command is sent, after it is sent and after its answer: the sale is stored exactly once
// or not at all, the counter says which, and a second press never doubles it. Also a server
// that stops answering, and the coin and manual pieces under the same cuts.
#include "tst_counter_wait.h"
#include "tst_fault_fixture.h"
#include "ui/custom_message_box.h"
#include "ui/pos_window.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {

// Compared as a whole, so a checkout that recovered from a cut must tell the cashier exactly what
// an undisturbed one does. Only Kolye is listed: its stock goes from 1 to -1, while Burma Bilezik
// goes from 5 to 4.
const QString SOLD_MESSAGE =
    QStringLiteral("Satış işlemi başarıyla tamamlandı.\n✅ Kayıtlar raporlara eklendi.\n\n"
                   "ℹ️ Stok durumu güncellenen ürünler:\n• Kolye");

struct Box {
    QString title;
    QString message;
};

// Answers every box with its first button and keeps what it showed.
class Boxes {
public:
    // The answerer is set for the whole CustomMessageBox class and captures this object, so a
    // Boxes must stay where it was built and only one can be in use at a time. The destructor
    // takes the answerer out before the pointer goes stale.
    Boxes() {
        CustomMessageBox::set_answerer([this](CustomMessageBox& box) -> std::optional<QString> {
            shown.append({box.title(), box.message()});
            // For a box without buttons, value(0) gives an empty string instead of failing.
            return box.buttons().value(0);
        });
    }
    ~Boxes() { CustomMessageBox::clear_answerer(); }
    QList<Box> shown;
};

RatesRecord rates() {
    RatesRecord r;
    r.insert("HAS", {"Has Altın", "", 95.0, 100.0});
    r.insert("CEYREK_YENI", {"Yeni Çeyrek", "", 290.0, 300.0});
    return r;
}

// Types the code and Return as a scanner would, then waits for the page. The result of the wait is
// dropped because fill_cart checks the number of rows at the end.
void scan(POSWindow& page, const QString& code) {
    page.barcode_input()->setText(code);
    QTest::keyClick(page.barcode_input(), Qt::Key_Return);
    (void)postest::settled(page);
}

// A cart of two pieces: "Kolye" (stock 1) twice, "Burma Bilezik" (stock 5) once.
struct Cart {
    qint64 necklace = 0;
    qint64 bracelet = 0;
};

// Writes the products straight into the database, so the setup does not depend on the page under
// test. The braces in the return are evaluated left to right: the necklace is inserted first and
// its id lands in the first field.
Cart stock_two_pieces(const FaultFixture& fx) {
    const auto add = [&](const QString& code, const QString& name, int stock) {
        return fx.db
            .raw_exec(QStringLiteral("INSERT INTO products (shop_id, barcode, name, category, "
                                     "weight_gr, base_purity, labor_milyem, stock_quantity) "
                                     "VALUES (1, ?, ?, 'Kolye', 2.0, 0.916, 0.0, ?)"),
                      {code, name, stock})
            .lastInsertId()
            .toLongLong();
    };
    return {add(QStringLiteral("KOL-1"), QStringLiteral("Kolye"), 1),
            add(QStringLiteral("BIL-1"), QStringLiteral("Burma Bilezik"), 5)};
}

// Fills the cart and starts the relay's count afresh. Each lookup runs on a connection of its
// own, closed with a COM_QUIT that gets no answer, so the client does not wait for it: it is
// counted once the relay has seen it, and the checkout's commands are then numbered the same
// in every run.
bool fill_cart(POSWindow& page, FaultProxy& proxy) {
    page.update_rates(rates());
    // Must come before the first scan, as the quantity goes to the next piece scanned. The second
    // scan is back at one, which is why the stock later falls by 2 and by 1.
    QTest::mouseClick(page.keypad_buttons().at(1), Qt::LeftButton); // "2"
    scan(page, QStringLiteral("KOL-1"));
    scan(page, QStringLiteral("BIL-1"));
    const bool settled = QTest::qWaitFor(
        [&] {
            const QVector<FaultProxy::Command> seen = proxy.commands();
            return !seen.isEmpty() && seen.last().type == 0x01;
        },
        testsupport::WAIT_MS);
    proxy.reset_log();
    // Two pieces mean two rows, since the doubled necklace is one row with quantity 2. The caller
    // must check the result: without a full cart or a settled log the command numbers mean
    // nothing.
    return settled && page.cart_model()->rowCount() == 2;
}

// The counter page through the relay, with fill_cart's cart in it and every box answered.
struct Counter {
    explicit Counter(FaultFixture& fx) : cart(stock_two_pieces(fx)), page(SessionLocal(), 1) {
        filled = fill_cart(page, *fx.proxy);
    }
    // The order of these members matters. The products exist before the page is built, and the
    // answerer is in place before the page and is removed after it, so no box can appear
    // unanswered and block the test.
    Cart cart;
    Boxes boxes;
    POSWindow page;
    bool filled = false;
};

// What the database holds after the checkout of fill_cart's cart.
enum class Stored { Nothing, Once, Twice, Partial };

// A state counts as Nothing or Once only if all five figures fit. Once means one sale, two items,
// one key and stocks of 1 - 2 = -1 and 5 - 1 = 4. One sale without its key, or lowered stock
// without a sale, is Partial.
Stored stored_state(const FaultFixture& fx, const Cart& cart) {
    const int sales = fx.count(QStringLiteral("sales"));
    const int items = fx.count(QStringLiteral("sale_items"));
    const int keys = fx.count(QStringLiteral("operation_keys"));
    const auto stock = [&](qint64 id) {
        return fx.db
            .scalar(QStringLiteral("SELECT stock_quantity FROM products WHERE id = ?"), {id})
            .toInt();
    };
    const int necklace = stock(cart.necklace);
    const int bracelet = stock(cart.bracelet);
    if (sales == 0 && items == 0 && keys == 0 && necklace == 1 && bracelet == 5)
        return Stored::Nothing;
    if (sales == 1 && items == 2 && keys == 1 && necklace == -1 && bracelet == 4)
        return Stored::Once;
    // Two sales are enough for Twice, whatever the stock and the keys say.
    if (sales >= 2) return Stored::Twice;
    return Stored::Partial;
}

// Makes a readable row name such as "07 query INSERT INTO sales". The number in front keeps names
// apart when the same statement is sent more than once, and a type not in the table is shown in
// hex.
QString describe(const FaultProxy::Command& c) {
    static const QHash<int, QString> names = {{0x03, "query"},   {0x0e, "ping"},  {0x16, "prepare"},
                                              {0x17, "execute"}, {0x19, "close"}, {0x1a, "reset"},
                                              {0x01, "quit"}};
    QString text = QString::fromUtf8(c.text).simplified().left(30);
    // Name and text are filled in by one call, so a percent sign followed by a digit inside the
    // SQL is not taken for a placeholder.
    return QStringLiteral("%1 %2 %3")
        .arg(c.index, 2, 10, QLatin1Char('0'))
        .arg(names.value(c.type, QString::number(c.type, 16)), text);
}

const char* cut_name(FaultProxy::Cut how) {
    // There is no default branch, so the compiler can warn when a new kind of cut has no name
    // here.
    switch (how) {
    case FaultProxy::Cut::BeforeSent:
        return "before sent";
    case FaultProxy::Cut::AfterSent:
        return "after sent";
    case FaultProxy::Cut::AfterAnswer:
        return "after answer";
    case FaultProxy::Cut::Stall:
        return "stall";
    }
    return "";
}

} // namespace

// Qt Test runs initTestCase before the data functions, so the commands recorded there can become
// the rows of every_command_cut. The tally grows over those rows and is judged in cleanupTestCase.
class TstFaultCheckout : public QObject {
    Q_OBJECT

    QVector<FaultProxy::Command> checkout_commands_;
    FaultTally tally_;

private slots:
    void initTestCase();
    void every_command_cut_data();
    void every_command_cut();
    void stalled_server_is_reported_data();
    void stalled_server_is_reported();
    void coin_and_manual_piece_once_data();
    void coin_and_manual_piece_once();
    void cleanupTestCase();
};

void TstFaultCheckout::initTestCase() {
    // Without a server the list stays empty, and every_command_cut_data copes with that.
    if (testsupport::mysql_server_url().isEmpty()) return;
    // The commands of one clean checkout, to cut at each of them in turn.
    FaultFixture fx;
    QVERIFY2(fx.db.error.isEmpty(), qPrintable(fx.db.error));
    Counter c(fx);
    QVERIFY(c.filled);
    postest::press(c.page, c.page.checkout_button());
    // fill_cart has reset the log, so the numbering starts at the checkout's own first command.
    // cut_at later uses the same numbers.
    checkout_commands_ = fx.proxy->commands();
    QCOMPARE(c.boxes.shown.size(), 1);
    QCOMPARE(c.boxes.shown[0].message, SOLD_MESSAGE);
    // The recording counts only if this run was a good one; a failed checkout would have sent a
    // different list of commands.
    QCOMPARE(stored_state(fx, c.cart), Stored::Once);
    // A nearly empty recording would shrink the matrix to a few rows that all pass, so it is
    // refused here.
    QVERIFY(checkout_commands_.size() > 5);
}

void TstFaultCheckout::every_command_cut_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("how");
    QTest::addColumn<bool>("again_at_commit"); // the rerun's COMMIT loses its answer too
    // Nothing was recorded without a server; this single row keeps the table from being empty.
    if (checkout_commands_.isEmpty()) QTest::newRow("no server") << -1 << 0 << false;
    // Three cuts for each command here and one double cut in the next loop: 12 commands would give
    // 36 + 12 = 48 rows.
    for (const FaultProxy::Command& c : checkout_commands_)
        for (FaultProxy::Cut how : {FaultProxy::Cut::BeforeSent, FaultProxy::Cut::AfterSent,
                                    FaultProxy::Cut::AfterAnswer})
            QTest::addRow("%s / %s", qPrintable(describe(c)), cut_name(how))
                << c.index << int(how) << false;
    for (const FaultProxy::Command& c : checkout_commands_)
        QTest::addRow("%s / after sent, then the rerun's commit", qPrintable(describe(c)))
            << c.index << int(FaultProxy::Cut::AfterSent) << true;
}

// Each row cuts one checkout at one place, reads what was stored and compares it with what the box
// said. After an error it presses again and expects the sale exactly once.
void TstFaultCheckout::every_command_cut() {
    QFETCH(int, index);
    QFETCH(int, how);
    QFETCH(bool, again_at_commit);
    OPEN_FAULTS(fx);
    Counter c(fx);
    QVERIFY(c.filled);
    // Armed after the cart is filled, because the recorded numbers count from the start of the
    // checkout.
    fx.proxy->cut_at(index, FaultProxy::Cut(how));
    if (again_at_commit) fx.proxy->then_cut_at_statement("COMMIT", FaultProxy::Cut::AfterSent);
    postest::press(c.page, c.page.checkout_button());
    // If the command was never reached, the row would just be an undisturbed checkout and prove
    // nothing.
    QVERIFY(fx.proxy->fired());
    // The second press below must run without a cut.
    fx.proxy->disarm();
    ++tally_.attempts;

    QCOMPARE(c.boxes.shown.size(), 1);
    const Box first = c.boxes.shown[0];
    const Stored after_first = stored_state(fx, c.cart);
    const bool error = first.title == QLatin1String("Hata");
    // The outcome is counted before it is checked, since a failing check leaves the function at
    // once and the row would be absent from the table.
    if (after_first == Stored::Twice) ++tally_.stored_twice;
    if (after_first == Stored::Partial) ++tally_.partial;
    if (!error && after_first == Stored::Once) ++tally_.stored_once;
    if (error && after_first == Stored::Nothing) ++tally_.not_stored;
    // An error box over a stored sale is tolerable only if it says the result could not be
    // verified. Any other wording would make the cashier believe the sale had failed, and is
    // counted apart.
    if (error && after_first == Stored::Once) {
        if (first.message.contains(QStringLiteral("doğrulanamadı")))
            ++tally_.unknown_shown;
        else
            ++tally_.error_though_stored;
    }
    // An error with a stored sale passes here; the wrong wording for it is caught by the tally in
    // cleanupTestCase.
    QVERIFY2(after_first == Stored::Once || after_first == Stored::Nothing,
             qPrintable(first.message));
    if (!error) {
        QCOMPARE(first.title, QStringLiteral("Bilgi"));
        QCOMPARE(first.message, SOLD_MESSAGE);
        QCOMPARE(after_first, Stored::Once);
        // A reported sale empties the cart, so there is nothing to press for a second time and the
        // row ends here.
        QCOMPARE(c.page.cart_model()->rowCount(), 0);
        return;
    }
    // The cashier presses again: the same cart, the same key, one sale.
    QCOMPARE(c.page.cart_model()->rowCount(), 2);
    postest::press(c.page, c.page.checkout_button());
    QCOMPARE(c.boxes.shown.size(), 2);
    QCOMPARE(c.boxes.shown[1].title, QStringLiteral("Bilgi"));
    QCOMPARE(c.boxes.shown[1].message, SOLD_MESSAGE);
    // Holds whether or not the first press had stored the sale. Had it been stored again, the
    // stocks would be -3 and 3 instead of -1 and 4.
    QCOMPARE(stored_state(fx, c.cart), Stored::Once);
    QCOMPARE(c.page.cart_model()->rowCount(), 0);
}

void TstFaultCheckout::stalled_server_is_reported_data() {
    QTest::addColumn<QString>("where");
    QTest::newRow("idle connection") << "idle";
    QTest::newRow("at the commit") << "commit";
    QTest::newRow("new connection") << "connect";
}

void TstFaultCheckout::stalled_server_is_reported() {
    QFETCH(QString, where);
    // Short timeouts keep the wait for the silent server brief.
    OPEN_FAULTS(fx, SHORT_TIMEOUTS);
    Counter c(fx);
    QVERIFY(c.filled);
    if (where == QLatin1String("idle")) {
        fx.proxy->stall();
    } else if (where == QLatin1String("commit")) {
        fx.proxy->cut_at_statement("COMMIT", FaultProxy::Cut::Stall);
    } else {
        // The open connections are dropped before the stall, so the checkout has to connect anew
        // and gets stuck there. With the stall alone it would be the idle case again.
        fx.proxy->drop_all();
        fx.proxy->stall();
    }
    QElapsedTimer timer;
    timer.start();
    postest::press(c.page, c.page.checkout_button());
    const qint64 waited = timer.elapsed();
    // The waiting time is only logged; no limit is checked.
    qInfo("stalled server (%s) reported after %lld ms", qPrintable(where), waited);
    QCOMPARE(c.boxes.shown.size(), 1);
    QCOMPARE(c.boxes.shown[0].title, QStringLiteral("Hata"));
    QVERIFY2(c.boxes.shown[0].message.contains(QStringLiteral("yanıt vermedi")),
             qPrintable(c.boxes.shown[0].message));
    // The commit reached the server: the counter cannot know, and says so.
    const bool at_commit = where == QLatin1String("commit");
    // Compared with at_commit in both directions: the doubt must be shown at the commit and must
    // not be shown when the sale surely was not stored.
    QCOMPARE(c.boxes.shown[0].message.contains(QStringLiteral("doğrulanamadı")), at_commit);
    QCOMPARE(c.boxes.shown[0].message.endsWith(
                 QStringLiteral("Sepet korundu: tekrar denediğinizde işlem iki kez kaydedilmez.")),
             at_commit);
    // Read while the relay is still stalled. At the commit the sale is already in the database
    // although the box reported an error.
    QCOMPARE(stored_state(fx, c.cart), at_commit ? Stored::Once : Stored::Nothing);

    // The server answers again; the cashier presses once more and gets one sale.
    fx.proxy->resume();
    postest::press(c.page, c.page.checkout_button());
    QCOMPARE(c.boxes.shown.size(), 2);
    QCOMPARE(c.boxes.shown[1].message, SOLD_MESSAGE);
    QCOMPARE(stored_state(fx, c.cart), Stored::Once);
}

// Two kinds of piece, three statements and three cuts give 18 rows.
void TstFaultCheckout::coin_and_manual_piece_once_data() {
    QTest::addColumn<bool>("coin");
    QTest::addColumn<QByteArray>("statement");
    QTest::addColumn<int>("how");
    for (const bool coin : {true, false})
        for (const char* statement :
             {"INSERT INTO products", "INSERT INTO operation_keys", "COMMIT"})
            for (FaultProxy::Cut how : {FaultProxy::Cut::BeforeSent, FaultProxy::Cut::AfterSent,
                                        FaultProxy::Cut::AfterAnswer})
                QTest::addRow("%s: %s / %s", coin ? "coin" : "manual piece", statement,
                              cut_name(how))
                    << coin << QByteArray(statement) << int(how);
}

// There is one press and no second try by the cashier: the page has to recover within that press
// and show no box.
void TstFaultCheckout::coin_and_manual_piece_once() {
    QFETCH(bool, coin);
    QFETCH(QByteArray, statement);
    QFETCH(int, how);
    OPEN_FAULTS(fx);
    Boxes boxes;
    POSWindow page(SessionLocal(), 1);
    page.update_rates(rates());
    ManualProductRecord piece;
    piece.name = QStringLiteral("Bozma Yüzük");
    piece.category = QStringLiteral("Yüzük");
    piece.weight = 3.0;
    piece.purity = 0.585;
    piece.price = 160.0;
    // Takes the place of the entry dialog and hands over the piece at once. It is captured by
    // reference, so it must live until the click below is done.
    page.set_manual_product_runner(
        [&](QWidget*, const RatesRecord&, TransactionMode) { return piece; });

    // The cut is found by the statement's text, not by its number, so the log needs no reset here.
    fx.proxy->cut_at_statement(statement, FaultProxy::Cut(how));
    if (coin) {
        // The button's label breaks the name over two lines, while the stored product has a space
        // there.
        for (QPushButton* b : page.coin_buttons())
            if (b->text() == QStringLiteral("Yeni\nÇeyrek")) postest::press(page, b);
    } else {
        QTest::mouseClick(page.manual_button(), Qt::LeftButton);
    }
    QVERIFY(fx.proxy->fired());
    const QString name = coin ? QStringLiteral("Yeni Çeyrek") : piece.name;
    // A lost commit answer is resolved by the key: one product, in the cart, no error.
    QCOMPARE(boxes.shown.size(), 0);
    QCOMPARE(fx.db.scalar(QStringLiteral("SELECT COUNT(*) FROM products WHERE name = ?"), {name})
                 .toInt(),
             1);
    // One key for one piece: the rerun after the cut must not leave a second.
    QCOMPARE(fx.count(QStringLiteral("operation_keys")), 1);
    QCOMPARE(page.cart_model()->rowCount(), 1);
    QCOMPARE(page.cart_model()->index(0, POSWindow::COL_NAME).data().toString(), name);
    // The barcode in the cart must be that of the stored row, not one from an attempt that was
    // rolled back.
    QCOMPARE(page.cart_model()->index(0, POSWindow::COL_BARCODE).data().toString(),
             fx.db.scalar(QStringLiteral("SELECT barcode FROM products WHERE name = ?"), {name})
                 .toString());
}

void TstFaultCheckout::cleanupTestCase() {
    if (tally_.attempts > 0) qInfo("%s", qPrintable(tally_.table(QStringLiteral("fault matrix"))));
    // No single row fails for a wrong error text over a stored sale, so this is where it is
    // caught. With no attempts all three counts are zero and the checks pass.
    QCOMPARE(tally_.error_though_stored, 0);
    QCOMPARE(tally_.stored_twice, 0);
    QCOMPARE(tally_.partial, 0);
}

// The counter page is a widget and needs a full QApplication, which this macro provides.
QTEST_MAIN(TstFaultCheckout)
#include "tst_fault_checkout.moc"
