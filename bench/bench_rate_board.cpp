/*
 * Times one rate update of the main window against writing the same prices into plain labels, and
 * reports the mean of each and their ratio. The database is opened and its tables made before the
 * window is built, and the window then takes its updates from a ring of sixteen prepared records.
 * Both loops walk that ring in the same order, so they format the same numbers. Registration
 * happens at static initialisation, and the bench runs when its case is called.
 */
#include "bench_registry.h"

#include "database/db_connection.h"
#include "database/init_db.h"
#include "domain/amount_format.h"
#include "domain/window_rules.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// The third field lies ten below the fourth, and shift moves both alike: USD with shift 0.37 gives
// 24.52 and 34.52.
RatesRecord make_record(double shift) {
    static const QList<std::pair<QString, double>> keys = {
        {"HAS", 2950.45},     {"USD", 34.15},         {"EUR", 36.9},          {"CEYREK_YENI", 4850},
        {"YARIM_YENI", 9700}, {"TAM_YENI", 19400},    {"CEYREK_ESKI", 4800},  {"YARIM_ESKI", 9600},
        {"TAM_ESKI", 19200},  {"GREMSE_YENI", 48500}, {"GREMSE_ESKI", 48000}, {"22_AYAR", 2710.5},
        {"14_AYAR", 1700.25}, {"ONS", 2650.12},
    };
    RatesRecord r;
    for (const auto& [k, v] : keys)
        r.insert(k, RateEntry{k, QString(), v - 10 + shift, v + shift});
    return r;
}

// One on_rates_updated with the twelve tiles made and both pages told, averaged; the
// baseline sets the same twenty-four price texts on bare labels.
void run(BenchContext& ctx) {
    // The main window's pages load their data at start; on a file without the tables they
    // would only report errors.
    db_manager.init_db(QStringLiteral("sqlite:///") + ctx.work_dir +
                       QStringLiteral("/rate_board.db"));
    db_manager.set_shop_id(1);
    schema::init_db();
    constexpr int ROUNDS = 2000;
    // Records built up front, so neither figure carries the cost of making them.
    std::vector<RatesRecord> records;
    // The shifts run from 0 to 5.55, so neighbouring records differ in every price.
    for (int i = 0; i < 16; ++i)
        records.push_back(make_record(0.37 * i));

    MainWindow window(UserInfo{.role = "admin"}, records[0], nullptr,
                      QStringLiteral("http://127.0.0.1:1/api"));
    // A timer firing while events are processed would add updates of its own.
    window.timer()->stop();
    window.show();
    QApplication::processEvents();

    QElapsedTimer t;
    t.start();
    // The window already holds record 0, so the loop starts at record 1 and each call brings
    // changed prices.
    for (int i = 0; i < ROUNDS; ++i)
        window.on_rates_updated(records[(i + 1) % records.size()]);
    const double board_us = t.nsecsElapsed() / 1000.0 / ROUNDS;
    // Events wait until the clock has been read, so deferred painting stays out of the figure.
    QApplication::processEvents();

    QWidget bare;
    auto* layout = new QVBoxLayout(&bare);
    std::vector<QLabel*> labels;
    for (int i = 0; i < 24; ++i) {
        labels.push_back(new QLabel(&bare));
        layout->addWidget(labels.back());
    }
    bare.show();
    QApplication::processEvents();
    // Key k writes labels 2k and 2k + 1, so 24 labels serve at most twelve keys.
    const QStringList& order = window_rules::rate_display_order();
    t.restart();
    for (int i = 0; i < ROUNDS; ++i) {
        const RatesRecord& r = records[(i + 1) % records.size()];
        for (int k = 0; k < order.size(); ++k) {
            const RateEntry* e = r.find(order.at(k));
            if (!e) continue;
            labels[2 * k]->setText(format_grouped(e->sell, 2));
            labels[2 * k + 1]->setText(QStringLiteral("Alış: ") + format_grouped(e->buy, 2));
        }
    }
    const double bare_us = t.nsecsElapsed() / 1000.0 / ROUNDS;

    ctx.report(QStringLiteral("rate_update_ui_us"), board_us, QStringLiteral("us"));
    ctx.report(QStringLiteral("rate_update_bare_labels_us"), bare_us, QStringLiteral("us"));
    // A zero baseline yields ratio 0 instead of a division by zero.
    ctx.report(QStringLiteral("rate_update_ui_ratio"), bare_us > 0 ? board_us / bare_us : 0.0,
               QStringLiteral("x"));
    window.close();
}

BenchRegistration registration(QStringLiteral("rate_update_ui_us"), run);

} // namespace
