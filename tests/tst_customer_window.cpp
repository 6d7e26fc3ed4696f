// The customer accounts page on SQLite and MariaDB, driven with clicks and keys on the
// offscreen platform; its dialogs are filled and confirmed through the page's dialog seam
// and its boxes answered through the message box seam. Rows are checked with plain SQL.
#include "database/customer_queries.h"
#include "support/database_fixture.h"
#include "test_support.h"
#include "ui/custom_message_box.h"
#include "ui/customer_dialog.h"
#include "ui/customer_history_model.h"
#include "ui/customer_list_model.h"
#include "ui/customer_window.h"
#include "ui/transaction_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <functional>

namespace {

// The helpers below put their customers and transactions into this shop, and a Page opens on it by
// default. Tests that need a foreign shop derive it from this number: SHOP + 1 is 5 and SHOP + 3
// is 7, so neither can collide with 4.
constexpr int SHOP = 4;

// Holds copies of what a message box displayed, so a test can still compare the texts after the
// page's call that raised the box has returned.
struct ShownBox {
    QString title;
    QString message;
    CustomMessageBox::Kind icon_type{};
};

// Types text key by key, Turkish letters included (QTest::keyClicks takes ASCII only).
void type_text(QWidget* widget, const QString& text) {
    // The character travels in the event's text and the key code stays Key_unknown, so the widget
    // receives "ş" or "ı" without a key constant for it. The text is inserted at the cursor;
    // existing content stays unless the caller clears or selects it first.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// The page at the size of a small shop screen, with its boxes and dialogs answered.
class Page {
public:
    // The session is taken from db_manager at construction, so a test opens its backend before it
    // creates a Page. The two callbacks capture this; they are installed in the body, when the
    // lists they use already exist although those are declared after window.
    explicit Page(int shop_id = SHOP) : window(db_manager.get_session(), shop_id) {
        // Stands in for the user at a message box: it notes the box, then returns question_answer
        // if a test has set one, otherwise the first button. With an empty button list, value(0)
        // yields an empty string instead of failing.
        CustomMessageBox::set_answerer([this](CustomMessageBox& box) -> std::optional<QString> {
            boxes.append({box.title(), box.message(), box.icon_type()});
            return question_answer.value_or(box.buttons().value(0));
        });
        // Takes the place of showing the dialog: the oldest queued step operates it and the page
        // gets the result that step left behind. The step is removed before it runs, so it serves
        // one dialog. With nothing queued the dialog is untouched, and its result is still
        // QDialog's initial 0, which means rejected.
        window.set_dialog_runner([this](QDialog& dialog) {
            if (!dialogs.isEmpty()) dialogs.takeFirst()(dialog);
            return dialog.result();
        });
        window.resize(1366, 768);
        // The window has to be shown, because isVisible() on its children is false while the
        // parent is hidden and several tests check exactly that.
        window.show();
    }
    // The answerer is set through the class, not on one window, and it captures this. Left
    // installed, it would point at a destroyed Page when a later test raises a box.
    ~Page() { CustomMessageBox::clear_answerer(); }

    // Loads the list and waits until the loader's result is in it.
    [[nodiscard]] bool load() {
        // The spy is connected before the load starts. The wait counts signals that arrive through
        // the event loop, so this helper relies on customers_shown being emitted after
        // load_customers() has returned.
        QSignalSpy shown(&window, &CustomerWindow::customers_shown);
        window.load_customers();
        VERIFY_OR_FALSE(shown.wait(testsupport::WAIT_MS));
        return true;
    }

    // Finds a row by the customer's name alone, not by the two-line display text. The first match
    // wins and an unlisted name gives an invalid index. Model indexes do not survive a reload, so
    // tests ask again after one instead of keeping the result.
    QModelIndex entry(const QString& name) const {
        CustomerListModel* m = window.list_model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r).data(CustomerListModel::NAME_ROLE).toString() == name)
                return m->index(r);
        return {};
    }

    [[nodiscard]] bool select(const QString& name) {
        const QModelIndex index = entry(name);
        VERIFY2_OR_FALSE(index.isValid(), qPrintable(name + " is not listed"));
        QListView* list = window.customer_list();
        // visualRect() of a row outside the viewport lies outside it as well, so without scrolling
        // first the click would miss the entry in a long list.
        list->scrollTo(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
        // The click alone proves nothing; the page must now report the id that the clicked entry
        // carries.
        COMPARE_OR_FALSE(
            window.selected_customer_id(),
            std::optional<qint64>(index.data(CustomerListModel::ID_ROLE).toLongLong()));
        return true;
    }

    // Fills the next transaction dialog and presses "Kaydet".
    void next_transaction(const QString& amount, const QString& unit,
                          const QString& description = {}) {
        // The step runs later, when the page opens the dialog, so it copies the arguments instead
        // of referring to them. The cast to a reference throws std::bad_cast if the page opens
        // some other dialog than the queued step expects. Steps are used in the order they were
        // queued.
        dialogs.append([=, this](QDialog& d) {
            auto& dialog = dynamic_cast<TransactionDialog&>(d);
            titles << dialog.title_label()->text();
            // Selecting the text first makes the typed amount replace what the field opened with
            // instead of being added to it.
            dialog.amount_input()->selectAll();
            // The amount goes in as key presses, not through setValue(), so the field's own
            // parsing of commas and points takes part. typed_debt_amount_is_stored depends on
            // this.
            QTest::keyClicks(dialog.amount_input(), amount);
            dialog.currency_combo()->setCurrentText(unit);
            type_text(dialog.desc_input(), description);
            QTest::mouseClick(dialog.save_button(), Qt::LeftButton);
        });
    }

    // Fills the next customer dialog (an empty phone leaves the field as it opened).
    void next_customer(const QString& name, const QString& phone_digits = {}) {
        dialogs.append([=, this](QDialog& d) {
            auto& dialog = dynamic_cast<CustomerDialog&>(d);
            titles << dialog.title_label()->text();
            // Noted before anything is overwritten, in the form "name|phone". A dialog with an
            // empty name and a phone field holding "05" gives "|05".
            opened_with << dialog.name_input()->text() + QLatin1Char('|') +
                               dialog.phone_input()->text();
            dialog.name_input()->selectAll();
            type_text(dialog.name_input(), name);
            if (!phone_digits.isEmpty()) {
                dialog.phone_input()->selectAll();
                // insert() replaces the selected text and lets the field validate the result,
                // closer to pasting than to setting the text from code.
                dialog.phone_input()->insert(phone_digits);
            }
            QTest::mouseClick(dialog.save_button(), Qt::LeftButton);
        });
    }

    QString balance_style() const { return window.balance_label()->styleSheet(); }

    // Declared first, so it is built before the lists and destroyed after them. The destructor
    // must therefore not depend on the callbacks, which write into lists that are gone by then.
    CustomerWindow window;
    QList<ShownBox> boxes;
    // Steps waiting for dialogs the page has yet to open. A test queues its step before it clicks,
    // because the dialog is handled while the click is still being processed.
    QList<std::function<void(QDialog&)>> dialogs;
    // Titles of the handled dialogs in order, written by the next_transaction() and
    // next_customer() steps. A step appended directly to dialogs, such as a plain reject, leaves
    // no title.
    QStringList titles;
    QStringList opened_with;
    // While unset, boxes get their first button. Once set it answers the boxes that follow too,
    // until the test changes it.
    std::optional<QString> question_answer;
};

// Writes through the customer query directly, without the page, and returns the new id. The shop
// is set here, so the shop active in db_manager has no say in it. The phone is passed on as given,
// without the formatting the dialog applies.
qint64 add_customer(const QString& name, const QString& phone = {}) {
    Customer c;
    c.shop_id = SHOP;
    c.full_name = name;
    c.phone = phone;
    return queries::insert_customer(db_manager.get_session(), c);
}

// Books a debt or payment through the same query layer, so the customer's stored balance moves
// along with the new row. Tests whose outcome depends on the order of the entries pass explicit
// times; the default is an invalid QDateTime.
[[nodiscard]] bool record(qint64 id, const char* type, double amount, const QString& unit,
                          const QDateTime& when = {}) {
    CustomerTransaction t;
    t.shop_id = SHOP;
    t.customer_id = id;
    t.transaction_type = QString::fromLatin1(type);
    t.amount = amount;
    t.currency = unit;
    t.date = when;
    VERIFY_OR_FALSE(queries::record_customer_transaction(db_manager.get_session(), t));
    return true;
}

// One row of balance_box's test data. The pointers refer to literals and constants, which live as
// long as the program, so copies of an Entry stay valid.
struct Entry {
    const char* type;
    double amount;
    const char* unit;
};

} // namespace

