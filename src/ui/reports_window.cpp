/*
 * Drives the reports page: it turns the chosen dates and tab into a worker request and writes the
 * answer into cards and tables. load_data picks the loader for the open tab, and the sales,
 * purchase and stock loaders pass a worker to start_worker, whose result comes back through
 * on_worker_finished to apply_lines or apply_stock. A request number drops answers that a newer
 * request has overtaken. Further pages of lines run beside this through fetch_lines_page, with the
 * period of the report already on screen. The widgets must be built before the first filter is
 * applied, since the loaders read the date fields and tabs.
 */
#include "ui/reports_window.h"

#include "database/db_connection.h"

#include "domain/amount_format.h"
#include "domain/report_stock.h"
#include "domain/report_view.h"
#include "models/console.h"
#include "ui/coin_tally_model.h"
#include "ui/custom_message_box.h"
#include "ui/page_refresh.h"
#include "ui/report_charts.h"
#include "ui/report_lines_model.h"
#include "ui/report_page_worker.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QResizeEvent>
#include <QTabWidget>

namespace {
// Set only by tests, on the user-interface thread, which is the only reader.
std::function<QDateTime()>& clock_source() {
    static std::function<QDateTime()> source;
    return source;
}
} // namespace

void ReportsWindow::set_clock(std::function<QDateTime()> clock) {
    clock_source() = std::move(clock);
}

QDateTime ReportsWindow::now() {
    // An empty function, the state before set_clock and after set_clock({}), falls through to the
    // system clock.
    return clock_source() ? clock_source()() : QDateTime::currentDateTime();
}

// The shop is named while the argument is evaluated, before the other constructor runs, because
// that one already starts the first report and passes the session's shop to its worker.
ReportsWindow::ReportsWindow(Session& db_session, int current_shop_id, QWidget* parent)
    : ReportsWindow(db_session.set_shop_id(current_shop_id), parent) {}

ReportsWindow::ReportsWindow(Session& db_session, QWidget* parent)
    : QWidget(parent), db_session_(db_session) {
    build_filter_bar(); // also builds the tabs below it
    // Rows of four until the first resize: a page not yet laid out is only a few pixels wide,
    // and one card to a row would make the main window take the height of that arrangement.
    place_cards(sales_grid_, sales_cards_, 4);
    place_cards(purchase_grid_, purchase_cards_, 4);
    place_cards(stock_grid_, stock_cards_, 4);
    // These must equal the count just passed to place_cards: layout_cards compares against them
    // and moves cards only when the count differs.
    figure_columns_ = stock_columns_ = 4;
    // Starts the first report. The text is also the first entry of the period box, so box and
    // dates agree from the start.
    apply_filter(QStringLiteral("Bugün"));
    PageRefresh::watch(this,
                       {QStringLiteral("sales"), QStringLiteral("sale_items"),
                        QStringLiteral("products"), QStringLiteral("stock_journal")},
                       [this] { load_data(); });
}

ReportsWindow::~ReportsWindow() {
    // A worker that has finished and been deleted has left a null QPointer here, so only threads
    // that still exist are waited for.
    for (const QPointer<QThread>& w : running_)
        if (w) w->wait();
}

void ReportsWindow::load_data() {
    PageRefresh::reloaded(this);
    switch (tabs_->currentIndex()) {
    case 0:
        load_sales_data();
        break;
    case 1:
        load_purchase_data();
        break;
    case 2:
        load_stock_data();
        break;
    case 3:
        // The charts load through ReportCharts and not start_worker, so this tab changes neither
        // request_ nor busy_, and report_applied is not emitted for it.
        charts_->load(date_start_->date(), date_end_->date(), db_session_.shop_id());
        break;
    default:
        break;
    }
}

void ReportsWindow::apply_filter(const QString& period_text) {
    // The dates now in the fields go in as well as the period and today's date, and the fields
    // then take whatever pair comes back. Both are set before the single load, so the worker sees
    // the new start together with the new end.
    const auto [start, end] = report_view::period_dates(period_text, now().date(),
                                                        date_start_->date(), date_end_->date());
    date_start_->setDate(start);
    date_end_->setDate(end);
    load_data();
}

void ReportsWindow::load_sales_data() {
    start_worker(new ReportsWorker(ReportType::Sales, report_view::day_start(date_start_->date()),
                                   report_view::day_end(date_end_->date()), std::nullopt,
                                   db_session_.shop_id()));
}

void ReportsWindow::load_purchase_data() {
    start_worker(new ReportsWorker(
        ReportType::Purchase, report_view::day_start(date_start_->date()),
        report_view::day_end(date_end_->date()), std::nullopt, db_session_.shop_id()));
}

