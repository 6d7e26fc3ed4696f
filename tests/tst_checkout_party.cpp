// Who and how of a checkout at the counter, stored and read back by plain SQL on SQLite and
// MariaDB: the payment method chosen by key, a sale on account adding exactly its total to the
// customer's account in the checkout's own transaction (and nothing when the checkout fails),
// the customer chosen in the picker, a buy-back refused without a seller or with a wrong
// identity number, the cashier's full name, the shop's details on the printed receipt, older
// snapshot tables upgraded, and the counter with these controls at the usual screen sizes.
#include "database/init_db.h"
#include "database/return_queries.h"
#include "database/snapshot_queries.h"
#include "domain/tckn.h"
#include "services/devices/shop_details_settings.h"
#include "tst_pos_fixture.h"
#include "tst_receipt_support.h"
#include "ui/customer_list_model.h"
#include "ui/customer_picker_dialog.h"
#include "ui/print_dialogs.h"
#include "ui/theme.h"

#include <QApplication>
#include <QLayout>
#include <QListView>
#include <QPrinter>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace postest;

namespace {

// The workstation's settings in a folder of the case's own.
struct TempSettings {
    // Removed with its contents when the struct goes, so the struct has to outlive whatever reads
    // or writes settings in the case.
    QTemporaryDir dir;
    TempSettings() {
        // Both formats are redirected, so it does not matter which of the two a QSettings object
        // uses. The path applies to objects made afterwards; this must run before the first
        // setting is saved or read.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    }
};

// Writes the customer with plain SQL, with no phone and with the balance set directly, so that the
// starting balance has no account entries behind it. shop_id 2 makes a customer who must stay
// hidden from the counter's shop 1.
qint64 add_customer(PosFixture& fx, const QString& name, double balance, int shop_id = 1) {
    QSqlQuery q = fx.raw("INSERT INTO customers (shop_id, full_name, phone, current_balance) "
                         "VALUES (?, ?, NULL, ?)",
                         {shop_id, name, balance});
    return q.lastInsertId().toLongLong();
}

// A counter with one piece in stock, priced from shop_rates().
struct Counter {
    // Held by reference, and the page works on its session: the fixture must be declared before
    // the Counter in each case, so that it is destroyed after it.
    PosFixture& fx;
    POSWindow page;
    qint64 piece_id = 0;
    // Brings the page to the state a cashier finds it in: named cashier, mode, a piece in stock,
    // rates, and an active window. Cases then only press keys and scan.
    explicit Counter(PosFixture& f, TransactionMode mode = TransactionMode::Sale)
        : fx(f), page(f.session(), 1) {
        // The login name and the full name differ on purpose: cases check that the full name is
        // the one stored and printed.
        page.set_cashier(QStringLiteral("kasiyer.ayse"), QStringLiteral("Altınbaş Kuyumculuk"),
                         QStringLiteral("Ayşe Kaya"));
        page.set_mode(mode);
        // Three in stock; the failing checkouts expect to find the same three afterwards.
        piece_id = fx.add_product("BLZ-1", "Burma Bilezik", "Bilezik", 10.0, 0.916, 0.05, 3);
        page.update_rates(shop_rates(2890.10, 2950.45));
        // The page's keys work where the cashier works: in its shown, active window.
        page.resize(1366, 768);
        page.show();
        page.activateWindow();
        // Only recorded here, because a QVERIFY in a constructor would end the constructor and not
        // the case. Each case checks active itself before it sends keys.
        active = QTest::qWaitForWindowActive(&page);
    }
    bool active = false;
    // Scans the piece and checks out; the new sale's id, or 0.
    qint64 checkout() {
        // Reports success through the database and not through the page: MAX(id) is 0 while there
        // are no sales. Where a sale existed before, a refused checkout would give that older id,
        // so such a case must compare with it.
        scan(page, "BLZ-1");
        press(page, page.checkout_button());
        return fx.raw_value("SELECT COALESCE(MAX(id), 0) FROM sales").toLongLong();
    }
    // Keys go to the barcode field, where the focus is while a cashier scans, so the shortcuts are
    // shown to work from there.
    void key(Qt::Key k) { QTest::keyClick(page.barcode_input(), k); }
};

// Chooses the customer through the picker as a cashier does: F9, the name typed, Enter.
[[nodiscard]] bool pick_customer(Counter& c, const QString& typed) {
    // The result has to be checked by the caller: a helper that returns bool cannot use QVERIFY,
    // which returns without a value.
    c.key(Qt::Key_F9);
    CustomerPickerDialog* picker = c.page.customer_picker();
    VERIFY_OR_FALSE(picker);
    // Loaded on a thread of its own: the dialog is up before the list has come.
    QTest::keyClicks(picker->search_field(), typed);
    // Waits for two things together, the load being over and at least one row, because an empty
    // model right after opening says nothing about the search.
    if (!QTest::qWaitFor([&] { return !picker->loading() && picker->model()->rowCount() > 0; },
                         testsupport::WAIT_MS))
        VERIFY_OR_FALSE(!picker->loading());
    QTest::keyClick(picker->search_field(), Qt::Key_Return);
    // The choice is complete only once the page has no picker any more; reading the party bar
    // before that could still find the old customer.
    VERIFY_OR_FALSE(
        QTest::qWaitFor([&] { return !c.page.customer_picker(); }, testsupport::WAIT_MS));
    return true;
}

// Makes the database itself refuse one kind of write to a table, so a checkout fails in the middle
// and not at a check up front. For "customers" and "UPDATE" the trigger is named refuse_customers
// and runs before each update. SQLite and MariaDB raise errors differently but with the same text,
// which the cases look for in the message box.
void refuse_inserts(PosFixture& fx, const QString& table, const QString& event = "INSERT") {
    if (fx.db().mysql)
        fx.raw(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %2 ON %1 FOR EACH ROW SIGNAL "
                              "SQLSTATE '45000' SET MESSAGE_TEXT = 'refused here'")
                   .arg(table, event));
    else
        fx.raw(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %2 ON %1 BEGIN SELECT "
                              "RAISE(ABORT, 'refused here'); END")
                   .arg(table, event));
}

} // namespace

