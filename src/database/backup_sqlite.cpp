/*
 * Copies an SQLite database page by page into a temporary file beside its destination and renames
 * it to the final name once it is complete, both for taking a backup and for restoring one. Both
 * directions share the copy loop, the temporary file and the rename; the temporary file deletes
 * itself on an early return, so a cancel or failure leaves nothing behind. A backup reads through
 * a Qt connection that holds a read transaction, then trims the copy to one shop if asked and
 * records when it was taken. A restore first checks that the target is empty, and removes that
 * record from the copy. Helpers report failure as text, where an empty string means success.
 */
#include "database/backup_sqlite.h"

#include "database/backup_catalogue.h"
#include "database/backup_file.h"
#include "database/database_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QVariant>
#include <atomic>
#include <cstdio>
#include <sqlite3.h>

namespace backup_sqlite {

namespace {

// Gives the code and message of the most recent failed call on this connection, so it has to be
// called before another call on the same connection replaces them.
QString sqlite_error(sqlite3* db) {
    return QStringLiteral("%1: %2")
        .arg(sqlite3_extended_errcode(db))
        .arg(QString::fromUtf8(sqlite3_errmsg(db)));
}

// An own connection of the Qt driver, removed again at the end of the scope.
class QtConnection {
public:
    explicit QtConnection(const QString& path) {
        static std::atomic<int> serial{0};
        // Qt keeps connections by name, and adding one under a name in use replaces the old one.
        // The atomic counter keeps the names distinct even when jobs run on several threads.
        name_ = QStringLiteral("velmora_backup_%1").arg(++serial);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        // A locked database is waited for up to 10000 ms before a statement fails as busy.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        if (!db.open()) error_ = db.lastError().text();
    }
    // The inner block makes the local QSqlDatabase go away before removeDatabase, which warns and
    // leaves queries unusable if a copy of the connection is still alive. The `false` asks for the
    // connection without opening it.
    ~QtConnection() {
        {
            QSqlDatabase db = QSqlDatabase::database(name_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }
    QtConnection(const QtConnection&) = delete;
    QtConnection& operator=(const QtConnection&) = delete;

    QSqlDatabase db() const { return QSqlDatabase::database(name_, false); }
    QString error() const { return error_; }

    // The driver's own sqlite3 handle: the Qt driver uses the system's libsqlite3.
    sqlite3* handle() const {
        // The driver wraps its pointer in a QVariant, so the type name is checked before the cast;
        // a different driver or a closed connection gives null. The handle stays owned by Qt: it
        // must not be closed here or used after this object is gone.
        const QVariant v = db().driver()->handle();
        if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) return nullptr;
        return *static_cast<sqlite3* const*>(v.constData());
    }

    // Runs on the same connection as handle(), so a BEGIN given here also covers what is read
    // through the raw handle.
    QString exec(const QString& sql) const {
        QSqlQuery q(db());
        return q.exec(sql) ? QString() : q.lastError().text();
    }

private:
    QString name_;
    QString error_;
};

// A plain sqlite3 connection, closed at the end of the scope.
class Handle {
public:
    // The flags decide what may happen to the file: without SQLITE_OPEN_CREATE a missing file is
    // an error, not a new database. A failed open usually still yields a handle, which carries the
    // message and has to be closed like a good one.
    Handle(const QString& path, int flags) {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, flags, nullptr) != SQLITE_OK)
            error_ = db_ ? sqlite_error(db_) : QStringLiteral("açılamadı");
    }
    ~Handle() { close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    // Clearing the pointer lets the destructor run after an explicit close without closing twice.
    void close() {
        if (db_) sqlite3_close(db_);
        db_ = nullptr;
    }
    sqlite3* get() const { return db_; }
    QString error() const { return error_; }

    // Returns an empty string on success. The message is allocated by SQLite, so it is copied into
    // a QString before sqlite3_free; freeing null does nothing.
    QString exec(const QString& sql) const {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &message) == SQLITE_OK)
            return {};
        const QString out = QString::fromUtf8(message ? message : "error");
        sqlite3_free(message);
        return out;
    }

private:
    sqlite3* db_ = nullptr;
    QString error_;
};

