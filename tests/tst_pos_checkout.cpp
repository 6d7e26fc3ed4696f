// The checkout of the counter page: what it stores, how it moves stock, how it fails.
#include "tst_pos_fixture.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>

using namespace postest;

namespace {

// Five "Ajda Bilezik" of 2 g at 0.916 without labour, barcode "P-1"; returns the row's id.
qint64 add_bracelets(PosFixture& fx) {
    // At the shop rates one piece sells for 2.0 × 0.916 × 100 = 183.2 TL.
    return fx.add_product("P-1", "Ajda Bilezik", "Bilezik", 2.0, 0.916, 0.0, 5);
}

} // namespace

// Each test fills a PosFixture database, opens a POSWindow on its session, puts lines in the cart
// by scan or button and presses the checkout. The outcome is then read from four sides: the rows
// in sales and sale_items, the stock, the message boxes recorded in fx.boxes and the
// transaction_completed signal. Apart from the dropped connection test, which needs a server, the
// tests run on both sqlite and mariadb with the same expectations.
class TstPosCheckout : public QObject {
    Q_OBJECT
private slots:
    void checkout_stock_rules_data();
    void checkout_stock_rules();
    void checkout_stores_lines_and_total_data() { VELMORA_BACKEND_ROWS(); }
    void checkout_stores_lines_and_total();
    void quantity_refused_at_entry_data();
    void quantity_refused_at_entry();
    void line_without_price_refused_data();
    void line_without_price_refused();
    void checkout_deleted_product_fails_cleanly_data() { VELMORA_BACKEND_ROWS(); }
    void checkout_deleted_product_fails_cleanly();
    void failed_checkout_does_not_leak_short_stock_data() { VELMORA_BACKEND_ROWS(); }
    void failed_checkout_does_not_leak_short_stock();
    void checkout_rejects_bad_cells_data();
    void checkout_rejects_bad_cells();
    void empty_cart_does_nothing_data() { VELMORA_BACKEND_ROWS(); }
    void empty_cart_does_nothing();
    void retried_after_dropped_connection_data();
    void retried_after_dropped_connection();
    void second_press_during_message_stores_nothing_data() { VELMORA_BACKEND_ROWS(); }
    void second_press_during_message_stores_nothing();
};

void TstPosCheckout::checkout_stock_rules_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<int>("stock_before");
    QTest::addColumn<int>("qty");
    QTest::addColumn<int>("stock_after");
    QTest::addColumn<bool>("short_listed");
    for (const char* b : {"sqlite", "mariadb"}) {
        // Lack of stock does not stop a sale: 1 - 2 leaves -1, and the piece is named in the
        // message.
        QTest::addRow("%s: sale below stock", b) << b << "SALE"
                                                 << "P-1" << 1 << 2 << -1 << true;
        QTest::addRow("%s: sale within stock", b) << b << "SALE"
                                                  << "P-1" << 5 << 2 << 3 << false;
        // Ending at exactly 0 is not short, so the list starts below zero.
        QTest::addRow("%s: sale of exact stock", b) << b << "SALE"
                                                    << "P-1" << 2 << 2 << 0 << false;
        // A purchase first lifts negative stock to 0 and then adds: max(-3, 0) + 1 = 1, not -2.
        QTest::addRow("%s: buy back onto -3", b) << b << "PURCHASE"
                                                 << "P-1" << -3 << 1 << 1 << false;
        QTest::addRow("%s: buy back onto 2", b) << b << "PURCHASE"
                                                << "P-1" << 2 << 3 << 5 << false;
        // A barcode starting with MAN- has its stock left alone in both directions. The purchase
        // row starts at -2 to show that the lift to 0 does not apply either.
        QTest::addRow("%s: MAN- sale", b) << b << "SALE"
                                          << "MAN-12345" << 0 << 1 << 0 << false;
        QTest::addRow("%s: MAN- purchase", b) << b << "PURCHASE"
                                              << "MAN-12345" << -2 << 1 << -2 << false;
    }
}

