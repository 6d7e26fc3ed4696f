// The vendor stand-in as a real child process on loopback: login, the status option, routing,
// its data file, its log and its command line. Rates and staff have test executables of their
// own.
#include "services/login_client.h"
#include "test_support.h"
#include "vendor_process.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>
#include <memory>
#include <sys/stat.h>

using testsupport::VendorProcess;

namespace {

// Drives the server as a client would and compares its JSON, its log, its stored bytes and its
// exit codes with fixed expectations. Many tests begin with one template store, filled through the
// command line on first need; make_vendor starts a server on a copy of it, so an account added in
// one test does not reach the next. Requests go one at a time through a shared
// QNetworkAccessManager. Tests that need other shops build their own VendorProcess, where add_shop
// and add_user come before start.
const QString ADMIN_PASSWORD = QStringLiteral("Gizli Şifre-1");
const QString STAFF_PASSWORD = QStringLiteral("kasa-ÇOK-gizli-2");
// The blank, @, / and ş would all need escaping in a URL; in the login answer the password must
// arrive exactly as typed.
const QString DB_PASSWORD = QStringLiteral("p w@x/ş");

// What is left of a reply once it is gone. Without an HTTP answer status stays 0, and a body that
// is not a JSON object leaves json empty. A check that a key is absent also passes on an empty
// json, so it only means something next to a check of the status.
struct HttpResult {
    int status = 0;
    QByteArray body;
    QJsonObject json;
    QByteArray content_type;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
};

// Sends one request and blocks in a local event loop until it has finished, well or badly. The
// caller therefore gets a complete result, and two calls in a row reach the server in that order.
HttpResult http(QNetworkAccessManager& nam, const QByteArray& method, const QString& url,
                const QByteArray& body = {}) {
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // Ends the wait after ten seconds without progress; otherwise a server that never answers
    // would hold the loop below for good.
    request.setTransferTimeout(10000);
    // Takes the verb as plain bytes, so the tests can send a wrong method, or a GET with a body,
    // by the same path.
    QNetworkReply* reply = nam.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The reply finishes through the event loop, so connecting the signal after sending does not
    // miss it.
    loop.exec();
    HttpResult r;
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.body = reply->readAll();
    // Text that does not parse gives a null document, whose object() is empty, so no separate
    // error path is needed here.
    r.json = QJsonDocument::fromJson(r.body).object();
    r.content_type = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    r.error = reply->error();
    // All fields have been copied by now; the reply itself is freed when control is next back in
    // an event loop.
    reply->deleteLater();
    return r;
}

QByteArray json(const QJsonObject& o) {
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace

class TstVendor : public QObject {
    Q_OBJECT

private:
    // Two shops, an admin and a staff account in the first, an admin in the second; made once
    // through the command line, then copied for every server, since hashing is slow on purpose.
    void make_template() {
        auto v = std::make_unique<VendorProcess>();
        // Host, port, user, password and database all differ from those of the second shop, so
        // settings handed to the wrong shop would show.
        const int shop1 =
            v->add_shop(QStringLiteral("Merkez Kuyumculuk"), QStringLiteral("db.local"), 3307,
                        QStringLiteral("shop_user"), DB_PASSWORD, QStringLiteral("merkez_db"),
                        QStringLiteral("magaza"));
        const int shop2 = v->add_shop(QStringLiteral("Şube"), QStringLiteral("10.0.0.2"), 3306,
                                      QStringLiteral("sube_user"), QStringLiteral("other"),
                                      QStringLiteral("sube_db"), QStringLiteral("sube"));
        // Tests compare shop_id with 1 and 2, so the order of the two calls is fixed. A failure
        // here aborts the whole run, because the tests built on the template would have nothing to
        // work with.
        if (shop1 != 1 || shop2 != 2) qFatal("add-shop: %s", qPrintable(v->last_error()));
        // The || chain stops at the first refused account, so last_error() belongs to that one.
        if (!v->add_user(shop1, QStringLiteral("magaza.admin"), QStringLiteral("Ayşe Yılmaz"),
                         QStringLiteral("admin"), ADMIN_PASSWORD) ||
            !v->add_user(shop1, QStringLiteral("magaza.kasa"), QStringLiteral("Kemal Öz"),
                         QStringLiteral("staff"), STAFF_PASSWORD) ||
            !v->add_user(shop2, QStringLiteral("sube.admin"), QStringLiteral("Zeynep Ak"),
                         QStringLiteral("admin"), ADMIN_PASSWORD))
            qFatal("add-user: %s", qPrintable(v->last_error()));
        // Set only after every command has succeeded, so a template that exists is a complete one.
        template_ = std::move(v);
    }

    // Builds the template on the first call and starts a server on a copy of it. The arguments go
    // to the serve command, for example --status 500.
    std::unique_ptr<VendorProcess> make_vendor(const QStringList& serve_args = {}) {
        if (!template_) make_template();
        return VendorProcess::started_copy(*template_, serve_args);
    }

    // Sends the full user name with its shop prefix, as in magaza.admin; nothing is added to it
    // here.
    HttpResult login(VendorProcess& v, const QString& user, const QString& password) {
        return http(
            nam_, "POST", v.base_url() + QStringLiteral("/api_login.php"),
            json({{QStringLiteral("username"), user}, {QStringLiteral("password"), password}}));
    }

    HttpResult rates(VendorProcess& v) {
        return http(nam_, "GET", v.base_url() + QStringLiteral("/api_rates.php"));
    }

    // Kept for the whole run. The tests read its data file as the command line left it and do
    // their changes in copies.
    std::unique_ptr<VendorProcess> template_;
    QNetworkAccessManager nam_;

private slots:
    void login_answers_with_shop_and_database_settings();
    void login_refusals_data();
    void login_refusals();
    void login_of_second_shop_gets_its_own_settings();
    void status_option_fails_every_answer_data();
    void status_option_fails_every_answer();
    void status_option_changes_nothing();
    void wrong_method_and_unknown_script_data();
    void wrong_method_and_unknown_script();
    void data_file_is_private_and_holds_only_hashes();
    void log_has_one_line_per_request_and_no_secret();
    void command_line_errors_data();
    void command_line_errors();
    void login_hands_out_a_host_list();
    void cli_refusals_data();
    void cli_refusals();
    void default_prefix_is_a_slug_of_the_shop_name_data();
    void default_prefix_is_a_slug_of_the_shop_name();
};

void TstVendor::login_answers_with_shop_and_database_settings() {
    auto v = make_vendor();
    const HttpResult r = login(*v, QStringLiteral("magaza.admin"), ADMIN_PASSWORD);
    QCOMPARE(r.status, 200);
    QVERIFY(r.content_type.startsWith("application/json"));
    QCOMPARE(r.json.value(QStringLiteral("success")), QJsonValue(true));
    QCOMPARE(r.json.value(QStringLiteral("shop_id")).toInt(), 1);
    QCOMPARE(r.json.value(QStringLiteral("shop_name")).toString(),
             QStringLiteral("Merkez Kuyumculuk"));
    const QJsonObject db = r.json.value(QStringLiteral("db_config")).toObject();
    QCOMPARE(db.value(QStringLiteral("host")).toString(), QStringLiteral("db.local"));
    // Compared as a JSON value, so the port has to be a number; the text "3307" would fail.
    QCOMPARE(db.value(QStringLiteral("port")), QJsonValue(3307));
    QCOMPARE(db.value(QStringLiteral("user")).toString(), QStringLiteral("shop_user"));
    QCOMPARE(db.value(QStringLiteral("pass")).toString(), DB_PASSWORD);
    QCOMPARE(db.value(QStringLiteral("name")).toString(), QStringLiteral("merkez_db"));
    const QJsonObject user = r.json.value(QStringLiteral("user")).toObject();
    QCOMPARE(user.value(QStringLiteral("role")).toString(), QStringLiteral("admin"));
    QCOMPARE(user.value(QStringLiteral("username")).toString(), QStringLiteral("magaza.admin"));
    QCOMPARE(user.value(QStringLiteral("full_name")).toString(), QStringLiteral("Ayşe Yılmaz"));
    // The user object is copied into the program's user record: nothing secret may be in it.
    const QStringList allowed{QStringLiteral("id"), QStringLiteral("username"),
                              QStringLiteral("full_name"), QStringLiteral("role"),
                              QStringLiteral("shop_id")};
    for (const QString& key : user.keys())
        QVERIFY2(allowed.contains(key), qPrintable(key));

    const HttpResult staff = login(*v, QStringLiteral("magaza.kasa"), STAFF_PASSWORD);
    QCOMPARE(staff.json.value(QStringLiteral("success")), QJsonValue(true));
    QCOMPARE(staff.json.value(QStringLiteral("user")).toObject().value(QStringLiteral("role")),
             QJsonValue(QStringLiteral("staff")));
}

void TstVendor::login_refusals_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    // An unknown name and a wrong password get the same text, so the answer does not tell which
    // names exist.
    const QString wrong = QStringLiteral("Kullanıcı adı veya şifre hatalı.");
    auto body = [](const QString& u, const QString& p) {
        return json({{QStringLiteral("username"), u}, {QStringLiteral("password"), p}});
    };
    QTest::newRow("wrong password")
        << body(QStringLiteral("magaza.admin"), QStringLiteral("nope")) << 200 << wrong;
    // This password is valid, but for the other account of the same shop, so it has to be checked
    // against the named user.
    QTest::newRow("password of another account")
        << body(QStringLiteral("magaza.admin"), STAFF_PASSWORD) << 200 << wrong;
    // The password must be compared as it was sent; trimming it first would let this row in.
    QTest::newRow("password with a trailing blank")
        << body(QStringLiteral("magaza.admin"), ADMIN_PASSWORD + QLatin1Char(' ')) << 200 << wrong;
    QTest::newRow("unknown user") << body(QStringLiteral("magaza.nobody"), ADMIN_PASSWORD) << 200
                                  << wrong;
    QTest::newRow("empty password") << body(QStringLiteral("magaza.admin"), QString()) << 200
                                    << QStringLiteral("Lütfen kullanıcı adı ve şifre giriniz.");
    // A number is treated like a missing password and is not turned into the text "12345".
    QTest::newRow("password not a text")
        << json({{QStringLiteral("username"), QStringLiteral("magaza.admin")},
                 {QStringLiteral("password"), 12345}})
        << 200 << QStringLiteral("Lütfen kullanıcı adı ve şifre giriniz.");
    // Refused credentials are still answered with 200 and success false. Status 400 is kept for a
    // body that is not a JSON object at all.
    QTest::newRow("body not JSON") << QByteArray("username=magaza.admin") << 400
                                   << QStringLiteral("Geçersiz istek: JSON nesnesi bekleniyor.");
    // This one is valid JSON, so a check for parse errors alone would let it through.
    QTest::newRow("JSON array") << QByteArray("[1,2]") << 400
                                << QStringLiteral("Geçersiz istek: JSON nesnesi bekleniyor.");
}

void TstVendor::login_refusals() {
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, message);
    auto v = make_vendor();
    const HttpResult r = http(nam_, "POST", v->base_url() + QStringLiteral("/api_login.php"), body);
    QCOMPARE(r.status, status);
    QCOMPARE(r.json.value(QStringLiteral("success")), QJsonValue(false));
    QCOMPARE(r.json.value(QStringLiteral("message")).toString(), message);
    // A refusal must not carry the database settings along with its message.
    QVERIFY(!r.json.contains(QStringLiteral("db_config")));
}

