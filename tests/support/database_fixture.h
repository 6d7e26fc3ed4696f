#pragma once

// One fresh database per test case (a temporary SQLite file or a new MariaDB database whose
// default character set is latin1, as on a shop's server), opened through db_manager, plus a
// raw connection that reads rows back with plain SQL as an independent oracle. With
// Setup::SharedTables a MariaDB case instead gets the one database of its executable, tables
// made once and emptied before each case, for suites of many cases that need only empty tables.
//
// A setup step that fails (no database, a raw statement the driver refuses) fails the case
// it belongs to with the driver's text; the other cases of the executable still run.

#include "database/db_connection.h"
#include "database/init_db.h"
#include "models/product.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <functional>

class DbFixture {
public:
    enum class Setup { Tables, Empty, SharedTables };

    explicit DbFixture(const QString& backend, Setup setup = Setup::Tables)
        : backend(backend), mysql(backend == QLatin1String("mariadb")) {
        static int serial = 0;
        raw_name_ = QStringLiteral("oracle_%1").arg(++serial);
        if (mysql && setup == Setup::SharedTables) {
            open_shared();
            return;
        }
        if (setup == Setup::SharedTables) setup = Setup::Tables;
        if (mysql) {
            url = testsupport::create_mysql_database(QStringLiteral("vdb"), &error);
            if (!error.isEmpty()) return;
            error = testsupport::open_raw_connection(url, raw_name_);
            if (!error.isEmpty()) return;
            const QString name = testsupport::database_name_of(url);
            QSqlQuery q(raw());
            if (!q.exec(QStringLiteral("ALTER DATABASE `%1` CHARACTER SET latin1 COLLATE "
                                       "latin1_swedish_ci")
                            .arg(name))) {
                error = q.lastError().text();
                return;
            }
        } else {
            url = QStringLiteral("sqlite:///") + dir_.filePath(QStringLiteral("shop.db"));
        }
        try {
            db_manager.init_db(url);
            db_manager.set_shop_id(1);
            if (setup == Setup::Tables) schema::init_db();
        } catch (const DatabaseError& e) {
            error = e.text();
            return;
        }
        if (!mysql) error = testsupport::open_raw_connection(url, raw_name_);
        // The change notices of the set-up (and of an earlier case) are delivered now, not
        // to the pages this case builds.
        QCoreApplication::sendPostedEvents();
    }

    ~DbFixture() {
        if (db_manager.is_open()) db_manager.get_session().close();
        if (db_manager.is_open()) db_manager.get_session().set_shop_id(0);
        db_manager.set_shop_id(1);
        QCoreApplication::sendPostedEvents();
        {
            QSqlDatabase db = QSqlDatabase::database(raw_name_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(raw_name_);
        if (mysql && !shared_ && !url.isEmpty()) testsupport::drop_mysql_database(url);
    }

    QSqlDatabase raw() const { return QSqlDatabase::database(raw_name_, false); }

    QSqlQuery raw_exec(const QString& sql, const QVariantList& binds = {}) const {
        QSqlQuery q(raw());
        bool ok;
        if (binds.isEmpty()) {
            ok = q.exec(sql);
        } else {
            ok = q.prepare(sql);
            for (const QVariant& v : binds)
                q.addBindValue(v);
            ok = ok && q.exec();
        }
        // Recorded as this case's failure; the caller's later checks then only add to it.
        if (!ok)
            QTest::qFail(
                qPrintable(
                    QStringLiteral("raw statement failed: %1: %2").arg(sql, q.lastError().text())),
                __FILE__, __LINE__);
        return q;
    }

    QVariant scalar(const QString& sql, const QVariantList& binds = {}) const {
        QSqlQuery q = raw_exec(sql, binds);
        return q.next() ? q.value(0) : QVariant();
    }

    QList<QVariantList> rows(const QString& sql, const QVariantList& binds = {}) const {
        QSqlQuery q = raw_exec(sql, binds);
        QList<QVariantList> out;
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i);
            out << row;
        }
        return out;
    }

    // Runs fn on a thread of its own (with that thread's session) and returns what it threw.
    static QString run_in_thread(const std::function<void(Session&)>& fn) {
        QString failure;
        QThread* t = QThread::create([&] {
            try {
                Session& s = db_manager.get_session();
                try {
                    fn(s);
                } catch (...) {
                    s.close();
                    throw;
                }
                s.close();
            } catch (const DatabaseError& e) {
                failure = e.text();
            } catch (const std::exception& e) {
                failure = QString::fromUtf8(e.what());
            }
        });
        t->start();
        t->wait();
        delete t;
        return failure;
    }

