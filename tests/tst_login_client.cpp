#include "closed_port.h"
#include "database/db_url.h"
#include "scripted_http_server.h"
#include "services/login_client.h"
#include "services/login_texts.h"
#include "test_support.h"
#include "ui/login_texts.h"
#include "vendor_process.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QtTest>
#include <stdexcept>

Q_DECLARE_METATYPE(ScriptedHttpServer::Mode)

namespace {

QVariantMap map_of(const QByteArray& json) {
    return QJsonDocument::fromJson(json).object().toVariantMap();
}

// Independent decoder of the HTML form encoding ("+" is a blank, %XX a byte).
QString oracle_form_decode(const QString& encoded) {
    QByteArray bytes = encoded.toLatin1();
    bytes.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(bytes));
}

} // namespace

class TestLoginClient : public QObject {
    Q_OBJECT

private slots:
    void form_encoding_data();
    void form_encoding();
    void form_encoding_round_trips();
    void mysql_url_data();
    void mysql_url();
    void mysql_url_reads_back_in_data_layer_data();
    void mysql_url_reads_back_in_data_layer();
    void host_list_reads_back_in_data_layer();
    void mysql_url_rejects_unusable_settings_data();
    void mysql_url_rejects_unusable_settings();
    void user_info_completion();
    void user_info_defaults();
    void user_info_shop_id_kinds_data();
    void user_info_shop_id_kinds();
    void offline_record();
    void request_fields();
    void results_data();
    void results();
    void refused_connection_offers_offline_mode();
    void against_stand_in();
    void composed_texts();
};

void TestLoginClient::form_encoding_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoded");
    QTest::newRow("password with blank, at, slash, ş") << "p w@x/ş"
                                                       << "p+w%40x%2F%C5%9F";
    QTest::newRow("unreserved kept") << "aZ09_.-~"
                                     << "aZ09_.-~";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("plus and percent") << "a+b%c"
                                      << "a%2Bb%25c";
    QTest::newRow("colon and hash") << "u:p#q?"
                                    << "u%3Ap%23q%3F";
    QTest::newRow("turkish letters") << "ğüİı"
                                     << "%C4%9F%C3%BC%C4%B0%C4%B1";
    QTest::newRow("emoji, four bytes") << QString::fromUcs4(U"\U0001F947") << "%F0%9F%A5%87";
    QTest::newRow("blanks only") << "  "
                                 << "++";
}

void TestLoginClient::form_encoding() {
    QFETCH(QString, text);
    QFETCH(QString, encoded);
    QCOMPARE(LoginClient::form_encode(text), encoded);
}

void TestLoginClient::form_encoding_round_trips() {
    QRandomGenerator rng(20261220);
    for (int i = 0; i < 500; ++i) {
        QString text;
        const int length = int(rng.bounded(12));
        for (int j = 0; j < length; ++j)
            text += QChar(char16_t(rng.bounded(1, 0x3000)));
        const QString encoded = LoginClient::form_encode(text);
        QCOMPARE(oracle_form_decode(encoded), text);
        for (const QChar c : encoded)
            QVERIFY(c.isLetterOrNumber() || QStringLiteral("_.-~+%").contains(c));
    }
}