void TstVendor::login_of_second_shop_gets_its_own_settings() {
    auto v = make_vendor();
    // Same password as the first shop's admin: the name alone decides the account.
    const HttpResult r = login(*v, QStringLiteral("sube.admin"), ADMIN_PASSWORD);
    QCOMPARE(r.json.value(QStringLiteral("success")), QJsonValue(true));
    QCOMPARE(r.json.value(QStringLiteral("shop_id")).toInt(), 2);
    QCOMPARE(r.json.value(QStringLiteral("shop_name")).toString(), QStringLiteral("Şube"));
    const QJsonObject db = r.json.value(QStringLiteral("db_config")).toObject();
    QCOMPARE(db.value(QStringLiteral("name")).toString(), QStringLiteral("sube_db"));
    QCOMPARE(db.value(QStringLiteral("pass")).toString(), QStringLiteral("other"));
}

void TstVendor::status_option_fails_every_answer_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QByteArray>("body");
    // Correct credentials, so the login would succeed without the option and the failure can only
    // come from it. The same goes for the admin fields sent with the list request.
    const QByteArray login_body =
        json({{QStringLiteral("username"), QStringLiteral("magaza.admin")},
              {QStringLiteral("password"), ADMIN_PASSWORD}});
    const QByteArray admin =
        json({{QStringLiteral("admin_username"), QStringLiteral("magaza.admin")},
              {QStringLiteral("admin_password"), ADMIN_PASSWORD}});
    QTest::newRow("rates 500") << "500" << QByteArray("GET") << "api_rates.php" << QByteArray();
    QTest::newRow("login 500") << "500" << QByteArray("POST") << "api_login.php" << login_body;
    QTest::newRow("list 403") << "403" << QByteArray("POST") << "api_manage_users.php?action=list"
                              << admin;
    QTest::newRow("rates 503") << "503" << QByteArray("GET") << "api_rates.php" << QByteArray();
}

