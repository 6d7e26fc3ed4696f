#include "closed_port.h"
#include "database/db_connection.h"
#include "scripted_http_server.h"
#include "services/login_client.h"
#include "test_support.h"
#include "ui/custom_message_box.h"
#include "ui/login_window.h"
#include "ui/theme.h"
#include "vendor_process.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <optional>

namespace {

struct ShownBox {
    QString title;
    QString message;
    CustomMessageBox::Kind icon_type{};
    QStringList buttons;
};

constexpr CustomMessageBox::Kind WARNING = CustomMessageBox::Kind::Warning;
constexpr CustomMessageBox::Kind QUESTION = CustomMessageBox::Kind::Question;
constexpr CustomMessageBox::Kind ERROR_KIND = CustomMessageBox::Kind::Error;

} // namespace

class TestLogin : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void empty_fields_warn_and_send_nothing_data();
    void empty_fields_warn_and_send_nothing();
    void failure_boxes_data();
    void failure_boxes();
    void refused_by_the_stand_in();
    void server_status_from_the_stand_in();
    void online_login_opens_database_and_sets_shop();
    void answer_without_optional_fields_uses_defaults();
    void database_password_is_form_encoded_and_never_printed();
    void unusable_database_settings_show_error_and_keep_dialog();
    void offline_question_data();
    void offline_question();
    void enter_while_in_flight_sends_no_second_request();
    void silent_server_times_out_into_the_offline_question();
    void one_enter_runs_one_login();
    void eye_button_toggles_twice();
    void eye_button_sits_inside_the_field();
    void logo_is_optional();
    void forgot_password_shows_support_address();
    void close_and_escape_reject_data();
    void close_and_escape_reject();

private:
    void run_login(LoginDialog& dialog, const QString& user, const QString& pass);

    QList<ShownBox> boxes_;
    std::optional<QString> answer_;
    QTemporaryDir cwd_;
    QString old_cwd_;
};

void TestLogin::initTestCase() {
    qApp->setStyleSheet(WHITE_GOLD_THEME);
    old_cwd_ = QDir::currentPath();
}

void TestLogin::init() {
    boxes_.clear();
    answer_.reset();
    CustomMessageBox::set_answerer([this](CustomMessageBox& box) -> std::optional<QString> {
        boxes_.append({box.title(), box.message(), box.icon_type(), box.buttons()});
        if (box.icon_type() == QUESTION) return answer_;
        return box.buttons().value(0);
    });
    // The offline file lands in the working directory.
    QVERIFY(QDir::setCurrent(cwd_.path()));
    db_manager.set_shop_id(1);
}

void TestLogin::cleanup() {
    CustomMessageBox::clear_answerer();
    QDir::setCurrent(old_cwd_);
}

void TestLogin::run_login(LoginDialog& dialog, const QString& user, const QString& pass) {
    dialog.txt_username()->setText(user);
    dialog.txt_password()->setText(pass);
    QTest::mouseClick(dialog.btn_login(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.request_in_flight(), testsupport::WAIT_MS);
}

void TestLogin::empty_fields_warn_and_send_nothing_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("pass");
    QTest::newRow("both empty") << ""
                                << "";
    QTest::newRow("no password") << "ali"
                                 << "";
    QTest::newRow("no user") << ""
                             << "secret";
    QTest::newRow("blank password") << "ali"
                                    << "   ";
    QTest::newRow("blank user") << " \t "
                                << "secret";
}

void TestLogin::empty_fields_warn_and_send_nothing() {
    QFETCH(QString, user);
    QFETCH(QString, pass);
    ScriptedHttpServer server;
    server.respond(200, R"({"success": true})");
    LoginDialog dialog(nullptr, server.base_url());
    dialog.show();
    run_login(dialog, user, pass);
    QCOMPARE(boxes_.size(), 1);
    QCOMPARE(boxes_[0].title, QStringLiteral("Uyarı"));
    QCOMPARE(boxes_[0].message, QStringLiteral("Lütfen kullanıcı adı ve şifre giriniz."));
    QCOMPARE(boxes_[0].icon_type, WARNING);
    QVERIFY(dialog.btn_login()->isEnabled());
    QCOMPARE(dialog.btn_login()->text(), QStringLiteral("Giriş Yap"));
    // A request keeps request_in_flight() true until the server has seen it and answered, so
    // the server's list is complete once the flag is down.
    QVERIFY(!dialog.request_in_flight());
    QVERIFY(server.requests().isEmpty());
    QVERIFY(dialog.isVisible());
}

