// The stock's value at each rate tick, with 10,000 pieces and the eleven coins in one shop:
//
// stock_value_on_rate_tick_ms: one set_current_rates on the shown stock page (1366 x 768, the
//   "Stok Değeri" sub-tab) holding the loaded stock, until the events it posted are handled
//   and the changed cells, the card and the scrap line are painted; the median of runs
//   alternating two boards. Baseline *_bare_sum_ms: the plain loop over the same 10,000
//   products summing weight x purity x stock x rate at both sides, nothing else, in runs
//   alternating with the page's.
// stock_value_on_rate_tick_statements: statements the ticks ran, all runs together (0: the
//   tick reads no database).

#include "bench_registry.h"
#include "bench_support.h"
#include "database/stock_queries.h"
#include "ui/stock_value_model.h"
#include "ui/stock_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTabWidget>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int PIECES = 10000;
constexpr int ROUNDS = 101;

template <typename F> double elapsed_ms(F&& f) {
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

RatesRecord board(double shift) {
    static const QList<std::pair<QString, double>> keys = {
        {"HAS", 2950.45},     {"CEYREK_YENI", 4850},  {"CEYREK_ESKI", 4800},
        {"YARIM_YENI", 9700}, {"YARIM_ESKI", 9600},   {"TAM_YENI", 19400},
        {"TAM_ESKI", 19200},  {"GREMSE_YENI", 48500}, {"GREMSE_ESKI", 48000},
        {"ATA_LIRA", 20100},  {"RESAT", 20300},       {"HAMIT", 20200},
    };
    RatesRecord r;
    for (const auto& [k, v] : keys)
        r.insert(k, RateEntry{k, QString(), v - 10 + shift, v + shift});
    return r;
}

void run(BenchContext& ctx) {
    const QString url = bench_support::create_scratch_database(
        QStringLiteral("sqlite"), ctx.work_dir, ctx.mysql_url, QStringLiteral("bench_value"));
    if (url.isEmpty()) return;
    bench_support::GenOptions o;
    o.shops = 1;
    o.products_per_shop = PIECES;
    o.coins = 11;
    try {
        bench_support::generate_data(url, o);
        db_manager.set_shop_id(1);
        Session& s = db_manager.get_session();
        const QByteArray data_home = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", ctx.work_dir.toLocal8Bit());
        {
            const QVector<Product> products = queries::stock_list_of_shop(s);
            StockWindow page(s, 1);
            page.resize(1366, 768);
            page.tabs()->setCurrentIndex(1);
            page.stock_sub_tabs()->setCurrentIndex(2);
            page.show();
            QApplication::processEvents();
            page.load_stock_data();
            QApplication::processEvents();
            const RatesRecord boards[2] = {board(0.0), board(1.37)};
            int tick = 0;
            const auto page_tick = [&] {
                page.set_current_rates(boards[++tick % 2]);
                QApplication::processEvents();
            };
            volatile double sink = 0;
            const auto bare_sum = [&] {
                const RateEntry* has = boards[++tick % 2].find(QStringLiteral("HAS"));
                double buy = 0, sell = 0;
                for (const Product& p : products) {
                    const double g = p.weight_gr * p.base_purity * p.stock_quantity;
                    buy += g * has->buy;
                    sell += g * has->sell;
                }
                sink = sink + buy + sell;
            };
            page_tick();
            bare_sum();
            const quint64 statements_before = Session::statements_run();
            std::vector<double> page_ms, bare_ms;
            for (int round = 0; round < ROUNDS; ++round) {
                page_ms.push_back(elapsed_ms(page_tick));
                bare_ms.push_back(elapsed_ms(bare_sum));
            }
            const quint64 statements = Session::statements_run() - statements_before;
            ctx.report_ms_against(QStringLiteral("stock_value_on_rate_tick"), median(page_ms),
                                  QStringLiteral("_bare_sum_ms"), median(bare_ms));
            ctx.report(QStringLiteral("stock_value_on_rate_tick_statements"), double(statements),
                       QStringLiteral("count"));
            if (page.value_model()->rowCount() == 0)
                std::fprintf(stderr, "bench_stock_value: the value table is empty\n");
            if (products.size() < PIECES)
                std::fprintf(stderr, "bench_stock_value: only %lld products\n",
                             static_cast<long long>(products.size()));
        }
        if (data_home.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", data_home);
        s.close();
    } catch (const DatabaseError& e) {
        std::fprintf(stderr, "bench_stock_value: %s\n", qPrintable(e.text()));
    }
}

BenchRegistration registration(QStringLiteral("stock_value"), run);

} // namespace
