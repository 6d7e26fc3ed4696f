/*
 * Runs one fetch on the worker's thread and turns both a missing and an empty result into an empty
 * record.
 */
#include "ui/rate_worker.h"

#include "services/rate_service.h"

RateWorker::RateWorker(std::shared_ptr<const LiveRateService> service, QObject* parent)
    : QThread(parent), service_(std::move(service)) {}

void RateWorker::run() {
    const FetchedRates fetched = service_->fetch_rates();
    emit rates_fetched(fetched && !fetched->isEmpty() ? *fetched : RatesRecord{});
}