void TestLogin::failure_boxes_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected"); // exact text, or prefix ending in "…"
    QTest::newRow("refused without message")
        << 200 << QByteArray(R"({"success": false})") << "Bilinmeyen hata.";
    QTest::newRow("refused with message")
        << 200 << QByteArray(R"({"success": 0, "message": "Hesap kilitli."})") << "Hesap kilitli.";
    QTest::newRow("success null") << 200 << QByteArray(R"({"success": null})")
                                  << "Bilinmeyen hata.";
    QTest::newRow("success empty text")
        << 200 << QByteArray(R"({"success": "", "message": "Yok"})") << "Yok";
    QTest::newRow("status 500") << 500 << QByteArray(R"({"success": true})")
                                << "Sunucu hatası: 500";
    QTest::newRow("status 404") << 404 << QByteArray("not found") << "Sunucu hatası: 404";
    QTest::newRow("body not JSON")
        << 200 << QByteArray("<html>oops</html>") << "Sunucudan geçersiz yanıt döndü.";
    QTest::newRow("JSON array") << 200 << QByteArray("[1, 2]") << "Beklenmeyen hata: …";
}

void TestLogin::failure_boxes() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    ScriptedHttpServer server;
    server.respond(status, body);
    LoginDialog dialog(nullptr, server.base_url());
    QSignalSpy success(&dialog, &LoginDialog::login_success);
    dialog.show();
    run_login(dialog, QStringLiteral("  ali  "), QStringLiteral("  gizli  "));

    QCOMPARE(boxes_.size(), 1);
    QCOMPARE(boxes_[0].title, QStringLiteral("Giriş Başarısız"));
    QCOMPARE(boxes_[0].icon_type, WARNING);
    if (expected.endsWith(QChar(0x2026)))
        QVERIFY2(boxes_[0].message.startsWith(expected.chopped(1)), qPrintable(boxes_[0].message));
    else
        QCOMPARE(boxes_[0].message, expected);

    // Trimmed values went out as JSON.
    QCOMPARE(server.requests().size(), 1);
    const auto request = server.requests().first();
    QCOMPARE(request.method, QByteArray("POST"));
    QVERIFY(request.target.endsWith("/api/api_login.php"));
    QVERIFY(request.headers.value("content-type").startsWith("application/json"));
    const QJsonObject sent = QJsonDocument::fromJson(request.body).object();
    QCOMPARE(sent.value("username").toString(), QStringLiteral("ali"));
    QCOMPARE(sent.value("password").toString(), QStringLiteral("gizli"));

    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(success.count(), 0);
    QVERIFY(dialog.user_data().empty());
    QVERIFY(dialog.btn_login()->isEnabled());
    QCOMPARE(dialog.txt_username()->text(), QStringLiteral("  ali  "));
    QCOMPARE(dialog.txt_password()->text(), QStringLiteral("  gizli  "));
}

void TestLogin::refused_by_the_stand_in() {
    testsupport::VendorProcess vendor;
    const int shop = vendor.add_shop(QStringLiteral("Merkez"), QStringLiteral("127.0.0.1"), 3306,
                                     QStringLiteral("u"), QStringLiteral("dbpw"),
                                     QStringLiteral("jewelry_db"), QStringLiteral("merkez"));
    QVERIFY2(shop > 0, qPrintable(vendor.last_error()));
    QVERIFY(vendor.add_user(shop, QStringLiteral("merkez.admin"), QStringLiteral("Ali"),
                            QStringLiteral("admin"), QStringLiteral("dogru-sifre")));
    QVERIFY2(vendor.start(), qPrintable(vendor.last_error()));
    LoginDialog dialog(nullptr, vendor.base_url());
    dialog.show();
    run_login(dialog, QStringLiteral("merkez.admin"), QStringLiteral("yanlis-sifre"));
    QCOMPARE(boxes_.size(), 1);
    QCOMPARE(boxes_[0].title, QStringLiteral("Giriş Başarısız"));
    QCOMPARE(boxes_[0].message, QStringLiteral("Kullanıcı adı veya şifre hatalı."));
    QVERIFY(dialog.isVisible());
}

void TestLogin::server_status_from_the_stand_in() {
    testsupport::VendorProcess vendor;
    QVERIFY2(vendor.start({QStringLiteral("--status"), QStringLiteral("503")}),
             qPrintable(vendor.last_error()));
    LoginDialog dialog(nullptr, vendor.base_url());
    dialog.show();
    run_login(dialog, QStringLiteral("x"), QStringLiteral("y"));
    QCOMPARE(boxes_.size(), 1);
    QCOMPARE(boxes_[0].message, QStringLiteral("Sunucu hatası: 503"));
}