void TestLoginClient::mysql_url_data() {
    QTest::addColumn<QByteArray>("db_config");
    QTest::addColumn<QString>("url");
    QTest::newRow("all absent") << QByteArray("{}") << "mysql://:@localhost:3306/jewelry_db";
    QTest::newRow("all given")
        << QByteArray(
               R"({"user":"kuyum","pass":"s3cret","host":"db.example","port":3307,"name":"shop"})")
        << "mysql://kuyum:s3cret@db.example:3307/shop";
    QTest::newRow("password with blank and at")
        << QByteArray(R"({"user":"u","pass":"p w@x/ş"})")
        << "mysql://u:p+w%40x%2F%C5%9F@localhost:3306/jewelry_db";
    QTest::newRow("nulls take defaults")
        << QByteArray(R"({"user":null,"pass":null,"host":null,"port":null,"name":null})")
        << "mysql://:@localhost:3306/jewelry_db";
    QTest::newRow("port as text") << QByteArray(R"({"port":"3310"})")
                                  << "mysql://:@localhost:3310/jewelry_db";
    QTest::newRow("huge number as user")
        << QByteArray(R"({"user":1e300,"pass":-9223372036854775808})")
        << "mysql://1.0000000000000001e%2B300:-9223372036854775808@localhost:3306/jewelry_db";
    QTest::newRow("port as whole float")
        << QByteArray(R"({"port":3310.0})") << "mysql://:@localhost:3310/jewelry_db";
    QTest::newRow("user as number")
        << QByteArray(R"({"user":1234})") << "mysql://1234:@localhost:3306/jewelry_db";
    QTest::newRow("empty host and name")
        << QByteArray(R"({"host":"","name":""})") << "mysql://:@localhost:3306/jewelry_db";
    QTest::newRow("ipv4 host") << QByteArray(R"({"host":"127.0.0.1"})")
                               << "mysql://:@127.0.0.1:3306/jewelry_db";
    QTest::newRow("host list with ports")
        << QByteArray(R"({"host":"10.0.0.1:3306,10.0.0.2:3307,10.0.0.3:3308","port":3399})")
        << "mysql://:@10.0.0.1:3306,10.0.0.2:3307,10.0.0.3:3308/jewelry_db";
    QTest::newRow("host list, ports left out take the port")
        << QByteArray(R"({"host":"a, b:4000 ,c","port":3310})")
        << "mysql://:@a:3310,b:4000,c:3310/jewelry_db";
    QTest::newRow("one host with its own port")
        << QByteArray(R"({"host":"db:3307"})") << "mysql://:@db:3307/jewelry_db";
    QTest::newRow("bare ipv6 takes the port")
        << QByteArray(R"({"host":"::1","port":3310})") << "mysql://:@::1:3310/jewelry_db";
    QTest::newRow("bracketed ipv6 list")
        << QByteArray(R"({"host":"[::1]:3311,[fe80::2]","port":3310})")
        << "mysql://:@[::1]:3311,[fe80::2]:3310/jewelry_db";
}

void TestLoginClient::mysql_url() {
    QFETCH(QByteArray, db_config);
    QFETCH(QString, url);
    QCOMPARE(LoginClient::build_mysql_url(map_of(db_config)), url);
}

void TestLoginClient::mysql_url_reads_back_in_data_layer_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("pass");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "kuyum"
                           << "secret"
                           << "db.local" << 3306 << "jewelry_db";
    QTest::newRow("blank and at") << "kuyum"
                                  << "p w@x/ş"
                                  << "127.0.0.1" << 3307 << "shop_2";
    QTest::newRow("colon, plus, percent") << "a:b"
                                          << "+%:@/?#"
                                          << "localhost" << 1 << "d";
    QTest::newRow("empty credentials") << ""
                                       << ""
                                       << "localhost" << 65535 << "jewelry_db";
}

void TestLoginClient::mysql_url_reads_back_in_data_layer() {
    QFETCH(QString, user);
    QFETCH(QString, pass);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, name);
    const QString url = LoginClient::build_mysql_url(
        {{"user", user}, {"pass", pass}, {"host", host}, {"port", port}, {"name", name}});
    const DbUrl parsed = DbUrl::parse(url);
    QCOMPARE(parsed.kind, DbUrl::Kind::Mysql);
    QCOMPARE(parsed.user, user);
    QCOMPARE(parsed.password, pass);
    QCOMPARE(parsed.host, host);
    QCOMPARE(parsed.port, port);
    QCOMPARE(parsed.database, name);
    if (!pass.isEmpty()) QVERIFY(!DbUrl::redact(url).contains(LoginClient::form_encode(pass)));
}

void TestLoginClient::host_list_reads_back_in_data_layer() {
    const QString url = LoginClient::build_mysql_url({{"user", "kasa"},
                                                      {"pass", "a,b:c@d"},
                                                      {"host", "n1:4001, n2 ,[::1]:4003"},
                                                      {"port", 4002}});
    const DbUrl parsed = DbUrl::parse(url);
    const QVector<DbHost> expected = {{"n1", 4001}, {"n2", 4002}, {"::1", 4003}};
    QCOMPARE(parsed.hosts, expected);
    QCOMPARE(parsed.user, QStringLiteral("kasa"));
    QCOMPARE(parsed.password, QStringLiteral("a,b:c@d"));
    QCOMPARE(parsed.database, QStringLiteral("jewelry_db"));
}

