// The vendor stand-in under abuse, as a real child process on loopback: huge and slow
// requests, floods of connections and of wrong passwords, foreign content types, forged log
// fields and out-of-range numbers.
#include "raw_http_call.h"
#include "test_support.h"
#include "vendor_process.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>
#include <memory>
#include <vector>

using Call = testsupport::RawHttpCall;
using testsupport::VendorProcess;

namespace {

// The passwords hold non-ASCII letters, so every successful login also shows that they survive the
// trip through UTF-8 JSON. The admin name is spelled out again as a literal in
// huge_target_ids_are_refused, so a change here must be made there too.
const QString ADMIN = QStringLiteral("magaza.admin");
const QString ADMIN_PASSWORD = QStringLiteral("Gizli Şifre-1");
const QString STAFF = QStringLiteral("magaza.kasa");
const QString STAFF_PASSWORD = QStringLiteral("kasa-ÇOK-gizli-2");
// Compared in full with the server's message. The same text is expected for a locked account name
// and for a locked source address.
const QString TOO_MANY =
    QStringLiteral("Çok fazla hatalı deneme. Lütfen birkaç dakika sonra tekrar deneyin.");
constexpr int WAIT_MS = testsupport::WAIT_MS;

QByteArray json(const QJsonObject& o) {
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Non-ASCII characters leave here as UTF-8, the encoding QJsonDocument writes.
QByteArray login_body(const QString& user, const QString& password) {
    return json({{QStringLiteral("username"), user}, {QStringLiteral("password"), password}});
}

// Starts a login and returns at once, so a test can have many under way and poll them itself;
// login() in the class below waits for the answer instead. With the default null source address no
// particular local address is asked for.
std::unique_ptr<Call> login_call(quint16 port, const QString& user, const QString& password,
                                 const QHostAddress& source = {}) {
    return std::make_unique<Call>(port,
                                  testsupport::http_request_bytes("POST", "/api/api_login.php",
                                                                  "application/json",
                                                                  login_body(user, password)),
                                  source);
}

std::unique_ptr<Call> rates_call(quint16 port) {
    return std::make_unique<Call>(
        port, testsupport::http_request_bytes("GET", "/api/api_rates.php", {}, {}));
}

} // namespace

// Each test starts its own server process from a copy of one prepared data file, so lockouts,
// deleted accounts and log output of one case never reach the next. The tests then talk to it over
// raw sockets and judge it by status code, message, connection state and, in places, its captured
// output.
class TstVendorAbuse : public QObject {
    Q_OBJECT

private:
    // Builds the shop and its two accounts once. The order matters: the shop must get id 1, and
    // the staff account, added second, is the id 2 that the target id cases aim at. A failure ends
    // the whole run through qFatal, as no test could work without this data.
    void make_template() {
        auto v = std::make_unique<VendorProcess>();
        const int shop =
            v->add_shop(QStringLiteral("Merkez Kuyumculuk"), QStringLiteral("127.0.0.1"), 3306,
                        QStringLiteral("u"), QStringLiteral("dbpass"), QStringLiteral("merkez_db"),
                        QStringLiteral("magaza"));
        if (shop != 1 ||
            !v->add_user(shop, ADMIN, QStringLiteral("Ayşe Yılmaz"), QStringLiteral("admin"),
                         ADMIN_PASSWORD) ||
            !v->add_user(shop, STAFF, QStringLiteral("Kemal Öz"), QStringLiteral("staff"),
                         STAFF_PASSWORD))
            qFatal("template: %s", qPrintable(v->last_error()));
        // Stored only once everything was added, so a non-null template_ always means complete
        // data.
        template_ = std::move(v);
    }

    // The template is made on first use and then only copied. serve_args are passed on for the
    // started server, which is how a test shrinks a limit or a timeout to something it can reach
    // quickly.
    std::unique_ptr<VendorProcess> make_vendor(const QStringList& serve_args = {}) {
        if (!template_) make_template();
        // Plain HTTP: these cases write and read the raw bytes of every request.
        return VendorProcess::started_copy(*template_, serve_args, true);
    }