qint64 page_size(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    qint64 out = 4096;
    if (sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        out = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return out;
}

// Cancelled is kept apart from Failed because callers answer it with cancelled_by_user(), and
// `error` is filled in only for Failed.
enum class Copy { Done, Cancelled, Failed };

// The page copy itself, reporting bytes after every step and stopping when told to.
Copy copy_pages(sqlite3* dest, sqlite3* source, const BackupControl& control, qint64* bytes,
                QString* error) {
    // The destination comes first in this call, and SQLite leaves errors of the backup functions
    // on the destination connection, which is why the messages here are read from `dest`.
    sqlite3_backup* b = sqlite3_backup_init(dest, "main", source, "main");
    if (!b) {
        *error = sqlite_error(dest);
        return Copy::Failed;
    }
    const qint64 page = page_size(source);
    for (;;) {
        // At least one page per step: zero would copy nothing and the loop would not advance,
        // while a negative count would copy all the rest in one step, with no progress or cancel
        // in between.
        const int rc = sqlite3_backup_step(b, std::max(1, control.pages_per_step));
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            // Another connection holds a lock for a moment; the step is simply tried again.
            sqlite3_sleep(2);
            continue;
        }
        if (rc != SQLITE_OK && rc != SQLITE_DONE) {
            // Finishing releases the backup object, which must happen before either connection is
            // closed, and leaves the step's error on `dest` for the message below.
            sqlite3_backup_finish(b);
            *error = sqlite_error(dest);
            return Copy::Failed;
        }
        // Both counts are as of the last step. With 4096-byte pages, 1000 pages in all and 744
        // remaining, total is 4096000 and 256 pages, or 1048576 bytes, are reported as copied.
        const qint64 total = qint64(sqlite3_backup_pagecount(b)) * page;
        *bytes = total - qint64(sqlite3_backup_remaining(b)) * page;
        control.report(*bytes, total);
        if (rc == SQLITE_DONE) break;
        // Checked after the test for SQLITE_DONE, so a cancel arriving during the last step no
        // longer stops the copy.
        if (control.cancelled()) {
            sqlite3_backup_finish(b);
            return Copy::Cancelled;
        }
    }
    if (sqlite3_backup_finish(b) != SQLITE_OK) {
        *error = sqlite_error(dest);
        return Copy::Failed;
    }
    return Copy::Done;
}

// A temporary file beside `final_path`, so that the last step is a rename on one file system.
std::unique_ptr<QTemporaryFile> temporary_beside(const QString& final_path, QString* error) {
    // The six X's are replaced by characters that make the name unique. The object removes its
    // file when destroyed, so dropping the pointer is the whole clean-up of a failed job.
    auto tmp = std::make_unique<QTemporaryFile>(
        QFileInfo(final_path).absoluteDir().filePath(QStringLiteral(".velmora-XXXXXX.partial")));
    if (!tmp->open()) {
        *error = QStringLiteral("Geçici dosya oluşturulamadı (%1): %2")
                     .arg(QFileInfo(final_path).absolutePath(), tmp->errorString());
        return nullptr;
    }
    // Only the name is needed from here, as SQLite opens the file itself. The empty file counts as
    // an empty database, so it can be opened without the create flag.
    tmp->close();
    return tmp;
}

// Moves the finished temporary file to its name; POSIX rename replaces an empty target.
bool move_into_place(QTemporaryFile& tmp, const QString& final_path, QString* error) {
    if (std::rename(QFile::encodeName(tmp.fileName()).constData(),
                    QFile::encodeName(final_path).constData()) != 0) {
        *error = QStringLiteral("Yedek dosyası adlandırılamadı: %1").arg(final_path);
        return false;
    }
    // Called only after the rename succeeded: the file now belongs to its final name. On a failed
    // rename auto-removal stays on and the temporary file is deleted.
    tmp.setAutoRemove(false);
    return true;
}

// Declared ahead because keep_shop calls it before its definition.
QString delete_other_shops(const Handle& dest,
                           const QVector<backup_catalogue::ShopFilter>& filters);

// The copy's triggers (name and statement): set aside while other shops' rows are deleted, as
// they would refuse the deletion (the audit log's guards) or record it (the search lists).
QVector<QPair<QString, QString>> triggers_of(const Handle& dest) {
    QVector<QPair<QString, QString>> out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(dest.get(),
                           "SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND "
                           "sql IS NOT NULL",
                           -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            out.append(
                {QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))),
                 QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)))});
    sqlite3_finalize(st);
    return out;
}

// Keeps only the shop's rows of the copy and gives the freed pages back.
QString keep_shop(const Handle& dest, const QVector<backup_catalogue::ShopFilter>& filters) {
    // The statements are collected before the first drop, since dropping a trigger also removes
    // its text from sqlite_master.
    const QVector<QPair<QString, QString>> triggers = triggers_of(dest);
    for (const auto& [name, sql] : triggers) {
        Q_UNUSED(sql);
        // A double quote inside a name is doubled to stay part of it: a"b becomes "a""b".
        const QString failure =
            dest.exec(QStringLiteral("DROP TRIGGER \"%1\"")
                          .arg(QString(name).replace(QLatin1Char('"'), QLatin1String("\"\""))));
        if (!failure.isEmpty()) return failure;
    }
    if (const QString failure = delete_other_shops(dest, filters); !failure.isEmpty())
        return failure;
    // Recreated only after all deletions, from the saved text. A failure on the way leaves the
    // copy without some triggers, so the caller must discard it, as backup() does.
    for (const auto& [name, sql] : triggers) {
        Q_UNUSED(name);
        if (const QString failure = dest.exec(sql); !failure.isEmpty()) return failure;
    }
    // VACUUM can't run inside a transaction; these statements each commit on their own, so none is
    // open here.
    return dest.exec(QStringLiteral("VACUUM"));
}

