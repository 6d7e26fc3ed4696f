// Returns of stored sales and buy-backs and corrections of ledger lines: each a new row of the
// opposite effect naming the original, which stays as it was; read back with plain SQL.

#include "database/customer_queries.h"
#include "database/ledger_reversal.h"
#include "database/queries.h"
#include "database/return_queries.h"
#include "database/snapshot_queries.h"
#include "database/stock_queries.h"
#include "domain/receipt_layout.h"
#include "models/customer.h"
#include "models/customer_transaction.h"
#include "tst_report_fixture.h"
#include "ui/custom_message_box.h"
#include "ui/customer_history_model.h"
#include "ui/customer_list_model.h"
#include "ui/customer_window.h"
#include "ui/input_dialogs.h"
#include "ui/print_dialogs.h"
#include "ui/report_lines_model.h"
#include "ui/reports_window.h"

#include <QAction>
#include <QLabel>
#include <QMutex>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QThread>
#include <QtTest>

using namespace reporttest;

namespace {

// What stored_transaction leaves behind: both products with their database ids, and the id of the
// transaction on which they stand.
struct Shop {
    Product ring;
    Product coin;
    qint64 sale_id = 0;
};

// A ring (5 in stock, 1200.50 TL a piece) and Çeyrek (10, 4100 TL) on one transaction of
// `mode` with its receipt: 2 rings and 3 coins.
Shop stored_transaction(Session& s, TransactionMode mode) {
    // Both products are stored before the lines are built, as the lines carry their ids. The coin
    // is looked up after its stock is set to 10, so the lookup finds it.
    Shop shop;
    shop.ring = sample_product(QStringLiteral("YZK-10001"), 1, 5);
    queries::insert_stock_product(s, shop.ring);
    queries::correct_coin_stock(s, QStringLiteral("Yeni Çeyrek"), 10);
    shop.coin = *queries::find_product_by_name(s, QStringLiteral("Yeni Çeyrek"));
    queries::PriceSnapshot snapshot;
    snapshot.checkout.shop_name = QStringLiteral("Velmora Kuyumculuk");
    // Not the user the tests log in with, so a return's receipt that merely copied the original's
    // cashier would be noticed.
    snapshot.checkout.cashier = QStringLiteral("kasa.bir");
    const QVector<queries::CheckoutLine> lines = {
        {shop.ring.id, shop.ring.barcode, shop.ring.name, 2, 1200.50},
        {shop.coin.id, shop.coin.barcode, shop.coin.name, 3, 4100.0}};
    int n = 0;
    // The receipt lines repeat the checkout lines, numbered from 1, with totals of 2 x 1200.50 =
    // 2401.00 and 3 x 4100 = 12300.00. Together they make the 14701.00 handed to record_checkout.
    for (const queries::CheckoutLine& l : lines) {
        SnapshotLine sl;
        sl.line_no = ++n;
        sl.product_id = l.product_id;
        sl.barcode = l.barcode;
        sl.name = l.name;
        sl.quantity = l.quantity;
        sl.line_total = l.quantity * l.unit_price;
        snapshot.lines << sl;
    }
    shop.sale_id =
        queries::record_checkout(s, mode, 1, 2 * 1200.50 + 3 * 4100.0, lines, &snapshot).sale_id;
    return shop;
}

// Reads the stored count with plain SQL and not through the queries under test.
int stock_of(const DbFixture& fx, qint64 id) {
    return fx.scalar("SELECT stock_quantity FROM products WHERE id = ?", {id}).toInt();
}

// The transaction's row followed by its item rows, as text. Taken before and after a return, the
// two lists must be equal; a changed type, date, total, price or quantity would show.
QList<QStringList> original_rows(const DbFixture& fx, qint64 sale_id) {
    return texts(fx.rows("SELECT id, shop_id, transaction_type, date, total_amount_tl FROM sales "
                         "WHERE id = ?",
                         {sale_id})) +
           texts(fx.rows("SELECT id, sale_id, product_id, snapshot_price_per_unit, "
                         "profit_per_unit, quantity FROM sale_items WHERE sale_id = ? ORDER BY id",
                         {sale_id}));
}

// A table name cannot be a bound value in SQL, so it is put into the text; callers pass fixed
// names.
qint64 count_of(const DbFixture& fx, const char* table) {
    return fx.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toLongLong();
}

} // namespace