    // Sends one request and waits for its whole answer.
    static std::unique_ptr<Call> call(VendorProcess& v, const QByteArray& request) {
        // A timeout only logs a warning and the unfinished call is still returned, since a static
        // helper with a return value cannot use the QVERIFY macros. The caller's own check of
        // status or message has to catch it.
        auto c = std::make_unique<Call>(v.port(), request);
        if (!QTest::qWaitFor([&] { return c->finished(); }, WAIT_MS))
            qWarning("no answer within %d ms", WAIT_MS);
        return c;
    }

    static std::unique_ptr<Call> login(VendorProcess& v, const QString& user,
                                       const QString& password) {
        return call(v, testsupport::http_request_bytes("POST", "/api/api_login.php",
                                                       "application/json",
                                                       login_body(user, password)));
    }

    // Shared by all tests of the run and used only as a source to copy from.
    // few_file_handles_cap_connections_instead_of_stalling takes its data file directly.
    std::unique_ptr<VendorProcess> template_;

private slots:
    void oversized_body_is_refused_before_it_is_read_data();
    void oversized_body_is_refused_before_it_is_read();
    void json_endpoints_take_only_the_json_content_type_data();
    void json_endpoints_take_only_the_json_content_type();
    void idle_connection_is_closed();
    void slow_request_is_cut_off_although_bytes_trickle_in();
    void many_idle_connections_leave_room_for_a_login();
    void connections_over_the_cap_are_refused_cleanly();
    void few_file_handles_cap_connections_instead_of_stalling();
    void wrong_passwords_never_hold_up_rate_answers();
    void back_off_after_wrong_passwords_and_its_release();
    void back_off_per_address();
    void forged_log_fields_stay_inside_one_value_data();
    void forged_log_fields_stay_inside_one_value();
    void huge_target_ids_are_refused_data();
    void huge_target_ids_are_refused();
};

void TstVendorAbuse::oversized_body_is_refused_before_it_is_read_data() {
    QTest::addColumn<qint64>("announced");
    QTest::addColumn<qint64>("sent");
    QTest::addColumn<int>("status");
    // 64 KiB is the limit; the 200 MB body is announced, and only its start ever sent.
    QTest::newRow("200 MB announced") << qint64(200) * 1024 * 1024 << qint64(256 * 1024) << 413;
    // 64 * 1024 + 1 is 65537 bytes, announced and sent in full, so together with the 65536 of the
    // next row it pins the limit to the exact byte.
    QTest::newRow("one byte over") << qint64(64 * 1024 + 1) << qint64(64 * 1024 + 1) << 413;
    // 200 although the password is wrong: a failed login is reported in the JSON body, not by the
    // status code. Here the status only shows that the body was accepted.
    QTest::newRow("at the limit") << qint64(64 * 1024) << qint64(64 * 1024) << 200;
}

void TstVendorAbuse::oversized_body_is_refused_before_it_is_read() {
    QFETCH(qint64, announced);
    QFETCH(qint64, sent);
    QFETCH(int, status);
    auto v = make_vendor();
    // A login body padded with blanks, so the one at the limit is still a valid request.
    QByteArray body = login_body(ADMIN, QStringLiteral("wrong"));
    // JSON allows blanks after the closing brace. The login body is 46 bytes, so the row at the
    // limit gets 65536 - 46 = 65490 blanks. Every value of sent has to be larger than the body, or
    // the count would turn negative.
    body += QByteArray(sent - body.size(), ' ');
    // Written by hand because Content-Length must be able to differ from what is sent: the first
    // row announces 209715200 bytes and sends 262144.
    QByteArray head = "POST /api/api_login.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                      "Content-Type: application/json\r\nContent-Length: " +
                      QByteArray::number(announced) + "\r\n\r\n";
    auto c = call(*v, head + body);
    QVERIFY(c->answered());
    QCOMPARE(c->status(), status);
    if (status == 413) {
        QCOMPARE(c->json().value(QStringLiteral("success")), QJsonValue(false));
        // A refused request must also end its connection, otherwise the rest of the body could be
        // taken for the start of a next request. The accepted row is left out, as its connection
        // may be kept alive.
        QTRY_VERIFY_WITH_TIMEOUT(c->closed(), WAIT_MS);
    }
    // The server is still there for everyone else.
    QCOMPARE(
        call(*v, testsupport::http_request_bytes("GET", "/api/api_rates.php", {}, {}))->status(),
        200);
}

void TstVendorAbuse::json_endpoints_take_only_the_json_content_type_data() {
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("content_type");
    QTest::addColumn<int>("status");
    const QByteArray login = "/api/api_login.php";
    const QByteArray users = "/api/api_manage_users.php?action=list";
    QTest::newRow("login text/plain") << login << QByteArray("text/plain") << 415;
    QTest::newRow("login form") << login << QByteArray("application/x-www-form-urlencoded") << 415;
    QTest::newRow("login multipart")
        << login << QByteArray("multipart/form-data; boundary=x") << 415;
    QTest::newRow("login none") << login << QByteArray() << 415;
    // Catches a check that only compares the beginning of the value: "application/jsonp" starts
    // with "application/json" but is another type.
    QTest::newRow("login json prefix") << login << QByteArray("application/jsonp") << 415;
    QTest::newRow("users text/plain") << users << QByteArray("text/plain;charset=UTF-8") << 415;
    QTest::newRow("login json") << login << QByteArray("application/json") << 200;
    QTest::newRow("login json charset")
        << login << QByteArray("application/json; charset=utf-8") << 200;
    // Media types are case-insensitive, so this spelling has to be accepted like the lower-case
    // one.
    QTest::newRow("users json upper case") << users << QByteArray("Application/JSON") << 200;
}

void TstVendorAbuse::json_endpoints_take_only_the_json_content_type() {
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, content_type);
    QFETCH(int, status);
    auto v = make_vendor();
    // One body serves both targets: the login reads the plain pair of names, the user list the
    // admin_ pair. With valid credentials in each, the content type is all that can decide a row.
    const QByteArray body = json({{QStringLiteral("username"), ADMIN},
                                  {QStringLiteral("password"), ADMIN_PASSWORD},
                                  {QStringLiteral("admin_username"), ADMIN},
                                  {QStringLiteral("admin_password"), ADMIN_PASSWORD}});
    auto c = call(*v, testsupport::http_request_bytes("POST", target, content_type, body));
    QCOMPARE(c->status(), status);
    QCOMPARE(c->json().value(QStringLiteral("success")).toBool(), status == 200);
}

