// The change notice: what a commit announces and when, on SQLite and MariaDB, and how the
// pages that show the changed tables follow it (hidden ones only when shown again).
#include "test_support.h"
#include "admin_user.h"
#include "closed_port.h"
#include "database/change_notice.h"
#include "database/customer_queries.h"
#include "database_fixture.h"
#include "models/customer.h"
#include "ui/custom_message_box.h"
#include "ui/customer_list_model.h"
#include "ui/customer_window.h"
#include "ui/main_window.h"
#include "ui/page_refresh.h"
#include "ui/reports_window.h"
#include "ui/stock_models.h"
#include "ui/stock_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QThread>
#include <QtTest>
#include <memory>

namespace {

// Every notice the notifier sends, with the thread it arrived on.
struct Notices {
    // One received signal; thread is the one on which the receiving lambda ran.
    struct Notice {
        QStringList tables;
        int shop_id;
        QThread* thread;
    };
    QList<Notice> got;
    // Kept for the destructor. The lambda points at this object, so the connection must end with
    // it.
    QMetaObject::Connection connection;

    Notices() {
        // Whatever the fixture's set-up wrote is not part of the case.
        QCoreApplication::sendPostedEvents();
        // No receiver object is given, so Qt calls the lambda directly on the thread that emits
        // the signal. The recorded thread is thus the one the notifier emits on.
        connection = QObject::connect(&ChangeNotifier::instance(), &ChangeNotifier::changed,
                                      [this](const QStringList& tables, int shop_id) {
                                          got.append({tables, shop_id, QThread::currentThread()});
                                      });
    }
    ~Notices() { QObject::disconnect(connection); }

    // Delivers every notice queued so far.
    QList<Notice>& delivered() {
        // Hands out what is already posted to this thread and does not wait for more. A notice
        // another thread may still post needs a QTRY wait instead. The list is never emptied, so
        // earlier notices stay at its front.
        QCoreApplication::sendPostedEvents();
        return got;
    }
};

// Eight placeholders in the order of product_values(); a column added to one has to be added to
// the other at the same place.
QString insert_product_sql() {
    return QStringLiteral("INSERT INTO products (shop_id, barcode, name, category, weight_gr, "
                          "base_purity, labor_milyem, stock_quantity) VALUES (?, ?, ?, ?, ?, ?, "
                          "?, ?)");
}

QVariantList product_values(const QString& barcode, int stock = 1) {
    // The first value is the shop, always 1, which is also the shop the pages of these cases are
    // built for.
    return {1,    barcode, QStringLiteral("Burma Bilezik"), QStringLiteral("Bilezik"), 10.0, 0.916,
            0.12, stock};
}

// One transaction with one insert, so each call is one commit and owes one notice for products. It
// takes the session as an argument and so serves worker threads as well.
void add_product_committed(Session& s, const QString& barcode) {
    Transaction t(s);
    s.exec(insert_product_sql(), product_values(barcode));
    t.commit();
}

// The page's own list reloads: the pieces model is reset once by each.
int stock_loads(const QSignalSpy& resets) {
    // Cast because the spy's count need not be an int, while QCOMPARE wants both sides of one
    // type.
    return int(resets.count());
}

// Shows the page as a 1366 x 768 counter screen shows it; true once it is on screen.
bool show_on_counter_screen(QWidget& page) {
    page.resize(1366, 768);
    page.show();
    return QTest::qWaitForWindowExposed(&page);
}

// Looks through the rows the model has loaded, not the database, so it tells what the page would
// show.
bool model_has_barcode(const StockPiecesModel* model, const QString& barcode) {
    for (const Product& p : model->rows())
        if (p.barcode == barcode) return true;
    return false;
}

} // namespace