// The tests store a sale or a buy-back through stored_transaction, then return or reverse it,
// first by calling the queries directly and then through the pages. Dialogs are answered by
// functions the tests install, so a page runs through its questions without anyone at the screen.
class TstReturns : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after every test row, a failed one included. The answerers outlive the
    // test function and hold references to its local lists, so one left in place would write to
    // variables that are gone.
    void cleanup() {
        CustomMessageBox::clear_answerer();
        InputDialogs::clear_answerer();
        PrintDialogs::clear_answerer();
        ReportsWindow::set_clock({});
    }
    void partial_return_data();
    void partial_return();
    void refused_returns_store_nothing_data();
    void refused_returns_store_nothing();
    void two_admins_cannot_over_return_data() { VELMORA_BACKEND_ROWS(); }
    void two_admins_cannot_over_return();
    void return_through_the_page_data() { VELMORA_BACKEND_ROWS(); }
    void return_through_the_page();
    void cashier_sees_no_return_data() { VELMORA_BACKEND_ROWS(); }
    void cashier_sees_no_return();
    void ledger_line_reversed_once_data() { VELMORA_BACKEND_ROWS(); }
    void ledger_line_reversed_once();
    void ledger_line_reversed_through_the_page_data() { VELMORA_BACKEND_ROWS(); }
    void ledger_line_reversed_through_the_page();
};

// The same steps run for a sale and for a buy-back, whose return moves the stock the other way.
void TstReturns::partial_return_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("purchase");
    for (const char* b : {"sqlite", "mariadb"}) {
        QTest::addRow("%s: sale", b) << QString::fromLatin1(b) << false;
        QTest::addRow("%s: buy-back", b) << QString::fromLatin1(b) << true;
    }
}