void TstVendorAbuse::idle_connection_is_closed() {
    auto v = make_vendor({QStringLiteral("--idle-timeout-ms"), QStringLiteral("200")});
    // This socket never sends a byte, so it covers a client that connects and then stays silent.
    QTcpSocket idle;
    idle.connectToHost(QHostAddress::LocalHost, v->port());
    QVERIFY(idle.waitForConnected(WAIT_MS));
    // After an answer the kept-alive connection is idle too.
    QTcpSocket kept;
    kept.connectToHost(QHostAddress::LocalHost, v->port());
    QVERIFY(kept.waitForConnected(WAIT_MS));
    kept.write(testsupport::http_request_bytes("GET", "/api/api_rates.php", {}, {}));
    // Waits for the answer first, so that the close seen below comes after a served request.
    QTRY_VERIFY_WITH_TIMEOUT(kept.bytesAvailable() > 0, WAIT_MS);
    QTRY_COMPARE_WITH_TIMEOUT(idle.state(), QAbstractSocket::UnconnectedState, WAIT_MS);
    QTRY_COMPARE_WITH_TIMEOUT(kept.state(), QAbstractSocket::UnconnectedState, WAIT_MS);
    // Received bytes stay readable after the peer has closed. Reading them only now shows that the
    // connection was closed after a proper answer and not in place of one.
    QVERIFY(kept.readAll().startsWith("HTTP/1.1 200"));
}