// Lets a vector of entries travel as a test data column, which Qt stores in a QVariant. The macro
// specialises a Qt template and so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(QVector<Entry>)

class TstCustomerWindow : public QObject {
    Q_OBJECT

private slots:
    void empty_page_data() { VELMORA_BACKEND_ROWS(); }
    void empty_page();
    void list_texts_and_colours_data() { VELMORA_BACKEND_ROWS(); }
    void list_texts_and_colours();
    // Qt Test runs the slot named after a test plus "_data" first and then the test once per row.
    // A test that needs more columns than the backend writes its own rows and adds the "backend"
    // column by hand.
    void balance_box_data();
    void balance_box();
    void page_keeps_to_its_shop_data();
    void page_keeps_to_its_shop();
    void debt_then_payment_by_buttons_data() { VELMORA_BACKEND_ROWS(); }
    void debt_then_payment_by_buttons();
    void typed_debt_amount_is_stored_data();
    void typed_debt_amount_is_stored();
    void history_table_data() { VELMORA_BACKEND_ROWS(); }
    void history_table();
    void new_customer_data() { VELMORA_BACKEND_ROWS(); }
    void new_customer();
    void edit_customer_data() { VELMORA_BACKEND_ROWS(); }
    void edit_customer();
    void delete_customer_data() { VELMORA_BACKEND_ROWS(); }
    void delete_customer();
    void search_field_data() { VELMORA_BACKEND_ROWS(); }
    void search_field();
    // No data slot: the test depends on LOCK TABLES and the server's process list, so it opens
    // MariaDB directly.
    void late_result_of_older_search_is_ignored();
    void loader_does_not_outlive_the_page_data() { VELMORA_BACKEND_ROWS(); }
    void loader_does_not_outlive_the_page();
    // Runs on MariaDB alone, since it needs GET_LOCK, KILL and a second connection that can watch
    // the first.
    void killed_connection_during_debt_stores_nothing();
    void selection_keeps_the_page_width();
    void long_list_has_no_horizontal_scroll_bar_data() { VELMORA_BACKEND_ROWS(); }
    void long_list_has_no_horizontal_scroll_bar();
    void keyboard_selects_and_small_screen_fits_data() { VELMORA_BACKEND_ROWS(); }
    void keyboard_selects_and_small_screen_fits();
    void failed_load_keeps_entries_data() { VELMORA_BACKEND_ROWS(); }
    void failed_load_keeps_entries();
};

void TstCustomerWindow::empty_page() {
    OPEN_BACKEND(fx);
    Page p;
    // Checked before the first load: the hint to choose a customer depends on the missing
    // selection, not on the list being empty.
    QVERIFY(p.window.empty_label()->isVisible());
    QCOMPARE(p.window.empty_label()->text(),
             QStringLiteral("İşlem yapmak için soldan bir müşteri seçin."));
    QVERIFY(!p.window.details_panel()->isVisible());
    QVERIFY(p.load());
    // An empty shop is an ordinary result: the load completes, the list has no rows and it stays
    // enabled.
    QCOMPARE(p.window.list_model()->rowCount(), 0);
    QVERIFY(p.window.customer_list()->isEnabled());
    // Nothing selected: the actions do nothing and open nothing.
    p.window.add_debt();
    p.window.edit_customer();
    p.window.delete_customer();
    QVERIFY(p.boxes.isEmpty());
    QVERIFY(p.titles.isEmpty());
}

void TstCustomerWindow::list_texts_and_colours() {
    OPEN_BACKEND(fx);
    const qint64 debtor =
        add_customer(QStringLiteral("Ayşe Kaya"), QStringLiteral("0532 111 22 33"));
    QVERIFY(record(debtor, CUSTOMER_DEBT, 2950, QStringLiteral("TL")));
    // This debt is in a unit other than TL. The list entry shows the TL balance and stays at 0.00,
    // while the details box, filled after the selection, must show the coins.
    const qint64 coins = add_customer(QStringLiteral("Burak Çelik"));
    QVERIFY(record(coins, CUSTOMER_DEBT, 2, QStringLiteral("CEYREK_YENI")));
    // A payment without an earlier debt leaves the shop owing the customer, which is displayed as
    // a credit.
    const qint64 creditor = add_customer(QStringLiteral("Cem Öz"));
    QVERIFY(record(creditor, CUSTOMER_PAYMENT, 1500.5, QStringLiteral("TL")));
    // Belongs to shop 5 and must stay out of the page's list, which is why three rows are expected
    // below and not four.
    Customer elsewhere;
    elsewhere.shop_id = SHOP + 1;
    elsewhere.full_name = QStringLiteral("Başka Dükkan");
    queries::insert_customer(db_manager.get_session(), elsewhere);

    Page p;
    QVERIFY(p.load());
    CustomerListModel* m = p.window.list_model();
    QCOMPARE(m->rowCount(), 3);
    const auto text = [&](int row) { return m->index(row).data().toString(); };
    const auto color = [&](int row) { return m->index(row).data(Qt::ForegroundRole); };
    // The display text carries name and balance separated by a line break, with the direction in
    // words as well as in colour. Amounts use a comma for thousands and a point for decimals,
    // whatever the input looked like.
    QCOMPARE(text(0), QStringLiteral("Ayşe Kaya\nBakiye: ▼ (Borç) 2,950.00 TL"));
    QCOMPARE(color(0).value<QBrush>().color(), QColor("#dc3545"));
    QCOMPARE(text(1), QStringLiteral("Burak Çelik\nBakiye: 0.00 TL"));
    // A zero balance gives no colour at all, an invalid QVariant, so the view falls back to its
    // own text colour.
    QVERIFY(!color(1).isValid());
    QCOMPARE(text(2), QStringLiteral("Cem Öz\nBakiye: ▲ (Alacak) 1,500.50 TL"));
    QCOMPARE(color(2).value<QBrush>().color(), QColor("#28a745"));

    QVERIFY(p.select(QStringLiteral("Ayşe Kaya")));
    QVERIFY(p.window.details_panel()->isVisible());
    QVERIFY(!p.window.empty_label()->isVisible());
    QCOMPARE(p.window.name_label()->text(), QStringLiteral("Ayşe Kaya"));
    QCOMPARE(p.window.phone_label()->text(), QStringLiteral("0532 111 22 33"));
    QCOMPARE(p.window.balance_label()->text(), QStringLiteral("2,950.00 TL (Borç)"));
    QVERIFY(p.balance_style().contains(QLatin1String("font-size: 28px")));
    QVERIFY(p.balance_style().contains(QLatin1String("color: #dc3545")));

    QVERIFY(p.select(QStringLiteral("Burak Çelik")));
    // This customer was stored without a phone, and the page shows a dash so that the line is not
    // blank.
    QCOMPARE(p.window.phone_label()->text(), QStringLiteral("-"));
    QCOMPARE(p.window.balance_label()->text(), QStringLiteral("2.00 CEYREK_YENI (Borç)"));
    QVERIFY(p.balance_style().contains(QLatin1String("color: #dc3545")));
    // The stored current_balance follows TL entries. The debt of 2 CEYREK_YENI leaves it at 0, so
    // the details box has to get that figure from somewhere else than this column.
    QCOMPARE(
        fx.scalar(QStringLiteral("SELECT current_balance FROM customers WHERE id = ?"), {coins})
            .toDouble(),
        0.0);
}

