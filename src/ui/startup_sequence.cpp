/*
 * Drives the program from its first splash to the main window as a chain of states. The first
 * splash's finished signal leads to show_login_flow, and an accepted login to
 * start_main_application, which polls for rates with a timer. The first non-empty rates make
 * check_data_ready stop the timer, initialise the database, build the main window and schedule
 * show_and_close_splash. configure_platform_plugins stands apart and must run before the GUI
 * application exists. A login that is not accepted ends with exit code 0, a failed opening with 1.
 */
#include "ui/startup_sequence.h"

#include "database/database_error.h"
#include "database/database_error_text.h"
#include "database/db_url.h"
#include "database/init_db.h"
#include "models/console.h"
#include "services/devices/workstation_settings.h"
#include "services/rate_service.h"
#include "ui/custom_message_box.h"
#include "ui/login_window.h"
#include "ui/main_window.h"
#include "ui/resource_path.h"
#include "ui/splash_screen.h"
#include "ui/theme.h"
#include "ui/translations.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QSettings>
#include <QTimer>

#include <exception>

namespace {

// The workstation's transport security for the shop's database: the CA that signed the
// database server's certificate (VELMORA_CA_FILE, else the setting "tls/ca_file"; else the
// system's CAs) and, only when set explicitly, plain MySQL ("tls/plain_mysql").
DbUrl::TlsDefaults workstation_tls() {
    const std::unique_ptr<QSettings> settings = workstation_settings();
    DbUrl::TlsDefaults tls;
    // The stored setting is the default argument, so it counts only while the variable is not
    // defined.
    tls.ca_file = qEnvironmentVariable("VELMORA_CA_FILE",
                                       settings->value(QStringLiteral("tls/ca_file")).toString());
    tls.plain = settings->value(QStringLiteral("tls/plain_mysql"), false).toBool();
    return tls;
}

} // namespace

StartupSequence::StartupSequence(QObject* parent) : StartupSequence(Settings(), parent) {}

StartupSequence::StartupSequence(Settings settings, QObject* parent)
    : QObject(parent), settings_(std::move(settings)) {
    // Done on construction, so the defaults are in place before any later step reaches the
    // database.
    DbUrl::set_tls_defaults(workstation_tls());
    // Both default handlers can be replaced through their setters, which lets a caller run the
    // sequence without a modal dialog or a real exit.
    login_runner_ = [](LoginDialog& dialog) { return dialog.exec(); };
    exit_handler_ = [](int code) { QCoreApplication::exit(code); };
}

// The second splash and the main window have no parent, so they are deleted here; the first splash
// belongs to its unique_ptr.
StartupSequence::~StartupSequence() {
    for (QWidget* window : windows_)
        delete window;
}

void StartupSequence::configure_platform_plugins(int& argc, char** argv) {
    QString platforms;
    {
        // The inner block destroys this object before the caller creates the GUI application,
        // since Qt allows only one application object at a time.
        const QCoreApplication locate(argc, argv);
        platforms = platform_plugin_dir();
    }
    if (!platforms.isEmpty())
        qputenv("QT_QPA_PLATFORM_PLUGIN_PATH", QDir::toNativeSeparators(platforms).toLocal8Bit());
}

QString StartupSequence::platform_plugin_dir() {
    const QString package = installed_package_dir();
    if (package.isEmpty()) return {};
    const QString platforms = QDir(package).filePath(QStringLiteral("platforms"));
    return QFileInfo(platforms).isDir() ? platforms : QString();
}

void StartupSequence::set_state(State state) {
    // Stored before the signal, so a slot that calls state() sees the new value.
    state_ = state;
    emit state_changed(state);
}

void StartupSequence::start() {
    // Once per process: a second start (tests) must not stack translators.
    static const bool turkish = translations::install_turkish();
    Q_UNUSED(turkish);
    qApp->setStyleSheet(WHITE_GOLD_THEME);
    // Between two windows there is a moment with none visible; only the main window's
    // closing may end the program.
    QApplication::setQuitOnLastWindowClosed(false);

    startup_splash_ = std::make_unique<VelmoraSplash>();
    // Connected before the count starts, so that its end cannot be missed.
    connect(startup_splash_.get(), &VelmoraSplash::finished, this,
            &StartupSequence::show_login_flow);
    set_state(State::FirstSplash);
    startup_splash_->start_loading(settings_.startup_splash_speed_ms, true);
}