// Without a range, as load_data and reset_stock_view call it, stock_range_ is cleared and the
// worker gets no custom range.
void ReportsWindow::load_stock_data(const std::optional<ReportsWorker::Range>& custom_range) {
    stock_range_ = custom_range; // an export writes what the page shows
    // The clock is read once, so the worker's start, end and "now" are the same instant.
    const QDateTime at = now();
    auto* w = new ReportsWorker(ReportType::Stock, at, at, custom_range, db_session_.shop_id());
    w->set_now(at);
    start_worker(w);
}

void ReportsWindow::run_stock_comparison() {
    // The charts learn of the comparison here too, and reset_stock_view takes it back from both.
    // Each date stands for its day_end, so both days are compared at the same point of the day.
    charts_->set_comparison(std::pair{stock_date_start_->date(), stock_date_end_->date()});
    load_stock_data(ReportsWorker::Range{report_view::day_end(stock_date_start_->date()),
                                         report_view::day_end(stock_date_end_->date())});
}

void ReportsWindow::reset_stock_view() {
    charts_->set_comparison(std::nullopt);
    load_stock_data();
}

void ReportsWindow::start_worker(ReportsWorker* w) {
    // A newer request makes every older worker's result stale; they finish on their own.
    const quint64 request = ++request_;
    // Taken from the worker before it starts and captured by value, since the worker may be gone
    // or the date fields changed when the period is needed again.
    const ReportsWorker::Range period{w->start_dt(), w->end_dt()};
    // This is the worker's own signal that carries the result; the plain QThread::finished below
    // only serves the clean-up. With `this` as context the slot runs on the page's thread and is
    // dropped once the page is destroyed.
    connect(w, &ReportsWorker::finished, this, [this, request, period](const ReportResult& result) {
        // If request 4 is still running when 5 starts, the answer to 4 stops here: the page stays
        // busy, the cursor stays as it is, and report_applied is emitted only for 5.
        if (request != request_) return;
        busy_ = false;
        unsetCursor();
        // Kept only on success, because after a failure the table still shows the earlier report
        // and its next pages must belong to that one. Set before the lines are applied, so a page
        // requested from then on uses the matching period.
        if (result.error.isEmpty() && result.type == ReportType::Sales) sales_period_ = period;
        if (result.error.isEmpty() && result.type == ReportType::Purchase)
            purchase_period_ = period;
        on_worker_finished(result);
        emit report_applied(result.type);
    });
    // Deleting waits until the thread has ended; its QPointer in running_ then turns null and the
    // next start sweeps it out.
    connect(w, &QThread::finished, w, &QObject::deleteLater);
    running_.removeAll(nullptr);
    running_.push_back(w);
    worker_ = w;
    busy_ = true;
    setCursor(Qt::BusyCursor);
    w->start();
}

// A failure leaves cards and tables as they were and only shows the message. An exception while
// filling the widgets is written to the console, so it does not travel on into Qt's event loop.
void ReportsWindow::on_worker_finished(const ReportResult& result) {
    if (!result.error.isEmpty()) {
        CustomMessageBox::show_error(this, QStringLiteral("Rapor Hatası"),
                                     QStringLiteral("Veri çekilirken hata oluştu:\n") +
                                         result.error);
        return;
    }
    try {
        if (result.type == ReportType::Stock)
            apply_stock(result.stock);
        else
            apply_lines(result);
    } catch (const std::exception& e) {
        console_print(QStringLiteral("UI Güncelleme Hatası: ") + QString::fromUtf8(e.what()));
    }
}

// Cards are addressed by position, so the indexes must follow the order in which build_lines_tab
// creates them. Purchases have no profit card, which moves coins from index 2 to 1 and the count
// from 3 to 2.
void ReportsWindow::apply_lines(const ReportResult& result) {
    const bool sales = result.type == ReportType::Sales;
    // The cards hold the sums of the whole period; the table its first page.
    const ReportTotals& t = result.totals;
    const QString count = QStringLiteral("%1 Adet").arg(t.count);
    (sales ? sales_model_ : purchase_model_)->set_report(result.lines, result.more, result.returns);
    if (sales) {
        update_kpi_value(sales_cards_[0], format_tl(t.turnover));
        update_kpi_value(sales_cards_[1], format_tl(t.profit));
        update_kpi_value(sales_cards_[2], format_tl(t.coins));
        update_kpi_value(sales_cards_[3], count);
        sales_tally_->set_rows(t.tally);
    } else {
        update_kpi_value(purchase_cards_[0], format_tl(t.turnover));
        update_kpi_value(purchase_cards_[1], format_tl(t.coins));
        update_kpi_value(purchase_cards_[2], count);
        purchase_tally_->set_rows(t.tally);
    }
    (sales ? lbl_grams_sales_ : lbl_grams_purchases_)
        ->setText(QStringLiteral("Toplam Gram: %1 · Has: %2")
                      .arg(format_gr(t.grams), format_gr(t.has_grams)));
    show_returns(sales, result.return_totals);
}

