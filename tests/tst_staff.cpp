#include "admin_user.h"
#include "test_support.h"
#include "ui/custom_message_box.h"
#include "ui/input_dialogs.h"
#include "ui/staff_manager_window.h"
#include "ui/staff_worker.h"
#include "vendor_process.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

// Port 1 on the loopback address serves two purposes: cases that need a failed connection, and
// cases that hand the page its answer directly and need no server.
const QString DEAD_URL = QStringLiteral("http://127.0.0.1:1/api");

// What a message box showed, copied while the box still exists so that it can be checked after the
// page has closed it.
struct Box {
    CustomMessageBox::Kind kind{};
    QString title;
    QString message;
};

UserInfo admin_info() {
    return testsupport::admin_user(QStringLiteral("magaza.admin"));
}

StaffCredentials admin_login(const QString& password = QStringLiteral("secret")) {
    return {QStringLiteral("magaza.admin"), password};
}

} // namespace

class TestStaff : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void list_from_server();
    void list_texts_data();
    void list_texts();
    void without_user_info_nothing_is_sent();
    void only_the_newest_list_request_fills_the_list();
    void list_failure_data();
    void list_failure();

    void add_succeeds_once();
    void add_missing_fields_data();
    void add_missing_fields();
    void add_failure_data();
    void add_failure();

    void delete_without_selection_does_nothing();
    void delete_asks_and_deletes_once();
    void delete_declined_sends_nothing();

    void role_without_selection_warns();
    void role_dialog_choices_data();
    void role_dialog_choices();
    void role_same_choice_sends_nothing();
    void role_change_succeeds();
    void role_change_refused();

private:
    // A stand-in with one shop ("magaza"), its admin and two staff accounts.
    std::unique_ptr<testsupport::VendorProcess> start_vendor(const QStringList& args = {});
    // Call this directly after something that starts a load; it first insists that the list is
    // still disabled.
    void wait_loaded(StaffManagerWindow& page);
    // Returns the first row whose text contains the given part, or null when there is none, which
    // the delete case uses to prove a row is gone.
    QListWidgetItem* item_containing(StaffManagerWindow& page, const QString& text);
    // Requests of that action the stand-in has answered, all of them: the fence makes sure
    // that nothing the page sent is still on its way into the log.
    int requests(const QString& action) const {
        if (!vendor_ || !vendor_->fence()) return -1;
        // The space after the name ends the match: a search for "add" would not count a longer
        // action name that merely begins with it.
        return vendor_->output().count(QStringLiteral("action=") + action + " ");
    }

    testsupport::VendorProcess accounts_; // the shop and its accounts, copied for every case
    // Empty in cases that need no server; requests() then returns -1.
    std::unique_ptr<testsupport::VendorProcess> vendor_;
    QList<Box> boxes_;
    // Runs while a box is "shown"; returns the button to press (first button when unset).
    std::function<std::optional<QString>(CustomMessageBox&)> on_box_;
    // Each input prompt the page opened, in order. The reply is prompt_answer_, and leaving that
    // unset stands for a cancelled prompt.
    QList<InputDialogs::Request> prompts_;
    std::optional<QString> prompt_answer_;
};

// Runs before each case. Both answerers have to be in place before a page is built, because a real
// modal dialog would wait for a person and stall the run.
void TestStaff::init() {
    boxes_.clear();
    prompts_.clear();
    on_box_ = nullptr;
    prompt_answer_.reset();
    CustomMessageBox::set_answerer([this](CustomMessageBox& box) -> std::optional<QString> {
        // The record is made before on_box_ runs. If the callback makes the page open another box,
        // that one is therefore listed after the box that was up first.
        boxes_.append({box.icon_type(), box.title(), box.message()});
        if (on_box_) return on_box_(box);
        // value(0) gives an empty string for a box without buttons, where indexing would be out of
        // range.
        return box.buttons().value(0);
    });
    InputDialogs::set_answerer([this](const InputDialogs::Request& r) {
        prompts_.append(r);
        return prompt_answer_;
    });
}

