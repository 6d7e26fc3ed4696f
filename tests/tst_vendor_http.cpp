/*
 * Exercises VendorHttp against scripted local servers and checks how an exchange is sorted into a
 * VendorOutcome, together with the helpers ok(), is_transport_failure() and is_truthy(). A typical
 * test sets the server's reply and mode, makes one blocking get() or post_json(), then compares
 * the response with what the server recorded. The tests also tell apart failures that look alike
 * from outside: a failed connection, a read time-out, a broken transfer and an untrusted
 * certificate. Two of them pin down threading, namely that a call does not run the caller's
 * pending events and that it works off the main thread. The TLS test changes process-wide state,
 * the default SSL configuration and an environment variable, and puts both back.
 */
#include "closed_port.h"
#include "scripted_http_server.h"
#include "services/vendor_http.h"
#include "test_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>

// The outcome table keeps these types in typed columns; addColumn and QFETCH handle such columns
// through Qt's meta-type system.
Q_DECLARE_METATYPE(VendorOutcome)
Q_DECLARE_METATYPE(ScriptedHttpServer::Mode)

class TestVendorHttp : public QObject {
    Q_OBJECT

private slots:
    void defaults();
    // QtTest pairs a slot with its table by name: the one ending in _data runs first to fill the
    // rows, then its namesake runs once per row. Renaming one without the other loses the table.
    void endpoint_joins_base_and_script_data();
    void endpoint_joins_base_and_script();
    void outcomes_data();
    void outcomes();
    void refused_connection_is_connection_failure();
    void silent_tls_handshake_is_connection_failure();
    void untrusted_certificate_is_refused();
    void post_sends_json_with_content_type();
    void get_sends_no_body();
    void caller_event_loop_is_not_reentered();
    void works_from_a_worker_thread();
    void truthiness_data();
    void truthiness();
};

// Only getters are called here, so the compiled-in base URL is never contacted.
void TestVendorHttp::defaults() {
    const VendorHttp http;
    QCOMPARE(http.timeout_ms(), 10000);
    QCOMPARE(http.base_url(), QString::fromUtf8(VELMORA_API_BASE_URL));
}

void TestVendorHttp::endpoint_joins_base_and_script_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "http://127.0.0.1:7000/api"
                           << "http://127.0.0.1:7000/api/api_rates.php";
    // A base that already ends in a slash must not produce a double one before the script name.
    QTest::newRow("trailing slash") << "https://example.test/api/"
                                    << "https://example.test/api/api_rates.php";
}

void TestVendorHttp::endpoint_joins_base_and_script() {
    QFETCH(QString, base);
    QFETCH(QString, expected);
    QCOMPARE(VendorHttp(base).endpoint(QStringLiteral("api_rates.php")).toString(), expected);
    // The query is handed over separately from the script name, so it must arrive as the URL's
    // query and not as part of the path.
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("action"), QStringLiteral("list"));
    QCOMPARE(VendorHttp(base).endpoint(QStringLiteral("x.php"), q).query(),
             QStringLiteral("action=list"));
}

void TestVendorHttp::outcomes_data() {
    QTest::addColumn<ScriptedHttpServer::Mode>("mode");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<VendorOutcome>("outcome");
    using M = ScriptedHttpServer::Mode;
    using O = VendorOutcome;
    QTest::newRow("object") << M::Respond << 200 << QByteArray(R"({"a":1})") << O::Ok;
    QTest::newRow("array") << M::Respond << 200 << QByteArray("[1,2]") << O::Ok;
    // A bare scalar is legal JSON and must count as Ok, not only objects and arrays.
    QTest::newRow("scalar") << M::Respond << 200 << QByteArray("42") << O::Ok;
    QTest::newRow("status 500") << M::Respond << 500 << QByteArray("boom") << O::HttpStatus;
    // The status decides before the body does: valid JSON under a 403 is still HttpStatus.
    QTest::newRow("status 403 json")
        << M::Respond << 403 << QByteArray(R"({"success":false})") << O::HttpStatus;
    QTest::newRow("html body") << M::Respond << 200 << QByteArray("<html>hi</html>") << O::NotJson;
    QTest::newRow("empty body") << M::Respond << 200 << QByteArray() << O::NotJson;
    // Put between brackets, this text would parse as the array [1,2]. The row catches a parser
    // that wraps the body to accept scalars but forgets to check that exactly one value came out.
    QTest::newRow("two values") << M::Respond << 200 << QByteArray("1,2") << O::NotJson;
    // 9 * 1024 * 1024 is 9,437,184 spaces. A blank body that was read to its end would be NotJson
    // like the empty one, so TransferFailed shows that the call gave up on the transfer itself.
    QTest::newRow("flood") << M::Respond << 200 << QByteArray(9 * 1024 * 1024, ' ')
                           << O::TransferFailed;
    // The status 0 and empty body in this row and the next are fillers; the server's mode decides
    // what happens.
    QTest::newRow("silent") << M::Silent << 0 << QByteArray() << O::ReadTimeout;
    QTest::newRow("dropped") << M::Drop << 0 << QByteArray() << O::TransferFailed;
}