// A slot whose name ends in _data fills the rows for the slot of the same name, and Qt runs that
// slot once per row. Most cases run on both databases; the layout case uses SQLite alone, as its
// rows vary in window size and mode.
class TstCheckoutParty : public QObject {
    Q_OBJECT
private slots:
    void payment_method_by_key_data();
    void payment_method_by_key();
    void account_checkout_adds_the_total_data();
    void account_checkout_adds_the_total();
    void failing_account_checkout_adds_nothing_data();
    void failing_account_checkout_adds_nothing();
    void account_return_gives_the_amount_back_data();
    void account_return_gives_the_amount_back();
    void account_needs_a_customer_data() { VELMORA_BACKEND_ROWS(); }
    void account_needs_a_customer();
    void picker_searches_off_the_ui_thread_data() { VELMORA_BACKEND_ROWS(); }
    void picker_searches_off_the_ui_thread();
    void buy_back_needs_its_seller_data();
    void buy_back_needs_its_seller();
    void receipt_button_prints_details_data();
    void receipt_button_prints_details();
    void older_snapshot_table_gains_the_columns_data() { VELMORA_BACKEND_ROWS(); }
    void older_snapshot_table_gains_the_columns();
    void controls_fit_the_counter_data();
    void controls_fit_the_counter();
};

void TstCheckoutParty::payment_method_by_key_data() {
    QTest::addColumn<QString>("backend");
    // Pressed in this order before the scan; an empty list leaves the page's starting choice.
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("stored");
    for (const char* b : {"sqlite", "mariadb"}) {
        QTest::addRow("%s: no key, cash", b) << b << QList<int>{} << "CASH";
        QTest::addRow("%s: F6 card", b) << b << QList<int>{Qt::Key_F6} << "CARD";
        // The last key wins: F5 takes the choice back from card to cash.
        QTest::addRow("%s: F6 then F5", b) << b << QList<int>{Qt::Key_F6, Qt::Key_F5} << "CASH";
    }
}

// Checks the choice twice, on the buttons before the checkout and in the stored snapshot after it,
// so a button that shows one method while another is saved is caught.
void TstCheckoutParty::payment_method_by_key() {
    QFETCH(QList<int>, keys);
    QFETCH(QString, stored);
    PosFixture fx;
    POS_OPEN(fx);
    Counter c(fx);
    QVERIFY(c.active);
    for (int k : keys)
        c.key(Qt::Key(k));
    // Compared with the expected state rather than just checked, so the button of the other method
    // must be off as well.
    QCOMPARE(c.page.party_bar()->cash_button()->isChecked(), stored == "CASH");
    QCOMPARE(c.page.party_bar()->card_button()->isChecked(), stored == "CARD");
    const qint64 sale_id = c.checkout();
    // A refused checkout leaves its reason in a message box; the last one is printed to explain
    // the failure.
    QVERIFY2(sale_id > 0, qPrintable(fx.boxes.isEmpty() ? QString() : fx.boxes.last().message));
    QCOMPARE(fx.raw_value("SELECT payment_method FROM sale_snapshots WHERE sale_id = ?", {sale_id})
                 .toString(),
             stored);
    QCOMPARE(fx.raw_value("SELECT cashier_name FROM sale_snapshots WHERE sale_id = ?", {sale_id})
                 .toString(),
             QStringLiteral("Ayşe Kaya"));
    // Cash and card must leave the customer accounts untouched.
    QCOMPARE(fx.count("customer_transactions"), 0);
    // The next cart starts as cash again.
    QVERIFY(c.page.party_bar()->cash_button()->isChecked());
}

void TstCheckoutParty::account_checkout_adds_the_total_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("entry_type");
    // The direction of the change in the balance: +1 when the customer owes more, -1 when the shop
    // does.
    QTest::addColumn<double>("sign");
    for (const char* b : {"sqlite", "mariadb"}) {
        QTest::addRow("%s: sale on account", b) << b << int(TransactionMode::Sale) << "DEBT" << 1.0;
        // The shop owes the customer for gold bought on account.
        QTest::addRow("%s: buy-back on account", b)
            << b << int(TransactionMode::Purchase) << "PAYMENT" << -1.0;
    }
}