void TstPosCheckout::checkout_stock_rules() {
    QFETCH(QString, mode);
    QFETCH(QString, barcode);
    QFETCH(int, stock_before);
    QFETCH(int, qty);
    QFETCH(int, stock_after);
    QFETCH(bool, short_listed);
    PosFixture fx;
    POS_OPEN(fx);
    const qint64 id =
        fx.add_product(barcode, "Ajda Bilezik", "Bilezik", 2.0, 0.916, 0.0, stock_before);
    // Declared after fx, whose session it works on, so the page is destroyed first.
    POSWindow page(fx.session(), 1);
    page.update_rates(shop_rates());
    // The parser returns an optional that is dereferenced unchecked, so the mode column may only
    // hold texts it knows.
    set_counter_mode(page, *transaction_mode_from_text(mode));
    QSignalSpy done(&page, &POSWindow::transaction_completed);
    // The number goes in before the scan, since keyed digits set the quantity of the line added
    // next.
    press_keys(page, {QString::number(qty)});
    scan(page, barcode);
    press(page, page.checkout_button());

    QCOMPARE(fx.stock_of(id), stock_after);
    QCOMPARE(fx.count("sales"), 1);
    QCOMPARE(fx.raw_value("SELECT transaction_type FROM sales").toString(), mode);
    // Exactly one message: short stock is reported inside the success text and not in a box of its
    // own.
    QCOMPARE(fx.boxes.size(), 1);
    QCOMPARE(fx.boxes[0].title, QString("Bilgi"));
    QString expected = mode == "SALE" ? "Satış işlemi başarıyla tamamlandı."
                                      : "Alış (bozma) işlemi başarıyla tamamlandı.";
    expected += "\n✅ Kayıtlar raporlara eklendi.";
    if (short_listed)
        expected += "\n\nℹ️ Stok durumu güncellenen ürünler:\n• Ajda Bilezik";
    QCOMPARE(fx.boxes[0].message, expected);
    QCOMPARE(cart_rows(page), 0);
    // The cart is emptied, but the counter stays in its mode for the next customer.
    QCOMPARE(transaction_mode_text(page.transaction_mode()), mode);
    QCOMPARE(done.count(), 1);
}

void TstPosCheckout::checkout_stores_lines_and_total() {
    PosFixture fx;
    // Shop 7 instead of the usual 1, so the shop_id checks below would catch a sale stored under a
    // fixed default shop.
    POS_OPEN(fx, 7);
    const qint64 a = fx.add_product("A-1", "Zincir", "Zincir", 5.0, 0.916, 0.120, 0, 7);
    const qint64 b = fx.add_product("B-1", "Küpe", "Küpe", 1.0, 0.585, 0.0, 0, 7);
    POSWindow page(fx.session(), 7);
    page.update_rates(shop_rates());
    // Holds for the next scan only: A-1 gets 2 pieces and B-1 gets 1 again.
    press_keys(page, {"2"});
    scan(page, "A-1");
    scan(page, "B-1");
    press(page, coin_button(page, "Yeni Çeyrek"));
    // 2 × 5.0 × (0.916 + 0.120) × 100 = 1036, plus 1.0 × 0.585 × 100 = 58.5, plus 300 for the
    // coin.
    QCOMPARE(page.grand_total_label()->text(), QString("1,394.50 TL"));
    press(page, page.checkout_button());

    QSqlQuery s = fx.raw("SELECT id, shop_id, transaction_type, total_amount_tl, date FROM sales");
    QVERIFY(s.next());
    const qint64 sale_id = s.value(0).toLongLong();
    QCOMPARE(s.value(1).toInt(), 7);
    QCOMPARE(s.value(2).toString(), QString("SALE"));
    QCOMPARE(s.value(3).toDouble(), 1394.5);
    QVERIFY(!s.value(4).isNull());
    // Three cart lines still make a single sales row.
    QVERIFY(!s.next());

    // Ordering by id gives the items in the order they were stored, which has to be the cart
    // order. Price and profit are per piece, so A-1 stores 518 and not its line total of 1036.
    QSqlQuery i = fx.raw("SELECT product_id, snapshot_price_per_unit, profit_per_unit, quantity, "
                         "shop_id FROM sale_items WHERE sale_id = ? ORDER BY id",
                         {sale_id});
    // Profit: the price less the piece's fine gold at the HAS buy rate (95.0).
    const QList<QVariantList> expected = {{a, 518.0, 2, 518.0 - 5.0 * 0.916 * 95.0},
                                          {b, 58.5, 1, 58.5 - 1.0 * 0.585 * 95.0}};
    for (const QVariantList& e : expected) {
        QVERIFY(i.next());
        QCOMPARE(i.value(0).toLongLong(), e[0].toLongLong());
        QCOMPARE(i.value(1).toDouble(), e[1].toDouble());
        // An absolute margin, because a difference such as 518 - 435.1 carries rounding noise that
        // an exact comparison could trip over.
        QVERIFY2(qAbs(i.value(2).toDouble() - e[3].toDouble()) < 1e-9,
                 qPrintable(i.value(2).toString()));
        QCOMPARE(i.value(3).toInt(), e[2].toInt());
        QCOMPARE(i.value(4).toInt(), 7);
    }
    QVERIFY(i.next()); // the coin, against its own buy rate
    QCOMPARE(i.value(1).toDouble(), 300.0);
    // 300 less 10 puts the coin's buy rate at 290. Its profit does not go through weight and
    // purity as for the two pieces.
    QCOMPARE(i.value(2).toDouble(), 10.0);
    QVERIFY(!i.next());
    // Short-stock names in cart order.
    QVERIFY(fx.boxes.last().message.endsWith("\n• Zincir\n• Küpe\n• Yeni Çeyrek"));
}

