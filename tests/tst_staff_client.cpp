#include "closed_port.h"
#include "scripted_http_server.h"
#include "services/staff_client.h"
#include "services/staff_texts.h"
#include "test_support.h"
#include "vendor_process.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

// Makes the outcome type usable as a test data column, so QFETCH can read it back.
Q_DECLARE_METATYPE(StaffOutcome)

namespace {

StaffCredentials admin_record(const QString& username, const QString& password) {
    return StaffCredentials{username, password};
}

// Returns an empty map when the name is not in the list. A missing account therefore reads as
// empty fields, and isEmpty() on the result proves that it is gone.
QVariantMap find_user(const StaffResult& list, const QString& username) {
    for (const QVariant& u : list.answer.value("users").toList())
        if (u.toMap().value("username").toString() == username) return u.toMap();
    return {};
}

// A stand-in with one shop (prefix "magaza"), its admin and one staff account.
struct StandIn {
    testsupport::VendorProcess vendor;
    int shop = -1;
    // Accounts are added before the process starts. The chain stops at the first step that fails,
    // and the vendor's last_error() then tells the caller why.
    bool start(const QStringList& args = {}) {
        shop = vendor.add_shop("Mağaza Bir", "127.0.0.1", 3306, "u", "p", "jewelry_db", "magaza");
        return shop > 0 &&
               vendor.add_user(shop, "magaza.admin", "Ali Yönetici", "admin", "yönetici pw") &&
               vendor.add_user(shop, "magaza.kasa0", "Veli Kasa", "staff", "kasa pw") &&
               vendor.start(args);
    }
    // Use it after start() has succeeded. The password holds a space and a non-ASCII letter, so
    // each login also tests that such characters survive the trip.
    StaffClient admin() const {
        return StaffClient(admin_record("magaza.admin", "yönetici pw"), vendor.base_url());
    }
};

} // namespace

class TestStaffClient : public QObject {
    Q_OBJECT

private slots:
    void request_fields_data();
    void request_fields();
    void outcomes_data();
    void outcomes();
    void unreachable_is_a_connection_error();
    void list_add_update_delete_against_stand_in();
    void refusals_against_stand_in();
    void status_403_from_stand_in();
};

// Lists the complete JSON body expected for each action. Every body starts from the same two login
// fields, because the client identifies itself in each request and keeps no session.
void TestStaffClient::request_fields_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QJsonObject>("expected");
    // The space, "@", "/" and "ş" would be altered by a wrong encoding, and the comparison of the
    // bodies would show it.
    const QJsonObject auth{{"admin_username", "magaza.admin"}, {"admin_password", "p w@x/ş"}};
    QJsonObject add = auth;
    add.insert("new_fullname", "Ayşe Kasa");
    add.insert("new_username", "kasa1");
    add.insert("new_password", "gizli 1");
    add.insert("new_role", "manager");
    QJsonObject del = auth;
    del.insert("target_id", 17);
    QJsonObject text_id = auth;
    // An id may also be text: "u-17" has to be sent as a string, just as 17 has to stay a number.
    text_id.insert("target_id", "u-17");
    QJsonObject role = auth;
    role.insert("target_id", 17);
    role.insert("new_role", "staff");
    QTest::newRow("list") << "list" << auth;
    QTest::newRow("add") << "add" << add;
    QTest::newRow("delete") << "delete" << del;
    QTest::newRow("delete, text id") << "delete" << text_id;
    QTest::newRow("update_role") << "update_role" << role;
}

void TestStaffClient::request_fields() {
    QFETCH(QString, action);
    QFETCH(QJsonObject, expected);
    ScriptedHttpServer server;
    // One successful answer is enough, as each action is expected to make exactly one request.
    server.respond(200, R"({"success": true})");
    const StaffClient client(admin_record("magaza.admin", "p w@x/ş"), server.base_url());
    // The id goes back exactly as the list delivered it (a number stays a number).
    const QVariant id = expected.value("target_id").toVariant();
    StaffResult r;
    if (action == "list")
        r = client.list_staff();
    else if (action == "add")
        r = client.add_staff("Ayşe Kasa", "kasa1", "gizli 1", "manager");
    else if (action == "delete")
        r = client.delete_staff(id);
    else
        r = client.update_role(id, "staff");
    QVERIFY(r.ok());
    const auto requests = server.requests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].method, QByteArray("POST"));
    QCOMPARE(requests[0].target, "/api/api_manage_users.php?action=" + action.toUtf8());
    QCOMPARE(requests[0].headers.value("content-type"), QByteArray("application/json"));
    // Comparing parsed objects ignores the order of keys, but a missing field, an extra field or
    // "17" in place of 17 fails.
    QCOMPARE(QJsonDocument::fromJson(requests[0].body).object(), expected);
    // The action travels in the query and not in the body. For "list" the address ends in
    // "/api_manage_users.php?action=list".
    QCOMPARE(client.api_url(action).toString(),
             server.base_url() + "/api_manage_users.php?action=" + action);
}

