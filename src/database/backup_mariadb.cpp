/*
 * Backs up and restores a MariaDB database by running the server's client programs and streaming
 * their data through this process. A backup first reads the catalogue over a short-lived Qt
 * connection, then runs one dump per pass into a single file that appears under its final name
 * only on commit. A restore requires an empty target, feeds the file to the client block by block
 * and empties the target again on failure. Both loops wait in short slices, so that cancellation,
 * progress and the client's error output are handled while it works.
 */
#include "database/backup_mariadb.h"

#include "database/mysql_tls_check.h"

#include "database/backup_catalogue.h"
#include "database/backup_client.h"
#include "database/backup_file.h"
#include "database/database_error.h"
#include "database/mysql_tls_check.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <atomic>

namespace backup_mariadb {

namespace {

// The longest single wait for a client program, and so roughly the delay before a cancel is
// noticed while it is silent.
constexpr int POLL_MS = 100;
// 1 << 20 is 1048576 bytes; a block ends on a whole line, so it can be larger by part of one.
constexpr qint64 WRITE_BLOCK = 1 << 20;
constexpr qsizetype STDERR_KEPT = 64 * 1024;
// The server's error number for a database that does not exist; restore() creates the database on
// this code alone.
const char UNKNOWN_DATABASE[] = "1049";

// When neither name is found the bare name is returned, so that starting it fails and the caller
// reports the reason.
QString program(const char* name, const char* older_name) {
    QString path = QStandardPaths::findExecutable(QLatin1String(name));
    if (path.isEmpty()) path = QStandardPaths::findExecutable(QLatin1String(older_name));
    return path.isEmpty() ? QLatin1String(name) : path;
}

// The first line a client program wrote to its error output: its reason.
QString first_line(const QByteArray& err, const QString& fallback) {
    const QString text = QString::fromUtf8(err).trimmed();
    return text.isEmpty() ? fallback : text.section(QLatin1Char('\n'), 0, 0);
}

// An own connection of the Qt driver for the catalogue, removed at the end of the scope.
class Connection {
public:
    // Does not throw on a failed connection: callers must test error() before using db(). Without
    // a database name it logs in to the server only, which restore() needs to create a missing
    // database.
    Connection(const DbUrl& url, bool with_database) {
        // Qt connection names are global to the process, and restore() holds two of these objects
        // at once, so each gets its own number.
        static std::atomic<int> serial{0};
        name_ = QStringLiteral("velmora_backup_my_%1").arg(++serial);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name_);
        const DbHost host = url.hosts.isEmpty() ? DbHost{url.host, url.port} : url.hosts.first();
        db.setHostName(host.host);
        db.setPort(host.port);
        db.setUserName(url.user);
        db.setPassword(url.password);
        if (with_database) db.setDatabaseName(url.database);
        QString options = QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1").arg(url.connect_timeout_s);
        if (url.tls) options += QLatin1Char(';') + url.tls_connect_options();
        db.setConnectOptions(options);
        // The driver checks the certificate's chain only; the host name is checked first.
        const MysqlTlsCheck check = url.tls ? MysqlTlsCheck::run(host.host, host.port, url.ssl_ca,
                                                                 url.connect_timeout_s * 1000)
                                            : MysqlTlsCheck{};
        // A refused certificate stops here before the driver sends the login. The code is the
        // client library's number for a TLS error, so callers see the same kind of code as from a
        // failed open().
        if (check.outcome == MysqlTlsCheck::Outcome::Refused) {
            error_ = QStringLiteral("TLS: the certificate of %1:%2 was refused: %3")
                         .arg(host.host)
                         .arg(host.port)
                         .arg(check.detail);
            code_ = QStringLiteral("2026");
        } else if (!db.open()) {
            error_ = db.lastError().text();
            code_ = db.lastError().nativeErrorCode();
        } else {
            QSqlQuery(db).exec(QStringLiteral("SET NAMES utf8mb4"));
        }
    }
    // The inner block destroys the local handle before removeDatabase(), which requires that no
    // handle or query still uses the connection. Queries made from db() must therefore end before
    // this object does.
    ~Connection() {
        {
            QSqlDatabase db = QSqlDatabase::database(name_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    QSqlDatabase db() const { return QSqlDatabase::database(name_, false); }
    QString error() const { return error_; }
    QString code() const { return code_; }

private:
    QString name_;
    QString error_;
    QString code_;
};

// One mariadb-dump run: its --where (none for whole tables) and its tables (none: all).
struct Pass {
    QString where;
    QStringList tables;
};

// One dump run applies its --where to every table it names, so tables can share a run only when
// their conditions are equal. For shop 3, customers and sales with shop_id = 3, payments with an
// IN condition and settings with none give three passes: customers with sales, then payments, then
// settings.
QVector<Pass> passes_for_shop(const QVector<backup_catalogue::ShopFilter>& filters) {
    QVector<Pass> out;
    // Grouped by condition: the shop-column tables share one pass and so one snapshot.
    for (const backup_catalogue::ShopFilter& f : filters) {
        auto it = std::find_if(out.begin(), out.end(),
                               [&](const Pass& p) { return p.where == f.filter; });
        if (it == out.end())
            out.push_back({f.filter, {f.table}});
        else
            it->tables << f.table;
    }
    // Rank 0 is a direct shop column, 1 a path through foreign keys, 2 no condition. The stable
    // sort keeps the catalogue's order within a rank.
    std::stable_sort(out.begin(), out.end(), [](const Pass& a, const Pass& b) {
        const auto rank = [](const Pass& p) {
            return p.where.isEmpty() ? 2 : p.where.contains(QLatin1String(" IN (")) ? 1 : 0;
        };
        return rank(a) < rank(b);
    });
    return out;
}

enum class Outcome { Done, Cancelled, Failed };

Outcome run_dump(const BackupClient& client, const DbUrl& url, const Pass& pass, QSaveFile& out,
                 qint64 total, qint64* bytes, const BackupControl& control, QString* error) {
    // --single-transaction reads InnoDB tables from one snapshot without locking out writers, and
    // --quick streams rows instead of holding a table in memory. DROP TABLE statements are left
    // out because a restore accepts only an empty database. --hex-blob keeps binary columns intact
    // in a text file.
    QStringList extra = {QStringLiteral("--single-transaction"),
                         QStringLiteral("--quick"),
                         QStringLiteral("--skip-add-locks"),
                         QStringLiteral("--skip-add-drop-table"),
                         QStringLiteral("--triggers"),
                         QStringLiteral("--hex-blob"),
                         QStringLiteral("--default-character-set=utf8mb4")};
    if (!pass.where.isEmpty()) extra << QStringLiteral("--where=") + pass.where;
    // The database name must come before the tables; with no tables listed the program dumps the
    // whole database.
    extra << url.database << pass.tables;
    QProcess p;
    p.setProgram(program("mariadb-dump", "mysqldump"));
    p.setArguments(client.arguments(extra));
    p.start(QIODevice::ReadOnly);
    if (!p.waitForStarted(-1)) {
        *error = QStringLiteral("mariadb-dump başlatılamadı: %1").arg(p.errorString());
        return Outcome::Failed;
    }
    QByteArray err;
    for (;;) {
        // False means either a timeout or the end of the process, so it does not end the loop by
        // itself; the test at the bottom tells the two apart.
        const bool more = p.waitForReadyRead(POLL_MS);
        const QByteArray chunk = p.readAllStandardOutput();
        if (!chunk.isEmpty()) {
            if (out.write(chunk) != chunk.size()) {
                p.kill();
                p.waitForFinished(-1);
                *error = QStringLiteral("Yedek dosyası yazılamadı: %1").arg(out.errorString());
                return Outcome::Failed;
            }
            *bytes += chunk.size();
            // The total is an estimate from table sizes, so it is raised when the dump outgrows
            // it: 1200 bytes written against an estimate of 1000 is reported as 1200 of 1200.
            control.report(*bytes, std::max(total, *bytes));
        }
        if (err.size() < STDERR_KEPT) err += p.readAllStandardError();
        if (control.cancelled()) {
            p.kill();
            p.waitForFinished(-1);
            return Outcome::Cancelled;
        }
        // The process may end with output still buffered, so the loop goes on until it has stopped
        // and nothing is left to read.
        if (!more && p.state() == QProcess::NotRunning && p.bytesAvailable() == 0) break;
    }
    err += p.readAllStandardError();
    // A dump that broke off may already have written plausible SQL, so the exit status decides
    // whether the output counts.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QStringLiteral("mariadb-dump başarısız: %1")
                     .arg(first_line(err, QStringLiteral("çıkış kodu %1").arg(p.exitCode())));
        return Outcome::Failed;
    }
    return Outcome::Done;
}

// A dump's statements name their definer; the restoring account may not be allowed to name
// another, so the clause goes and the restoring account becomes the definer.
void drop_definer(QByteArray& line) {
    // Row data is left alone: INSERT lines do not start with this marker, so a value that happens
    // to contain the text is not altered.
    if (!line.startsWith("/*!50")) return;
    qsizetype i = 0;
    while ((i = line.indexOf("/*!500", i)) >= 0) {
        // "/*!50017 DEFINER=`user`@`host`*/ " and, for a view, "... SQL SECURITY DEFINER */".
        if (line.mid(i + 9, 8) != "DEFINER=") {
            i += 6;
            continue;
        }
        const qsizetype end = line.indexOf("*/", i);
        if (end < 0) return;
        qsizetype stop = end + 2;
        if (stop < line.size() && line[stop] == ' ') ++stop;
        line.remove(i, stop - i);
    }
}

} // namespace

BackupResult backup(const DbUrl& url, const QString& out_dir, int shop_id,
                    const QDateTime& taken_at, const BackupControl& control) {
    if (!QFileInfo(out_dir).isDir())
        return BackupResult::failed(QStringLiteral("Yedek klasörü bulunamadı: %1").arg(out_dir));
    // A single empty pass means no condition and no table list, that is, the whole database.
    QVector<Pass> passes = {Pass{}};
    qint64 total = 0;
    {
        Connection c(url, true);
        if (!c.error().isEmpty())
            return BackupResult::failed(
                QStringLiteral("Veritabanına bağlanılamadı: %1").arg(c.error()));
        try {
            total = backup_catalogue::mysql_data_bytes(c.db());
            if (shop_id > 0)
                passes = passes_for_shop(backup_catalogue::shop_filters(c.db(), shop_id));
        } catch (const DatabaseError& e) {
            return BackupResult::failed(e.text());
        }
    }
    std::unique_ptr<BackupClient> client;
    try {
        client = std::make_unique<BackupClient>(url);
    } catch (const DatabaseError& e) {
        return BackupResult::failed(e.text());
    }
    const QString final_path =
        backup_file::new_backup_path(out_dir, taken_at, backup_file::DUMP_SUFFIX);
    // Written under a temporary name beside the final one and renamed at commit().
    QSaveFile out(final_path);
    // Without the fallback, open() fails when no temporary file can be made, instead of writing
    // straight to the final name where a broken backup could remain.
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly))
        return BackupResult::failed(
            QStringLiteral("Yedek dosyası oluşturulamadı: %1").arg(out.errorString()));
    // The first two lines are what backup_file::taken_at() looks for, and restore() refuses a dump
    // without them. The header is not counted in the result's bytes.
    const QByteArray header =
        QByteArray(backup_file::DUMP_FIRST_LINE) + '\n' + backup_file::DUMP_TAKEN_AT +
        backup_file::time_text(taken_at).toUtf8() + "\n-- database: " + url.database.toUtf8() +
        "\n-- shop: " + (shop_id > 0 ? QByteArray::number(shop_id) : QByteArray("all")) + "\n\n";
    if (out.write(header) != header.size()) {
        out.cancelWriting();
        return BackupResult::failed(
            QStringLiteral("Yedek dosyası yazılamadı: %1").arg(out.errorString()));
    }
    BackupResult result;
    QString error;
    for (const Pass& pass : passes) {
        // A pass without tables would dump everything, which is right only when no shop was
        // chosen.
        if (!pass.tables.isEmpty() || shop_id <= 0) {
            const Outcome o =
                run_dump(*client, url, pass, out, total, &result.bytes, control, &error);
            if (o != Outcome::Done) {
                out.cancelWriting();
                return o == Outcome::Cancelled ? BackupResult::cancelled_by_user()
                                               : BackupResult::failed(error);
            }
        }
    }
    if (!out.commit())
        return BackupResult::failed(
            QStringLiteral("Yedek dosyası kaydedilemedi: %1").arg(out.errorString()));
    // Closes the progress at full even when the estimate was too high: with 3000 bytes written
    // against 5000 estimated, the last report is 3000 of 3000.
    control.report(result.bytes, result.bytes);
    result.ok = true;
    result.file = final_path;
    return result;
}