// Follows one checkout on account through all the tables it touches: the sale, the account entry,
// the balance, the audit log and the snapshot.
void TstCheckoutParty::account_checkout_adds_the_total() {
    QFETCH(int, mode);
    QFETCH(QString, entry_type);
    QFETCH(double, sign);
    PosFixture fx;
    POS_OPEN(fx);
    // The balance starts at an amount other than 0, so that setting it to the total and adding the
    // total give different results.
    const qint64 zeynep = add_customer(fx, "Zeynep Demir", 1500.25);
    // A second customer, so that choosing by the typed text can go wrong and be noticed.
    add_customer(fx, "Ali Veli", 0.0);
    Counter c(fx, TransactionMode(mode));
    QVERIFY(c.active);
    // A buy-back is refused without its seller, so the seller has to be filled in even when a
    // customer is chosen.
    if (TransactionMode(mode) == TransactionMode::Purchase) name_seller(c.page);
    QVERIFY(pick_customer(c, "zeyn"));
    QCOMPARE(c.page.party_bar()->customer_id(), zeynep);
    c.key(Qt::Key_F7);
    QVERIFY(c.page.party_bar()->account_button()->isChecked());
    const qint64 sale_id = c.checkout();
    QVERIFY2(sale_id > 0, qPrintable(fx.boxes.isEmpty() ? QString() : fx.boxes.last().message));

    // The total is read from the stored sale and not worked out here, so the entry and the balance
    // are held to the amount that was really recorded.
    const double total =
        fx.raw_value("SELECT total_amount_tl FROM sales WHERE id = ?", {sale_id}).toDouble();
    QVERIFY(total > 0);
    const QList<QVariantList> entries =
        fx.db().rows("SELECT customer_id, transaction_type, amount, currency, description, "
                     "shop_id FROM customer_transactions");
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0][0].toLongLong(), zeynep);
    QCOMPARE(entries[0][1].toString(), entry_type);
    // The amount is stored as a positive number in both modes; only the type, DEBT or PAYMENT,
    // tells the direction.
    QCOMPARE(entries[0][2].toDouble(), total);
    QCOMPARE(entries[0][3].toString(), QStringLiteral("TL"));
    QVERIFY2(entries[0][4].toString().contains(QStringLiteral("Fiş No %1").arg(sale_id)),
             qPrintable(entries[0][4].toString()));
    QCOMPARE(entries[0][5].toInt(), 1);
    // With a total of 2,000, a sale would give 3,500.25 and a buy-back -499.75.
    QCOMPARE(
        fx.raw_value("SELECT current_balance FROM customers WHERE id = ?", {zeynep}).toDouble(),
        1500.25 + sign * total);
    // One audit row for the account entry, counted by its kind, so the checkout's own audit row
    // does not disturb the count.
    QCOMPARE(fx.raw_value("SELECT COUNT(*) FROM audit_log WHERE kind = 'LEDGER_LINE' AND "
                          "subject_id = ?",
                          {zeynep})
                 .toInt(),
             1);
    const QList<QVariantList> head = fx.db().rows(
        "SELECT payment_method, customer_id, customer_name FROM sale_snapshots WHERE sale_id = ?",
        {sale_id});
    QCOMPARE(head.size(), 1);
    QCOMPARE(head[0][0].toString(), QStringLiteral("ACCOUNT"));
    QCOMPARE(head[0][1].toLongLong(), zeynep);
    QCOMPARE(head[0][2].toString(), QStringLiteral("Zeynep Demir"));
    // The customer goes with the cart: the next one starts with nobody named.
    QCOMPARE(c.page.party_bar()->customer_id(), 0);
}

// The rows stop the checkout at different points: while the entry is written, when the balance is
// changed, at the closing audit row, or because the customer is no longer this shop's. The result
// has to be the same each time.
void TstCheckoutParty::failing_account_checkout_adds_nothing_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("message");
    for (const char* b : {"sqlite", "mariadb"}) {
        QTest::addRow("%s: entry refused", b) << b << "entry"
                                              << "refused here";
        // After the entry is written: it must go with the rest.
        QTest::addRow("%s: balance refused", b) << b << "balance"
                                                << "refused here";
        QTest::addRow("%s: checkout's audit refused", b) << b << "audit"
                                                         << "refused here";
        QTest::addRow("%s: customer deleted meanwhile", b) << b << "deleted"
                                                           << "Müşteri bulunamadı";
        // The same message as for a deleted customer: the cashier is not told that the customer
        // exists in another shop.
        QTest::addRow("%s: another shop's customer", b) << b << "other shop"
                                                        << "Müşteri bulunamadı";
    }
}

