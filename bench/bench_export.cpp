// The reports' exports: 100,000 sales lines written as an Excel workbook (goal: at most 3 s),
// beside the same cells written as CSV, the plainest file of the same tables. Both go through
// the whole write: cells from the lines, the file beside its target, the rename at the end.
#include "bench_registry.h"
#include "bench_support.h"

#include "database/report_queries.h"
#include "services/export/table_writer.h"
#include "ui/export_worker.h"
#include "ui/report_export_tables.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

namespace {

// Times the report export in two settings: from lines held in memory, and from a generated SQLite
// file through ExportWorker. sales_lines derives the in-memory lines from the index alone, with no
// randomness, so every run gets the same data; write turns them into tables and passes these to a
// writer in chunks. The first case alternates workbook and CSV over the same lines, the second
// alternates the whole export with a bare read of the same period. Both run once untimed before
// they record, and report medians.
QVector<ReportLine> sales_lines(int count) {
    QVector<ReportLine> lines;
    lines.reserve(count);
    const QDateTime start(QDate(2026, 1, 1), QTime(9, 0));
    const QStringList coins = {QStringLiteral("Çeyrek Altın"), QStringLiteral("Yarım Altın"),
                               QStringLiteral("Tam Altın")};
    for (int i = 0; i < count; ++i) {
        ReportLine l;
        // Three lines share a sale: indexes 0 to 2 give sale 1, 3 to 5 give sale 2, so 100,000
        // lines make 33,334 sales.
        l.sale_id = i / 3 + 1;
        l.product_id = i % 500 + 1;
        // At five minutes apart, 100,000 lines span about 347 days and stay within one year. The
        // cast keeps the product in 64 bits for larger counts.
        l.date = start.addSecs(qint64(i) * 300);
        const bool coin = i % 4 == 0;
        l.category = coin ? QStringLiteral("Sarrafiye") : QStringLiteral("Bilezik");
        // Coin lines have i = 0, 4, 8 and so on, where i % 3 gives 0, 1, 2, so all three names
        // come up in turn.
        l.product_name =
            coin ? coins[i % 3] : QStringLiteral("22 Ayar Burma Bilezik %1").arg(i % 500);
        l.weight_gr = coin ? 0.0 : 10.0 + (i % 97) * 0.13;
        l.quantity = 1 + i % 3;
        l.price = 2950.45 + (i % 1000) * 7.31;
        l.profit_unit = coin ? 0.0 : 120.5 + (i % 50);
        lines << l;
    }
    return lines;
}

// One export of the tables to `path`, as the export worker writes them.
bool write(exporting::Format format, const QVector<ReportLine>& lines, const QString& path) {
    QString error;
    auto writer = exporting::make_writer(format, path, QStringLiteral("Satış Raporu"), &error);
    if (!writer) return false;
    for (const auto& t : report_export::lines_tables(ReportType::Sales, lines)) {
        writer->begin_table(t.table);
        QVector<exporting::Row> chunk;
        // Chunks bound the rows gathered here at once: a table of 4,500 rows goes out as 2,000,
        // 2,000 and 500. A table without rows still gets its begin and end.
        for (qint64 first = 0; first < t.rows; first += 2000) {
            chunk.clear();
            for (qint64 i = first; i < std::min(t.rows, first + 2000); ++i)
                chunk << t.row_at(i);
            writer->write_rows(chunk);
        }
        writer->end_table();
    }
    return writer->commit();
}

BenchRegistration export_xlsx(QStringLiteral("report_export_xlsx_100k_ms"), [](BenchContext& ctx) {
    const QVector<ReportLine> lines = sales_lines(100000);
    const QString xlsx = QDir(ctx.work_dir).filePath(QStringLiteral("export.xlsx"));
    const QString csv = QDir(ctx.work_dir).filePath(QStringLiteral("export.csv"));
    bool ok = true;
    const auto timed = [&](exporting::Format format, const QString& path) {
        QElapsedTimer t;
        t.start();
        // &= doesn't short-circuit, so the write runs even after a failure, and one failed write
        // keeps ok false until it is reported as 0.
        ok &= write(format, lines, path);
        return double(t.nsecsElapsed()) / 1e6;
    };
    timed(exporting::Format::Xlsx, xlsx); // warm-up: fonts, allocator, file cache
    timed(exporting::Format::Csv, csv);
    // Alternately, so that both see the same machine; the median of five.
    QVector<double> xlsx_ms, csv_ms;
    for (int run = 0; run < 5; ++run) {
        xlsx_ms << timed(exporting::Format::Xlsx, xlsx);
        csv_ms << timed(exporting::Format::Csv, csv);
    }
    std::sort(xlsx_ms.begin(), xlsx_ms.end());
    std::sort(csv_ms.begin(), csv_ms.end());
    ctx.report_ms_against(QStringLiteral("report_export_xlsx_100k"), xlsx_ms[2],
                          QStringLiteral("_csv_baseline_ms"), csv_ms[2]);
    ctx.report(QStringLiteral("report_export_xlsx_100k_size"), double(QFileInfo(xlsx).size()),
               QStringLiteral("bytes"));
    ctx.report(QStringLiteral("report_export_xlsx_100k_ok"), ok ? 1 : 0, QStringLiteral("bool"));
});

// The whole export of a year's sales from a generated SQLite file of about 100,000 items, on
// the export worker: the full read, the cells and the workbook. Beside it the read alone.
BenchRegistration
    export_from_file(QStringLiteral("report_export_xlsx_sqlite"), [](BenchContext& ctx) {
        const QString url = bench_support::create_scratch_database(
            QStringLiteral("sqlite"), ctx.work_dir, {}, QStringLiteral("export"));
        bench_support::GenOptions o;
        o.shops = 1;
        o.sales = 34000;
        o.items_per_sale = 3;
        bench_support::generate_data(url, o);
        // report_lines is given no shop below, while the export gets one in its request; both are
        // set to the one generated shop.
        db_manager.set_shop_id(1);
        const QDateTime last = QDateTime::currentDateTime().addDays(1);
        // The period runs from 399 days back to one day ahead, so that sales dated today fall
        // inside it.
        const QDateTime first = last.addDays(-400);
        ExportRequest request;
        request.format = exporting::Format::Xlsx;
        request.path = QDir(ctx.work_dir).filePath(QStringLiteral("year.xlsx"));
        request.type = ReportType::Sales;
        request.first = first;
        request.last = last;
        request.shop_id = 1;
        qint64 rows = 0, lines = 0;
        const auto export_once = [&] {
            ExportWorker w(request);
            // Without a receiver object the lambda runs in the thread that emits, so no event loop
            // is needed here. It writes to rows by reference, and wait() below holds this thread
            // until the worker has ended, so rows is read only afterwards. A failed export leaves
            // -1.
            QObject::connect(&w, &ExportWorker::export_finished,
                             [&](const ExportResult& r) { rows = r.ok ? r.rows : -1; });
            w.start();
            w.wait();
        };
        const auto read_once = [&] {
            Session& s = SessionLocal();
            lines = report_queries::report_lines(s, TransactionMode::Sale, first, last).size();
            s.rollback();
            s.close();
        };
        QVector<double> export_ms, read_ms;
        export_once();
        read_once();
        for (int run = 0; run < 3; ++run) {
            QElapsedTimer t;
            t.start();
            export_once();
            export_ms << double(t.nsecsElapsed()) / 1e6;
            // Restarted so that the read's time doesn't include the export before it.
            t.restart();
            read_once();
            read_ms << double(t.nsecsElapsed()) / 1e6;
        }
        std::sort(export_ms.begin(), export_ms.end());
        std::sort(read_ms.begin(), read_ms.end());
        ctx.report_ms_against(QStringLiteral("report_export_xlsx_sqlite"), export_ms[1],
                              QStringLiteral("_read_baseline_ms"), read_ms[1]);
        ctx.report(QStringLiteral("report_export_xlsx_sqlite_lines"), double(lines),
                   QStringLiteral("lines"));
        ctx.report(QStringLiteral("report_export_xlsx_sqlite_rows"), double(rows),
                   QStringLiteral("rows"));
        db_manager.get_session().close();
        bench_support::drop_scratch_database(url);
    });

} // namespace
