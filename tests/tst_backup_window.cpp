// "Yedek Al" and "Yedekten Dön" in the main window on SQLite and MariaDB: the admin's flows
// through the dialog seams, the progress dialog while the counter keeps selling, its "İptal",
// the question naming the backup's time, and no such actions for other roles.

#include "admin_user.h"
#include "database/backup_job.h"
#include "database/db_url.h"
#include "tst_backup_support.h"
#include "ui/backup_actions.h"
#include "ui/custom_message_box.h"
#include "ui/file_dialogs.h"
#include "ui/input_dialogs.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QSemaphore>
#include <QTimer>
#include <QToolButton>
#include <atomic>
#include <memory>

using namespace backup_test;

namespace {

// Shared by all main windows of this file. It names a port on this machine, so a request sent with
// it does not leave the host.
const QString DEAD_URL = QStringLiteral("http://127.0.0.1:1/api");

// Holds a job at its first step until the test lets it go.
struct Gate {
    QSemaphore reached;
    QSemaphore release;
    // Counted on the job's thread, hence atomic. The count decides which hook call waits.
    std::atomic<int> calls{0};
    // A case that failed while the job was held must not leave it waiting for ever.
    ~Gate() { release.release(1000); }
    // The returned function keeps a pointer to this Gate, so the Gate has to outlive every call a
    // job makes through it.
    std::function<void()> hook() {
        return [this] {
            // The first call counts to 1 and goes on to wait; the second counts to 2 and returns
            // at once. One release is therefore enough for the rest of the job, however many steps
            // follow.
            if (++calls != 1) return;
            // Tell the test first, then wait. The other way round the job would wait for the test
            // while the test waited for the job, until the test's own wait ran out.
            reached.release();
            release.acquire();
        };
    }
};

// The cart of one piece, sold at the counter's session while a job runs.
QString sell_one(Session& s) {
    // A database error comes back as its text, so the caller can print it with QVERIFY2; an empty
    // string means the sale went through.
    try {
        // The clock's milliseconds make the barcode differ from the seeded ones and from those of
        // earlier calls.
        Product p =
            sample_product(QStringLiteral("SAT-%1").arg(QDateTime::currentMSecsSinceEpoch()));
        // The product goes in before the checkout, because the cart line is built from p as it
        // stands after the insert. One piece at 100.0 gives the total of 100.0 passed beside it.
        queries::insert_product(s, p);
        queries::record_checkout(s, TransactionMode::Sale, 1, 100.0,
                                 {{p.id, p.barcode, p.name, 1, 100.0}});
    } catch (const DatabaseError& e) {
        return e.text();
    }
    return {};
}

} // namespace

// Drives the admin's backup and restore through the real menu actions, with answerers standing in
// for the user. A case opens its database, builds the window, sets the members the answerers
// return, triggers an action and waits for is_running() to turn false. It then compares the
// recorded boxes with the files and tables left behind. The answerers read the members only when a
// dialog asks, so these can be changed up to the trigger, and between two triggers in one case.
class TstBackupWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void backup_then_restore_data() { VELMORA_BACKEND_ROWS(); }
    void backup_then_restore();
    void cancel_from_progress_dialog_data();
    void cancel_from_progress_dialog();
    void restore_stops_data();
    void restore_stops();
    void other_roles_have_no_backup_data();
    void other_roles_have_no_backup();

private:
    std::unique_ptr<MainWindow> admin_window();

    // Every message box of the case as "title|message", in the order shown.
    QStringList boxes_;
    // Titles of the file and input dialogs only; message boxes, questions included, go to boxes_.
    QStringList questions_asked_;
    // This and the next three answers are not reset by init(), so a case sets those its flow asks
    // for.
    QString folder_;    // the answer of the folder chooser
    QString open_file_; // of the file chooser
    QString save_file_; // of the new database file chooser
    QString database_;  // of the database name input
    QString question_answer_ = QStringLiteral("Evet");
};