void TstCustomerWindow::page_keeps_to_its_shop_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("active_shop");
    for (const char* backend : {"sqlite", "mariadb"}) {
        QTest::addRow("%s active shop is the page's", backend) << QString(backend) << SHOP;
        // The active shop becomes 7, which is neither the page's shop 4 nor shop 5 of the foreign
        // customer, so a page that followed the active shop would list nobody.
        QTest::addRow("%s another shop active", backend) << QString(backend) << SHOP + 3;
    }
}

void TstCustomerWindow::balance_box_data() {
    QTest::addColumn<QString>("backend");
    // The position in the vector sets the booking time: balance_box gives entry i a time i minutes
    // after the start.
    QTest::addColumn<QVector<Entry>>("entries"); // oldest first
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("px");
    QTest::addColumn<QString>("color");
    for (const char* backend : {"sqlite", "mariadb"}) {
        const QString b = QString::fromLatin1(backend);
        // 100 owed minus 100 paid leaves nothing, so one neutral line in the large size remains
        // instead of a debt or credit label.
        QTest::addRow("%s debt paid back", backend)
            << b << QVector<Entry>{{CUSTOMER_DEBT, 100, "TL"}, {CUSTOMER_PAYMENT, 100, "TL"}}
            << "0.00 TL" << 28 << "#333";
        // Units are not converted into each other: the TL debt and the USD credit keep a line
        // each. With two lines the font drops from 28 to 18 pixels, and the colour is neutral
        // because one line is a debt and the other a credit.
        QTest::addRow("%s TL and USD", backend)
            << b << QVector<Entry>{{CUSTOMER_DEBT, 500, "TL"}, {CUSTOMER_PAYMENT, 100, "USD"}}
            << "500.00 TL (Borç)\n100.00 USD (Alacak)" << 18 << "#333";
        // A remainder of 0.005 TL counts as settled, so the box falls back to "0.00 TL" in the
        // neutral colour.
        QTest::addRow("%s TL 0.005 hidden", backend)
            << b << QVector<Entry>{{CUSTOMER_DEBT, 0.005, "TL"}} << "0.00 TL" << 28 << "#333";
        // The same 0.005 is kept for HAS, whose cut-off is finer than that of TL. Two decimals
        // round it to 0.01 and it is coloured as a credit.
        QTest::addRow("%s HAS 0.005 shown", backend)
            << b << QVector<Entry>{{CUSTOMER_PAYMENT, 0.005, "HAS"}} << "0.01 HAS (Alacak)" << 28
            << "#28a745";
    }
}

void TstCustomerWindow::balance_box() {
    QFETCH(QVector<Entry>, entries);
    QFETCH(QString, text);
    QFETCH(int, px);
    QFETCH(QString, color);
    OPEN_BACKEND(fx);
    const qint64 id = add_customer(QStringLiteral("Deniz Ak"));
    // Starting a day back keeps the booked times in the past, and the 60-second steps keep them
    // distinct, so sorting by date gives the order of the vector.
    const QDateTime start = QDateTime::currentDateTime().addDays(-1);
    for (int i = 0; i < entries.size(); ++i)
        QVERIFY(record(id, entries[i].type, entries[i].amount, QString::fromLatin1(entries[i].unit),
                       start.addSecs(60 * i)));
    Page p;
    QVERIFY(p.load());
    QVERIFY(p.select(QStringLiteral("Deniz Ak")));
    QCOMPARE(p.window.balance_label()->text(), text);
    // The style sheet is searched for the fragment, so further rules in it do not disturb the
    // test.
    QVERIFY(p.balance_style().contains(QStringLiteral("font-size: %1px").arg(px)));
    QVERIFY(p.balance_style().contains(QStringLiteral("color: %1").arg(color)));
}