void TestVendorHttp::outcomes() {
    QFETCH(ScriptedHttpServer::Mode, mode);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(VendorOutcome, outcome);

    ScriptedHttpServer server;
    server.respond(status, body);
    server.set_mode(mode);
    // Rows with a reply get a generous limit so that a slow machine does not fail them. The silent
    // row has to run into its limit, so a short one keeps the test quick.
    const VendorHttp http(server.base_url(),
                          mode == ScriptedHttpServer::Mode::Respond ? 5000 : 1000);
    const VendorResponse r = http.get(QStringLiteral("api_rates.php"));
    QCOMPARE(r.outcome, outcome);
    QCOMPARE(r.ok(), outcome == VendorOutcome::Ok);
    // HttpStatus and NotJson are not transport failures, since the server did answer.
    // ConnectionFailed is one too, but no row here produces it; the refused-connection test covers
    // it.
    QCOMPARE(r.is_transport_failure(),
             outcome == VendorOutcome::ReadTimeout || outcome == VendorOutcome::TransferFailed);
    // The flood row is left out because its transfer is cut short, so no complete body can be
    // expected.
    if (mode == ScriptedHttpServer::Mode::Respond && outcome != VendorOutcome::TransferFailed) {
        QCOMPARE(r.status, status);
        QCOMPARE(r.body, body);
    }
    if (outcome == VendorOutcome::Ok) {
        QVERIFY(r.error.isEmpty());
        // The brackets let QJsonDocument read any row: 42 becomes [42], and element 0 is the value
        // 42 again.
        const QJsonValue expected = QJsonDocument::fromJson("[" + body + "]").array().at(0);
        QCOMPARE(r.json, expected);
    } else {
        QVERIFY(!r.error.isEmpty());
    }
    // Qt's HTTP layer resends once when the connection closes before any answer byte;
    // every other case is exactly one request.
    if (mode == ScriptedHttpServer::Mode::Drop)
        QVERIFY(server.requests().size() >= 1);
    else
        QCOMPARE(server.requests().size(), 1);
}

void TestVendorHttp::refused_connection_is_connection_failure() {
    const VendorHttp http(QStringLiteral("http://127.0.0.1:%1/api").arg(testsupport::closed_port()),
                          2000);
    const VendorResponse r = http.get(QStringLiteral("api_rates.php"));
    QCOMPARE(r.outcome, VendorOutcome::ConnectionFailed);
    QVERIFY(r.is_transport_failure());
    // No answer came, so there is no HTTP status to report.
    QCOMPARE(r.status, 0);
    QVERIFY(!r.error.isEmpty());
}

void TestVendorHttp::silent_tls_handshake_is_connection_failure() {
    if (!QSslSocket::supportsSsl()) QSKIP("no TLS backend");
    // The TCP connection is accepted but the handshake never completes: the request never
    // went out, so this is a failed connection, not a read time-out.
    ScriptedHttpServer server;
    server.set_mode(ScriptedHttpServer::Mode::Silent);
    // The same silent mode gives ReadTimeout over plain HTTP in outcomes(); here only the https
    // scheme differs.
    const VendorHttp http(QStringLiteral("https://127.0.0.1:%1/api").arg(server.port()), 1000);
    QCOMPARE(http.get(QStringLiteral("api_rates.php")).outcome, VendorOutcome::ConnectionFailed);
}