// Follows a change from the SQL text to the page. First the table name is read from a statement,
// then commits, rollbacks, failures and single writes are checked for the notice they send, then
// PageRefresh is tried on plain widgets, and at last on the real pages. Notices are queued, so the
// cases write, let posted events run and only then compare. They also empty the queue before they
// start counting, or a notice left from set-up would be taken for their own.
class TstChangeNotice : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void written_table_data();
    void written_table();

    void commit_notifies_once_data();
    void commit_notifies_once();
    void rollback_notifies_none_data() { VELMORA_BACKEND_ROWS(); }
    void rollback_notifies_none();
    void failed_commit_notifies_none_data() { VELMORA_BACKEND_ROWS(); }
    void failed_commit_notifies_none();
    void autocommit_write_notifies_data() { VELMORA_BACKEND_ROWS(); }
    void autocommit_write_notifies();
    void worker_commit_arrives_on_ui_thread_data() { VELMORA_BACKEND_ROWS(); }
    void worker_commit_arrives_on_ui_thread();

    void each_subscriber_reloads_once_data() { VELMORA_BACKEND_ROWS(); }
    void each_subscriber_reloads_once();
    void pages_follow_their_tables_data();
    void pages_follow_their_tables();
    void hidden_stock_page_reads_nothing_until_shown_data() { VELMORA_BACKEND_ROWS(); }
    void hidden_stock_page_reads_nothing_until_shown();
    void shown_stock_page_reloads_once_per_burst_data() { VELMORA_BACKEND_ROWS(); }
    void shown_stock_page_reloads_once_per_burst();
    void shown_customer_page_lists_new_customer_data() { VELMORA_BACKEND_ROWS(); }
    void shown_customer_page_lists_new_customer();
    void sale_on_counter_thread_marks_hidden_pages_stale_data() { VELMORA_BACKEND_ROWS(); }
    void sale_on_counter_thread_marks_hidden_pages_stale();
    void navigation_to_stale_page_loads_it_once_data() { VELMORA_BACKEND_ROWS(); }
    void navigation_to_stale_page_loads_it_once();
};

void TstChangeNotice::initTestCase() {
    // The pages' boxes (none expected) must not wait for a click.
    CustomMessageBox::set_answerer(
        [](CustomMessageBox& box) -> std::optional<QString> { return box.buttons().value(0); });
}

// The expected name is in lower case, without quotes or schema. An empty name means that the
// statement is not one to announce.
void TstChangeNotice::written_table_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("table");
    QTest::newRow("insert") << "INSERT INTO products (a) VALUES (?)"
                            << "products";
    QTest::newRow("insert lower case, blanks") << "\n  insert into sales(a) values (1)"
                                               << "sales";
    // Backquotes go and the case is folded, so `Sale_Items` gives the same name the pages
    // register.
    QTest::newRow("insert quoted, mixed case") << "INSERT INTO `Sale_Items` VALUES (1)"
                                               << "sale_items";
    QTest::newRow("insert ignore") << "INSERT IGNORE INTO customers (a) VALUES (1)"
                                   << "customers";
    // The words between the verb and INTO have to be skipped, or OR or REPLACE could be taken for
    // the table.
    QTest::newRow("insert or replace") << "INSERT OR REPLACE INTO customer_search_keys VALUES (1)"
                                       << "customer_search_keys";
    QTest::newRow("replace") << "REPLACE INTO customer_search_keys (a) VALUES (?)"
                             << "customer_search_keys";
    // The table written is the one after INTO; products is only read here and must not be named.
    QTest::newRow("insert select") << "INSERT INTO sale_items (a) SELECT a FROM products"
                                   << "sale_items";
    QTest::newRow("update") << "UPDATE products SET stock_quantity = stock_quantity - ?"
                            << "products";
    QTest::newRow("update low priority") << "UPDATE LOW_PRIORITY customers SET phone = ?"
                                         << "customers";
    // With a schema in front the part after the dot counts: shop.products gives products.
    QTest::newRow("update schema") << "UPDATE shop.products SET a = 1"
                                   << "products";
    QTest::newRow("update quoted schema") << "UPDATE `shop`.`products` SET a = 1"
                                          << "products";
    QTest::newRow("update double quotes") << "UPDATE \"customers\" SET a = 1"
                                          << "customers";
    QTest::newRow("delete") << "DELETE FROM customer_transactions WHERE customer_id = ?"
                            << "customer_transactions";
    QTest::newRow("delete quick") << "DELETE QUICK FROM products WHERE id = ?"
                                  << "products";
    // Both comment forms stand before the verb and have to be passed over, the second up to its
    // line end.
    QTest::newRow("comments first") << "/* fix */ -- one\nUPDATE sales SET a = 1"
                                    << "sales";
    QTest::newRow("select") << "SELECT * FROM products"
                            << "";
    // The word UPDATE occurs, but the statement begins with SELECT and is a read.
    QTest::newRow("select for update") << "SELECT id FROM products FOR UPDATE"
                                       << "";
    // Changing the schema is not announced, even though a table is named.
    QTest::newRow("create") << "CREATE TABLE IF NOT EXISTS products (id INT)"
                            << "";
    QTest::newRow("create index") << "CREATE INDEX ix ON products (id)"
                                  << "";
    QTest::newRow("commit") << "COMMIT"
                            << "";
    QTest::newRow("pragma") << "PRAGMA foreign_keys=ON"
                            << "";
    QTest::newRow("empty") << ""
                           << "";
    // A verb with nothing behind it must end in an empty name, not in a read past the end of the
    // text.
    QTest::newRow("verb only") << "DELETE"
                               << "";
    // Without the closing quote the name has no certain end, so none is given.
    QTest::newRow("unclosed quote") << "UPDATE `products SET a = 1"
                                    << "";
}