void TstCustomerWindow::debt_then_payment_by_buttons() {
    OPEN_BACKEND(fx);
    const qint64 id = add_customer(QStringLiteral("Ayşe Kaya"));
    Page p;
    QVERIFY(p.load());
    QVERIFY(p.select(QStringLiteral("Ayşe Kaya")));
    QCOMPARE(p.window.balance_label()->text(), QStringLiteral("0.00 TL"));

    // Queued before the click, because the page opens the dialog within the click and would
    // otherwise find no step and take it as cancelled.
    p.next_transaction(QStringLiteral("100"), QStringLiteral("TL"), QStringLiteral("Yüzük"));
    // Connected before the click and reused for the second booking. Both waits rely on the list
    // reload finishing in the event loop after the click has returned.
    QSignalSpy shown(&p.window, &CustomerWindow::customers_shown);
    QTest::mouseClick(p.window.btn_debt(), Qt::LeftButton);
    QVERIFY(shown.wait(testsupport::WAIT_MS));
    QCOMPARE(p.window.balance_label()->text(), QStringLiteral("100.00 TL (Borç)"));
    QCOMPARE(p.entry(QStringLiteral("Ayşe Kaya")).data().toString(),
             QStringLiteral("Ayşe Kaya\nBakiye: ▼ (Borç) 100.00 TL"));

    // Paying the same amount brings the balance from 100 back to 0, so the second round also
    // checks that colour and label return to neutral.
    p.next_transaction(QStringLiteral("100"), QStringLiteral("TL"));
    QTest::mouseClick(p.window.btn_payment(), Qt::LeftButton);
    QVERIFY(shown.wait(testsupport::WAIT_MS));
    // The titles prove that the two buttons open the dialog in their own mode, in the order they
    // were pressed.
    QCOMPARE(p.titles, QStringList({"Borç / Satış Ekle", "Tahsilat / Ödeme Ekle"}));
    QCOMPARE(p.window.balance_label()->text(), QStringLiteral("0.00 TL"));
    QVERIFY(p.balance_style().contains(QLatin1String("color: #333")));
    QVERIFY(p.balance_style().contains(QLatin1String("font-size: 28px")));
    QCOMPARE(p.entry(QStringLiteral("Ayşe Kaya")).data().toString(),
             QStringLiteral("Ayşe Kaya\nBakiye: 0.00 TL"));
    // The selection outlives the reload; the list's highlight does not.
    QCOMPARE(p.window.selected_customer_id(), std::optional<qint64>(id));
    QVERIFY(p.boxes.isEmpty());

    // Ordering by id gives the rows in the order of booking, so rows[0] is the debt and rows[1]
    // the payment. Amounts are stored as positive numbers; the direction is in transaction_type.
    const QList<QVariantList> rows = fx.rows(
        QStringLiteral("SELECT shop_id, customer_id, transaction_type, amount, currency FROM "
                       "customer_transactions ORDER BY id"));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].value(0).toInt(), SHOP);
    QCOMPARE(rows[0].value(1).toLongLong(), id);
    QCOMPARE(rows[0].value(2).toString(), QStringLiteral("DEBT"));
    QCOMPARE(rows[1].value(2).toString(), QStringLiteral("PAYMENT"));
    QCOMPARE(rows[1].value(3).toDouble(), 100.0);
    QCOMPARE(fx.scalar(QStringLiteral("SELECT current_balance FROM customers")).toDouble(), 0.0);

    // A cancelled dialog stores nothing.
    p.dialogs.append([](QDialog& d) { d.reject(); });
    // The dialog is rejected inside the click, so nothing has to be awaited and the count must
    // still be the two rows from before.
    QTest::mouseClick(p.window.btn_debt(), Qt::LeftButton);
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM customer_transactions")).toInt(), 2);
}

void TstCustomerWindow::typed_debt_amount_is_stored_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("balance");
    for (const char* b : {"sqlite", "mariadb"}) {
        // A lone comma followed by two digits is a decimal comma: "2500,50" means 2500.5.
        QTest::addRow("%s: Turkish decimal comma", b)
            << b << "2500,50" << 2500.5 << "2,500.50 TL (Borç)";
        // With both separators present the last one marks the decimals. In "2.500,50" the point
        // groups and the comma divides; in "2,500.50" of the next row the roles are swapped, and
        // both mean 2500.5.
        QTest::addRow("%s: Turkish grouping", b)
            << b << "2.500,50" << 2500.5 << "2,500.50 TL (Borç)";
        QTest::addRow("%s: English grouping", b)
            << b << "2,500.50" << 2500.5 << "2,500.50 TL (Borç)";
        // A lone comma followed by three digits is read as grouping, so "1,500" is fifteen hundred
        // and not one and a half. Together with the first row this pins down how the same sign is
        // told apart.
        QTest::addRow("%s: comma groups thousands", b)
            << b << "1,500" << 1500.0 << "1,500.00 TL (Borç)";
    }
}

// A TL debt typed as Turkish staff type it is stored as the amount they meant.
void TstCustomerWindow::typed_debt_amount_is_stored() {
    OPEN_BACKEND(fx);
    QFETCH(QString, typed);
    QFETCH(double, amount);
    QFETCH(QString, balance);
    add_customer(QStringLiteral("Ayşe Kaya"));
    Page p;
    QVERIFY(p.load());
    QVERIFY(p.select(QStringLiteral("Ayşe Kaya")));
    // The text goes into the amount field key by key, so intermediate states such as "2.500," must
    // be accepted while typing, or the final text would not come about.
    p.next_transaction(typed, QStringLiteral("TL"));
    QSignalSpy shown(&p.window, &CustomerWindow::customers_shown);
    QTest::mouseClick(p.window.btn_debt(), Qt::LeftButton);
    QVERIFY(shown.wait(testsupport::WAIT_MS));
    QVERIFY(p.boxes.isEmpty());
    QCOMPARE(p.window.balance_label()->text(), balance);
    // Checked in the table as well as in the label, since a misread amount could look plausible on
    // the page. The row count afterwards rules out a second booking.
    QCOMPARE(fx.scalar(QStringLiteral("SELECT amount FROM customer_transactions")).toDouble(),
             amount);
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM customer_transactions")).toInt(), 1);
}

void TstCustomerWindow::history_table() {
    OPEN_BACKEND(fx);
    const qint64 id = add_customer(QStringLiteral("Emre Tan"));
    // Fixed times make the date column predictable. The 30 seconds are there to be dropped: the
    // table shows "07.03.2026 09:05".
    QVERIFY(record(id, CUSTOMER_DEBT, 1234.5, QStringLiteral("TL"),
                   QDateTime(QDate(2026, 3, 7), QTime(9, 5, 30))));
    QVERIFY(record(id, CUSTOMER_PAYMENT, 3, QStringLiteral("HAS"),
                   QDateTime(QDate(2026, 3, 8), QTime(18, 40))));
    // Changes the 1234.5 row alone, since the other amount is 3. It creates a row without a
    // currency, a state the booking helper does not produce, and it must happen before the page
    // reads the history.
    fx.raw_exec(QStringLiteral("UPDATE customer_transactions SET currency = NULL, description = "
                               "'Bilezik' WHERE amount > 1000"));
    Page p;
    QVERIFY(p.load());
    QVERIFY(p.select(QStringLiteral("Emre Tan")));
    QTableView* table = p.window.history_table();
    CustomerHistoryModel* m = p.window.history_model();
    QStringList headers;
    for (int c = 0; c < m->columnCount(); ++c)
        headers << m->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headers, QStringList({"Tarih", "İşlem / Açıklama", "Tutar", "Birim", "İşlem Tipi"}));
    QCOMPARE(m->rowCount(), 2);
    const auto row = [&](int r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c)
            cells << m->index(r, c).data().toString();
        return cells;
    };
    // The newest entry comes first, so the payment booked second is row 0. Its missing description
    // appears as an empty cell.
    QCOMPARE(row(0), QStringList({"08.03.2026 18:40", "", "3.00", "HAS", "TAHSİLAT"}));
    // The row whose currency is NULL is shown as TL, and the balance box further down counts it as
    // TL too.
    QCOMPARE(row(1), QStringList({"07.03.2026 09:05", "Bilezik", "1,234.50", "TL", "BORÇ"}));
    // Colour marks the direction in the amount column (2) and the type column (4); the description
    // column gives an invalid QVariant and so keeps the view's default.
    QCOMPARE(m->index(0, 2).data(Qt::ForegroundRole).value<QBrush>().color(), QColor("#28a745"));
    QCOMPARE(m->index(1, 4).data(Qt::ForegroundRole).value<QBrush>().color(), QColor("#dc3545"));
    QVERIFY(!m->index(1, 1).data(Qt::ForegroundRole).isValid());
    // History rows are a record of bookings, so the model must not offer editing, whatever edit
    // triggers the view has.
    QVERIFY(!(m->flags(m->index(0, 0)) & Qt::ItemIsEditable));
    QCOMPARE(table->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(p.window.balance_label()->text(),
             QStringLiteral("1,234.50 TL (Borç)\n3.00 HAS (Alacak)"));
}

