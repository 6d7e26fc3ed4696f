// The staff endpoint of the vendor stand-in (api_manage_users.php), as a real child process:
// what an admin may do to the accounts of its own shop, and every refusal.
#include "test_support.h"
#include "vendor_process.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>
#include <memory>

using testsupport::VendorProcess;

namespace {

// Checks the list, add, delete and update_role actions of the account endpoint over real HTTP,
// against a database of two shops and six accounts that share this password. make_template()
// builds that database once, and make_vendor() starts a server on a copy of it, so changes made by
// one test row are not seen by the next. Requests pass through with_admin(), which adds the
// caller's credentials to the body, then call() and post(). Results are confirmed from a second
// side by list(), login() or account_rows(), which reads the database file directly. Test rows
// name accounts by number, so the order in which shops and accounts are created must not change.
const QString PW = QStringLiteral("Yönetici Şifresi 1");

// The texts are UTF-8 literals with Turkish letters, so they must go through QString::fromUtf8
// before use. shop is the number add_shop() returns, which make_template() checks to be 1 or 2.
struct Account {
    int shop;
    const char* username;
    const char* full_name;
    const char* role;
};

// Ids follow this order: 1 magaza.admin ... 6 sube.kasa.
const Account ACCOUNTS[] = {
    {1, "magaza.admin", "Ayşe Yılmaz", "admin"},  {1, "magaza.kasa", "Kemal Öz", "staff"},
    {1, "magaza.mudur", "Selin Kaya", "manager"}, {1, "magaza.admin2", "Ortak Yönetici", "admin"},
    {2, "sube.admin", "Zeynep Ak", "admin"},      {2, "sube.kasa", "Mert Can", "staff"},
};

// Without an HTTP answer status is 0; a body that is not a JSON object leaves json empty, so a
// lookup of "success" yields neither true nor false and both kinds of test fail.
struct HttpResult {
    int status = 0;
    QJsonObject json;
};

// Takes the body by value, so the caller's object stays as it was and can be reused. The
// credentials sit beside the action's own fields, and insert() replaces a field of the same name.
QJsonObject with_admin(const QString& admin, const QString& password, QJsonObject body = {}) {
    body.insert(QStringLiteral("admin_username"), admin);
    body.insert(QStringLiteral("admin_password"), password);
    return body;
}

} // namespace

class TstVendorStaff : public QObject {
    Q_OBJECT

private:
    // The accounts are made once through the command line; every test serves a copy of that
    // file, since hashing the passwords anew for each test would make the suite slow.
    void make_template() {
        auto v = std::make_unique<VendorProcess>();
        // ACCOUNTS refers to the shops as 1 and 2, so any other returned number stops the run here
        // rather than attaching accounts to the wrong shop. The last argument is the prefix that
        // the shop's usernames carry, as in "magaza.kasa".
        if (v->add_shop(QStringLiteral("Merkez"), QStringLiteral("h"), 3306, QStringLiteral("u"),
                        QStringLiteral("dbpw"), QStringLiteral("n"),
                        QStringLiteral("magaza")) != 1 ||
            v->add_shop(QStringLiteral("Şube"), QStringLiteral("h"), 3306, QStringLiteral("u"),
                        QStringLiteral("dbpw"), QStringLiteral("n"), QStringLiteral("sube")) != 2)
            qFatal("add-shop: %s", qPrintable(v->last_error()));
        // The array order decides the ids. Inserting an account anywhere but at the end would
        // shift the target_id values written into the test rows.
        for (const Account& a : ACCOUNTS) {
            if (!v->add_user(a.shop, QString::fromUtf8(a.username), QString::fromUtf8(a.full_name),
                             QString::fromUtf8(a.role), PW))
                qFatal("add-user: %s", qPrintable(v->last_error()));
        }
        // Stored only once complete, so a template_ that is not null holds both shops and all six
        // accounts.
        template_ = std::move(v);
    }

    // Builds the template on first use, so a single test picked on the command line works as well
    // as the full run. Each call returns a separate running server, which stops mattering to the
    // test data once the caller drops it.
    std::unique_ptr<VendorProcess> make_vendor() {
        if (!template_) make_template();
        return VendorProcess::started_copy(*template_);
    }