// Also runs after a failed case. The answerers capture this object, so they are removed here. The
// page under test is a local of the test function and is already gone when its server is dropped.
void TestStaff::cleanup() {
    CustomMessageBox::clear_answerer();
    InputDialogs::clear_answerer();
    vendor_.reset();
}

// Builds the account set that the expected texts below rely on: one admin, one staff member and
// one manager under the prefix "magaza". This process object only holds data and is never started;
// cases run copies of it.
void TestStaff::initTestCase() {
    const int shop =
        accounts_.add_shop("Merkez", "127.0.0.1", 3306, "u", "dbpass", "jewelry_db", "magaza");
    // A shop id above zero means success, and the accounts below need that id.
    QVERIFY2(shop > 0, qPrintable(accounts_.last_error()));
    QVERIFY2(accounts_.add_user(shop, "magaza.admin", "Ali Veli", "admin", "secret"),
             qPrintable(accounts_.last_error()));
    QVERIFY2(accounts_.add_user(shop, "magaza.kasa1", "Ayşe Kaya", "staff", "k1"),
             qPrintable(accounts_.last_error()));
    QVERIFY2(accounts_.add_user(shop, "magaza.mudur", "Mehmet Can", "manager", "m1"),
             qPrintable(accounts_.last_error()));
}

// Gives the case its own running server. Failures end the whole run through qFatal, since the
// QVERIFY macros return without a value and do not fit a function that returns a pointer.
std::unique_ptr<testsupport::VendorProcess> TestStaff::start_vendor(const QStringList& args) {
    auto v = std::make_unique<testsupport::VendorProcess>();
    // The data must be in place before the process starts, so the copy comes first.
    if (!v->copy_data_from(accounts_)) qFatal("copy: %s", qPrintable(v->last_error()));
    if (!v->start(args)) qFatal("start: %s", qPrintable(v->last_error()));
    return v;
}

void TestStaff::wait_loaded(StaffManagerWindow& page) {
    // Without this check the wait below would succeed at once on a page that never began to load.
    QVERIFY(!page.staff_list()->isEnabled());
    // The retrying macro keeps processing events while it waits, which lets the worker's result
    // reach the page.
    QTRY_VERIFY_WITH_TIMEOUT(page.staff_list()->isEnabled(), testsupport::WAIT_MS);
}

QListWidgetItem* TestStaff::item_containing(StaffManagerWindow& page, const QString& text) {
    for (int i = 0; i < page.staff_list()->count(); ++i)
        if (page.staff_list()->item(i)->text().contains(text)) return page.staff_list()->item(i);
    return nullptr;
}

void TestStaff::list_from_server() {
    vendor_ = start_vendor();
    StaffManagerWindow page(admin_info(), nullptr, vendor_->base_url(), admin_login());
    page.load_staff_list();
    // No events have been processed since the load began, so the placeholder is still the only
    // row.
    QCOMPARE(page.staff_list()->count(), 1);
    QCOMPARE(page.staff_list()->item(0)->text(), QStringLiteral("Yükleniyor..."));
    wait_loaded(page);
    QStringList texts;
    for (int i = 0; i < page.staff_list()->count(); ++i)
        texts << page.staff_list()->item(i)->text();
    // Rows are looked up by text, so the server's order does not matter; the size check further
    // down rules out extra rows, including a leftover placeholder.
    QVERIFY2(texts.contains(QStringLiteral("Ali Veli - @magaza.admin (YÖNETİCİ)")),
             qPrintable(texts.join('|')));
    QVERIFY(texts.contains(QStringLiteral("Ayşe Kaya - @magaza.kasa1 (SATIŞ PERSONELİ)")));
    QVERIFY(texts.contains(QStringLiteral("Mehmet Can - @magaza.mudur (MÜDÜR/RAPOR YETKİLİSİ)")));
    QCOMPARE(texts.size(), 3);
    QListWidgetItem* kasa = item_containing(page, "@magaza.kasa1");
    // Deleting and changing a role work on the selected row, so each row has to carry the
    // account's id and raw role code beside its visible text.
    QVERIFY(kasa->data(StaffManagerWindow::ID_ROLE).isValid());
    QCOMPARE(kasa->data(StaffManagerWindow::ROLE_CODE_ROLE).toString(), QStringLiteral("staff"));
    QVERIFY(boxes_.isEmpty());
    QCOMPARE(requests("list"), 1);
}

