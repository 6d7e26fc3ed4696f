/*
 * Computes one report on a worker thread and hands it over in a single signal. run() picks the
 * queries by report type and gathers their results in one ReportResult: totals, a first page of
 * lines and the returns for sales and purchases, or stock figures. Past stock is worked out
 * backwards, from today's holdings and the movements after the wanted instant. The start and end
 * dates serve the transaction reports, while the stock report uses the custom range or, without
 * one, a standard set of instants.
 */
#include "ui/reports_worker.h"

#include "database/report_pages.h"
#include "database/report_queries.h"
#include "domain/report_stock.h"
#include "models/sale.h"
#include "ui/report_session.h"

ReportsWorker::ReportsWorker(ReportType report_type, const QDateTime& start_dt,
                             const QDateTime& end_dt, const std::optional<Range>& custom_range,
                             int current_shop_id, QObject* parent)
    : QThread(parent), report_type_(report_type), start_dt_(start_dt), end_dt_(end_dt),
      custom_range_(custom_range), current_shop_id_(current_shop_id) {}

// An invalid QDateTime means that no time was set, so the clock is read at each call.
QDateTime ReportsWorker::now() const {
    return fixed_now_.isValid() ? fixed_now_ : QDateTime::currentDateTime();
}

void ReportsWorker::run() {
    ReportResult result;
    result.type = report_type_;
    result.error = report_session::read_on_own_session(
        current_shop_id_, QStringLiteral("ReportsWorker (%1)").arg(report_type_name(report_type_)),
        [&](Session& session) {
            switch (report_type_) {
            case ReportType::Sales:
            case ReportType::Purchase: {
                const TransactionMode mode = report_type_ == ReportType::Sales
                                                 ? TransactionMode::Sale
                                                 : TransactionMode::Purchase;
                // The cards from the database's sums, the table's first page: neither grows
                // with the period. A period's returns are few and are read whole.
                result.totals = report_queries::report_totals(session, mode, start_dt_, end_dt_);
                ReportPage page = report_queries::report_page(session, mode, start_dt_, end_dt_);
                result.lines = std::move(page.lines);
                result.more = page.next;
                result.returns =
                    report_queries::report_lines(session, mode, start_dt_, end_dt_, true);
                result.return_totals =
                    report_queries::report_totals(session, mode, start_dt_, end_dt_, true);
                break;
            }
            case ReportType::Stock:
                result.stock = calculate_stock(session);
                break;
            }
        });
    // A query can fail after earlier ones have filled their fields, for example the page after the
    // totals. Everything but the type and the error is emptied, so that an error never travels
    // with half a report.
    if (!result.error.isEmpty()) {
        result.lines.clear();
        result.more.reset();
        result.totals = {};
        result.returns.clear();
        result.return_totals = {};
        result.stock = {};
    }
    // Emitted from the worker thread while run() is still active: a receiver living in another
    // thread gets it queued by default, and must not take it as the end of the thread.
    emit finished(result);
}

// The one-instant form of the calculation in calculate_stock(). It reads the holdings anew on each
// call, so asking for grams and then for counts queries twice.
StockPoint ReportsWorker::point_at(Session& session, const QDateTime& t) const {
    return report_stock::stock_point(report_queries::stock_holdings(session),
                                     report_queries::movements_after(session, {t}).value(0));
}

// Gives the bare number; the has_gram flag that calculate_stock() passes on for a custom range is
// dropped here.
double ReportsWorker::get_gram_balance_at(Session& session, const QDateTime& t) const {
    return point_at(session, t).gram;
}

CoinCounts ReportsWorker::get_sarrafiye_counts_at(Session& session, const QDateTime& t) const {
    return point_at(session, t).sarrafiye;
}

StockReport ReportsWorker::calculate_stock(Session& session) const {
    StockReport report;
    // Today's stock is read once; each instant then undoes what came after it.
    const StockHoldings holdings = report_queries::stock_holdings(session);
    // The results are matched to the instants by position: 0 is the start, 1 the end. If 100 g are
    // held now and 30 g came in after the start, the start balance is 70 g.
    if (custom_range_) {
        const QVector<StockMovements> after =
            report_queries::movements_after(session, {custom_range_->first, custom_range_->second});
        const StockPoint start = report_stock::stock_point(holdings, after[0]);
        const StockPoint end = report_stock::stock_point(holdings, after[1]);
        report.mode = QStringLiteral("custom");
        report.bal_start = start.gram;
        report.bal_end = end.gram;
        report.has_start = start.has_gram;
        report.has_end = end.has_gram;
        report.s_start = start.sarrafiye;
        report.s_end = end.sarrafiye;
        report.dt_range = *custom_range_;
        return report;
    }
    // now() is read once, so that all the instants are derived from the same moment.
    const auto instants = report_stock::standard_instants(now());
    QVector<QDateTime> times;
    for (const auto& [key, t] : instants)
        times << t;
    const QVector<StockMovements> after = report_queries::movements_after(session, times);
    report.mode = QStringLiteral("standard");
    // times was filled in the order of instants, so index k means the same instant in both lists;
    // reordering one alone would put figures under the wrong key.
    for (qsizetype k = 0; k < instants.size(); ++k)
        report.data[instants[k].first] = report_stock::stock_point(holdings, after[k]);
    return report;
}