    // Every account row as plain text, read straight from the stand-in's file.
    static QStringList account_rows(const VendorProcess& v) {
        QStringList rows;
        const QString conn = QStringLiteral("tst_vendor_staff_rows");
        {
            // The inner block destroys the query and the database handle before removeDatabase()
            // below; Qt warns that the connection is still in use if either is alive at that
            // point.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
            db.setDatabaseName(v.data_file());
            // Read-only, so the check cannot alter the file that the running server is using, nor
            // create an empty one if the path is wrong.
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            if (!db.open()) qFatal("cannot open %s", qPrintable(v.data_file()));
            QSqlQuery q(db);
            // hex() turns the stored hash into plain text, so a changed password shows up in the
            // comparison as well. The fixed order by id lets two snapshots be compared as lists.
            q.exec(QStringLiteral("SELECT id, shop_id, username, full_name, role, "
                                  "hex(password_hash) FROM users ORDER BY id"));
            while (q.next()) {
                QStringList cells;
                // The limit matches the six columns of the SELECT; a column added there is ignored
                // until this number grows too.
                for (int i = 0; i < 6; ++i)
                    cells << q.value(i).toString();
                rows << cells.join(QLatin1Char('|'));
            }
        }
        QSqlDatabase::removeDatabase(conn);
        return rows;
    }

    // Null until the first make_vendor() call, then kept for the rest of the run as the source of
    // the copies.
    std::unique_ptr<VendorProcess> template_;

    // Takes raw bytes rather than a JSON object so that malformed_requests() can send bodies that
    // are not JSON. It blocks in a local event loop until the reply finishes, and the 10 second
    // timeout keeps a silent server from hanging the run.
    HttpResult post(const QString& url, const QByteArray& body) {
        QNetworkRequest request{QUrl(url)};
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/json"));
        request.setTransferTimeout(10000);
        QNetworkReply* reply = nam_.post(request, body);
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        HttpResult r;
        r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        r.json = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        return r;
    }

    // The action travels in the query string and the rest in the body. The action is appended as
    // it is, so it must be plain URL text such as "update_role".
    HttpResult call(VendorProcess& v, const QString& action, const QJsonObject& body) {
        return post(v.base_url() + QStringLiteral("/api_manage_users.php?action=") + action,
                    QJsonDocument(body).toJson(QJsonDocument::Compact));
    }

    // Signs in with PW, so it suits the template's accounts but not ones added with another
    // password. A refusal is logged and gives an empty array, so the caller's size check fails
    // with the reason in the log.
    QJsonArray list(VendorProcess& v, const QString& admin) {
        const HttpResult r = call(v, QStringLiteral("list"), with_admin(admin, PW));
        if (r.json.value(QStringLiteral("success")) != QJsonValue(true))
            qWarning("list refused: %s",
                     qPrintable(r.json.value(QStringLiteral("message")).toString()));
        return r.json.value(QStringLiteral("users")).toArray();
    }

    // Uses the login endpoint rather than the staff endpoint, which shows that a change there also
    // governs who can sign in and with which role. Returns the whole answer; the callers look at
    // "success", "user" and "shop_id".
    QJsonObject login(VendorProcess& v, const QString& user, const QString& password) {
        return post(v.base_url() + QStringLiteral("/api_login.php"),
                    QJsonDocument(QJsonObject{{QStringLiteral("username"), user},
                                              {QStringLiteral("password"), password}})
                        .toJson())
            .json;
    }

    // Matches the exact, case-sensitive username including the shop prefix. An absent name gives
    // an empty object, which the delete test relies on to show that the account is gone.
    static QJsonObject find(const QJsonArray& users, const QString& username) {
        for (const QJsonValue& u : users)
            if (u.toObject().value(QStringLiteral("username")).toString() == username)
                return u.toObject();
        return {};
    }

    QNetworkAccessManager nam_;

private slots:
    // Qt Test runs each slot once per row when a slot of the same name ending in _data exists, so
    // a fresh server is started for every row.
    void admin_lists_the_accounts_of_its_own_shop();
    void admin_adds_an_account_with_the_shop_prefix_data();
    void admin_adds_an_account_with_the_shop_prefix();
    void admin_deletes_an_account_data();
    void admin_deletes_an_account();
    void admin_changes_a_role_data();
    void admin_changes_a_role();
    void refusals_change_nothing_data();
    void refusals_change_nothing();
    void malformed_requests_data();
    void malformed_requests();
    void a_deleted_id_is_never_reused();
};