void TestStaff::list_texts_data() {
    QTest::addColumn<QVariantMap>("account");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("role_code");
    // An invalid QVariant leaves the role key out altogether, which differs from sending an
    // unknown role.
    auto acc = [](const QString& user, const QVariant& role) {
        QVariantMap m{{"id", 42}, {"username", user}, {"full_name", "Zeynep Ak"}};
        if (role.isValid()) m.insert("role", role);
        return m;
    };
    QTest::newRow("shop prefix") << acc("magaza.kasa1", "staff")
                                 << "Zeynep Ak - @magaza.kasa1 (SATIŞ PERSONELİ)"
                                 << "staff";
    QTest::newRow("two dots") << acc("a.b.c", "manager")
                              << "Zeynep Ak - @a.b.c (MÜDÜR/RAPOR YETKİLİSİ)"
                              << "manager";
    QTest::newRow("no dot") << acc("kasa", "admin") << "Zeynep Ak - @kasa (YÖNETİCİ)"
                            << "admin";
    // An unknown role is shown with the staff label but keeps its own code: "owner" stays "owner"
    // in the row's data. Only a missing role turns into the code "staff", as the next row expects.
    QTest::newRow("unknown role") << acc("m.x", "owner") << "Zeynep Ak - @m.x (SATIŞ PERSONELİ)"
                                  << "owner";
    QTest::newRow("no role") << acc("m.y", QVariant()) << "Zeynep Ak - @m.y (SATIŞ PERSONELİ)"
                             << "staff";
}

// Hands an answer straight to on_staff_loaded(), so only the conversion from account to row is
// tested and no request is involved.
void TestStaff::list_texts() {
    QFETCH(QVariantMap, account);
    QFETCH(QString, text);
    QFETCH(QString, role_code);
    StaffManagerWindow page(admin_info(), nullptr, DEAD_URL, admin_login());
    page.on_staff_loaded(true, {{"success", true}, {"users", QVariantList{account}}},
                         QStringLiteral("OK"));
    QCOMPARE(page.staff_list()->count(), 1);
    QListWidgetItem* item = page.staff_list()->item(0);
    QCOMPARE(item->text(), text);
    // The id has to come back as the number 42, in the form the answer delivered it.
    QCOMPARE(item->data(StaffManagerWindow::ID_ROLE), QVariant(42));
    QCOMPARE(item->data(StaffManagerWindow::ROLE_CODE_ROLE).toString(), role_code);
    QVERIFY(page.staff_list()->isEnabled());

    // An answer without `users` gives an empty list and no box.
    page.on_staff_loaded(true, {{"success", true}}, QStringLiteral("OK"));
    QCOMPARE(page.staff_list()->count(), 0);
    QVERIFY(boxes_.isEmpty());
}

// Covers two pages that must stay silent: one without a user record, and one with a record but no
// password. Both calls on the first page leave it without rows, and its list stays enabled because
// no load begins.
void TestStaff::without_user_info_nothing_is_sent() {
    vendor_ = start_vendor();
    StaffManagerWindow page({}, nullptr, vendor_->base_url());
    page.on_staff_loaded(true, {{"users", QVariantList{QVariantMap{{"username", "a"}}}}}, "OK");
    page.load_staff_list();
    QCOMPARE(page.staff_list()->count(), 0);
    QVERIFY(page.staff_list()->isEnabled());
    QVERIFY(!page.loader_worker());

    // A record without the login's credentials has nothing to authorise a request with.
    StaffManagerWindow no_login(admin_info(), nullptr, vendor_->base_url());
    QVERIFY(!no_login.has_credentials());
    no_login.load_staff_list();
    QCOMPARE(no_login.staff_list()->count(), 0);
    QVERIFY(!no_login.loader_worker());
    QVERIFY(vendor_->fence());
    // The script name is counted instead of one action, so a request of any kind would show up.
    // The fence before it makes sure a late request has been logged.
    QCOMPARE(vendor_->output().count("api_manage_users.php"), 0);
}

