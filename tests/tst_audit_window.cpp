// "İşlem Geçmişi": its filters and pages give the rows plain SQL gives, newest first; it
// follows the change notices of audit_log; only the administrator reaches it; and a staff
// change the vendor's service answers OK is recorded in the shop's database. SQLite and
// MariaDB.
#include "admin_user.h"
#include "database/audit_trail.h"
#include "database/customer_queries.h"
#include "database_fixture.h"
#include "test_support.h"
#include "ui/audit_log_model.h"
#include "ui/audit_window.h"
#include "ui/custom_message_box.h"
#include "ui/input_dialogs.h"
#include "ui/main_window.h"
#include "ui/staff_manager_window.h"
#include "vendor_process.h"

#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QtTest>
#include <memory>

namespace {

// Port 1 of the local machine, where normally nothing listens, so requests from the main window
// under test fail instead of reaching a real service.
const QString DEAD_URL = QStringLiteral("http://127.0.0.1:1/api");
// Kept in alphabetical order: the user filter's entries are compared with this list as a whole, so
// a changed order fails as surely as a missing login.
const QStringList USERS = {"ayse.kasa", "mehmet.admin", "zeynep.kasa"};
const QStringList KINDS = {"CHECKOUT", "STOCK_ENTRY", "COIN_CORRECTION", "CUSTOMER_EDIT"};
constexpr int DAYS = 90;
// 1400 rows over 90 days is 15 or 16 a day. Every thirteenth row goes to shop 2, 108 in all, which
// leaves 1292 for shop 1. The paging test needs more than AuditWindow::PAGE_ROWS of those.
constexpr int ROWS = 1400;

// The day before today `back` days, at a given second of it.
QDateTime moment(int back, int second) {
    return QDateTime(QDate::currentDate().addDays(-back), QTime(0, 0)).addSecs(second);
}

// Rows spread over DAYS days, users and kinds, written as a year's worth of old rows would
// be: by plain INSERT, which the triggers allow. Some belong to another shop; several share
// their second, so the order by id within a second counts.
void fill(const DbFixture& fx) {
    QStringList tuples;
    QVariantList binds;
    // Sends the collected rows as one INSERT. The empty check matters at the end of fill: 1400 is
    // an exact multiple of 100, so the last call finds nothing left and would otherwise send a
    // VALUES clause without a tuple.
    auto flush = [&] {
        if (tuples.isEmpty()) return;
        fx.raw_exec(QStringLiteral("INSERT INTO audit_log (shop_id, created_at, user_login, "
                                   "user_role, kind, subject_table, subject_id, subject, "
                                   "before_values, after_values) VALUES ") +
                        tuples.join(QStringLiteral(", ")),
                    binds);
        tuples.clear();
        binds.clear();
    };
    for (int i = 0; i < ROWS; ++i) {
        // 7 and 90 share no factor, so 90 consecutive rows touch each day from 0 to 89 back once,
        // and insertion order differs from date order. Row 1 falls 7 days back, row 13 only 1 day
        // back.
        const int back = (i * 7) % DAYS;
        // Rounds down to a multiple of 3 seconds. Row 1 gives 3779, then 3777, which is 01:02:57
        // on its day.
        const int second = (i * 3779) % 86400 / 3 * 3; // a few rows share a second
        const QDateTime at = moment(back, second);
        tuples << QStringLiteral("(?, ?, ?, ?, ?, 'products', ?, ?, ?, ?)");
        // The values must follow the order of the placeholders, nine to a row. Dividing i by 3
        // before picking the kind gives three neighbouring rows, one per user, the same kind, so
        // every twelve rows hold each pairing of user and kind once.
        binds << (i % 13 == 0 ? 2 : 1)
              << at.toString(fx.mysql ? "yyyy-MM-dd HH:mm:ss" : "yyyy-MM-dd HH:mm:ss.zzz000")
              << USERS[i % USERS.size()] << "admin" << KINDS[(i / 3) % KINDS.size()] << i
              << QStringLiteral("BLZ-%1 · Bilezik").arg(i)
              << QStringLiteral("{\"stock_quantity\":%1}").arg(i)
              << QStringLiteral("{\"stock_quantity\":%1}").arg(i + 1);
        // 100 rows carry 900 bound values, which stays below SQLite's traditional limit of 999 to
        // a statement.
        if (tuples.size() == 100) flush();
    }
    flush();
}

// The ids plain SQL gives for a filter, newest first.
QList<qint64> expected_ids(const DbFixture& fx, const AuditFilter& f) {
    QString sql = "SELECT id FROM audit_log WHERE shop_id = ?";
    QVariantList binds = {f.shop_id};
    if (!f.user_login.isEmpty()) {
        sql += " AND user_login = ?";
        binds << f.user_login;
    }
    if (!f.kind.isEmpty()) {
        sql += " AND kind = ?";
        binds << f.kind;
    }
    // Must be the format fill writes. SQLite compares these values as text, so both sides need the
    // same width, with milliseconds padded to six digits by the literal 000.
    const QString fmt = fx.mysql ? "yyyy-MM-dd HH:mm:ss" : "yyyy-MM-dd HH:mm:ss.zzz000";
    // The range is half open: a row at exactly `from` belongs to it, one at exactly `until` does
    // not. The id breaks ties between equal times, which gives one definite order to compare with.
    sql += " AND created_at >= ? AND created_at < ? ORDER BY created_at DESC, id DESC";
    binds << f.from.toString(fmt) << f.until.toString(fmt);
    QList<qint64> out;
    for (const QVariantList& r : fx.rows(sql, binds))
        out << r.value(0).toLongLong();
    return out;
}

// Keeps the model's own order, so comparing the result with expected_ids checks the sorting as
// well as the set of rows.
QList<qint64> shown_ids(const AuditWindow& w) {
    QList<qint64> out;
    for (const AuditEntry& e : w.model()->rows())
        out << e.id;
    return out;
}

// True once the window's last request has answered.
bool wait_idle(const AuditWindow& w) {
    QElapsedTimer t;
    t.start();
    while (w.is_loading() && t.elapsed() < testsupport::WAIT_MS)
        QTest::qWait(10);
    VERIFY_OR_FALSE(!w.is_loading());
    return true;
}

} // namespace

