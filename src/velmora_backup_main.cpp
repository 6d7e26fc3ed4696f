// velmora-backup: a backup of the shop's database for cron, and its restore.
//
//   velmora-backup --url URL --out DIR [--shop N] [--password-file FILE]
//   velmora-backup --restore FILE --url URL [--password-file FILE]
//
// The MariaDB password comes from the URL, from --password-file (its first line) or from the
// environment variable VELMORA_DB_PASSWORD, in that order; it is never printed.

#include "database/backup_job.h"
#include "database/db_url.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <atomic>
#include <csignal>
#include <cstdio>

namespace {

// Raised by the signal handler and read in the progress callback; atomic because a signal can
// arrive between any two instructions.
std::atomic<bool> interrupted{false};

// Only raises the flag, since little else is allowed inside a signal handler; the job is cancelled
// at its next progress report.
void on_signal(int) {
    interrupted = true;
}

void fail_line(const QString& line) {
    std::fprintf(stderr, "velmora-backup: %s\n", line.toUtf8().constData());
}

// Flushed per line, because standard output to a file or pipe is block-buffered and progress would
// otherwise show up late.
void out_line(const QString& line) {
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

QString megabytes(qint64 bytes) {
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
}

// "%30", as Turkish writes a percentage.
QString percent(int value) {
    return QLatin1Char('%') + QString::number(value);
}

// The URL with `password` in place of a missing one ("mysql://user@host/db").
QString with_password(const QString& url, const QString& password) {
    const qsizetype scheme = url.indexOf(QLatin1String("://"));
    if (scheme < 0 || password.isEmpty()) return url;
    const qsizetype start = scheme + 3;
    qsizetype end = url.indexOf(QLatin1Char('/'), start);
    if (end < 0) end = url.size();
    const qsizetype at = url.lastIndexOf(QLatin1Char('@'), end);
    if (at < start) return url;
    const QString userinfo = url.mid(start, at - start);
    // A colon means the URL brings its own password, even an empty one, and that one wins.
    if (userinfo.contains(QLatin1Char(':'))) return url;
    // Encoded, because a raw '@' or '/' in the password would shift where the URL is split.
    return url.left(at) + QLatin1Char(':') + form_encode(password) + url.mid(at);
}

} // namespace

// Exit codes: 0 for success or help, 1 for a failed job, 2 for bad arguments or an unreadable
// password file, 3 for a cancelled job.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmora-backup"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Velmora veritabanı yedeği ve geri dönüşü"));
    parser.addHelpOption();
    const QCommandLineOption url_opt(QStringLiteral("url"),
                                     QStringLiteral("Veritabanı adresi (sqlite:///... veya "
                                                    "mysql://kullanıcı@sunucu:port/ad)"),
                                     QStringLiteral("URL"));
    const QCommandLineOption out_opt(QStringLiteral("out"), QStringLiteral("Yedek klasörü"),
                                     QStringLiteral("DIR"));
    const QCommandLineOption shop_opt(QStringLiteral("shop"),
                                      QStringLiteral("Yalnızca bu mağazanın kayıtları"),
                                      QStringLiteral("N"));
    const QCommandLineOption restore_opt(QStringLiteral("restore"),
                                         QStringLiteral("Bu yedekten boş veritabanına dön"),
                                         QStringLiteral("FILE"));
    const QCommandLineOption password_opt(QStringLiteral("password-file"),
                                          QStringLiteral("Parolanın ilk satırında olduğu dosya"),
                                          QStringLiteral("FILE"));
    parser.addOptions({url_opt, out_opt, shop_opt, restore_opt, password_opt});
    // parse() instead of process(), which would exit with its own code on an error; --help must
    // therefore be handled by hand below.
    if (!parser.parse(QCoreApplication::arguments())) {
        fail_line(parser.errorText());
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) parser.showHelp(0);

    const bool restore = parser.isSet(restore_opt);
    // A backup needs --url and --out; a restore needs --url and refuses --out and --shop.
    if (!parser.isSet(url_opt) || (!restore && !parser.isSet(out_opt)) ||
        (restore && (parser.isSet(out_opt) || parser.isSet(shop_opt)))) {
        fail_line(QStringLiteral("kullanım: velmora-backup --url URL --out DIR [--shop N] | "
                                 "--restore FILE --url URL"));
        return 2;
    }
    // 0 stands for no --shop given, so an explicit 0 is refused below along with negatives,
    // non-numbers and overflow.
    int shop = 0;
    if (parser.isSet(shop_opt)) {
        bool ok = false;
        shop = parser.value(shop_opt).toInt(&ok);
        if (!ok || shop <= 0) {
            fail_line(QStringLiteral("--shop pozitif bir mağaza numarası olmalı"));
            return 2;
        }
    }
    // The file's line replaces this value even when it is empty; a password in the URL beats both,
    // in with_password.
    QString password = qEnvironmentVariable("VELMORA_DB_PASSWORD");
    if (parser.isSet(password_opt)) {
        QFile f(parser.value(password_opt));
        if (!f.open(QIODevice::ReadOnly)) {
            fail_line(QStringLiteral("parola dosyası okunamadı: %1").arg(f.errorString()));
            return 2;
        }
        // readLine keeps the line ending, which would become part of the password; spaces stay.
        password =
            QString::fromUtf8(f.readLine()).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    }
    const QString url = with_password(parser.value(url_opt), password);

    BackupJob job(restore ? BackupJob::restore_options(parser.value(restore_opt), url)
                          : BackupJob::backup_options(url, parser.value(out_opt), shop));
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    const QString what = restore ? QStringLiteral("Yedekten dönüş") : QStringLiteral("Yedek");
    int printed = 0; // tenths already printed
    job.set_progress([&](qint64 done, qint64 total) {
        // Checked before the early return below, so a cancel is not held back until the next
        // printed tenth.
        if (interrupted) job.cancel();
        // Rounds down: 37 of 100 gives 3, printed as %30. A total of 0 counts as no progress
        // instead of dividing by zero.
        const int tenth = total > 0 ? int(done * 10 / total) : 0;
        // A finished job reports 100 % once, below.
        if (tenth <= printed || tenth >= 10) return;
        printed = tenth;
        // One arg() call with all the values, since chained calls would take the "%30" inside a
        // value for a place marker.
        out_line(QStringLiteral("%1: %2 (%3 / %4)")
                     .arg(what, percent(tenth * 10), megabytes(done), megabytes(total)));
    });
    const BackupResult r = job.run();
    if (!r.ok) {
        fail_line(r.error);
        return r.cancelled ? 3 : 1;
    }
    out_line(QStringLiteral("%1: %2 (%3)").arg(what, percent(100), megabytes(r.bytes)));
    out_line(restore ? QStringLiteral("Yedekten dönüldü: %1").arg(r.file)
                     : QStringLiteral("Yedek yazıldı: %1").arg(r.file));
    return 0;
}