// Follows one partial return through every place it leaves a mark: stock, its own rows, the
// journal, the receipt, the reports and what may still be returned.
void TstReturns::partial_return() {
    QFETCH(bool, purchase);
    OPEN_BACKEND(fx);
    Session& s = SessionLocal();
    s.set_user(QStringLiteral("ayse.yonetici"), QStringLiteral("admin"));
    const TransactionMode mode = purchase ? TransactionMode::Purchase : TransactionMode::Sale;
    const Shop shop = stored_transaction(s, mode);
    // Five rings at first: two sold leave 3, two bought make 7.
    const int ring_after_sale = purchase ? 7 : 3;
    QCOMPARE(stock_of(fx, shop.ring.id), ring_after_sale);
    const QList<QStringList> original = original_rows(fx, shop.sale_id);

    // One of the two rings and all three coins come back.
    const QString key = new_operation_key();
    const OnceResult r = return_queries::record_return_once(s, key, shop.sale_id,
                                                            {{shop.ring.id, 1}, {shop.coin.id, 3}},
                                                            QStringLiteral("Ayar hatalı"));
    QVERIFY(!r.stored_earlier);
    const qint64 ret = r.row_id;
    // Returning a sale puts pieces back on the shelf; returning a buy-back takes them off again.
    const int sign = purchase ? -1 : 1;
    QCOMPARE(stock_of(fx, shop.ring.id), ring_after_sale + sign);
    QCOMPARE(stock_of(fx, shop.coin.id), purchase ? 10 : 10); // 10 - 3 + 3, or 10 + 3 - 3

    // Its own transaction, naming the original, which is untouched.
    QCOMPARE(original_rows(fx, shop.sale_id), original);
    const QList<QStringList> row =
        texts(fx.rows("SELECT s.transaction_type, r.returned_sale_id, r.reason, "
                      "s.total_amount_tl, r.user_login FROM sales s JOIN sale_returns r ON "
                      "r.return_sale_id = s.id WHERE s.id = ?",
                      {ret}));
    QCOMPARE(row.size(), 1);
    QCOMPARE(row[0][0],
             purchase ? QStringLiteral("PURCHASE_RETURN") : QStringLiteral("SALE_RETURN"));
    QCOMPARE(row[0][1].toLongLong(), shop.sale_id);
    QCOMPARE(row[0][2], QStringLiteral("Ayar hatalı"));
    // One ring and three coins, 1200.50 + 12300 = 13500.50. The total is stored as a positive
    // amount; the direction is in the transaction type alone.
    QCOMPARE(row[0][3].toDouble(), 1200.50 + 3 * 4100.0);
    QCOMPARE(row[0][4], QStringLiteral("ayse.yonetici"));
    // Expects the ring first, so its id has to be the lower one; stored_transaction inserts the
    // ring before it touches the coin. The journal check below leans on the same order.
    QCOMPARE(texts(fx.rows("SELECT product_id, quantity FROM sale_items WHERE sale_id = ? ORDER BY "
                           "product_id",
                           {ret})),
             (QList<QStringList>{{QString::number(shop.ring.id), "1"},
                                 {QString::number(shop.coin.id), "3"}}));

    // The journal agrees with the stock.
    const QList<QVariantList> journal =
        fx.rows("SELECT product_id, quantity_change, resulting_quantity, user_login FROM "
                "stock_journal WHERE cause = 'RETURN' AND source_id = ? ORDER BY product_id",
                {ret});
    // One journal row for each product. For a sale the ring's says +1 with 4 left and the coin's
    // +3 with 10; for a buy-back -1 with 6 left and -3 with 10.
    QCOMPARE(journal.size(), 2);
    QCOMPARE(journal[0][0].toLongLong(), shop.ring.id);
    QCOMPARE(journal[0][1].toInt(), sign);
    QCOMPARE(journal[0][2].toInt(), stock_of(fx, shop.ring.id));
    QCOMPARE(journal[1][1].toInt(), 3 * sign);
    QCOMPARE(journal[1][2].toInt(), stock_of(fx, shop.coin.id));
    QCOMPARE(journal[0][3].toString(), QStringLiteral("ayse.yonetici"));

    // Its receipt is titled as a return and lists what came back.
    const std::optional<StoredReceipt> receipt = queries::load_receipt(s, ret);
    QVERIFY(receipt);
    QCOMPARE(receipt->lines.size(), 2);
    QCOMPARE(receipt->lines[0].quantity, 1);
    QCOMPARE(receipt->lines[0].line_total, 1200.50);
    QCOMPARE(receipt->lines[1].quantity, 3);
    // The one who made the return, not the cashier of the original receipt.
    QCOMPARE(receipt->snapshot.cashier, QStringLiteral("ayse.yonetici"));
    // The title may stand in any cell, so all are searched. The whole text is compared, so the
    // longer buy-back title does not pass for a sale's.
    bool titled = false;
    for (const receipt_layout::Row& line :
         receipt_layout::rows(*receipt, receipt_layout::Paper::Roll80))
        for (const receipt_layout::Cell& c : line.cells)
            titled = titled || c.text == (purchase ? QStringLiteral("İADE (ALIŞ / BOZMA)")
                                                   : QStringLiteral("İADE"));
    QVERIFY(titled);

    // The reports keep the transaction's lines as they were and show the return on its own.
    const QDate today = QDate::currentDate();
    // The original's type is asked for: a return is reported with the kind of transaction it
    // undoes, but in a list of its own.
    const ReportResult lines =
        run_lines(purchase ? ReportType::Purchase : ReportType::Sales, today, today);
    QVERIFY2(lines.error.isEmpty(), qPrintable(lines.error));
    QCOMPARE(lines.lines.size(), 2);
    for (const ReportLine& l : lines.lines) {
        QCOMPARE(l.sale_id, shop.sale_id);
        QVERIFY(!l.is_return);
        QVERIFY(l.quantity > 0);
    }
    QCOMPARE(lines.returns.size(), 2);
    // The quantities of returned lines are positive too, 1 ring + 3 coins = 4; is_return is what
    // marks them.
    int returned = 0;
    for (const ReportLine& l : lines.returns) {
        QCOMPARE(l.sale_id, ret);
        QVERIFY(l.is_return);
        returned += l.quantity;
    }
    QCOMPARE(returned, 4);
    // The stock report now counts the coins that came back.
    const ReportResult stock = run_stock(QDateTime::currentDateTime().addSecs(5));
    QVERIFY2(stock.error.isEmpty(), qPrintable(stock.error));
    QCOMPARE(stock.stock.data.value("current").sarrafiye.value("Çeyrek"), 10);

    // What is left of the ring line: one; the coins: none.
    QCOMPARE(return_queries::returnable(s, shop.sale_id).value(shop.ring.id), 1);
    QCOMPARE(return_queries::returnable(s, shop.sale_id).value(shop.coin.id), 0);
    // Two rings were sold, but one is back already, so asking for two is one too many. The limit
    // is what is left, not what was sold.
    QVERIFY_THROWS_EXCEPTION(DatabaseError,
                             return_queries::record_return(s, shop.sale_id, {{shop.ring.id, 2}},
                                                           QStringLiteral("Yine")));
    QVERIFY_THROWS_EXCEPTION(DatabaseError,
                             return_queries::record_return(s, shop.sale_id, {{shop.coin.id, 1}},
                                                           QStringLiteral("Yine")));
    // The same key again finds the stored return instead of making a second.
    const qint64 sales = count_of(fx, "sales");
    // Same key and same content, as when a desk repeats a call whose answer it never saw. It gets
    // the first return's id, and no row is added.
    const OnceResult again = return_queries::record_return_once(
        s, key, shop.sale_id, {{shop.ring.id, 1}, {shop.coin.id, 3}},
        QStringLiteral("Ayar hatalı"));
    QVERIFY(again.stored_earlier);
    QCOMPARE(again.row_id, ret);
    QCOMPARE(count_of(fx, "sales"), sales);
    // The last ring may still come back.
    return_queries::record_return(s, shop.sale_id, {{shop.ring.id, 1}}, QStringLiteral("Son"));
    // With both rings returned the count is at its starting 5 again: 3 + 2 after a sale, 7 - 2
    // after a buy-back.
    QCOMPARE(stock_of(fx, shop.ring.id), ring_after_sale + 2 * sign);
    QVERIFY(return_queries::returnable(s, shop.sale_id).value(shop.ring.id) == 0);
}