// Two backends, two modes and four texts give 16 rows, so sale and purchase are held to the same
// quantity rule.
void TstPosCheckout::quantity_refused_at_entry_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("text");
    for (const char* b : {"sqlite", "mariadb"})
        for (const char* mode : {"SALE", "PURCHASE"})
            for (const char* text : {"-2", "0", "1.5", "iki"})
                QTest::addRow("%s: %s %s", b, mode, text) << b << mode << text;
}

// Covers the way from the table's editor to the warning, then checks that the refused text left
// nothing behind that could reach the sale.
void TstPosCheckout::quantity_refused_at_entry() {
    QFETCH(QString, mode);
    QFETCH(QString, text);
    PosFixture fx;
    POS_OPEN(fx);
    const qint64 id = add_bracelets(fx);
    POSWindow page(fx.session(), 1);
    page.resize(1200, 800);
    page.show();
    // The test works with a real editor and key presses, so the page has to be on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    page.update_rates(shop_rates());
    set_counter_mode(page, *transaction_mode_from_text(mode));
    scan(page, "P-1");
    // Taken from the page instead of written as a number, so the later comparisons hold in either
    // mode whatever rate that mode uses.
    const QString priced = cell(page, 0, POSWindow::COL_TOTAL);

    // Typed as the cashier does: the view's editor, the text, Enter.
    QTableView* view = page.cart_table();
    const QModelIndex qty = page.cart_model()->index(0, POSWindow::COL_QTY);
    view->setCurrentIndex(qty);
    view->edit(qty);
    // indexWidget gives the open editor of the cell, and null once it has closed, which the wait
    // further down relies on.
    auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(qty));
    QVERIFY(editor);
    // Replaces the old quantity. Without the selection, "0" could land behind the existing 1 and
    // read as 10, a legal quantity.
    editor->selectAll();
    editor->insert(text);
    QTest::keyClick(editor, Qt::Key_Return);
    // Polls instead of checking at once, since the message may only come up when the event loop
    // runs.
    QTRY_COMPARE_WITH_TIMEOUT(fx.boxes.size(), 1, testsupport::WAIT_MS);
    QCOMPARE(fx.boxes[0].title, QString("Uyarı"));
    QVERIFY2(fx.boxes[0].message.contains("Ajda Bilezik") &&
                 fx.boxes[0].message.contains('"' + text + '"'),
             qPrintable(fx.boxes[0].message));
    QTRY_VERIFY_WITH_TIMEOUT(!view->indexWidget(qty), testsupport::WAIT_MS);
    QCOMPARE(cell(page, 0, POSWindow::COL_QTY), QString("1"));
    QCOMPARE(cell(page, 0, POSWindow::COL_TOTAL), priced);
    QCOMPARE(fx.stock_of(id), 5);

    // The line goes through as it stands: one piece at its price.
    press(page, page.checkout_button());
    // The last box, because the warning from the refused entry is still first in the list.
    QCOMPARE(fx.boxes.last().title, QString("Bilgi"));
    QSqlQuery q = fx.raw("SELECT quantity, snapshot_price_per_unit FROM sale_items");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    QCOMPARE(q.value(1).toDouble(), priced.toDouble());
    QVERIFY(priced.toDouble() > 0);
    QCOMPARE(fx.raw_value("SELECT total_amount_tl FROM sales").toDouble(), priced.toDouble());
    // One piece moves: 5 - 1 on a sale, 5 + 1 on a purchase.
    QCOMPARE(fx.stock_of(id), mode == "SALE" ? 4 : 6);
}