void TstVendor::status_option_fails_every_answer() {
    QFETCH(QString, status);
    QFETCH(QByteArray, method);
    QFETCH(QString, script);
    QFETCH(QByteArray, body);
    auto v = make_vendor({QStringLiteral("--status"), status});
    const HttpResult r = http(nam_, method, v->base_url() + QLatin1Char('/') + script, body);
    QCOMPARE(r.status, status.toInt());
    // The real content must not travel under a failing status: a good login carries db_config and
    // a good staff list carries users.
    QVERIFY(!r.json.contains(QStringLiteral("db_config")));
    QVERIFY(!r.json.contains(QStringLiteral("users")));
    QVERIFY(!r.json.contains(QStringLiteral("data")));
}

void TstVendor::status_option_changes_nothing() {
    auto v = make_vendor({QStringLiteral("--status"), QStringLiteral("500")});
    const QString url = v->base_url() + QStringLiteral("/api_manage_users.php?action=add");
    const HttpResult r =
        http(nam_, "POST", url,
             json({{QStringLiteral("admin_username"), QStringLiteral("magaza.admin")},
                   {QStringLiteral("admin_password"), ADMIN_PASSWORD},
                   {QStringLiteral("new_fullname"), QStringLiteral("Yeni Kişi")},
                   {QStringLiteral("new_username"), QStringLiteral("yeni")},
                   {QStringLiteral("new_password"), QStringLiteral("pw")},
                   {QStringLiteral("new_role"), QStringLiteral("staff")}}));
    QCOMPARE(r.status, 500);
    // The add was answered with 500; this start passes no --status, and the login that follows
    // asks the store whether the account was made after all.
    QVERIFY(v->start());
    // New accounts get the shop's prefix and a dot in front, so "yeni" would have become
    // magaza.yeni.
    const HttpResult after = login(*v, QStringLiteral("magaza.yeni"), QStringLiteral("pw"));
    QCOMPARE(after.json.value(QStringLiteral("success")), QJsonValue(false));
}

