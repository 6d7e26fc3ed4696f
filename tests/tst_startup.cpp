#include "closed_port.h"
#include "database/db_connection.h"
#include "test_support.h"
#include "ui/custom_message_box.h"
#include "ui/login_window.h"
#include "ui/main_window.h"
#include "ui/splash_screen.h"
#include "ui/staff_manager_window.h"
#include "ui/startup_sequence.h"
#include "vendor_process.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <optional>

using State = StartupSequence::State;
// The macro specialises a Qt template, so it has to stand at global scope, outside the namespace
// below.
Q_DECLARE_METATYPE(QList<StartupSequence::State>)

namespace {

// The real sequence with its splashes and polls sped up; their order is what is tested.
StartupSequence::Settings quick_settings() {
    // Only the times are changed here; each test sets the addresses it needs on the returned copy.
    StartupSequence::Settings settings;
    settings.startup_splash_speed_ms = 2;
    settings.loading_splash_speed_ms = 2;
    settings.poll_interval_ms = 100;
    return settings;
}

// The five shop tables, the search keys of the customer names and their pending list, the
// keys of the writes stored exactly once, the price snapshots of the checkouts, the audit
// trail, the stock journal, what returns and ledger corrections name, and the scrap gold's
// movements.
const QStringList TABLES{"audit_log",
                         "customer_search_keys",
                         "customer_search_pending",
                         "customer_transactions",
                         "customers",
                         "ledger_reversals",
                         "operation_keys",
                         "products",
                         "sale_items",
                         "sale_returns",
                         "sale_snapshot_lines",
                         "sale_snapshot_rates",
                         "sale_snapshots",
                         "sales",
                         "scrap_gold_movements",
                         "stock_day_totals",
                         "stock_journal"};

// Fills the dialog in, presses "Giriş Yap" (or "Kapat") and waits until it closes, as the
// modal run would.
StartupSequence::LoginRunner runner(const QString& user, const QString& pass, bool close = false) {
    // Captures by value, because the runner is called long after the strings passed to it are
    // gone.
    return [=](LoginDialog& dialog) {
        // Shown with show() rather than exec(), so that the code below can press the buttons and
        // then wait in the event loop.
        dialog.show();
        if (close) {
            dialog.btn_close()->click();
        } else {
            dialog.txt_username()->setText(user);
            dialog.txt_password()->setText(pass);
            dialog.btn_login()->click();
        }
        // Returns the dialog's result as exec() would, or -1 if it is still open when the time is
        // up.
        if (!QTest::qWaitFor([&] { return !dialog.isVisible(); }, testsupport::WAIT_MS)) return -1;
        return dialog.result();
    };
}

// Lists the tables over a connection with its own name, so the one the program has open, or has
// not opened yet, is left alone.
QStringList tables_of(const QString& url) {
    const QString name = QStringLiteral("startup_check");
    const QString error = testsupport::open_raw_connection(url, name);
    QStringList tables;
    if (!error.isEmpty()) tables << QStringLiteral("error: ") + error;
    {
        // The handle has to go out of scope before removeDatabase(), which otherwise warns that
        // the connection is still in use.
        QSqlDatabase db = QSqlDatabase::database(name);
        tables = db.tables();
        // Sorted because the comparison with TABLES goes by position. The underscore sorts before
        // the letters, so "customer_transactions" comes before "customers"; a new table must be
        // put in TABLES at its sorted place.
        tables.sort();
    }
    QSqlDatabase::removeDatabase(name);
    return tables;
}

// A rates answer as the stand-in's market makes it.
QByteArray live_rates_body() {
    // This process lives only for the length of the function; the bytes returned outlast it. Any
    // failure gives an empty answer, which the caller has to check.
    testsupport::VendorProcess market;
    if (!market.start({QStringLiteral("--seed"), QStringLiteral("3")})) return {};
    QNetworkAccessManager nam;
    QNetworkReply* reply =
        nam.get(QNetworkRequest(QUrl(market.base_url() + QStringLiteral("/api_rates.php"))));
    if (!QTest::qWaitFor([&] { return reply->isFinished(); }, testsupport::WAIT_MS)) return {};
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    return body;
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void online_run_reaches_the_main_window_in_order();
    void offline_sqlite_file_appears_only_after_first_rates();
    void rejected_login_exits_zero_and_touches_nothing();
    void unreachable_database_server_shows_error_and_ends();

private:
    // Must be called before the sequence starts, or the first states are missed.
    void track(StartupSequence& sequence);

    QList<State> states_;
    // No value means that no exit was asked for, which is not the same as an exit with code 0.
    std::optional<int> exit_code_;
    QStringList boxes_;
    // The SQLite file is made in the working directory, so the tests move into this one and leave
    // no database where they were started.
    QTemporaryDir cwd_;
    QString old_cwd_;
};

// Kept once, before the first init() changes the directory.
void TestStartup::initTestCase() {
    old_cwd_ = QDir::currentPath();
}

void TestStartup::init() {
    states_.clear();
    exit_code_.reset();
    boxes_.clear();
    // Answers each box in code, so none waits for a click, and keeps its title and text for the
    // checks.
    CustomMessageBox::set_answerer([this](CustomMessageBox& box) -> std::optional<QString> {
        boxes_ << box.title() + QStringLiteral(": ") + box.message();
        return box.buttons().value(0); // "Evet" to the offline question, "Tamam" elsewhere
    });
    QVERIFY(QDir::setCurrent(cwd_.path()));
    // The name is relative, so this has to follow the change of directory; before it, a file in
    // the starting directory would be removed.
    QFile::remove(QStringLiteral("jewelry_system.db"));
}

void TestStartup::cleanup() {
    CustomMessageBox::clear_answerer();
    // A run that reaches the main window turns this on. It is turned off again so that the next
    // test starts as the first did and a closing window cannot end the event loop.
    QApplication::setQuitOnLastWindowClosed(false);
    // Leaves the temporary directory, which is removed together with the test object.
    QDir::setCurrent(old_cwd_);
}

void TestStartup::track(StartupSequence& sequence) {
    connect(&sequence, &StartupSequence::state_changed, this,
            [this](State state) { states_.append(state); });
    // The code is only recorded, so the test goes on and can look at the sequence after its end.
    sequence.set_exit_handler([this](int code) { exit_code_ = code; });
}

void TestStartup::online_run_reaches_the_main_window_in_order() {
    VELMORA_REQUIRE_MYSQL();
    const QString db_url = testsupport::create_mysql_database(QStringLiteral("vstart"));
    const QUrl db(db_url);
    const QString admin_password = QStringLiteral("Yonetici-Parola-42");

    testsupport::VendorProcess vendor;
    // The vendor is given the address of the shop's database, which the program learns by logging
    // in. The URL's path begins with a slash, so mid(1) leaves the bare database name.
    const int shop =
        vendor.add_shop(QStringLiteral("Merkez Kuyumculuk"), db.host(), db.port(), db.userName(),
                        db.password(), db.path().mid(1), QStringLiteral("merkez"));
    QVERIFY2(shop > 0, qPrintable(vendor.last_error()));
    QVERIFY(vendor.add_user(shop, QStringLiteral("merkez.admin"), QStringLiteral("Ali Veli"),
                            QStringLiteral("admin"), admin_password));
    QVERIFY2(vendor.start({QStringLiteral("--seed"), QStringLiteral("5")}),
             qPrintable(vendor.last_error()));

    testsupport::StdoutCapture capture;
    StartupSequence::Settings settings = quick_settings();
    settings.api_base_url = vendor.base_url();
    StartupSequence sequence(settings);
    track(sequence);
    sequence.set_login_runner(runner(QStringLiteral("merkez.admin"), admin_password));

    sequence.show_login_flow();
    // The login has already run inside the call above. value(1) gives a default instead of failing
    // an assertion when fewer states were recorded.
    QCOMPARE(states_.value(1), State::WaitingForRates);
    QVERIFY(sequence.loading_splash()->isVisible());
    // Still off while waiting, so that a closing splash or dialog does not end the program before
    // the main window exists.
    QVERIFY(!QApplication::quitOnLastWindowClosed());
    QCOMPARE(tables_of(db_url), QStringList()); // nothing created before the rates

    QTRY_COMPARE_WITH_TIMEOUT(sequence.state(), State::Running, testsupport::WAIT_MS);
    // The whole list is compared, so a state that is skipped, repeated or out of order fails.
    // There is no first splash because the run began at the login.
    QCOMPARE(states_,
             (QList<State>{State::Login, State::WaitingForRates, State::Opening, State::Running}));
    QVERIFY(!exit_code_);
    QVERIFY(boxes_.isEmpty());
    // Just the loading splash and the main window, in the order they were made.
    QCOMPARE(sequence.windows().size(), 2);
    QCOMPARE(sequence.windows().value(0), static_cast<QWidget*>(sequence.loading_splash()));
    QCOMPARE(sequence.windows().value(1), static_cast<QWidget*>(sequence.main_window()));
    QVERIFY(sequence.main_window()->isVisible());
    QVERIFY(!sequence.loading_splash()->isVisible());
    QVERIFY(!sequence.check_timer()->isActive());
    QVERIFY(QApplication::quitOnLastWindowClosed());
    // The shop id the vendor gave has to arrive both in the user's details and in the database
    // manager, which the queries go by.
    QCOMPARE(sequence.user_info().shop_id, shop);
    QVERIFY(sequence.main_window()->staff_window()->has_credentials());
    QCOMPARE(db_manager.current_shop_id(), shop);
    QCOMPARE(tables_of(db_url), TABLES);

    const QString out = testsupport::program_output(capture);
    const int login_line = out.indexOf(QStringLiteral("Login başarılı. Ana modüle geçiliyor..."));
    const int rates_line = out.indexOf(QStringLiteral("Veri alındı, arayüz hazırlanıyor..."));
    // indexOf() gives -1 for a missing text, so the login line is checked by itself; with -1 and
    // 40 the order alone would pass.
    QVERIFY2(login_line >= 0 && rates_line > login_line, qPrintable(out));
    QVERIFY2(!out.contains(admin_password), qPrintable(out));
    // Neither the user's password nor the database's may be printed by the program; the next check
    // does the same for the user's password in the vendor's output.
    QVERIFY2(!out.contains(db.password()), qPrintable(out));
    QVERIFY(!vendor.output().contains(admin_password));

    // After the hand-over the start-up polls no more.
    sequence.check_data_ready();
    QCOMPARE(sequence.state(), State::Running);
    // A second hand-over would add another window and make it three.
    QCOMPARE(sequence.windows().size(), 2);
    sequence.main_window()->close();
    // Dropped last, once the window that works on it is closed.
    testsupport::drop_mysql_database(db_url);
}

void TestStartup::offline_sqlite_file_appears_only_after_first_rates() {
    // A market process makes one real answer in advance; the vendor below serves a file that the
    // test can swap while the sequence runs.
    const QByteArray good_rates = live_rates_body();
    QVERIFY(good_rates.contains("success"));
    QTemporaryDir files;
    const QString rates_file = QDir(files.path()).filePath(QStringLiteral("rates.json"));
    // Truncates first, so a shorter body leaves no tail of the old one. The file is closed when f
    // goes out of scope, so the bytes are on disk before the next poll.
    auto write_rates = [&](const QByteArray& body) {
        QFile f(rates_file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(body);
    };
    // A feed with none of the known keys gives an empty record: keep waiting.
    write_rates(R"({"status": "success", "data": {"BILINMEYEN": {"alis": "1", "satis": "2"}}})");
    testsupport::VendorProcess vendor;
    QVERIFY2(vendor.start({QStringLiteral("--rates-file"), rates_file}),
             qPrintable(vendor.last_error()));

    testsupport::StdoutCapture capture;
    StartupSequence::Settings settings = quick_settings();
    settings.api_base_url = vendor.base_url();
    // Rates come from the running vendor while the login goes to an address where nothing answers.
    // That sends the run offline and still lets it get prices.
    settings.login_base_url = testsupport::dead_base_url();
    StartupSequence sequence(settings);
    track(sequence);
    sequence.set_login_runner(runner(QStringLiteral("ali"), QStringLiteral("parola")));

    // Begins at start(), so unlike the online test this one passes through the first splash too.
    sequence.start();
    QVERIFY(sequence.startup_splash()->isVisible());
    QCOMPARE(states_, QList<State>{State::FirstSplash});
    QTRY_COMPARE_WITH_TIMEOUT(sequence.state(), State::WaitingForRates, testsupport::WAIT_MS);
    // One box only: the question whether to go on offline, which the answerer accepted. The user
    // below is therefore "offline_user" and not the name typed in.
    QCOMPARE(boxes_.size(), 1);
    QVERIFY(boxes_[0].startsWith(QStringLiteral("Bağlantı Hatası: Sunucuya erişilemedi.")));
    QVERIFY(!sequence.startup_splash()->isVisible());
    QCOMPARE(sequence.user_info().username, QStringLiteral("offline_user"));

    QTRY_COMPARE_WITH_TIMEOUT(sequence.loading_splash()->status_label()->text(),
                              QStringLiteral("Veriler bekleniyor..."), testsupport::WAIT_MS);
    // Two polls answered: the first answer, an empty record, has been handled and waited on.
    const int polls = vendor.output().count(QStringLiteral("api_rates"));
    // Counted from the number of requests seen just before: with 3 logged by then, it waits for 5.
    QTRY_VERIFY_WITH_TIMEOUT(vendor.output().count(QStringLiteral("api_rates")) >= polls + 2,
                             testsupport::WAIT_MS);
    QCOMPARE(sequence.state(), State::WaitingForRates);
    // Several polls have been answered by now, but none with a usable price, so no database may
    // exist yet.
    QVERIFY(!QFile::exists(QStringLiteral("jewelry_system.db")));

    // The same vendor goes on running; the changed file alone has to bring the sequence out of its
    // wait.
    write_rates(good_rates);
    QTRY_COMPARE_WITH_TIMEOUT(sequence.state(), State::Running, testsupport::WAIT_MS);
    QCOMPARE(states_, (QList<State>{State::FirstSplash, State::Login, State::WaitingForRates,
                                    State::Opening, State::Running}));
    QVERIFY(QFile::exists(QStringLiteral("jewelry_system.db")));
    QStringList tables = tables_of(QStringLiteral("sqlite:///") +
                                   QDir(cwd_.path()).filePath(QStringLiteral("jewelry_system.db")));
    // SQLite makes this table itself for AUTOINCREMENT columns; it is not one of the program's.
    tables.removeAll(QStringLiteral("sqlite_sequence"));
    QCOMPARE(tables, TABLES);
    QVERIFY(sequence.main_window()->isVisible());
    QVERIFY(!testsupport::program_output(capture).contains(
        QString::fromUtf8(VELMORA_OFFLINE_PLACEHOLDER_PASSWORD)));
    QVERIFY(!testsupport::program_output(capture).contains(QStringLiteral("parola")));
    sequence.main_window()->close();
}

void TestStartup::rejected_login_exits_zero_and_touches_nothing() {
    testsupport::VendorProcess vendor;
    // The vendor runs although nobody logs in, so that a request for rates, if one were made,
    // would show in its output.
    QVERIFY2(vendor.start(), qPrintable(vendor.last_error()));
    StartupSequence::Settings settings = quick_settings();
    settings.api_base_url = vendor.base_url();
    StartupSequence sequence(settings);
    track(sequence);
    // The empty name and password are never typed, since the third argument makes the runner press
    // "Kapat".
    sequence.set_login_runner(runner({}, {}, true));

    sequence.show_login_flow();
    // Closing the login is an ordinary end, hence 0; the failure in the next test gives 1. No
    // waiting is needed, as the sequence has ended when the call returns.
    QCOMPARE(exit_code_, std::optional<int>(0));
    QCOMPARE(states_, (QList<State>{State::Login, State::Ended}));
    QVERIFY(sequence.windows().isEmpty());
    // The pointer is null: the splash was never made, not merely hidden.
    QVERIFY(!sequence.loading_splash());
    QVERIFY(!sequence.check_timer()); // no poll for rates was set up
    QVERIFY(vendor.fence());
    QVERIFY(!QFile::exists(QStringLiteral("jewelry_system.db")));
    QVERIFY2(!vendor.output().contains(QStringLiteral("api_rates")), qPrintable(vendor.output()));
    QVERIFY(boxes_.isEmpty());
}

void TestStartup::unreachable_database_server_shows_error_and_ends() {
    testsupport::VendorProcess vendor;
    // The login succeeds, because the vendor knows this shop and user. Only the shop's database is
    // out of reach: a closed port on the local machine refuses at once, so no long timeout is
    // waited for.
    const int shop =
        vendor.add_shop(QStringLiteral("Uzak"), QStringLiteral("127.0.0.1"),
                        testsupport::closed_port(), QStringLiteral("u"), QStringLiteral("dbpass"),
                        QStringLiteral("uzakdb"), QStringLiteral("uzak"));
    QVERIFY2(shop > 0, qPrintable(vendor.last_error()));
    QVERIFY(vendor.add_user(shop, QStringLiteral("uzak.admin"), QStringLiteral("Ayşe"),
                            QStringLiteral("admin"), QStringLiteral("pw-uzak")));
    QVERIFY2(vendor.start(), qPrintable(vendor.last_error()));

    testsupport::StdoutCapture capture;
    StartupSequence::Settings settings = quick_settings();
    settings.api_base_url = vendor.base_url();
    StartupSequence sequence(settings);
    track(sequence);
    sequence.set_login_runner(runner(QStringLiteral("uzak.admin"), QStringLiteral("pw-uzak")));
    sequence.show_login_flow();

    // The connection is tried only after the rates arrive, so the exit comes later from the event
    // loop. The value may be read only once this has passed.
    QTRY_VERIFY_WITH_TIMEOUT(exit_code_.has_value(), testsupport::WAIT_MS);
    QCOMPARE(*exit_code_, 1);
    // Failure comes out of Opening, which shows that the login and the rates were both in order.
    QCOMPARE(states_,
             (QList<State>{State::Login, State::WaitingForRates, State::Opening, State::Failed}));
    QCOMPARE(boxes_.size(), 1);
    QVERIFY2(boxes_[0].startsWith(QStringLiteral("Hata: Veritabanı sunucusuna bağlanılamadı. ")),
             qPrintable(boxes_[0]));
    // The driver's text follows the sentence, on its own line.
    QVERIFY2(boxes_[0].contains(QRegularExpression(QStringLiteral("\nDetay: 200[23]: "))),
             qPrintable(boxes_[0]));
    QVERIFY(boxes_[0].endsWith(QStringLiteral("\n\nProgram kapatılacak.")));
    QVERIFY(!boxes_[0].contains(QStringLiteral("dbpass")));
    QVERIFY(!sequence.main_window());
    // Unlike after a closed login the splash and the timer exist here, so they are checked for
    // being hidden and stopped.
    QVERIFY(!sequence.loading_splash()->isVisible());
    QVERIFY(!sequence.check_timer()->isActive());
    const QString out = testsupport::program_output(capture);
    QVERIFY2(out.contains(QStringLiteral("Veri hatası: ")), qPrintable(out));
    // The driver's text is printed too, so the output is searched for both the database's and the
    // user's password.
    QVERIFY(!out.contains(QStringLiteral("dbpass")) && !out.contains(QStringLiteral("pw-uzak")));
}

// The splashes, the dialog and the main window are widgets, so a QApplication is needed.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