void TstChangeNotice::written_table() {
    QFETCH(QString, sql);
    QFETCH(QString, table);
    QCOMPARE(ChangeNotifier::written_table(sql), table);
}

void TstChangeNotice::commit_notifies_once_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QStringList>("tables");
    // No row has the id -1 here, so the writes change nothing. The notice depends on which tables
    // the statements name, not on the number of rows changed.
    const QString stock = QStringLiteral("UPDATE products SET stock_quantity = 2 WHERE id = -1");
    const QString sale = QStringLiteral("UPDATE sales SET shop_id = shop_id WHERE id = -1");
    const QString item = QStringLiteral("DELETE FROM sale_items WHERE id = -1");
    const QString read = QStringLiteral("SELECT COUNT(*) FROM customers");
    for (const QString& backend : {QStringLiteral("sqlite"), QStringLiteral("mariadb")}) {
        const QByteArray b = backend.toLatin1();
        QTest::newRow(b + " one table") << backend << QStringList{stock} << QStringList{"products"};
        // The same table written twice is named once.
        QTest::newRow(b + " one table twice")
            << backend << QStringList{stock, stock} << QStringList{"products"};
        // The statements run as sale_items, customers (read), products, sales. The expected list
        // is in alphabetical order and leaves out customers, which was only read.
        QTest::newRow(b + " three tables and a read")
            << backend << QStringList{item, read, stock, sale}
            << QStringList{"products", "sale_items", "sales"};
        QTest::newRow(b + " reads only") << backend << QStringList{read} << QStringList{};
    }
}

void TstChangeNotice::commit_notifies_once() {
    QFETCH(QStringList, statements);
    QFETCH(QStringList, tables);
    OPEN_BACKEND(fx);
    // A shop number other than the 1 used in the rows, so the notice must take it from db_manager.
    db_manager.set_shop_id(7);
    Notices notices;
    Session& s = db_manager.get_session();
    {
        Transaction t(s);
        // A commit has to gather the tables of all its statements, so they run in one transaction.
        for (const QString& sql : statements)
            s.exec(sql);
        // Nothing is announced while the transaction is open.
        QVERIFY(notices.delivered().isEmpty());
        t.commit();
    }
    // Queued even on the committing thread.
    QVERIFY(notices.got.isEmpty());
    const auto& got = notices.delivered();
    // A transaction that only read sends no notice at all, not one with an empty table list.
    if (tables.isEmpty()) {
        QVERIFY(got.isEmpty());
        return;
    }
    QCOMPARE(got.size(), 1);
    QCOMPARE(got[0].tables, tables);
    QCOMPARE(got[0].shop_id, 7);
}