void TstVendor::wrong_method_and_unknown_script_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::newRow("GET login") << QByteArray("GET") << "/api/api_login.php" << 405;
    QTest::newRow("POST rates") << QByteArray("POST") << "/api/api_rates.php" << 405;
    QTest::newRow("GET staff") << QByteArray("GET") << "/api/api_manage_users.php?action=list"
                               << 405;
    QTest::newRow("unknown script") << QByteArray("GET") << "/api/api_secret.php" << 404;
    // A route matched by a pattern with an unescaped dot would accept the X in its place.
    QTest::newRow("dot is not a wildcard") << QByteArray("GET") << "/api/api_ratesXphp" << 404;
    // The script exists, but only below /api, so the same name at the root is unknown.
    QTest::newRow("outside /api") << QByteArray("GET") << "/api_rates.php" << 404;
    // The script and the method are right here and only the action is wrong, which gives 400 where
    // an unknown script gives 404.
    QTest::newRow("unknown action")
        << QByteArray("POST") << "/api/api_manage_users.php?action=drop" << 400;
}

void TstVendor::wrong_method_and_unknown_script() {
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(int, status);
    auto v = make_vendor();
    // The rows hold whole paths so that one of them can leave /api out.
    const QString root = v->base_url().chopped(4); // without "/api"
    const HttpResult r =
        http(nam_, method, root + path,
             json({{QStringLiteral("admin_username"), QStringLiteral("magaza.admin")},
                   {QStringLiteral("admin_password"), ADMIN_PASSWORD}}));
    QCOMPARE(r.status, status);
    QCOMPARE(r.json.value(QStringLiteral("success")), QJsonValue(false));
}