void TstPosCheckout::line_without_price_refused_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("typed"); // typed into "Toplam" first; empty: left at 0.00
    QTest::addColumn<QString>("shown"); // the total the message names
    for (const char* b : {"sqlite", "mariadb"})
        for (const char* mode : {"SALE", "PURCHASE"}) {
            QTest::addRow("%s: %s, no rate", b, mode) << b << mode << ""
                                                      << "0.00 TL";
            QTest::addRow("%s: %s, typed below 0", b, mode) << b << mode << "-50"
                                                            << "-50.00 TL";
        }
}

// A line worth nothing or less blocks the whole checkout, including the properly priced line
// before it. Typing a total is then enough to let the same cart through.
void TstPosCheckout::line_without_price_refused() {
    QFETCH(QString, mode);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    PosFixture fx;
    POS_OPEN(fx);
    const qint64 piece = add_bracelets(fx);
    POSWindow page(fx.session(), 1);
    page.update_rates(shop_rates()); // no rate for Ata Lira
    set_counter_mode(page, *transaction_mode_from_text(mode));
    QSignalSpy done(&page, &POSWindow::transaction_completed);
    scan(page, "P-1");
    // Keyed after the scan, so only the coin gets 2 pieces. It becomes the second line, which the
    // message counts from 1 as "2. satır".
    press_keys(page, {"2"});
    press(page, coin_button(page, "Ata Lira"));
    QCOMPARE(cell(page, 1, POSWindow::COL_TOTAL), QString("0.00"));
    // The cell itself takes a negative total. The refusal comes only at the checkout.
    if (!typed.isEmpty()) QVERIFY(edit(page, 1, POSWindow::COL_TOTAL, typed));
    // Looked up after the button press, which is what puts the coin among the products. Its stock
    // is read as well, so the checks below assume no starting number.
    const qint64 coin =
        fx.raw_value("SELECT id FROM products WHERE name = ?", {QString("Ata Lira")}).toLongLong();
    const int coin_stock = fx.stock_of(coin);

    press(page, page.checkout_button());
    QCOMPARE(fx.boxes.size(), 1);
    QCOMPARE(fx.boxes[0].title, QString("Uyarı"));
    QVERIFY2(
        fx.boxes[0].message.startsWith("2. satır (Ata Lira) için fiyat yok: tutarı " + shown) &&
            fx.boxes[0].message.contains("\"Toplam\""),
        qPrintable(fx.boxes[0].message));
    QCOMPARE(fx.count("sales"), 0);
    QCOMPARE(fx.count("sale_items"), 0);
    // The bracelet line had a price, yet its stock must not move either.
    QCOMPARE(fx.stock_of(piece), 5);
    QCOMPARE(fx.stock_of(coin), coin_stock);
    QCOMPARE(cart_rows(page), 2);
    QCOMPARE(done.count(), 0);

    // A total typed for the line is its price.
    QVERIFY(edit(page, 1, POSWindow::COL_TOTAL, "3,500.00"));
    press(page, page.checkout_button());
    QCOMPARE(fx.boxes.last().title, QString("Bilgi"));
    QCOMPARE(done.count(), 1);
    QSqlQuery q = fx.raw("SELECT quantity, snapshot_price_per_unit FROM sale_items WHERE "
                         "product_id = ?",
                         {coin});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 2);
    // The typed 3,500.00 is for the line, so each of the two coins is stored at 1750.
    QCOMPARE(q.value(1).toDouble(), 1750.0);
    // The same purchase rule as for other pieces: stock below zero counts as 0 before the 2 are
    // added.
    QCOMPARE(fx.stock_of(coin), mode == "SALE" ? coin_stock - 2 : std::max(coin_stock, 0) + 2);
}