// Overlaps two loads whose results differ: the older one has a wrong password and is refused, the
// newer one succeeds. If the older answer were still used, it would raise a warning box, and
// boxes_ would not be empty.
void TestStaff::only_the_newest_list_request_fills_the_list() {
    // The 800 ms delay keeps the first request unanswered while the second one is started.
    vendor_ = start_vendor({"--delay-ms", "800"});
    StaffManagerWindow page(admin_info(), nullptr, vendor_->base_url(), admin_login("wrong"));
    page.load_staff_list(); // will be refused, but answers after the newer one started
    // A QPointer becomes null when its object is destroyed, so it can be tested after the worker
    // has gone.
    QPointer<StaffLoaderWorker> older = page.loader_worker();
    page.set_credentials(admin_login());
    QTest::mouseClick(page.btn_refresh(), Qt::LeftButton);
    QVERIFY(page.loader_worker() != older.data());
    // The older worker has to be finished before the checks below mean anything; otherwise its
    // late answer could arrive after they had passed.
    QTRY_VERIFY_WITH_TIMEOUT(!older, testsupport::WAIT_MS);
    QTRY_VERIFY_WITH_TIMEOUT(page.staff_list()->isEnabled(), testsupport::WAIT_MS);
    QCOMPARE(page.staff_list()->count(), 3);
    QVERIFY(boxes_.isEmpty());
    // Both requests reached the server, so the older one was overtaken, not simply left unsent.
    QCOMPARE(requests("list"), 2);
}

// An empty message stands for a text that is not fixed here, as with a failed connection; the case
// then only asks for some description.
void TestStaff::list_failure_data() {
    QTest::addColumn<QStringList>("vendor_args");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("dead");
    QTest::addColumn<QString>("message");
    QTest::newRow("403") << QStringList{"--status", "403"} << "secret" << false
                         << "Sunucu hatası: 403";
    QTest::newRow("refused") << QStringList{} << "wrong" << false
                             << "Yetkilendirme başarısız: kullanıcı adı veya şifre hatalı.";
    QTest::newRow("no connection") << QStringList{} << "secret" << true << "";
}

// Each kind of failure must leave an enabled, empty list and exactly one warning. The placeholder
// row has to be gone too, hence the count of 0.
void TestStaff::list_failure() {
    QFETCH(QStringList, vendor_args);
    QFETCH(QString, password);
    QFETCH(bool, dead);
    QFETCH(QString, message);
    vendor_ = start_vendor(vendor_args);
    StaffManagerWindow page(admin_info(), nullptr, dead ? DEAD_URL : vendor_->base_url(),
                            admin_login(password));
    page.load_staff_list();
    wait_loaded(page);
    QCOMPARE(page.staff_list()->count(), 0);
    QCOMPARE(boxes_.size(), 1);
    QCOMPARE(boxes_[0].kind, CustomMessageBox::Kind::Warning);
    QCOMPARE(boxes_[0].title, QStringLiteral("Hata"));
    if (message.isEmpty())
        QVERIFY(!boxes_[0].message.isEmpty());
    else
        QCOMPARE(boxes_[0].message, message);
}

