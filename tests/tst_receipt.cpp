// The price snapshot stored with a checkout, the receipt printed from it, the receipt button
// and the guard against stale rates.
#include "database/queries.h"
#include "database/snapshot_queries.h"
#include "fault_proxy.h"
#include "tst_pos_fixture.h"
#include "tst_receipt_support.h"
#include "ui/print_dialogs.h"
#include "ui/rate_board.h"
#include "ui/receipt_printer.h"
#include "ui/reports_window.h"
#include "ui/wall_clock.h"

#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QUrl>

using namespace postest;
using namespace receipttest;
using receipt_layout::Paper;

namespace {

// The start time of the cases that use TestClock. Later moments are written as T0.addSecs(n), so
// ages and printed times follow by plain addition: twelve seconds on, the rate board must read
// 14:03:17.
const QDateTime T0(QDate(2026, 12, 20), QTime(14, 3, 5));
const QString CASHIER = QStringLiteral("kasiyer.ayşe");
const QString SHOP = QStringLiteral("Altınbaş Kuyumculuk Çarşı Şubesi");

// The fields after the name are an empty text, the buy rate and the sell rate. Buy and sell differ
// in each entry, so a line priced from the wrong side gives a different total. The cart of Counter
// uses HAS and CEYREK_YENI; the other two entries show that the stored record is the full one and
// not just the rates used.
RatesRecord receipt_rates() {
    RatesRecord r;
    r.insert("HAS", {"Has Altın", "", 2890.10, 2950.45});
    r.insert("CEYREK_YENI", {"Yeni Çeyrek", "", 4700.0, 4850.75});
    r.insert("22_AYAR", {"22 Ayar", "", 2600.0, 2700.0});
    r.insert("USD", {"Dolar", "", 34.1, 34.2});
    return r;
}

// The system clock replaced for one case.
struct TestClock {
    // Assigning to this moves the time for code that is already running, because the installed
    // function reads the member again at each call.
    QDateTime at = T0;
    TestClock() {
        // The function holds a pointer to this object, so the clock has to stay where it was built
        // while anything reads the time.
        wall_clock::set([this] { return at; });
    }
    // Without the reset the installed function would outlive the object it points to and leak into
    // the next case.
    ~TestClock() { wall_clock::reset(); }
};

// A counter with a piece (12.35 g, 0.916, labour 0.050) and two new çeyrek coins in the cart,
// priced from receipt_rates() received at the clock's time.
struct Counter {
    // Held by reference: the fixture has to be declared before the Counter and outlive it, since
    // the page works on the fixture's session.
    PosFixture& fx;
    POSWindow page;
    qint64 piece_id = 0;

    // Needs an open database, and a TestClock set beforehand if the case depends on the age of the
    // rates, because the constructor already hands the page its first rates.
    Counter(PosFixture& f, const QString& mode = QStringLiteral("SALE"))
        : fx(f), page(f.session(), 1) {
        page.set_cashier(CASHIER, SHOP);
        // The optional is dereferenced unchecked, so the mode has to be a text the parser knows;
        // the cases here pass SALE or PURCHASE.
        set_counter_mode(page, *transaction_mode_from_text(mode));
        // The last argument is the stock, 3 pieces. Cases check it afterwards: still 3 when the
        // checkout is refused, 2 when one piece was sold.
        piece_id = fx.add_product("BLZ-00012", "Burma Bilezik", "Bilezik", 12.35, 0.916, 0.050, 3);
        page.update_rates(receipt_rates());
    }

    void fill_cart() {
        scan(page, "BLZ-00012");
        press_keys(page, {"2"});
        press(page, coin_button(page, "Yeni Çeyrek"));
    }

    // Fills the cart, checks out and returns the new sale's id (0 when nothing was stored).
    qint64 check_out_full_cart() {
        fill_cart();
        return checkout();
    }

    // Checks out and returns the newest sale's id (0 when nothing was stored).
    qint64 checkout() {
        // The sale is looked up in the table and not taken from the page, so the result shows what
        // was really stored. MAX(id) covers the whole table: cases that already hold an older sale
        // compare the result with that sale's id, not with 0.
        press(page, page.checkout_button());
        return fx.raw_value("SELECT COALESCE(MAX(id), 0) FROM sales").toLongLong();
    }
};

// Loads the stored receipt, prints it to a PDF at the path and returns the PDF's text. A failure
// comes back as a marker text in place of the receipt, so the caller's text checks fail with the
// reason in their message.
QString receipt_pdf(PosFixture& fx, qint64 sale_id, Paper paper, const QString& path) {
    std::optional<StoredReceipt> receipt = queries::load_receipt(fx.session(), sale_id);
    if (!receipt) return QStringLiteral("<no receipt>");
    if (!receipt_printer::write_receipt_pdf(*receipt, paper, path))
        return QStringLiteral("<not printed>");
    return pdf_text(path);
}

// The answerer of the stale-rate question; every other box gets its first button.
void answer_questions_with(PosFixture& fx, const QString& answer) {
    // The answer is copied into the function, while the fixture is captured by reference and must
    // live as long as boxes can appear. Each box is recorded before it is answered, so a case can
    // check what was asked as well as what followed.
    CustomMessageBox::set_answerer([&fx, answer](CustomMessageBox& box) -> std::optional<QString> {
        fx.boxes.append({box.title(), box.message(), box.icon_type()});
        // The answer is given to a box that offers it. With "Hayır", a plain error box lacking
        // that button is closed by its first one.
        if (box.buttons().contains(answer)) return answer;
        return box.buttons().value(0);
    });
}

// A sum of counts, so 0 proves all three snapshot tables empty at once. One full cart priced from
// receipt_rates() gives 1 + 2 + 4 = 7.
int snapshot_rows(PosFixture& fx) {
    return fx.count("sale_snapshots") + fx.count("sale_snapshot_lines") +
           fx.count("sale_snapshot_rates");
}

// A set clock and the row's database, for the cases that drive the counter.
#define OPEN_COUNTER_DB(clock, fx)                                                                 \
    TestClock clock;                                                                               \
    PosFixture fx;                                                                                 \
    POS_OPEN(fx)

// The title expected on the receipt; a mode other than SALE gets the buy-back title.
QString layout_title(const QString& mode) {
    return mode == "SALE" ? QStringLiteral("SATIŞ") : QStringLiteral("ALIŞ / BOZMA");
}

// Builds a receipt in memory with very long texts and very large numbers, to press on the layout's
// widths. No database takes part, so the layout cases need no backend column.
StoredReceipt wide_receipt(int lines) {
    StoredReceipt r;
    r.sale.id = 987654;
    r.sale.transaction_type = "SALE";
    r.sale.date = T0;
    r.snapshot.shop_name = SHOP;
    r.snapshot.cashier = QStringLiteral("çok.uzun.bir.kullanıcı.adı.kasiyer.şubesi");
    for (int i = 1; i <= lines; ++i) {
        SnapshotLine l;
        l.line_no = i;
        l.barcode = QStringLiteral("BLZ-%1").arg(i).leftJustified(50, QLatin1Char('9'));
        // The number is filled in before the text is repeated, so all three copies carry it;
        // trimmed() then drops the blank left after the last copy.
        l.name = QStringLiteral("Kalem%1 Şahane İşlemeli Çift Sıra Burma Hasır Örgü Bilezik ")
                     .arg(i)
                     .repeated(3)
                     .trimmed();
        l.quantity = 1000;
        // Four decimals here and in the purity, where the counter's own piece has two and three.
        // The layout case looks for all four, so rounding to fewer would be noticed.
        l.weight_gr = 1234.5678;
        l.purity = 0.9165;
        l.labor_milyem = 0.125;
        // A key other than HAS, so the rate belongs on the line itself and takes up width there.
        // The record below holds just a HAS entry, so 9,876,543.21 on the paper can only come from
        // the lines.
        l.rate_key = "GREMSE_ESKI";
        l.priced_by = priced_by_text(PricedBy::Gram);
        l.rate_value = 9876543.21;
        l.line_total = 9999999999.99;
        r.lines << l;
    }
    // Grows with the number of lines: 25 lines give 249,999,999,999.75, wider than a single line's
    // total.
    r.sale.total_amount_tl = 9999999999.99 * lines;
    r.rates << SnapshotRate{0, 1, 0, "HAS", "Has Altın", 2890.10, 2950.45};
    return r;
}

} // namespace