void TstPosCheckout::checkout_deleted_product_fails_cleanly() {
    PosFixture fx;
    POS_OPEN(fx);
    const qint64 keep = fx.add_product("K-1", "Kalan", "Kolye", 1.0, 0.916, 0.0, 4);
    const qint64 gone = fx.add_product("G-1", "Silinen Yüzük", "Yüzük", 1.0, 0.585, 0.0, 4);
    POSWindow page(fx.session(), 1);
    page.update_rates(shop_rates());
    QSignalSpy done(&page, &POSWindow::transaction_completed);
    scan(page, "K-1");
    scan(page, "G-1");
    // Deleted after the scan, so the cart line refers to a product row that no longer exists when
    // the checkout runs.
    fx.raw("DELETE FROM products WHERE id = ?", {gone});

    press(page, page.checkout_button());
    QCOMPARE(fx.boxes.size(), 1);
    QCOMPARE(fx.boxes[0].title, QString("Hata"));
    QCOMPARE(fx.boxes[0].icon_type, CustomMessageBox::Kind::Error);
    QVERIFY2(fx.boxes[0].message.contains("Silinen Yüzük"), qPrintable(fx.boxes[0].message));
    QCOMPARE(fx.count("sales"), 0);
    QCOMPARE(fx.count("sale_items"), 0);
    // K-1 comes before the missing product in the cart. Its stock back at 4 shows that a failure
    // undoes the sale as a whole and not just the failing line.
    QCOMPARE(fx.stock_of(keep), 4);
    QCOMPARE(cart_rows(page), 2); // kept for the cashier to correct
    QCOMPARE(done.count(), 0);

    // Without the stale row the same cart goes through.
    page.remove_cart_item(1);
    press(page, page.checkout_button());
    QCOMPARE(fx.count("sales"), 1);
    // 4 - 1 = 3 after one failure and one success, so the failed attempt took no piece.
    QCOMPARE(fx.stock_of(keep), 3);
    QCOMPARE(done.count(), 1);
}

// Short names are gathered while a checkout runs. This makes one fail when its first line is
// already short, then checks that the next success lists only its own.
void TstPosCheckout::failed_checkout_does_not_leak_short_stock() {
    PosFixture fx;
    POS_OPEN(fx);
    // With 0 in stock, selling one piece would end at -1 and so put this name on the short list.
    const qint64 first = fx.add_product("S-1", "Eksik Bir", "Kolye", 1.0, 0.916, 0.0, 0);
    const qint64 gone = fx.add_product("S-2", "Gidecek", "Kolye", 1.0, 0.916, 0.0, 0);
    fx.add_product("S-3", "Eksik İki", "Kolye", 1.0, 0.916, 0.0, 0);
    POSWindow page(fx.session(), 1);
    page.update_rates(shop_rates());
    scan(page, "S-1");
    scan(page, "S-2");
    fx.raw("DELETE FROM products WHERE id = ?", {gone});
    press(page, page.checkout_button());
    QCOMPARE(fx.boxes.last().title, QString("Hata"));
    // Still 0 and not -1: the failed sale left no trace in the stock.
    QCOMPARE(fx.stock_of(first), 0);

    page.clear_cart();
    scan(page, "S-3");
    press(page, page.checkout_button());
    QCOMPARE(fx.boxes.last().title, QString("Bilgi"));
    // The list must begin right after the heading, so a name left over in front of this one would
    // break the match.
    QVERIFY(fx.boxes.last().message.endsWith("ürünler:\n• Eksik İki"));
    QVERIFY(!fx.boxes.last().message.contains("Eksik Bir"));
}

void TstPosCheckout::checkout_rejects_bad_cells_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    for (const char* b : {"sqlite", "mariadb"}) {
        // The column travels as a number in the table, so another kind of bad cell needs just one
        // more row here.
        QTest::addRow("%s: word total", b) << b << int(POSWindow::COL_TOTAL) << "bedava";
    }
}