    QString backend;
    bool mysql;
    QString url;
    QString error;

private:
    // Makes the executable's database on first use (dropped when the application object
    // goes), then empties its tables; db_manager is opened on it as for a fresh one.
    void open_shared() {
        shared_ = true;
        static QString shared_url;
        static QString shared_error;
        if (shared_url.isEmpty() && shared_error.isEmpty()) {
            shared_url = testsupport::create_mysql_database(QStringLiteral("vsh"), &shared_error);
            if (shared_error.isEmpty()) {
                qAddPostRoutine([] { testsupport::drop_mysql_database(shared_url); });
                shared_error = latin1_default(shared_url);
            }
            if (shared_error.isEmpty()) {
                try {
                    db_manager.init_db(shared_url);
                    schema::init_db();
                } catch (const DatabaseError& e) {
                    shared_error = e.text();
                }
            }
        }
        url = shared_url;
        error = shared_error;
        if (!error.isEmpty()) return;
        error = testsupport::open_raw_connection(url, raw_name_);
        if (!error.isEmpty()) return;
        error = empty_tables();
        if (!error.isEmpty()) return;
        try {
            db_manager.init_db(url);
            db_manager.set_shop_id(1);
        } catch (const DatabaseError& e) {
            error = e.text();
        }
    }

    // A shop server's databases default to latin1; the tables must not depend on it.
    static QString latin1_default(const QString& url) {
        const QString conn = QStringLiteral("latin1_default");
        QString failure = testsupport::open_raw_connection(url, conn);
        if (failure.isEmpty()) {
            QSqlQuery q(QSqlDatabase::database(conn, false));
            if (!q.exec(QStringLiteral("ALTER DATABASE `%1` CHARACTER SET latin1 COLLATE "
                                       "latin1_swedish_ci")
                            .arg(testsupport::database_name_of(url))))
                failure = q.lastError().text();
        }
        QSqlDatabase::removeDatabase(conn);
        return failure;
    }

    // Every row of every table goes, whatever the case before left behind.
    QString empty_tables() const {
        QSqlQuery q(raw());
        QStringList tables;
        if (!q.exec(QStringLiteral("SHOW TABLES"))) return q.lastError().text();
        while (q.next())
            tables << q.value(0).toString();
        if (!q.exec(QStringLiteral("SET FOREIGN_KEY_CHECKS = 0"))) return q.lastError().text();
        // The audit trail's triggers refuse DELETE; TRUNCATE, which needs the DROP privilege,
        // fires no trigger.
        for (const QString& table : tables)
            if (!q.exec((table == QLatin1String("audit_log") ? QStringLiteral("TRUNCATE TABLE `%1`")
                                                             : QStringLiteral("DELETE FROM `%1`"))
                            .arg(table)))
                return q.lastError().text();
        if (!q.exec(QStringLiteral("SET FOREIGN_KEY_CHECKS = 1"))) return q.lastError().text();
        return {};
    }

    QTemporaryDir dir_;
    QString raw_name_;
    bool shared_ = false;
};

// Declares `fx` for the row's backend; skips a MariaDB row without a server (fails under CI).
#define OPEN_BACKEND(fx, ...)                                                                      \
    QFETCH(QString, backend);                                                                      \
    if (backend == QLatin1String("mariadb")) VELMORA_REQUIRE_MYSQL();                              \
    DbFixture fx(backend, ##__VA_ARGS__);                                                          \
    QVERIFY2(fx.error.isEmpty(), qPrintable(fx.error))

// Rows as texts: MariaDB hands binary-collated text back as bytes.
inline QList<QStringList> texts(const QList<QVariantList>& rows) {
    QList<QStringList> out;
    for (const QVariantList& row : rows) {
        QStringList line;
        for (const QVariant& v : row)
            line << v.toString();
        out << line;
    }
    return out;
}

// A product of the given shop with a Turkish name, for rows that need one.
inline Product sample_product(const QString& barcode, int shop_id = 1, int stock = 1) {
    Product p;
    p.shop_id = shop_id;
    p.barcode = barcode;
    p.name = QStringLiteral("Ürün ") + barcode;
    p.category = QStringLiteral("Bilezik");
    p.weight_gr = 10.5;
    p.stock_quantity = stock;
    return p;
}

// Declares `fx` on MariaDB, for tests without backend rows; skips without a server (fails
// under CI).
#define OPEN_MARIADB(fx, ...)                                                                      \
    VELMORA_REQUIRE_MYSQL();                                                                       \
    DbFixture fx(QStringLiteral("mariadb"), ##__VA_ARGS__);                                        \
    QVERIFY2(fx.error.isEmpty(), qPrintable(fx.error))

// Rows "<backend>: <case>" for data tables that combine the two backends with cases.
inline void add_backend_rows(const QString& name, const std::function<void(QTestData&)>& fill) {
    for (const char* b : {"sqlite", "mariadb"}) {
        QTestData& row =
            QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(b), name)));
        row << QString::fromLatin1(b);
        fill(row);
    }
}
