// rates_parse_us: one parse of a full fourteen-key rate answer, from JSON text to the rates
// record, next to the bare JSON parse of the same text as the baseline of the same run.

#include "bench_registry.h"
#include "services/rate_service.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QByteArray full_answer() {
    QJsonObject feed;
    int i = 0;
    for (const RateKeyRow& row : LiveRateService::key_table()) {
        ++i;
        feed.insert(row.feed_key,
                    QJsonObject{{QStringLiteral("alis"), QStringLiteral("%1.950,45").arg(i)},
                                {QStringLiteral("satis"), QStringLiteral("%1.961,05").arg(i)},
                                {QStringLiteral("degisim"), QStringLiteral("0,42")},
                                {QStringLiteral("tarih"), QStringLiteral("20-12-2026 19:00:00")}});
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("status"), QStringLiteral("success")},
                                     {QStringLiteral("data"), feed}})
        .toJson(QJsonDocument::Compact);
}

// Mean microseconds per call over `runs` calls, after a warm-up.
template <typename F> double mean_us(int runs, F&& f) {
    for (int i = 0; i < runs / 10; ++i)
        f();
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < runs; ++i)
        f();
    return double(t.nsecsElapsed()) / 1000.0 / runs;
}

const BenchRegistration rates_parse("rates_parse_us", [](BenchContext& ctx) {
    const QByteArray text = full_answer();
    constexpr int RUNS = 20000;
    volatile qsizetype sink = 0;

    const double baseline =
        mean_us(RUNS, [&] { sink = sink + QJsonDocument::fromJson(text).object().size(); });
    const double parse = mean_us(RUNS, [&] {
        VendorResponse response;
        response.outcome = VendorOutcome::Ok;
        response.status = 200;
        response.json = QJsonDocument::fromJson(text).object();
        const FetchedRates rates = LiveRateService::_parse_response(response);
        sink = sink + (rates ? rates->size() : -1);
    });
    if (sink < 0) ctx.report(QStringLiteral("rates_parse_failed"), 1, QStringLiteral("flag"));

    ctx.report(QStringLiteral("rates_parse_us"), parse, QStringLiteral("us"));
    ctx.report(QStringLiteral("rates_parse_baseline_json_us"), baseline, QStringLiteral("us"));
    ctx.report(QStringLiteral("rates_parse_ratio"), parse / baseline, QStringLiteral("x"));
});

} // namespace