void TstPosCheckout::checkout_rejects_bad_cells() {
    QFETCH(int, column);
    QFETCH(QString, text);
    PosFixture fx;
    POS_OPEN(fx);
    const qint64 id = fx.add_product("P-1", "Kolye", "Kolye", 1.0, 0.916, 0.0, 3);
    POSWindow page(fx.session(), 1);
    page.update_rates(shop_rates());
    scan(page, "P-1");
    // The model accepts the word as cell text. It turns into an error only when the checkout needs
    // a number.
    QVERIFY(edit(page, 0, column, text));
    press(page, page.checkout_button());
    QCOMPARE(fx.boxes.size(), 1);
    QCOMPARE(fx.boxes[0].title, QString("Hata"));
    // The message quotes the typed text, so the cashier can find the cell.
    QVERIFY(fx.boxes[0].message.contains(text));
    QCOMPARE(fx.count("sales"), 0);
    QCOMPARE(fx.stock_of(id), 3);
    QCOMPARE(cart_rows(page), 1);
}

// Neither a message nor a signal is expected, as there is nothing to sell and nothing to explain.
void TstPosCheckout::empty_cart_does_nothing() {
    PosFixture fx;
    POS_OPEN(fx);
    POSWindow page(fx.session(), 1);
    QSignalSpy done(&page, &POSWindow::transaction_completed);
    press(page, page.checkout_button());
    QCOMPARE(fx.boxes.size(), 0);
    QCOMPARE(done.count(), 0);
    QCOMPARE(fx.count("sales"), 0);
}

// No backend column here: the test opens mariadb itself. The console line differs by operation and
// is how the test knows which retry took place.
void TstPosCheckout::retried_after_dropped_connection_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("console_line");
    QTest::newRow("checkout") << "checkout"
                              << "Connection lost in checkout (attempt 0), retrying...";
    QTest::newRow("coin") << "coin"
                          << "Connection lost in sarrafiye (attempt 0), retrying...";
    QTest::newRow("manual piece") << "manual"
                                  << "Connection lost, retrying add_manual_product...";
}

