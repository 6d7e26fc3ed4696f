// The login dialog when the vendor service cannot be trusted: the reason is shown in the
// failure box, and the offline mode is not offered, unlike a service that cannot be reached.
#include "database/db_connection.h"
#include "test_support.h"
#include "test_tls.h"
#include "ui/custom_message_box.h"
#include "ui/login_window.h"
#include "ui/theme.h"
#include "vendor_process.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

using testsupport::TestTls;
using testsupport::VendorProcess;

namespace {
const QString ADMIN = QStringLiteral("magaza.admin");
const QString ADMIN_PASSWORD = QStringLiteral("Gizli Şifre-1");

// Plain values copied out of a message box, so the checks can compare them once the login attempt
// is over.
struct ShownBox {
    QString title;
    QString message;
    CustomMessageBox::Kind kind{};
};
} // namespace

class TestLoginTls : public QObject {
    Q_OBJECT

private slots:
    // Runs once. The shop and its user are stored in accounts_, which is not started itself: each
    // row starts its own copy of it with its own certificate arguments.
    void initTestCase() {
        qApp->setStyleSheet(WHITE_GOLD_THEME);
        accounts_ = std::make_unique<VendorProcess>();
        const int shop =
            accounts_->add_shop(QStringLiteral("Merkez Kuyumculuk"), QStringLiteral("127.0.0.1"),
                                3306, QStringLiteral("u"), QStringLiteral("dbpass"),
                                QStringLiteral("merkez_db"), QStringLiteral("magaza"));
        // The && adds the user only when the shop got id 1; either failure prints the helper's
        // last error.
        QVERIFY2(shop == 1 && accounts_->add_user(shop, ADMIN, QStringLiteral("Ayşe Yılmaz"),
                                                  QStringLiteral("admin"), ADMIN_PASSWORD),
                 qPrintable(accounts_->last_error()));
    }
    // Runs before each data row, so boxes_ holds the boxes of that row alone.
    void init() {
        boxes_.clear();
        CustomMessageBox::set_answerer([this](CustomMessageBox& box) -> std::optional<QString> {
            boxes_.append({box.title(), box.message(), box.icon_type()});
            // A question would be the offline one: answered yes, so that offering it shows.
            return box.buttons().value(0);
        });
    }
    // Runs after each row, also a failed one. The answerer captures this object and is removed,
    // and the variable that the test unsets is put back.
    void cleanup() {
        CustomMessageBox::clear_answerer();
        qputenv("VELMORA_ALLOW_PLAIN_HTTP", "1");
    }

    void untrusted_service_is_no_offline_case_data();
    void untrusted_service_is_no_offline_case();

private:
    QList<ShownBox> boxes_;
    std::unique_ptr<VendorProcess> accounts_;
};

// Each row sets exactly one flag, so a refusal has one cause. The expected text is a prefix,
// because the detail after the colon is not compared.
void TestLoginTls::untrusted_service_is_no_offline_case_data() {
    QTest::addColumn<bool>("other_host_certificate");
    QTest::addColumn<bool>("foreign_authority");
    QTest::addColumn<bool>("plain_server");
    QTest::addColumn<QString>("message_start");
    const QString certificate = QStringLiteral("Sunucunun sertifikası doğrulanamadı: ");
    QTest::newRow("certificate of another host") << true << false << false << certificate;
    QTest::newRow("foreign authority") << false << true << false << certificate;
    QTest::newRow("plain http without the setting")
        << false << false << true << QStringLiteral("Şifresiz bağlantıya izin verilmiyor: ");
}

void TestLoginTls::untrusted_service_is_no_offline_case() {
    QFETCH(bool, other_host_certificate);
    QFETCH(bool, foreign_authority);
    QFETCH(bool, plain_server);
    QFETCH(QString, message_start);
    const TestTls& tls = TestTls::instance();
    QStringList args;
    // The other rows leave args empty.
    if (other_host_certificate)
        args << QStringLiteral("--tls-cert") << tls.other_host_cert() << QStringLiteral("--tls-key")
             << tls.other_host_key();
    auto v = VendorProcess::started_copy(*accounts_, args, plain_server);
    // The foreign authority row changes the client's side alone: the server gets no special
    // arguments, and the client is pointed at another CA file.
    qputenv("VELMORA_CA_FILE",
            QFile::encodeName(foreign_authority ? tls.foreign_ca_file() : tls.ca_file()));
    // Without this the plain server row would run with the setting that cleanup() leaves in the
    // environment.
    qunsetenv("VELMORA_ALLOW_PLAIN_HTTP");
    // The URL is read only from an open database, and an empty string stands for a closed one. The
    // same expression after the attempt shows that the failed login neither opened nor switched a
    // database.
    const bool was_open = db_manager.is_open();
    const QString before = was_open ? db_manager.url() : QString();

    LoginDialog dialog(nullptr, v->base_url());
    QSignalSpy success(&dialog, &LoginDialog::login_success);
    dialog.show();
    dialog.txt_username()->setText(ADMIN);
    dialog.txt_password()->setText(ADMIN_PASSWORD);
    QTest::mouseClick(dialog.btn_login(), Qt::LeftButton);
    // The click returns before the answer is in, so the outcome is read once no request is in
    // flight.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.request_in_flight(), testsupport::WAIT_MS);

    // An offered offline mode would appear here as a second box or as one of another kind.
    QCOMPARE(boxes_.size(), 1);
    QCOMPARE(boxes_[0].kind, CustomMessageBox::Kind::Warning);
    QCOMPARE(boxes_[0].title, QStringLiteral("Giriş Başarısız"));
    QVERIFY2(boxes_[0].message.startsWith(message_start), qPrintable(boxes_[0].message));
    QCOMPARE(success.count(), 0);
    QVERIFY(dialog.isVisible());
    // A refused login leaves no user data behind, and the dialog stays open with its button
    // enabled for another try.
    QVERIFY(dialog.user_data().empty());
    QCOMPARE(db_manager.is_open() ? db_manager.url() : QString(), before);
    QVERIFY(dialog.btn_login()->isEnabled());
}

QTEST_MAIN(TestLoginTls)
#include "tst_login_tls.moc"
