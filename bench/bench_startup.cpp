// login_to_main_window_ms: from the accepted login to the main window shown, with the vendor
// stand-in on loopback. The start-up prescribes ~1100 ms of waiting (first poll after 1 s,
// window shown 100 ms after it is built); that baseline is reported beside the figure.

#include "bench_registry.h"
#include "bench_vendor.h"
#include "closed_port.h"

#include "ui/custom_message_box.h"
#include "ui/login_window.h"
#include "ui/startup_sequence.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QUrl>

#include <algorithm>
#include <cstdio>

namespace {

using bench_vendor::run_cli;
using bench_vendor::wait_for;

// One start-up from the login on; returns the milliseconds from the accepted login to the
// main window shown, or a negative value when it did not get there.
double one_run(const StartupSequence::Settings& settings, const QString& user,
               const QString& pass) {
    // One sequence serves one run. The handlers below are set before show_login_flow(), which sets
    // off the steps they watch.
    StartupSequence sequence(settings);
    QElapsedTimer clock;
    double elapsed = -1;
    // The handler ignores the code it is given, so a call to it does not end the bench process.
    sequence.set_exit_handler([](int) {});
    QObject::connect(&sequence, &StartupSequence::state_changed, [&](StartupSequence::State s) {
        // The clock is invalid until the login is accepted, so a Running state before that point
        // leaves elapsed at -1.
        if (s == StartupSequence::State::Running && clock.isValid())
            elapsed = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    });
    // This stands in for the user: it fills in both fields, clicks the button and waits for the
    // dialog to hide. A dialog still open after 20 seconds gives -1 instead of its own result.
    sequence.set_login_runner([&](LoginDialog& dialog) {
        // Starting here leaves the dialog's opening and the check of the password out of the
        // figure.
        QObject::connect(&dialog, &LoginDialog::login_success, [&] { clock.start(); });
        dialog.show();
        dialog.txt_username()->setText(user);
        dialog.txt_password()->setText(pass);
        dialog.btn_login()->click();
        if (!wait_for([&] { return !dialog.isVisible(); }, 20000)) return -1;
        return dialog.result();
    });
    sequence.show_login_flow();
    // Failed is watched too, so a broken start ends the wait at once. Elapsed is then still -1,
    // which the caller drops.
    if (!wait_for(
            [&] { return elapsed >= 0 || sequence.state() == StartupSequence::State::Failed; },
            30000))
        return -1;
    return elapsed;
}

void bench_login_to_main_window(BenchContext& ctx) {
    const QString data = QDir(ctx.work_dir).filePath(QStringLiteral("vendor.db"));
    const QString admin_password = QStringLiteral("bench-admin-pw");
    StartupSequence::Settings settings;
    QString user = QStringLiteral("bench.admin");
    bool online = false;
    if (!ctx.mysql_url.isEmpty()) {
        const QUrl db(ctx.mysql_url);
        // The shop printed by the first command goes into the second, so the order is fixed. A
        // path of "/shop1" gives the database name "shop1", and a URL without a port uses 3306.
        // The password is handed over apart from the argument list.
        const QString shop =
            run_cli(data,
                    {QStringLiteral("add-shop"), QStringLiteral("--name"), QStringLiteral("Bench"),
                     QStringLiteral("--db-host"), db.host(), QStringLiteral("--db-port"),
                     QString::number(db.port(3306)), QStringLiteral("--db-user"), db.userName(),
                     QStringLiteral("--db-name"), db.path().mid(1)},
                    db.password());
        run_cli(data,
                {QStringLiteral("add-user"), QStringLiteral("--shop"), shop,
                 QStringLiteral("--username"), user, QStringLiteral("--full-name"),
                 QStringLiteral("Bench"), QStringLiteral("--role"), QStringLiteral("admin")},
                admin_password);
        // An online login needs both a created shop and a database name. If either is missing, the
        // runs fall back to offline mode.
        online = !shop.isEmpty() && !db.path().mid(1).isEmpty();
    }

    QProcess server;
    // The accounts are written before the server starts on that file. Port 0 means it did not
    // start.
    const quint16 port =
        bench_vendor::serve(server, data, {QStringLiteral("--seed"), QStringLiteral("1")});
    if (port == 0) {
        std::fprintf(stderr, "login_to_main_window_ms: the vendor stand-in did not start\n");
        return;
    }
    settings.api_base_url = QStringLiteral("http://127.0.0.1:%1/api").arg(port);
    if (!online) settings.login_base_url = testsupport::dead_base_url(); // offline mode on SQLite

    // The offline question (and any other box) is answered with its first button.
    CustomMessageBox::set_answerer(
        [](CustomMessageBox& box) -> std::optional<QString> { return box.buttons().value(0); });
    // Each run works in a folder of its own, run0 to run4, so files written by relative path do
    // not carry over to the next run. The old folder is restored afterwards.
    const QString old_cwd = QDir::currentPath();
    std::vector<double> runs;
    for (int i = 0; i < 5; ++i) {
        const QString dir = QDir(ctx.work_dir).filePath(QStringLiteral("run%1").arg(i));
        QDir().mkpath(dir);
        QDir::setCurrent(dir);
        const double ms = one_run(settings, user, admin_password);
        // Failed runs are left out, so the median may rest on fewer than five values.
        if (ms >= 0) runs.push_back(ms);
    }
    QDir::setCurrent(old_cwd);
    CustomMessageBox::clear_answerer();
    QApplication::setQuitOnLastWindowClosed(false);
    server.kill();
    server.waitForFinished(5000);
    if (runs.empty()) {
        std::fprintf(stderr, "login_to_main_window_ms: no run reached the main window\n");
        return;
    }
    std::sort(runs.begin(), runs.end());
    // Five runs take index 2, the true middle; four also take index 2, the upper of the two middle
    // ones.
    const double median = runs[runs.size() / 2];
    const double prescribed = 1100.0;
    ctx.report(QStringLiteral("login_to_main_window_ms"), median, QStringLiteral("ms"));
    ctx.report(QStringLiteral("login_to_main_window_prescribed_ms"), prescribed,
               QStringLiteral("ms"));
    // A median of 1350 ms gives 250 ms over the prescribed wait and a ratio of about 1.23.
    ctx.report(QStringLiteral("login_to_main_window_over_prescribed_ms"), median - prescribed,
               QStringLiteral("ms"));
    ctx.report(QStringLiteral("login_to_main_window_ratio"), median / prescribed,
               QStringLiteral("x"));
}

BenchRegistration registration(QStringLiteral("login_to_main_window_ms"),
                               bench_login_to_main_window);

} // namespace
