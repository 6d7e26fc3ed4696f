// The customer page's list at a shop's scale, on SQLite and MariaDB with real widgets on the
// offscreen platform: the first page at once, the next ones as the list is scrolled to its
// end, the count of matches beside the search, and the selection kept through a reload.
#include "database/customer_list_page.h"
#include "database/customer_queries.h"
#include "support/database_fixture.h"
#include "test_support.h"
#include "ui/custom_message_box.h"
#include "ui/customer_list_model.h"
#include "ui/customer_window.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>

namespace {

constexpr int SHOP = 3;
constexpr int CUSTOMERS = 650;

// 650 customers of the shop, keyed as this program keys them, with names in reverse order of
// their ids; every third one has "ay" in its name. Another shop has the same names.
void fill(const DbFixture& fx) {
    for (const int shop : {SHOP, SHOP + 1}) {
        QStringList tuples;
        for (int i = 0; i < CUSTOMERS; ++i)
            tuples << QStringLiteral("(%1, '%2 %3', NULL, %4)")
                          .arg(shop)
                          .arg(i % 3 == 0 ? QStringLiteral("Kaya") : QStringLiteral("Demir"))
                          .arg(CUSTOMERS - i, 3, 10, QLatin1Char('0'))
                          .arg(i);
        fx.raw_exec(QStringLiteral("INSERT INTO customers (shop_id, full_name, phone, "
                                   "current_balance) VALUES ") +
                    tuples.join(QStringLiteral(", ")));
    }
    schema::init_db();
}

class Page {
public:
    Page() : window(db_manager.get_session(), SHOP) {
        CustomMessageBox::set_answerer(
            [](CustomMessageBox& box) -> std::optional<QString> { return box.buttons().value(0); });
        window.resize(1366, 768);
        window.show();
    }
    ~Page() { CustomMessageBox::clear_answerer(); }

    [[nodiscard]] bool load() {
        QSignalSpy shown(&window, &CustomerWindow::customers_shown);
        window.load_customers();
        VERIFY_OR_FALSE(shown.wait(testsupport::WAIT_MS));
        return true;
    }

    QList<qint64> ids() const {
        QList<qint64> out;
        for (const Customer& c : window.list_model()->customers())
            out << c.id;
        return out;
    }

    // Drags the scroll bar to its end, as the user does, until the list holds `rows`.
    [[nodiscard]] bool scroll_until(int rows) {
        QScrollBar* bar = window.customer_list()->verticalScrollBar();
        for (int round = 0; round < 20 && window.list_model()->rowCount() < rows; ++round) {
            const int before = window.list_model()->rowCount();
            // The view lays the appended rows out before the bar can go further.
            VERIFY_OR_FALSE(QTest::qWaitFor([&] { return bar->maximum() > bar->value(); },
                                            testsupport::WAIT_MS));
            bar->setValue(bar->maximum());
            VERIFY_OR_FALSE(QTest::qWaitFor(
                [&] {
                    return window.list_model()->rowCount() > before || !window.list_model()->more();
                },
                testsupport::WAIT_MS));
        }
        COMPARE_OR_FALSE(window.list_model()->rowCount(), rows);
        return true;
    }

    CustomerWindow window;
};

QList<qint64> ids_of(const QVector<Customer>& customers) {
    QList<qint64> out;
    for (const Customer& c : customers)
        out << c.id;
    return out;
}

} // namespace

class TstCustomerListView : public QObject {
    Q_OBJECT

private slots:
    void scrolling_loads_the_next_pages_data();
    void scrolling_loads_the_next_pages();
    void count_beside_the_search_data() { VELMORA_BACKEND_ROWS(); }
    void count_beside_the_search();
    void selection_survives_a_reload_data() { VELMORA_BACKEND_ROWS(); }
    void selection_survives_a_reload();
};

void TstCustomerListView::scrolling_loads_the_next_pages_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("search");
    for (const char* backend : {"sqlite", "mariadb"})
        for (const char* search : {"", "  DEMİR"})
            QTest::addRow("%s '%s'", backend, search)
                << QString::fromLatin1(backend) << QString::fromUtf8(search);
}