// Qt Test runs each private slot as a case, once for each row its _data slot adds. The cases build
// their fixtures as locals, so databases, clocks and windows go away in reverse order of
// declaration and nothing is carried from row to row. Most drive the counter through its widgets
// and then compare the database or the PDF text with fixed numbers.
class TstReceipt : public QObject {
    Q_OBJECT
private slots:
    void snapshot_stored_with_checkout_data();
    void snapshot_stored_with_checkout();
    void lines_keep_the_rates_they_were_priced_at_data() { VELMORA_BACKEND_ROWS(); }
    void lines_keep_the_rates_they_were_priced_at();
    void failed_snapshot_stores_no_sale_data() { VELMORA_BACKEND_ROWS(); }
    void failed_snapshot_stores_no_sale();
    // Without a _data slot this runs once, on MariaDB, as the case needs a network connection that
    // can be cut.
    void connection_cut_at_commit_leaves_neither();
    void snapshot_tables_join_an_existing_database_data() { VELMORA_BACKEND_ROWS(); }
    void snapshot_tables_join_an_existing_database();
    void receipt_holds_stored_values_data();
    void receipt_holds_stored_values();
    void reprint_ignores_later_product_changes_data();
    void reprint_ignores_later_product_changes();
    void layouts_fit_their_paper_data();
    void layouts_fit_their_paper();
    void stale_rates_question_data();
    void stale_rates_question();
    void receipt_button_prints_last_checkout_data();
    void receipt_button_prints_last_checkout();
    void print_dialog_cancelled_prints_nothing_data() { VELMORA_BACKEND_ROWS(); }
    void print_dialog_cancelled_prints_nothing();
    // No backend rows: the board is fed by hand and no database is opened.
    void rate_board_shows_rate_age();
    void reports_page_prints_a_chosen_sale_again_data();
    void reports_page_prints_a_chosen_sale_again();
};

void TstReceipt::snapshot_stored_with_checkout_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("mode");
    // The rate side the snapshot must name. A sale is priced at the sell rate, a buy-back at the
    // buy rate.
    QTest::addColumn<QString>("side");
    for (const char* b : {"sqlite", "mariadb"}) {
        QTest::addRow("%s: sale", b) << b << "SALE"
                                     << "sell";
        QTest::addRow("%s: buy-back", b) << b << "PURCHASE"
                                         << "buy";
    }
}