// Covers both ways out: the destructor of an open transaction, and an explicit rollback after a
// failed statement. The last part checks that neither leaves table names behind for the next
// commit.
void TstChangeNotice::rollback_notifies_none() {
    OPEN_BACKEND(fx);
    Notices notices;
    Session& s = db_manager.get_session();
    {
        Transaction t(s);
        s.exec(insert_product_sql(), product_values(QStringLiteral("RB-1")));
        // Left without commit: rolled back.
    }
    {
        Transaction t(s);
        // A valid write comes before the failing one, so there is a table name that the rollback
        // has to drop.
        s.exec(QStringLiteral("UPDATE customers SET phone = ? WHERE id = -1"), {"0555"});
        QVERIFY_THROWS_EXCEPTION(DatabaseError, s.exec(QStringLiteral("UPDATE no_such_table "
                                                                      "SET a = 1")));
        s.rollback();
    }
    QVERIFY(notices.delivered().isEmpty());
    // The insert of the first block must be gone from the table too, not just from the notices.
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM products")).toInt(), 0);
    // The next commit names only what it wrote itself.
    {
        Transaction t(s);
        // Had products or customers survived the rollbacks, they would be listed beside sales.
        s.exec(QStringLiteral("DELETE FROM sales WHERE id = -1"));
        t.commit();
    }
    const auto& got = notices.delivered();
    QCOMPARE(got.size(), 1);
    QCOMPARE(got[0].tables, QStringList{"sales"});
}

void TstChangeNotice::failed_commit_notifies_none() {
    OPEN_BACKEND(fx);
    Session& s = db_manager.get_session();
    // The commit itself has to fail, not a statement before it, and each backend needs its own way
    // to bring that about.
    if (fx.mysql) {
        // The server drops the connection before the commit reaches it.
        Transaction t(s);
        s.exec(insert_product_sql(), product_values(QStringLiteral("FC-1")));
        // Asked on the session's own connection, since the number is needed to end exactly that
        // one from outside.
        QSqlQuery id = s.exec(QStringLiteral("SELECT CONNECTION_ID()"));
        QVERIFY(id.next());
        const qint64 connection_id = id.value(0).toLongLong();
        // Lets go of the finished result, so no open query stays on the connection while it is
        // ended and the commit is tried.
        id = QSqlQuery();
        Notices notices;
        // Sent over the fixture's connection, because the session's own is the one being ended.
        fx.raw_exec(QStringLiteral("KILL %1").arg(connection_id));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, t.commit());
        QVERIFY(!s.in_transaction());
        QVERIFY(notices.delivered().isEmpty());
    } else {
        // A deferred key is checked by the commit itself.
        fx.raw_exec(QStringLiteral("CREATE TABLE parent (id INTEGER PRIMARY KEY)"));
        // With the check deferred, the insert of a child for the missing parent 99 succeeds and
        // the commit fails.
        fx.raw_exec(QStringLiteral("CREATE TABLE child (id INTEGER, parent_id INTEGER "
                                   "REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED)"));
        Notices notices;
        Transaction t(s);
        // Gives the commit a table to announce; without it, silence would prove little.
        s.exec(QStringLiteral("UPDATE products SET stock_quantity = 1 WHERE id = -1"));
        s.exec(QStringLiteral("INSERT INTO child (id, parent_id) VALUES (1, 99)"));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, t.commit());
        // SQLite leaves the transaction open when a deferred key fails at commit, so the session
        // has to end it itself. The count of 0 in child shows that the rows were rolled back.
        QVERIFY(!s.in_transaction());
        QVERIFY(notices.delivered().isEmpty());
        QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM child")).toInt(), 0);
    }
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM products")).toInt(), 0);
    // The session works on, and its next commit is announced.
    Notices after;
    // Run on the same session: after the failure it must be able to begin, write and commit again,
    // and the notice must not name tables from the failed try.
    add_product_committed(s, QStringLiteral("FC-2"));
    QCOMPARE(after.delivered().size(), 1);
    QCOMPARE(after.got[0].tables, QStringList{"products"});
}