void TstVendorStaff::admin_lists_the_accounts_of_its_own_shop() {
    auto v = make_vendor();
    const HttpResult r =
        call(*v, QStringLiteral("list"), with_admin(QStringLiteral("magaza.admin"), PW));
    QCOMPARE(r.status, 200);
    QCOMPARE(r.json.value(QStringLiteral("success")), QJsonValue(true));
    const QJsonArray users = r.json.value(QStringLiteral("users")).toArray();
    QCOMPARE(users.size(), 4);
    for (int i = 0; i < 4; ++i) {
        const QJsonObject u = users[i].toObject();
        // keys() returns the names sorted, so the expected list is alphabetical. Comparing the
        // full list means that any further field, such as a password hash, fails the test.
        QCOMPARE(u.keys(), (QStringList{QStringLiteral("full_name"), QStringLiteral("id"),
                                        QStringLiteral("role"), QStringLiteral("username")}));
        // Compares JSON values, so the id must arrive as a number; the text "1" would fail. The
        // first four entries of ACCOUNTS all belong to shop 1, which lets i index both lists.
        QCOMPARE(u.value(QStringLiteral("id")), QJsonValue(i + 1));
        QCOMPARE(u.value(QStringLiteral("username")).toString(),
                 QString::fromUtf8(ACCOUNTS[i].username));
        QCOMPARE(u.value(QStringLiteral("full_name")).toString(),
                 QString::fromUtf8(ACCOUNTS[i].full_name));
        QCOMPARE(u.value(QStringLiteral("role")).toString(), QString::fromUtf8(ACCOUNTS[i].role));
    }
    // The same request from the other shop's admin must show just that shop's two accounts, so the
    // caller decides the shop, not a field in the request.
    const QJsonArray other = list(*v, QStringLiteral("sube.admin"));
    QCOMPARE(other.size(), 2);
    QCOMPARE(other[0].toObject().value(QStringLiteral("username")).toString(),
             QStringLiteral("sube.admin"));
    QCOMPARE(other[1].toObject().value(QStringLiteral("username")).toString(),
             QStringLiteral("sube.kasa"));
}

void TstVendorStaff::admin_adds_an_account_with_the_shop_prefix_data() {
    QTest::addColumn<QString>("admin");
    QTest::addColumn<QString>("new_username");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("real_username");
    QTest::newRow("staff") << "magaza.admin"
                           << "kasa1"
                           << "staff"
                           << "magaza.kasa1";
    QTest::newRow("manager") << "magaza.admin"
                             << "mudur2"
                             << "manager"
                             << "magaza.mudur2";
    // A prefix that is already there is not added again: "magaza.kasa3" stays as it is and does
    // not become "magaza.magaza.kasa3".
    QTest::newRow("prefix typed already") << "magaza.admin"
                                          << "magaza.kasa3"
                                          << "staff"
                                          << "magaza.kasa3";
    // Outer blanks are removed before the prefix is added, so "  kasa4 " gives "magaza.kasa4" and
    // not a name with blanks in the middle.
    QTest::newRow("blanks around") << "magaza.admin"
                                   << "  kasa4 "
                                   << "staff"
                                   << "magaza.kasa4";
    QTest::newRow("other shop") << "sube.admin"
                                << "kasa7"
                                << "staff"
                                << "sube.kasa7";
    // A dot alone does not count as a prefix. "gece." is not this shop's, so "sube." is still put
    // in front.
    QTest::newRow("dotted name") << "sube.admin"
                                 << "gece.kasa"
                                 << "staff"
                                 << "sube.gece.kasa";
    // magaza.mudur exists already, but the prefix keeps the names apart, so both shops can have a
    // "mudur".
    QTest::newRow("same name as other shop's account") << "sube.admin"
                                                       << "mudur"
                                                       << "manager"
                                                       << "sube.mudur";
}