// Checks the three snapshot tables in turn: the head row, the lines against the sale's items, then
// the rates record. Expected prices are worked out from receipt_rates() and not read back from the
// page.
void TstReceipt::snapshot_stored_with_checkout() {
    QFETCH(QString, mode);
    QFETCH(QString, side);
    OPEN_COUNTER_DB(clock, fx);
    Counter c(fx, mode);
    const qint64 sale_id = c.check_out_full_cart();
    QVERIFY(sale_id > 0);

    const QList<QVariantList> head =
        fx.db().rows("SELECT sale_id, shop_id, cashier, shop_name, rate_side FROM sale_snapshots");
    // The query has no WHERE, so this also shows that the checkout wrote exactly one head row.
    QCOMPARE(head.size(), 1);
    QCOMPARE(head[0][0].toLongLong(), sale_id);
    QCOMPARE(head[0][1].toInt(), 1);
    QCOMPARE(head[0][2].toString(), CASHIER);
    QCOMPARE(head[0][3].toString(), SHOP);
    QCOMPARE(head[0][4].toString(), side);

    // Each line against the sale's own rows and the rates record it was priced from.
    const QList<QVariantList> lines = fx.db().rows(
        "SELECT l.line_no, l.barcode, l.name, l.quantity, l.priced_by, l.weight_gr, l.purity, "
        "l.labor_milyem, l.rate_key, l.rate_value, l.rate_side, l.line_total, "
        "i.snapshot_price_per_unit * i.quantity FROM sale_snapshot_lines l "
        "JOIN sale_items i ON i.sale_id = l.sale_id AND i.product_id = l.product_id "
        "WHERE l.sale_id = ? ORDER BY l.line_no",
        {sale_id});
    // The inner join drops a snapshot line that has no item of the same sale and product, so a
    // size of two also shows that both lines match an item.
    QCOMPARE(lines.size(), 2);
    const RatesRecord rates = receipt_rates();
    const bool buy = side == "buy";
    // The result of find is used unchecked; both keys are in receipt_rates().
    const double has = buy ? rates.find("HAS")->buy : rates.find("HAS")->sell;
    const double coin = buy ? rates.find("CEYREK_YENI")->buy : rates.find("CEYREK_YENI")->sell;
    QCOMPARE(lines[0][0].toInt(), 1);
    QCOMPARE(lines[0][1].toString(), QStringLiteral("BLZ-00012"));
    QCOMPARE(lines[0][2].toString(), QStringLiteral("Burma Bilezik"));
    QCOMPARE(lines[0][3].toInt(), 1);
    QCOMPARE(lines[0][4].toString(), QStringLiteral("GRAM"));
    QCOMPARE(lines[0][5].toDouble(), 12.35);
    QCOMPARE(lines[0][6].toDouble(), 0.916);
    QCOMPARE(lines[0][7].toDouble(), 0.05);
    QCOMPARE(lines[0][8].toString(), QStringLiteral("HAS"));
    QCOMPARE(lines[0][9].toDouble(), has);
    QCOMPARE(lines[0][10].toString(), side);
    // Weight times purity plus labour times the HAS rate, rounded to two decimals. Purity and
    // labour add up to 0.916 + 0.050 = 0.966, so 12.35 g count as 11.9301 g. Times 2950.45 that is
    // 35199.1635, stored as 35199.16; times 2890.10 it is 34479.182, stored as 34479.18.
    QCOMPARE(lines[0][11].toDouble(), std::round(12.35 * 0.966 * has * 100) / 100);
    // Column 12 is the sale item's unit price times its quantity, multiplied in the database. The
    // tolerance absorbs floating-point noise and is far below the smallest amount of 0.01.
    QVERIFY(qAbs(lines[0][11].toDouble() - lines[0][12].toDouble()) < 1e-6);
    QCOMPARE(lines[1][0].toInt(), 2);
    QCOMPARE(lines[1][2].toString(), QStringLiteral("Yeni Çeyrek"));
    QCOMPARE(lines[1][3].toInt(), 2);
    QCOMPARE(lines[1][4].toString(), QStringLiteral("PIECE"));
    QCOMPARE(lines[1][8].toString(), QStringLiteral("CEYREK_YENI"));
    QCOMPARE(lines[1][9].toDouble(), coin);
    // The coins are priced by the piece: two at 4850.75 make 9701.50, with no weight or purity in
    // the sum.
    QCOMPARE(lines[1][11].toDouble(), coin * 2);
    QVERIFY(qAbs(lines[1][11].toDouble() - lines[1][12].toDouble()) < 1e-6);

    const QList<QVariantList> stored_rates = fx.db().rows(
        "SELECT rate_key, name, buy, sell FROM sale_snapshot_rates WHERE sale_id = ? ORDER BY id",
        {sale_id});
    // All four rates of the record, including the two that no line was priced from.
    QCOMPARE(stored_rates.size(), rates.size());
    for (int i = 0; i < stored_rates.size(); ++i) {
        // The rows come in order of id, the order they were inserted in, so comparing by index
        // also checks that the record kept its order.
        const auto& [key, entry] = rates.entries().at(i);
        QCOMPARE(stored_rates[i][0].toString(), key);
        QCOMPARE(stored_rates[i][1].toString(), entry.name);
        QCOMPARE(stored_rates[i][2].toDouble(), entry.buy);
        QCOMPARE(stored_rates[i][3].toDouble(), entry.sell);
    }
}

// The clock stays at T0, so the new rates have no age and the stale-rate question does not come
// between. What is tested is which rates end up where: the lines keep the old ones, the record has
// the new ones.
void TstReceipt::lines_keep_the_rates_they_were_priced_at() {
    OPEN_COUNTER_DB(clock, fx);
    Counter c(fx);
    c.fill_cart();
    // The feed moves on before the checkout; the cart keeps its prices, and so does the snapshot.
    RatesRecord moved;
    moved.insert("HAS", {"Has Altın", "", 3000.0, 3100.0});
    moved.insert("CEYREK_YENI", {"Yeni Çeyrek", "", 5000.0, 5100.0});
    c.page.update_rates(moved);
    const qint64 sale_id = c.checkout();
    QVERIFY(sale_id > 0);
    const QList<QVariantList> lines =
        fx.db().rows("SELECT rate_value, line_total FROM sale_snapshot_lines WHERE sale_id = ? "
                     "ORDER BY line_no",
                     {sale_id});
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0][0].toDouble(), 2950.45);
    // At the moved sell rate of 3100 the piece would cost 36983.31, and the two coins 10200
    // instead of 9701.50, so repricing at checkout would show in both lines.
    QCOMPARE(lines[0][1].toDouble(), 35199.16);
    QCOMPARE(lines[1][0].toDouble(), 4850.75);
    QCOMPARE(lines[1][1].toDouble(), 9701.5);
    // The record stored beside them is the one of the moment, as the receipt's HAS line says.
    QCOMPARE(fx.raw_value("SELECT sell FROM sale_snapshot_rates WHERE sale_id = ? AND rate_key = "
                          "'HAS'",
                          {sale_id})
                 .toDouble(),
             3100.0);
}

// Makes the database refuse one insert and checks that the sale, its items, the snapshot and the
// stock change are undone together, while the counter stays ready for another try.
void TstReceipt::failed_snapshot_stores_no_sale() {
    PosFixture fx;
    POS_OPEN(fx);
    // The last write of the checkout is refused by the database itself.
    if (fx.db().mysql)
        fx.raw("CREATE TRIGGER refuse_rates BEFORE INSERT ON sale_snapshot_rates FOR EACH ROW "
               "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'snapshot refused'");
    else
        fx.raw("CREATE TRIGGER refuse_rates BEFORE INSERT ON sale_snapshot_rates "
               "BEGIN SELECT RAISE(ABORT, 'snapshot refused'); END");
    Counter c(fx);
    c.fill_cart();
    QSignalSpy done(&c.page, &POSWindow::transaction_completed);
    // The table was empty before, so 0 means that no sale was left behind.
    QCOMPARE(c.checkout(), 0);
    QCOMPARE(done.count(), 0);
    QCOMPARE(fx.count("sales"), 0);
    QCOMPARE(fx.count("sale_items"), 0);
    QCOMPARE(snapshot_rows(fx), 0);
    // The stock is part of the same transaction: taking the piece out must be undone along with
    // the sale.
    QCOMPARE(fx.stock_of(c.piece_id), 3);
    // The cart may be emptied only after a successful checkout; otherwise the cashier would have
    // to enter it all again.
    QCOMPARE(cart_rows(c.page), 2);
    // No checkout has succeeded on this page yet, so there is nothing the button could print.
    QVERIFY(!c.page.receipt_button()->isEnabled());
    QCOMPARE(fx.boxes.last().title, QStringLiteral("Hata"));
    QVERIFY2(fx.boxes.last().message.contains("snapshot refused"),
             qPrintable(fx.boxes.last().message));
}

