#pragma once

// Figures register themselves at static-initialisation time:
//
//   static BenchRegistration r("products_of_shop_ms", [](BenchContext& ctx) { ... ctx.report(...);
//   });
//
// velmora_bench prints one "name: value unit" line per reported figure.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

struct BenchContext {
    QString mysql_url;       // --mysql URL, empty when not given
    QStringList galera_urls; // --galera "URL1 URL2 URL3": one server URL per cluster node
    QString work_dir;        // a scratch folder, removed at exit
    std::function<void(const QString& name, double value, const QString& unit)> report;

    // A time beside its baseline from the same run: "{name}_ms", "{name}{baseline_suffix}"
    // and "{name}_ratio" (0 when the baseline took no time).
    void report_ms_against(const QString& name, double ms, const QString& baseline_suffix,
                           double baseline_ms) const {
        report(name + QStringLiteral("_ms"), ms, QStringLiteral("ms"));
        report(name + baseline_suffix, baseline_ms, QStringLiteral("ms"));
        report(name + QStringLiteral("_ratio"), baseline_ms > 0 ? ms / baseline_ms : 0,
               QStringLiteral("x"));
    }
};

struct BenchCase {
    QString name; // matched by --filter
    std::function<void(BenchContext&)> run;
};

std::vector<BenchCase>& bench_cases();

struct BenchRegistration {
    BenchRegistration(const QString& name, std::function<void(BenchContext&)> run) {
        bench_cases().push_back({name, std::move(run)});
    }
};