// Without a Transaction each statement commits by itself, so a successful write owes a notice at
// once, while a read or a refused write owes none.
void TstChangeNotice::autocommit_write_notifies() {
    OPEN_BACKEND(fx);
    db_manager.set_shop_id(3);
    Notices notices;
    Session& s = db_manager.get_session();
    // The case means nothing inside an open transaction, so that is ruled out first.
    QVERIFY(!s.in_transaction());
    s.exec(QStringLiteral("SELECT COUNT(*) FROM products"));
    QVERIFY(notices.delivered().isEmpty());
    // A write the server refuses announces nothing.
    QVERIFY_THROWS_EXCEPTION(DatabaseError,
                             s.exec(QStringLiteral("INSERT INTO products (no_such_column) "
                                                   "VALUES (1)")));
    QVERIFY(notices.delivered().isEmpty());
    s.exec(insert_product_sql(), product_values(QStringLiteral("AC-1")));
    // Committed by itself: another connection sees it before the notice is delivered.
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM products")).toInt(), 1);
    const auto& got = notices.delivered();
    QCOMPARE(got.size(), 1);
    QCOMPARE(got[0].tables, QStringList{"products"});
    QCOMPARE(got[0].shop_id, 3);
}

// The commit happens on a worker thread, but pages may only be touched on the UI thread, so the
// notice has to change threads on its way.
void TstChangeNotice::worker_commit_arrives_on_ui_thread() {
    OPEN_BACKEND(fx);
    db_manager.set_shop_id(5);
    Notices notices;
    // An error on the worker comes back as text, because an exception cannot cross to this thread
    // by itself.
    const QString failure = DbFixture::run_in_thread([](Session& s) {
        Transaction t(s);
        s.exec(QStringLiteral("UPDATE customer_transactions SET shop_id = shop_id WHERE id = -1"));
        t.commit();
    });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // Waits with the event loop running, as the notice has to reach this thread first.
    QTRY_COMPARE_WITH_TIMEOUT(notices.got.size(), 1, testsupport::WAIT_MS);
    QCOMPARE(notices.got[0].thread, qApp->thread());
    QCOMPARE(notices.got[0].tables, QStringList{"customer_transactions"});
    // The shop set on this thread has to be the one named for a commit made on the worker.
    QCOMPARE(notices.got[0].shop_id, 5);
}

void TstChangeNotice::each_subscriber_reloads_once() {
    OPEN_BACKEND(fx);
    // The three widgets are its children: it deletes them, and they become visible with it.
    QWidget window;
    auto* shows_stock = new QWidget(&window);
    auto* shows_sales = new QWidget(&window);
    auto* shows_customers = new QWidget(&window);
    int stock_reloads = 0;
    int sales_reloads = 0;
    int customer_reloads = 0;
    PageRefresh::watch(shows_stock, {"products"}, [&] { ++stock_reloads; });
    // Watches both tables the transaction writes. The two names arrive in one notice and must lead
    // to one reload, not two.
    PageRefresh::watch(shows_sales, {"products", "sales"}, [&] { ++sales_reloads; });
    PageRefresh::watch(shows_customers, {"customers"}, [&] { ++customer_reloads; });
    window.show();
    // The widgets have to be on screen, since a hidden one is only marked stale and would not
    // reload.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    Session& s = db_manager.get_session();
    {
        Transaction t(s);
        s.exec(insert_product_sql(), product_values(QStringLiteral("ES-1")));
        s.exec(QStringLiteral("UPDATE sales SET shop_id = shop_id WHERE id = -1"));
        t.commit();
    }
    // Waits for the first reload of each. The posted events are then run once more, so a surplus
    // reload would be counted before the comparison with 1.
    QTRY_VERIFY_WITH_TIMEOUT(stock_reloads > 0 && sales_reloads > 0, testsupport::WAIT_MS);
    QCoreApplication::sendPostedEvents();
    QVERIFY(!PageRefresh::of(shows_stock)->reload_pending());
    QVERIFY(!PageRefresh::of(shows_sales)->reload_pending());
    QCOMPARE(stock_reloads, 1);
    QCOMPARE(sales_reloads, 1);
    QCOMPARE(customer_reloads, 0);
    // A page whose tables were not written must neither reload nor be marked for later.
    QVERIFY(!PageRefresh::of(shows_customers)->is_stale());
}

