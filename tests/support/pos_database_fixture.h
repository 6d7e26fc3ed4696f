#pragma once

// The shared database fixture as the counter's tests use it, with message boxes answered.
// Header-only, since it needs the ui layer, which the support library does not link.

#include "database_fixture.h"
#include "ui/custom_message_box.h"

#include <optional>

// What a message box showed, as the counter's tests record it.
struct ShownBox {
    QString title;
    QString message;
    CustomMessageBox::Kind icon_type{};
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