// The failure is set up after the customer has been picked and F7 pressed, so the page goes into
// the checkout with a choice that was good when it was made.
void TstCheckoutParty::failing_account_checkout_adds_nothing() {
    QFETCH(QString, failure);
    QFETCH(QString, message);
    PosFixture fx;
    POS_OPEN(fx);
    const qint64 customer = add_customer(fx, "Zeynep Demir", 100.0);
    Counter c(fx);
    QVERIFY(c.active);
    QVERIFY(pick_customer(c, "Zeynep"));
    c.key(Qt::Key_F7);
    if (failure == "entry") refuse_inserts(fx, "customer_transactions");
    // The balance is changed by an UPDATE of the customer's row, so the trigger has to be for that
    // event; an INSERT trigger would not fire.
    if (failure == "balance") refuse_inserts(fx, "customers", "UPDATE");
    if (failure == "audit") {
        // The checkout's own audit row comes last, after the account entry and its audit row.
        if (fx.db().mysql)
            fx.raw("CREATE TRIGGER refuse_checkout_audit BEFORE INSERT ON audit_log FOR EACH ROW "
                   "BEGIN IF NEW.kind = 'CHECKOUT' THEN SIGNAL SQLSTATE '45000' SET "
                   "MESSAGE_TEXT = 'refused here'; END IF; END");
        else
            fx.raw("CREATE TRIGGER refuse_checkout_audit BEFORE INSERT ON audit_log WHEN "
                   "NEW.kind = 'CHECKOUT' BEGIN SELECT RAISE(ABORT, 'refused here'); END");
    }
    // The page still holds the id of the row that is deleted here, so the checkout itself has to
    // notice that it is gone.
    if (failure == "deleted") fx.raw("DELETE FROM customers WHERE id = ?", {customer});
    if (failure == "other shop")
        fx.raw("UPDATE customers SET shop_id = 2 WHERE id = ?", {customer});
    // The database had no sales before, so 0 means that none was stored.
    QCOMPARE(c.checkout(), 0);
    QVERIFY2(!fx.boxes.isEmpty() && fx.boxes.last().message.contains(message),
             qPrintable(fx.boxes.isEmpty() ? QString() : fx.boxes.last().message));
    // A write left behind by a partly undone checkout would show in one of these counts or in the
    // stock.
    QCOMPARE(fx.count("sales"), 0);
    QCOMPARE(fx.count("sale_snapshots"), 0);
    QCOMPARE(fx.count("customer_transactions"), 0);
    QCOMPARE(fx.stock_of(c.piece_id), 3);
    // In the "deleted" row there is no customer left to read a balance from.
    if (failure != "deleted")
        QCOMPARE(fx.raw_value("SELECT current_balance FROM customers WHERE id = ?", {customer})
                     .toDouble(),
                 100.0);
    // The entry's own audit row has to disappear with it, or the log would tell of a debt that was
    // never stored.
    QCOMPARE(fx.raw_value("SELECT COUNT(*) FROM audit_log WHERE kind = 'LEDGER_LINE'").toInt(), 0);
    // The cart is kept for the cashier to correct.
    QCOMPARE(cart_rows(c.page), 1);
}

void TstCheckoutParty::account_return_gives_the_amount_back_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("mode");
    // The type of the entry written by the return, the opposite of the one the checkout wrote:
    // DEBT is answered by PAYMENT, and PAYMENT by DEBT.
    QTest::addColumn<QString>("back_type");
    for (const char* b : {"sqlite", "mariadb"}) {
        QTest::addRow("%s: sale returned", b) << b << int(TransactionMode::Sale) << "PAYMENT";
        QTest::addRow("%s: buy-back returned", b) << b << int(TransactionMode::Purchase) << "DEBT";
    }
}

// What the account was charged goes back with the return, in the return's transaction.
void TstCheckoutParty::account_return_gives_the_amount_back() {
    QFETCH(int, mode);
    QFETCH(QString, back_type);
    PosFixture fx;
    POS_OPEN(fx);
    const qint64 customer = add_customer(fx, "Zeynep Demir", 250.0);
    Counter c(fx, TransactionMode(mode));
    QVERIFY(c.active);
    if (TransactionMode(mode) == TransactionMode::Purchase) name_seller(c.page);
    QVERIFY(pick_customer(c, "Zeynep"));
    c.key(Qt::Key_F7);
    const qint64 sale_id = c.checkout();
    QVERIFY(sale_id > 0);
    // Shows that the checkout did move the balance. Without this, an account that was never
    // charged would also end at 250 and pass.
    QVERIFY(
        fx.raw_value("SELECT current_balance FROM customers WHERE id = ?", {customer}).toDouble() !=
        250.0);
    // Returns the one piece that was sold. The return is stored under an id of its own, higher
    // than the sale's, and its entry and receipt are looked up by that id.
    const qint64 return_id =
        return_queries::record_return(fx.session(), sale_id, {{c.piece_id, 1}}, "Vazgeçti");
    QVERIFY(return_id > sale_id);
    // Ordered by id, so entries[0] is the checkout's and entries[1] the return's.
    const QList<QVariantList> entries = fx.db().rows(
        "SELECT transaction_type, amount, description FROM customer_transactions ORDER BY id");
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries[1][0].toString(), back_type);
    // Both amounts are positive and equal; the opposite types are what cancels them.
    QCOMPARE(entries[1][1].toDouble(), entries[0][1].toDouble());
    QCOMPARE(entries[1][2].toString(), QStringLiteral("İade (Fiş No %1)").arg(return_id));
    QCOMPARE(
        fx.raw_value("SELECT current_balance FROM customers WHERE id = ?", {customer}).toDouble(),
        250.0);
    // The return's receipt says how the returned checkout was paid, and for whom.
    const std::optional<StoredReceipt> receipt = queries::load_receipt(fx.session(), return_id);
    // The receipt is optional, and the lines below dereference it, so it has to be checked first.
    QVERIFY(receipt);
    QCOMPARE(receipt->snapshot.payment_method, QStringLiteral("ACCOUNT"));
    QCOMPARE(receipt->snapshot.customer_name, QStringLiteral("Zeynep Demir"));
}