void TstVendorStaff::admin_adds_an_account_with_the_shop_prefix() {
    QFETCH(QString, admin);
    QFETCH(QString, new_username);
    QFETCH(QString, role);
    QFETCH(QString, real_username);
    auto v = make_vendor();
    // Differs from PW and holds blanks and a non-ASCII letter, so the login below works only if
    // the text reaches the hash and the login check in the same form.
    const QString password = QStringLiteral("yeni parola ğ");
    const HttpResult r =
        call(*v, QStringLiteral("add"),
             with_admin(admin, PW,
                        {{QStringLiteral("new_fullname"), QStringLiteral("Yeni Çalışan")},
                         {QStringLiteral("new_username"), new_username},
                         {QStringLiteral("new_password"), password},
                         {QStringLiteral("new_role"), role}}));
    QCOMPARE(r.status, 200);
    QCOMPARE(r.json.value(QStringLiteral("success")), QJsonValue(true));
    QCOMPARE(r.json.value(QStringLiteral("real_username")).toString(), real_username);

    const QJsonObject listed = find(list(*v, admin), real_username);
    QCOMPARE(listed.value(QStringLiteral("full_name")).toString(), QStringLiteral("Yeni Çalışan"));
    QCOMPARE(listed.value(QStringLiteral("role")).toString(), role);
    // Ties the id in the answer to the listed account, since a later delete or role change would
    // be addressed by that id.
    QCOMPARE(listed.value(QStringLiteral("id")), r.json.value(QStringLiteral("id")));

    const QJsonObject session = login(*v, real_username, password);
    QCOMPARE(session.value(QStringLiteral("success")), QJsonValue(true));
    QCOMPARE(
        session.value(QStringLiteral("user")).toObject().value(QStringLiteral("role")).toString(),
        role);
    // The new account must land in the shop of the admin who added it: sube.admin gives 2,
    // magaza.admin gives 1.
    QCOMPARE(session.value(QStringLiteral("shop_id")).toInt(),
             admin.startsWith(QLatin1String("sube")) ? 2 : 1);
    // The admin's own password must not open the new account, which shows that new_password was
    // stored and not admin_password.
    QCOMPARE(login(*v, real_username, PW).value(QStringLiteral("success")), QJsonValue(false));
}

void TstVendorStaff::admin_deletes_an_account_data() {
    // The column holds a JSON value rather than an int because the endpoint must accept an id sent
    // as a number and as text.
    QTest::addColumn<QJsonValue>("target_id");
    QTest::addColumn<QString>("username");
    QTest::newRow("staff by number") << QJsonValue(2) << "magaza.kasa";
    QTest::newRow("manager by text") << QJsonValue(QStringLiteral("3")) << "magaza.mudur";
    // An admin may delete another admin of the same shop; refusals_change_nothing_data() covers
    // the one exception, deleting oneself.
    QTest::newRow("another admin") << QJsonValue(4) << "magaza.admin2";
}

void TstVendorStaff::admin_deletes_an_account() {
    QFETCH(QJsonValue, target_id);
    QFETCH(QString, username);
    auto v = make_vendor();
    const HttpResult r = call(
        *v, QStringLiteral("delete"),
        with_admin(QStringLiteral("magaza.admin"), PW, {{QStringLiteral("target_id"), target_id}}));
    QCOMPARE(r.status, 200);
    QCOMPARE(r.json.value(QStringLiteral("success")), QJsonValue(true));
    QCOMPARE(r.json.value(QStringLiteral("message")).toString(),
             QStringLiteral("Personel silindi."));
    // Four accounts less one. Checking the count as well as the missing name catches a delete that
    // removes more than its target.
    const QJsonArray users = list(*v, QStringLiteral("magaza.admin"));
    QCOMPARE(users.size(), 3);
    QVERIFY(find(users, username).isEmpty());
    // The password is the right one for this account, so the refusal can only come from the
    // account being gone.
    QCOMPARE(login(*v, username, PW).value(QStringLiteral("success")), QJsonValue(false));
    QCOMPARE(list(*v, QStringLiteral("sube.admin")).size(), 2);
}

void TstVendorStaff::admin_changes_a_role_data() {
    QTest::addColumn<int>("target_id");
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("new_role");
    QTest::newRow("staff to manager") << 2 << "magaza.kasa"
                                      << "manager";
    QTest::newRow("manager to staff") << 3 << "magaza.mudur"
                                      << "staff";
    // Setting the role that is already there counts as success, so an update that changes no value
    // must not be reported as "not found".
    QTest::newRow("same role") << 2 << "magaza.kasa"
                               << "staff";
    // An existing admin can be lowered to staff, although the admin role itself cannot be handed
    // out through this endpoint.
    QTest::newRow("another admin to staff") << 4 << "magaza.admin2"
                                            << "staff";
}