// Qt Test runs each private slot as a test, once per row of the slot with the same name plus
// _data. init and cleanup run around every such row, so no recorded box or prepared answer passes
// from one row to the next.
class TstAuditWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void filters_give_the_rows_of_plain_sql_data();
    void filters_give_the_rows_of_plain_sql();
    void next_page_follows_a_scroll_to_the_end_data();
    void next_page_follows_a_scroll_to_the_end();
    void follows_new_rows_data();
    void follows_new_rows();
    void rows_are_read_only_data();
    void rows_are_read_only();
    void only_the_administrator_reaches_it_data();
    void only_the_administrator_reaches_it();
    void staff_change_is_recorded_data();
    void staff_change_is_recorded();

private:
    // Every message box shown during the current row, as "title|message".
    QStringList boxes_;
    // What the next input dialog is answered with. It is empty unless a test sets it.
    std::optional<QString> prompt_answer_;
};

void TstAuditWindow::init() {
    boxes_.clear();
    prompt_answer_.reset();
    // Answers each message box with its first button, so that no modal box halts the run, and
    // records its text for the test to check.
    CustomMessageBox::set_answerer([this](CustomMessageBox& box) -> std::optional<QString> {
        boxes_ << box.title() + "|" + box.message();
        return box.buttons().value(0);
    });
    // Reads prompt_answer_ when the dialog asks, not now, so a test can set it any time before the
    // step that opens the dialog.
    InputDialogs::set_answerer([this](const InputDialogs::Request&) { return prompt_answer_; });
}

// Both answerers hold a pointer to this object and are stored outside it, so they are taken out
// after every row.
void TstAuditWindow::cleanup() {
    CustomMessageBox::clear_answerer();
    InputDialogs::clear_answerer();
}