void TstBackupWindow::init() {
    boxes_.clear();
    questions_asked_.clear();
    question_answer_ = QStringLiteral("Evet");
    // The box is recorded before it is answered, so a question shows up in boxes_ whatever the
    // answer is. Questions get question_answer_; other boxes get their first button.
    CustomMessageBox::set_answerer([this](CustomMessageBox& box) -> std::optional<QString> {
        boxes_ << box.title() + QLatin1Char('|') + box.message();
        if (box.icon_type() == CustomMessageBox::Kind::Question) return question_answer_;
        return box.buttons().value(0);
    });
    FileDialogs::set_answerer([this](const FileDialogs::Request& r) -> std::optional<QString> {
        questions_asked_ << r.title;
        switch (r.kind) {
        case FileDialogs::Kind::Folder:
            return folder_;
        case FileDialogs::Kind::OpenFile:
            return open_file_;
        case FileDialogs::Kind::SaveFile:
            return save_file_;
        }
        // Reached only by a kind outside the three above; it gives the dialog no answer.
        return std::nullopt;
    });
    InputDialogs::set_answerer([this](const InputDialogs::Request& r) -> std::optional<QString> {
        questions_asked_ << r.title;
        return database_;
    });
}

// The answerers hold a pointer to this object and are installed outside it, so they are taken away
// after each case. Qt Test runs this after a failed case too.
void TstBackupWindow::cleanup() {
    CustomMessageBox::clear_answerer();
    FileDialogs::clear_answerer();
    InputDialogs::clear_answerer();
}

std::unique_ptr<MainWindow> TstBackupWindow::admin_window() {
    // Handed out by pointer, since a widget can be neither copied nor moved. The cases declare it
    // after their database fixture, so the window is destroyed first.
    auto w = std::make_unique<MainWindow>(testsupport::admin_user(QStringLiteral("yonetici")),
                                          RatesRecord{}, nullptr, DEAD_URL);
    w->timer()->stop();
    w->resize(1366, 768);
    w->show();
    return w;
}

void TstBackupWindow::backup_then_restore() {
    OPEN_BACKEND(fx);
    // Rows of two shops are needed for the last check, which tells a copy of the whole file from a
    // copy of one shop.
    const QString seeded = seed_two_shops(SessionLocal());
    QVERIFY2(seeded.isEmpty(), qPrintable(seeded));
    auto w = admin_window();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QVERIFY(w->backup_button() && w->backup_button()->isVisible());
    BackupActions* actions = w->backup_actions();
    QVERIFY(actions);
    const QList<QAction*> menu = w->backup_button()->menu()->actions();
    QCOMPARE(menu.size(), 2);
    QCOMPARE(menu[0]->text(), QStringLiteral("Yedek Al"));
    QCOMPARE(menu[1]->text(), QStringLiteral("Yedekten Dön"));

    QTemporaryDir out;
    folder_ = out.path();
    Gate gate;
    // The hook has to be in place before the trigger, or the job could pass its first step unheld.
    actions->set_step_hook(gate.hook());
    menu[0]->trigger();
    QVERIFY(actions->is_running());
    // This wait blocks the test's thread without running events, so the job has to reach its first
    // step with no help from the event loop.
    QVERIFY(gate.reached.tryAcquire(1, testsupport::WAIT_MS));
    // Held in its middle: the dialog shows the bytes, the window answers, the counter sells.
    QTRY_VERIFY_WITH_TIMEOUT(
        actions->progress_dialog() &&
            actions->progress_dialog()->labelText().contains(QStringLiteral(" MB / ")),
        testsupport::WAIT_MS);
    QVERIFY(actions->progress_dialog()->isVisible());
    QVERIFY(!menu[0]->isEnabled());
    // A zero timer fires only when the event loop turns, so the flag shows that the window still
    // answers while the job is held.
    bool ticked = false;
    QTimer::singleShot(0, this, [&] { ticked = true; });
    QTRY_VERIFY_WITH_TIMEOUT(ticked, testsupport::WAIT_MS);
    // The job is still held here, so the sale has to get its writes through beside an unfinished
    // backup.
    const QString sold = sell_one(SessionLocal());
    QVERIFY2(sold.isEmpty(), qPrintable(sold));
    gate.release.release();
    QTRY_VERIFY_WITH_TIMEOUT(!actions->is_running(), testsupport::WAIT_MS);
    // Exactly one file: the finished backup, with no partial or helper file left next to it.
    const QStringList files = files_in(out.path());
    QCOMPARE(files.size(), 1);
    const QString file = QDir(out.path()).filePath(files.first());
    QCOMPARE(boxes_, QStringList{QStringLiteral("Başarılı|Yedek alındı:\n") + file});
    QVERIFY(!actions->progress_dialog());
    QVERIFY(menu[0]->isEnabled());

    // The restore names the backup's time and goes into an empty database the admin names.
    boxes_.clear();
    // An empty hook takes the gate away, so the restore runs through without a stop.
    actions->set_step_hook({});
    open_file_ = file;
    // The target follows the backend: on MariaDB the admin types a database name, on SQLite a new
    // file is chosen. Only the matching answer is set.
    RestoreTarget target(fx.mysql);
    QVERIFY2(target.error.isEmpty(), qPrintable(target.error));
    if (fx.mysql)
        database_ = DbUrl::parse(target.url).database;
    else
        save_file_ = target.sqlite_path();
    menu[1]->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!actions->is_running(), testsupport::WAIT_MS);
    const std::optional<QDateTime> taken = BackupJob::taken_at(file);
    QVERIFY(taken);
    // Two boxes in order, the question and then the result. The question shows the time read from
    // the file, turned into local time.
    QCOMPARE(boxes_.size(), 2);
    QCOMPARE(boxes_[0], QStringLiteral("Onay|Bu yedek %1 tarihinde alındı.\nBoş bir "
                                       "veritabanına dönülsün mü?")
                            .arg(taken->toLocalTime().toString("dd.MM.yyyy HH:mm:ss")));
    QCOMPARE(boxes_[1], QStringLiteral("Başarılı|Yedekten dönüldü:\n") + file);

    // What came back: the whole file, or on the shared MariaDB the admin's shop.
    QString error;
    QSqlDatabase db = target.open(&error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const Contents back = contents(db, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("SELECT DISTINCT shop_id FROM sales ORDER BY shop_id")));
    QStringList shops;
    while (q.next())
        shops << q.value(0).toString();
    // Both shops were seeded. SQLite brings back "1" and "2"; MariaDB brings back only "1".
    const QStringList expected_shops = fx.mysql
                                           ? QStringList{QStringLiteral("1")}
                                           : QStringList{QStringLiteral("1"), QStringLiteral("2")};
    QCOMPARE(shops, expected_shops);
    QVERIFY(!back.value(QStringLiteral("customers")).rows.isEmpty());
}