// F7 without a customer does not stop the cashier at once; the refusal comes at the checkout,
// names the key that opens the picker and keeps the cart.
void TstCheckoutParty::account_needs_a_customer() {
    PosFixture fx;
    POS_OPEN(fx);
    Counter c(fx);
    QVERIFY(c.active);
    c.key(Qt::Key_F7);
    QCOMPARE(c.checkout(), 0);
    QCOMPARE(fx.boxes.last().message, QStringLiteral("Cari ödeme için önce müşteri seçin (F9)."));
    QCOMPARE(fx.count("sales"), 0);
    QCOMPARE(cart_rows(c.page), 1);
}

void TstCheckoutParty::picker_searches_off_the_ui_thread() {
    PosFixture fx;
    POS_OPEN(fx);
    add_customer(fx, "Zeynep Demir", 0.0);
    const qint64 ali = add_customer(fx, "Ali Şahin", 0.0);
    // Belongs to shop 2 and has the same first name, so it would show up in the list if the shop
    // were not part of the query.
    add_customer(fx, "Ali Başka Dükkân", 0.0, 2);
    Counter c(fx);
    QVERIFY(c.active);
    c.key(Qt::Key_F9);
    CustomerPickerDialog* picker = c.page.customer_picker();
    QVERIFY(picker);
    // Open at once, while the list is still on its way.
    QVERIFY(picker->isVisible());
    // Right after the key the list must still be loading; a dialog that fetched its customers
    // before showing would already be done here.
    QVERIFY(picker->loading());
    QTRY_VERIFY_WITH_TIMEOUT(!picker->loading(), testsupport::WAIT_MS);
    QCOMPARE(picker->model()->rowCount(), 2); // the shop's own customers only
    // Folded search: "sahin" finds "Şahin"; Down and Up move from the search field.
    QTest::keyClicks(picker->search_field(), "sahin");
    // Waits for the end of the loading and for the single row together, as the list still holds
    // both customers until the search has been applied.
    QTRY_VERIFY_WITH_TIMEOUT(!picker->loading() && picker->model()->rowCount() == 1,
                             testsupport::WAIT_MS);
    // Sent to the search field and not to the list: the field has to pass the arrow on, so that
    // the cashier can type and choose without changing focus.
    QTest::keyClick(picker->search_field(), Qt::Key_Down);
    QCOMPARE(picker->list()->currentIndex().row(), 0);
    QTest::keyClick(picker->search_field(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!c.page.customer_picker(), testsupport::WAIT_MS);
    QCOMPARE(c.page.party_bar()->customer_id(), ali);
    QVERIFY(c.page.party_bar()->customer_button()->text().contains("Ali Şahin"));
    // "Müşterisiz" names none again.
    c.key(Qt::Key_F9);
    QVERIFY(c.page.customer_picker());
    // The button closes the dialog just as a choice does, but leaves customer id 0, which stands
    // for nobody.
    QTest::mouseClick(c.page.customer_picker()->none_button(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!c.page.customer_picker(), testsupport::WAIT_MS);
    QCOMPARE(c.page.party_bar()->customer_id(), 0);
}

// The valid number shows how the two check digits work. For 10000000146 the digits at odd places
// up to the 9th add up to 2 and those at even places up to the 8th to 0, so the 10th is (2 x 7 -
// 0) mod 10 = 4. The first ten add up to 6, which is the 11th. The refused rows each break a
// single rule.
void TstCheckoutParty::buy_back_needs_its_seller_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("tckn");
    QTest::addColumn<QString>("message"); // empty: stored
    // Follows the messages about the number; the message about a missing name stands without it.
    const QString refused = QStringLiteral("\nİşlem kaydedilmedi.");
    for (const char* b : {"sqlite", "mariadb"}) {
        QTest::addRow("%s: valid", b) << b << "Mehmet Yılmaz"
                                      << "10000000146"
                                      << "";
        // Spaces only, with a valid number: a name has to have something in it besides blanks.
        QTest::addRow("%s: no name", b) << b << "  "
                                        << "10000000146"
                                        << "Bozma için satıcının adı soyadı girilmelidir (F10).";
        QTest::addRow("%s: no number", b) << b << "Mehmet Yılmaz"
                                          << "" << tckn::message(tckn::Problem::Empty) + refused;
        // The 10th digit is 5 where the sum asks for 4.
        QTest::addRow("%s: wrong 10th digit", b)
            << b << "Mehmet Yılmaz"
            << "10000000156" << tckn::message(tckn::Problem::TenthDigit) + refused;
        QTest::addRow("%s: wrong 11th digit", b)
            << b << "Mehmet Yılmaz"
            << "10000000147" << tckn::message(tckn::Problem::EleventhDigit) + refused;
        QTest::addRow("%s: 10 digits", b)
            << b << "Mehmet Yılmaz"
            << "1000000014" << tckn::message(tckn::Problem::WrongLength) + refused;
        // Both check digits are right here: (20 x 7 - 16) mod 10 = 4, and the first ten digits add
        // up to 40, which gives 0. The leading zero is the only reason left to refuse it.
        QTest::addRow("%s: leading 0", b)
            << b << "Mehmet Yılmaz"
            << "01234567840" << tckn::message(tckn::Problem::LeadingZero) + refused;
    }
}

// Fills in the seller as the cashier does, by keys and focus, then checks out. A row with a
// message expects a refusal with nothing stored; the row without one expects name and number in
// the snapshot.
void TstCheckoutParty::buy_back_needs_its_seller() {
    QFETCH(QString, name);
    QFETCH(QString, tckn);
    QFETCH(QString, message);
    PosFixture fx;
    POS_OPEN(fx);
    Counter c(fx, TransactionMode::Purchase);
    QVERIFY(c.active);
    // F10 takes the cashier to the seller's name; Enter to the number.
    c.key(Qt::Key_F10);
    QVERIFY(c.page.party_bar()->seller_name_field()->hasFocus());
    // Typed as one text: QTest types ASCII only.
    c.page.party_bar()->seller_name_field()->insert(name);
    QTest::keyClick(c.page.party_bar()->seller_name_field(), Qt::Key_Return);
    QVERIFY(c.page.party_bar()->seller_tckn_field()->hasFocus());
    QTest::keyClicks(c.page.party_bar()->seller_tckn_field(), tckn);
    // The field takes a wrong number as it was typed; it is the checkout that judges it.
    QCOMPARE(c.page.party_bar()->seller_tckn(), tckn);
    qint64 sale_id = 0;
    QString console;
    {
        // The capture covers the checkout alone. Its text is read inside the block, while the
        // capture still exists, and the checks come after it, so that their own messages reach the
        // real output.
        testsupport::StdoutCapture capture;
        sale_id = c.checkout();
        console = testsupport::program_output(capture);
    }
    // The refused rows end here; what follows reads a sale that they do not have.
    if (!message.isEmpty()) {
        QCOMPARE(sale_id, 0);
        QCOMPARE(fx.boxes.last().message, message);
        QCOMPARE(fx.count("sales"), 0);
        // The piece is still in the cart, so the cashier can correct the seller and try again
        // without scanning anew.
        QCOMPARE(cart_rows(c.page), 1);
        return;
    }
    QVERIFY2(sale_id > 0, qPrintable(fx.boxes.isEmpty() ? QString() : fx.boxes.last().message));
    const QList<QVariantList> head = fx.db().rows(
        "SELECT seller_name, seller_tckn FROM sale_snapshots WHERE sale_id = ?", {sale_id});
    QCOMPARE(head.size(), 1);
    QCOMPARE(head[0][0].toString(), QStringLiteral("Mehmet Yılmaz"));
    QCOMPARE(head[0][1].toString(), tckn);
    // Personal data: never on the console.
    QVERIFY2(!console.contains(tckn), qPrintable(console));
    // The next buy-back names its own seller.
    QVERIFY(c.page.party_bar()->seller_tckn().isEmpty());
}

void TstCheckoutParty::receipt_button_prints_details_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("details");
    for (const char* b : {"sqlite", "mariadb"}) {
        QTest::addRow("%s: details set", b) << b << true;
        QTest::addRow("%s: none set", b) << b << false;
    }
}