void TestLogin::online_login_opens_database_and_sets_shop() {
    testsupport::VendorProcess vendor;
    vendor.add_shop(QStringLiteral("Birinci"), QStringLiteral("10.0.0.1"), 3306,
                    QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("a"),
                    QStringLiteral("bir"));
    const int shop = vendor.add_shop(QStringLiteral("Kuyumcu İkinci"), QStringLiteral("127.0.0.1"),
                                     3307, QStringLiteral("kuyum"), QStringLiteral("db şifre@1"),
                                     QStringLiteral("shopdb"), QStringLiteral("iki"));
    QVERIFY2(shop > 1, qPrintable(vendor.last_error()));
    const QString password = QStringLiteral("Admin-Parola-77");
    QVERIFY(vendor.add_user(shop, QStringLiteral("iki.admin"), QStringLiteral("Ayşe Yılmaz"),
                            QStringLiteral("admin"), password));
    QVERIFY2(vendor.start(), qPrintable(vendor.last_error()));

    testsupport::StdoutCapture capture;
    LoginDialog dialog(nullptr, vendor.base_url());
    QSignalSpy success(&dialog, &LoginDialog::login_success);
    dialog.show();
    run_login(dialog, QStringLiteral(" iki.admin "), QStringLiteral(" ") + password);
    QTRY_COMPARE_WITH_TIMEOUT(dialog.result(), int(QDialog::Accepted), testsupport::WAIT_MS);
    QVERIFY(boxes_.isEmpty());
    QCOMPARE(success.count(), 1);

    const UserInfo info = dialog.user_data();
    QCOMPARE(success.first().first().value<UserInfo>(), info);
    QCOMPARE(info.username, QStringLiteral("iki.admin"));
    QCOMPARE(info.role, QStringLiteral("admin"));
    QCOMPARE(info.full_name, QStringLiteral("Ayşe Yılmaz"));
    QCOMPARE(info.shop_id, shop);
    QCOMPARE(info.shop_name, QStringLiteral("Kuyumcu İkinci"));
    // The record the pages see has no password; the staff page's credentials hold it.
    QCOMPARE(dialog.credentials(), (StaffCredentials{QStringLiteral("iki.admin"), password}));
    QCOMPARE(db_manager.current_shop_id(), shop);
    QCOMPARE(db_manager.url(),
             QStringLiteral("mysql://kuyum:db+%C5%9Fifre%401@127.0.0.1:3307/shopdb"));

    const QString out = testsupport::program_output(capture);
    QVERIFY2(!out.contains(password), qPrintable(out));
    QVERIFY2(!out.contains(QStringLiteral("db şifre@1")) && !out.contains("db+%C5%9Fifre%401"),
             qPrintable(out));
    QVERIFY(!vendor.output().contains(password));
}

void TestLogin::answer_without_optional_fields_uses_defaults() {
    ScriptedHttpServer server;
    server.respond(200, R"({"success": true, "user": {"username": "başkası", "role": "staff"}})");
    LoginDialog dialog(nullptr, server.base_url());
    dialog.show();
    db_manager.set_shop_id(1);
    run_login(dialog, QStringLiteral("kasa1"), QStringLiteral("pw"));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(db_manager.url(), QStringLiteral("mysql://:@localhost:3306/jewelry_db"));
    QCOMPARE(db_manager.current_shop_id(), 1);
    const UserInfo info = dialog.user_data();
    QCOMPARE(info.username, QStringLiteral("kasa1"));
    QCOMPARE(info.role, QStringLiteral("staff"));
    QCOMPARE(info.shop_name, QStringLiteral("Velmora Kuyumculuk"));
    QCOMPARE(info.shop_id, 1);
    QCOMPARE(dialog.credentials(),
             (StaffCredentials{QStringLiteral("kasa1"), QStringLiteral("pw")}));
}

