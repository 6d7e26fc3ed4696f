// velmora-backup run as a process on SQLite and MariaDB: a backup then a restore into an
// empty database gives every table back; the password, wherever it comes from, is never
// printed; every failure is a non-zero exit with one line on standard error.

#include "database/db_url.h"
#include "tst_backup_support.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

using namespace backup_test;

namespace {

// The default -1 stands for a program that did not start, did not finish in time or crashed.
// Callers ask for exit_code == 0 or exit_code > 0, so such a run passes neither check.
struct Run {
    int exit_code = -1;
    QString out;
    QString err;
};

// Runs the built program to its end and hands back its exit code and both streams. An empty env
// leaves the child with the test's own environment.
Run run_command(const QStringList& args, const QProcessEnvironment& env = {}) {
    QProcess p;
    p.setProgram(testsupport::build_dir() + QStringLiteral("/src/velmora-backup"));
    p.setArguments(args);
    if (!env.isEmpty()) p.setProcessEnvironment(env);
    p.start();
    Run r;
    // A start failure or a timeout returns early with QProcess's error text in err, so the
    // caller's failure message has something to show.
    if (!p.waitForStarted(testsupport::WAIT_MS) || !p.waitForFinished(testsupport::WAIT_MS)) {
        r.err = p.errorString();
        return r;
    }
    // exitCode() means something only after a normal exit, so a crash is mapped to -1 by hand.
    r.exit_code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// The URL without its password: "mysql://user@host:port/db".
QString without_password(const QString& url) {
    return QString(url).replace(QRegularExpression(QStringLiteral("^(mysql://[^:/@]+):[^@]*@")),
                                QStringLiteral("\\1@"));
}

} // namespace

class TstBackupCommand : public QObject {
    Q_OBJECT
private slots:
    void round_trip_data();
    void round_trip();
    void failure_is_one_line_data();
    void failure_is_one_line();
};

void TstBackupCommand::round_trip_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("password_from"); // url, file or environment
    // 0 backs up the whole database; a number above 0 is passed as --shop and also filters the
    // expected rows.
    QTest::addColumn<int>("shop");
    QTest::newRow("sqlite") << "sqlite"
                            << "url" << 0;
    QTest::newRow("sqlite: shop 1") << "sqlite"
                                    << "url" << 1;
    QTest::newRow("mariadb: password in the URL") << "mariadb"
                                                  << "url" << 0;
    QTest::newRow("mariadb: password file") << "mariadb"
                                            << "file" << 0;
    QTest::newRow("mariadb: environment, shop 1") << "mariadb"
                                                  << "environment" << 1;
}

