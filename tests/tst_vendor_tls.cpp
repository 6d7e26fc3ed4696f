// The program's vendor clients against the stand-in over HTTPS: the right authority is
// trusted; a foreign authority, a certificate for another host, an unreadable authority file
// and plain http:// without the explicit setting are refused with a Turkish message and send
// nothing; plain HTTP to the HTTPS port gets no answer.
#include "services/login_client.h"
#include "services/rate_service.h"
#include "services/staff_client.h"
#include "test_support.h"
#include "test_tls.h"
#include "vendor_process.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QtTest>
#include <memory>

using testsupport::TestTls;
using testsupport::VendorProcess;

namespace {

const QString ADMIN = QStringLiteral("magaza.admin");
const QString ADMIN_PASSWORD = QStringLiteral("Gizli Şifre-1");
constexpr int WAIT_MS = testsupport::WAIT_MS;

// What the clients see of the environment: the authority file and the plain-http switch.
void set_transport(const QString& ca_file, bool allow_plain) {
    if (ca_file.isEmpty())
        qunsetenv("VELMORA_CA_FILE");
    else
        qputenv("VELMORA_CA_FILE", QFile::encodeName(ca_file));
    if (allow_plain)
        qputenv("VELMORA_ALLOW_PLAIN_HTTP", "1");
    else
        qunsetenv("VELMORA_ALLOW_PLAIN_HTTP");
}

} // namespace

class TstVendorTls : public QObject {
    Q_OBJECT

private:
    // Shops and accounts made once (hashing is slow on purpose); each case serves a copy.
    const VendorProcess& accounts() {
        if (!accounts_) {
            accounts_ = std::make_unique<VendorProcess>();
            const int shop = accounts_->add_shop(
                QStringLiteral("Merkez Kuyumculuk"), QStringLiteral("127.0.0.1"), 3306,
                QStringLiteral("u"), QStringLiteral("dbpass"), QStringLiteral("merkez_db"),
                QStringLiteral("magaza"));
            if (shop != 1 || !accounts_->add_user(shop, ADMIN, QStringLiteral("Ayşe Yılmaz"),
                                                  QStringLiteral("admin"), ADMIN_PASSWORD))
                qFatal("accounts: %s", qPrintable(accounts_->last_error()));
        }
        return *accounts_;
    }

    std::unique_ptr<VendorProcess> accounts_;

private slots:
    void init() { set_transport(TestTls::instance().ca_file(), false); }

    void clients_trust_the_given_authority();
    void untrusted_connections_are_refused_data();
    void untrusted_connections_are_refused();
    void plain_http_to_the_https_port_gets_no_answer();
    void plain_http_is_used_only_when_allowed();
};

void TstVendorTls::clients_trust_the_given_authority() {
    auto v = VendorProcess::started_copy(accounts());
    QVERIFY(v->base_url().startsWith(QStringLiteral("https://127.0.0.1:")));
    set_transport(TestTls::instance().ca_file(), false);

    const LoginResult login = LoginClient(v->base_url()).login(ADMIN, ADMIN_PASSWORD);
    QVERIFY2(login.success, qPrintable(login.message));
    QCOMPARE(login.data.value(QStringLiteral("shop_name")).toString(),
             QStringLiteral("Merkez Kuyumculuk"));

    const FetchedRates rates = LiveRateService(v->base_url()).fetch_rates();
    QVERIFY(rates.has_value());
    QVERIFY(!rates->isEmpty());

    const StaffResult staff =
        StaffClient(StaffCredentials{ADMIN, ADMIN_PASSWORD}, v->base_url()).list_staff();
    QCOMPARE(staff.outcome, StaffOutcome::Ok);

    // The host may also be named: the certificate holds localhost besides 127.0.0.1.
    QString by_name = v->base_url();
    by_name.replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
    QVERIFY(LiveRateService(by_name).fetch_rates().has_value());
}