void TstVendor::data_file_is_private_and_holds_only_hashes() {
    auto v = make_vendor(); // the template was written by add-shop and add-user
    // Returns the permission bits of a file. If stat fails the result is 07777, which cannot equal
    // 0600, so a missing file fails the comparison.
    auto mode_of = [](const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? mode_t(st.st_mode & 0777)
                                                                     : mode_t(07777);
    };
    QCOMPARE(mode_of(template_->data_file()), mode_t(0600));

    VendorProcess fresh; // serve creates its file on first use
    QVERIFY(!QFile::exists(fresh.data_file()));
    QVERIFY(fresh.start());
    QCOMPARE(mode_of(fresh.data_file()), mode_t(0600));

    VendorProcess loose; // a file copied in with wider rights is tightened
    // The copy has to be in place before start(), since serve creates a file of its own where
    // there is none.
    QFile::copy(template_->data_file(), loose.data_file());
    // Sets 0644, so that the 0600 found after the start is the server's doing.
    QFile(loose.data_file())
        .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                        QFileDevice::ReadOther);
    QVERIFY(loose.start());
    QCOMPARE(mode_of(loose.data_file()), mode_t(0600));

    QFile f(template_->data_file());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    for (const QString& secret : {ADMIN_PASSWORD, STAFF_PASSWORD}) {
        QVERIFY(!bytes.contains(secret.toUtf8()));
        // SQLite can keep text as UTF-8 or as UTF-16, and a search for one form does not find the
        // other. This is the UTF-16 form in the machine's byte order, two bytes for each code
        // unit.
        const QByteArray utf16(reinterpret_cast<const char*>(secret.utf16()), secret.size() * 2);
        QVERIFY(!bytes.contains(utf16));
    }

    const QString conn = QStringLiteral("tst_vendor_raw");
    {
        // The handle and the query live in an inner block because removeDatabase expects that
        // nothing uses the connection any more; Qt warns otherwise.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        db.setDatabaseName(v->data_file());
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT username, hash_algorithm, hash_iterations, salt, "
                                      "password_hash FROM users ORDER BY id")));
        // Sets drop duplicates, so after three rows a size of 3 means that no two values are
        // equal.
        QSet<QByteArray> salts;
        QSet<QByteArray> hashes;
        int rows = 0;
        while (q.next()) {
            ++rows;
            QCOMPARE(q.value(1).toString(), QStringLiteral("pbkdf2-sha256"));
            // A lower bound, so the iteration count may be raised without touching this test.
            QVERIFY(q.value(2).toInt() >= 10000);
            QCOMPARE(q.value(3).toByteArray().size(), 16);
            // 32 bytes is the length of a SHA-256 result.
            QCOMPARE(q.value(4).toByteArray().size(), 32);
            salts << q.value(3).toByteArray();
            hashes << q.value(4).toByteArray();
        }
        // Without this count an empty table would skip the loop and none of its checks would have
        // run.
        QCOMPARE(rows, 3);
        // Two admins share a password, yet their salts and hashes differ.
        QCOMPARE(salts.size(), 3);
        QCOMPARE(hashes.size(), 3);
    }
    QSqlDatabase::removeDatabase(conn);
}

void TstVendor::log_has_one_line_per_request_and_no_secret() {
    auto v = make_vendor({QStringLiteral("--delay-ms"), QStringLiteral("1")});
    const QString users = v->base_url() + QStringLiteral("/api_manage_users.php?action=");
    const QJsonObject admin{{QStringLiteral("admin_username"), QStringLiteral("magaza.admin")},
                            {QStringLiteral("admin_password"), ADMIN_PASSWORD}};
    const QString new_password = QStringLiteral("Yeni-Şifre-77");
    // QJsonObject is a value type: this copy takes the extra fields, and admin stays as it is for
    // the list request further down.
    QJsonObject add = admin;
    add.insert(QStringLiteral("new_fullname"), QStringLiteral("Can Er"));
    add.insert(QStringLiteral("new_username"), QStringLiteral("kasa2"));
    add.insert(QStringLiteral("new_password"), new_password);
    add.insert(QStringLiteral("new_role"), QStringLiteral("staff"));

    // The requests from here on stand in the same order as the expected log lines. Each one waits
    // for its answer, so the order is fixed.
    QCOMPARE(login(*v, QStringLiteral("magaza.admin"), ADMIN_PASSWORD).status, 200);
    QCOMPARE(login(*v, QStringLiteral("magaza.admin"), QStringLiteral("yanlis-parola")).status,
             200);
    // A password typed into the name field must not reach the log either.
    QCOMPARE(login(*v, STAFF_PASSWORD, STAFF_PASSWORD).status, 200);
    QCOMPARE(http(nam_, "POST", users + QStringLiteral("add"), json(add)).status, 200);
    // The new account was asked for as "kasa2" and logs in under its prefixed name. The 200 alone
    // does not prove a login, but the log line for it names the user.
    QCOMPARE(login(*v, QStringLiteral("magaza.kasa2"), new_password).status, 200);
    QCOMPARE(http(nam_, "POST", users + QStringLiteral("list"), json(admin)).status, 200);
    QCOMPARE(rates(*v).status, 200);
    QVERIFY(v->fence()); // every line above is in the log

    const QString out = v->output();
    // The database password is in the list as well, because a successful login sends it to the
    // client and the log must not echo the answer.
    for (const QString& secret : {ADMIN_PASSWORD, STAFF_PASSWORD, new_password,
                                  QStringLiteral("yanlis-parola"), DB_PASSWORD})
        QVERIFY2(!out.contains(secret), qPrintable(out));
    QVERIFY(!out.contains(QStringLiteral("hash"), Qt::CaseInsensitive));
    QFile data(v->data_file());
    QVERIFY(data.open(QIODevice::ReadOnly));
    // The log is not the only place to look: the password of the account just added must not be in
    // the data file either.
    QVERIFY(!data.readAll().contains(new_password.toUtf8()));

    QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The port differs from run to run, so only the part before it is compared and the line is
    // then taken out of the list.
    QVERIFY(lines.first().startsWith(QStringLiteral("listening on 127.0.0.1:")));
    lines.removeFirst();
    // A failed login still logs the name when it belongs to an account, as in the second line. The
    // third request used a password as its name, which matches no account, so its line has no
    // user= part.
    const QStringList expected{
        QStringLiteral("POST /api/api_login.php status=200 user=magaza.admin"),
        QStringLiteral("POST /api/api_login.php status=200 user=magaza.admin"),
        QStringLiteral("POST /api/api_login.php status=200"),
        QStringLiteral("POST /api/api_manage_users.php action=add status=200 user=magaza.admin"),
        QStringLiteral("POST /api/api_login.php status=200 user=magaza.kasa2"),
        QStringLiteral("POST /api/api_manage_users.php action=list status=200 user=magaza.admin"),
        QStringLiteral("GET /api/api_rates.php status=200")};
    // Comparing whole lists also catches an extra line, a missing one or a changed order.
    QCOMPARE(lines, expected);
}