// Sends a checkout through a proxy that drops the connection when COMMIT is due. By then the
// inserts have been accepted by the server, so this tests the transaction itself and not an early
// error.
void TstReceipt::connection_cut_at_commit_leaves_neither() {
    OPEN_MARIADB(fx);
    const qint64 id = fx.raw_exec("INSERT INTO products (shop_id, barcode, name, category, "
                                  "weight_gr, base_purity, labor_milyem, stock_quantity) VALUES "
                                  "(1, 'BLZ-1', 'Burma', 'Bilezik', 10, 0.916, 0.05, 4)")
                          .lastInsertId()
                          .toLongLong();
    FaultProxy proxy(quint16(QUrl(fx.url).port()));
    // Points the application's connection at the proxy. The session has to be fetched after this,
    // or its statements would not pass through the proxy.
    db_manager.init_db(testsupport::relay_url(fx.url, proxy.port()));
    Session& s = db_manager.get_session();

    queries::CheckoutLine line{id, "BLZ-1", "Burma", 1, 29501.0};
    queries::PriceSnapshot snapshot;
    snapshot.checkout.cashier = CASHIER;
    snapshot.rates = receipt_rates();
    SnapshotLine sl;
    sl.line_no = 1;
    sl.product_id = id;
    sl.name = "Burma";
    snapshot.lines << sl;

    // Armed just before the checkout, so that no COMMIT sent during the set-up can use up the cut.
    proxy.cut_at_statement("COMMIT", FaultProxy::Cut::BeforeSent);
    bool failed = false;
    try {
        queries::record_checkout(s, TransactionMode::Sale, 1, 29501.0, {line}, &snapshot);
    } catch (const DatabaseError&) {
        failed = true;
        // The session is still inside the broken transaction; the rollback ends it on the client's
        // side.
        s.rollback();
    }
    // Shows that the failure came from the cut. Without this check, an error in an earlier
    // statement would pass the case as well.
    QVERIFY(proxy.fired());
    QVERIFY(failed);
    // The server never saw the commit: the dropped connection's transaction is undone whole.
    QTRY_COMPARE_WITH_TIMEOUT(fx.scalar("SELECT COUNT(*) FROM sales").toInt(), 0,
                              testsupport::WAIT_MS);
    // No waiting from here on: these rows belong to the same transaction as the sale, so they are
    // gone when it is.
    QCOMPARE(fx.scalar("SELECT COUNT(*) FROM sale_items").toInt(), 0);
    QCOMPARE(fx.scalar("SELECT COUNT(*) FROM sale_snapshots").toInt(), 0);
    QCOMPARE(fx.scalar("SELECT COUNT(*) FROM sale_snapshot_lines").toInt(), 0);
    QCOMPARE(fx.scalar("SELECT COUNT(*) FROM sale_snapshot_rates").toInt(), 0);
    // Still the 4 pieces inserted above, not 3.
    QCOMPARE(fx.scalar("SELECT stock_quantity FROM products WHERE id = ?", {id}).toInt(), 4);
}

void TstReceipt::snapshot_tables_join_an_existing_database() {
    PosFixture fx;
    POS_OPEN(fx);
    // A shop database from before the snapshot: the five tables and a sale in them.
    for (const char* t : {"sale_snapshot_rates", "sale_snapshot_lines", "sale_snapshots"})
        fx.raw(QStringLiteral("DROP TABLE %1").arg(QLatin1String(t)));
    fx.raw("INSERT INTO sales (shop_id, transaction_type, date, total_amount_tl) "
           "VALUES (1, 'SALE', '2025-01-02 10:00:00', 150.5)");
    const qint64 old_sale = fx.raw_value("SELECT MAX(id) FROM sales").toLongLong();
    // Collects the definitions of the five older tables as text, from SHOW CREATE TABLE on MariaDB
    // (second column) and from sqlite_master on SQLite. The AUTO_INCREMENT counter is cut out
    // because it reflects the rows and not the structure.
    const auto definitions = [&] {
        QStringList out;
        for (const QString& t :
             QStringList{"products", "sales", "sale_items", "customers", "customer_transactions"})
            out << (fx.db().mysql
                        ? fx.db()
                              .rows(QStringLiteral("SHOW CREATE TABLE %1").arg(t))
                              .value(0)
                              .value(1)
                              .toString()
                              .remove(QRegularExpression(" AUTO_INCREMENT=\\d+"))
                        : fx.raw_value("SELECT sql FROM sqlite_master WHERE name = ?", {t})
                              .toString());
        return out;
    };
    // Taken before init_db, so that the comparison shows whether it altered a table that was
    // already there.
    const QStringList before = definitions();

    schema::init_db();

    QCOMPARE(definitions(), before);
    // Counting fails on a missing table, so this shows that the three tables were created, and
    // that they were created empty.
    QCOMPARE(snapshot_rows(fx), 0);
    QCOMPARE(fx.count("sales"), 1);
    // The older sale has no snapshot, so no receipt; a new checkout gets one.
    QVERIFY(!queries::load_receipt(fx.session(), old_sale));
    Counter c(fx);
    const qint64 sale_id = c.check_out_full_cart();
    // Compared with the older id because a refused checkout would return that one.
    QVERIFY(sale_id > old_sale);
    QVERIFY(queries::load_receipt(fx.session(), sale_id));
}

// The expected texts are written as the receipt prints them, with a comma for thousands. Grand
// totals are the sums of the rounded lines: 35,199.16 + 9,701.50 = 44,900.66 for the sale and
// 34,479.18 + 9,400.00 = 43,879.18 for the buy-back.
void TstReceipt::receipt_holds_stored_values_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("paper");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("title");
    // Per line: weight, purity, labour, rate, total; then the grand total and the HAS rate.
    QTest::addColumn<QStringList>("piece");
    // One value fewer than the piece: purity, labour, rate and total. The coin's weight is not
    // checked.
    QTest::addColumn<QStringList>("coin");
    QTest::addColumn<QString>("grand_total");
    QTest::addColumn<double>("stored_total");
    const QStringList sale_piece = {"12.35", "0.916", "0.050", "2,950.45", "35,199.16"};
    const QStringList sale_coin = {"0.916", "0.000", "4,850.75", "9,701.50"};
    const QStringList buy_piece = {"12.35", "0.916", "0.050", "2,890.10", "34,479.18"};
    const QStringList buy_coin = {"0.916", "0.000", "4,700.00", "9,400.00"};
    for (const char* b : {"sqlite", "mariadb"}) {
        QTest::addRow("%s: roll, sale", b)
            << b << int(Paper::Roll80) << "SALE"
            << "SATIŞ" << sale_piece << sale_coin << "44,900.66" << 44900.66;
        QTest::addRow("%s: A5, sale", b)
            << b << int(Paper::A5) << "SALE"
            << "SATIŞ" << sale_piece << sale_coin << "44,900.66" << 44900.66;
        QTest::addRow("%s: roll, buy-back", b)
            << b << int(Paper::Roll80) << "PURCHASE"
            << "ALIŞ / BOZMA" << buy_piece << buy_coin << "43,879.18" << 43879.18;
        QTest::addRow("%s: A5, buy-back", b)
            << b << int(Paper::A5) << "PURCHASE"
            << "ALIŞ / BOZMA" << buy_piece << buy_coin << "43,879.18" << 43879.18;
    }
}