void TstChangeNotice::pages_follow_their_tables_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("stale");
    // Which page follows which table; false rows guard against needless reloads. Ten pairs on two
    // backends give twenty cases.
    const QList<std::tuple<const char*, const char*, bool>> rows = {
        {"stock", "products", true},
        {"stock", "sales", false},
        {"stock", "customers", false},
        {"reports", "sales", true},
        {"reports", "sale_items", true},
        {"reports", "products", true},
        {"reports", "customer_transactions", false},
        {"customers", "customers", true},
        {"customers", "customer_transactions", true},
        {"customers", "products", false},
    };
    for (const QString& backend : {QStringLiteral("sqlite"), QStringLiteral("mariadb")})
        for (const auto& [page, table, stale] : rows)
            QTest::addRow("%s %s %s", qPrintable(backend), page, table)
                << backend << QString::fromLatin1(page) << QString::fromLatin1(table) << stale;
}

void TstChangeNotice::pages_follow_their_tables() {
    QFETCH(QString, page);
    QFETCH(QString, table);
    QFETCH(bool, stale);
    OPEN_BACKEND(fx);
    Session& s = db_manager.get_session();
    // Built and never shown, as the main window builds the pages it does not show.
    std::unique_ptr<QWidget> widget;
    if (page == QLatin1String("stock"))
        widget = std::make_unique<StockWindow>(s, 1);
    else if (page == QLatin1String("reports"))
        widget = std::make_unique<ReportsWindow>(s, 1);
    else
        widget = std::make_unique<CustomerWindow>(s, 1);
    PageRefresh* refresh = PageRefresh::of(widget.get());
    QVERIFY(refresh);
    // Notices from the fixture's set-up are let through first. The check after it then makes sure
    // the page does not start out stale, which would hide the effect of the write.
    QCoreApplication::sendPostedEvents();
    QVERIFY(!refresh->is_stale());
    {
        Transaction t(s);
        // The table name is put into the text because SQL placeholders stand for values, not for
        // names. The write matches no row but still counts as a write to that table.
        s.exec(QStringLiteral("UPDATE %1 SET shop_id = shop_id WHERE id = -1").arg(table));
        t.commit();
    }
    QCoreApplication::sendPostedEvents();
    QCOMPARE(refresh->is_stale(), stale);
    // The page is hidden, so even a stale one must not have a reload waiting.
    QVERIFY(!refresh->reload_pending());
}

