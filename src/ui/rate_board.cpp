/*
 * Builds the price sidebar and keeps it filled. A timer tick or start() creates a worker thread,
 * and the worker's signal brings a record back to on_rates_updated(), which stamps the time,
 * passes the record on and then fills the tiles. The tiles are made when the first record with
 * rates arrives. An empty record stands for a failed fetch: it shows the warning and turns the
 * time of the last update red, while the tiles keep their last prices.
 */
#include "ui/rate_board.h"

#include "domain/rate_age.h"
#include "domain/window_rules.h"
#include "services/rate_service.h"
#include "ui/rate_widget.h"
#include "ui/wall_clock.h"

#include <QGridLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

RateBoard::RateBoard(const QString& api_base_url, QWidget* parent)
    : QFrame(parent), rate_service_(std::make_shared<LiveRateService>(api_base_url)) {
    setObjectName(QStringLiteral("sidebar"));
    setStyleSheet(QStringLiteral("QFrame#sidebar { background-color: #f8f9fa; border: "
                                 "none; border-right: 1px solid #ddd; }"));
    setMinimumWidth(150);
    setMaximumWidth(400);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(5);

    lbl_loading_ = new QLabel(this);
    lbl_loading_->setObjectName(QStringLiteral("lblLoading"));
    lbl_loading_->setWordWrap(true);
    lbl_loading_->setTextFormat(Qt::PlainText);
    lbl_loading_->setStyleSheet(QStringLiteral(
        "QLabel { color: red; font-weight: bold; padding: 10px; background: transparent; }"));
    lbl_loading_->hide();
    layout->addWidget(lbl_loading_);

    auto* grid_host = new QWidget(this);
    grid_host->setObjectName(QStringLiteral("rateGrid"));
    grid_host->setStyleSheet(QStringLiteral("QWidget#rateGrid { background: transparent; }"));
    grid_host->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    rate_grid_layout_ = new QGridLayout(grid_host);
    rate_grid_layout_->setContentsMargins(0, 0, 0, 0);
    rate_grid_layout_->setSpacing(5);
    // The stretch of 1 gives the tiles the height that the two labels leave over.
    layout->addWidget(grid_host, 1);

    lbl_updated_ = new QLabel(this);
    lbl_updated_->setObjectName(QStringLiteral("lblUpdated"));
    lbl_updated_->setAlignment(Qt::AlignCenter);
    lbl_updated_->setTextFormat(Qt::PlainText);
    lbl_updated_->hide(); // until the first rates arrive
    layout->addWidget(lbl_updated_);

    timer_ = new QTimer(this);
    timer_->setInterval(RATE_INTERVAL_MS);
    connect(timer_, &QTimer::timeout, this, &RateBoard::fetch_rates);
}

RateBoard::~RateBoard() {
    // The fetch uses the board's service; it ends within its time-out.
    if (worker_ && worker_->isRunning()) {
        // Only the links to the board are cut; the worker's own link from finished to deleteLater
        // stays.
        disconnect(worker_, nullptr, this, nullptr);
        worker_->wait();
    }
}

void RateBoard::start(const RatesRecord& initial_data) {
    // Takes the same path as a fetched record, so a listener has to be connected to rates_updated
    // before start() to receive it.
    if (!initial_data.isEmpty()) on_rates_updated(initial_data);
    timer_->start();
    if (initial_data.isEmpty()) fetch_rates();
}

void RateBoard::stop() {
    timer_->stop();
}

void RateBoard::fetch_rates() {
    // At most one fetch in flight: a tick during a running fetch is dropped.
    if (worker_ && worker_->isRunning()) return;
    // Without a parent the worker is freed by deleteLater alone; worker_ is a QPointer and turns
    // null then, which the checks on it rely on.
    auto* w = new RateWorker(rate_service_);
    worker_ = w;
    // The signal is emitted on the worker's thread, so Qt queues it and the slot touches the
    // widgets on the board's thread.
    connect(w, &RateWorker::rates_fetched, this, &RateBoard::on_rates_updated);
    connect(w, &QThread::finished, w, &QObject::deleteLater);
    w->start();
}

void RateBoard::on_rates_updated(const RatesRecord& rates) {
    if (rates.isEmpty()) {
        lbl_loading_->setText(QStringLiteral(
            "⚠️ Canlı fiyatlar alınamıyor.\nSunucuyu kontrol edin (api_rates.php)"));
        lbl_loading_->show();
        show_rate_age(true);
        return;
    }
    // isHidden() tells whether the label itself was hidden, even while the sidebar is not on
    // screen yet.
    if (!lbl_loading_->isHidden()) lbl_loading_->hide();
    // Must come before show_rate_age(), which does nothing while the text is empty.
    lbl_updated_->setText(rate_age::last_update_text(wall_clock::now()));
    show_rate_age(false);

    // Every entry of the record is a full price entry, so the pages get it unchanged.
    emit rates_updated(rates);

    if (rate_widgets_.isEmpty()) {
        current_rate_keys_ = window_rules::rate_display_order();
        create_rate_grid(2);
    }
    // A key without a tile is skipped, and a tile without an entry keeps what it shows.
    for (const auto& [key, entry] : rates.entries())
        if (RateWidget* tile = rate_widgets_.value(key)) tile->update_data(entry);
}

void RateBoard::show_rate_age(bool stale) {
    if (lbl_updated_->text().isEmpty()) return; // no rates yet: no time to show
    lbl_updated_->setStyleSheet(
        stale ? QStringLiteral("QLabel { color: red; font-weight: bold; background: transparent; }")
              : QStringLiteral("QLabel { color: #777; background: transparent; }"));
    lbl_updated_->show();
}

// Fills the grid row by row: with two columns the fifth key lands in row 2, column 0. A tile that
// exists already is reused and only placed again.
void RateBoard::create_rate_grid(int cols) {
    int row = 0;
    int col = 0;
    for (const QString& key : current_rate_keys_) {
        RateWidget* tile = rate_widgets_.value(key);
        if (!tile) {
            tile = new RateWidget(key, RateEntry{}, rate_grid_layout_->parentWidget());
            rate_widgets_.insert(key, tile);
        }
        rate_grid_layout_->addWidget(tile, row, col);
        if (++col >= cols) {
            col = 0;
            ++row;
        }
    }
}