// Compares the expected texts first with the database and then with the paper, so a failure tells
// whether the storing or the printing is wrong.
void TstReceipt::receipt_holds_stored_values() {
    QFETCH(QString, mode);
    OPEN_COUNTER_DB(clock, fx);
    Counter c(fx, mode);
    const qint64 sale_id = c.check_out_full_cart();
    QVERIFY(sale_id > 0);
    QFETCH(int, paper);
    QFETCH(QString, title);
    QFETCH(QStringList, piece);
    QFETCH(QStringList, coin);
    QFETCH(QString, grand_total);
    QFETCH(double, stored_total);
    // What the receipt must show is what the database holds.
    QCOMPARE(fx.raw_value("SELECT total_amount_tl FROM sales WHERE id = ?", {sale_id}).toDouble(),
             stored_total);
    const QList<QVariantList> stored =
        fx.db().rows("SELECT weight_gr, purity, labor_milyem, rate_value, line_total FROM "
                     "sale_snapshot_lines WHERE sale_id = ? ORDER BY line_no",
                     {sale_id});
    QCOMPARE(stored.size(), 2);
    // The commas are taken out before the conversion, as "35,199.16" would not parse as a number.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(stored[0][i].toDouble(), QString(piece[i]).remove(',').toDouble());
    // Shifted by one, because the coin's list has no weight while the query's first column is the
    // weight.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(stored[1][i + 1].toDouble(), QString(coin[i]).remove(',').toDouble());

    QTemporaryDir dir;
    const QString text = receipt_pdf(fx, sale_id, Paper(paper), dir.filePath("fis.pdf"));
    QVERIFY2(squeezed(text).contains(squeezed(SHOP)), qPrintable(text));
    QVERIFY(text.contains(title));
    QVERIFY(text.contains(CASHIER));
    QVERIFY(text.contains(QStringLiteral("20.12.2026")) || text.contains(QStringLiteral("Tarih")));
    QVERIFY(text.contains(QStringLiteral("BLZ-00012")));
    // Cuts out the text of one line, so that a value found there belongs to that line. The
    // numbered names serve as the boundaries.
    const QString first = between(text, "1. Burma Bilezik", "2. Yeni Çeyrek");
    const QString second = between(text, "2. Yeni Çeyrek", "GENEL TOPLAM");
    QVERIFY2(!first.isEmpty() && !second.isEmpty(), qPrintable(text));
    // The piece's HAS rate is the cart's one HAS line below the total, not repeated on the
    // line; the coin's own rate is on the coin's line.
    for (int i = 0; i < piece.size(); ++i)
        QVERIFY2(first.contains(piece[i]) == (i != 3), qPrintable(piece[i] + " in?\n" + first));
    for (const QString& v : coin)
        QVERIFY2(second.contains(v), qPrintable(v + " not in\n" + second));
    // The coin has its own rate, so the HAS rate must not turn up on its line either.
    QVERIFY2(!second.contains(piece[3]), qPrintable(second));
    const QString footer = between(text, "GENEL TOPLAM", {});
    QVERIFY2(footer.contains(grand_total + " TL"), qPrintable(footer));
    QCOMPARE(text.count(piece[3]), 1); // one HAS rate on the page: the one the cart used
    QVERIFY2(footer.contains(piece[3]), qPrintable(footer));
    // The label names the side as well: "Satış" before the sell rate for a sale, "Alış" before the
    // buy rate for a buy-back.
    QVERIFY2(words_in_order(footer, QStringLiteral("Has Altın ") +
                                        (mode == "SALE" ? "Satış " : "Alış ") + piece[3]),
             qPrintable(footer));
}

void TstReceipt::reprint_ignores_later_product_changes_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("change");
    add_backend_rows("renamed", [](QTestData& row) { row << QStringLiteral("rename"); });
    add_backend_rows("deleted", [](QTestData& row) { row << QStringLiteral("delete"); });
}

// Prints the same sale before and after its product is changed or removed. Equal text shows that a
// reprint takes its values from the snapshot and not from the product's row.
void TstReceipt::reprint_ignores_later_product_changes() {
    QFETCH(QString, change);
    OPEN_COUNTER_DB(clock, fx);
    Counter c(fx);
    const qint64 sale_id = c.check_out_full_cart();
    QTemporaryDir dir;
    const QString before = receipt_pdf(fx, sale_id, Paper::Roll80, dir.filePath("a.pdf"));
    // Two failed prints would give the same marker text and compare equal below; this makes sure
    // the first one is a real receipt.
    QVERIFY(before.contains("Burma Bilezik"));

    if (change == "rename") {
        // Changes the product's name, barcode, weight, purity and labour together, so reading any
        // of them from the product would alter the second print.
        fx.raw("UPDATE products SET name = 'Yeni Ad', barcode = 'X-1', weight_gr = 99, "
               "base_purity = 0.5, labor_milyem = 0.3 WHERE id = ?",
               {c.piece_id});
    } else {
        // Gone for good, as a repair by hand would leave it: past the foreign key.
        fx.raw(fx.db().mysql ? "SET FOREIGN_KEY_CHECKS = 0" : "PRAGMA foreign_keys = OFF");
        fx.raw("DELETE FROM products WHERE id = ?", {c.piece_id});
        // Confirms that the row is really gone. Had the foreign key blocked the delete, equal
        // receipts would prove nothing.
        QCOMPARE(fx.raw_value("SELECT COUNT(*) FROM products WHERE id = ?", {c.piece_id}).toInt(),
                 0);
    }
    // Written to a second file, so the text cannot be that of the first print.
    const QString after = receipt_pdf(fx, sale_id, Paper::Roll80, dir.filePath("b.pdf"));
    QCOMPARE(after, before);
}