// The settings as "Kaydet" leaves them, read when the counter's receipt button prints.
void TstCheckoutParty::receipt_button_prints_details() {
    QFETCH(bool, details);
    // Stands before everything else, so that the details are saved into and read from the
    // temporary folder, which is removed last.
    TempSettings settings;
    PosFixture fx;
    POS_OPEN(fx);
    if (details) {
        ShopDetails d;
        // The line break splits the address; its two halves are looked for separately below.
        d.address = QStringLiteral("Kapalıçarşı No 12\nFatih / İstanbul");
        d.phone = QStringLiteral("0212 555 12 34");
        d.tax_office = QStringLiteral("Beyazıt");
        d.tax_number = QStringLiteral("1234567890");
        shop_details_settings::save(d);
    }
    const qint64 customer = add_customer(fx, "Zeynep Demir", 0.0);
    Counter c(fx);
    QVERIFY(c.active);
    QVERIFY(pick_customer(c, "Zeynep"));
    c.key(Qt::Key_F6);
    QVERIFY(c.checkout() > 0);
    QVERIFY(customer > 0);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fis.pdf"));
    // Takes the place of the print dialog: it points the printer at a PDF file on an 80 x 200 mm
    // page and returns true, as if the cashier had accepted.
    PrintDialogs::set_answerer([&](QPrinter& printer, const QString&) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setPageSize(QPageSize(QSizeF(80, 200), QPageSize::Millimeter));
        return true;
    });
    // The answerer refers to path, a local of this case. The guard removes it on each way out,
    // including a failed check, so a later print cannot call it with a dead reference.
    const auto forget = qScopeGuard([] { PrintDialogs::clear_answerer(); });
    QTest::mouseClick(c.page.receipt_button(), Qt::LeftButton);
    const QString text = receipttest::pdf_text(path);
    const QString flat = receipttest::squeezed(text);
    QVERIFY2(flat.contains(receipttest::squeezed("Kasiyer Ayşe Kaya")), qPrintable(text));
    // The login name was given to the page as well and must not reach the customer's paper.
    QVERIFY2(!text.contains("kasiyer.ayse"), qPrintable(text));
    QVERIFY2(flat.contains(receipttest::squeezed("Ödeme Kart")), qPrintable(text));
    QVERIFY2(flat.contains(receipttest::squeezed("Müşteri Zeynep Demir")), qPrintable(text));
    // Compared with details, so that one loop serves both rows: each part must be found when the
    // details are set and must not be when they are not.
    for (const char* part : {"Kapalıçarşı No 12", "Fatih / İstanbul", "Tel: 0212 555 12 34",
                             "Vergi Dairesi: Beyazıt", "Vergi No: 1234567890"})
        QVERIFY2(flat.contains(receipttest::squeezed(QString::fromUtf8(part))) == details,
                 qPrintable(text));
    // Without details the labels have to go too; a bare "Tel:" or "Vergi No:" with nothing after
    // it would fail here.
    QVERIFY2(text.contains("Tel") == details && text.contains("Vergi") == details,
             qPrintable(text));
}