void StartupSequence::show_login_flow() {
    QApplication::setQuitOnLastWindowClosed(false);
    if (startup_splash_) startup_splash_->close();

    UserInfo accepted;
    StaffCredentials credentials;
    {
        // An empty login address falls back to api_base_url. The enclosing block destroys the
        // dialog before the main application starts, which is why the user and credentials are
        // copied out of it.
        LoginDialog dialog(nullptr, settings_.login_base_url.isEmpty() ? settings_.api_base_url
                                                                       : settings_.login_base_url);
        set_state(State::Login);
        if (login_runner_(dialog) != QDialog::Accepted) {
            set_state(State::Ended);
            exit_handler_(0);
            return;
        }
        accepted = dialog.user_data();
        credentials = dialog.credentials();
    }
    console_print(QStringLiteral("Login başarılı. Ana modüle geçiliyor..."));
    start_main_application(accepted, credentials);
}

void StartupSequence::start_main_application(const UserInfo& user_info,
                                             const StaffCredentials& credentials) {
    QApplication::setQuitOnLastWindowClosed(false);
    user_info_ = user_info;
    credentials_ = credentials;

    loading_splash_ = new VelmoraSplash();
    windows_.append(loading_splash_);
    // Without auto-close this splash stays until show_and_close_splash or fail_opening closes it.
    loading_splash_->start_loading(settings_.loading_splash_speed_ms, false);
    set_state(State::WaitingForRates);

    rate_service_ = std::make_unique<LiveRateService>(settings_.api_base_url);

    check_timer_ = new QTimer(this);
    check_timer_->setInterval(settings_.poll_interval_ms);
    // A coarse timer may fire 5 % early or late; the first poll is due one second after login.
    check_timer_->setTimerType(Qt::PreciseTimer);
    connect(check_timer_, &QTimer::timeout, this, &StartupSequence::check_data_ready);
    check_timer_->start();
}

// One timer tick. Until rates arrive, a failure is only printed and the next tick tries again;
// once opening is true, a failure ends the program through fail_opening.
void StartupSequence::check_data_ready() {
    if (state_ != State::WaitingForRates) return;
    bool opening = false;
    try {
        const FetchedRates rates = rate_service_->fetch_rates();
        // No result and an empty result both mean waiting: the timer keeps running and polls again
        // after the interval, 1000 ms by default.
        if (!rates || rates->isEmpty()) {
            loading_splash_->status_label()->setText(QStringLiteral("Veriler bekleniyor..."));
            return;
        }
        console_print(QStringLiteral("Veri alındı, arayüz hazırlanıyor..."));
        // Stopped before the slow steps, so that no further tick starts a second opening.
        check_timer_->stop();
        opening = true;
        set_state(State::Opening);

        // Runs before the main window is built; if it throws, no window is created.
        schema::init_db();
        main_window_ = new MainWindow(user_info_, *rates);
        main_window_->set_staff_credentials(credentials_);
        // The main window has its copy now, so the login is not held here any longer.
        credentials_ = {};
        windows_.append(main_window_);

        // Returns to the event loop for 100 ms by default while the splash is still up. With this
        // object as context, the call is dropped if the sequence is destroyed first.
        QTimer::singleShot(settings_.show_delay_ms, Qt::PreciseTimer, this,
                           &StartupSequence::show_and_close_splash);
    } catch (const DatabaseError& e) {
        // The console gets the error's own text, the user the wording from user_message.
        console_print(QStringLiteral("Veri hatası: ") + e.text());
        if (opening) fail_opening(user_message(e));
    } catch (const std::exception& e) {
        const QString reason = QString::fromUtf8(e.what());
        console_print(QStringLiteral("Veri hatası: ") + reason);
        if (opening) fail_opening(QStringLiteral("Uygulama başlatılamadı.\n") + reason);
    } catch (...) {
        console_print(QStringLiteral("Veri hatası: bilinmeyen hata"));
        if (opening) fail_opening(QStringLiteral("Uygulama başlatılamadı.\nbilinmeyen hata"));
    }
}

void StartupSequence::fail_opening(const QString& explanation) {
    // A splash kept on top would hide the box; the run cannot go on without tables or window.
    if (loading_splash_) loading_splash_->close();
    // Set before the box, whose event loop could otherwise deliver a tick or a delayed show that
    // still finds an active state.
    set_state(State::Failed);
    CustomMessageBox::show_error(nullptr, QStringLiteral("Hata"),
                                 explanation + QStringLiteral("\n\nProgram kapatılacak."));
    exit_handler_(1);
}

void StartupSequence::show_and_close_splash() {
    if (state_ != State::Opening || !main_window_) return;
    loading_splash_->close();
    main_window_->show();
    // Switched on only after the main window is visible; done before the splash closes, it could
    // let that closing end the program.
    QApplication::setQuitOnLastWindowClosed(true);
    set_state(State::Running);
}