void TestLoginClient::mysql_url_rejects_unusable_settings_data() {
    QTest::addColumn<QByteArray>("db_config");
    QTest::newRow("port word") << QByteArray(R"({"port":"abc"})");
    QTest::newRow("port zero") << QByteArray(R"({"port":0})");
    QTest::newRow("port too big") << QByteArray(R"({"port":70000})");
    QTest::newRow("port fraction") << QByteArray(R"({"port":3306.5})");
    QTest::newRow("port bool") << QByteArray(R"({"port":true})");
    QTest::newRow("port list") << QByteArray(R"({"port":[3306]})");
    QTest::newRow("port 1e300") << QByteArray(R"({"port":1e300})");
    QTest::newRow("port -1e300") << QByteArray(R"({"port":-1e300})");
    QTest::newRow("port 2^63") << QByteArray(R"({"port":9223372036854775808})");
    QTest::newRow("port 2^32 + 3306") << QByteArray(R"({"port":4294970602})");
    QTest::newRow("user object") << QByteArray(R"({"user":{"a":1}})");
    QTest::newRow("pass bool") << QByteArray(R"({"pass":false})");
    QTest::newRow("host with slash") << QByteArray(R"({"host":"evil/x"})");
    QTest::newRow("host with at") << QByteArray(R"({"host":"a@b"})");
    QTest::newRow("name with query") << QByteArray(R"({"name":"db?unix_socket=/tmp/x"})");
    QTest::newRow("name with slash") << QByteArray(R"({"name":"a/b"})");
    QTest::newRow("empty entry in host list") << QByteArray(R"({"host":"a,,b"})");
    QTest::newRow("trailing comma in host list") << QByteArray(R"({"host":"a:1,"})");
    QTest::newRow("bad port in host list") << QByteArray(R"({"host":"a:1,b:x"})");
    QTest::newRow("port out of range in host list") << QByteArray(R"({"host":"a:70000,b"})");
}

void TestLoginClient::mysql_url_rejects_unusable_settings() {
    QFETCH(QByteArray, db_config);
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                             LoginClient::build_mysql_url(map_of(db_config)));
}

void TestLoginClient::user_info_completion() {
    const QVariantMap answer = map_of(R"({
        "success": true,
        "user": {"id": 9, "username": "someone.else", "role": "admin", "full_name": "Ali Veli",
                 "password": "from-server"},
        "shop_id": 2, "shop_name": "Merkez Kuyum", "db_config": {}})");
    const UserInfo info = LoginClient::make_user_info(answer, "  magaza.admin ");
    QCOMPARE(info.username, QStringLiteral("magaza.admin"));
    QCOMPARE(info.role, QStringLiteral("admin"));
    QCOMPARE(info.full_name, QStringLiteral("Ali Veli"));
    QCOMPARE(info.shop_name, QStringLiteral("Merkez Kuyum"));
    QCOMPARE(info.shop_id, 2);

    // The secret is typed once and goes to the staff requests only.
    const StaffCredentials login =
        LoginClient::make_credentials("  magaza.admin ", " gizli şifre ");
    QCOMPARE(login.username, QStringLiteral("magaza.admin"));
    QCOMPARE(login.password, QStringLiteral("gizli şifre"));
    QVERIFY(!login.empty());
    QVERIFY(LoginClient::make_credentials("magaza.admin", "   ").empty());
}

void TestLoginClient::user_info_defaults() {
    const UserInfo info = LoginClient::make_user_info(map_of(R"({"success": true})"), "k");
    QCOMPARE(info.shop_id, 1);
    QCOMPARE(info.shop_name, QStringLiteral("Velmora Kuyumculuk"));
    QCOMPARE(info.role, QStringLiteral("staff"));
    QCOMPARE(info.username, QStringLiteral("k"));
    QVERIFY(info.full_name.isEmpty());
    QVERIFY(!info.empty());

    // A `user` that is not an object gives the same defaults.
    const UserInfo odd = LoginClient::make_user_info(map_of(R"({"user": "x"})"), "k");
    QCOMPARE(odd, info);
    QVERIFY(UserInfo{}.empty());
}

void TestLoginClient::user_info_shop_id_kinds_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("usable");
    QTest::addColumn<int>("shop_id");
    QTest::newRow("integer") << QByteArray(R"({"shop_id": 7})") << true << 7;
    QTest::newRow("numeric text") << QByteArray(R"({"shop_id": "12"})") << true << 12;
    QTest::newRow("null") << QByteArray(R"({"shop_id": null})") << true << 1;
    QTest::newRow("word") << QByteArray(R"({"shop_id": "merkez"})") << false << 0;
    QTest::newRow("fraction") << QByteArray(R"({"shop_id": 2.5})") << false << 0;
    QTest::newRow("bool") << QByteArray(R"({"shop_id": true})") << false << 0;
    QTest::newRow("whole float") << QByteArray(R"({"shop_id": 3.0})") << true << 3;
    QTest::newRow("1e10") << QByteArray(R"({"shop_id": 1e10})") << false << 0;
    QTest::newRow("1e300") << QByteArray(R"({"shop_id": 1e300})") << false << 0;
    QTest::newRow("2^63") << QByteArray(R"({"shop_id": 9223372036854775808})") << false << 0;
    QTest::newRow("INT_MAX + 1") << QByteArray(R"({"shop_id": 2147483648})") << false << 0;
    QTest::newRow("2^32 + 1 as text") << QByteArray(R"({"shop_id": "4294967297"})") << false << 0;
    QTest::newRow("zero") << QByteArray(R"({"shop_id": 0})") << false << 0;
    QTest::newRow("negative") << QByteArray(R"({"shop_id": -2})") << false << 0;
}