void TstBackupWindow::cancel_from_progress_dialog_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("restore");
    // Each call adds the rows of one direction; the lambda fills the "restore" column.
    add_backend_rows(QStringLiteral("backup"), [](QTestData& row) { row << false; });
    add_backend_rows(QStringLiteral("restore"), [](QTestData& row) { row << true; });
}

void TstBackupWindow::cancel_from_progress_dialog() {
    QFETCH(bool, restore);
    OPEN_BACKEND(fx);
    const QString seeded = seed_bulk(fx, 8000);
    QVERIFY2(seeded.isEmpty(), qPrintable(seeded));
    auto w = admin_window();
    BackupActions* actions = w->backup_actions();
    QVERIFY(actions);
    QTemporaryDir out;
    folder_ = out.path();
    RestoreTarget target(fx.mysql);
    QVERIFY2(target.error.isEmpty(), qPrintable(target.error));
    if (restore) {
        // This backup is made by the job directly and before the hook is set, so the gate catches
        // the restore alone.
        const BackupResult backup = BackupJob(BackupJob::backup_options(fx.url, out.path())).run();
        QVERIFY2(backup.ok, qPrintable(backup.error));
        open_file_ = backup.file;
        if (fx.mysql)
            database_ = DbUrl::parse(target.url).database;
        else
            save_file_ = target.sqlite_path();
    }
    // Listed after that backup: one file for a restore, none for a backup. The cancelled job has
    // to leave the same list.
    const QStringList before = files_in(out.path());

    Gate gate;
    actions->set_step_hook(gate.hook());
    (restore ? actions->restore_action() : actions->backup_action())->trigger();
    QVERIFY(gate.reached.tryAcquire(1, testsupport::WAIT_MS));
    QTRY_VERIFY_WITH_TIMEOUT(
        actions->progress_dialog() &&
            actions->progress_dialog()->labelText().contains(QStringLiteral(" MB / ")),
        testsupport::WAIT_MS);
    QPushButton* cancel = nullptr;
    for (QPushButton* b : actions->progress_dialog()->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("İptal")) cancel = b;
    QVERIFY(cancel);
    // The click comes while the job is held, so the wish to cancel is there before the job takes
    // its next step. Released first, the job could finish before the click.
    QTest::mouseClick(cancel, Qt::LeftButton);
    gate.release.release();
    QTRY_VERIFY_WITH_TIMEOUT(!actions->is_running(), testsupport::WAIT_MS);
    // The last box is compared, because a restore has already shown its question by then.
    QCOMPARE(boxes_.last(),
             restore ? QStringLiteral("Bilgi|Yedekten dönüş iptal edildi; veritabanı boş "
                                      "bırakıldı.")
                     : QStringLiteral("Bilgi|Yedek iptal edildi; dosya yazılmadı."));
    QCOMPARE(files_in(out.path()), before);
    if (restore) {
        if (fx.mysql) {
            QString error;
            QSqlDatabase db = target.open(&error);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            // On MariaDB the target database itself stays and must hold no tables; on SQLite the
            // file must not exist at all.
            QCOMPARE(tables_of(db, &error), QStringList());
        } else {
            QVERIFY(!QFileInfo::exists(target.sqlite_path()));
        }
    }
}