// The typed values carry outer spaces on purpose: " yeni " must become "magaza.yeni", and " p4ss "
// must be stored as "p4ss". Index 1 in the role box is the manager role, as the reloaded row
// shows.
void TestStaff::add_succeeds_once() {
    vendor_ = start_vendor();
    StaffManagerWindow page(admin_info(), nullptr, vendor_->base_url(), admin_login());
    page.inp_name()->setText("  Can Demir ");
    page.inp_user()->setText(" yeni ");
    page.inp_pass()->setText(" p4ss ");
    page.cmb_role()->setCurrentIndex(1);
    // A second click while the confirmation is up must not add the account again.
    on_box_ = [&](CustomMessageBox& box) -> std::optional<QString> {
        if (box.title() == QStringLiteral("Başarılı"))
            QTest::mouseClick(page.btn_save(), Qt::LeftButton);
        return box.buttons().value(0);
    };
    QTest::mouseClick(page.btn_save(), Qt::LeftButton);
    QCOMPARE(requests("add"), 1);
    QCOMPARE(boxes_.size(), 1);
    QCOMPARE(boxes_[0].title, QStringLiteral("Başarılı"));
    QCOMPARE(boxes_[0].message,
             QStringLiteral("Personel Eklendi.\nPersonelin Giriş Adı: "
                            "magaza.yeni\n(Otomatik olarak dükkan adı eklendi)"));
    QVERIFY(page.inp_name()->text().isEmpty());
    QVERIFY(page.inp_user()->text().isEmpty());
    QVERIFY(page.inp_pass()->text().isEmpty());
    // Only the text fields are cleared; the chosen role stays for the next account.
    QCOMPARE(page.cmb_role()->currentIndex(), 1);
    // A successful add starts a reload by itself, so the list is expected to be disabled at this
    // point.
    wait_loaded(page);
    QVERIFY(item_containing(page, "Can Demir - @magaza.yeni (MÜDÜR/RAPOR YETKİLİSİ)"));
    on_box_ = nullptr;

    // The trimmed password is the one stored: the new account can log in with it.
    UserInfo new_user;
    new_user.username = QStringLiteral("magaza.yeni");
    StaffManagerWindow as_new(new_user, nullptr, vendor_->base_url(),
                              StaffCredentials{"magaza.yeni", "p4ss"});
    as_new.load_staff_list();
    wait_loaded(as_new);
    QCOMPARE(boxes_.size(), 2); // a manager may not list, but the credentials were accepted
    // The text for a wrong login contains "şifre", as the "refused" row of list_failure_data()
    // shows. Its absence means the server turned the request down for another reason than the
    // password.
    QVERIFY2(!boxes_[1].message.contains("şifre"), qPrintable(boxes_[1].message));
}

void TestStaff::add_missing_fields_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("pass");
    // Fields count as empty after trimming, so three spaces are no password. The "no login" row
    // does the same with a single space.
    QTest::newRow("password of spaces") << "Can"
                                        << "can"
                                        << "   ";
    QTest::newRow("no name") << ""
                             << "can"
                             << "x";
    QTest::newRow("no login") << "Can"
                              << " "
                              << "x";
}

void TestStaff::add_missing_fields() {
    QFETCH(QString, name);
    QFETCH(QString, user);
    QFETCH(QString, pass);
    vendor_ = start_vendor();
    StaffManagerWindow page(admin_info(), nullptr, vendor_->base_url(), admin_login());
    page.inp_name()->setText(name);
    page.inp_user()->setText(user);
    page.inp_pass()->setText(pass);
    page.add_staff();
    QCOMPARE(boxes_.size(), 1);
    QCOMPARE(boxes_[0].kind, CustomMessageBox::Kind::Warning);
    QCOMPARE(boxes_[0].title, QStringLiteral("Eksik Bilgi"));
    QCOMPARE(boxes_[0].message, QStringLiteral("Lütfen tüm alanları doldurun."));
    // The form keeps its contents after the warning, so the user can complete it without typing
    // everything again.
    QCOMPARE(page.inp_name()->text(), name);
    QVERIFY(vendor_->fence());
    QCOMPARE(vendor_->output().count("api_manage_users.php"), 0);
}