void TstVendor::command_line_errors_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exit_code");
    const QString missing = QStringLiteral("/nonexistent/rates.json");
    // In these rows "@" stands for a data file path that is filled in later. Exit code 2 means
    // that the command line itself is wrong, and 1 that it was understood but a file or folder it
    // needs could not be used.
    QTest::newRow("no data file") << QStringList{"serve"} << 2;
    QTest::newRow("no command") << QStringList{"--data", "@"} << 2;
    QTest::newRow("unknown command") << QStringList{"--data", "@", "drop-all"} << 2;
    QTest::newRow("unknown option") << QStringList{"--data", "@", "serve", "--verbose", "1"} << 2;
    QTest::newRow("option without value") << QStringList{"--data", "@", "serve", "--port"} << 2;
    // Both values are valid ports, so it is the repetition that is refused; neither the first nor
    // the last silently wins.
    QTest::newRow("option twice") << QStringList{"--data", "@",      "serve", "--port",
                                                 "0",      "--port", "1"}
                                  << 2;
    QTest::newRow("status out of range")
        << QStringList{"--data", "@", "serve", "--status", "42"} << 2;
    // Ports end at 65535.
    QTest::newRow("port out of range")
        << QStringList{"--data", "@", "serve", "--port", "70000"} << 2;
    QTest::newRow("negative delay") << QStringList{"--data", "@", "serve", "--delay-ms", "-5"} << 2;
    // An address is required here; even localhost is not looked up.
    QTest::newRow("listen on a name")
        << QStringList{"--data", "@", "serve", "--listen", "localhost"} << 2;
    QTest::newRow("rates file missing")
        << QStringList{"--data", "@", "serve", "--port", "0", "--rates-file", missing} << 1;
    // The host is left out while name, port, user and database are given, so the refusal does not
    // rest on those.
    QTest::newRow("add-shop without host")
        << QStringList{"--data", "@",         "add-shop", "--name",    "A", "--db-port",
                       "3306",   "--db-user", "u",        "--db-name", "n"}
        << 2;
    QTest::newRow("data file in a missing folder")
        << QStringList{"--data", "/nonexistent/dir/v.db", "serve", "--port", "0"} << 1;
}

void TstVendor::command_line_errors() {
    QFETCH(QStringList, args);
    QFETCH(int, exit_code);
    QTemporaryDir dir;
    // The anchors limit the replacement to arguments that are exactly "@". The path lies in a
    // fresh temporary folder, so no row sees a store left by another.
    args.replaceInStrings(QRegularExpression(QStringLiteral("^@$")), dir.filePath("v.db"));
    QProcess p;
    p.start(VendorProcess::executable(), args);
    QVERIFY(p.waitForStarted());
    // Closes standard input, so a command that reads from it meets the end of input and does not
    // wait for typing.
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(testsupport::WAIT_MS));
    QCOMPARE(p.exitCode(), exit_code);
    QVERIFY(!p.readAllStandardError().isEmpty());
    // A server that had started to listen before noticing the mistake would fail here.
    QVERIFY(!p.readAllStandardOutput().contains("listening on"));
}