void TstVendorStaff::admin_changes_a_role() {
    QFETCH(int, target_id);
    QFETCH(QString, username);
    QFETCH(QString, new_role);
    auto v = make_vendor();
    const HttpResult r = call(*v, QStringLiteral("update_role"),
                              with_admin(QStringLiteral("magaza.admin"), PW,
                                         {{QStringLiteral("target_id"), target_id},
                                          {QStringLiteral("new_role"), new_role}}));
    QCOMPARE(r.status, 200);
    QCOMPARE(r.json.value(QStringLiteral("success")), QJsonValue(true));
    // The page shows this message on success.
    QVERIFY(!r.json.value(QStringLiteral("message")).toString().isEmpty());
    QCOMPARE(find(list(*v, QStringLiteral("magaza.admin")), username)
                 .value(QStringLiteral("role"))
                 .toString(),
             new_role);
    // Reads the role a second time through a login, since a session must carry the new role and
    // not just the list.
    QCOMPARE(login(*v, username, PW)
                 .value(QStringLiteral("user"))
                 .toObject()
                 .value(QStringLiteral("role"))
                 .toString(),
             new_role);
}

void TstVendorStaff::refusals_change_nothing_data() {
    QTest::addColumn<QString>("caller");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QJsonObject>("fields");
    QTest::addColumn<QString>("message");
    // Used for a wrong password, an empty one and an unknown username alike, so the answer does
    // not reveal which part was wrong. All messages in these rows are compared word for word.
    const QString bad_login =
        QStringLiteral("Yetkilendirme başarısız: kullanıcı adı veya şifre hatalı.");
    const QString not_admin = QStringLiteral("Bu işlem için yönetici yetkisi gerekiyor.");
    const QString bad_role =
        QStringLiteral("Geçersiz yetki: yalnızca staff veya manager verilebilir.");
    const QString not_found = QStringLiteral("Personel bulunamadı.");
    const QJsonObject new_staff{{QStringLiteral("new_fullname"), QStringLiteral("X Y")},
                                {QStringLiteral("new_username"), QStringLiteral("yeni")},
                                {QStringLiteral("new_password"), QStringLiteral("pw")},
                                {QStringLiteral("new_role"), QStringLiteral("staff")}};
    // Copies a valid new account and replaces one field, so a refusal can be put down to that
    // field alone. The array of fields in new_staff itself is never changed.
    auto add_with = [&](const char* key, const QJsonValue& value) {
        QJsonObject o = new_staff;
        o.insert(QLatin1String(key), value);
        return o;
    };
    const QString admin = QStringLiteral("magaza.admin");

    QTest::newRow("staff cannot list")
        << "magaza.kasa" << PW << "list" << QJsonObject() << not_admin;
    QTest::newRow("manager cannot list")
        << "magaza.mudur" << PW << "list" << QJsonObject() << not_admin;
    QTest::newRow("staff cannot add") << "magaza.kasa" << PW << "add" << new_staff << not_admin;
    // Id 3 is the caller itself and "manager" is the role it already has, yet the answer is about
    // missing rights: the caller's role is checked before the target and the new role.
    QTest::newRow("manager cannot promote itself")
        << "magaza.mudur" << PW << "update_role"
        << QJsonObject{{QStringLiteral("target_id"), 3},
                       {QStringLiteral("new_role"), QStringLiteral("manager")}}
        << not_admin;
    QTest::newRow("wrong password") << admin << "yanlış"
                                    << "list" << QJsonObject() << bad_login;
    // The target exists and the action is valid, so just the one extra character in the password
    // stands between this request and a deletion.
    QTest::newRow("wrong password for delete")
        << admin << PW + QLatin1Char('x') << "delete"
        << QJsonObject{{QStringLiteral("target_id"), 2}} << bad_login;
    QTest::newRow("no password") << admin << ""
                                 << "list" << QJsonObject() << bad_login;
    QTest::newRow("unknown admin") << "magaza.patron" << PW << "list" << QJsonObject() << bad_login;
    // The caller is a genuine admin, but id 2 belongs to shop 1. The answer is the same as for id
    // 999, so it does not reveal that the account exists elsewhere.
    QTest::newRow("admin of shop 2 deletes in shop 1")
        << "sube.admin" << PW << "delete" << QJsonObject{{QStringLiteral("target_id"), 2}}
        << not_found;
    QTest::newRow("admin of shop 2 demotes admin of shop 1")
        << "sube.admin" << PW << "update_role"
        << QJsonObject{{QStringLiteral("target_id"), 1},
                       {QStringLiteral("new_role"), QStringLiteral("staff")}}
        << not_found;
    QTest::newRow("add as admin") << admin << PW << "add"
                                  << add_with("new_role", QStringLiteral("admin")) << bad_role;
    QTest::newRow("add with unknown role")
        << admin << PW << "add" << add_with("new_role", QStringLiteral("owner")) << bad_role;
    // The role limit holds for update_role as it does for add; otherwise an account could be added
    // as staff and raised to admin in a second step.
    QTest::newRow("promote to admin")
        << admin << PW << "update_role"
        << QJsonObject{{QStringLiteral("target_id"), 2},
                       {QStringLiteral("new_role"), QStringLiteral("admin")}}
        << bad_role;
    QTest::newRow("delete oneself")
        << admin << PW << "delete" << QJsonObject{{QStringLiteral("target_id"), 1}}
        << QStringLiteral("Kendi hesabınızı silemezsiniz.");
    // The id is sent as the text "1". The check for the caller's own account must therefore
    // compare the converted number, or the text form would slip past it.
    QTest::newRow("demote oneself")
        << admin << PW << "update_role"
        << QJsonObject{{QStringLiteral("target_id"), QStringLiteral("1")},
                       {QStringLiteral("new_role"), QStringLiteral("manager")}}
        << QStringLiteral("Kendi yetkinizi değiştiremezsiniz.");
    // "kasa" is free as typed and collides only once the prefix is added, so the message names the
    // full username.
    QTest::newRow("name taken") << admin << PW << "add"
                                << add_with("new_username", QStringLiteral("kasa"))
                                << QStringLiteral(
                                       "Bu kullanıcı adı zaten kullanılıyor: magaza.kasa");
    // Names that differ only in case count as the same, while the message repeats the name as it
    // was typed, with the prefix in front.
    QTest::newRow("name taken in other case")
        << admin << PW << "add" << add_with("new_username", QStringLiteral("KASA"))
        << QStringLiteral("Bu kullanıcı adı zaten kullanılıyor: magaza.KASA");
    // Two blanks count as an empty field, although blanks inside a password are kept, as the add
    // test shows with "yeni parola ğ".
    QTest::newRow("blank password")
        << admin << PW << "add" << add_with("new_password", QStringLiteral("  "))
        << QStringLiteral("Lütfen tüm alanları doldurun.");
    // A default QJsonValue is JSON null, so the key is present but without a text; it must be
    // treated like an empty field.
    QTest::newRow("no full name") << admin << PW << "add" << add_with("new_fullname", QJsonValue())
                                  << QStringLiteral("Lütfen tüm alanları doldurun.");
    // The prefix is recognised as already typed and leaves nothing behind it, so no name remains.
    // The answer is the message for an invalid name, not the one for an empty field.
    QTest::newRow("prefix alone") << admin << PW << "add"
                                  << add_with("new_username", QStringLiteral("magaza."))
                                  << QStringLiteral(
                                         "Geçersiz kullanıcı adı: boşluk içeremez ve en fazla "
                                         "64 karakter olabilir.");
    // Blanks are removed at the ends only; one in the middle makes the name invalid rather than
    // being dropped to give "kasa9".
    QTest::newRow("blank inside name")
        << admin << PW << "add" << add_with("new_username", QStringLiteral("kasa 9"))
        << QStringLiteral(
               "Geçersiz kullanıcı adı: boşluk içeremez ve en fazla 64 karakter olabilir.");
    QTest::newRow("unknown id") << admin << PW << "delete"
                                << QJsonObject{{QStringLiteral("target_id"), 999}} << not_found;
    // Starts with the id of a real account in the caller's shop. Reading just the leading digit,
    // or pasting the text into the SQL, would hit account 2 or more, so the whole text must be
    // rejected.
    QTest::newRow("id not a number")
        << admin << PW << "delete"
        << QJsonObject{{QStringLiteral("target_id"), QStringLiteral("2 OR 1=1")}} << not_found;
    // Cut to a whole number this would be 2, an account the caller may delete, so the fraction
    // must make the id match nothing.
    QTest::newRow("fractional id")
        << admin << PW << "delete" << QJsonObject{{QStringLiteral("target_id"), 2.5}} << not_found;
}