void TestStaff::add_failure_data() {
    QTest::addColumn<QStringList>("vendor_args");
    QTest::addColumn<bool>("dead");
    QTest::addColumn<CustomMessageBox::Kind>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    // "kasa1" is typed without a prefix, but the shop already owns "magaza.kasa1", so the full
    // name collides.
    QTest::newRow("refused") << QStringList{} << false << CustomMessageBox::Kind::Warning << "Hata"
                             << "Bu kullanıcı adı zaten kullanılıyor: magaza.kasa1";
    // A failed change reports a status without its number, while a failed list load includes it,
    // as in "Sunucu hatası: 403".
    QTest::newRow("status 500") << QStringList{"--status", "500"} << false
                                << CustomMessageBox::Kind::Warning << "Hata"
                                << "Sunucu hatası.";
    // Only a failed connection uses the error kind and its own title; an answer that says no is a
    // warning.
    QTest::newRow("no connection")
        << QStringList{} << true << CustomMessageBox::Kind::Error << "Bağlantı Hatası"
        << "";
}

void TestStaff::add_failure() {
    QFETCH(QStringList, vendor_args);
    QFETCH(bool, dead);
    QFETCH(CustomMessageBox::Kind, kind);
    QFETCH(QString, title);
    QFETCH(QString, message);
    vendor_ = start_vendor(vendor_args);
    StaffManagerWindow page(admin_info(), nullptr, dead ? DEAD_URL : vendor_->base_url(),
                            admin_login());
    page.inp_name()->setText("Ayşe Kaya");
    page.inp_user()->setText("kasa1");
    page.inp_pass()->setText("x");
    page.add_staff();
    QCOMPARE(boxes_.size(), 1);
    QCOMPARE(boxes_[0].kind, kind);
    QCOMPARE(boxes_[0].title, title);
    if (message.isEmpty())
        QVERIFY(!boxes_[0].message.isEmpty());
    else
        QCOMPARE(boxes_[0].message, message);
    // The form keeps what was typed and the list is not reloaded.
    QCOMPARE(page.inp_user()->text(), QStringLiteral("kasa1"));
    QCOMPARE(page.inp_pass()->text(), QStringLiteral("x"));
    // This page has not loaded a list before, so any worker here would come from a reload after
    // the failed add.
    QVERIFY(!page.loader_worker());
    QCOMPARE(requests("add"), dead ? 0 : 1);
}

void TestStaff::delete_without_selection_does_nothing() {
    vendor_ = start_vendor();
    StaffManagerWindow page(admin_info(), nullptr, vendor_->base_url(), admin_login());
    page.load_staff_list();
    wait_loaded(page);
    // Makes the starting point certain, whatever the list selected when it was filled.
    page.staff_list()->clearSelection();
    QTest::mouseClick(page.btn_delete(), Qt::LeftButton);
    QVERIFY(boxes_.isEmpty());
    QCOMPARE(requests("delete"), 0);
}

// The nested delete_staff() runs while the success box is up. Two boxes in total, the question and
// the confirmation, show that it does not even ask again.
void TestStaff::delete_asks_and_deletes_once() {
    vendor_ = start_vendor();
    StaffManagerWindow page(admin_info(), nullptr, vendor_->base_url(), admin_login());
    page.load_staff_list();
    wait_loaded(page);
    item_containing(page, "@magaza.kasa1")->setSelected(true);
    on_box_ = [&](CustomMessageBox& box) -> std::optional<QString> {
        if (box.title() == QStringLiteral("Başarılı")) page.delete_staff(); // a second click
        return box.buttons().value(0);                                      // "Evet", then "Tamam"
    };
    page.delete_staff();
    QCOMPARE(boxes_.size(), 2);
    QCOMPARE(boxes_[0].kind, CustomMessageBox::Kind::Question);
    QCOMPARE(boxes_[0].title, QStringLiteral("Onay"));
    QCOMPARE(boxes_[0].message,
             QStringLiteral("Seçili personeli silmek istediğinize emin misiniz?"));
    QCOMPARE(boxes_[1].title, QStringLiteral("Başarılı"));
    QCOMPARE(boxes_[1].message, QStringLiteral("Personel silindi."));
    QCOMPARE(requests("delete"), 1);
    wait_loaded(page);
    QVERIFY(!item_containing(page, "@magaza.kasa1"));
    QCOMPARE(page.staff_list()->count(), 2);
}