void TestStaffClient::outcomes_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<StaffOutcome>("outcome");
    QTest::addColumn<QString>("list_message");
    QTest::addColumn<QString>("box_title");
    QTest::addColumn<QString>("box_text"); // "*" = some description
    // The list text for a success is always "OK"; the server's own "Tamam" is not used. The two
    // box columns stay empty because a success has no failure box.
    QTest::newRow("success") << 200 << QByteArray(R"({"success": true, "message": "Tamam"})")
                             << StaffOutcome::Ok << "OK"
                             << ""
                             << "";
    QTest::newRow("refused") << 200 << QByteArray(R"({"success": false, "message": "Yetki yok"})")
                             << StaffOutcome::Refused << "Yetki yok"
                             << "Hata"
                             << "Yetki yok";
    // Only an explicit success counts: an object without that key is a refusal, and its message is
    // still shown.
    QTest::newRow("refused, no success")
        << 200 << QByteArray(R"({"message": "Hayır"})") << StaffOutcome::Refused << "Hayır"
        << "Hata"
        << "Hayır";
    // The status is decided before the body: with 403 the readable message "x" is ignored and the
    // texts are built from the status alone.
    QTest::newRow("status 403") << 403 << QByteArray(R"({"success": false, "message": "x"})")
                                << StaffOutcome::HttpStatus << "Sunucu hatası: 403"
                                << "Hata"
                                << "Sunucu hatası.";
    QTest::newRow("status 500") << 500 << QByteArray("oops") << StaffOutcome::HttpStatus
                                << "Sunucu hatası: 500"
                                << "Hata"
                                << "Sunucu hatası.";
    QTest::newRow("not json") << 200 << QByteArray("<html>") << StaffOutcome::Failed << "*"
                              << "Bağlantı Hatası"
                              << "*";
    // Valid JSON is not enough. An array has no fields to read, so it is treated like an
    // unreadable answer and reported as a connection problem.
    QTest::newRow("json array") << 200 << QByteArray("[]") << StaffOutcome::Failed << "*"
                                << "Bağlantı Hatası"
                                << "*";
}

void TestStaffClient::outcomes() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(StaffOutcome, outcome);
    QFETCH(QString, list_message);
    QFETCH(QString, box_title);
    QFETCH(QString, box_text);
    ScriptedHttpServer server;
    server.respond(status, body);
    const StaffResult r = StaffClient(admin_record("a", "b"), server.base_url()).list_staff();
    QCOMPARE(r.outcome, outcome);
    if (list_message == "*")
        QVERIFY(!staff_texts::list_message(r).isEmpty());
    else
        QCOMPARE(staff_texts::list_message(r), list_message);
    if (outcome == StaffOutcome::Ok) {
        // On success the whole answer is kept, not only the known fields, so callers can read
        // values such as the user list from it.
        QCOMPARE(r.answer, QJsonDocument::fromJson(body).object().toVariantMap());
        return;
    }
    QCOMPARE(staff_texts::change_failure_title(r), box_title);
    // Refusals and bad status codes are warnings; only an outcome of Failed is presented as an
    // error.
    QCOMPARE(staff_texts::change_failure_is_error(r), outcome == StaffOutcome::Failed);
    if (box_text == "*")
        QVERIFY(!staff_texts::change_failure_text(r).isEmpty());
    else
        QCOMPARE(staff_texts::change_failure_text(r), box_text);
}

// Covers two ways to get no answer: a port that nobody listens on, and a server that accepts the
// request but stays silent. Both must end as the same connection error.
void TestStaffClient::unreachable_is_a_connection_error() {
    const quint16 port = testsupport::closed_port();
    const StaffClient client(admin_record("a", "b"),
                             QStringLiteral("http://127.0.0.1:%1/api").arg(port));
    const StaffResult r = client.delete_staff(3);
    QCOMPARE(r.outcome, StaffOutcome::Failed);
    QVERIFY(staff_texts::change_failure_is_error(r));
    QCOMPARE(staff_texts::change_failure_title(r), QStringLiteral("Bağlantı Hatası"));
    QVERIFY(!staff_texts::change_failure_text(r).isEmpty());

    ScriptedHttpServer silent;
    silent.set_mode(ScriptedHttpServer::Mode::Silent);
    // The silent server does not end the call, so the client has to stop waiting by itself. The
    // limit of 1000 keeps that wait short.
    const StaffResult late =
        StaffClient(admin_record("a", "b"), silent.base_url(), 1000).update_role(3, "staff");
    QCOMPARE(late.outcome, StaffOutcome::Failed);
    QCOMPARE(staff_texts::change_failure_title(late), QStringLiteral("Bağlantı Hatası"));
}