void TstVendorAbuse::slow_request_is_cut_off_although_bytes_trickle_in() {
    // Idle never strikes: a byte comes far more often than that.
    auto v = make_vendor({QStringLiteral("--request-timeout-ms"), QStringLiteral("300"),
                          QStringLiteral("--idle-timeout-ms"), QStringLiteral("600000")});
    QTcpSocket slow;
    slow.connectToHost(QHostAddress::LocalHost, v->port());
    QVERIFY(slow.waitForConnected(WAIT_MS));
    // Only the request line is sent. The blank line that ends the headers never follows, so the
    // request stays incomplete however many header lines arrive.
    slow.write("GET /api/api_rates.php HTTP/1.1\r\n");
    QTimer trickle;
    QObject::connect(&trickle, &QTimer::timeout, &slow, [&slow] {
        if (slow.state() == QAbstractSocket::ConnectedState) slow.write("X-Slow: a\r\n");
    });
    // One header line every 20 ms makes about 15 of them within the 300 ms allowed for the
    // request. A timer that restarted with each received byte would never fire here.
    trickle.start(20);
    QByteArray answer;
    // Collected as it arrives, because the 408 is sent just before the close and is checked only
    // after the socket has disconnected.
    QObject::connect(&slow, &QTcpSocket::readyRead, &slow, [&] { answer += slow.readAll(); });
    QTRY_COMPARE_WITH_TIMEOUT(slow.state(), QAbstractSocket::UnconnectedState, WAIT_MS);
    QVERIFY2(answer.startsWith("HTTP/1.1 408"), answer.constData());
    QVERIFY(v->output().contains(QStringLiteral("status=408")));
}

void TstVendorAbuse::many_idle_connections_leave_room_for_a_login() {
    auto v = make_vendor();
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < 300; ++i) {
        auto s = std::make_unique<QTcpSocket>();
        // From ten addresses, each within its share of the cap (one address alone could not
        // hold them all).
        QVERIFY(s->bind(QHostAddress(QStringLiteral("127.0.0.%1").arg(2 + i % 10))));
        s->connectToHost(QHostAddress::LocalHost, v->port());
        idle.push_back(std::move(s));
    }
    QTRY_VERIFY_WITH_TIMEOUT(
        std::all_of(idle.begin(), idle.end(),
                    [](const auto& s) { return s->state() == QAbstractSocket::ConnectedState; }),
        WAIT_MS);
    // The time is only reported. No bound is asserted on it, so a slow machine cannot fail the
    // test.
    QElapsedTimer clock;
    clock.start();
    // Sent without a chosen source address, so it does not use up the share of any of the ten
    // addresses above.
    auto c = login(*v, ADMIN, ADMIN_PASSWORD);
    qInfo("login beside 300 idle connections answered in %lld ms", clock.elapsed());
    QVERIFY(c->answered());
    QCOMPARE(c->json().value(QStringLiteral("success")), QJsonValue(true));
    // None of them was pushed out to make room.
    for (const auto& s : idle)
        QCOMPARE(s->state(), QAbstractSocket::ConnectedState);
}

void TstVendorAbuse::connections_over_the_cap_are_refused_cleanly() {
    auto v = make_vendor({QStringLiteral("--max-connections"), QStringLiteral("20")});
    std::vector<std::unique_ptr<QTcpSocket>> held;
    for (int i = 0; i < 20; ++i) {
        auto s = std::make_unique<QTcpSocket>();
        // One per address: none of them is over its share, so it is the cap that refuses.
        QVERIFY(s->bind(QHostAddress(QStringLiteral("127.0.0.%1").arg(2 + i))));
        s->connectToHost(QHostAddress::LocalHost, v->port());
        // Waiting for each connection before opening the next keeps their order fixed, which the
        // refusal of the last one depends on.
        QVERIFY(s->waitForConnected(WAIT_MS));
        held.push_back(std::move(s));
    }
    // Accepted in order, so this one finds the cap full.
    auto over = rates_call(v->port());
    QTRY_VERIFY_WITH_TIMEOUT(over->answered(), WAIT_MS);
    QCOMPARE(over->status(), 503);
    QTRY_VERIFY_WITH_TIMEOUT(over->closed(), WAIT_MS);
    for (const auto& s : held)
        QCOMPARE(s->state(), QAbstractSocket::ConnectedState);

    // Destroying the sockets closes them, but the server learns of it a little later. That is why
    // the check below repeats its request until one is served.
    held.clear();
    // Once the held ones are gone, the server serves again.
    QTRY_COMPARE_WITH_TIMEOUT(
        call(*v, testsupport::http_request_bytes("GET", "/api/api_rates.php", {}, {}))->status(),
        200, WAIT_MS);
}