void TstVendor::login_hands_out_a_host_list() {
    VendorProcess v;
    // The list has blanks at both ends and after a comma, and its last entry has no port.
    const int shop =
        v.add_shop(QStringLiteral("Küme"), QStringLiteral(" 10.0.0.1:3306, 10.0.0.2:3307,db3 "),
                   3310, QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("kume_db"));
    QVERIFY2(shop > 0, qPrintable(v.last_error()));
    QVERIFY(v.add_user(shop, QStringLiteral("boss"), QStringLiteral("B"), QStringLiteral("admin"),
                       QStringLiteral("pw")));
    QVERIFY(v.start());
    const HttpResult r = login(v, QStringLiteral("boss"), QStringLiteral("pw"));
    QCOMPARE(r.status, 200);
    const QJsonObject db = r.json.value(QStringLiteral("db_config")).toObject();
    // The blanks are gone, the order is kept and db3 still has no port: the server does not fill
    // in the 3310, which travels separately as port.
    QCOMPARE(db.value(QStringLiteral("host")).toString(),
             QStringLiteral("10.0.0.1:3306,10.0.0.2:3307,db3"));
    // Feeds the server's answer to the real client code. The first two hosts keep 3306 and 3307,
    // and the shop's own port 3310 ends up behind db3.
    QCOMPARE(LoginClient::build_mysql_url(db.toVariantMap()),
             QStringLiteral("mysql://u:p@10.0.0.1:3306,10.0.0.2:3307,db3:3310/kume_db"));
}

void TstVendor::cli_refusals_data() {
    QTest::addColumn<QString>("what");
    QTest::newRow("user name taken") << "taken";
    // Magaza.Admin counts as the existing magaza.admin, so names are unique without regard to
    // case.
    QTest::newRow("user name taken in other case") << "taken-case";
    QTest::newRow("unknown role") << "role";
    QTest::newRow("unknown shop") << "shop";
    // The password given for this row is three blanks, so blanks alone count as no password.
    QTest::newRow("empty password") << "password";
    QTest::newRow("blank in user name") << "blank";
    QTest::newRow("prefix taken") << "prefix";
    // The dot separates prefix and name in a full user name, so a prefix like a.b would make the
    // border unclear.
    QTest::newRow("prefix with a dot") << "dot-prefix";
    QTest::newRow("port not a number") << "port";
    QTest::newRow("empty entry in host list") << "host-list";
    QTest::newRow("bad port in host list") << "host-port";
    QTest::newRow("blank inside a host") << "host-blank";
}

// Sets up one shop and one admin, then runs the single command picked by the row. Apart from the
// point under test its arguments are acceptable, for example a free prefix in the host rows, so
// the refusal can be put down to that point.
void TstVendor::cli_refusals() {
    QFETCH(QString, what);
    VendorProcess v;
    QCOMPARE(v.add_shop(QStringLiteral("A"), QStringLiteral("h"), 3306, QStringLiteral("u"),
                        QStringLiteral("p"), QStringLiteral("n"), QStringLiteral("magaza")),
             1);
    QVERIFY(v.add_user(1, QStringLiteral("magaza.admin"), QStringLiteral("A"),
                       QStringLiteral("admin"), QStringLiteral("pw")));
    // Starts as true so that a row name that matches no branch fails at the check below and does
    // not pass unnoticed.
    bool ok = true;
    if (what == QLatin1String("taken"))
        ok = v.add_user(1, QStringLiteral("magaza.admin"), QStringLiteral("B"),
                        QStringLiteral("staff"), QStringLiteral("pw2"));
    else if (what == QLatin1String("taken-case"))
        ok = v.add_user(1, QStringLiteral("Magaza.Admin"), QStringLiteral("B"),
                        QStringLiteral("staff"), QStringLiteral("pw2"));
    else if (what == QLatin1String("role"))
        ok = v.add_user(1, QStringLiteral("x"), QStringLiteral("B"), QStringLiteral("owner"),
                        QStringLiteral("pw"));
    else if (what == QLatin1String("shop"))
        ok = v.add_user(7, QStringLiteral("x"), QStringLiteral("B"), QStringLiteral("staff"),
                        QStringLiteral("pw"));
    else if (what == QLatin1String("password"))
        ok = v.add_user(1, QStringLiteral("x"), QStringLiteral("B"), QStringLiteral("staff"),
                        QStringLiteral("   "));
    else if (what == QLatin1String("blank"))
        ok = v.add_user(1, QStringLiteral("a b"), QStringLiteral("B"), QStringLiteral("staff"),
                        QStringLiteral("pw"));
    else if (what == QLatin1String("prefix"))
        ok = v.add_shop(QStringLiteral("B"), QStringLiteral("h"), 3306, QStringLiteral("u"),
                        QStringLiteral("p"), QStringLiteral("n"), QStringLiteral("magaza")) > 0;
    else if (what == QLatin1String("dot-prefix"))
        ok = v.add_shop(QStringLiteral("B"), QStringLiteral("h"), 3306, QStringLiteral("u"),
                        QStringLiteral("p"), QStringLiteral("n"), QStringLiteral("a.b")) > 0;
    else if (what == QLatin1String("port"))
        ok = v.add_shop(QStringLiteral("B"), QStringLiteral("h"), 0, QStringLiteral("u"),
                        QStringLiteral("p"), QStringLiteral("n"), QStringLiteral("other")) > 0;
    else if (what.startsWith(QLatin1String("host-"))) {
        // One bad list for each row: an empty entry between two commas, a port above 65535 after a
        // good first entry, and a host name with a blank in it.
        const QString host = what == QLatin1String("host-list")   ? QStringLiteral("a:1,,b:2")
                             : what == QLatin1String("host-port") ? QStringLiteral("a:1,b:99999")
                                                                  : QStringLiteral("a b:1,c");
        ok = v.add_shop(QStringLiteral("B"), host, 3306, QStringLiteral("u"), QStringLiteral("p"),
                        QStringLiteral("n"), QStringLiteral("other")) > 0;
    }
    QVERIFY(!ok);
    // A refusal must also say why.
    QVERIFY(!v.last_error().isEmpty());

    // The refused command left the store as it was.
    QVERIFY(v.start());
    const HttpResult list =
        http(nam_, "POST", v.base_url() + QStringLiteral("/api_manage_users.php?action=list"),
             json({{QStringLiteral("admin_username"), QStringLiteral("magaza.admin")},
                   {QStringLiteral("admin_password"), QStringLiteral("pw")}}));
    // Only magaza.admin is listed, so no second account came in. That the list is answered at all
    // shows that the admin's name and password still work.
    QCOMPARE(list.json.value(QStringLiteral("users")).toArray().size(), 1);
}