void TstVendorStaff::refusals_change_nothing() {
    QFETCH(QString, caller);
    QFETCH(QString, password);
    QFETCH(QString, action);
    QFETCH(QJsonObject, fields);
    QFETCH(QString, message);
    auto v = make_vendor();
    const QStringList before = account_rows(*v);
    // Makes sure the snapshot was really read: if the query failed, both lists would be empty and
    // the final comparison would pass without proving anything.
    QCOMPARE(before.size(), 6);

    const HttpResult r = call(*v, action, with_admin(caller, password, fields));
    // A refusal is a normal answer with status 200 and success false; status 400 is kept for
    // requests that malformed_requests() sends.
    QCOMPARE(r.status, 200);
    QCOMPARE(r.json.value(QStringLiteral("success")), QJsonValue(false));
    QCOMPARE(r.json.value(QStringLiteral("message")).toString(), message);
    // Matters for the refused list rows: the answer must not carry the accounts beside the error.
    QVERIFY(!r.json.contains(QStringLiteral("users")));

    // Compares the accounts of both shops, hashes included, so a side effect on some other row is
    // caught as well as one on the target.
    QCOMPARE(account_rows(*v), before);
}

void TstVendorStaff::malformed_requests_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    // Valid credentials, so the first two rows can fail only because of the action in the query.
    const QByteArray admin = QJsonDocument(with_admin(QStringLiteral("magaza.admin"), PW)).toJson();
    QTest::newRow("no action") << "" << admin << 400;
    QTest::newRow("empty action") << "?action=" << admin << 400;
    // A form-style body instead of JSON; the action is valid, so the body alone causes the 400.
    QTest::newRow("body not JSON")
        << "?action=list" << QByteArray("admin_username=magaza.admin") << 400;
    // This is valid JSON, so parsing succeeds; it is the missing top-level object that must be
    // refused.
    QTest::newRow("body a JSON array") << "?action=list" << QByteArray("[]") << 400;
}