// Declines in three ways: the "Hayır" button, a box closed without any button, and the Enter key.
// The row stays selected between the calls, so each one asks its question, which gives three boxes
// and no request.
void TestStaff::delete_declined_sends_nothing() {
    vendor_ = start_vendor();
    StaffManagerWindow page(admin_info(), nullptr, vendor_->base_url(), admin_login());
    page.load_staff_list();
    wait_loaded(page);
    item_containing(page, "@magaza.kasa1")->setSelected(true);
    on_box_ = [](CustomMessageBox&) -> std::optional<QString> { return QStringLiteral("Hayır"); };
    page.delete_staff();
    on_box_ = [](CustomMessageBox&) -> std::optional<QString> { return std::nullopt; };
    page.delete_staff();
    // Enter on the real box, as a cashier or a scanner sends it, takes the harmless answer.
    bool entered = false;
    on_box_ = [&entered](CustomMessageBox& box) -> std::optional<QString> {
        // The answerer takes the place of displaying the box, so the box has to be shown here
        // before it can receive a key.
        box.show();
        box.activateWindow();
        // If the window does not become active or nothing has the focus, the key press is skipped
        // and `entered` stays false, which fails the case below.
        if (!QTest::qWaitForWindowActive(&box) || !QApplication::focusWidget()) return {};
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Waits until the key press has closed the box; only then is its result button read.
        entered = QTest::qWaitFor([&] { return !box.isVisible(); }, testsupport::WAIT_MS);
        return box.result_btn();
    };
    page.delete_staff();
    QVERIFY(entered);
    QCOMPARE(boxes_.size(), 3);
    QCOMPARE(requests("delete"), 0);
    QCOMPARE(page.staff_list()->count(), 3);
}

// Unlike deleting, which ignores a click without a selection, changing a role explains what is
// missing. No prompt may open, as there is no account to apply a choice to.
void TestStaff::role_without_selection_warns() {
    StaffManagerWindow page(admin_info(), nullptr, DEAD_URL, admin_login());
    QTest::mouseClick(page.btn_role(), Qt::LeftButton);
    QCOMPARE(boxes_.size(), 1);
    QCOMPARE(boxes_[0].kind, CustomMessageBox::Kind::Warning);
    QCOMPARE(boxes_[0].title, QStringLiteral("Uyarı"));
    QCOMPARE(boxes_[0].message, QStringLiteral("Lütfen listeden bir personel seçiniz."));
    QVERIFY(prompts_.isEmpty());
}

void TestStaff::role_dialog_choices_data() {
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("preselected");
    QTest::newRow("staff") << "staff" << 0;
    QTest::newRow("manager") << "manager" << 1;
    // The prompt offers staff and manager only. An admin's current role is not among the choices,
    // so the first entry is preselected.
    QTest::newRow("admin") << "admin" << 0;
}

// prompt_answer_ is unset here, so the prompt counts as cancelled. That leaves its request as the
// only thing to inspect: title, label, choices and preselected index.
void TestStaff::role_dialog_choices() {
    QFETCH(QString, role);
    QFETCH(int, preselected);
    StaffManagerWindow page(admin_info(), nullptr, DEAD_URL, admin_login());
    page.on_staff_loaded(
        true,
        {{"users", QVariantList{QVariantMap{{"id", 5}, {"username", "m.k"}, {"role", role}}}}},
        "OK");
    page.staff_list()->item(0)->setSelected(true);
    page.update_role(); // cancelled: nothing follows
    QCOMPARE(prompts_.size(), 1);
    const InputDialogs::Request& r = prompts_[0];
    QCOMPARE(r.kind, InputDialogs::Kind::Item);
    QCOMPARE(r.title, QStringLiteral("Yetki Değiştir"));
    QCOMPARE(r.label, QStringLiteral("Yeni Yetki Seviyesi:"));
    QCOMPARE(r.items, (QStringList{"Satış Personeli (staff)", "Mağaza Müdürü (manager)"}));
    QCOMPARE(r.current, preselected);
    QVERIFY(boxes_.isEmpty());
}