void TstVendorAbuse::few_file_handles_cap_connections_instead_of_stalling() {
    if (!template_) make_template();
    // Set up by hand instead of through make_vendor, because the file limit has to be in place
    // before the process starts.
    VendorProcess v;
    // QFile::copy does not overwrite, so the new vendor's data file must not exist yet, and the
    // copy has to come before start().
    QVERIFY(QFile::copy(template_->data_file(), v.data_file()));
    v.set_plain_http(true);
    v.set_file_limit(128);
    QVERIFY2(v.start(), qPrintable(v.last_error()));
    // More idle connections than there are file handles: beyond the cap they are closed, and
    // those kept never starve the server of the handles it needs to answer.
    std::vector<std::unique_ptr<Call>> flood;
    // An empty request sends nothing, so each of these just occupies a connection. 172 connections
    // against 128 handles leave at least 172 - 128 = 44 that must be closed.
    for (int i = 0; i < 172; ++i)
        flood.push_back(std::make_unique<Call>(v.port(), QByteArray()));
    // Counts anew at every call, so the polling below sees connections that were closed in the
    // meantime.
    const auto closed = [&] {
        return std::count_if(flood.begin(), flood.end(), [](const auto& c) { return c->closed(); });
    };
    // The server cannot hold more than its 128 handles: at least the rest must be closed.
    QTRY_VERIFY_WITH_TIMEOUT(closed() >= qsizetype(flood.size()) - 128, WAIT_MS);
    qInfo("172 connections with 128 file handles: %lld closed by the server", qint64(closed()));
    // A refused one heard why, unless too many were being refused at once.
    for (const auto& c : flood)
        if (c->closed() && c->answered()) QCOMPARE(c->status(), 503);

    // The handles come free only as the server notices the closed connections, so the login below
    // is tried again until it succeeds.
    flood.clear();
    QTRY_VERIFY_WITH_TIMEOUT(
        login(v, ADMIN, ADMIN_PASSWORD)->json().value(QStringLiteral("success")) ==
            QJsonValue(true),
        WAIT_MS);
}

void TstVendorAbuse::wrong_passwords_never_hold_up_rate_answers() {
    // No back-off here: every one of the wrong passwords is hashed, none turned away unchecked.
    auto v = make_vendor({QStringLiteral("--max-failures"), QStringLiteral("1000000"),
                          QStringLiteral("--max-address-failures"), QStringLiteral("1000000"),
                          QStringLiteral("--max-waiting-checks"), QStringLiteral("1000")});
    std::vector<std::unique_ptr<Call>> guesses;
    // From ten addresses, so that no address is over its share of the connections.
    for (int i = 0; i < 150; ++i)
        guesses.push_back(login_call(v->port(), i % 2 ? ADMIN : QStringLiteral("yok.%1").arg(i),
                                     QStringLiteral("yanlis-%1").arg(i),
                                     QHostAddress(QStringLiteral("127.0.0.%1").arg(2 + i % 10))));
    // The guesses are all on their way before the rate request is.
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(guesses.begin(), guesses.end(),
                                         [](const auto& c) {
                                             // An empty write buffer alone proves little, as a
                                             // socket that is not connected yet may have nothing
                                             // buffered either. Only together with the connected
                                             // state does it mean the guess has left.
                                             return c->socket().bytesToWrite() == 0 &&
                                                    c->socket().state() ==
                                                        QAbstractSocket::ConnectedState;
                                         }),
                             WAIT_MS);
    auto rate = rates_call(v->port());
    QTRY_VERIFY_WITH_TIMEOUT(rate->answered(), WAIT_MS);
    // Must be counted straight after the rate answer, since further logins finish as time passes.
    const int pending = int(std::count_if(guesses.begin(), guesses.end(),
                                          [](const auto& c) { return !c->answered(); }));
    qInfo("rate answer beside 150 wrong-password logins: %lld ms, %d logins still pending",
          rate->answered_ms(), pending);
    QCOMPARE(rate->status(), 200);
    // This is the actual proof: the rate request was sent last and was answered while earlier
    // logins were still waiting. It compares order and not milliseconds, so it holds on machines
    // of any speed.
    QVERIFY2(pending > 0, "the rate answer waited for every login");

    QTRY_VERIFY_WITH_TIMEOUT(
        std::all_of(guesses.begin(), guesses.end(), [](const auto& c) { return c->answered(); }),
        120000);
    // Known and unknown names must read the same, so the answer does not tell which accounts
    // exist. It also shows that no guess was turned away with another message.
    for (const auto& c : guesses)
        QCOMPARE(c->message(), QStringLiteral("Kullanıcı adı veya şifre hatalı."));
}

