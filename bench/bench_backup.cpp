// Backup and restore of the database of 1,000,000 sale items (the report figures' data: 4
// shops, 10,000 products, 333,334 sales of three items, two years), made by velmora_gen in a
// child process:
//
//   backup_1m_{sqlite,mariadb}_s: BackupJob from start to the renamed file (goal: under 60 s);
//     baseline *_base_s: a plain file copy (SQLite) or mariadb-dump alone writing the same
//     dump straight into a file (MariaDB), in the same run.
//   restore_1m_{sqlite,mariadb}_s: the restore of that file into an empty database (goal:
//     under 5 minutes).
//   backup_1m_{sqlite,mariadb}_mb: the size of the backup file.
//
// VELMORA_BENCH_REPORTS_SQLITE / VELMORA_BENCH_REPORTS_MARIADB: a database velmora_gen filled
// before, used as it is and kept.

#include "bench_registry.h"
#include "bench_support.h"
#include "database/backup_client.h"
#include "database/backup_job.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <cstdio>

namespace {

// Runs velmora_gen from the directory of the bench program and blocks until it ends. False means
// that it did not start, ran over the time limit or returned a code other than 0.
bool generate(const QString& url) {
    QProcess gen;
    QStringList args = {QStringLiteral("--shops"),
                        QStringLiteral("4"),
                        QStringLiteral("--products-per-shop"),
                        QStringLiteral("2489"),
                        QStringLiteral("--sales"),
                        QStringLiteral("333334"),
                        QStringLiteral("--items-per-sale"),
                        QStringLiteral("3"),
                        QStringLiteral("--days"),
                        QStringLiteral("730"),
                        QStringLiteral("--customers"),
                        QStringLiteral("0")};
    if (url.startsWith(QLatin1String("sqlite:///")))
        args << QStringLiteral("--sqlite") << url.mid(10);
    else
        args << QStringLiteral("--mysql") << url;
    gen.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    gen.start(QCoreApplication::applicationDirPath() + QStringLiteral("/velmora_gen"), args);
    // The limit is ten minutes (600,000 ms). waitForFinished also returns false when the program
    // could not be started, so a missing velmora_gen ends here too.
    if (!gen.waitForFinished(10 * 60 * 1000) || gen.exitCode() != 0) {
        std::fprintf(stderr, "bench_backup: velmora_gen failed\n");
        return false;
    }
    return true;
}

// The time is returned even when f fails, so callers have to look at *ok before they use it.
double seconds_of(const std::function<bool()>& f, bool* ok) {
    QElapsedTimer t;
    t.start();
    *ok = f();
    return double(t.nsecsElapsed()) / 1e9;
}

// mariadb-dump alone, with the options of the backup, into `file`.
bool plain_dump(const QString& url, const QString& file) {
    const DbUrl u = DbUrl::parse(url);
    BackupClient client(u);
    QProcess p;
    // The redirection has to be set before start. The dump then goes from the child straight into
    // the file and never passes through this process.
    p.setStandardOutputFile(file);
    p.start(QStandardPaths::findExecutable(QStringLiteral("mariadb-dump")),
            client.arguments({QStringLiteral("--single-transaction"), QStringLiteral("--quick"),
                              QStringLiteral("--skip-add-locks"),
                              QStringLiteral("--skip-add-drop-table"), QStringLiteral("--hex-blob"),
                              u.database}));
    // -1 waits without a limit, since the time of a large dump is the very thing measured. A
    // mariadb-dump that cannot be started gives false.
    return p.waitForFinished(-1) && p.exitCode() == 0;
}

// Backup, baseline and restore run in this order on one database. A failed backup skips the other
// two, while a failed baseline only leaves out its own figures.
void run_backup_bench(BenchContext& ctx, const QString& backend) {
    const bool mysql = backend != QLatin1String("sqlite");
    const QString kept = qEnvironmentVariable(mysql ? "VELMORA_BENCH_REPORTS_MARIADB"
                                                    : "VELMORA_BENCH_REPORTS_SQLITE");
    const QString url =
        !kept.isEmpty() ? kept
                        : bench_support::create_scratch_database(
                              backend, ctx.work_dir, ctx.mysql_url, QStringLiteral("bench_backup"));
    // The generator runs only for a scratch database; the check of kept comes first so that a
    // database named by the environment is never filled again.
    if (url.isEmpty() || (kept.isEmpty() && !generate(url))) return;
    const QString out = QDir(ctx.work_dir).filePath(QStringLiteral("backups_") + backend);
    QDir().mkpath(out);

    bool ok = false;
    BackupResult backup;
    // The result is captured by reference because the file name and the error text are needed
    // after the timing.
    const double backup_s = seconds_of(
        [&] {
            backup = BackupJob(BackupJob::backup_options(url, out)).run();
            return backup.ok;
        },
        &ok);
    if (!ok) {
        std::fprintf(stderr, "bench_backup: %s\n", qPrintable(backup.error));
    } else {
        // The baseline is written beside the backup, so both figures come from the same disk.
        // QFile::copy does not overwrite: a file of this name left there makes the copy fail.
        const QString base_file = QDir(out).filePath(QStringLiteral("baseline"));
        const double base_s = seconds_of(
            [&] {
                return mysql ? plain_dump(url, base_file)
                             : QFile::copy(DbUrl::parse(url).sqlite_path, base_file);
            },
            &ok);
        const QString name = QStringLiteral("backup_1m_") + backend;
        ctx.report(name + QStringLiteral("_s"), backup_s, QStringLiteral("s"));
        // From here ok speaks of the baseline, no longer of the backup, whose own time is reported
        // either way.
        if (ok) {
            ctx.report(name + QStringLiteral("_base_s"), base_s, QStringLiteral("s"));
            // A backup of 30 s over a baseline of 20 s gives 1.5; a baseline of 0 gives 0 instead
            // of a division by zero.
            ctx.report(name + QStringLiteral("_ratio"), base_s > 0 ? backup_s / base_s : 0,
                       QStringLiteral("x"));
        }
        // Counted in units of 1,048,576 bytes: a file of 52,428,800 bytes is reported as 50.
        ctx.report(name + QStringLiteral("_mb"),
                   double(QFileInfo(backup.file).size()) / (1024.0 * 1024.0), QStringLiteral("MB"));
        QFile::remove(base_file);

        // On MariaDB the empty database has to be created first. For SQLite only the URL is made
        // here, and no file is created before the restore.
        const QString target =
            mysql ? bench_support::create_scratch_database(backend, ctx.work_dir, ctx.mysql_url,
                                                           QStringLiteral("bench_restore"))
                  : QStringLiteral("sqlite:///") +
                        QDir(ctx.work_dir).filePath(QStringLiteral("bench_restore.db"));
        if (!target.isEmpty()) {
            BackupResult restored;
            const double restore_s = seconds_of(
                [&] {
                    restored = BackupJob(BackupJob::restore_options(backup.file, target)).run();
                    return restored.ok;
                },
                &ok);
            if (ok)
                ctx.report(QStringLiteral("restore_1m_%1_s").arg(backend), restore_s,
                           QStringLiteral("s"));
            else
                std::fprintf(stderr, "bench_backup: %s\n", qPrintable(restored.error));
            bench_support::drop_scratch_database(target);
        }
        // The backup file is the restore's input, so it can go only after the restore has ended.
        QFile::remove(backup.file);
    }
    // Only a database made by this run is dropped; one named by the environment stays.
    if (kept.isEmpty()) bench_support::drop_scratch_database(url);
}

const BenchRegistration backup_sqlite(QStringLiteral("backup_1m_sqlite"), [](BenchContext& ctx) {
    run_backup_bench(ctx, QStringLiteral("sqlite"));
});

const BenchRegistration backup_mariadb(QStringLiteral("backup_1m_mariadb"), [](BenchContext& ctx) {
    // Without a server URL the case can still run on a kept database; with neither there is
    // nothing to measure.
    if (ctx.mysql_url.isEmpty() && !qEnvironmentVariableIsSet("VELMORA_BENCH_REPORTS_MARIADB"))
        return;
    run_backup_bench(ctx, QStringLiteral("mariadb"));
});

} // namespace