void TestLoginClient::user_info_shop_id_kinds() {
    QFETCH(QByteArray, answer);
    QFETCH(bool, usable);
    QFETCH(int, shop_id);
    if (!usable) {
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 LoginClient::make_user_info(map_of(answer), "k"));
        return;
    }
    QCOMPARE(LoginClient::make_user_info(map_of(answer), "k").shop_id, shop_id);
}

void TestLoginClient::offline_record() {
    const UserInfo info = LoginClient::make_offline_user_info();
    QCOMPARE(info.username, QStringLiteral("offline_user"));
    QCOMPARE(info.role, QStringLiteral("admin"));
    QCOMPARE(info.shop_id, 1);
    QCOMPARE(info.shop_name, QStringLiteral("Velmora Kuyumculuk"));
    const StaffCredentials login = LoginClient::make_offline_credentials();
    QCOMPARE(login.username, QStringLiteral("offline_user"));
    QCOMPARE(login.password, QString::fromUtf8(VELMORA_OFFLINE_PLACEHOLDER_PASSWORD));
}

void TestLoginClient::request_fields() {
    ScriptedHttpServer server;
    server.respond(200, R"({"success": false})");
    const LoginClient client(server.base_url());
    QCOMPARE(client.api_url().toString(), server.base_url() + "/api_login.php");
    client.login("  kasa1 ", "\tp w@x/ş  ");
    const auto requests = server.requests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].method, QByteArray("POST"));
    QCOMPARE(requests[0].target, QByteArray("/api/api_login.php"));
    QCOMPARE(requests[0].headers.value("content-type"), QByteArray("application/json"));
    const QJsonObject body = QJsonDocument::fromJson(requests[0].body).object();
    QCOMPARE(body, (QJsonObject{{"username", "kasa1"}, {"password", "p w@x/ş"}}));
}

void TestLoginClient::results_data() {
    QTest::addColumn<ScriptedHttpServer::Mode>("mode");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("success");
    QTest::addColumn<bool>("offline");
    QTest::addColumn<QString>("message"); // a trailing "*" means "starts with"
    using M = ScriptedHttpServer::Mode;
    QTest::newRow("accepted") << M::Respond << 200
                              << QByteArray(R"({"success": true, "shop_id": 3})") << true << false
                              << "Giriş Başarılı";
    QTest::newRow("accepted by truthy number")
        << M::Respond << 200 << QByteArray(R"({"success": 1})") << true << false
        << "Giriş Başarılı";
    QTest::newRow("refused with message")
        << M::Respond << 200 << QByteArray(R"({"success": false, "message": "Kullanıcı yok"})")
        << false << false << "Kullanıcı yok";
    QTest::newRow("refused without message")
        << M::Respond << 200 << QByteArray(R"({"success": false})") << false << false
        << "Bilinmeyen hata.";
    QTest::newRow("refused, null message")
        << M::Respond << 200 << QByteArray(R"({"success": 0, "message": null})") << false << false
        << "Bilinmeyen hata.";
    QTest::newRow("no success field")
        << M::Respond << 200 << QByteArray(R"({"message": "x"})") << false << false << "x";
    QTest::newRow("empty text success") << M::Respond << 200 << QByteArray(R"({"success": ""})")
                                        << false << false << "Bilinmeyen hata.";
    QTest::newRow("status 500") << M::Respond << 500 << QByteArray(R"({"success": true})") << false
                                << false << "Sunucu hatası: 500";
    QTest::newRow("not json") << M::Respond << 200 << QByteArray("<b>PHP warning</b>") << false
                              << false << "Sunucudan geçersiz yanıt döndü.";
    QTest::newRow("json array") << M::Respond << 200 << QByteArray("[true]") << false << false
                                << "Beklenmeyen hata: *";
    QTest::newRow("accepted after a UTF-8 BOM")
        << M::Respond << 200 << QByteArray("\xEF\xBB\xBF{\"success\": true}") << true << false
        << "Giriş Başarılı";
    QTest::newRow("two BOMs") << M::Respond << 200
                              << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF{\"success\": true}") << false
                              << false << "Sunucudan geçersiz yanıt döndü.";
    QTest::newRow("UTF-16 BOM") << M::Respond << 200 << QByteArray("\xFF\xFE{\"success\": true}")
                                << false << false << "Sunucudan geçersiz yanıt döndü.";
    QTest::newRow("no answer") << M::Silent << 0 << QByteArray() << false << true << "*";
    QTest::newRow("dropped") << M::Drop << 0 << QByteArray() << false << true << "*";
}