void TstChangeNotice::hidden_stock_page_reads_nothing_until_shown() {
    OPEN_BACKEND(fx);
    Session& s = db_manager.get_session();
    QStackedWidget stack;
    stack.resize(1366, 768);
    // An empty page takes index 0 and is the one shown at first, so the stock page at index 1
    // starts hidden.
    stack.addWidget(new QWidget(&stack));
    auto* page = new StockWindow(s, 1, &stack);
    stack.addWidget(page);
    stack.show();
    QVERIFY(QTest::qWaitForWindowExposed(&stack));
    QVERIFY(!page->isVisible());
    // The spy has to exist before the writes, or a load they caused would go uncounted.
    QSignalSpy resets(page->pieces_model(), &QAbstractItemModel::modelReset);
    QCoreApplication::sendPostedEvents();

    // Two commits while hidden: the page remembers only that it is stale, so one load later has to
    // bring both pieces.
    add_product_committed(s, QStringLiteral("HS-1"));
    add_product_committed(s, QStringLiteral("HS-2"));
    QCoreApplication::sendPostedEvents();
    PageRefresh* refresh = PageRefresh::of(page);
    QVERIFY(refresh->is_stale());
    QVERIFY(!refresh->reload_pending());
    QCOMPARE(stock_loads(resets), 0);
    // The model still has no rows although the table has two, so nothing was read behind the
    // scenes.
    QCOMPARE(page->pieces_model()->rowCount(), 0);

    // Bringing the page to the front is what starts the overdue load.
    stack.setCurrentIndex(1);
    QTRY_COMPARE_WITH_TIMEOUT(stock_loads(resets), 1, testsupport::WAIT_MS);
    QVERIFY(model_has_barcode(page->pieces_model(), QStringLiteral("HS-1")));
    QVERIFY(model_has_barcode(page->pieces_model(), QStringLiteral("HS-2")));
    QVERIFY(!refresh->is_stale());
    // Shown again with nothing new: no load.
    stack.setCurrentIndex(0);
    stack.setCurrentIndex(1);
    // Gives a load wrongly started by the second showing the chance to run, so that the count of 1
    // means something.
    QCoreApplication::sendPostedEvents();
    QVERIFY(!refresh->reload_pending());
    QCOMPARE(stock_loads(resets), 1);
}