void TestLogin::database_password_is_form_encoded_and_never_printed() {
    ScriptedHttpServer server;
    server.respond(200, R"({"success": true, "shop_id": 4, "shop_name": "Dört",
                           "db_config": {"user": "k ul", "pass": "p w@x/ş", "host": "db.local",
                                         "port": "3310", "name": "dortdb"}})");
    testsupport::StdoutCapture capture;
    LoginDialog dialog(nullptr, server.base_url());
    dialog.show();
    run_login(dialog, QStringLiteral("u"), QStringLiteral("kullanici-sifresi"));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(db_manager.url(),
             QStringLiteral("mysql://k+ul:p+w%40x%2F%C5%9F@db.local:3310/dortdb"));
    QCOMPARE(db_manager.current_shop_id(), 4);
    const QString out = testsupport::program_output(capture);
    for (const QString& secret : {QStringLiteral("p w@x/ş"), QStringLiteral("p+w%40x%2F%C5%9F"),
                                  QStringLiteral("kullanici-sifresi")})
        QVERIFY2(!out.contains(secret), qPrintable(out));
}

void TestLogin::unusable_database_settings_show_error_and_keep_dialog() {
    ScriptedHttpServer server;
    server.respond(200, R"({"success": true, "shop_id": 9, "db_config": {"port": "üç bin"}})");
    db_manager.set_shop_id(1);
    LoginDialog dialog(nullptr, server.base_url());
    QSignalSpy success(&dialog, &LoginDialog::login_success);
    dialog.show();
    run_login(dialog, QStringLiteral("ali"), QStringLiteral("pw"));
    QCOMPARE(boxes_.size(), 1);
    QCOMPARE(boxes_[0].title, QStringLiteral("Hata"));
    QCOMPARE(boxes_[0].icon_type, ERROR_KIND);
    QVERIFY2(boxes_[0].message.startsWith(QStringLiteral("Veritabanı bağlantısı kurulamadı:\n")),
             qPrintable(boxes_[0].message));
    QVERIFY(boxes_[0].message.size() >
            QStringLiteral("Veritabanı bağlantısı kurulamadı:\n").size());
    QVERIFY(dialog.isVisible());
    QCOMPARE(success.count(), 0);
    QVERIFY(dialog.user_data().empty());
    QCOMPARE(db_manager.current_shop_id(), 1);
    QCOMPARE(dialog.txt_username()->text(), QStringLiteral("ali"));
    QVERIFY(dialog.btn_login()->isEnabled());
}

void TestLogin::offline_question_data() {
    QTest::addColumn<std::optional<QString>>("answer");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("Evet") << std::optional<QString>(QStringLiteral("Evet")) << true;
    QTest::newRow("Hayır") << std::optional<QString>(QStringLiteral("Hayır")) << false;
    QTest::newRow("closed") << std::optional<QString>() << false;
}

void TestLogin::offline_question() {
    QFETCH(std::optional<QString>, answer);
    QFETCH(bool, accepted);
    answer_ = answer;
    const QString before = db_manager.is_open() ? db_manager.url() : QString();

    testsupport::StdoutCapture capture;
    LoginDialog dialog(nullptr, testsupport::dead_base_url());
    QSignalSpy success(&dialog, &LoginDialog::login_success);
    dialog.show();
    run_login(dialog, QStringLiteral("ali"), QStringLiteral("gizli-parola"));

    QCOMPARE(boxes_.size(), 1);
    QCOMPARE(boxes_[0].title, QStringLiteral("Bağlantı Hatası"));
    QCOMPARE(boxes_[0].icon_type, QUESTION);
    QCOMPARE(boxes_[0].buttons, (QStringList{"Evet", "Hayır"}));
    const QString prefix =
        QStringLiteral("Sunucuya erişilemedi.\n\nDemo/Çevrimdışı modda devam etmek ister "
                       "misiniz?\nHata: ");
    QVERIFY2(boxes_[0].message.startsWith(prefix), qPrintable(boxes_[0].message));
    QVERIFY(boxes_[0].message.size() > prefix.size()); // the transport error's own text

    if (accepted) {
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(success.count(), 1);
        const UserInfo info = dialog.user_data();
        QCOMPARE(info.username, QStringLiteral("offline_user"));
        QCOMPARE(info.role, QStringLiteral("admin"));
        QCOMPARE(info.shop_id, 1);
        QCOMPARE(dialog.credentials(),
                 (StaffCredentials{QStringLiteral("offline_user"),
                                   QString::fromUtf8(VELMORA_OFFLINE_PLACEHOLDER_PASSWORD)}));
        QCOMPARE(db_manager.url(), QStringLiteral("sqlite:///jewelry_system.db"));
        QCOMPARE(db_manager.current_shop_id(), 1);
        QVERIFY(!testsupport::program_output(capture).contains(
            QString::fromUtf8(VELMORA_OFFLINE_PLACEHOLDER_PASSWORD)));
    } else {
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(success.count(), 0);
        QVERIFY(dialog.user_data().empty());
        QCOMPARE(db_manager.is_open() ? db_manager.url() : QString(), before);
        QVERIFY(dialog.btn_login()->isEnabled());
    }
    QVERIFY(!testsupport::program_output(capture).contains(QStringLiteral("gizli-parola")));
    // Opening the database makes no file; the table creation does, later.
    QVERIFY(!QFile::exists(QDir(cwd_.path()).filePath(QStringLiteral("jewelry_system.db"))));
}