BackupResult restore(const QString& file, const DbUrl& target, const BackupControl& control) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return BackupResult::failed(
            QStringLiteral("Yedek dosyası açılamadı: %1").arg(in.errorString()));
    // Checked before connecting, so a file that is no backup cannot cause a database to be
    // created.
    if (!backup_file::taken_at(file))
        return BackupResult::failed(
            QStringLiteral("Bu dosya bir Velmora yedeği değil: %1").arg(file));
    std::unique_ptr<Connection> c = std::make_unique<Connection>(target, true);
    if (!c->error().isEmpty() && c->code() == QLatin1String(UNKNOWN_DATABASE)) {
        // A database the admin named but has not made yet.
        Connection server(target, false);
        // Declared after the connection it uses, so it is destroyed first, as removing the
        // connection requires. The name goes between backticks, and a backtick inside it is
        // doubled.
        QSqlQuery q(server.db());
        if (!server.error().isEmpty() ||
            !q.exec(
                QStringLiteral("CREATE DATABASE IF NOT EXISTS `%1` CHARACTER SET utf8mb4")
                    .arg(QString(target.database).replace(QLatin1Char('`'), QLatin1String("``")))))
            return BackupResult::failed(
                QStringLiteral("Veritabanı oluşturulamadı: %1")
                    .arg(server.error().isEmpty() ? q.lastError().text() : server.error()));
        c = std::make_unique<Connection>(target, true);
    }
    if (!c->error().isEmpty())
        return BackupResult::failed(
            QStringLiteral("Veritabanına bağlanılamadı: %1").arg(c->error()));
    try {
        // This check is what permits the undo further down: since the target held nothing,
        // dropping everything in it removes only what the restore made.
        const QStringList objects = backup_catalogue::objects(c->db());
        if (!objects.isEmpty())
            return BackupResult::failed(
                QStringLiteral("Hedef veritabanı boş değil (%1 tablo var). Yedek "
                               "yalnızca boş bir veritabanına dönülebilir.")
                    .arg(objects.size()));
    } catch (const DatabaseError& e) {
        return BackupResult::failed(e.text());
    }
    std::unique_ptr<BackupClient> client;
    try {
        client = std::make_unique<BackupClient>(target);
    } catch (const DatabaseError& e) {
        return BackupResult::failed(e.text());
    }

    QProcess p;
    p.setProgram(program("mariadb", "mysql"));
    // --binary-mode makes the client take carriage returns and zero bytes in the data as they are.
    p.setArguments(
        client->arguments({QStringLiteral("--binary-mode"),
                           QStringLiteral("--default-character-set=utf8mb4"), target.database}));
    p.start();
    // Whatever went wrong below, the target is left as empty as it was found.
    const auto undo = [&](const BackupResult& r) {
        // The client is stopped first, or it could go on creating tables while they are being
        // dropped. A database created above stays, but empty.
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(-1);
        }
        backup_catalogue::drop_everything(c->db());
        return r;
    };
    if (!p.waitForStarted(-1))
        return undo(
            BackupResult::failed(QStringLiteral("mariadb başlatılamadı: %1").arg(p.errorString())));
    const qint64 total = in.size();
    BackupResult result;
    QByteArray err;
    QByteArray block;
    while (!in.atEnd() || !block.isEmpty()) {
        while (!in.atEnd() && block.size() < WRITE_BLOCK) {
            // Whole lines are read because drop_definer() must see a clause in one piece. The size
            // is added before the clause is cut, so that the count can reach the file's size.
            QByteArray line = in.readLine();
            result.bytes += line.size();
            drop_definer(line);
            block += line;
        }
        if (p.write(block) != block.size())
            return undo(BackupResult::failed(
                QStringLiteral("mariadb'ye yazılamadı: %1").arg(p.errorString())));
        block.clear();
        // write() only queues data in memory, so the queue is drained before the next block is
        // read; otherwise a large dump could pile up there.
        while (p.bytesToWrite() > 0) {
            p.waitForBytesWritten(POLL_MS);
            if (err.size() < STDERR_KEPT) err += p.readAllStandardError();
            p.readAllStandardOutput();
            if (control.cancelled()) return undo(BackupResult::cancelled_by_user());
            // A client that stops at a bad statement leaves bytes that can no longer be written;
            // without this test the loop would not end.
            if (p.state() == QProcess::NotRunning) break;
        }
        if (p.state() == QProcess::NotRunning) break;
        control.report(result.bytes, total);
        if (control.cancelled()) return undo(BackupResult::cancelled_by_user());
    }
    // End of input tells the client that the dump is complete; without it the client would wait
    // for more and the loop below would not finish.
    p.closeWriteChannel();
    while (!p.waitForFinished(POLL_MS)) {
        if (err.size() < STDERR_KEPT) err += p.readAllStandardError();
        p.readAllStandardOutput();
        if (control.cancelled()) return undo(BackupResult::cancelled_by_user());
        // waitForFinished() also returns false for a process that had already ended, so the state
        // is tested as well.
        if (p.state() == QProcess::NotRunning) break;
    }
    err += p.readAllStandardError();
    // The byte count catches a client that exits with code 0 before the whole file was read: 2 MB
    // sent of a 5 MB file counts as a failure.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || result.bytes < total)
        return undo(BackupResult::failed(
            QStringLiteral("Yedekten dönülemedi: %1")
                .arg(first_line(err, QStringLiteral("çıkış kodu %1").arg(p.exitCode())))));
    result.ok = true;
    result.file = file;
    return result;
}

} // namespace backup_mariadb