void TstCustomerListView::scrolling_loads_the_next_pages() {
    QFETCH(QString, search);
    OPEN_BACKEND(fx);
    fill(fx);
    const QVector<Customer> full =
        queries::customer_list(db_manager.get_session(), SHOP, search.trimmed().toLower());
    QVERIFY(full.size() > 2 * queries::CUSTOMER_PAGE_ROWS);
    Page p;
    if (search.isEmpty()) {
        QVERIFY(p.load());
    } else {
        QSignalSpy shown(&p.window, &CustomerWindow::customers_shown);
        p.window.search_input()->setText(search);
        QVERIFY(shown.wait(testsupport::WAIT_MS));
    }
    // The first page only, until the user scrolls.
    QCOMPARE(p.window.list_model()->rowCount(), queries::CUSTOMER_PAGE_ROWS);
    QVERIFY(p.window.list_model()->more());
    QCOMPARE(p.ids(), ids_of(full.mid(0, queries::CUSTOMER_PAGE_ROWS)));
    QVERIFY(p.scroll_until(2 * queries::CUSTOMER_PAGE_ROWS));
    QVERIFY(p.scroll_until(int(full.size())));
    QVERIFY(!p.window.list_model()->more());
    QCOMPARE(p.ids(), ids_of(full));
    // Nothing more is asked at the end.
    QScrollBar* bar = p.window.customer_list()->verticalScrollBar();
    bar->setValue(0);
    bar->setValue(bar->maximum());
    QVERIFY(!p.window.list_model()->canFetchMore({}));
    QCOMPARE(p.window.list_model()->rowCount(), int(full.size()));
}

void TstCustomerListView::count_beside_the_search() {
    OPEN_BACKEND(fx);
    fill(fx);
    Page p;
    QLabel* count = p.window.count_label();
    QVERIFY(p.load());
    QTRY_COMPARE_WITH_TIMEOUT(count->text(), QStringLiteral("650 müşteri"), testsupport::WAIT_MS);
    // Beside the search field, on its line.
    QVERIFY(count->isVisible());
    const QRect field = p.window.search_input()->geometry();
    QVERIFY(count->geometry().left() >= field.right());
    QVERIFY(qAbs(count->geometry().center().y() - field.center().y()) <= 2);
    const struct {
        const char* search;
        const char* text;
    } searches[] = {
        {"kaya", "217 müşteri"}, {"KAYA 1", nullptr}, {"zzz", "0 müşteri"}, {"", "650 müşteri"}};
    for (const auto& s : searches) {
        QSignalSpy counted(&p.window, &CustomerWindow::count_shown);
        p.window.search_input()->setText(QString::fromUtf8(s.search));
        QVERIFY(counted.wait(testsupport::WAIT_MS));
        const qint64 expected = queries::customer_list(db_manager.get_session(), SHOP,
                                                       QString::fromUtf8(s.search).toLower())
                                    .size();
        QCOMPARE(counted.last().value(0).toLongLong(), expected);
        QCOMPARE(count->text(),
                 s.text ? QString::fromUtf8(s.text) : QStringLiteral("%1 müşteri").arg(expected));
    }
    // A thousand and more are grouped as amounts are.
    fx.raw_exec(QStringLiteral("UPDATE customers SET shop_id = ? WHERE shop_id = ?"),
                {SHOP, SHOP + 1});
    fx.raw_exec(QStringLiteral("INSERT INTO customers (shop_id, full_name, current_balance) "
                               "SELECT ?, full_name, 0 FROM customers WHERE shop_id = ?"),
                {SHOP, SHOP});
    QSignalSpy counted(&p.window, &CustomerWindow::count_shown);
    QVERIFY(p.load());
    QVERIFY(counted.wait(testsupport::WAIT_MS));
    QCOMPARE(count->text(), QStringLiteral("2,600 müşteri"));
}

void TstCustomerListView::selection_survives_a_reload() {
    OPEN_BACKEND(fx);
    fill(fx);
    Page p;
    QVERIFY(p.load());
    QListView* list = p.window.customer_list();
    const QModelIndex entry = p.window.list_model()->index(57);
    const qint64 id = entry.data(CustomerListModel::ID_ROLE).toLongLong();
    list->scrollTo(entry);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(entry).center());
    QCOMPARE(p.window.selected_customer_id(), std::optional<qint64>(id));
    // Another desk adds a customer that sorts first: after the reload the row has moved.
    fx.raw_exec(QStringLiteral("INSERT INTO customers (shop_id, full_name, current_balance) "
                               "VALUES (?, 'Aaa İlk', 0)"),
                {SHOP});
    QVERIFY(p.load());
    const QModelIndex current = list->currentIndex();
    QVERIFY(current.isValid());
    QCOMPARE(current.row(), 58);
    QCOMPARE(current.data(CustomerListModel::ID_ROLE).toLongLong(), id);
    QVERIFY(list->selectionModel()->isSelected(current));
    // A further page leaves it where it is.
    QVERIFY(p.scroll_until(2 * queries::CUSTOMER_PAGE_ROWS));
    QCOMPARE(list->currentIndex().data(CustomerListModel::ID_ROLE).toLongLong(), id);
    QVERIFY(list->selectionModel()->isSelected(list->currentIndex()));
}

QTEST_MAIN(TstCustomerListView)
#include "tst_customer_list_view.moc"