// The server drops the connection in the middle of an operation, which must then run again and
// take effect exactly once. The manual piece uses the page's session, so that connection is cut
// beforehand. The checkout and the coin use their own, which can only be found and cut while they
// wait for a lock.
void TstPosCheckout::retried_after_dropped_connection() {
    QFETCH(QString, operation);
    QFETCH(QString, console_line);
    VELMORA_REQUIRE_MYSQL();
    PosFixture fx;
    QVERIFY(fx.open("mariadb"));
    const qint64 id = fx.add_product("P-1", "Kolye", "Kolye", 1.0, 0.916, 0.0, 5);
    POSWindow page(fx.session(), 1);
    page.update_rates(shop_rates());
    // Stands in for the manual product dialog and returns a finished record, so no window waits
    // for input.
    page.set_manual_product_runner(
        [](QWidget*, const RatesRecord&, TransactionMode) { return manual_record(99.0); });
    QSignalSpy done(&page, &POSWindow::transaction_completed);
    // The cart gets its 2 pieces of P-1 for each operation: the checkout sells them, while the
    // coin and the manual piece must arrive as a second line beside them.
    press_keys(page, {"2"});
    scan(page, "P-1");

    Session& s = fx.session();
    testsupport::StdoutCapture out;
    if (operation == "manual") {
        // The session holds its connection in an open transaction when the server drops it.
        s.begin();
        qint64 conn_id = 0;
        {
            // The block ends the query before the kill, so no open result is left on the
            // connection that is about to go.
            QSqlQuery idq = s.exec("SELECT CONNECTION_ID()");
            QVERIFY(idq.next());
            conn_id = idq.value(0).toLongLong();
        }
        fx.raw(QStringLiteral("KILL %1").arg(conn_id));
        // KILL can return before the connection is gone. Waiting until it has left the process
        // list makes sure the click meets a dead connection.
        QTRY_COMPARE_WITH_TIMEOUT(
            fx.raw_value("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = ?",
                         {conn_id})
                .toInt(),
            0, testsupport::WAIT_MS);
        QTest::mouseClick(page.manual_button(), Qt::LeftButton);
    } else {
        // The checkout and the coin run on a connection of their own: the server drops it
        // while its transaction waits for a lock held here (on the checkout's piece, or on
        // the place of the coin's code among the products).
        fx.raw("START TRANSACTION");
        // Locking the piece's row stops the checkout at its own FOR UPDATE. For the coin no
        // product has the code yet, so the lock covers the gap where it would go and holds up the
        // INSERT.
        if (operation == "checkout")
            fx.raw("SELECT id FROM products WHERE id = ? FOR UPDATE", {id});
        else
            fx.raw("SELECT id FROM products WHERE barcode = 'CY-1' FOR UPDATE");
        // A plain click, as the operation cannot finish while the lock is held. The wait for its
        // end comes after the rollback.
        QTest::mouseClick(operation == "checkout" ? page.checkout_button()
                                                  : coin_button(page, "Yeni Çeyrek"),
                          Qt::LeftButton);
        // The statement that waits for the lock, on the operation's own connection.
        const QString waits = operation == "checkout" ? "%FOR UPDATE%" : "INSERT INTO products%";
        qint64 waiting = 0;
        // Polls until the blocked statement appears and keeps its connection id in waiting. This
        // query's own connection is left out, since killing it would also release the lock.
        QTRY_VERIFY_WITH_TIMEOUT(
            (waiting = fx.raw_value("SELECT ID FROM information_schema.PROCESSLIST WHERE ID <> "
                                    "CONNECTION_ID() AND INFO LIKE ?",
                                    {waits})
                           .toLongLong()) > 0,
            testsupport::WAIT_MS);
        // The order matters: rolling back first would release the lock and let the statement
        // through without a retry. Once the connection is cut, the rollback frees the way for the
        // second attempt.
        fx.raw(QStringLiteral("KILL %1").arg(waiting));
        fx.raw("ROLLBACK");
        QVERIFY(settled(page));
    }
    // Proves that the first attempt was really lost. Without this, an operation that went through
    // undisturbed would pass the checks below too.
    QVERIFY2(out.text().contains(console_line), qPrintable(out.text()));
    // The session has to be usable again afterwards, also when it was its own connection that was
    // killed.
    QVERIFY(s.exec("SELECT CONNECTION_ID()").next());

    if (operation == "checkout") {
        QCOMPARE(fx.boxes.size(), 1);
        QCOMPARE(fx.boxes[0].title, QString("Bilgi"));
        QCOMPARE(fx.count("sales"), 1);
        QCOMPARE(fx.count("sale_items"), 1);
        // 5 - 2 = 3. A retry on top of a first attempt that had counted would leave 1.
        QCOMPARE(fx.stock_of(id), 3);
        QCOMPARE(done.count(), 1);
    } else {
        // Exactly one product made, and it reached the cart.
        QCOMPARE(fx.boxes.size(), 0);
        // P-1 and the new product. A repeated insert would make a third.
        QCOMPARE(fx.count("products"), 2);
        QCOMPARE(cart_rows(page), 2);
        QCOMPARE(fx.count("sales"), 0);
    }
}

// The message box runs while process_checkout has not yet returned, so a second press enters it
// again from inside the first. The sold cart must not be stored twice.
void TstPosCheckout::second_press_during_message_stores_nothing() {
    PosFixture fx;
    POS_OPEN(fx);
    const qint64 id = fx.add_product("P-1", "Kolye", "Kolye", 1.0, 0.916, 0.0, 5);
    POSWindow page(fx.session(), 1);
    page.update_rates(shop_rates());
    QSignalSpy done(&page, &POSWindow::transaction_completed);
    scan(page, "P-1");
    int boxes = 0;
    // Replaces the way boxes are answered for this test, so they are counted in the local boxes
    // and not read from fx.boxes.
    CustomMessageBox::set_answerer([&](CustomMessageBox&) -> std::optional<QString> {
        // The cashier presses the button again while the confirmation is up.
        if (++boxes == 1) page.process_checkout();
        return QStringLiteral("Tamam");
    });
    press(page, page.checkout_button());
    // The nested call may not even bring up a message. Had it opened one, the count would be 2,
    // and the check for the first box keeps that from nesting further.
    QCOMPARE(boxes, 1);
    QCOMPARE(fx.count("sales"), 1);
    // One piece sold once: 5 - 1.
    QCOMPARE(fx.stock_of(id), 4);
    QCOMPARE(done.count(), 1);
    QCOMPARE(cart_rows(page), 0);
}

QTEST_MAIN(TstPosCheckout)
#include "tst_pos_checkout.moc"