void TstChangeNotice::shown_stock_page_reloads_once_per_burst() {
    OPEN_BACKEND(fx);
    Session& s = db_manager.get_session();
    StockWindow page(s, 1);
    QVERIFY(show_on_counter_screen(page));
    QSignalSpy resets(page.pieces_model(), &QAbstractItemModel::modelReset);
    QCoreApplication::sendPostedEvents();

    // The second round shows that the page is ready for a new burst after a reload, not just for
    // its first.
    for (int burst = 1; burst <= 2; ++burst) {
        // No events run between these commits, so their notices pile up in the queue and have to
        // be merged into one reload.
        for (int i = 0; i < 3; ++i)
            add_product_committed(s, QStringLiteral("B%1-%2").arg(burst).arg(i));
        // A write from another thread in the same burst.
        const QString failure = DbFixture::run_in_thread([burst](Session& w) {
            add_product_committed(w, QStringLiteral("B%1-worker").arg(burst));
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // The spy counts from the start of the case, so 1 is expected after the first burst and 2
        // after the second.
        QTRY_COMPARE_WITH_TIMEOUT(stock_loads(resets), burst, testsupport::WAIT_MS);
        QCoreApplication::sendPostedEvents();
        QVERIFY(!PageRefresh::of(&page)->reload_pending());
        QCOMPARE(stock_loads(resets), burst);
        // Three pieces from this thread and one from the worker: 4 rows after the first burst, 8
        // after the second. The single reload must come late enough to see all of them.
        QCOMPARE(page.pieces_model()->rowCount(), 4 * burst);
    }
}

void TstChangeNotice::shown_customer_page_lists_new_customer() {
    OPEN_BACKEND(fx);
    Session& s = db_manager.get_session();
    CustomerWindow page(s, 1);
    QVERIFY(show_on_counter_screen(page));
    QCoreApplication::sendPostedEvents();
    // Starts from an empty list, so the one customer found later can only come from the insert.
    QVERIFY(page.list_model()->customers().isEmpty());
    Customer c;
    c.shop_id = 1;
    c.full_name = QStringLiteral("Ayşe Kaya");
    c.phone = QStringLiteral("05551234567");
    // Written through the ordinary query function; nothing here tells the page to reload.
    queries::insert_customer(s, c);
    // Both conditions are needed, since the list can still be loading when it is looked at. It has
    // its own limit of 15 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(
        !page.list_model()->loading() && page.list_model()->customers().size() == 1, 15000);
    QCOMPARE(page.list_model()->customers()[0].full_name, QStringLiteral("Ayşe Kaya"));
}

void TstChangeNotice::sale_on_counter_thread_marks_hidden_pages_stale() {
    OPEN_BACKEND(fx);
    Session& s = db_manager.get_session();
    StockWindow stock(s, 1);
    ReportsWindow reports(s, 1);
    CustomerWindow customers(s, 1);
    QCoreApplication::sendPostedEvents();
    {
        Transaction t(s);
        // The piece goes in with a stock of 1 and the update takes one off, so the page must later
        // show 0.
        s.exec(insert_product_sql(), product_values(QStringLiteral("SL-1")));
        s.exec(QStringLiteral("UPDATE products SET stock_quantity = stock_quantity - 1 "
                              "WHERE barcode = ?"),
               {QStringLiteral("SL-1")});
        t.commit();
    }
    QCoreApplication::sendPostedEvents();
    QVERIFY(PageRefresh::of(&stock)->is_stale());
    // Reports follow products as well, so this page is stale although no row of sales was written.
    QVERIFY(PageRefresh::of(&reports)->is_stale());
    QVERIFY(!PageRefresh::of(&customers)->is_stale());
    // Shown at last, the stock page shows the sale's stock.
    QSignalSpy resets(stock.pieces_model(), &QAbstractItemModel::modelReset);
    stock.resize(1366, 768);
    stock.show();
    QTRY_COMPARE_WITH_TIMEOUT(stock_loads(resets), 1, testsupport::WAIT_MS);
    QCOMPARE(stock.pieces_model()->rowCount(), 1);
    QCOMPARE(stock.pieces_model()->rows()[0].stock_quantity, 0);
}

void TstChangeNotice::navigation_to_stale_page_loads_it_once() {
    OPEN_BACKEND(fx);
    RatesRecord rates;
    rates.insert(QStringLiteral("HAS"), RateEntry{QString(), QString(), 2900.0, 2950.0});
    // With a first record the board fetches nothing until its timer, which stays stopped.
    MainWindow w(testsupport::admin_user(QStringLiteral("demo.admin")), rates, nullptr,
                 testsupport::dead_base_url());
    // Stopped before the window is shown and events run, so the timer gets no turn during the
    // case.
    w.timer()->stop();
    QVERIFY(show_on_counter_screen(w));
    StockWindow* page = w.stock_window();
    QSignalSpy resets(page->pieces_model(), &QAbstractItemModel::modelReset);
    // Building and showing the window may leave events behind; they are run before the write, so
    // the stale mark comes from NV-1.
    QCoreApplication::sendPostedEvents();
    add_product_committed(db_manager.get_session(), QStringLiteral("NV-1"));
    QCoreApplication::sendPostedEvents();
    QVERIFY(PageRefresh::of(page)->is_stale());
    QCOMPARE(stock_loads(resets), 0);

    // Button 1 leads to stack index 1, the stock page. A real click takes the same path as the
    // user's.
    QTest::mouseClick(w.btn_group()->button(1), Qt::LeftButton);
    QCOMPARE(w.stack()->currentIndex(), 1);
    // The click loads the page; the notice owes it nothing more.
    QCOMPARE(stock_loads(resets), 1);
    QVERIFY(model_has_barcode(page->pieces_model(), QStringLiteral("NV-1")));
    // Lets a second reload happen if one was queued. The count must still be 1, so the load made
    // by the click has to clear the stale mark.
    QCoreApplication::sendPostedEvents();
    QVERIFY(!PageRefresh::of(page)->reload_pending());
    QVERIFY(!PageRefresh::of(page)->is_stale());
    QCOMPARE(stock_loads(resets), 1);
    w.close();
}

QTEST_MAIN(TstChangeNotice)
#include "tst_change_notice.moc"