void TstAuditWindow::filters_give_the_rows_of_plain_sql_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("from_back"); // days before today
    QTest::addColumn<int>("until_back");
    for (const char* b : {"sqlite", "mariadb"}) {
        const QString backend = QString::fromLatin1(b);
        // The oldest row lies 89 days back, so a start 90 days back covers all of them.
        QTest::newRow(qPrintable(backend + "/all, every page"))
            << backend << QString() << QString() << DAYS << 0;
        // -1 means the start date is left alone, which tests the range the window opens with.
        QTest::newRow(qPrintable(backend + "/default month"))
            << backend << QString() << QString() << -1 << 0;
        QTest::newRow(qPrintable(backend + "/one user"))
            << backend << "mehmet.admin" << QString() << DAYS << 0;
        QTest::newRow(qPrintable(backend + "/one kind"))
            << backend << QString() << "COIN_CORRECTION" << DAYS << 0;
        QTest::newRow(qPrintable(backend + "/one day"))
            << backend << QString() << QString() << 14 << 14;
        // Matches at least row 108: 108 * 7 % 90 is 36 days back, its user is ayse.kasa, its kind
        // CHECKOUT and its shop 1.
        QTest::newRow(qPrintable(backend + "/user, kind and a week")) << backend << "ayse.kasa"
                                                                      << "CHECKOUT" << 40 << 33;
        // From 120 to 91 days back, wholly before the oldest row, so the empty result is covered
        // too.
        QTest::newRow(qPrintable(backend + "/nothing in range"))
            << backend << QString() << QString() << DAYS + 30 << DAYS + 1;
    }
}

void TstAuditWindow::filters_give_the_rows_of_plain_sql() {
    QFETCH(QString, user);
    QFETCH(QString, kind);
    QFETCH(int, from_back);
    QFETCH(int, until_back);
    OPEN_BACKEND(fx);
    fill(fx);
    Session& s = db_manager.get_session();
    AuditWindow w(s);
    w.load_entries();
    QVERIFY(wait_idle(w));
    // The user filter lists the shop's logins.
    QStringList listed;
    // Starts at 1 because the first entry is not a login. Leaving the box on it must give the
    // empty user_login checked further down.
    for (int i = 1; i < w.user_filter()->count(); ++i)
        listed << w.user_filter()->itemData(i).toString();
    QCOMPARE(listed, USERS);

    const QDate today = QDate::currentDate();
    if (from_back >= 0) w.date_from()->setDate(today.addDays(-from_back));
    w.date_until()->setDate(today.addDays(-until_back));
    // Looks the entry up by its stored data, the bare login or kind code, so the test does not
    // depend on the label shown for it.
    if (!user.isEmpty()) w.user_filter()->setCurrentIndex(w.user_filter()->findData(user));
    if (!kind.isEmpty()) w.kind_filter()->setCurrentIndex(w.kind_filter()->findData(kind));
    QVERIFY(wait_idle(w));

    const AuditFilter f = w.current_filter();
    QCOMPARE(f.user_login, user);
    QCOMPARE(f.kind, kind);
    // For the default range the start must be midnight one calendar month ago. QDate::addMonths
    // falls back to the last day of a shorter month, so 31 March gives the end of February.
    QCOMPARE(
        f.from,
        QDateTime(today.addDays(from_back >= 0 ? -from_back : 0).addMonths(from_back >= 0 ? 0 : -1),
                  QTime(0, 0)));
    const QList<qint64> expected = expected_ids(fx, f);
    // One page at a time, never the whole year at once.
    QCOMPARE(w.model()->rowCount(), std::min<int>(expected.size(), AuditWindow::PAGE_ROWS));
    // Strictly greater: a result that fills exactly one page must not promise another.
    QCOMPARE(w.has_more(), expected.size() > AuditWindow::PAGE_ROWS);
    QCOMPARE(w.more_button()->isEnabled(), w.has_more());
    while (w.has_more()) {
        const int before = w.model()->rowCount();
        QTest::mouseClick(w.more_button(), Qt::LeftButton);
        QVERIFY(wait_idle(w));
        // Also ends the loop: if has_more stayed true while no rows arrived, the test would fail
        // here instead of clicking forever.
        QVERIFY(w.model()->rowCount() > before);
    }
    // Compares ids in order over all pages, so a row repeated or skipped where two pages meet
    // shows up.
    QCOMPARE(shown_ids(w), expected);
    QVERIFY(!w.more_button()->isEnabled());
    QCOMPARE(w.status_label()->text(), QStringLiteral("%1 kayıt.").arg(expected.size()));
}

