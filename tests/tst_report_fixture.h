#pragma once

// Shop data for report tests, written with plain SQL beside the data layer, and a way to run
// one report worker to its end.

#include "database_fixture.h"
#include "models/report_records.h"
#include "ui/reports_worker.h"

#include <QSignalSpy>

namespace reporttest {

// A stored date-time as the program writes it (SQLite text with six fractional digits).
inline QVariant stamp(const DbFixture& fx, const QDateTime& when) {
    // MySQL gets the date-time itself; SQLite compares text, so the digits must match the stored
    // form: 10:15:42.250 becomes 10:15:42.250000.
    if (fx.mysql) return when;
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QStringLiteral("000");
}

inline qint64 add_product(const DbFixture& fx, const QString& name, const QVariant& category,
                          const QVariant& weight, const QVariant& stock, int shop_id = 1,
                          const QString& barcode = QString()) {
    // Without a barcode the name serves, so Kolye is stored as B-Kolye.
    fx.raw_exec(QStringLiteral("INSERT INTO products (shop_id, barcode, name, category, weight_gr, "
                               "base_purity, labor_milyem, stock_quantity) "
                               "VALUES (?, ?, ?, ?, ?, 0.916, 0.0, ?)"),
                {shop_id, barcode.isEmpty() ? QStringLiteral("B-") + name : barcode, name, category,
                 weight, stock});
    return fx.scalar(QStringLiteral("SELECT MAX(id) FROM products")).toLongLong();
}

struct Item {
    qint64 product_id;
    QVariant quantity = 1;
    double price = 100.0;
    QVariant profit = 0.0;
};

inline qint64 add_sale(const DbFixture& fx, const QString& type, const QDateTime& when,
                       const QVector<Item>& items, int shop_id = 1) {
    fx.raw_exec(QStringLiteral("INSERT INTO sales (shop_id, transaction_type, date, "
                               "total_amount_tl) VALUES (?, ?, ?, 0.0)"),
                {shop_id, type, stamp(fx, when)});
    const qint64 sale_id = fx.scalar(QStringLiteral("SELECT MAX(id) FROM sales")).toLongLong();
    for (const Item& i : items)
        // With the sale's type and date, as every writer of items copies them.
        fx.raw_exec(
            QStringLiteral("INSERT INTO sale_items (shop_id, sale_id, product_id, "
                           "snapshot_price_per_unit, profit_per_unit, quantity, "
                           "transaction_type, date) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {shop_id, sale_id, i.product_id, i.price, i.profit, i.quantity, type, stamp(fx, when)});
    return sale_id;
}

// Runs the worker on its thread to the end and returns what it emitted (exactly once).
inline ReportResult run_worker(ReportsWorker& w) {
    // Connected before start(), since a quick worker may emit before the next line runs; wait()
    // then makes the recorded result readable here.
    QSignalSpy spy(&w, &ReportsWorker::finished);
    w.start();
    w.wait();
    if (spy.size() != 1) qWarning("finished emitted %d times", int(spy.size()));
    return spy.isEmpty() ? ReportResult{} : spy.first().first().value<ReportResult>();
}

inline ReportResult run_lines(ReportType type, const QDate& first, const QDate& last,
                              int shop_id = 1) {
    ReportsWorker w(type, QDateTime(first, QTime(0, 0, 0)), QDateTime(last, QTime(23, 59, 59)),
                    std::nullopt, shop_id);
    return run_worker(w);
}

inline ReportResult run_stock(const QDateTime& now,
                              const std::optional<ReportsWorker::Range>& range = std::nullopt,
                              int shop_id = 1) {
    ReportsWorker w(ReportType::Stock, now, now, range, shop_id);
    // Has to be set before run_worker starts the thread, which may read it.
    w.set_now(now);
    return run_worker(w);
}

} // namespace reporttest