void TstVendorStaff::malformed_requests() {
    QFETCH(QString, query);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    auto v = make_vendor();
    // Uses post() directly, since call() would always add an action and turn the body into a JSON
    // object. The query text brings its own question mark, or is empty.
    const HttpResult r =
        post(v->base_url() + QStringLiteral("/api_manage_users.php") + query, body);
    QCOMPARE(r.status, status);
    QCOMPARE(r.json.value(QStringLiteral("success")), QJsonValue(false));
    QVERIFY(!r.json.value(QStringLiteral("message")).toString().isEmpty());
}

void TstVendorStaff::a_deleted_id_is_never_reused() {
    auto v = make_vendor();
    // Id 6 is sube.kasa, the highest id in the file. Deleting the highest one is the telling case:
    // a database that picks the largest id plus one would hand out 6 again. The request is kept to
    // be sent a second time below.
    const QJsonObject del =
        with_admin(QStringLiteral("sube.admin"), PW, {{QStringLiteral("target_id"), 6}});
    QCOMPARE(call(*v, QStringLiteral("delete"), del).json.value(QStringLiteral("success")),
             QJsonValue(true));
    const HttpResult added =
        call(*v, QStringLiteral("add"),
             with_admin(QStringLiteral("sube.admin"), PW,
                        {{QStringLiteral("new_fullname"), QStringLiteral("Yeni")},
                         {QStringLiteral("new_username"), QStringLiteral("yeni")},
                         {QStringLiteral("new_password"), QStringLiteral("pw")},
                         {QStringLiteral("new_role"), QStringLiteral("staff")}}));
    // Seven, not six, so the number of the deleted account stays retired.
    QCOMPARE(added.json.value(QStringLiteral("id")), QJsonValue(7));
    // A second click on a stale list entry must not hit the newer account.
    const HttpResult again = call(*v, QStringLiteral("delete"), del);
    QCOMPARE(again.json.value(QStringLiteral("success")), QJsonValue(false));
    // sube.admin and the account just added: the repeated delete removed neither.
    QCOMPARE(list(*v, QStringLiteral("sube.admin")).size(), 2);
}

// Creates a QCoreApplication, so the test needs no display, yet has the event loop that the
// network requests depend on.
QTEST_GUILESS_MAIN(TstVendorStaff)
#include "tst_vendor_staff.moc"