void TstCustomerWindow::new_customer() {
    OPEN_BACKEND(fx);
    Page p;
    QVERIFY(p.load());
    // Typed as plain digits to show the formatting: 05321234567 has to arrive in the table as
    // "0532 123 45 67".
    p.next_customer(QStringLiteral("Gülşen Ağaoğlu"), QStringLiteral("05321234567"));
    QSignalSpy shown(&p.window, &CustomerWindow::customers_shown);
    QTest::mouseClick(p.window.btn_new_customer(), Qt::LeftButton);
    QVERIFY(shown.wait(testsupport::WAIT_MS));
    QCOMPARE(p.titles, QStringList{"Yeni Müşteri Ekle"});
    // A new customer's dialog opens with no name and with "05" already in the phone field.
    QCOMPARE(p.opened_with, QStringList{"|05"});
    // One box, the success message. The size is checked before the first element is read, since
    // indexing an empty list would assert.
    QCOMPARE(p.boxes.size(), 1);
    QCOMPARE(p.boxes[0].title, QStringLiteral("Başarılı"));
    QCOMPARE(p.boxes[0].message, QStringLiteral("Müşteri oluşturuldu."));
    QCOMPARE(p.window.list_model()->rowCount(), 1);
    const QVariantList row =
        fx.rows(QStringLiteral("SELECT shop_id, full_name, phone, current_balance FROM customers"))
            .value(0);
    QCOMPARE(row.value(0).toInt(), SHOP);
    QCOMPARE(row.value(1).toString(), QStringLiteral("Gülşen Ağaoğlu"));
    QCOMPARE(row.value(2).toString(), QStringLiteral("0532 123 45 67"));
    QCOMPARE(row.value(3).toDouble(), 0.0);

    // Cancelled: nothing stored, no box.
    p.dialogs.append([](QDialog& d) { d.reject(); });
    // The second dialog is rejected, so the box count stays at the one from the successful save.
    QTest::mouseClick(p.window.btn_new_customer(), Qt::LeftButton);
    QCOMPARE(p.boxes.size(), 1);
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM customers")).toInt(), 1);
}

void TstCustomerWindow::edit_customer() {
    OPEN_BACKEND(fx);
    // Stored without spaces, because the helper bypasses the dialog. The dialog must open with
    // exactly this text, and saving then writes the spaced form.
    add_customer(QStringLiteral("Ali Veli"), QStringLiteral("05321234567"));
    Page p;
    QVERIFY(p.load());
    QVERIFY(p.select(QStringLiteral("Ali Veli")));
    p.next_customer(QStringLiteral("Ali Velioğlu"), QStringLiteral("05441112233"));
    QSignalSpy shown(&p.window, &CustomerWindow::customers_shown);
    QTest::mouseClick(p.window.btn_edit(), Qt::LeftButton);
    QVERIFY(shown.wait(testsupport::WAIT_MS));
    QCOMPARE(p.titles, QStringList{"Müşteri Düzenle"});
    QCOMPARE(p.opened_with, QStringList{"Ali Veli|05321234567"});
    // The details panel must follow the edit without a new click: the customer stays selected
    // through the reload and the labels take the new values.
    QCOMPARE(p.window.name_label()->text(), QStringLiteral("Ali Velioğlu"));
    QCOMPARE(p.window.phone_label()->text(), QStringLiteral("0544 111 22 33"));
    QVERIFY(p.entry(QStringLiteral("Ali Velioğlu")).isValid());
    const QVariantList row =
        fx.rows(QStringLiteral("SELECT full_name, phone FROM customers")).value(0);
    QCOMPARE(row.value(0).toString(), QStringLiteral("Ali Velioğlu"));
    QCOMPARE(row.value(1).toString(), QStringLiteral("0544 111 22 33"));
}

void TstCustomerWindow::delete_customer() {
    OPEN_BACKEND(fx);
    const qint64 id = add_customer(QStringLiteral("Silinecek Kişi"));
    QVERIFY(record(id, CUSTOMER_DEBT, 10, QStringLiteral("TL")));
    // A second unit makes sure that the whole history goes with the customer and not just the TL
    // part of it.
    QVERIFY(record(id, CUSTOMER_DEBT, 1, QStringLiteral("HAS")));
    // This customer and its single entry must survive, which shows that the delete is limited to
    // the selected id.
    const qint64 other = add_customer(QStringLiteral("Kalan Kişi"));
    QVERIFY(record(other, CUSTOMER_DEBT, 5, QStringLiteral("TL")));
    Page p;
    QVERIFY(p.load());
    QVERIFY(p.select(QStringLiteral("Silinecek Kişi")));

    // The answer is handed to the page as it stands. Anything but the confirming "Evet" has to
    // leave the data alone.
    p.question_answer = QStringLiteral("iptal");
    QTest::mouseClick(p.window.btn_delete(), Qt::LeftButton);
    QCOMPARE(p.boxes.size(), 1);
    QCOMPARE(p.boxes[0].title, QStringLiteral("Onay"));
    QCOMPARE(p.boxes[0].message,
             QStringLiteral("Müşteriyi ve tüm hareketlerini silmek istediğinize emin misiniz?"));
    // No reload is awaited after a refusal, since nothing has changed that would need one.
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM customers")).toInt(), 2);

    p.question_answer = QStringLiteral("Evet");
    QSignalSpy shown(&p.window, &CustomerWindow::customers_shown);
    QTest::mouseClick(p.window.btn_delete(), Qt::LeftButton);
    QVERIFY(shown.wait(testsupport::WAIT_MS));
    // Two boxes in total, the refused question and the confirmed one, so a successful delete
    // raises no further message.
    QCOMPARE(p.boxes.size(), 2);
    // With its customer gone the selection has to be cleared too; otherwise later actions would
    // work on an id that no longer exists. The page returns to the hint shown when nothing is
    // selected.
    QVERIFY(!p.window.selected_customer_id());
    QVERIFY(p.window.empty_label()->isVisible());
    QVERIFY(!p.window.details_panel()->isVisible());
    QCOMPARE(p.window.list_model()->rowCount(), 1);
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM customers WHERE id = ?"), {id}).toInt(),
             0);
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM customer_transactions WHERE "
                                      "customer_id = ?"),
                       {id})
                 .toInt(),
             0);
    // The one row left is the 5 TL debt of the other customer: three were booked, and the two of
    // the deleted customer are gone.
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM customer_transactions")).toInt(), 1);
}