// Six reasons for a refusal on two backends, twelve rows. The text in "what" picks the one input
// that the test spoils.
void TstReturns::refused_returns_store_nothing_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("what");
    for (const char* b : {"sqlite", "mariadb"})
        for (const char* w : {"empty reason", "zero pieces", "more than sold", "not on the sale",
                              "a return of a return", "no such sale"})
            QTest::addRow("%s: %s", b, w) << QString::fromLatin1(b) << QString::fromLatin1(w);
}

// Starts from a return that would be accepted, one ring with a reason, and spoils one part of it
// for each row. A refusal must leave no trace in sales, items, journal or stock.
void TstReturns::refused_returns_store_nothing() {
    QFETCH(QString, what);
    OPEN_BACKEND(fx);
    Session& s = SessionLocal();
    const Shop shop = stored_transaction(s, TransactionMode::Sale);
    // One of the three coins is back before the refusals are tried. This gives a return whose id
    // can be tried as a sale, and it leaves two coins returnable.
    const qint64 first =
        return_queries::record_return(s, shop.sale_id, {{shop.coin.id, 1}}, QStringLiteral("Bir"));
    // In stock and in the same shop, so the only thing against it is that the sale has no line for
    // it.
    Product other = sample_product(QStringLiteral("KLY-10001"), 1, 4);
    queries::insert_stock_product(s, other);
    qint64 sale = shop.sale_id;
    QVector<return_queries::ReturnLine> lines = {{shop.ring.id, 1}};
    QString reason = QStringLiteral("Geri getirdi");
    // Blanks alone count as no reason.
    if (what == "empty reason") reason = QStringLiteral("   ");
    if (what == "zero pieces") lines = {{shop.ring.id, 0}};
    // Three were sold and one is back, so three is more than the two left.
    if (what == "more than sold") lines = {{shop.coin.id, 3}};
    if (what == "not on the sale") lines = {{other.id, 1}};
    if (what == "a return of a return") sale = first;
    // Well above the newest id, so no such row exists.
    if (what == "no such sale") sale = first + 100;
    // Counted after the setup, so its own sale, return and journal rows are not taken for
    // leftovers.
    const qint64 sales = count_of(fx, "sales"), items = count_of(fx, "sale_items"),
                 journal = count_of(fx, "stock_journal");
    QVERIFY_THROWS_EXCEPTION(DatabaseError, return_queries::record_return(s, sale, lines, reason));
    QCOMPARE(count_of(fx, "sales"), sales);
    QCOMPARE(count_of(fx, "sale_items"), items);
    QCOMPARE(count_of(fx, "stock_journal"), journal);
    // As the setup left them: 5 - 2 = 3 rings and 10 - 3 + 1 = 8 coins.
    QCOMPARE(stock_of(fx, shop.ring.id), 3);
    QCOMPARE(stock_of(fx, shop.coin.id), 8);
}