// A database made before these columns: the snapshot table gets them, its rows read as cash
// sales with nobody named, and a new checkout stores all of them.
void TstCheckoutParty::older_snapshot_table_gains_the_columns() {
    PosFixture fx;
    POS_OPEN(fx);
    // The fixture's table already has the new columns, so it is replaced by one without payment
    // method, customer, cashier name and seller.
    fx.raw("DROP TABLE sale_snapshots");
    // SQLite numbers an INTEGER primary key by itself, while MariaDB needs AUTO_INCREMENT. The
    // character set is given there so that Turkish letters can be stored.
    fx.raw(QStringLiteral("CREATE TABLE sale_snapshots (id INTEGER NOT NULL%1, shop_id INTEGER "
                          "NOT NULL, sale_id INTEGER NOT NULL, shop_name VARCHAR(255), cashier "
                          "VARCHAR(255), rate_side VARCHAR(10) NOT NULL, rates_received_at "
                          "DATETIME, created_at DATETIME, PRIMARY KEY (id))%2")
               .arg(fx.db().mysql ? QStringLiteral(" AUTO_INCREMENT") : QString(),
                    fx.db().mysql ? QStringLiteral(" DEFAULT CHARSET=utf8mb4") : QString()));
    fx.raw("INSERT INTO sales (shop_id, transaction_type, date, total_amount_tl) VALUES (1, "
           "'SALE', '2025-01-02 10:00:00', 150.5)");
    const qint64 old_sale = fx.raw_value("SELECT MAX(id) FROM sales").toLongLong();
    fx.raw("INSERT INTO sale_snapshots (shop_id, sale_id, shop_name, cashier, rate_side) VALUES "
           "(1, ?, 'Altınbaş', 'eski.kasiyer', 'sell')",
           {old_sale});

    // Runs with the old row already in the table, so both the new columns and the values that
    // existing rows get in them are tested.
    schema::init_db();

    const std::optional<StoredReceipt> old = queries::load_receipt(fx.session(), old_sale);
    QVERIFY(old);
    // An old row has to load without errors and read as cash, customer id 0 and empty names, just
    // like a sale where nobody was named.
    QCOMPARE(old->snapshot.payment_method, QStringLiteral("CASH"));
    QCOMPARE(old->snapshot.customer_id, 0);
    QVERIFY(old->snapshot.cashier_name.isEmpty());
    QVERIFY(old->snapshot.seller_tckn.isEmpty());
    // A buy-back, so that the new checkout fills the seller's columns as well.
    Counter c(fx, TransactionMode::Purchase);
    QVERIFY(c.active);
    name_seller(c.page);
    c.key(Qt::Key_F6);
    const qint64 sale_id = c.checkout();
    // Compared with old_sale and not with 0: the database already has a sale, and a refused
    // checkout would return its id.
    QVERIFY2(sale_id > old_sale,
             qPrintable(fx.boxes.isEmpty() ? QString() : fx.boxes.last().message));
    const QList<QVariantList> head =
        fx.db().rows("SELECT payment_method, cashier_name, seller_name, seller_tckn FROM "
                     "sale_snapshots WHERE sale_id = ?",
                     {sale_id});
    QCOMPARE(head.size(), 1);
    QCOMPARE(head[0][0].toString(), QStringLiteral("CARD"));
    QCOMPARE(head[0][1].toString(), QStringLiteral("Ayşe Kaya"));
    QCOMPARE(head[0][2].toString(), SELLER_NAME);
    QCOMPARE(head[0][3].toString(), SELLER_TCKN);
}