void TstCustomerWindow::search_field() {
    OPEN_BACKEND(fx);
    add_customer(QStringLiteral("Ayşe Kaya"), QStringLiteral("0532 123 45 67"));
    add_customer(QStringLiteral("ILGIN"));
    add_customer(QStringLiteral("ÇİÇEK"));
    Page p;
    QVERIFY(p.load());
    QCOMPARE(p.window.list_model()->rowCount(), 3);
    // Reads the names from the model's customers, since the display text would carry the balance
    // line as well.
    const auto listed = [&] {
        QStringList names;
        for (const auto& c : p.window.list_model()->customers())
            names << c.full_name;
        return names;
    };
    QSignalSpy shown(&p.window, &CustomerWindow::customers_shown);
    p.window.search_input()->setFocus();
    // Covers three tolerances at once: leading blanks are ignored, case does not matter, and a
    // plain "S" finds "ş". Key presses change the text step by step, so the result is polled until
    // the list for the full text is in.
    QTest::keyClicks(p.window.search_input(), QStringLiteral("  AYSE"));
    QTRY_COMPARE_WITH_TIMEOUT(listed(), QStringList{"Ayşe Kaya"}, testsupport::WAIT_MS);
    p.window.search_input()->clear();
    // The dotless "ı" has to match the capital "I" of "ILGIN", a pair that ordinary non-Turkish
    // case rules do not connect.
    type_text(p.window.search_input(), QStringLiteral("ılgın"));
    QTRY_COMPARE_WITH_TIMEOUT(listed(), QStringList{"ILGIN"}, testsupport::WAIT_MS);
    // "Ad veya Telefon": a phone is found by its digits, however it is written.
    p.window.search_input()->setText(QStringLiteral("0532"));
    QTRY_COMPARE_WITH_TIMEOUT(listed(), QStringList{"Ayşe Kaya"}, testsupport::WAIT_MS);
    p.window.search_input()->setText(QStringLiteral("5321234567"));
    QTRY_COMPARE_WITH_TIMEOUT(listed(), QStringList{"Ayşe Kaya"}, testsupport::WAIT_MS);
    // Matches no customer. The test waits for loading to end before it compares, as there is no
    // name to poll for.
    p.window.search_input()->setText(QStringLiteral("0555"));
    QTRY_VERIFY_WITH_TIMEOUT(!p.window.list_model()->loading(), testsupport::WAIT_MS);
    QCOMPARE(listed(), QStringList{});
}

// The page lists and stores the customers of its session's shop, whatever shop is active.
void TstCustomerWindow::page_keeps_to_its_shop() {
    QFETCH(int, active_shop);
    OPEN_BACKEND(fx);
    // Set after the backend is open and before the page exists, so the page is built while the
    // other shop is already active.
    db_manager.set_shop_id(active_shop);
    add_customer(QStringLiteral("Ayşe Kaya"));
    // Inserted with plain SQL under shop 5, so the row does not depend on the application's
    // handling of shops.
    fx.raw_exec(QStringLiteral("INSERT INTO customers (shop_id, full_name, current_balance) "
                               "VALUES (?, 'Başka Dükkân', 0)"),
                {SHOP + 1});
    Page p(SHOP);
    QCOMPARE(p.window.current_shop_id(), SHOP);
    QVERIFY(p.load());
    QCOMPARE(p.window.list_model()->rowCount(), 1);
    QCOMPARE(p.window.list_model()->customers().value(0).full_name, QStringLiteral("Ayşe Kaya"));
    p.next_customer(QStringLiteral("Yeni Kişi"));
    QSignalSpy shown(&p.window, &CustomerWindow::customers_shown);
    QTest::mouseClick(p.window.btn_new_customer(), Qt::LeftButton);
    QVERIFY(shown.wait(testsupport::WAIT_MS));
    // The list could hide a wrongly filed customer, so the shop is read from the table: it must be
    // 4 even while shop 7 is active.
    QCOMPARE(fx.scalar(QStringLiteral("SELECT shop_id FROM customers WHERE full_name = 'Yeni "
                                      "Kişi'"))
                 .toInt(),
             SHOP);
    QCOMPARE(p.window.list_model()->rowCount(), 2);
}

void TstCustomerWindow::late_result_of_older_search_is_ignored() {
    OPEN_MARIADB(fx);
    add_customer(QStringLiteral("Ayşe Kaya"));
    add_customer(QStringLiteral("Burak Çelik"));
    Page p;
    QVERIFY(p.load());
    // A name search reads the key table; while it is locked, that loader waits.
    fx.raw_exec(QStringLiteral("LOCK TABLES customer_search_keys WRITE"));
    // The loader is fetched on the next line without an event round, so the search has to start it
    // within setText() itself.
    p.window.search_input()->setText(QStringLiteral("ayse"));
    // A QPointer becomes null when the worker is deleted, which lets the end of this test see that
    // the old loader is really gone.
    QPointer<CustomerLoaderWorker> older = p.window.worker();
    QVERIFY(older);
    // Waits until the server reports a connection stuck on a table lock. Without this the newer
    // load could overtake a loader that had not even reached its query, and the test would not
    // exercise the late result.
    QTRY_VERIFY_WITH_TIMEOUT(
        fx.scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                                 "WHERE STATE LIKE 'Waiting for table%'"))
                .toInt() > 0,
        testsupport::WAIT_MS);
    // Connected while the loader is still blocked, so its finish cannot be missed once the tables
    // are unlocked.
    QSignalSpy older_done(static_cast<QThread*>(older.data()), &QThread::finished);
    QSignalSpy shown(&p.window, &CustomerWindow::customers_shown);
    p.window.search_input()->clear(); // the newer load lists everyone at once
    QVERIFY(shown.wait(testsupport::WAIT_MS));
    QCOMPARE(p.window.list_model()->rowCount(), 2);
    // Table locks belong to the connection that took them, so the fixture's own connection has to
    // release them. This lets the older search run to its end.
    fx.raw_exec(QStringLiteral("UNLOCK TABLES"));
    // The older loader may end before a wait() would start, and wait() counts only signals
    // that come while it runs.
    QTRY_VERIFY_WITH_TIMEOUT(!older_done.isEmpty(), testsupport::WAIT_MS);
    // The older result ("Ayşe Kaya" alone) arrives after the newer one and is dropped.
    QTRY_VERIFY_WITH_TIMEOUT(!older, testsupport::WAIT_MS);
    // The spy has been watching since before the newer load, so a count of one means the older
    // loader ended without the page announcing its result.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(p.window.list_model()->rowCount(), 2);
}

void TstCustomerWindow::loader_does_not_outlive_the_page() {
    OPEN_BACKEND(fx);
    // Two hundred customers give the loader some work, so that it may still be running when the
    // page is destroyed.
    for (int i = 0; i < 200; ++i)
        add_customer(QStringLiteral("Müşteri %1").arg(i));
    // Declared outside the block, so it can still be asked about the worker after the page has
    // gone.
    QPointer<CustomerLoaderWorker> loader;
    {
        Page p;
        p.window.search_input()->setText(QStringLiteral("mus"));
        loader = p.window.worker();
        QVERIFY(loader);
    }
    // The page waited for its loader; the thread object goes with the next event round.
    QVERIFY(!loader || loader->isFinished());
    QTRY_VERIFY_WITH_TIMEOUT(!loader, testsupport::WAIT_MS);
}