void TstAuditWindow::next_page_follows_a_scroll_to_the_end_data() {
    VELMORA_BACKEND_ROWS();
}

void TstAuditWindow::next_page_follows_a_scroll_to_the_end() {
    OPEN_BACKEND(fx);
    fill(fx);
    AuditWindow w(db_manager.get_session());
    // Widens the default month to the whole 90 days, so that more than one page of shop 1's rows
    // is in range.
    w.date_from()->setDate(QDate::currentDate().addDays(-DAYS));
    w.resize(1366, 700);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(wait_idle(w));
    QCOMPARE(w.model()->rowCount(), AuditWindow::PAGE_ROWS);
    QVERIFY(w.status_label()->text().contains(QStringLiteral("Daha fazla")));
    w.table()->scrollToBottom();
    // Waits for the row count rather than calling wait_idle straight away, which could return
    // before the scroll has started its request.
    QTRY_VERIFY_WITH_TIMEOUT(w.model()->rowCount() > AuditWindow::PAGE_ROWS, testsupport::WAIT_MS);
    QVERIFY(wait_idle(w));
    const QList<qint64> all = expected_ids(fx, w.current_filter());
    // Exactly two pages: one scroll to the end brings one further page, not all the rest.
    QCOMPARE(shown_ids(w), all.mid(0, 2 * AuditWindow::PAGE_ROWS));
    // VELMORA_AUDIT_SCREENSHOTS=1 keeps a picture of the window at the counter's size.
    if (!qgetenv("VELMORA_AUDIT_SCREENSHOTS").isEmpty())
        QVERIFY(w.grab().save(QStringLiteral("/tmp/audit-view-%1.png").arg(fx.backend)));
}

void TstAuditWindow::follows_new_rows_data() {
    VELMORA_BACKEND_ROWS();
}

// A write committed on the page's session shows in the open window without a click; a
// write while the window is hidden is read when it is shown again.
void TstAuditWindow::follows_new_rows() {
    OPEN_BACKEND(fx);
    Session& s = db_manager.get_session();
    // The login set on the session is the one the new row must show in the User column below.
    s.set_user("ayse.kasa", "admin");
    AuditWindow w(s);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.load_entries();
    QVERIFY(wait_idle(w));
    // Starting from an empty log makes the later counts of 1 and 2 exact.
    QCOMPARE(w.model()->rowCount(), 0);
    Customer c;
    c.full_name = "Ayşe Kaya";
    queries::insert_customer(s, c);
    QTRY_COMPARE_WITH_TIMEOUT(w.model()->rowCount(), 1, testsupport::WAIT_MS);
    QCOMPARE(w.model()->index(0, AuditLogModel::Kind).data().toString(),
             QStringLiteral("Müşteri Ekleme"));
    QCOMPARE(w.model()->index(0, AuditLogModel::User).data().toString(),
             QStringLiteral("ayse.kasa"));
    QCOMPARE(w.model()->index(0, AuditLogModel::Subject).data().toString(),
             QStringLiteral("Ayşe Kaya"));
    QVERIFY(w.model()->index(0, AuditLogModel::After).data().toString().contains("Ayşe Kaya"));

    w.hide();
    queries::update_customer(s, c.id, "Ayşe Kaya Demir", "");
    // Delivers what the update has already queued, so a window that reacted while hidden would get
    // its chance before the count is checked.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(w.model()->rowCount(), 1);
    w.show();
    QTRY_COMPARE_WITH_TIMEOUT(w.model()->rowCount(), 2, testsupport::WAIT_MS);
    // Newest first puts the edit above the insert.
    QCOMPARE(w.model()->rows().first().kind, QStringLiteral("CUSTOMER_EDIT"));
}