void ReportsWindow::fetch_lines_page(bool sales, const ReportPageKey& after, quint64 generation) {
    // The period of the report on screen, not the date fields, which the user may have changed
    // since without fetching.
    const ReportsWorker::Range& period = sales ? sales_period_ : purchase_period_;
    const ReportType type = sales ? ReportType::Sales : ReportType::Purchase;
    // This worker does not go through start_worker: it leaves request_ and busy_ alone, so loading
    // a page does not make a running report stale.
    auto* w = new ReportPageWorker(type, period.first, period.second, after, db_session_.shop_id());
    ReportLinesModel* model = sales ? sales_model_ : purchase_model_;
    connect(w, &ReportPageWorker::finished, this,
            [this, model, generation, type](const ReportPage& page, const QString& error) {
                if (!error.isEmpty()) {
                    // The model is told first; the message comes after it.
                    model->page_failed(generation);
                    CustomMessageBox::show_error(this, QStringLiteral("Rapor Hatası"),
                                                 QStringLiteral("Veri çekilirken hata oluştu:\n") +
                                                     error);
                } else {
                    model->append_page(generation, page);
                }
                emit lines_page_applied(type);
            });
    connect(w, &QThread::finished, w, &QObject::deleteLater);
    running_.removeAll(nullptr);
    running_.push_back(w);
    w->start();
}

// A custom result uses only the first card and hides the others; a standard one shows them all
// again and fills one card per period. Any other mode leaves the cards untouched.
void ReportsWindow::apply_stock(const StockReport& stock) {
    auto* first_title = stock_cards_[0]->findChild<QLabel*>(QStringLiteral("stock_title"));
    if (stock.mode == QLatin1String("custom")) {
        for (qsizetype i = 1; i < stock_cards_.size(); ++i)
            stock_cards_[i]->hide();
        stock_cards_[0]->show();
        first_title->setText(
            report_view::comparison_title(stock.dt_range.first, stock.dt_range.second));
        const StockPoint start{stock.bal_start, stock.s_start, stock.has_start};
        const StockPoint end{stock.bal_end, stock.s_end, stock.has_end};
        // Both dates' figures and the change, the percentage on the fine gold.
        update_stock_card(stock_cards_[0], report_stock::has_text(end.has_gram),
                          report_stock::percent_change(end.has_gram, start.has_gram),
                          report_stock::coin_change_lines(end.sarrafiye, start.sarrafiye),
                          report_stock::raw_text(end.gram),
                          report_stock::comparison_lines(stock.dt_range.first.date(), start,
                                                         stock.dt_range.second.date(), end));
        return;
    }
    if (stock.mode != QLatin1String("standard")) return;
    for (QFrame* card : stock_cards_)
        card->show();
    // A comparison may have put its two dates in this title, so it is written anew for each
    // standard report.
    first_title->setText(QStringLiteral("Günlük Değişim"));
    const StockPoint current = stock.data.value(QStringLiteral("current"));
    // The order ties each key to its card: "daily" fills card 0 and "yearly" card 3. Each card
    // shows the same current stock and differs only in the past point it is measured against.
    const QStringList keys = {QStringLiteral("daily"), QStringLiteral("weekly"),
                              QStringLiteral("monthly"), QStringLiteral("yearly")};
    for (qsizetype i = 0; i < keys.size(); ++i) {
        // A key that is absent yields a default-constructed StockPoint, so the card is still
        // filled.
        const StockPoint past = stock.data.value(keys[i]);
        update_stock_card(stock_cards_[i], report_stock::has_text(current.has_gram),
                          report_stock::percent_change(current.has_gram, past.has_gram),
                          generate_sarrafiye_lines_ui(current.sarrafiye, past.sarrafiye),
                          report_stock::raw_text(current.gram));
    }
}

QStringList ReportsWindow::generate_sarrafiye_lines_ui(const CoinCounts& curr_map,
                                                       const CoinCounts& prev_map) {
    return report_stock::coin_lines(curr_map, prev_map);
}

void ReportsWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layout_cards();
}

// Runs on every resize, but the cards move only when the width crosses into another column count.
// The two kinds of grid are checked apart, since their counts can change at different widths.
void ReportsWindow::layout_cards() {
    const int figures = report_view::card_columns(width(), report_view::CardGrid::Figures);
    const int stock = report_view::card_columns(width(), report_view::CardGrid::Stock);
    if (figures != figure_columns_) {
        figure_columns_ = figures;
        place_cards(sales_grid_, sales_cards_, figures);
        place_cards(purchase_grid_, purchase_cards_, figures);
    }
    if (stock != stock_columns_) {
        stock_columns_ = stock;
        place_cards(stock_grid_, stock_cards_, stock);
    }
}

int ReportsWindow::current_shop_id() const {
    return db_session_.shop_id();
}
