#pragma once

#include "models/rates_record.h"

#include <QThread>
#include <memory>

class LiveRateService;

// One rate fetch on a thread of its own. Reports once through rates_fetched: the record,
// or an empty record when the fetch failed or brought nothing.
class RateWorker : public QThread {
    Q_OBJECT
public:
    explicit RateWorker(std::shared_ptr<const LiveRateService> service, QObject* parent = nullptr);

signals:
    void rates_fetched(const RatesRecord& rates);

protected:
    void run() override;

private:
    // Shared, so the service outlives the fetch even if the window goes first.
    std::shared_ptr<const LiveRateService> service_;
};