void TstAuditWindow::rows_are_read_only_data() {
    VELMORA_BACKEND_ROWS();
}

void TstAuditWindow::rows_are_read_only() {
    OPEN_BACKEND(fx);
    fill(fx);
    AuditWindow w(db_manager.get_session());
    w.load_entries();
    QVERIFY(wait_idle(w));
    QVERIFY(w.model()->rowCount() > 0);
    // A full copy of the table, compared again at the end, so any change to a stored row is
    // noticed, whatever column it touches.
    const QList<QVariantList> before = fx.rows("SELECT * FROM audit_log ORDER BY id");
    for (int col = 0; col < AuditLogModel::COLUMN_COUNT; ++col) {
        const QModelIndex i = w.model()->index(0, col);
        QVERIFY(!(w.model()->flags(i) & Qt::ItemIsEditable));
        QVERIFY(!w.model()->setData(i, "x"));
    }
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QModelIndex cell = w.model()->index(0, AuditLogModel::After);
    // F2 edits the current cell, so the cell must be made current before the key is sent. Double
    // click and F2 are the usual ways to open an editor in a Qt view.
    w.table()->setCurrentIndex(cell);
    QTest::mouseDClick(w.table()->viewport(), Qt::LeftButton, {},
                       w.table()->visualRect(cell).center());
    QTest::keyClick(w.table(), Qt::Key_F2);
    // indexWidget also returns an open editor, so null means neither action started one.
    QVERIFY(!w.table()->indexWidget(cell));
    QCOMPARE(fx.rows("SELECT * FROM audit_log ORDER BY id"), before);
}

void TstAuditWindow::only_the_administrator_reaches_it_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("role");
    for (const char* b : {"sqlite", "mariadb"})
        for (const char* role : {"admin", "staff", "manager"})
            QTest::newRow(qPrintable(QStringLiteral("%1/%2").arg(b, role)))
                << QString::fromLatin1(b) << QString::fromLatin1(role);
}

void TstAuditWindow::only_the_administrator_reaches_it() {
    QFETCH(QString, role);
    OPEN_BACKEND(fx);
    UserInfo info = testsupport::admin_user("magaza.kasa");
    info.role = role;
    MainWindow mw(info, {}, nullptr, DEAD_URL);
    mw.timer()->stop();
    mw.resize(1366, 768);
    mw.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mw));
    const bool admin = role == QLatin1String("admin");
    // For the other roles the button may be missing or merely hidden; both count as not reachable.
    QCOMPARE(mw.audit_button() && mw.audit_button()->isVisible(), admin);
    if (admin) {
        // The button keeps its whole text beside the five page buttons.
        QVERIFY(mw.audit_button()->fontMetrics().horizontalAdvance(mw.audit_button()->text()) <=
                mw.audit_button()->width());
        QTest::mouseClick(mw.audit_button(), Qt::LeftButton);
        QVERIFY(mw.audit_window());
        QVERIFY(mw.audit_window()->isVisible());
        QVERIFY(wait_idle(*mw.audit_window()));
        // The window works for the login's shop, and its writes name the login.
        Customer c;
        c.full_name = "Ali Veli";
        // The test never calls set_user here, so the login checked below must have been put on the
        // session by the main window.
        queries::insert_customer(db_manager.get_session(), c);
        QTRY_COMPARE_WITH_TIMEOUT(mw.audit_window()->model()->rowCount(), 1, testsupport::WAIT_MS);
        QCOMPARE(mw.audit_window()->model()->rows().first().user_login,
                 QStringLiteral("magaza.kasa"));
        if (!qgetenv("VELMORA_AUDIT_SCREENSHOTS").isEmpty()) {
            QVERIFY(mw.grab().save(QStringLiteral("/tmp/audit-main-%1.png").arg(fx.backend)));
        }
        // Taken back by a later record of another role.
        UserInfo staff = info;
        staff.role = "staff";
        // Changing the role must hide both the button and the window already open. Both objects
        // have to outlive the change, since they are read right after it.
        mw.set_user_info(staff);
        QVERIFY(!mw.audit_button()->isVisible());
        QVERIFY(!mw.audit_window()->isVisible());
    } else {
        // Calls the opening method directly, without the button, so the role has to be checked in
        // the method as well and no window may be created.
        mw.open_audit_window();
        QVERIFY(!mw.audit_window());
    }
}