void TstVendorTls::untrusted_connections_are_refused_data() {
    QTest::addColumn<QString>("ca_file");
    QTest::addColumn<bool>("other_host_certificate");
    QTest::addColumn<bool>("plain_server");
    QTest::addColumn<QString>("message_start");
    const TestTls& tls = TestTls::instance();
    const QString certificate = QStringLiteral("Sunucunun sertifikası doğrulanamadı: ");
    // Same subject name as the right one, another key: the name alone earns no trust.
    QTest::newRow("foreign authority") << tls.foreign_ca_file() << false << false << certificate;
    QTest::newRow("certificate of another host") << tls.ca_file() << true << false << certificate;
    QTest::newRow("authority file missing")
        << tls.ca_file() + QStringLiteral(".missing") << false << false
        << QStringLiteral("Sertifika dosyası okunamadı: ");
    QTest::newRow("plain http without the setting")
        << tls.ca_file() << false << true
        << QStringLiteral("Şifresiz bağlantıya izin verilmiyor: ");
}

void TstVendorTls::untrusted_connections_are_refused() {
    QFETCH(QString, ca_file);
    QFETCH(bool, other_host_certificate);
    QFETCH(bool, plain_server);
    QFETCH(QString, message_start);
    const TestTls& tls = TestTls::instance();
    QStringList args;
    if (other_host_certificate)
        args << QStringLiteral("--tls-cert") << tls.other_host_cert() << QStringLiteral("--tls-key")
             << tls.other_host_key();
    auto v = VendorProcess::started_copy(accounts(), args, plain_server);
    set_transport(ca_file, false);

    const LoginResult login = LoginClient(v->base_url()).login(ADMIN, ADMIN_PASSWORD);
    QVERIFY(!login.success);
    QVERIFY2(login.message.startsWith(message_start), qPrintable(login.message));
    // Not a mere "cannot reach": the offline mode is not offered.
    QVERIFY(!login.data.value(QStringLiteral("offline_mode_available")).toBool());

    testsupport::StdoutCapture capture;
    QVERIFY(!LiveRateService(v->base_url()).fetch_rates().has_value());
    const QString line = testsupport::program_output(capture);
    QVERIFY2(line.contains(message_start), qPrintable(line));

    const StaffResult staff =
        StaffClient(StaffCredentials{ADMIN, ADMIN_PASSWORD}, v->base_url()).list_staff();
    QCOMPARE(staff.outcome, StaffOutcome::Failed);
    QVERIFY2(staff.message.startsWith(message_start), qPrintable(staff.message));

    // No request (and so no password) reached the server.
    QVERIFY(v->fence());
    QVERIFY2(!v->output().contains(QStringLiteral("/api/api_")), qPrintable(v->output()));
}

void TstVendorTls::plain_http_to_the_https_port_gets_no_answer() {
    auto v = VendorProcess::started_copy(accounts());
    QTcpSocket socket;
    QByteArray received;
    connect(&socket, &QTcpSocket::readyRead, &socket, [&] { received += socket.readAll(); });
    socket.connectToHost(QHostAddress::LocalHost, v->port());
    QVERIFY(socket.waitForConnected(WAIT_MS));
    socket.write("GET /api/api_rates.php HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QAbstractSocket::UnconnectedState, WAIT_MS);
    QVERIFY2(!received.contains("HTTP/1."), received.constData());
    QVERIFY(!received.contains("alis"));

    // The program's client, even when plain http is allowed, gets no rates either.
    set_transport(TestTls::instance().ca_file(), true);
    QString plain = v->base_url();
    plain.replace(QStringLiteral("https://"), QStringLiteral("http://"));
    testsupport::StdoutCapture capture;
    QVERIFY(!LiveRateService(plain).fetch_rates().has_value());

    // And the server goes on serving HTTPS.
    QVERIFY(LiveRateService(v->base_url()).fetch_rates().has_value());
}

void TstVendorTls::plain_http_is_used_only_when_allowed() {
    auto v = VendorProcess::started_copy(accounts(), {}, true);
    QVERIFY(v->base_url().startsWith(QStringLiteral("http://")));
    set_transport(QString(), true);
    const LoginResult login = LoginClient(v->base_url()).login(ADMIN, ADMIN_PASSWORD);
    QVERIFY2(login.success, qPrintable(login.message));
    QVERIFY(LiveRateService(v->base_url()).fetch_rates().has_value());
}

QTEST_GUILESS_MAIN(TstVendorTls)
#include "tst_vendor_tls.moc"