void TestLogin::enter_while_in_flight_sends_no_second_request() {
    ScriptedHttpServer server;
    server.respond(200, R"({"success": false, "message": "Hayır."})");
    server.set_mode(ScriptedHttpServer::Mode::Hold);
    LoginDialog dialog(nullptr, server.base_url());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.txt_username()->setText(QStringLiteral("ali"));
    dialog.txt_password()->setText(QStringLiteral("pw"));
    dialog.txt_password()->setFocus();
    QTest::keyClick(dialog.txt_password(), Qt::Key_Return);
    QVERIFY(dialog.request_in_flight());
    QCOMPARE(dialog.btn_login()->text(), QStringLiteral("Giriş Yapılıyor..."));
    QVERIFY(!dialog.btn_login()->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 1, testsupport::WAIT_MS);

    // The answer is held back, so the first request is certainly still out.
    QTest::keyClick(dialog.txt_password(), Qt::Key_Return);
    QTest::keyClick(dialog.txt_username(), Qt::Key_Enter);
    dialog.handle_login();
    // Fields stay editable during the request.
    QVERIFY(dialog.txt_username()->isEnabled() && !dialog.txt_username()->isReadOnly());
    QVERIFY(boxes_.isEmpty());
    server.release();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.request_in_flight(), testsupport::WAIT_MS);
    QCoreApplication::sendPostedEvents(); // anything the presses queued has run now
    QVERIFY(!dialog.request_in_flight());
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(boxes_.size(), 1);
    QCOMPARE(boxes_[0].message, QStringLiteral("Hayır."));
}

void TestLogin::silent_server_times_out_into_the_offline_question() {
    ScriptedHttpServer server;
    server.set_mode(ScriptedHttpServer::Mode::Silent);
    LoginDialog dialog(nullptr, server.base_url());
    dialog.set_request_timeout_ms(1000);
    dialog.show();
    answer_ = QStringLiteral("Hayır");
    run_login(dialog, QStringLiteral("ali"), QStringLiteral("pw"));
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(boxes_.size(), 1);
    QCOMPARE(boxes_[0].title, QStringLiteral("Bağlantı Hatası"));
    QCOMPARE(boxes_[0].icon_type, QUESTION);
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.btn_login()->isEnabled());
}