void TstAuditWindow::staff_change_is_recorded_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("accepted");
    for (const char* b : {"sqlite", "mariadb"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1/role changed").arg(b)))
            << QString::fromLatin1(b) << "@magaza.kasa1" << true;
        // The service refuses a change of one's own role: nothing happened, nothing recorded.
        QTest::newRow(qPrintable(QStringLiteral("%1/refused").arg(b)))
            << QString::fromLatin1(b) << "@magaza.admin" << false;
    }
}

void TstAuditWindow::staff_change_is_recorded() {
    QFETCH(QString, target);
    QFETCH(bool, accepted);
    OPEN_BACKEND(fx);
    testsupport::VendorProcess vendor;
    const int shop =
        vendor.add_shop("Merkez", "127.0.0.1", 3306, "u", "dbpass", "jewelry_db", "magaza");
    QVERIFY2(shop > 0, qPrintable(vendor.last_error()));
    QVERIFY(vendor.add_user(shop, "magaza.admin", "Ali Veli", "admin", "secret"));
    QVERIFY(vendor.add_user(shop, "magaza.kasa1", "Ayşe Kaya", "staff", "k1"));
    QVERIFY2(vendor.start(), qPrintable(vendor.last_error()));
    Session& s = db_manager.get_session();
    s.set_user("magaza.admin", "admin");
    StaffManagerWindow page(testsupport::admin_user("magaza.admin"), nullptr, vendor.base_url(),
                            {"magaza.admin", "secret"});
    // Hands the page the session of the shop's database, where the record is looked for below.
    page.set_audit_session(&s);
    page.load_staff_list();
    // The list arrives asynchronously. Both users present and the list enabled again mark the end
    // of loading.
    QTRY_VERIFY_WITH_TIMEOUT(page.staff_list()->count() == 2 && page.staff_list()->isEnabled(),
                             testsupport::WAIT_MS);
    QListWidgetItem* item = nullptr;
    for (int i = 0; i < page.staff_list()->count(); ++i)
        if (page.staff_list()->item(i)->text().contains(target)) item = page.staff_list()->item(i);
    QVERIFY(item);
    // Copied before the change, because the item pointer may not survive a refill of the list,
    // while the text is still needed as the expected subject.
    const QString item_text = item->text();
    const QString old_role = accepted ? "staff" : "admin";
    item->setSelected(true);
    // Must be set before update_role, which asks for the new role. Of the chosen text only the
    // code in brackets may reach the record, as "manager".
    prompt_answer_ = accepted ? QStringLiteral("Mağaza Müdürü (manager)")
                              : QStringLiteral("Satış Personeli (staff)");
    page.update_role();
    QTRY_VERIFY_WITH_TIMEOUT(page.staff_list()->isEnabled(), testsupport::WAIT_MS);
    const QList<QVariantList> rows = fx.rows(
        "SELECT user_login, user_role, kind, subject_table, subject, before_values, after_values "
        "FROM audit_log");
    // A refusal must leave no row at all, not even one for the attempt.
    if (!accepted) {
        QCOMPARE(rows.size(), 0);
        return;
    }
    QCOMPARE(rows.size(), 1);
    // The JSON is compared as text, so key order and spacing count and must be the same on both
    // databases.
    QCOMPARE(texts(rows).first(),
             (QStringList{"magaza.admin", "admin", "STAFF_CHANGE", "staff", item_text,
                          "{\"role\":\"staff\"}", "{\"action\":\"role\",\"role\":\"manager\"}"}));
    QCOMPARE(boxes_.size(), 1); // the success box only
}

// Supplies main with a QApplication, which the widgets need. The moc file is included after it
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TstAuditWindow)
#include "tst_audit_window.moc"
