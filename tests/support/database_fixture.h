#pragma once

// One fresh database per test case (a temporary SQLite file or a new MariaDB database whose
// default character set is latin1, as on a shop's server), opened through db_manager, plus a
// raw connection that reads rows back with plain SQL as an independent oracle.
//
// A setup step that fails (no database, a raw statement the driver refuses) fails the case
// it belongs to with the driver's text; the other cases of the executable still run.

#include "database/db_connection.h"
#include "database/init_db.h"
#include "models/product.h"
#include "test_support.h"
#include "ui/custom_message_box.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <functional>
#include <optional>

class DbFixture {
public:
    enum class Setup { Tables, Empty };

    explicit DbFixture(const QString& backend, Setup setup = Setup::Tables)
        : backend(backend), mysql(backend == QLatin1String("mariadb")) {
        static int serial = 0;
        raw_name_ = QStringLiteral("oracle_%1").arg(++serial);
        if (mysql) {
            url = testsupport::create_mysql_database(QStringLiteral("vdb"), &error);
            if (!error.isEmpty()) return;
            error = testsupport::open_raw_connection(url, raw_name_);
            if (!error.isEmpty()) return;
            const QString name = url.mid(url.lastIndexOf(QLatin1Char('/')) + 1);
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
    }

    ~DbFixture() {
        if (db_manager.is_open()) db_manager.get_session().close();
        db_manager.set_shop_id(1);
        {
            QSqlDatabase db = QSqlDatabase::database(raw_name_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(raw_name_);
        if (mysql && !url.isEmpty()) testsupport::drop_mysql_database(url);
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
    QTemporaryDir dir_;
    QString raw_name_;
};

// Declares `fx` for the row's backend; skips a MariaDB row without a server (fails under CI).
#define OPEN_BACKEND(fx, ...)                                                                      \
    QFETCH(QString, backend);                                                                      \
    if (backend == QLatin1String("mariadb")) VELMORA_REQUIRE_MYSQL();                              \
    DbFixture fx(backend, ##__VA_ARGS__);                                                          \
    QVERIFY2(fx.error.isEmpty(), qPrintable(fx.error))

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

// What a message box showed, as the counter's tests record it.
struct ShownBox {
    QString title;
    QString message;
    QString icon_type;
};

// The database fixture for the counter's tests: opened on demand for a backend row, with the
// active shop set and every message box answered with its first button and recorded.
class PosFixture {
public:
    // Returns false with the reason in error() when the database cannot be set up.
    bool open(const QString& backend, int shop_id = 1) {
        if (backend == QLatin1String("mariadb") && testsupport::mysql_server_url().isEmpty()) {
            error_ = QStringLiteral("no MariaDB test server (VELMORA_TEST_MYSQL_URL unset)");
            return false;
        }
        db_.emplace(backend);
        if (!db_->error.isEmpty()) {
            error_ = db_->error;
            return false;
        }
        url = db_->url;
        db_manager.set_shop_id(shop_id);
        CustomMessageBox::set_answerer([this](CustomMessageBox& box) -> std::optional<QString> {
            boxes.append({box.title(), box.message(), box.icon_type()});
            return box.buttons().value(0);
        });
        return true;
    }

    ~PosFixture() { CustomMessageBox::clear_answerer(); }

    const QString& error() const { return error_; }
    DbFixture& db() { return *db_; }
    Session& session() { return SessionLocal(); }

    // A raw statement beside the data layer; a failure fails the case (see DbFixture).
    QSqlQuery raw(const QString& sql, const QVariantList& binds = {}) {
        return db_->raw_exec(sql, binds);
    }
    QVariant raw_value(const QString& sql, const QVariantList& binds = {}) {
        return db_->scalar(sql, binds);
    }

    qint64 add_product(const QString& barcode, const QString& name, const QString& category,
                       double weight, double purity, double labor, int stock, int shop_id = 1) {
        QSqlQuery q = raw(QStringLiteral("INSERT INTO products (shop_id, barcode, name, category, "
                                         "weight_gr, base_purity, labor_milyem, stock_quantity) "
                                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                          {shop_id, barcode, name, category, weight, purity, labor, stock});
        return q.lastInsertId().toLongLong();
    }

    int stock_of(qint64 product_id) {
        return raw_value(QStringLiteral("SELECT stock_quantity FROM products WHERE id = ?"),
                         {product_id})
            .toInt();
    }

    int count(const QString& table) {
        return raw_value(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
    }

    QString url;
    QList<ShownBox> boxes;

private:
    std::optional<DbFixture> db_;
    QString error_;
};

// Opens the fixture for the current backend row or skips/fails the case.
#define POS_OPEN(fixture, ...)                                                                     \
    do {                                                                                           \
        QFETCH(QString, backend);                                                                  \
        if (backend == QLatin1String("mariadb")) VELMORA_REQUIRE_MYSQL();                          \
        QVERIFY2(fixture.open(backend __VA_OPT__(, ) __VA_ARGS__), qPrintable(fixture.error()));   \
    } while (0)