void TstReceipt::layouts_fit_their_paper_data() {
    QTest::addColumn<int>("paper");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QSizeF>("page_mm"); // height 0: as long as the receipt
    QTest::addColumn<double>("margin_mm");
    // 0 stands for more than one page, where the exact number does not matter.
    QTest::addColumn<int>("pages");
    QTest::newRow("roll, one line") << int(Paper::Roll80) << 1 << QSizeF(80, 0) << 4.0 << 1;
    // The roll has no page breaks: 25 lines make the single page longer, not the receipt several
    // pages.
    QTest::newRow("roll, many lines") << int(Paper::Roll80) << 25 << QSizeF(80, 0) << 4.0 << 1;
    QTest::newRow("A5, one line") << int(Paper::A5) << 1 << QSizeF(148, 210) << 10.0 << 1;
    QTest::newRow("A5, many lines") << int(Paper::A5) << 25 << QSizeF(148, 210) << 10.0 << 0;
}

// Measures the finished PDF rather than the layout's own figures: page sizes, the left and right
// edge of each word, and whether the long texts are complete.
void TstReceipt::layouts_fit_their_paper() {
    QFETCH(int, paper);
    QFETCH(int, lines);
    QFETCH(QSizeF, page_mm);
    QFETCH(double, margin_mm);
    QFETCH(int, pages);
    const StoredReceipt receipt = wide_receipt(lines);
    QTemporaryDir dir;
    const QString path = dir.filePath("fis.pdf");
    QVERIFY(receipt_printer::write_receipt_pdf(receipt, Paper(paper), path));

    const PdfPages pdf = pdf_boxes(path);
    QVERIFY(!pdf.sizes.isEmpty());
    if (pages > 0)
        QCOMPARE(pdf.sizes.size(), pages);
    else
        QVERIFY2(pdf.sizes.size() > 1, "a long A5 receipt goes on to further sheets");
    for (const QSizeF& size : pdf.sizes) {
        // Sizes are in points. 80 mm are about 226.8 pt, and half a point of slack is under 0.2
        // mm.
        QVERIFY(qAbs(size.width() - mm_to_pt(page_mm.width())) < 0.5);
        if (page_mm.height() > 0) QVERIFY(qAbs(size.height() - mm_to_pt(page_mm.height())) < 0.5);
    }
    // No word runs into the margins: the printable width is all the text has.
    const double left = mm_to_pt(margin_mm) - 0.5;
    const double right = mm_to_pt(page_mm.width() - margin_mm) + 0.5;
    for (const Word& w : pdf.words)
        QVERIFY2(w.x_min >= left && w.x_max <= right,
                 qPrintable(QStringLiteral("\"%1\" at %2..%3 pt, printable %4..%5")
                                .arg(w.text)
                                .arg(w.x_min)
                                .arg(w.x_max)
                                .arg(left)
                                .arg(right)));
    // And every long text is all there, wrapped over as many lines as it takes.
    const QString reading = pdf_reading_text(path);
    const QString text = squeezed(reading);
    for (const SnapshotLine& l : receipt.lines) {
        QVERIFY2(words_in_order(reading, l.name), qPrintable(l.name));
        // Looked for in the squeezed text, because a 50-character barcode may be broken over
        // several lines.
        QVERIFY2(text.contains(l.barcode), qPrintable(l.barcode));
    }
    QVERIFY(text.contains(squeezed(receipt.snapshot.cashier)));
    QVERIFY(text.contains(QStringLiteral("9,999,999,999.99")));
    QVERIFY(text.contains(QStringLiteral("9,876,543.21")));
    // Weights are printed without a thousands separator, unlike the amounts above.
    QVERIFY(text.contains(QStringLiteral("1234.5678")));
    QVERIFY(text.contains(QStringLiteral("0.9165")));
}

// The limit is 60 seconds: at 60 the checkout goes through, at 61 the question comes. Rows that
// expect no question still answer "Hayır", so a question raised by mistake would stop the sale and
// fail the row.
void TstReceipt::stale_rates_question_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("age");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("stored");
    // New rates at 30 s: before the cart is filled, or after (the lines keep their old rates).
    QTest::addColumn<QString>("refresh");
    add_backend_rows("59 s", [](QTestData& r) { r << 59 << "Hayır" << false << true << ""; });
    add_backend_rows("60 s", [](QTestData& r) { r << 60 << "Hayır" << false << true << ""; });
    add_backend_rows("61 s, Hayır",
                     [](QTestData& r) { r << 61 << "Hayır" << true << false << ""; });
    add_backend_rows("61 s, Evet", [](QTestData& r) { r << 61 << "Evet" << true << true << ""; });
    add_backend_rows("10 min, Hayır",
                     [](QTestData& r) { r << 600 << "Hayır" << true << false << ""; });
    // The board's rates are 31 s old at the checkout, but the cart's prices rest on those of T0,
    // so the question is asked and gives 61 s.
    add_backend_rows("61 s, cart priced before new rates",
                     [](QTestData& r) { r << 61 << "Hayır" << true << false << "after cart"; });
    // The cart is filled after the refresh at 30 s, so its prices are 31 s old and nothing is
    // asked.
    add_backend_rows("61 s, cart priced from new rates",
                     [](QTestData& r) { r << 61 << "Hayır" << false << true << "before cart"; });
    // New rates that repeat the cart's: its prices are as current as they are.
    add_backend_rows("61 s, rates repeated after the cart", [](QTestData& r) {
        r << 61 << "Hayır" << false << true << "same after cart";
    });
}

