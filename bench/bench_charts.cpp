// The report charts: a year's figures (365 days of turnover, buy-back and fine-gold stock)
// drawn into the charts and rendered once (goal: at most 50 ms), beside rendering the same
// charts empty at the same size.
#include "bench_registry.h"
#include "bench_support.h"

#include "ui/report_charts.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QRandomGenerator>
#include <cmath>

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

} // namespace
