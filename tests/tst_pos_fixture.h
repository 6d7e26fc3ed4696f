#pragma once

// A fresh shop database per test case (SQLite file or MariaDB database) with a raw
// connection beside the data layer, so rows can be checked with plain SQL.

#include "database/db_connection.h"
#include "database/init_db.h"
#include "test_support.h"
#include "ui/custom_message_box.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

struct ShownBox {
    QString title;
    QString message;
    QString icon_type;
};

class PosFixture {
public:
    // Returns false (after QSKIP/QFAIL has been recorded) when the backend is unavailable.
    bool open(const QString& backend, int shop_id = 1) {
        if (backend == QLatin1String("mariadb")) {
            if (testsupport::mysql_server_url().isEmpty()) return false;
            url = testsupport::create_mysql_database(QStringLiteral("pos"));
        } else {
            url = QStringLiteral("sqlite:///") + dir.filePath(QStringLiteral("pos.db"));
        }
        db_manager.init_db(url);
        db_manager.set_shop_id(shop_id);
        schema::init_db();
        const QString err = testsupport::open_raw_connection(url, RAW);
        if (!err.isEmpty()) qFatal("raw connection failed: %s", qPrintable(err));
        CustomMessageBox::set_answerer([this](CustomMessageBox& box) -> std::optional<QString> {
            boxes.append({box.title(), box.message(), box.icon_type()});
            return box.buttons().value(0);
        });
        return true;
    }

    ~PosFixture() {
        CustomMessageBox::clear_answerer();
        if (url.isEmpty()) return;
        SessionLocal().close();
        QSqlDatabase::database(RAW).close();
        QSqlDatabase::removeDatabase(RAW);
        if (url.startsWith(QLatin1String("mysql"))) testsupport::drop_mysql_database(url);
    }

    Session& session() { return SessionLocal(); }

    QSqlQuery raw(const QString& sql, const QVariantList& binds = {}) {
        QSqlQuery q(QSqlDatabase::database(RAW));
        q.prepare(sql);
        for (const QVariant& v : binds) q.addBindValue(v);
        if (!q.exec()) qFatal("raw SQL failed: %s: %s", qPrintable(sql),
                              qPrintable(q.lastError().text()));
        return q;
    }

    QVariant raw_value(const QString& sql, const QVariantList& binds = {}) {
        QSqlQuery q = raw(sql, binds);
        return q.next() ? q.value(0) : QVariant();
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
    static constexpr const char* RAW = "pos_raw";
    QTemporaryDir dir;
};

// Opens the fixture for the current backend row or skips/fails the case.
#define POS_OPEN(fixture, ...)                                                                 \
    do {                                                                                       \
        QFETCH(QString, backend);                                                              \
        if (backend == QLatin1String("mariadb")) VELMORA_REQUIRE_MYSQL();                      \
        QVERIFY(fixture.open(backend __VA_OPT__(, ) __VA_ARGS__));                             \
    } while (0)