// Makes two identical requests to one TLS server, the first under the normal authorities and the
// second with the server's certificate added to them. Both results are checked only after the
// server thread has been joined and the default configuration restored, because a failing check
// returns at once and destroying a running QThread aborts the process.
void TestVendorHttp::untrusted_certificate_is_refused() {
    if (!QSslSocket::supportsSsl()) QSKIP("no TLS backend");
    QTemporaryDir dir;
    const QString key_path = dir.filePath(QStringLiteral("key.pem"));
    const QString cert_path = dir.filePath(QStringLiteral("cert.pem"));
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    // The key is written without a passphrase so that QSslKey can load it directly. The subject
    // alternative name matches the host in the URL, which leaves the unknown issuer as the only
    // reason to refuse the certificate.
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                   key_path, QStringLiteral("-out"), cert_path, QStringLiteral("-days"),
                   QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
    const bool made = openssl.waitForFinished(testsupport::WAIT_MS) && openssl.exitCode() == 0;
    if (!made) QSKIP("openssl could not make a test certificate");
    QFile key_file(key_path), cert_file(cert_path);
    QVERIFY(key_file.open(QIODevice::ReadOnly) && cert_file.open(QIODevice::ReadOnly));
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setLocalCertificate(QSslCertificate(cert_file.readAll()));
    conf.setPrivateKey(QSslKey(key_file.readAll(), QSsl::Rsa));

    // A TLS server with a self-signed certificate that would answer with a valid JSON body
    // if the client ever got that far.
    QThread thread;
    // Has no parent, because an object with a parent cannot be moved to another thread. The
    // finished() connection below deletes it.
    QSslServer* server = new QSslServer;
    server->setSslConfiguration(conf);
    QVERIFY(server->listen(QHostAddress::LocalHost, 0));
    const quint16 port = server->serverPort();
    // The blocking get() keeps this thread busy, so the server needs an event loop elsewhere. It
    // is already listening, so the port is known and an early connection can wait in the backlog.
    server->moveToThread(&thread);
    // With the server as context object, the handler runs in the server's thread, where its
    // sockets live.
    connect(server, &QSslServer::pendingConnectionAvailable, server, [server] {
        while (QTcpSocket* s = server->nextPendingConnection()) {
            connect(s, &QTcpSocket::readyRead, s, [s] {
                s->readAll();
                s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                         "Content-Length: 2\r\nConnection: close\r\n\r\n{}");
                s->disconnectFromHost();
            });
        }
    });
    connect(&thread, &QThread::finished, server, &QObject::deleteLater);
    thread.start();

    // Only the process's default authorities count here, not a CA file of the environment.
    const QByteArray ca_file = qgetenv("VELMORA_CA_FILE");
    qunsetenv("VELMORA_CA_FILE");
    // Runs on every way out of the function, including the early return of a failed check, so
    // later tests see the variable as it was.
    const auto restore = qScopeGuard([&] {
        if (!ca_file.isEmpty()) qputenv("VELMORA_CA_FILE", ca_file);
    });
    const VendorHttp http(QStringLiteral("https://127.0.0.1:%1/api").arg(port), 3000);
    const VendorResponse r = http.get(QStringLiteral("api_rates.php"));

    // Control: once the process trusts that certificate, the same server answers, so the
    // refusal above was the certificate check and nothing else.
    const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = saved;
    trusting.addCaCertificate(conf.localCertificate());
    // The same VendorHttp object is used again, so the control passes only if a changed process
    // default reaches a client that already exists.
    QSslConfiguration::setDefaultConfiguration(trusting);
    const VendorResponse trusted = http.get(QStringLiteral("api_rates.php"));
    // Left in place, the added authority would make later tests in this process trust the
    // certificate.
    QSslConfiguration::setDefaultConfiguration(saved);
    thread.quit();
    thread.wait();

    // Refused as untrusted, not as unreachable: no caller may fall back as if offline.
    QCOMPARE(r.outcome, VendorOutcome::Untrusted);
    QVERIFY(!r.is_transport_failure());
    QVERIFY2(r.error.startsWith(QStringLiteral("Sunucunun sertifikası doğrulanamadı: ")),
             qPrintable(r.error));
    QVERIFY2(r.error.contains(QStringLiteral("certificate"), Qt::CaseInsensitive),
             qPrintable(r.error));
    // The server's two-byte body must not have reached the client.
    QVERIFY(r.body.isEmpty());
    QVERIFY2(trusted.ok(), qPrintable(trusted.error));
    QCOMPARE(trusted.json, QJsonValue(QJsonObject()));
}

void TestVendorHttp::post_sends_json_with_content_type() {
    ScriptedHttpServer server;
    server.respond(200, R"({"success":true})");
    QJsonObject body;
    // The non-ASCII letter is there to test the encoding of the body.
    body.insert(QStringLiteral("username"), QStringLiteral("kasa ş"));
    body.insert(QStringLiteral("n"), 3);
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("action"), QStringLiteral("add"));
    const VendorResponse r =
        VendorHttp(server.base_url()).post_json(QStringLiteral("api_manage_users.php"), body, q);
    QVERIFY(r.ok());
    QCOMPARE(r.json.toObject().value(QStringLiteral("success")).toBool(), true);

    const auto requests = server.requests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].method, QByteArray("POST"));
    QCOMPARE(requests[0].target, QByteArray("/api/api_manage_users.php?action=add"));
    QCOMPARE(requests[0].headers.value("content-type"), QByteArray("application/json"));
    // Comparing parsed objects ignores key order and spacing, which JSON leaves free.
    QCOMPARE(QJsonDocument::fromJson(requests[0].body).object(), body);
    QVERIFY(requests[0].body.contains("kasa \xC5\x9F") || requests[0].body.contains("\\u015f"));
    QVERIFY(!requests[0].headers.contains("cookie"));
    QVERIFY(!requests[0].headers.contains("authorization"));
}