void TstVendorAbuse::back_off_after_wrong_passwords_and_its_release() {
    // The window must outlast the checks below on a loaded machine (each wrong password
    // costs a full hash), so it is long enough for them and waited out at the end.
    constexpr int LOCKOUT_MS = 8000;
    auto v = make_vendor({QStringLiteral("--max-failures"), QStringLiteral("3"),
                          QStringLiteral("--lockout-ms"), QString::number(LOCKOUT_MS)});
    // The second name belongs to no account, yet must go through the same steps: three ordinary
    // refusals, then the lockout message. Both names together make six wrong passwords from one
    // address, so the server's default limit per address has to leave room for them, or the staff
    // login below would be refused as well.
    for (const QString& name : {ADMIN, QStringLiteral("magaza.yok")}) {
        for (int i = 0; i < 3; ++i)
            QCOMPARE(login(*v, name, QStringLiteral("yanlis"))->message(),
                     QStringLiteral("Kullanıcı adı veya şifre hatalı."));
        // Now even the right password is refused, and an unknown name looks the same.
        QCOMPARE(login(*v, name, name == ADMIN ? ADMIN_PASSWORD : QStringLiteral("x"))->message(),
                 TOO_MANY);
    }
    // Other accounts are not locked out by it.
    QCOMPARE(login(*v, STAFF, STAFF_PASSWORD)->json().value(QStringLiteral("success")),
             QJsonValue(true));
    // The staff endpoint shares the count.
    auto list = call(*v, testsupport::http_request_bytes(
                             "POST", "/api/api_manage_users.php?action=list", "application/json",
                             json({{QStringLiteral("admin_username"), ADMIN},
                                   {QStringLiteral("admin_password"), ADMIN_PASSWORD}})));
    QCOMPARE(list->message(), TOO_MANY);
    // Lifted after the window; refused attempts during it do not extend it.
    QTRY_COMPARE_WITH_TIMEOUT(
        login(*v, ADMIN, ADMIN_PASSWORD)->json().value(QStringLiteral("success")), QJsonValue(true),
        LOCKOUT_MS + WAIT_MS);
}

void TstVendorAbuse::back_off_per_address() {
    auto v = make_vendor({QStringLiteral("--max-address-failures"), QStringLiteral("4"),
                          QStringLiteral("--lockout-ms"), QStringLiteral("600000")});
    // Four different names with one failure each, so no single name comes near a limit of its own
    // and only the count for the address can reach 4.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(login(*v, QStringLiteral("yok.%1").arg(i), QStringLiteral("x"))->message(),
                 QStringLiteral("Kullanıcı adı veya şifre hatalı."));
    // The staff account has no failures and the password is right, so the refusal can only come
    // from the address. The lockout of ten minutes keeps it from expiring during the test.
    QCOMPARE(login(*v, STAFF, STAFF_PASSWORD)->message(), TOO_MANY);
}

void TstVendorAbuse::forged_log_fields_stay_inside_one_value_data() {
    QTest::addColumn<QByteArray>("target");
    // %0A is a line feed, %20 a space and %3D an equals sign. Decoded, the action reads "list", a
    // line break and " user=sube.admin", which would look like a log field if written out as it
    // is.
    QTest::newRow("line break and user in action")
        << QByteArray("/api/api_manage_users.php?action=list%0A%20user%3Dsube.admin");
    // Decoded, this holds a line break followed by what looks like a second request with its own
    // status=200.
    QTest::newRow("carriage return in action")
        << QByteArray("/api/api_manage_users.php?action=list%0D%0AGET%20/x%20status=200");
    QTest::newRow("user field in path") << QByteArray("/api/x%20user%3Dsube.admin%0A");
    QTest::newRow("note in action") << QByteArray("/api/api_manage_users.php?action=a%20(ok)");
}

