// The stock page with 1,000, 10,000 or 100,000 pieces and the eleven coins in one shop:
//
// stock_search_keystroke_{1k,10k,100k}_{sqlite,mariadb}_ms: one change of the search text,
//   from the change until the pieces model holds its rows (filtered in memory from the last
//   load, no database read), as the median of repeated runs alternating "" and "k". Baseline
//   *_bare_read_ms: the same rows and columns read as bare prepared SQL on a connection of its
//   own, in runs alternating with the page's (what a keystroke cost when it re-read the list).
//   *_typed_ms: the "k" runs alone (the whole load filtered). *_narrow_ms: one letter more of
//   a growing text ("b", "bi", ... "bilezik"), the median.
// stock_page_10k_rss_mb: resident memory of the process with the page holding the 10,000
//   rows, and the peak (getrusage) so far, *_peak_rss_mb.
// label_render_ms: one generate_barcode_image call with its PNG written. Baseline
//   label_png_write_ms: writing an image of the label's size as PNG, nothing else.

#include "bench_registry.h"
#include "bench_support.h"
#include "database/stock_queries.h"
#include "services/barcode_manager.h"
#include "ui/stock_models.h"
#include "ui/stock_window.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr int ROUNDS = 31;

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

double resident_mb() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096.0 / (1024.0 * 1024.0) : 0;
}

double peak_mb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

void run_search_bench(BenchContext& ctx, const QString& backend, int pieces, const QString& size) {
    const QString url = bench_support::create_scratch_database(backend, ctx.work_dir, ctx.mysql_url,
                                                               QStringLiteral("bench_stock"));
    if (url.isEmpty()) return;
    bench_support::GenOptions o;
    o.shops = 1;
    o.products_per_shop = pieces;
    o.coins = 11;
    try {
        bench_support::generate_data(url, o);
        db_manager.set_shop_id(1);
        Session& s = db_manager.get_session();
        // The page writes its label preview into the data folder: the bench's own one.
        const QByteArray data_home = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", ctx.work_dir.toLocal8Bit());
        {
            StockWindow page(s, 1);
            QLineEdit* search = page.txt_search_std();
            page.load_stock_data();
            if (page.pieces_model()->rowCount() != pieces ||
                page.sarrafiye_model()->rowCount() != 11)
                std::fprintf(stderr, "bench_stock: %d pieces, %d coin rows\n",
                             page.pieces_model()->rowCount(), page.sarrafiye_model()->rowCount());
            if (backend == QLatin1String("sqlite") && pieces == 10000) {
                ctx.report(QStringLiteral("stock_page_10k_rss_mb"), resident_mb(),
                           QStringLiteral("MB"));
                ctx.report(QStringLiteral("stock_page_10k_peak_rss_mb"), peak_mb(),
                           QStringLiteral("MB"));
            }
            // The bare read on a connection of its own, cloned from the session's, so the two
            // never share a statement; the runs alternate so that both see the same noise.
            const QString raw_name = QStringLiteral("bench_stock_raw");
            double keystroke = 0, bare = 0, narrow = 0, typed_only = 0;
            {
                QSqlDatabase raw = QSqlDatabase::cloneDatabase(s.connection_name(), raw_name);
                raw.open();
                QSqlQuery q(raw);
                q.setForwardOnly(true);
                q.prepare(QStringLiteral("SELECT %1 FROM products WHERE shop_id = ? ORDER BY id")
                              .arg(queries::stock_list_columns().join(QStringLiteral(", "))));
                bool typed = false;
                const auto type_key = [&] {
                    typed = !typed;
                    search->setText(typed ? QStringLiteral("k") : QString());
                };
                const auto read_bare = [&] {
                    q.bindValue(0, 1);
                    q.exec();
                    const int columns = q.record().count();
                    QVariantList keep;
                    keep.reserve(columns * (pieces + 11));
                    while (q.next())
                        for (int i = 0; i < columns; ++i)
                            keep << q.value(i);
                    q.finish();
                };
                std::vector<double> page_ms, bare_ms;
                type_key();
                read_bare();
                std::vector<double> typed_ms;
                for (int round = 0; round < ROUNDS; ++round) {
                    page_ms.push_back(elapsed_ms(type_key));
                    if (typed) typed_ms.push_back(page_ms.back());
                    bare_ms.push_back(elapsed_ms(read_bare));
                }
                keystroke = median(page_ms);
                typed_only = median(typed_ms);
                bare = median(bare_ms);
                const QString word = QStringLiteral("bilezik");
                std::vector<double> narrow_ms;
                for (int round = 0; round < 5; ++round) {
                    search->clear();
                    for (qsizetype n = 1; n <= word.size(); ++n)
                        narrow_ms.push_back(elapsed_ms([&] { search->setText(word.left(n)); }));
                }
                narrow = median(narrow_ms);
                q = QSqlQuery();
                raw.close();
            }
            QSqlDatabase::removeDatabase(raw_name);
            const QString name = QStringLiteral("stock_search_keystroke_%1_%2").arg(size, backend);
            ctx.report_ms_against(name, keystroke, QStringLiteral("_bare_read_ms"), bare);
            ctx.report(name + QStringLiteral("_typed_ms"), typed_only, QStringLiteral("ms"));
            ctx.report(name + QStringLiteral("_narrow_ms"), narrow, QStringLiteral("ms"));
        }
        if (data_home.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", data_home);
        s.close();
    } catch (const DatabaseError& e) {
        std::fprintf(stderr, "bench_stock: %s\n", qPrintable(e.text()));
        db_manager.get_session().close();
    }
    bench_support::drop_scratch_database(url);
}

// One figure per size and backend; the MariaDB ones need --mysql.
struct SearchSizes {
    SearchSizes() {
        const struct {
            const char* size;
            int pieces;
        } sizes[] = {{"1k", 1000}, {"10k", 10000}, {"100k", 100000}};
        for (const auto& z : sizes)
            for (const char* backend : {"sqlite", "mariadb"}) {
                const QString size = QString::fromLatin1(z.size);
                const QString b = QString::fromLatin1(backend);
                const int pieces = z.pieces;
                bench_cases().push_back(
                    {QStringLiteral("stock_search_keystroke_%1_%2_ms").arg(size, b),
                     [=](BenchContext& ctx) {
                         if (b == QLatin1String("mariadb") && ctx.mysql_url.isEmpty()) return;
                         run_search_bench(ctx, b, pieces, size);
                     }});
            }
    }
} search_sizes;

BenchRegistration label_render(QStringLiteral("label_render_ms"), [](BenchContext& ctx) {
    const QString path = QDir(ctx.work_dir).filePath(QStringLiteral("bench_label.png"));
    int n = 0;
    const double render = bench_support::median_ms(
        [&] {
            BarcodeManager::generate_barcode_image(
                QStringLiteral("BLZ-%1").arg(10000 + (n++ % 90000)),
                QStringLiteral("22 Ayar Burma Bilezik"), QStringLiteral("12.50gr"), path);
        },
        200);
    const QImage label(path);
    const QString plain = QDir(ctx.work_dir).filePath(QStringLiteral("bench_plain.png"));
    const double write = bench_support::median_ms([&] { label.save(plain, "PNG"); }, 200);
    ctx.report(QStringLiteral("label_render_ms"), render, QStringLiteral("ms"));
    ctx.report(QStringLiteral("label_png_write_ms"), write, QStringLiteral("ms"));
});

} // namespace