// Goes through the filters in the order given and stops at the first failure. A table with an
// empty filter keeps all its rows.
QString delete_other_shops(const Handle& dest,
                           const QVector<backup_catalogue::ShopFilter>& filters) {
    for (const backup_catalogue::ShopFilter& f : filters) {
        if (f.filter.isEmpty()) continue;
        // IS NOT 1 also deletes rows whose filter is NULL. With a filter such as shop_id = 3, shop
        // 3 gives 1 and stays, shop 5 gives 0 and goes, and a NULL shop gives NULL and goes; a
        // plain NOT would have kept that last row.
        const QString failure = dest.exec(
            QStringLiteral("DELETE FROM \"%1\" WHERE (%2) IS NOT 1")
                .arg(QString(f.table).replace(QLatin1Char('"'), QLatin1String("\"\"")), f.filter));
        if (!failure.isEmpty()) return failure;
    }
    return {};
}

// Adds a one-row table saying when the backup was taken and for which shop. The table must not
// exist yet, or the CREATE fails the backup; restore() drops it, so a restored database can be
// backed up again.
QString record_time(const Handle& dest, const QDateTime& taken_at, int shop_id) {
    const QString table = QLatin1String(backup_catalogue::INFO_TABLE);
    QString failure = dest.exec(
        QStringLiteral("CREATE TABLE %1 (taken_at TEXT NOT NULL, shop_id INTEGER NOT NULL)")
            .arg(table));
    if (!failure.isEmpty()) return failure;
    sqlite3_stmt* st = nullptr;
    const QByteArray sql =
        QStringLiteral("INSERT INTO %1 (taken_at, shop_id) VALUES (?, ?)").arg(table).toUtf8();
    const QByteArray when = backup_file::time_text(taken_at).toUtf8();
    // The chain stops at the first call that fails, and the error is read before the statement is
    // finalized. An INSERT returns no row, so success is SQLITE_DONE.
    if (sqlite3_prepare_v2(dest.get(), sql.constData(), -1, &st, nullptr) != SQLITE_OK ||
        sqlite3_bind_text(st, 1, when.constData(), int(when.size()), SQLITE_TRANSIENT) !=
            SQLITE_OK ||
        sqlite3_bind_int(st, 2, shop_id) != SQLITE_OK || sqlite3_step(st) != SQLITE_DONE)
        failure = sqlite_error(dest.get());
    sqlite3_finalize(st);
    return failure;
}

} // namespace

BackupResult backup(const QString& source_path, const QString& out_dir, int shop_id,
                    const QDateTime& taken_at, const BackupControl& control) {
    // Checked first because opening a missing path through the Qt driver would create an empty
    // database there.
    if (!QFileInfo(source_path).isFile())
        return BackupResult::failed(
            QStringLiteral("Veritabanı dosyası bulunamadı: %1").arg(source_path));
    if (!QFileInfo(out_dir).isDir())
        return BackupResult::failed(QStringLiteral("Yedek klasörü bulunamadı: %1").arg(out_dir));
    const QString final_path =
        backup_file::new_backup_path(out_dir, taken_at, backup_file::SQLITE_SUFFIX);
    QString error;
    // Declared outside the block below, so both connections are closed before the file is renamed
    // or removed.
    std::unique_ptr<QTemporaryFile> tmp = temporary_beside(final_path, &error);
    if (!tmp) return BackupResult::failed(error);

    BackupResult result;
    {
        QtConnection source(source_path);
        if (!source.error().isEmpty())
            return BackupResult::failed(
                QStringLiteral("Veritabanı açılamadı: %1").arg(source.error()));
        sqlite3* handle = source.handle();
        if (!handle)
            return BackupResult::failed(QStringLiteral("SQLite sürücüsünün bağlantısı alınamadı."));
        // One read transaction for the whole copy: every step reads the same snapshot, and
        // writes of the counters meanwhile neither wait for it nor make it start again.
        error = source.exec(QStringLiteral("BEGIN"));
        // A plain BEGIN takes no snapshot yet; the first read does. This query is that read, and
        // its result isn't needed.
        if (error.isEmpty())
            error = source.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
        if (!error.isEmpty())
            return BackupResult::failed(QStringLiteral("Yedek başlatılamadı: %1").arg(error));
        QVector<backup_catalogue::ShopFilter> filters;
        if (shop_id > 0) {
            try {
                // Given the connection that holds the transaction, so whatever it reads comes from
                // the snapshot being copied.
                filters = backup_catalogue::shop_filters(source.db(), shop_id);
            } catch (const DatabaseError& e) {
                source.exec(QStringLiteral("ROLLBACK"));
                return BackupResult::failed(e.text());
            }
        }
        Handle dest(tmp->fileName(), SQLITE_OPEN_READWRITE);
        if (!dest.error().isEmpty()) {
            source.exec(QStringLiteral("ROLLBACK"));
            return BackupResult::failed(
                QStringLiteral("Yedek dosyası açılamadı: %1").arg(dest.error()));
        }
        const Copy copy = copy_pages(dest.get(), handle, control, &result.bytes, &error);
        // Nothing was written, so this just ends the read transaction. It comes before the
        // trimming, which works on the copy alone and need not hold the source's snapshot.
        source.exec(QStringLiteral("ROLLBACK"));
        if (copy == Copy::Cancelled) return BackupResult::cancelled_by_user();
        if (copy == Copy::Failed)
            return BackupResult::failed(QStringLiteral("Yedek alınamadı: %1").arg(error));
        // The record is added after the trimming, so the deletions can't touch it.
        if (shop_id > 0) error = keep_shop(dest, filters);
        if (error.isEmpty()) error = record_time(dest, taken_at, shop_id);
        // One self-contained file, with no journal beside it.
        if (error.isEmpty()) error = dest.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
        if (!error.isEmpty())
            return BackupResult::failed(QStringLiteral("Yedek alınamadı: %1").arg(error));
        dest.close();
    }
    if (!move_into_place(*tmp, final_path, &error)) return BackupResult::failed(error);
    result.ok = true;
    result.file = final_path;
    return result;
}

