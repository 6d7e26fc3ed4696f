// The report charts:
//
//   report_chart_redraw_year_ms: a year's figures (365 days of turnover, buy-back and
//     fine-gold stock) drawn into the charts and rendered once (goal: at most 50 ms);
//     baseline *_empty_render_ms: the same charts rendered empty at the same size.
//   report_chart_year_read_{sqlite,mariadb}_ms: the chart worker's reads of one year (money
//     and stock per day) on 100,000 sales of three items; baseline *_sql_ms: the same two
//     grouped sums as bare SQL on the same connection.
#include "bench_registry.h"
#include "bench_support.h"

#include "database/report_series_queries.h"
#include "database/sql_values.h"
#include "ui/report_charts.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QRandomGenerator>
#include <QSqlError>
#include <cmath>
#include <cstdio>

namespace {

// A year of a busy shop: sales most days, buy-backs on some, the stock drifting with both.
ChartData year(quint32 seed) {
    QRandomGenerator random(seed);
    ChartData d;
    d.money.first = d.stock.first = QDate(2026, 1, 1);
    double has = 8505.0;
    for (int day = 0; day < 365; ++day) {
        const bool closed = day % 7 == 6;
        const double sold = closed ? 0.0 : 20000.0 + random.bounded(180000);
        const double bought = closed || random.bounded(3) == 0 ? 0.0 : random.bounded(60000);
        d.money.sales << sold;
        d.money.purchases << bought;
        has += (bought - sold) / 30000.0 + 40.0 * std::sin(day / 20.0);
        d.stock.grams << has * 1.35;
        d.stock.has_grams << has;
    }
    return d;
}

BenchRegistration
    chart_redraw(QStringLiteral("report_chart_redraw_year_ms"), [](BenchContext& ctx) {
        // The charts tab at the size it has on a 1366×768 screen, as a window of that size.
        ReportCharts charts;
        charts.resize(1366, 768);
        charts.show();
        QCoreApplication::processEvents();
        const ChartData years[2] = {year(1), year(2)};
        const ChartData empty;
        int turn = 0;
        qint64 pixels = 0;
        // Every run draws other figures than the run before, so none is a no-op; the events it
        // posts (the charts' layout) are handled inside the timed part.
        const double ms = bench_support::median_ms(
            [&] {
                charts.apply(years[turn++ % 2]);
                QCoreApplication::processEvents();
                pixels += charts.grab().width();
            },
            30);
        const double empty_ms = bench_support::median_ms(
            [&] {
                charts.apply(empty);
                QCoreApplication::processEvents();
                pixels += charts.grab().width();
            },
            30);
        ctx.report_ms_against(QStringLiteral("report_chart_redraw_year"), ms,
                              QStringLiteral("_empty_render_ms"), empty_ms);
        Q_UNUSED(pixels);
    });

void year_read(BenchContext& ctx, const QString& backend) {
    const QString url = bench_support::create_scratch_database(backend, ctx.work_dir, ctx.mysql_url,
                                                               QStringLiteral("bench_charts"));
    if (url.isEmpty()) return;
    try {
        bench_support::GenOptions o;
        o.shops = 1;
        o.products_per_shop = 3000;
        o.sales = 100000;
        o.items_per_sale = 3;
        o.customers = 0;
        o.days = 365;
        bench_support::generate_data(url, o);
        Session& s = db_manager.get_session();
        const QDate last = QDate::currentDate();
        const QDate first = last.addDays(-364);
        qsizetype days = 0;
        const double layer = bench_support::median_ms(
            [&] {
                days += report_series_queries::money_by_day(s, first, last).sales.size();
                days += report_series_queries::stock_by_day(s, first, last).grams.size();
            },
            9);

        const bool mysql = s.is_mysql();
        const QString day = mysql ? QStringLiteral("CAST(DATE(s.date) AS CHAR)")
                                  : QStringLiteral("substr(s.date, 1, 10)");
        QSqlQuery money(s.connection()), stock(s.connection());
        money.setForwardOnly(true);
        stock.setForwardOnly(true);
        money.prepare(QStringLiteral("SELECT %1, s.transaction_type, SUM(i.snapshot_price_per_unit "
                                     "* i.quantity) FROM sales s JOIN sale_items i ON i.sale_id = "
                                     "s.id WHERE s.shop_id = 1 AND i.shop_id = 1 AND s.date >= ? "
                                     "AND s.date < ? GROUP BY %1, s.transaction_type")
                          .arg(day));
        stock.prepare(QStringLiteral("SELECT %1, s.transaction_type, SUM(p.weight_gr * "
                                     "p.base_purity * i.quantity) FROM sales s JOIN sale_items i "
                                     "ON i.sale_id = s.id JOIN products p ON p.id = i.product_id "
                                     "WHERE s.shop_id = 1 AND s.date >= ? AND p.category IS NOT "
                                     "NULL AND p.category <> 'Sarrafiye' GROUP BY %1, "
                                     "s.transaction_type")
                          .arg(day));
        const QVariant from = sql_values::from_datetime(QDateTime(first, QTime(0, 0)), mysql);
        const QVariant to =
            sql_values::from_datetime(QDateTime(last.addDays(1), QTime(0, 0)), mysql);
        qsizetype rows = 0;
        const double bare = bench_support::median_ms(
            [&] {
                money.bindValue(0, from);
                money.bindValue(1, to);
                stock.bindValue(
                    0, sql_values::from_datetime(QDateTime(first.addDays(1), QTime(0, 0)), mysql));
                for (QSqlQuery* q : {&money, &stock}) {
                    if (!q->exec())
                        std::fprintf(stderr, "bench_charts: %s\n",
                                     qPrintable(q->lastError().text()));
                    while (q->next())
                        rows += q->value(0).toString().size();
                    q->finish();
                }
            },
            9);
        s.close();
        ctx.report_ms_against(QStringLiteral("report_chart_year_read_%1").arg(backend), layer,
                              QStringLiteral("_sql_ms"), bare);
        Q_UNUSED(days);
        Q_UNUSED(rows);
    } catch (const DatabaseError& e) {
        std::fprintf(stderr, "bench_charts: %s\n", qPrintable(e.text()));
    }
    db_manager.get_session().close();
    bench_support::drop_scratch_database(url);
}

BenchRegistration year_read_sqlite(QStringLiteral("report_chart_year_read_sqlite_ms"),
                                   [](BenchContext& ctx) {
                                       year_read(ctx, QStringLiteral("sqlite"));
                                   });
BenchRegistration year_read_mariadb(QStringLiteral("report_chart_year_read_mariadb_ms"),
                                    [](BenchContext& ctx) {
                                        if (!ctx.mysql_url.isEmpty())
                                            year_read(ctx, QStringLiteral("mariadb"));
                                    });

} // namespace