// Plays the row on one time line: rates at T0, possibly a refresh at 30 s before or after the cart
// is filled, then the checkout at the row's age. Afterwards it checks the question and all that
// must follow from the answer.
void TstReceipt::stale_rates_question() {
    QFETCH(int, age);
    QFETCH(QString, answer);
    QFETCH(bool, asked);
    QFETCH(bool, stored);
    OPEN_COUNTER_DB(clock, fx);
    answer_questions_with(fx, answer);
    QFETCH(QString, refresh);
    Counter c(fx); // rates received at T0
    // Moved rates, or the same again.
    const auto new_rates = [&](bool moved) {
        // The clock has to move before the rates are handed over, as they count as received at the
        // time it shows then.
        clock.at = T0.addSecs(30);
        RatesRecord r = receipt_rates();
        if (moved) {
            r.insert("HAS", {"Has Altın", "", 2895.10, 2955.45});
            r.insert("CEYREK_YENI", {"Yeni Çeyrek", "", 4710.0, 4860.75});
        }
        c.page.update_rates(r);
    };
    if (refresh == "before cart") new_rates(true);
    c.fill_cart();
    if (refresh == "after cart") new_rates(true);
    if (refresh == "same after cart") new_rates(false);
    // Counted from T0 and not from the refresh: with an age of 61, rates renewed at 30 s are 31 s
    // old.
    clock.at = T0.addSecs(age);
    QSignalSpy done(&c.page, &POSWindow::transaction_completed);
    c.checkout();

    // Newer rates than the cart's: the question is about the cart's prices, not the board.
    const QString question =
        refresh == "after cart"
            ? QStringLiteral("Sepetteki fiyatlar %1 saniye önceki kurlarla hesaplandı; kurlar o "
                             "zamandan beri yenilendi. Bu fiyatlarla işlem yapılsın mı?")
                  .arg(age)
            : QStringLiteral("Kurlar %1 saniyedir güncellenmedi. Yine de işlem yapılsın mı?")
                  .arg(age);
    // The whole text is compared, so the number of seconds and the choice between the two wordings
    // are checked too.
    const bool was_asked = std::any_of(fx.boxes.cbegin(), fx.boxes.cend(),
                                       [&](const ShownBox& b) { return b.message == question; });
    QCOMPARE(was_asked, asked);
    // Catches a stale-rate question with the wrong age or the other wording, which the search
    // above would merely report as not asked.
    for (const ShownBox& b : fx.boxes)
        QVERIFY2(b.message == question ||
                     (!b.message.startsWith("Kurlar") && !b.message.startsWith("Sepetteki")),
                 qPrintable(b.message));
    QCOMPARE(fx.count("sales"), stored ? 1 : 0);
    // The snapshot goes with the sale: there when the sale is stored, absent when it was declined.
    QCOMPARE(snapshot_rows(fx) > 0, stored);
    QCOMPARE(done.count(), stored ? 1 : 0);
    QCOMPARE(cart_rows(c.page), stored ? 0 : 2); // "Hayır" keeps the cart
    // One of the 3 pieces leaves the stock when the sale is stored.
    QCOMPARE(fx.stock_of(c.piece_id), stored ? 2 : 3);
}

void TstReceipt::receipt_button_prints_last_checkout_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QSizeF>("page_mm"); // the paper chosen in the print dialog
    QTest::addColumn<double>("printed_width_mm");
    add_backend_rows("80 mm roll", [](QTestData& r) { r << QSizeF(80, 297) << 80.0; });
    add_backend_rows("A5", [](QTestData& r) { r << QSizeF(148, 210) << 148.0; });
    // A4 is not one of the receipt's papers; the page comes out 148 mm wide, as for A5.
    add_backend_rows("A4 gets A5", [](QTestData& r) { r << QSizeF(210, 297) << 148.0; });
}

// Makes two checkouts with different carts and prints once, so the receipt's number and contents
// tell which of them the button took.
void TstReceipt::receipt_button_prints_last_checkout() {
    QFETCH(QSizeF, page_mm);
    QFETCH(double, printed_width_mm);
    OPEN_COUNTER_DB(clock, fx);
    Counter c(fx);
    QPushButton* button = c.page.receipt_button();
    QCOMPARE(button->text(), QStringLiteral("🧾 FİŞ YAZDIR"));
    QVERIFY(!button->isEnabled());

    QTemporaryDir dir;
    QStringList dialogs;
    const QString path = dir.filePath(QStringLiteral("fis.pdf"));
    // Stands in for the print dialog: it sends the output to a PDF file, sets the row's paper and
    // returns true, as if the user had accepted.
    PrintDialogs::set_answerer([&](QPrinter& printer, const QString& title) {
        dialogs << title;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setPageSize(QPageSize(page_mm, QPageSize::Millimeter));
        return true;
    });
    // The answerer refers to locals of this case. The guard is declared after them, so it removes
    // the answerer before they are destroyed, also when a check fails and returns early.
    const auto forget = qScopeGuard([] { PrintDialogs::clear_answerer(); });
    c.fill_cart();
    const qint64 first = c.checkout();
    QVERIFY(button->isEnabled());
    // A second checkout: the button prints the latest one.
    scan(c.page, "BLZ-00012");
    const qint64 second = c.checkout();
    // A refused second checkout would return the first id again, and the checks below would then
    // look at the wrong sale.
    QVERIFY(second > first);
    // Counted before the click, so that boxes shown during the checkouts do not matter.
    const int boxes = fx.boxes.size();
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(dialogs, QStringList{QStringLiteral("Fiş Yazdır")});
    QCOMPARE(fx.boxes.size(), boxes); // no error box
    const PdfPages pdf = pdf_boxes(path);
    QCOMPARE(pdf.sizes.size(), 1);
    QVERIFY2(qAbs(pdf.sizes[0].width() - mm_to_pt(printed_width_mm)) < 0.5,
             qPrintable(QString::number(pdf.sizes[0].width())));
    const QString text = pdf_text(path);
    // Searched between the two labels only, because a short sale number could also occur among the
    // digits of a price or a date.
    QVERIFY2(between(text, "Fiş No", "Tarih").contains(QString::number(second)), qPrintable(text));
    QVERIFY(text.contains("Burma Bilezik"));
    QVERIFY2(!text.contains("Yeni Çeyrek"), "the coin was in the first checkout only");

    // Kept for looking at by hand: VELMORA_KEEP_RECEIPTS=<folder>.
    const QString keep = qEnvironmentVariable("VELMORA_KEEP_RECEIPTS");
    // Limited to the 80 mm row, so the files are written once per backend. The first sale is used
    // because it has both kinds of lines.
    if (!keep.isEmpty() && page_mm.width() < 100) {
        const StoredReceipt r = *queries::load_receipt(fx.session(), first);
        QVERIFY(receipt_printer::write_receipt_pdf(
            r, Paper::Roll80, keep + QStringLiteral("/fis-rulo-%1.pdf").arg(fx.db().backend)));
        QVERIFY(receipt_printer::write_receipt_pdf(
            r, Paper::A5, keep + QStringLiteral("/fis-a5-%1.pdf").arg(fx.db().backend)));
    }
}

void TstReceipt::print_dialog_cancelled_prints_nothing() {
    OPEN_COUNTER_DB(clock, fx);
    Counter c(fx);
    int asked = 0;
    PrintDialogs::set_answerer([&](QPrinter&, const QString&) {
        ++asked;
        // False means that the dialog was cancelled.
        return false;
    });
    const auto forget = qScopeGuard([] { PrintDialogs::clear_answerer(); });
    QTest::mouseClick(c.page.receipt_button(), Qt::LeftButton); // disabled: nothing to print
    QCOMPARE(asked, 0);
    c.fill_cart();
    c.checkout();
    const int boxes = fx.boxes.size();
    QTest::mouseClick(c.page.receipt_button(), Qt::LeftButton);
    QCOMPARE(asked, 1);
    // Cancelling is not an error, so no box may appear.
    QCOMPARE(fx.boxes.size(), boxes);
    QVERIFY(c.page.receipt_button()->isEnabled()); // may be printed later
}