// The selected account is a manager already and the prompt returns the manager entry, so there is
// nothing to change and no message to show.
void TestStaff::role_same_choice_sends_nothing() {
    vendor_ = start_vendor();
    StaffManagerWindow page(admin_info(), nullptr, vendor_->base_url(), admin_login());
    page.load_staff_list();
    wait_loaded(page);
    item_containing(page, "@magaza.mudur")->setSelected(true);
    prompt_answer_ = QStringLiteral("Mağaza Müdürü (manager)");
    page.update_role();
    QCOMPARE(prompts_.size(), 1);
    QVERIFY(boxes_.isEmpty());
    QVERIFY(vendor_->fence());
    QCOMPARE(requests("update_role"), 0);
    // No reload either.
    QVERIFY(page.staff_list()->isEnabled());
}

void TestStaff::role_change_succeeds() {
    vendor_ = start_vendor();
    StaffManagerWindow page(admin_info(), nullptr, vendor_->base_url(), admin_login());
    page.load_staff_list();
    wait_loaded(page);
    item_containing(page, "@magaza.kasa1")->setSelected(true);
    prompt_answer_ = QStringLiteral("Mağaza Müdürü (manager)");
    on_box_ = [&](CustomMessageBox& box) -> std::optional<QString> {
        // The nested call must not open a prompt, a box or a request; the counts of 1 below would
        // grow if it did.
        page.update_role(); // a second click while the box is up
        return box.buttons().value(0);
    };
    page.update_role();
    QCOMPARE(requests("update_role"), 1);
    QCOMPARE(boxes_.size(), 1);
    QCOMPARE(boxes_[0].title, QStringLiteral("Başarılı"));
    // The message names the role as chosen but without its code: "Mağaza Müdürü (manager)" becomes
    // "Mağaza Müdürü".
    QCOMPARE(boxes_[0].message,
             QStringLiteral("magaza.kasa1 kullanıcısının yetkisi güncellendi: Mağaza Müdürü"));
    wait_loaded(page);
    QVERIFY(item_containing(page, "Ayşe Kaya - @magaza.kasa1 (MÜDÜR/RAPOR YETKİLİSİ)"));
}

// Selects the row of the account that is logged in. The prompt is answered with a different role,
// so the attempt gets past the same-role check and ends in a warning.
void TestStaff::role_change_refused() {
    vendor_ = start_vendor();
    StaffManagerWindow page(admin_info(), nullptr, vendor_->base_url(), admin_login());
    page.load_staff_list();
    wait_loaded(page);
    item_containing(page, "@magaza.admin")->setSelected(true);
    prompt_answer_ = QStringLiteral("Satış Personeli (staff)");
    page.update_role();
    QCOMPARE(boxes_.size(), 1);
    QCOMPARE(boxes_[0].kind, CustomMessageBox::Kind::Warning);
    QCOMPARE(boxes_[0].title, QStringLiteral("Hata"));
    QCOMPARE(boxes_[0].message, QStringLiteral("Kendi yetkinizi değiştiremezsiniz."));
    // A refused change must not start a reload: either no worker is left, or the list has stayed
    // enabled.
    QVERIFY(!page.loader_worker() || page.staff_list()->isEnabled());
}

// The page is made of widgets, so the macro has to create a full QApplication. The .moc include is
// needed because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestStaff)
#include "tst_staff.moc"