// Seeds two shops, backs them up with one process, restores with a second one into a fresh target,
// then compares source and target table by table. The source is read only after both runs, so it
// also has to be unchanged by them in what is compared.
void TstBackupCommand::round_trip() {
    QFETCH(QString, password_from);
    QFETCH(int, shop);
    OPEN_BACKEND(fx);
    const QString seeded = seed_two_shops(SessionLocal());
    QVERIFY2(seeded.isEmpty(), qPrintable(seeded));
    SessionLocal().close();

    // A password that would stand out in any output.
    QString password;
    QString url = fx.url;
    QTemporaryDir scratch;
    QStringList credentials;
    // setProcessEnvironment replaces the child's environment as a whole, so the variable is added
    // to a full copy of the system's.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (fx.mysql) {
        password = DbUrl::parse(fx.url).password;
        // An empty password would make the search for it in the output, further down, be skipped
        // without notice.
        QVERIFY(!password.isEmpty());
        // With the password taken out of the URL, the login can succeed only through the file or
        // the variable under test.
        if (password_from != QLatin1String("url")) url = without_password(fx.url);
        if (password_from == QLatin1String("file")) {
            QFile f(scratch.filePath(QStringLiteral("pw")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(password.toUtf8() + '\n');
            // Closing flushes the buffered text to disk before the child process opens the file.
            f.close();
            credentials << QStringLiteral("--password-file") << f.fileName();
        } else if (password_from == QLatin1String("environment")) {
            env.insert(QStringLiteral("VELMORA_DB_PASSWORD"), password);
        }
    }
    // A folder of its own inside scratch: the password file lies in scratch itself and would
    // otherwise be counted among the backup files.
    const QString out_dir = scratch.filePath(QStringLiteral("yedekler"));
    QVERIFY(QDir().mkpath(out_dir));
    QStringList args =
        QStringList{QStringLiteral("--url"), url, QStringLiteral("--out"), out_dir} + credentials;
    if (shop > 0) args << QStringLiteral("--shop") << QString::number(shop);
    const Run backup = run_command(args, env);
    QVERIFY2(backup.exit_code == 0, qPrintable(backup.err));
    QCOMPARE(backup.err, QString());
    // Without trimmed() the final newline would give an empty last entry, and the checks that
    // count from the end would look at the wrong lines.
    const QStringList lines = backup.out.trimmed().split(QLatin1Char('\n'));
    // Progress lines at rising tenths, then 100 % once and the file's name.
    int last = 0;
    // The last two lines are left out, as they are checked on their own below. With five lines
    // this looks at 0, 1 and 2; with two lines it does not run.
    for (int i = 0; i + 2 < lines.size(); ++i) {
        // The captured digits are the tens: "Yedek: %30 (" gives 3. A percentage that does not end
        // in 0, such as %35, does not match.
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^Yedek: %(\\d+)0 \\(")).match(lines[i]);
        QVERIFY2(m.hasMatch(), qPrintable(lines[i]));
        // Strictly greater, so the same tenth printed twice fails.
        QVERIFY(m.captured(1).toInt() > last);
        last = m.captured(1).toInt();
    }
    QVERIFY2(lines.size() >= 2 && lines[lines.size() - 2].startsWith(QStringLiteral("Yedek: %100")),
             qPrintable(backup.out));
    // files_in lists hidden files too, so a temporary file left beside the backup would make this
    // more than one.
    const QStringList files = files_in(out_dir);
    QCOMPARE(files.size(), 1);
    QVERIFY(QRegularExpression(
                QStringLiteral("^velmora-\\d{8}-\\d{6}\\.%1$").arg(fx.mysql ? "sql" : "sqlite"))
                .match(files.first())
                .hasMatch());
    const QString file = QDir(out_dir).filePath(files.first());
    QCOMPARE(lines.last(), QStringLiteral("Yedek yazıldı: ") + file);

    RestoreTarget target(fx.mysql);
    QVERIFY2(target.error.isEmpty(), qPrintable(target.error));
    // The target's URL carries a password as well; it is removed for the file and environment rows
    // so that the restore has to use those credentials too.
    const QString target_url =
        password_from == QLatin1String("url") ? target.url : without_password(target.url);
    const Run restore = run_command(
        QStringList{QStringLiteral("--restore"), file, QStringLiteral("--url"), target_url} +
            credentials,
        env);
    QVERIFY2(restore.exit_code == 0, qPrintable(restore.err));
    QCOMPARE(restore.err, QString());
    QVERIFY(restore.out.contains(QStringLiteral("Yedekten dönüldü: ") + file));
    // The guard is needed for SQLite, where password is empty: every string contains the empty
    // string, so the check would fail.
    if (!password.isEmpty())
        for (const QString& output : {backup.out, backup.err, restore.out, restore.err})
            QVERIFY(!output.contains(password));

    QString error;
    QSqlDatabase db = target.open(&error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    Contents expected = contents(fx.raw(), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // A backup of one shop is expected to hold that shop's rows, and the whole of each table that
    // has no shop_id column.
    if (shop > 0)
        for (TableRows& t : expected) {
            const int column = int(t.columns.indexOf(QStringLiteral("shop_id")));
            if (column < 0) continue;
            QStringList kept;
            // contents() joins a row's values with 0x1f, so splitting there gives the values back
            // in column order. A NULL shop_id reads as "NULL" and is dropped. The kept rows stay
            // in sorted order, which the comparison needs.
            for (const QString& row : t.rows)
                if (row.split(QChar(0x1f)).at(column) == QString::number(shop)) kept << row;
            t.rows = kept;
        }
    const Contents back = contents(db, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Compares the table names first, so a table whose rows were all filtered out must still exist
    // in the restored database.
    QCOMPARE(back.keys(), expected.keys());
    for (auto it = expected.begin(); it != expected.end(); ++it)
        QCOMPARE(back[it.key()].rows, it.value().rows);
}

void TstBackupCommand::failure_is_one_line_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("failure");
    // A piece of the text that the one line on standard error must contain.
    QTest::addColumn<QString>("says");
    for (const char* backend : {"sqlite", "mariadb"}) {
        const QString b = QLatin1String(backend);
        QTest::newRow(qPrintable(b + ": restore into a database with tables")) << b << "non-empty"
                                                                               << "boş değil";
        QTest::newRow(qPrintable(b + ": no backup folder")) << b << "no-folder"
                                                            << "klasörü";
        QTest::newRow(qPrintable(b + ": no --out")) << b << "usage"
                                                    << "kullanım";
        QTest::newRow(qPrintable(b + ": wrong kind of backup")) << b << "wrong-kind"
                                                                << "dönülemez";
    }
    QTest::newRow("mariadb: wrong password") << "mariadb"
                                             << "password"
                                             << "Access denied";
    // The backend still has to be named for the fixture, although this row's arguments do not use
    // its URL.
    QTest::newRow("no such URL kind") << "sqlite"
                                      << "bad-url"
                                      << "Geçersiz";
    QTest::newRow("shop not a number") << "sqlite"
                                       << "bad-shop"
                                       << "--shop";
}

// Builds the arguments for one kind of failure, runs the program once with them and checks exit
// code, message and folder in one place for all kinds.
void TstBackupCommand::failure_is_one_line() {
    QFETCH(QString, failure);
    QFETCH(QString, says);
    OPEN_BACKEND(fx);
    QTemporaryDir scratch;
    QStringList args;
    if (failure == QLatin1String("non-empty")) {
        // Makes a good backup first and then restores it into the database it came from, so the
        // tables already there are the reason for the refusal.
        const Run backup =
            run_command({QStringLiteral("--url"), fx.url, QStringLiteral("--out"), scratch.path()});
        QVERIFY2(backup.exit_code == 0, qPrintable(backup.err));
        const QStringList files = files_in(scratch.path());
        QCOMPARE(files.size(), 1);
        args = {QStringLiteral("--restore"), QDir(scratch.path()).filePath(files.first()),
                QStringLiteral("--url"), fx.url};
    } else if (failure == QLatin1String("no-folder")) {
        args = {QStringLiteral("--url"), fx.url, QStringLiteral("--out"),
                scratch.filePath(QStringLiteral("yok"))};
    } else if (failure == QLatin1String("usage")) {
        args = {QStringLiteral("--url"), fx.url};
    } else if (failure == QLatin1String("wrong-kind")) {
        // A file of the other kind's name.
        const QString file = scratch.filePath(fx.mysql ? QStringLiteral("velmora-1.sqlite")
                                                       : QStringLiteral("velmora-1.sql"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        args = {QStringLiteral("--restore"), file, QStringLiteral("--url"), fx.url};
    } else if (failure == QLatin1String("password")) {
        args = {QStringLiteral("--url"),
                without_password(fx.url).replace(QStringLiteral("@"), QStringLiteral(":yanlis@")),
                QStringLiteral("--out"), scratch.path()};
    } else if (failure == QLatin1String("bad-url")) {
        args = {QStringLiteral("--url"), QStringLiteral("postgres://x@y/z"),
                QStringLiteral("--out"), scratch.path()};
    } else if (failure == QLatin1String("bad-shop")) {
        args = {QStringLiteral("--url"),  fx.url,
                QStringLiteral("--out"),  scratch.path(),
                QStringLiteral("--shop"), QStringLiteral("iki")};
    }
    // Taken just before the run, so that the files a case prepared itself, a good backup or the
    // wrongly named file, are not held against the program.
    const QStringList before = files_in(scratch.path());
    const Run r = run_command(args);
    // Greater than 0 rather than not 0: a crash or a timeout gives -1 and must not pass as an
    // orderly failure.
    QVERIFY(r.exit_code > 0);
    QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
    QVERIFY2(r.err.contains(says), qPrintable(r.err));
    // Looks for the password followed by "@", the way it would stand in a URL copied into the
    // message.
    if (fx.mysql) QVERIFY(!r.err.contains(DbUrl::parse(fx.url).password + QLatin1Char('@')));
    // A failed backup leaves no file behind.
    QCOMPARE(files_in(scratch.path()), before);
}

QTEST_GUILESS_MAIN(TstBackupCommand)
#include "tst_backup_command.moc"