void TstBackupWindow::restore_stops_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("why");
    QTest::addColumn<QString>("box"); // the last box, empty for none
    add_backend_rows(QStringLiteral("not a backup"), [](QTestData& row) {
        row << QStringLiteral("not-a-backup")
            << QStringLiteral("Hata|Bu dosya bir Velmora yedeği değil");
    });
    add_backend_rows(QStringLiteral("answered Hayır"),
                     [](QTestData& row) { row << QStringLiteral("no") << QString(); });
    add_backend_rows(QStringLiteral("the open database"), [](QTestData& row) {
        row << QStringLiteral("open-database") << QStringLiteral("Hata|Hedef veritabanı boş değil");
    });
}

void TstBackupWindow::restore_stops() {
    QFETCH(QString, why);
    QFETCH(QString, box);
    OPEN_BACKEND(fx);
    auto w = admin_window();
    BackupActions* actions = w->backup_actions();
    QTemporaryDir out;
    const BackupResult backup = BackupJob(BackupJob::backup_options(fx.url, out.path())).run();
    QVERIFY2(backup.ok, qPrintable(backup.error));
    open_file_ = backup.file;
    // The file gets the ending that suits the backend but holds a line of plain text, so its
    // content has to be what stops the restore. QFile closes at the end of this block, which
    // writes the text out before the restore reads it.
    if (why == QLatin1String("not-a-backup")) {
        open_file_ =
            out.filePath(fx.mysql ? QStringLiteral("notlar.sql") : QStringLiteral("notlar.sqlite"));
        QFile f(open_file_);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Bugün 3 çeyrek satıldı.\n");
    }
    if (why == QLatin1String("no")) question_answer_ = QStringLiteral("Hayır");
    // All three cases aim at the database in use, so a restore that failed to stop would show in
    // the table check at the end.
    database_ = DbUrl::parse(fx.url).database;
    save_file_ = DbUrl::parse(fx.url).sqlite_path;
    actions->restore_action()->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!actions->is_running(), testsupport::WAIT_MS);
    if (box.isEmpty()) {
        QCOMPARE(boxes_.size(), 1); // the question, nothing after it
        // Only the backup file was asked for: "Hayır" ends the flow before a target is chosen.
        QCOMPARE(questions_asked_, QStringList{QStringLiteral("Yedek Dosyası Seçin")});
    } else {
        // Compared by its beginning, so the message may go on with details.
        QVERIFY2(boxes_.last().startsWith(box), qPrintable(boxes_.join('\n')));
    }
    // The open database keeps its tables.
    QString error;
    QVERIFY(!tables_of(fx.raw(), &error).isEmpty());
}

void TstBackupWindow::other_roles_have_no_backup_data() {
    QTest::addColumn<QString>("role");
    QTest::newRow("staff") << "staff";
    QTest::newRow("manager") << "manager";
}

void TstBackupWindow::other_roles_have_no_backup() {
    QFETCH(QString, role);
    DbFixture fx(QStringLiteral("sqlite"));
    QVERIFY2(fx.error.isEmpty(), qPrintable(fx.error));
    // Only the role and the user name are set; the other fields keep their defaults.
    UserInfo info;
    info.role = role;
    info.username = QStringLiteral("kasiyer");
    MainWindow w(info, RatesRecord{}, nullptr, DEAD_URL);
    w.timer()->stop();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(!w.backup_actions());
    QVERIFY(!w.backup_button());
    // A second look that does not rely on the two accessors: no tool button may carry the word in
    // its text.
    for (QToolButton* b : w.findChildren<QToolButton*>())
        QVERIFY(!b->text().contains(QStringLiteral("YEDEK")));
}

QTEST_MAIN(TstBackupWindow)
#include "tst_backup_window.moc"