void TestLoginClient::results() {
    QFETCH(ScriptedHttpServer::Mode, mode);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, success);
    QFETCH(bool, offline);
    QFETCH(QString, message);

    ScriptedHttpServer server;
    server.respond(status, body);
    server.set_mode(mode);
    const LoginResult r =
        LoginClient(server.base_url(), mode == ScriptedHttpServer::Mode::Respond ? 5000 : 1000)
            .login("kasa1", "pw");
    QCOMPARE(r.success, success);
    QCOMPARE(r.offline_mode_available(), offline);
    if (message.endsWith('*')) {
        QVERIFY2(r.message.startsWith(message.chopped(1)), qPrintable(r.message));
        QVERIFY(r.message.size() > message.size() - 1);
    } else {
        QCOMPARE(r.message, message);
    }
    if (success)
        QCOMPARE(r.data, map_of(body));
    else if (offline)
        QCOMPARE(r.data, (QVariantMap{{"offline_mode_available", true}}));
    else
        QVERIFY(r.data.isEmpty());
}

void TestLoginClient::refused_connection_offers_offline_mode() {
    const quint16 port = testsupport::closed_port();
    const LoginResult r =
        LoginClient(QStringLiteral("http://127.0.0.1:%1/api").arg(port)).login("a", "b");
    QVERIFY(!r.success);
    QVERIFY(r.offline_mode_available());
    QVERIFY(!r.message.isEmpty());
    QCOMPARE(login_texts::offline_question(r.message),
             QStringLiteral("Sunucuya erişilemedi.\n\nDemo/Çevrimdışı modda devam etmek ister "
                            "misiniz?\nHata: ") +
                 r.message);
}

void TestLoginClient::against_stand_in() {
    testsupport::VendorProcess vendor;
    const int shop = vendor.add_shop("Merkez Kuyum", "127.0.0.1", 3317, "kuyum", "db pass@1",
                                     "merkez_db", "merkez");
    QVERIFY2(shop > 0, qPrintable(vendor.last_error()));
    QVERIFY2(vendor.add_user(shop, "merkez.admin", "Ali Veli", "admin", "p w@x/ş"),
             qPrintable(vendor.last_error()));
    QVERIFY2(vendor.start(), qPrintable(vendor.last_error()));
    const LoginClient client(vendor.base_url());

    LoginResult ok;
    QString captured;
    {
        testsupport::StdoutCapture capture;
        ok = client.login(" merkez.admin ", "p w@x/ş");
        captured = capture.text();
    }
    QVERIFY2(ok.success, qPrintable(ok.message));
    QVERIFY(!captured.contains("p w@x/ş"));
    QCOMPARE(LoginClient::build_mysql_url(ok.data.value("db_config").toMap()),
             QStringLiteral("mysql://kuyum:db+pass%401@127.0.0.1:3317/merkez_db"));
    const UserInfo info = LoginClient::make_user_info(ok.data, " merkez.admin ");
    QCOMPARE(info.role, QStringLiteral("admin"));
    QCOMPARE(info.shop_id, shop);
    QCOMPARE(info.shop_name, QStringLiteral("Merkez Kuyum"));
    QCOMPARE(info.username, QStringLiteral("merkez.admin"));
    QVERIFY(!vendor.output().contains("p w@x/ş"));

    const LoginResult wrong = client.login("merkez.admin", "yanlış");
    QVERIFY(!wrong.success);
    QVERIFY(!wrong.offline_mode_available());
    QVERIFY(!wrong.message.isEmpty());
    QVERIFY(wrong.data.isEmpty());
}

void TestLoginClient::composed_texts() {
    QCOMPARE(login_texts::server_error(500), QStringLiteral("Sunucu hatası: 500"));
    QCOMPARE(login_texts::db_error_text("bad port"),
             QStringLiteral("Veritabanı bağlantısı kurulamadı:\nbad port"));
    QVERIFY(login_texts::forgot_text().endsWith(QStringLiteral("\n\nDestek: ") +
                                                QString::fromUtf8(VELMORA_SUPPORT_EMAIL)));
}

QTEST_GUILESS_MAIN(TestLoginClient)
#include "tst_login_client.moc"