void TstVendor::default_prefix_is_a_slug_of_the_shop_name_data() {
    QTest::addColumn<QString>("shop_name");
    QTest::addColumn<QString>("real_username");
    QTest::newRow("turkish letters") << "Çağrı Işık Güneş Öz Şen"
                                     << "cagri-isik-gunes-oz-sen.kasa1";
    // Plain Unicode lowercasing turns İ into an i followed by a combining dot. That extra
    // character must neither stay in the prefix nor become a dash.
    QTest::newRow("dotted capital I") << "İSTANBUL Altın"
                                      << "istanbul-altin.kasa1";
    // A run of other signs gives a single dash, so " & " and ", " each count once, the apostrophe
    // splits veli-s, and nothing is left at either end.
    QTest::newRow("punctuation") << "  Ali & Veli's  Kuyumcu, Ltd. "
                                 << "ali-veli-s-kuyumcu-ltd.kasa1";
}

void TstVendor::default_prefix_is_a_slug_of_the_shop_name() {
    QFETCH(QString, shop_name);
    QFETCH(QString, real_username);
    VendorProcess v;
    // No prefix is passed, so the command has to derive one from the shop name.
    const int shop = v.add_shop(shop_name, QStringLiteral("h"), 3306, QStringLiteral("u"),
                                QStringLiteral("p"), QStringLiteral("n"));
    QVERIFY2(shop > 0, qPrintable(v.last_error()));
    // On the command line the name is stored as given, so this admin logs in as plain "boss"
    // whatever the prefix is.
    QVERIFY(v.add_user(shop, QStringLiteral("boss"), QStringLiteral("B"), QStringLiteral("admin"),
                       QStringLiteral("pw")));
    QVERIFY(v.start());
    const HttpResult r =
        http(nam_, "POST", v.base_url() + QStringLiteral("/api_manage_users.php?action=add"),
             json({{QStringLiteral("admin_username"), QStringLiteral("boss")},
                   {QStringLiteral("admin_password"), QStringLiteral("pw")},
                   {QStringLiteral("new_fullname"), QStringLiteral("K")},
                   {QStringLiteral("new_username"), QStringLiteral("kasa1")},
                   {QStringLiteral("new_password"), QStringLiteral("pw1")},
                   {QStringLiteral("new_role"), QStringLiteral("staff")}}));
    // The prefix is seen only through a staff account added over HTTP: real_username is the
    // prefix, a dot and the requested kasa1.
    QCOMPARE(r.json.value(QStringLiteral("real_username")).toString(), real_username);
}

// Needs no display, yet still creates the application object that the event loop in http() depends
// on.
QTEST_GUILESS_MAIN(TstVendor)
#include "tst_vendor.moc"
