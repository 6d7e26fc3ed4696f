#pragma once

#include "models/rates_record.h"
#include "ui/rate_worker.h"

#include <QFrame>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

class QGridLayout;
class QLabel;
class QTimer;
class LiveRateService;
class RateWidget;

// The sidebar of live prices: twelve tiles, fed every five seconds by one RateWorker at a
// time, and a red line when no prices arrive. Each non-empty record is passed on through
// `rates_updated` for the pages that price from it.
class RateBoard : public QFrame {
    Q_OBJECT
public:
    static constexpr int RATE_INTERVAL_MS = 5000;

    // `api_base_url` is where the rate fetches go. Nothing is fetched before start().
    explicit RateBoard(const QString& api_base_url, QWidget* parent = nullptr);
    ~RateBoard() override;

    // Takes `initial_data` when it holds rates, otherwise fetches at once; then starts the
    // timer, whose first tick comes RATE_INTERVAL_MS later.
    void start(const RatesRecord& initial_data);
    // No further fetch starts; one already running still delivers its record.
    void stop();

    void fetch_rates();
    void on_rates_updated(const RatesRecord& rates);
    void create_rate_grid(int cols);

    QLabel* lbl_loading() const { return lbl_loading_; }
    // "Son güncelleme: HH:mm:ss" under the tiles; red while the warning shows.
    QLabel* lbl_updated() const { return lbl_updated_; }
    QTimer* timer() const { return timer_; }
    RateWorker* worker() const { return worker_; }
    RateWidget* rate_widget(const QString& key) const { return rate_widgets_.value(key); }
    int rate_widget_count() const { return static_cast<int>(rate_widgets_.size()); }
    const QStringList& current_rate_keys() const { return current_rate_keys_; }

signals:
    // A non-empty record, unchanged, before the tiles show it.
    void rates_updated(const RatesRecord& rates);

private:
    void show_rate_age(bool stale);

    std::shared_ptr<const LiveRateService> rate_service_;
    QLabel* lbl_loading_ = nullptr;
    QLabel* lbl_updated_ = nullptr;
    QGridLayout* rate_grid_layout_ = nullptr;
    QHash<QString, RateWidget*> rate_widgets_;
    QStringList current_rate_keys_;
    QTimer* timer_ = nullptr;
    QPointer<RateWorker> worker_;
};
