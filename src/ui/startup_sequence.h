#pragma once

#include "models/staff_credentials.h"
#include "models/user_info.h"
#include "velmora_settings.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class LiveRateService;
class LoginDialog;
class MainWindow;
class QTimer;
class QWidget;
class VelmoraSplash;

// The way from program start to the main window: first splash, login, second splash while
// the first rates are awaited, table creation, main window.
class StartupSequence : public QObject {
    Q_OBJECT
public:
    enum class State { Idle, FirstSplash, Login, WaitingForRates, Opening, Running, Failed, Ended };
    Q_ENUM(State)

    struct Settings {
        QString api_base_url = QString::fromUtf8(VELMORA_API_BASE_URL);
        // Where the login goes when it is not the same service (empty: api_base_url).
        QString login_base_url;
        int startup_splash_speed_ms = 30;
        int loading_splash_speed_ms = 50;
        int poll_interval_ms = 1000;
        int show_delay_ms = 100;
    };

    // Runs the login dialog modally and returns its result code.
    using LoginRunner = std::function<int(LoginDialog& dialog)>;
    // Ends the program with the given exit code.
    using ExitHandler = std::function<void(int code)>;

    explicit StartupSequence(QObject* parent = nullptr);
    explicit StartupSequence(Settings settings, QObject* parent = nullptr);
    ~StartupSequence() override;

    // Points Qt at the "platforms" folder of the installed package's resource folder, when
    // it has one. Call first in main: the GUI application loads its platform plug-in as it is
    // created, so this must run before; a short-lived core application tells the program's
    // folder, portably.
    static void configure_platform_plugins(int& argc, char** argv);
    // That folder; empty for a development tree or a package without one. Needs an
    // application object.
    static QString platform_plugin_dir();

    // Sets the theme on the application and starts the first splash.
    void start();

    void show_login_flow();
    // The credentials go to the staff page of the main window and are not kept here.
    void start_main_application(const UserInfo& user_info,
                                const StaffCredentials& credentials = {});
    void check_data_ready();
    void show_and_close_splash();

    State state() const { return state_; }
    const UserInfo& user_info() const { return user_info_; }
    // The top-level windows kept for the whole run: the second splash and the main window.
    const QList<QWidget*>& windows() const { return windows_; }
    VelmoraSplash* startup_splash() const { return startup_splash_.get(); }
    VelmoraSplash* loading_splash() const { return loading_splash_; }
    MainWindow* main_window() const { return main_window_; }
    QTimer* check_timer() const { return check_timer_; }

    void set_login_runner(LoginRunner runner) { login_runner_ = std::move(runner); }
    void set_exit_handler(ExitHandler handler) { exit_handler_ = std::move(handler); }

signals:
    void state_changed(StartupSequence::State state);

private:
    void set_state(State state);
    // Tells the user why the program cannot go on, and ends it.
    void fail_opening(const QString& explanation);

    Settings settings_;
    State state_ = State::Idle;
    UserInfo user_info_;
    StaffCredentials credentials_; // until the main window has them
    std::unique_ptr<VelmoraSplash> startup_splash_;
    std::unique_ptr<LiveRateService> rate_service_;
    QTimer* check_timer_ = nullptr;
    VelmoraSplash* loading_splash_ = nullptr;
    MainWindow* main_window_ = nullptr;
    QList<QWidget*> windows_;
    LoginRunner login_runner_;
    ExitHandler exit_handler_;
};