// Feeds the board by hand and moves the clock between updates. An empty record stands for a failed
// fetch: it must not change the time shown, only mark it as old.
void TstReceipt::rate_board_shows_rate_age() {
    TestClock clock;
    RateBoard board(QStringLiteral("http://127.0.0.1:1/api")); // never started: fetches nothing
    QLabel* age = board.lbl_updated();
    // isHidden() is asked rather than isVisible(), since the board itself is never shown and its
    // labels would not count as visible in any case.
    QVERIFY(age->isHidden());
    board.on_rates_updated(RatesRecord()); // no rates yet: no time to show
    QVERIFY(age->isHidden());

    board.on_rates_updated(receipt_rates());
    QCOMPARE(age->text(), QStringLiteral("Son güncelleme: 14:03:05"));
    QVERIFY(!age->isHidden());
    QVERIFY(!age->styleSheet().contains("red"));

    clock.at = T0.addSecs(5);
    // Five seconds later the update brings nothing. The label stays at 14:03:05, the time of the
    // last real rates, and turns red while the loading label appears.
    board.on_rates_updated(RatesRecord());
    QVERIFY(!board.lbl_loading()->isHidden());
    QCOMPARE(age->text(), QStringLiteral("Son güncelleme: 14:03:05"));
    QVERIFY(age->styleSheet().contains("color: red"));

    clock.at = T0.addSecs(12);
    // Real rates again: the time moves on to 14:03:17 and the red goes away.
    board.on_rates_updated(receipt_rates());
    QCOMPARE(age->text(), QStringLiteral("Son güncelleme: 14:03:17"));
    QVERIFY(!age->styleSheet().contains("red"));
}

void TstReceipt::reports_page_prints_a_chosen_sale_again_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("mode");
    add_backend_rows("sales details", [](QTestData& r) { r << QStringLiteral("SALE"); });
    add_backend_rows("purchase details", [](QTestData& r) { r << QStringLiteral("PURCHASE"); });
}

// Puts two sales on one day, a checkout with a snapshot and an older sale without, then reprints
// from the report's table. The first must give its receipt, the second a message and no print
// dialog.
void TstReceipt::reports_page_prints_a_chosen_sale_again() {
    QFETCH(QString, mode);
    OPEN_COUNTER_DB(clock, fx);
    const bool sales = mode == "SALE";
    Counter c(fx, mode);
    const qint64 sale_id = c.check_out_full_cart();
    QVERIFY(sale_id > 0);
    // The reports page's day is the day the checkout was stored on, whenever the case runs.
    const QDate day = QDate::fromString(
        fx.raw_value("SELECT date FROM sales WHERE id = ?", {sale_id}).toString().left(10),
        Qt::ISODate);
    QVERIFY(day.isValid());
    // The reports page has a clock of its own, separate from the one TestClock sets. The end of
    // the day lies after both sales.
    ReportsWindow::set_clock([day] { return QDateTime(day, QTime(23, 59, 59)); });
    const auto real_clock = qScopeGuard([] { ReportsWindow::set_clock({}); });
    // An older sale of that day, stored before checkouts kept their snapshot.
    const QString old_date = QDateTime(day, QTime(0, 0, 5)).toString("yyyy-MM-dd HH:mm:ss");
    fx.raw(
        "INSERT INTO sales (shop_id, transaction_type, date, total_amount_tl) VALUES (1, ?, ?, 10)",
        {mode, old_date});
    const qint64 old_sale = fx.raw_value("SELECT MAX(id) FROM sales").toLongLong();
    // Its item with the sale's type and date, as every writer (and the upgrade) gives them.
    fx.raw("INSERT INTO sale_items (shop_id, sale_id, product_id, snapshot_price_per_unit, "
           "profit_per_unit, quantity, transaction_type, date) VALUES (1, ?, ?, 10, 0, 1, ?, ?)",
           {old_sale, c.piece_id, mode, old_date});

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tekrar.pdf"));
    int dialogs = 0;
    PrintDialogs::set_answerer([&](QPrinter& printer, const QString&) {
        ++dialogs;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setPageSize(QPageSize(QSizeF(80, 297), QPageSize::Millimeter));
        return true;
    });
    const auto forget = qScopeGuard([] { PrintDialogs::clear_answerer(); });

    ReportsWindow page(fx.session(), 1);
    page.resize(1366, 768);
    page.show();
    // Set up before the tab is chosen, so that the first report is counted too.
    QSignalSpy applied(&page, &ReportsWindow::report_applied);
    page.tabs()->setCurrentIndex(sales ? 0 : 1);
    QTableView* table = sales ? page.table_sales() : page.table_purchases();
    QPushButton* button = page.reprint_button(sales);
    // The report has one row per item: the checkout's two items in rows 0 and 1, and the older
    // sale from 00:00:05 in row 2.
    QTRY_COMPARE_WITH_TIMEOUT(table->model()->rowCount(), 3, testsupport::WAIT_MS); // newest first
    QVERIFY(!button->isEnabled());

    // Selects a row as a user would. The click goes to the viewport, where a table view takes its
    // mouse events, and needs the page shown and large enough for the cell to have a place in it.
    const auto choose = [&](int row) {
        const QRect cell = table->visualRect(table->model()->index(row, 0));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    };
    choose(0);
    QVERIFY(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(dialogs, 1);
    const QString text = pdf_text(path);
    QVERIFY2(between(text, "Fiş No", "Tarih").contains(QString::number(sale_id)), qPrintable(text));
    QVERIFY(text.contains("Burma Bilezik") && text.contains("Yeni Çeyrek"));
    QVERIFY(text.contains(layout_title(mode)));

    const int boxes = fx.boxes.size();
    // The older sale can be chosen like the others; that it has no receipt comes out when the
    // button is pressed.
    choose(2);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(dialogs, 1); // nothing to print: no dialog
    QCOMPARE(fx.boxes.size(), boxes + 1);
    QCOMPARE(fx.boxes.last().message, QStringLiteral("Bu işlemin fişi bulunamadı."));

    // A new report drops the choice.
    page.load_data();
    // The report is applied some time after load_data() returns. The spy already holds the report
    // that filled the table, so the new one brings it to two.
    QTRY_VERIFY_WITH_TIMEOUT(applied.size() >= 2, testsupport::WAIT_MS);
    QVERIFY(!button->isEnabled());
}

// Supplies main() with the application object that the widgets need. The moc file is included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TstReceipt)
#include "tst_receipt.moc"