// Each request would be fine alone, but together they ask for 4 of 3 coins. Whichever comes second
// has to see the first one's return and be refused.
void TstReturns::two_admins_cannot_over_return() {
    OPEN_BACKEND(fx);
    const Shop shop = stored_transaction(SessionLocal(), TransactionMode::Sale);
    // The main thread lets go of its session before the two desks begin, so it holds nothing they
    // might wait for.
    SessionLocal().close();
    // Three coins were sold; two desks each try to return two of them at once.
    QMutex mutex;
    QStringList refused;
    int stored = 0;
    QVector<QThread*> threads;
    // Each thread asks for its session inside its own body and closes it there, as a Qt database
    // connection may be used only in the thread that opened it.
    for (int t = 0; t < 2; ++t)
        threads << QThread::create([&] {
            Session& s = SessionLocal();
            try {
                // The call goes through the retry helper with a fresh attempt each time; a refusal
                // still has to arrive here as a DatabaseError.
                run_with_reconnect_retry(s, QStringLiteral("retry {attempt}"), [&](int) {
                    return_queries::record_return(s, shop.sale_id, {{shop.coin.id, 2}},
                                                  QStringLiteral("Aynı anda"));
                });
                // Both threads write to stored and refused, so each takes the lock first. They
                // only collect; the checks are made on the main thread after both have ended.
                QMutexLocker lock(&mutex);
                ++stored;
            } catch (const DatabaseError& e) {
                QMutexLocker lock(&mutex);
                refused << e.text();
            }
            s.close();
        });
    // All are started before any is waited for, so that they overlap. Waiting inside this loop
    // would run them one after the other and test nothing.
    for (QThread* t : threads)
        t->start();
    for (QThread* t : threads) {
        // The thread object must have finished before it is deleted. After the wait the results
        // can be read without the lock.
        t->wait();
        delete t;
    }
    QCOMPARE(stored, 1);
    QCOMPARE(refused.size(), 1);
    // The message names what is still left at that moment, 3 - 2 = 1 piece, so the second desk did
    // count the first one's return.
    QVERIFY2(refused.first().contains("en fazla 1 adet"), qPrintable(refused.first()));
    QCOMPARE(fx.scalar("SELECT SUM(i.quantity) FROM sale_items i JOIN sale_returns r ON "
                       "r.return_sale_id = i.sale_id WHERE r.returned_sale_id = ?",
                       {shop.sale_id})
                 .toInt(),
             2);
    // 10 - 3 sold + 2 returned = 9; the refused return did not move the stock.
    QCOMPARE(stock_of(fx, shop.coin.id), 9);
}