void TstCustomerWindow::killed_connection_during_debt_stores_nothing() {
    OPEN_MARIADB(fx);
    const qint64 id = add_customer(QStringLiteral("Ayşe Kaya"));
    Page p;
    QVERIFY(p.load());
    QVERIFY(p.select(QStringLiteral("Ayşe Kaya")));
    qlonglong page_connection = 0;
    {
        // The id of the page's own server connection, needed by the second thread for KILL. The
        // block ends the query before the session is used for the debt.
        QSqlQuery q = db_manager.get_session().exec(QStringLiteral("SELECT CONNECTION_ID()"));
        QVERIFY(q.next());
        page_connection = q.value(0).toLongLong();
    }
    // The balance update waits inside the transaction, after the new row went in, on a lock
    // the test holds; a second thread kills the page's connection right there.
    fx.raw_exec(QStringLiteral("CREATE TRIGGER hold_balance BEFORE UPDATE ON customers FOR EACH "
                               "ROW SET @held = GET_LOCK('velmora_hold', 60)"));
    // The test takes the lock before the debt starts, on the fixture's connection. The trigger's
    // GET_LOCK then has to wait for up to 60 seconds, which holds the page's connection between
    // the inserted row and the balance update.
    QCOMPARE(fx.scalar(QStringLiteral("SELECT GET_LOCK('velmora_hold', 0)")).toInt(), 1);
    QString killer_error;
    const QString url = fx.url;
    // Captures by reference, which is sound because wait() below joins the thread before those
    // locals go out of scope.
    QThread* killer = QThread::create([&] {
        const QString name = QStringLiteral("customer_killer");
        // A Qt database connection may be used only in the thread that created it, so the killer
        // opens one of its own. An empty string means it worked.
        killer_error = testsupport::open_raw_connection(url, name);
        if (!killer_error.isEmpty()) return;
        {
            // The handle and the query live in an inner block, because removeDatabase() needs them
            // gone; otherwise Qt warns that the connection is still in use.
            QSqlDatabase db = QSqlDatabase::database(name);
            QSqlQuery q(db);
            QElapsedTimer waited;
            waited.start();
            bool waiting = false;
            while (!waiting && waited.elapsed() < testsupport::WAIT_MS) {
                q.exec(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE "
                                      "ID = %1 AND STATE = 'User lock'")
                           .arg(page_connection));
                // "User lock" is the server's state for a connection waiting in GET_LOCK, so a hit
                // means the debt has reached the trigger. Polling every 5 ms is bounded by
                // WAIT_MS, so the thread ends even if the debt never gets there.
                waiting = q.next() && q.value(0).toInt() > 0;
                if (!waiting) QThread::msleep(5);
            }
            if (!waiting)
                killer_error = QStringLiteral("the debt never reached the balance update");
            else if (!q.exec(QStringLiteral("KILL %1").arg(page_connection)))
                killer_error = q.lastError().text();
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    });
    // Started before the click, because the click blocks the main thread inside the booking and
    // nothing here could start it then.
    killer->start();
    p.next_transaction(QStringLiteral("250"), QStringLiteral("TL"));
    QTest::mouseClick(p.window.btn_debt(), Qt::LeftButton);
    // Joins the thread, so that reading killer_error afterwards is free of a data race and the
    // thread object may be deleted.
    killer->wait();
    delete killer;
    // Released only after the click has returned, so the page's second attempt ran into the same
    // lock as the first.
    fx.raw_exec(QStringLiteral("SELECT RELEASE_LOCK('velmora_hold')"));
    QVERIFY2(killer_error.isEmpty(), qPrintable(killer_error));

    QCOMPARE(p.boxes.size(), 1);
    QCOMPARE(p.boxes[0].title, QStringLiteral("Bağlantı Hatası"));
    // The rerun on a fresh connection waited on the held lock past the time-out, inside its
    // transaction: nothing can say yet whether it was stored, and the user is told that the
    // same entry is safe to enter again.
    QVERIFY2(p.boxes[0].message.startsWith(
                 QStringLiteral("İşlem kaydedilirken veritabanı bağlantısı koptu ve işlemin "
                                "kaydedilip kaydedilmediği doğrulanamadı.")) &&
                 p.boxes[0].message.endsWith(
                     QStringLiteral("\nAynı kaydı tekrar girdiğinizde iki kez kaydedilmez.")),
             qPrintable(p.boxes[0].message));
    QCOMPARE(p.boxes[0].icon_type, CustomMessageBox::Kind::Error);
    // The new row had already been inserted when the connection died. A count of zero shows that
    // it was rolled back together with the balance update.
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM customer_transactions")).toInt(), 0);
    QCOMPARE(fx.scalar(QStringLiteral("SELECT current_balance FROM customers WHERE id = ?"), {id})
                 .toDouble(),
             0.0);
    // A transaction left open on the session would swallow the next booking into it.
    QVERIFY(!db_manager.get_session().in_transaction());

    // The same debt again goes through on a fresh connection, once.
    fx.raw_exec(QStringLiteral("DROP TRIGGER hold_balance"));
    p.next_transaction(QStringLiteral("250"), QStringLiteral("TL"));
    QTest::mouseClick(p.window.btn_debt(), Qt::LeftButton);
    // Compared directly after the click: the details panel is refreshed within the booking and
    // does not wait for the list reload.
    QCOMPARE(p.window.balance_label()->text(), QStringLiteral("250.00 TL (Borç)"));
    QCOMPARE(fx.scalar(QStringLiteral("SELECT current_balance FROM customers WHERE id = ?"), {id})
                 .toDouble(),
             250.0);
    // One row for two attempts: the failed one left nothing behind and the repeated one was not
    // stored twice.
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM customer_transactions")).toInt(), 1);
}

// The page's share of a 1366-pixel main window: less the rate board (340) and the margins.
constexpr int PAGE_WIDTH_AT_1366 = 1000;

void TstCustomerWindow::selection_keeps_the_page_width() {
    const QString name =
        QStringLiteral("Mehmet Ali Karadeniz Kuyumculuk ve Mücevherat Ticaret Limited Şirketi");
    // The layout is the same on either backend.
    DbFixture fx(QStringLiteral("sqlite"));
    QVERIFY2(fx.error.isEmpty(), qPrintable(fx.error));
    const qint64 id = add_customer(name, QStringLiteral("05300000009"));
    // Debts in two units give the balance box two lines, so the panel is tested with more than the
    // simplest content.
    QVERIFY(record(id, "DEBT", 2301.10, QStringLiteral("TL")));
    QVERIFY(record(id, "DEBT", 1210.40, QStringLiteral("USD")));
    Page p;
    // The Page constructor sized the window to 1366, so the narrower width has to be set
    // afterwards and before the customer is selected.
    p.window.resize(PAGE_WIDTH_AT_1366, 700);
    QVERIFY(p.load());
    QVERIFY(p.select(name));
    QVERIFY(p.window.details_panel()->isVisible());
    // A top-level window grows to its layout's minimum; in the main window's page scroller
    // a wider page would need a sideways scroll at 1366 pixels.
    p.window.layout()->activate();
    QVERIFY2(p.window.minimumSizeHint().width() <= PAGE_WIDTH_AT_1366,
             qPrintable(QString::number(p.window.minimumSizeHint().width())));
    // If the selected customer had raised the layout's minimum above 1000, the window would have
    // grown and this width would differ.
    QCOMPARE(p.window.width(), PAGE_WIDTH_AT_1366);
}