BackupResult restore(const QString& file, const QString& target_path,
                     const BackupControl& control) {
    if (!QFileInfo(file).isFile())
        return BackupResult::failed(QStringLiteral("Yedek dosyası bulunamadı: %1").arg(file));
    const QFileInfo target(target_path);
    if (target.exists()) {
        QStringList objects;
        // A file of zero bytes is already an empty database and needs no look inside.
        if (target.size() > 0) {
            QtConnection existing(target_path);
            try {
                // A target that can't be opened or listed puts its error text in the list, so it
                // counts as not empty and is refused instead of being replaced.
                objects = existing.error().isEmpty() ? backup_catalogue::objects(existing.db())
                                                     : QStringList{existing.error()};
            } catch (const DatabaseError& e) {
                objects << e.text();
            }
        }
        if (!objects.isEmpty())
            return BackupResult::failed(
                QStringLiteral("Hedef veritabanı boş değil (%1 tablo var). Yedek "
                               "yalnızca boş bir veritabanına dönülebilir.")
                    .arg(objects.size()));
    }
    if (!target.absoluteDir().exists())
        return BackupResult::failed(
            QStringLiteral("Hedef klasör bulunamadı: %1").arg(target.absolutePath()));
    QString error;
    std::unique_ptr<QTemporaryFile> tmp = temporary_beside(target_path, &error);
    if (!tmp) return BackupResult::failed(error);

    BackupResult result;
    {
        // Opened read-only, so restoring can't alter the backup.
        Handle source(file, SQLITE_OPEN_READONLY);
        if (!source.error().isEmpty())
            return BackupResult::failed(
                QStringLiteral("Yedek dosyası açılamadı: %1").arg(source.error()));
        Handle dest(tmp->fileName(), SQLITE_OPEN_READWRITE);
        if (!dest.error().isEmpty())
            return BackupResult::failed(
                QStringLiteral("Hedef dosya açılamadı: %1").arg(dest.error()));
        const Copy copy = copy_pages(dest.get(), source.get(), control, &result.bytes, &error);
        if (copy == Copy::Cancelled) return BackupResult::cancelled_by_user();
        if (copy == Copy::Failed)
            return BackupResult::failed(QStringLiteral("Yedekten dönülemedi: %1").arg(error));
        // The record of the backup is not the shop's data.
        error = dest.exec(QStringLiteral("DROP TABLE IF EXISTS %1")
                              .arg(QLatin1String(backup_catalogue::INFO_TABLE)));
        if (error.isEmpty()) error = dest.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
        if (!error.isEmpty())
            return BackupResult::failed(QStringLiteral("Yedekten dönülemedi: %1").arg(error));
        dest.close();
    }
    // The copying worked on the temporary file alone; this rename is the step that puts the
    // database at `target_path`, replacing an empty file there.
    if (!move_into_place(*tmp, target_path, &error)) return BackupResult::failed(error);
    result.ok = true;
    result.file = file;
    return result;
}

} // namespace backup_sqlite