// An admin returns one ring from the sales table: pick the line, click, give quantity and reason,
// confirm, decline the print. Then the database and the refreshed page are checked.
void TstReturns::return_through_the_page() {
    OPEN_BACKEND(fx);
    Session& s = SessionLocal();
    s.set_user(QStringLiteral("ayse.yonetici"), QStringLiteral("admin"));
    const Shop shop = stored_transaction(s, TransactionMode::Sale);
    QStringList asked;
    // The number dialog gets 1 and any other the reason. The titles are collected to check the
    // order of the questions.
    InputDialogs::set_answerer([&](const InputDialogs::Request& r) -> std::optional<QString> {
        asked << r.title;
        if (r.kind == InputDialogs::Kind::Int) return QStringLiteral("1");
        return QStringLiteral("Müşteri vazgeçti");
    });
    QStringList boxes;
    CustomMessageBox::set_answerer([&](CustomMessageBox& box) -> std::optional<QString> {
        boxes << box.title() + QStringLiteral(": ") + box.message();
        // Confirms where the box offers "Evet" and otherwise presses its first button, so plain
        // notices are closed too.
        return box.buttons().contains(QStringLiteral("Evet")) ? QStringLiteral("Evet")
                                                              : box.buttons().value(0);
    });
    QStringList printed;
    // Notes that a print was offered and declines it. The return has to be stored all the same.
    PrintDialogs::set_answerer([&](QPrinter&, const QString& title) {
        printed << title;
        return false;
    });
    ReportsWindow page(s);
    page.show();
    // The page loads its first report in the background, so the rows are read only after that is
    // done.
    QTRY_VERIFY_WITH_TIMEOUT(!page.busy(), testsupport::WAIT_MS);
    QTRY_COMPARE_WITH_TIMEOUT(page.sales_model()->rowCount(), 2, testsupport::WAIT_MS);
    QPushButton* button = page.return_button(true);
    QVERIFY(button);
    // No line is selected yet, so there is nothing to return.
    QVERIFY(!button->isEnabled());
    // The ring's line: the first of the two whose product is the ring.
    int row = 0;
    // Both lines come from one sale, so the test does not assume which is on top.
    while (page.sales_model()->rows().at(row).product_id != shop.ring.id)
        ++row;
    page.table_sales()->selectRow(row);
    QVERIFY(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    // The answerers reply within the click, so everything is over when mouseClick returns. The
    // quantity is asked for before the reason.
    QCOMPARE(asked, (QStringList{"İade", "İade Nedeni"}));
    // At least a question and the closing notice; the last one has to be the success.
    QVERIFY2(boxes.size() >= 2, qPrintable(boxes.join('\n')));
    QVERIFY2(boxes.last().startsWith("Başarılı: İade kaydedildi"), qPrintable(boxes.join('\n')));
    QCOMPARE(printed.size(), 1);
    const qint64 ret =
        fx.scalar("SELECT return_sale_id FROM sale_returns WHERE returned_sale_id = ?",
                  {shop.sale_id})
            .toLongLong();
    QVERIFY(ret > 0);
    QCOMPARE(
        fx.scalar("SELECT reason FROM sale_returns WHERE return_sale_id = ?", {ret}).toString(),
        QStringLiteral("Müşteri vazgeçti"));
    // 5 - 2 sold + 1 returned = 4.
    QCOMPARE(stock_of(fx, shop.ring.id), 4);
    // The page hears of the return and shows it on its own line, with its own total.
    QTRY_COMPARE_WITH_TIMEOUT(page.sales_model()->rowCount(), 3, testsupport::WAIT_MS);
    // The return comes after the two sale lines, which keep their places.
    const ReportLine& shown = page.sales_model()->rows().last();
    QVERIFY(shown.is_return);
    QCOMPARE(shown.sale_id, ret);
    QVERIFY(page.sales_model()
                ->data(page.sales_model()->index(2, 2))
                .toString()
                .startsWith(QStringLiteral("↩️ İADE: ")));
    // One ring at its sale price. The sum of returns stands apart from the sales total.
    QCOMPARE(page.returns_label(true)->text(), QStringLiteral("İadeler: 1 Adet, 1,200.50 TL"));
    // A return's own line offers no return.
    page.table_sales()->selectRow(2);
    QVERIFY(!button->isEnabled());
}

// For a staff user the buttons are not created at all, neither for sales nor for purchases; a
// disabled button would fail this test.
void TstReturns::cashier_sees_no_return() {
    OPEN_BACKEND(fx);
    Session& s = SessionLocal();
    s.set_user(QStringLiteral("kasa.bir"), QStringLiteral("staff"));
    stored_transaction(s, TransactionMode::Sale);
    ReportsWindow page(s);
    QTRY_VERIFY_WITH_TIMEOUT(!page.busy(), testsupport::WAIT_MS);
    QVERIFY(!page.return_button(true));
    QVERIFY(!page.return_button(false));
    // Without any button the loop below would check nothing and pass.
    QVERIFY(page.findChildren<QPushButton*>().size() > 0);
    for (QPushButton* b : page.findChildren<QPushButton*>())
        QVERIFY(!b->text().contains(QStringLiteral("İADE")));
}

// A wrong debt is not edited or deleted but balanced by a payment of the same amount. The 1000 TL
// line is correct and must still count at the end.
void TstReturns::ledger_line_reversed_once() {
    OPEN_BACKEND(fx);
    Session& s = SessionLocal();
    Customer c;
    c.full_name = QStringLiteral("Ayşe Kaya");
    queries::insert_customer(s, c);
    CustomerTransaction ok;
    ok.customer_id = c.id;
    ok.transaction_type = QString::fromLatin1(CUSTOMER_DEBT);
    ok.amount = 1000.0;
    queries::record_customer_transaction(s, ok);
    // 250,050 TL typed instead of 2,500.50.
    CustomerTransaction wrong;
    wrong.customer_id = c.id;
    wrong.transaction_type = QString::fromLatin1(CUSTOMER_DEBT);
    wrong.amount = 250050.0;
    wrong.description = QStringLiteral("Bilezik");
    queries::record_customer_transaction(s, wrong);
    // 1000 + 250050: both debts are in the balance, which the reversal has to bring back to 1000.
    QCOMPARE(fx.scalar("SELECT current_balance FROM customers WHERE id = ?", {c.id}).toDouble(),
             251050.0);
    // The wrong line as stored, to show later that the reversal did not touch it.
    const QList<QStringList> before = texts(fx.rows(
        "SELECT transaction_type, amount, currency, description, date FROM customer_transactions "
        "WHERE id = ?",
        {wrong.id}));

    // A reason of blanks is refused; the row count at the end also covers this attempt.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, ledger_reversal::reverse_customer_transaction(
                                                s, wrong.id, QStringLiteral(" ")));
    const OnceResult r = ledger_reversal::reverse_customer_transaction_once(
        s, new_operation_key(), wrong.id, QStringLiteral("Tutar yanlış yazıldı"));
    QCOMPARE(fx.scalar("SELECT current_balance FROM customers WHERE id = ?", {c.id}).toDouble(),
             1000.0);
    const QList<QStringList> reversal =
        texts(fx.rows("SELECT t.transaction_type, t.amount, t.currency, r.reverses_id, "
                      "t.description, r.reason FROM customer_transactions t JOIN "
                      "ledger_reversals r ON r.transaction_id = t.id WHERE t.id = ?",
                      {r.row_id}));
    QCOMPARE(reversal.size(), 1);
    // The opposite of a debt is a payment. The amount stays positive and in the same currency, and
    // reverses_id leads back to the line.
    QCOMPARE(reversal[0][0], QStringLiteral("PAYMENT"));
    QCOMPARE(reversal[0][1].toDouble(), 250050.0);
    QCOMPARE(reversal[0][2], QStringLiteral("TL"));
    QCOMPARE(reversal[0][3].toLongLong(), wrong.id);
    // The reason is stored with the link and also stands in the description, so it can be read in
    // the customer's history.
    QVERIFY(reversal[0][4].contains(QStringLiteral("Tutar yanlış yazıldı")));
    QCOMPARE(reversal[0][5], QStringLiteral("Tutar yanlış yazıldı"));
    QCOMPARE(ledger_reversal::reversed_by(s, wrong.id), r.row_id);
    // The wrong line stays as it was; it cannot be reversed again, nor the reversal itself.
    QCOMPARE(texts(fx.rows("SELECT transaction_type, amount, currency, description, date FROM "
                           "customer_transactions WHERE id = ?",
                           {wrong.id})),
             before);
    QVERIFY_THROWS_EXCEPTION(DatabaseError, ledger_reversal::reverse_customer_transaction(
                                                s, wrong.id, QStringLiteral("Yine")));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, ledger_reversal::reverse_customer_transaction(
                                                s, r.row_id, QStringLiteral("Geri al")));
    // The correct line, the wrong one and its reversal. The three refused attempts added nothing.
    QCOMPARE(fx.scalar("SELECT COUNT(*) FROM customer_transactions").toInt(), 3);
    QCOMPARE(fx.scalar("SELECT current_balance FROM customers WHERE id = ?", {c.id}).toDouble(),
             1000.0);
}