void TstVendorAbuse::forged_log_fields_stay_inside_one_value() {
    QFETCH(QByteArray, target);
    auto v = make_vendor();
    auto c = call(*v, testsupport::http_request_bytes(
                          "POST", target, "application/json",
                          json({{QStringLiteral("admin_username"), ADMIN},
                                {QStringLiteral("admin_password"), ADMIN_PASSWORD}})));
    QVERIFY(c->answered());
    // The log line may reach the captured output after the client has its answer, so the test
    // waits for two complete lines before it splits them.
    QTRY_VERIFY_WITH_TIMEOUT(v->output().count(QLatin1Char('\n')) >= 2, WAIT_MS);
    const QStringList lines = v->output().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // A line break that got through from the request would make a third line here.
    QCOMPARE(lines.size(), 2); // "listening on ..." and the request
    // Fields are separated by single spaces, so a space that got through from the request would
    // show up as an extra field.
    const QStringList fields = lines.at(1).split(QLatin1Char(' '));
    // A genuine user field is expected only when the request succeeded. A forged one would raise
    // the count to 2, or to 1 on a refused request.
    QCOMPARE(fields.filter(QRegularExpression(QStringLiteral("^user="))).size(),
             c->status() == 200 ? 1 : 0);
    QVERIFY2(fields.size() <= 5, qPrintable(lines.at(1)));
    // The forged name may appear, but only with its equals sign still encoded, which keeps it
    // inside the value it came in.
    QVERIFY(!lines.at(1).contains(QStringLiteral("sube.admin")) ||
            lines.at(1).contains(QStringLiteral("%3Dsube.admin")));
    QVERIFY(!lines.at(1).contains(QStringLiteral("(ok)")));
}

void TstVendorAbuse::huge_target_ids_are_refused_data() {
    QTest::addColumn<QByteArray>("target_id");
    QTest::newRow("2^63") << QByteArray("9223372036854775808");
    QTest::newRow("-2^63") << QByteArray("-9223372036854775808");
    QTest::newRow("1e300") << QByteArray("1e300");
    QTest::newRow("-1e300") << QByteArray("-1e300");
    // One more than a 32-bit signed integer can hold; forced into one it would wrap to
    // -2147483648.
    QTest::newRow("INT_MAX + 1") << QByteArray("2147483648");
    // 4294967298 is 2^32 + 2, so keeping only the low 32 bits would leave 2, the staff account.
    QTest::newRow("2^32 + staff id") << QByteArray("4294967298");
    // Cutting off the fraction would give 2, the staff account again.
    QTest::newRow("fraction") << QByteArray("2.5");
    QTest::newRow("zero") << QByteArray("0");
    QTest::newRow("text 2^63") << QByteArray("\"9223372036854775808\"");
    // Sent as a JSON string. Read as a floating-point number it would be 2, so text has to be
    // plain digits to count as an id.
    QTest::newRow("text exponent") << QByteArray("\"2e0\"");
    // A boolean is no id either, although a loose conversion would turn it into 1.
    QTest::newRow("true") << QByteArray("true");
}

void TstVendorAbuse::huge_target_ids_are_refused() {
    QFETCH(QByteArray, target_id);
    auto v = make_vendor();
    // The staff account has id 2: no value above may reach it by wrapping or truncation.
    const QByteArray body = "{\"admin_username\":\"magaza.admin\",\"admin_password\":\"" +
                            ADMIN_PASSWORD.toUtf8() + "\",\"target_id\":" + target_id + "}";
    auto c =
        call(*v, testsupport::http_request_bytes("POST", "/api/api_manage_users.php?action=delete",
                                                 "application/json", body));
    // The refusal is the answer for a person who does not exist, sent with status 200. Reaching
    // that message also shows that the admin credentials were accepted and the id itself was
    // judged.
    QCOMPARE(c->status(), 200);
    QCOMPARE(c->message(), QStringLiteral("Personel bulunamadı."));
    // The message alone would not prove that nothing was deleted. A working staff login shows that
    // account 2 is still there.
    QCOMPARE(login(*v, STAFF, STAFF_PASSWORD)->json().value(QStringLiteral("success")),
             QJsonValue(true));
}

// Runs the tests with a QCoreApplication, which gives the sockets and timers an event loop without
// needing a display. The .moc include after it is required because the Q_OBJECT class is defined
// in a .cpp file.
QTEST_GUILESS_MAIN(TstVendorAbuse)
#include "tst_vendor_abuse.moc"
