#pragma once

// A day of sales and buy-backs for the export tests, and the same report read with plain SQL
// as the oracle: one canonical text per detail line, the coin tally and the cards' sums.

#include "tst_report_fixture.h"
#include "ui/export_worker.h"

#include <QSignalSpy>
#include <algorithm>

namespace exporttest {

using namespace reporttest;

inline const QDate DAY(2026, 3, 5);
// Turkish letters, and a name with the CSV separator, a quote and a line break.
inline const QString BRACELET = QStringLiteral("22 Ayar Burma Bilezik İğneli Şık");
inline const QString ODD = QStringLiteral("Yüzük; \"Özel\"\nSatır");
inline const QString COIN = QStringLiteral("Çeyrek Altın");

// 40 sales over DAY (62 lines: more than one printed page), 3 buy-backs, and rows that must
// stay out: a sale of the day before and another shop's sale of the day.
inline void seed_day(const DbFixture& fx) {
    const qint64 coin = add_product(fx, COIN, QStringLiteral("Sarrafiye"), 1.75, 10);
    const qint64 bracelet = add_product(fx, BRACELET, QStringLiteral("Bilezik"), 12.35, 5);
    const qint64 ring = add_product(fx, ODD, QStringLiteral("Yüzük"), 3.2, 2);
    const qint64 theirs =
        add_product(fx, QStringLiteral("Başka Dükkân"), QStringLiteral("Bilezik"), 9.0, 1, 2);
    for (int i = 0; i < 40; ++i) {
        QVector<Item> items = {{bracelet, 1, 3000.5 + i, 150.25}};
        if (i % 3 == 0) items << Item{coin, 2, 5100.75, 0.0};
        if (i % 5 == 0) items << Item{ring, 1, 1234.5, 99.9};
        add_sale(fx, QStringLiteral("SALE"), QDateTime(DAY, QTime(9, 0).addSecs(i * 600)), items);
    }
    for (int i = 0; i < 3; ++i)
        add_sale(fx, QStringLiteral("PURCHASE"), QDateTime(DAY, QTime(16, 0).addSecs(i * 60)),
                 {{bracelet, 1, 2800.0 + i}, {coin, 3, 4900.0}});
    add_sale(fx, QStringLiteral("SALE"), QDateTime(DAY.addDays(-1), QTime(12, 0)),
             {{bracelet, 1, 999.0, 1.0}});
    add_sale(fx, QStringLiteral("SALE"), QDateTime(DAY, QTime(12, 0)), {{theirs, 1, 777.0, 7.0}},
             2);
}

inline QDateTime sql_datetime(const QVariant& v) {
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    return QDateTime::fromString(v.toString().left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

inline QString fixed2(double v) {
    return QString::number(v, 'f', 2);
}

struct Oracle {
    QStringList lines; // "date|weight|name|category|qty|price|profit|total", sorted
    QList<std::pair<QString, qint64>> tally;
    double total = 0, profit = 0, coins = 0;
    qint64 count = 0;
};

// The shop's lines of one type over DAY with plain SQL. Coins show no weight and no profit.
inline Oracle oracle(const DbFixture& fx, bool sales) {
    Oracle o;
    QMap<QString, qint64> tally;
    const auto rows =
        fx.rows(QStringLiteral(
                    "SELECT s.date, p.weight_gr, p.name, p.category, i.quantity, "
                    "i.snapshot_price_per_unit, i.profit_per_unit FROM sales s "
                    "JOIN sale_items i ON i.sale_id = s.id JOIN products p ON p.id = i.product_id "
                    "WHERE s.shop_id = 1 AND i.shop_id = 1 AND p.shop_id = 1 "
                    "AND s.transaction_type = ? AND s.date >= ? AND s.date < ?"),
                {sales ? QStringLiteral("SALE") : QStringLiteral("PURCHASE"),
                 stamp(fx, QDateTime(DAY, QTime(0, 0))),
                 stamp(fx, QDateTime(DAY.addDays(1), QTime(0, 0)))});
    for (const QVariantList& r : rows) {
        const bool coin = r[3].toString() == QLatin1String("Sarrafiye");
        const qint64 qty = r[4].toLongLong();
        const double price = r[5].toDouble(), total = price * qty;
        const double profit = r[6].toDouble() * qty;
        QStringList f = {sql_datetime(r[0]).toString(Qt::ISODate),
                         coin ? QString() : fixed2(r[1].toDouble()), r[2].toString(),
                         r[3].toString(), QString::number(qty)};
        if (sales) f << fixed2(price) << (coin ? QString() : fixed2(profit));
        f << fixed2(total);
        o.lines << f.join(QLatin1Char('|'));
        o.total += total;
        o.count += qty;
        if (coin) {
            o.coins += total;
            tally[r[2].toString()] += qty;
        } else {
            o.profit += profit;
        }
    }
    o.lines.sort();
    for (auto i = tally.cbegin(); i != tally.cend(); ++i)
        o.tally << std::pair{i.key(), i.value()};
    return o;
}

inline ExportRequest day_request(ReportType type, exporting::Format format, const QString& path) {
    ExportRequest r;
    r.format = format;
    r.path = path;
    r.type = type;
    r.first = QDateTime(DAY, QTime(0, 0, 0));
    r.last = QDateTime(DAY, QTime(23, 59, 59));
    r.now = QDateTime(DAY, QTime(18, 0, 0));
    r.title = QStringLiteral("Satış Raporu — 05.03.2026");
    return r;
}

struct Run {
    ExportResult result;
    QList<std::pair<qint64, qint64>> progress;
};

// Runs one export to its end: what it reported, and every progress step.
inline Run run_export(ExportWorker& w) {
    Run run;
    QSignalSpy done(&w, &ExportWorker::export_finished);
    QSignalSpy steps(&w, &ExportWorker::progressed);
    w.start();
    w.wait();
    if (done.size() != 1) qWarning("export_finished emitted %d times", int(done.size()));
    if (!done.isEmpty()) run.result = done.first().first().value<ExportResult>();
    for (const QList<QVariant>& s : steps)
        run.progress << std::pair{s[0].toLongLong(), s[1].toLongLong()};
    return run;
}

} // namespace exporttest