void TstCustomerWindow::long_list_has_no_horizontal_scroll_bar() {
    OPEN_BACKEND(fx);
    for (int i = 0; i < 40; ++i)
        add_customer(QStringLiteral("Müşteri %1").arg(i));
    // Its name is longer than the list is wide, which is the case that would call up a horizontal
    // scroll bar. The 40 entries before it force the vertical bar, which narrows the viewport
    // further.
    add_customer(QStringLiteral("Abdurrahman Kuyumcuoğlu Mücevherat ve Sarrafiye Ticaret"));
    Page p;
    QVERIFY(p.load());
    QListView* list = p.window.customer_list();
    // The bar's visibility is settled by a delayed item layout, so it is polled instead of read
    // once.
    QTRY_VERIFY_WITH_TIMEOUT(list->verticalScrollBar()->isVisible(), testsupport::WAIT_MS);
    QVERIFY(!list->horizontalScrollBar()->isVisible());
    // A bar hidden by policy could still leave the content scrollable by wheel or keys; a maximum
    // of 0 means there is nothing to scroll to.
    QCOMPARE(list->horizontalScrollBar()->maximum(), 0);
    // Every entry still spans the viewport, so a click anywhere on its row selects it.
    const QModelIndex first = p.window.list_model()->index(0);
    QCOMPARE(list->visualRect(first).width(), list->viewport()->width());
}

// Arrow keys and Enter select a customer; the page with a selected customer, a long name and
// two balance lines still fits the page area a 1024 x 600 screen leaves beside the rate
// board (648 pixels), so nothing is cut off at the right.
void TstCustomerWindow::keyboard_selects_and_small_screen_fits() {
    OPEN_BACKEND(fx);
    add_customer(QStringLiteral("Ali Veli"));
    const qint64 id =
        add_customer(QStringLiteral("Ayşe Kaya Yılmaz Öztürk Çelikkaya Karadeniz Ereğlisi"));
    QVERIFY(record(id, "DEBT", 2950, QStringLiteral("TL")));
    QVERIFY(record(id, "PAYMENT", 2, QStringLiteral("CEYREK_YENI")));
    Page p;
    QVERIFY(p.load());
    QListView* list = p.window.customer_list();
    // A widget gets the keyboard focus only in the active window, and on the offscreen platform
    // nobody activates it by clicking.
    QApplication::setActiveWindow(&p.window);
    list->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY_WITH_TIMEOUT(list->hasFocus(), testsupport::WAIT_MS);
    // The start is fixed at row 0, "Ali Veli", so one press of Down lands on row 1, the customer
    // with the long name.
    list->setCurrentIndex(p.window.list_model()->index(0));
    QTest::keyClick(list, Qt::Key_Down);
    // Moving through the list must not yet select a customer for the page; that takes the Enter
    // key.
    QVERIFY(!p.window.selected_customer_id());
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(p.window.selected_customer_id(), std::optional<qint64>(id));
    QVERIFY(p.window.details_panel()->isVisible());
    QCOMPARE(p.window.balance_label()->text(),
             QStringLiteral("2,950.00 TL (Borç)\n2.00 CEYREK_YENI (Alacak)"));
    p.window.resize(648, 458);
    // The width would stop above 648 if the layout's minimum did not allow it, so reaching it is
    // already part of the check.
    QTRY_COMPARE_WITH_TIMEOUT(p.window.width(), 648, testsupport::WAIT_MS);
    QTRY_VERIFY_WITH_TIMEOUT(!p.window.details_panel()->geometry().isEmpty(), testsupport::WAIT_MS);
    // Lets pending layout requests run, so the size hint read next reflects the shrunken window.
    QApplication::processEvents();
    QVERIFY2(p.window.minimumSizeHint().width() <= 648,
             qPrintable(QString::number(p.window.minimumSizeHint().width())));
}

// With the database unreachable the list must not look like a shop without customers: the
// entries of the last good load stay, under a red line with the error.
void TstCustomerWindow::failed_load_keeps_entries() {
    OPEN_BACKEND(fx);
    add_customer(QStringLiteral("Ayşe Kaya"));
    add_customer(QStringLiteral("Burak Çelik"));
    Page p;
    QVERIFY(p.load());
    const auto texts = [&] {
        QStringList out;
        for (int r = 0; r < p.window.list_model()->rowCount(); ++r)
            out << p.window.list_model()->index(r).data().toString();
        return out;
    };
    // A snapshot of the good state, compared text by text after the failed load.
    const QStringList shown = texts();
    QCOMPARE(shown.size(), 2);
    QVERIFY(!p.window.list_error_label()->isVisible());

    // Closing the session alone might be repaired by a reconnect, so the table is also renamed
    // away: a query on customers then fails on a new connection too.
    db_manager.get_session().close();
    fx.raw_exec(QStringLiteral("ALTER TABLE customers RENAME TO customers_away"));
    // The load helper succeeds here as well, because customers_shown is emitted after a failed
    // load too. It says that the outcome is displayed, not that it was good.
    QVERIFY(p.load());
    QCOMPARE(texts(), shown);
    QVERIFY(p.window.customer_list()->isEnabled());
    QVERIFY(p.window.list_error_label()->isVisible());
    const QString line = p.window.list_error_label()->text();
    QVERIFY2(line.startsWith(QStringLiteral("⚠ Müşteri listesi yüklenemedi: ")), qPrintable(line));
    // Being longer than the fixed prefix means that an error text follows it. The wording is left
    // open because it differs between the backends.
    QVERIFY2(line.size() > QStringLiteral("⚠ Müşteri listesi yüklenemedi: ").size(),
             qPrintable(line));
    QVERIFY(p.window.list_error_label()->styleSheet().contains(QStringLiteral("#dc3545")));
    // A failed load is reported in the line above the list and must not interrupt the user with a
    // box.
    QVERIFY(p.boxes.isEmpty());
    // The entries kept still carry their customers, so they can be selected.
    QVERIFY(p.window.list_model()->index(0).data(CustomerListModel::ID_ROLE).isValid());

    fx.raw_exec(QStringLiteral("ALTER TABLE customers_away RENAME TO customers"));
    // Goes through the session that was closed above, so it also depends on the session opening
    // itself again when it is used.
    add_customer(QStringLiteral("Cem Öz"));
    QVERIFY(p.load());
    // The third entry proves that the list was really read again, since the kept entries would
    // still number two.
    QCOMPARE(texts().size(), 3);
    QVERIFY(!p.window.list_error_label()->isVisible());
}

// Creates the QApplication that widgets need and runs the slots. The moc file is included after it
// because the class with Q_OBJECT is declared in a .cpp file, not in a header.
QTEST_MAIN(TstCustomerWindow)
#include "tst_customer_window.moc"