// Three page sizes in two modes, as the seller's fields are needed only for a buy-back and take up
// room in the same bar.
void TstCheckoutParty::controls_fit_the_counter_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("mode");
    // The page alone at the sizes it gets in the window; the window's own fit to small screens
    // is the main window's test.
    for (const QSize size : {QSize(1366, 768), QSize(1024, 600), QSize(662, 472)})
        for (int mode : {int(TransactionMode::Sale), int(TransactionMode::Purchase)})
            QTest::addRow("%dx%d %s", size.width(), size.height(),
                          mode == int(TransactionMode::Sale) ? "sale" : "buy-back")
                << "sqlite" << size << mode;
}

// Every control of the bar is on the page, whole, beside a barcode field still wide enough
// for a code. Grabbed to VELMORA_SHOT_DIR when it is set, to be looked at.
void TstCheckoutParty::controls_fit_the_counter() {
    // The page is filled the way it is in use, with a row in the cart, a customer's name on the
    // button and a seller for a buy-back, before anything is measured.
    QFETCH(QSize, size);
    QFETCH(int, mode);
    // Sizes as the program shows them: with the application's theme.
    qApp->setStyleSheet(WHITE_GOLD_THEME);
    // The style sheet belongs to the whole application, so it is taken off again on each way out
    // and does not change the cases that follow.
    const auto unthemed = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    PosFixture fx;
    POS_OPEN(fx);
    add_customer(fx, "Zeynep Demir", 0.0);
    Counter c(fx, TransactionMode(mode));
    QVERIFY(c.active);
    c.page.resize(size);
    scan(c.page, "BLZ-1");
    QVERIFY(pick_customer(c, "Zeynep"));
    if (TransactionMode(mode) == TransactionMode::Purchase) name_seller(c.page);
    // Lays out the page at once, so the positions read below belong to the new size and the new
    // texts.
    c.page.layout()->activate();
    // A widget cannot be made smaller than its minimum size, so a page that needs more room than
    // the row allows never reaches this size and fails here.
    QTRY_COMPARE_WITH_TIMEOUT(c.page.size(), size, testsupport::WAIT_MS);
    CheckoutPartyBar* bar = c.page.party_bar();
    QList<QWidget*> parts = {bar->cash_button(), bar->card_button(), bar->account_button(),
                             bar->customer_button()};
    // In a sale these two fields are not required to be visible, so they are not measured.
    if (TransactionMode(mode) == TransactionMode::Purchase)
        parts << bar->seller_name_field() << bar->seller_tckn_field();
    for (QWidget* w : parts) {
        QVERIFY(w->isVisible());
        // The widget's rectangle in the page's coordinates. Its own geometry is relative to its
        // parent and could not be compared with the page's edges.
        const QRect on_page(w->mapTo(&c.page, QPoint(0, 0)), w->size());
        QVERIFY2(c.page.rect().contains(on_page), qPrintable(QStringLiteral("%1 at %2,%3 %4x%5")
                                                                 .arg(w->objectName())
                                                                 .arg(on_page.x())
                                                                 .arg(on_page.y())
                                                                 .arg(on_page.width())
                                                                 .arg(on_page.height())));
        // At least as wide as its own minimum, or 40 pixels, whichever is the easier to meet.
        QVERIFY(w->width() >= w->minimumSizeHint().width() || w->width() >= 40);
    }
    QVERIFY2(c.page.barcode_input()->width() >= 130,
             qPrintable(QString::number(c.page.barcode_input()->width())));
    // The fields can be filled in only for a buy-back; in a sale they must be disabled.
    QCOMPARE(bar->seller_name_field()->isEnabled(),
             TransactionMode(mode) == TransactionMode::Purchase);
    const QString shots = qEnvironmentVariable("VELMORA_SHOT_DIR");
    // Saves one picture per row, for example counter_1024x600_sale.png. The folder is optional,
    // but once it is named a picture that cannot be written fails the case.
    if (!shots.isEmpty())
        QVERIFY(
            c.page.grab().save(QStringLiteral("%1/counter_%2x%3_%4.png")
                                   .arg(shots)
                                   .arg(size.width())
                                   .arg(size.height())
                                   .arg(mode == int(TransactionMode::Sale) ? "sale" : "buyback")));
}

// Creates a full QApplication, which the widgets, the style sheet and the key events need.
QTEST_MAIN(TstCheckoutParty)
#include "tst_checkout_party.moc"