void TestLogin::one_enter_runs_one_login() {
    ScriptedHttpServer server;
    server.respond(200, R"({"success": false, "message": "Hayır."})");
    LoginDialog dialog(nullptr, server.base_url());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.txt_username()->setFocus();
    QTest::keyClick(dialog.txt_username(), Qt::Key_Return); // empty fields
    QCOMPARE(boxes_.size(), 1);

    dialog.txt_username()->setText(QStringLiteral("ali"));
    dialog.txt_password()->setText(QStringLiteral("pw"));
    QTest::keyClick(dialog.txt_username(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.request_in_flight(), testsupport::WAIT_MS);
    QCoreApplication::sendPostedEvents(); // a second, queued login would have started now
    QVERIFY(!dialog.request_in_flight());
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(boxes_.size(), 2);
    QCOMPARE(boxes_[1].message, QStringLiteral("Hayır."));
}

void TestLogin::eye_button_toggles_twice() {
    LoginDialog dialog(nullptr, testsupport::dead_base_url());
    dialog.show();
    const QImage open = LoginDialog::create_eye_pixmap(true, QColor("#D4AF37")).toImage();
    const QImage closed = LoginDialog::create_eye_pixmap(false, QColor("#D4AF37")).toImage();
    QVERIFY(open != closed);
    // The open eye has its pupil, the closed one its stroke across.
    QVERIFY(open.pixelColor(20, 20).alpha() > 200);
    QVERIFY(closed.pixelColor(20, 20).alpha() > 200);
    QCOMPARE(open.pixelColor(30, 10).alpha(), 0);
    QVERIFY(closed.pixelColor(30, 10).alpha() > 100);
    QVERIFY(open.pixelColor(22, 22).alpha() > 200);
    QCOMPARE(closed.pixelColor(22, 22).alpha(), 0);

    auto icon_image = [&] {
        return dialog.btn_eye()
            ->icon()
            .pixmap(QSize(40, 40))
            .toImage()
            .convertToFormat(open.format());
    };
    QCOMPARE(dialog.txt_password()->echoMode(), QLineEdit::Password);
    QCOMPARE(icon_image(), closed);
    QVERIFY(!dialog.btn_eye()->autoDefault() && !dialog.btn_eye()->isDefault());
    QVERIFY(dialog.btn_login()->isDefault());

    QTest::mouseClick(dialog.btn_eye(), Qt::LeftButton);
    QCOMPARE(dialog.txt_password()->echoMode(), QLineEdit::Normal);
    QCOMPARE(icon_image(), open);
    QTest::mouseClick(dialog.btn_eye(), Qt::LeftButton);
    QCOMPARE(dialog.txt_password()->echoMode(), QLineEdit::Password);
    QCOMPARE(icon_image(), closed);
}

void TestLogin::eye_button_sits_inside_the_field() {
    LoginDialog dialog(nullptr, testsupport::dead_base_url());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QLineEdit* field = dialog.txt_password();
    QCOMPARE(dialog.btn_eye()->parentWidget(), field);
    auto check = [&] {
        QCOMPARE(dialog.btn_eye()->pos(),
                 QPoint(field->width() - 30 - 5, (field->height() - 30) / 2));
    };
    check();
    field->resize(field->width() - 37, field->height() + 7);
    check();
    QCOMPARE(dialog.size(), QSize(400, 580));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Velmora - Giriş Yap"));
}

void TestLogin::logo_is_optional() {
    {
        LoginDialog dialog(nullptr, testsupport::dead_base_url());
        QVERIFY(dialog.logo_label()->pixmap().isNull());
        auto* brand = dialog.findChild<QLabel*>(QStringLiteral("brandLabel"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The brand label is the first thing in the card.
        QVERIFY(brand->y() < 60);
    }
    QVERIFY(QFile::copy(QFINDTESTDATA("../assets/velmora_logo_final.png"),
                        QDir(cwd_.path()).filePath(QStringLiteral("velmora_logo_final.png"))));
    LoginDialog dialog(nullptr, testsupport::dead_base_url());
    const QPixmap logo = dialog.logo_label()->pixmap();
    QVERIFY(!logo.isNull());
    // Fitted into 130 × 130 with the file's aspect ratio kept.
    const QSize file_size = QPixmap(QFINDTESTDATA("../assets/velmora_logo_final.png")).size();
    QCOMPARE(logo.size(), file_size.scaled(130, 130, Qt::KeepAspectRatio));
    QFile::remove(QDir(cwd_.path()).filePath(QStringLiteral("velmora_logo_final.png")));
}

void TestLogin::forgot_password_shows_support_address() {
    ScriptedHttpServer server;
    LoginDialog dialog(nullptr, server.base_url());
    dialog.show();
    QTest::mouseClick(dialog.btn_forgot(), Qt::LeftButton);
    QCOMPARE(boxes_.size(), 1);
    QCOMPARE(boxes_[0].title, QStringLiteral("Bilgi"));
    QCOMPARE(boxes_[0].icon_type, CustomMessageBox::Kind::Information);
    QCOMPARE(boxes_[0].message,
             QStringLiteral("Şifre sıfırlama talebi için lütfen sistem yöneticinizle veya\ndestek "
                            "ekibiyle iletişime geçiniz.\n\nDestek: ") +
                 QString::fromUtf8(VELMORA_SUPPORT_EMAIL));
    QVERIFY(dialog.isVisible());
    QVERIFY(server.requests().isEmpty());
}

void TestLogin::close_and_escape_reject_data() {
    QTest::addColumn<bool>("escape");
    QTest::newRow("Kapat") << false;
    QTest::newRow("Escape") << true;
}

void TestLogin::close_and_escape_reject() {
    QFETCH(bool, escape);
    LoginDialog dialog(nullptr, testsupport::dead_base_url());
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    if (escape)
        QTest::keyClick(&dialog, Qt::Key_Escape);
    else
        QTest::mouseClick(dialog.btn_close(), Qt::LeftButton);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!dialog.isVisible());
    QVERIFY(boxes_.isEmpty());
}

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