// The steps depend on each other: the account added here is found in the list, promoted and then
// deleted under the id the list gave. After each change the list is fetched again, so the check
// rests on stored data and not on the reply alone.
void TestStaffClient::list_add_update_delete_against_stand_in() {
    StandIn s;
    QVERIFY2(s.start(), qPrintable(s.vendor.last_error()));
    const StaffClient client = s.admin();

    const StaffResult first = client.list_staff();
    QVERIFY2(first.ok(), qPrintable(first.message));
    QCOMPARE(first.answer.value("users").toList().size(), 2);
    const QVariantMap kasa0 = find_user(first, "magaza.kasa0");
    QCOMPARE(kasa0.value("full_name").toString(), QStringLiteral("Veli Kasa"));
    QCOMPARE(kasa0.value("role").toString(), QStringLiteral("staff"));
    QVERIFY(kasa0.contains("id"));

    const StaffResult added = client.add_staff("Ayşe Kasa", "kasa1", "yeni şifre", "staff");
    QVERIFY2(added.ok(), qPrintable(added.message));
    // The server adds the shop prefix, so "kasa1" comes back as "magaza.kasa1". That full name,
    // not the typed one, is needed to find the account and to tell the user how to log in.
    const QString real = added.answer.value("real_username").toString();
    QCOMPARE(real, QStringLiteral("magaza.kasa1"));
    QCOMPARE(staff_texts::added_text(real),
             QStringLiteral("Personel Eklendi.\nPersonelin Giriş Adı: magaza.kasa1\n"
                            "(Otomatik olarak dükkan adı eklendi)"));

    const QVariantMap kasa1 = find_user(client.list_staff(), real);
    QCOMPARE(kasa1.value("full_name").toString(), QStringLiteral("Ayşe Kasa"));
    QCOMPARE(kasa1.value("role").toString(), QStringLiteral("staff"));

    const StaffResult promoted = client.update_role(kasa1.value("id"), "manager");
    QVERIFY2(promoted.ok(), qPrintable(promoted.message));
    QVERIFY(!promoted.message.isEmpty());
    QCOMPARE(find_user(client.list_staff(), real).value("role").toString(),
             QStringLiteral("manager"));

    const StaffResult deleted = client.delete_staff(kasa1.value("id"));
    QVERIFY2(deleted.ok(), qPrintable(deleted.message));
    QVERIFY(find_user(client.list_staff(), real).isEmpty());
    // After all these requests, the admin password that each of them carried must not appear in
    // the process output.
    QVERIFY(!s.vendor.output().contains("yönetici pw"));
}

void TestStaffClient::refusals_against_stand_in() {
    StandIn s;
    QVERIFY2(s.start(), qPrintable(s.vendor.last_error()));
    const StaffClient client = s.admin();

    // This first add must succeed, as it is what makes the same name taken in the next call.
    QVERIFY(client.add_staff("Ayşe", "kasa1", "pw", "staff").ok());
    const StaffResult taken = client.add_staff("Başka", "kasa1", "pw", "staff");
    QCOMPARE(taken.outcome, StaffOutcome::Refused);
    QVERIFY(!taken.message.isEmpty());
    QCOMPARE(staff_texts::change_failure_title(taken), QStringLiteral("Hata"));
    QCOMPARE(staff_texts::change_failure_text(taken), taken.message);

    // The name "boss" is free, so the role is the only thing left to refuse: an admin cannot be
    // created through this call.
    const StaffResult admin_role = client.add_staff("X", "boss", "pw", "admin");
    QCOMPARE(admin_role.outcome, StaffOutcome::Refused);

    // These credentials are correct but belong to a staff account, so the refusal concerns rights.
    // The last check below uses the admin's name with a wrong password instead; both arrive as
    // Refused and not as a status error.
    const StaffClient staff(admin_record("magaza.kasa0", "kasa pw"), s.vendor.base_url());
    const StaffResult not_admin = staff.list_staff();
    QCOMPARE(not_admin.outcome, StaffOutcome::Refused);
    QCOMPARE(staff_texts::list_message(not_admin), not_admin.message);
    QVERIFY(!not_admin.message.isEmpty());

    const StaffClient wrong(admin_record("magaza.admin", "yanlış"), s.vendor.base_url());
    QCOMPARE(wrong.list_staff().outcome, StaffOutcome::Refused);
}

void TestStaffClient::status_403_from_stand_in() {
    StandIn s;
    QVERIFY2(s.start({"--status", "403"}), qPrintable(s.vendor.last_error()));
    const StaffResult r = s.admin().list_staff();
    QCOMPARE(r.outcome, StaffOutcome::HttpStatus);
    QCOMPARE(r.status, 403);
    // With a status error the answer stays empty, so callers must not expect any fields in it.
    QVERIFY(r.answer.isEmpty());
    QCOMPARE(staff_texts::list_message(r), QStringLiteral("Sunucu hatası: 403"));
    QCOMPARE(staff_texts::change_failure_text(r), QStringLiteral("Sunucu hatası."));
}

// No widgets are used, so an application object without a user interface is enough and the tests
// need no display.
QTEST_GUILESS_MAIN(TestStaffClient)
#include "tst_staff_client.moc"