// The same correction made by an admin in the customer window, from choosing the customer to the
// new balance, followed by a second try that is refused.
void TstReturns::ledger_line_reversed_through_the_page() {
    OPEN_BACKEND(fx);
    Session& s = SessionLocal();
    s.set_user(QStringLiteral("ayse.yonetici"), QStringLiteral("admin"));
    Customer c;
    c.full_name = QStringLiteral("Mehmet Yılmaz");
    queries::insert_customer(s, c);
    CustomerTransaction wrong;
    wrong.customer_id = c.id;
    wrong.transaction_type = QString::fromLatin1(CUSTOMER_DEBT);
    wrong.amount = 250050.0;
    queries::record_customer_transaction(s, wrong);
    // Every input dialog gets this text, which becomes the reason and is used below to find the
    // reversal.
    InputDialogs::set_answerer(
        [](const InputDialogs::Request&) -> std::optional<QString> { return "Virgül unutuldu"; });
    QStringList boxes;
    CustomMessageBox::set_answerer([&](CustomMessageBox& box) -> std::optional<QString> {
        boxes << box.title();
        return box.buttons().contains(QStringLiteral("Evet")) ? QStringLiteral("Evet")
                                                              : box.buttons().value(0);
    });
    CustomerWindow page(s, 1);
    page.resize(1366, 768);
    page.show();
    // Set up before the load begins, so the signal cannot slip by unnoticed.
    QSignalSpy shown(&page, &CustomerWindow::customers_shown);
    page.load_customers();
    QVERIFY(shown.wait(testsupport::WAIT_MS));
    QCOMPARE(page.list_model()->rowCount(), 1);
    // Called directly in place of a click on the list; the history and the balance are filled when
    // it returns.
    page.on_customer_selected(page.list_model()->index(0));
    QCOMPARE(page.history_model()->rowCount(), 1);
    QCOMPARE(page.balance_label()->text(), QStringLiteral("250,050.00 TL (Borç)"));
    page.history_table()->selectRow(0);
    QVERIFY(page.reverse_action());
    page.reverse_action()->trigger();
    // One confirmation and one success notice, in this order and with no other box between.
    QCOMPARE(boxes, (QStringList{"Onay", "Başarılı"}));
    QTRY_COMPARE_WITH_TIMEOUT(page.history_model()->rowCount(), 2, testsupport::WAIT_MS);
    // The debt and its reversal cancel out, and the word for debt disappears with the amount.
    QCOMPARE(page.balance_label()->text(), QStringLiteral("0.00 TL"));
    QCOMPARE(
        fx.scalar("SELECT reverses_id FROM ledger_reversals WHERE reason = ?", {"Virgül unutuldu"})
            .toLongLong(),
        wrong.id);
    // The same line again: refused, nothing added.
    page.history_table()->selectRow(1);
    // The reversal is now on top and the wrong line has moved from row 0 to row 1. This makes sure
    // the second try is aimed at the original and not at the reversal.
    QCOMPARE(page.history_model()->transactions().at(1).id, wrong.id);
    page.reverse_action()->trigger();
    QCOMPARE(boxes.last(), QStringLiteral("Düzeltme Hatası"));
    QCOMPARE(fx.scalar("SELECT COUNT(*) FROM customer_transactions").toInt(), 2);
}

// The pages are widgets, so unlike the worker's test this one needs a full GUI application.
QTEST_MAIN(TstReturns)
#include "tst_returns.moc"