void TestVendorHttp::get_sends_no_body() {
    ScriptedHttpServer server;
    server.respond(200, "{}");
    QVERIFY(VendorHttp(server.base_url()).get(QStringLiteral("api_rates.php")).ok());
    const auto requests = server.requests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].method, QByteArray("GET"));
    // Without a query argument the target must not carry a trailing question mark.
    QCOMPARE(requests[0].target, QByteArray("/api/api_rates.php"));
    QVERIFY(requests[0].body.isEmpty());
}

void TestVendorHttp::caller_event_loop_is_not_reentered() {
    // A timer due during the call (like the rate board's tick or a queued click) must not
    // run until the call has returned.
    ScriptedHttpServer server;
    server.set_mode(ScriptedHttpServer::Mode::Silent);
    int fired = 0;
    QTimer timer;
    // An interval of 0 makes the timer due at once, so any event loop run by get() in this thread
    // during its one-second wait would fire it.
    timer.setInterval(0);
    connect(&timer, &QTimer::timeout, this, [&fired] { ++fired; });
    timer.start();
    bool queued_ran = false;
    QMetaObject::invokeMethod(
        this, [&queued_ran] { queued_ran = true; }, Qt::QueuedConnection);

    const VendorResponse r = VendorHttp(server.base_url(), 1000).get(QStringLiteral("x.php"));
    // The time-out proves that the call really waited while both events were pending.
    QCOMPARE(r.outcome, VendorOutcome::ReadTimeout);
    QCOMPARE(fired, 0);
    QVERIFY(!queued_ran);
    // Both events must run once the loop turns again; otherwise their silence during the call
    // would prove nothing.
    QTRY_VERIFY_WITH_TIMEOUT(queued_ran, testsupport::WAIT_MS);
    QTRY_VERIFY_WITH_TIMEOUT(fired > 0, testsupport::WAIT_MS);
}

void TestVendorHttp::works_from_a_worker_thread() {
    ScriptedHttpServer server;
    server.respond(200, R"({"status":"success"})");
    // Declared before the worker that writes it through a reference, and read only after wait()
    // has reported the thread finished.
    VendorResponse r;
    std::unique_ptr<QThread> worker(QThread::create([&r, url = server.base_url()] {
        r = VendorHttp(url).get(QStringLiteral("api_rates.php"));
    }));
    worker->start();
    // This thread blocks here, so neither the request nor the server's answer can depend on its
    // event loop.
    QVERIFY(worker->wait(testsupport::WAIT_MS));
    QVERIFY(r.ok());
    QCOMPARE(r.json.toObject().value(QStringLiteral("status")).toString(),
             QStringLiteral("success"));
}

void TestVendorHttp::truthiness_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("truthy");
    QTest::newRow("true") << QByteArray(R"({"v":true})") << true;
    QTest::newRow("false") << QByteArray(R"({"v":false})") << false;
    QTest::newRow("null") << QByteArray(R"({"v":null})") << false;
    // A missing key yields an undefined value, which differs from an explicit null but must be
    // false as well.
    QTest::newRow("absent") << QByteArray(R"({})") << false;
    QTest::newRow("zero") << QByteArray(R"({"v":0})") << false;
    QTest::newRow("one") << QByteArray(R"({"v":1})") << true;
    QTest::newRow("empty text") << QByteArray(R"({"v":""})") << false;
    // Text is judged by being non-empty, not by its meaning.
    QTest::newRow("text") << QByteArray(R"({"v":"no"})") << true;
    QTest::newRow("empty array") << QByteArray(R"({"v":[]})") << false;
    // A container counts by having elements, not by what they are: [0] is true although 0 alone is
    // false.
    QTest::newRow("array") << QByteArray(R"({"v":[0]})") << true;
    QTest::newRow("empty object") << QByteArray(R"({"v":{}})") << false;
    QTest::newRow("object") << QByteArray(R"({"v":{"a":1}})") << true;
}

void TestVendorHttp::truthiness() {
    QFETCH(QByteArray, json);
    QFETCH(bool, truthy);
    QCOMPARE(VendorHttp::is_truthy(QJsonDocument::fromJson(json).object().value("v")), truthy);
}

// Supplies a QCoreApplication, so the timers and queued calls work without a display.
QTEST_GUILESS_MAIN(TestVendorHttp)
#include "tst_vendor_http.moc"
