/*
 * Turns one export request into one outcome: run() wraps write_all(), converts what it throws into
 * error text, and emits the result for success, cancel and failure alike. write_all() first loads
 * the rows into memory inside a scoped session, then builds table sources over them and feeds
 * these to a format-specific writer chunk by chunk. The cancel flag is polled between chunks, and
 * the writer's commit is the last step, reached only when it holds no error.
 */
#include "ui/export_worker.h"

#include "database/database_error_text.h"
#include "database/report_queries.h"
#include "models/console.h"
#include "models/sale.h"
#include "services/export/table_writer.h"
#include "ui/report_export_tables.h"

ExportWorker::ExportWorker(ExportRequest request, QObject* parent)
    : QThread(parent), request_(std::move(request)) {
    // A queued signal can carry this type to a receiver on another thread only once it is
    // registered.
    qRegisterMetaType<ExportResult>();
}

void ExportWorker::run() {
    ExportResult result;
    try {
        result = write_all();
    } catch (const DatabaseError& e) {
        result = {};
        result.error = user_message(e);
        // The console gets the exception's own text, while the result carries the wording meant
        // for the user.
        console_print(QStringLiteral("ExportWorker hata: ") + e.text());
    } catch (const std::exception& e) {
        result = {};
        result.error = QString::fromUtf8(e.what());
    }
    // Set after the try block, since neither write_all() nor the handlers fill it in; every
    // outcome names its file.
    result.path = request_.path;
    if (!result.ok && !result.cancelled && !result.error.isEmpty())
        console_print(QStringLiteral("ExportWorker (%1) hata: %2")
                          .arg(report_type_name(request_.type), result.error));
    emit export_finished(result);
}

ExportResult ExportWorker::write_all() {
    ExportResult result;
    // The tables are read whole, on this thread's session, given back before the file is
    // written: a slow disk never holds a connection.
    QVector<ReportLine> lines;
    StockReport stock;
    {
        Session& session = SessionLocal();
        session.set_shop_id(request_.shop_id);
        struct Close {
            Session& s;
            // Runs on a throw as well, so the shop check or a failing query below still gives the
            // session back.
            ~Close() {
                s.rollback();
                s.close();
            }
        } close{session};
        // The active shop can differ from the one requested by the time this thread runs; refuse
        // before reading any rows.
        if (request_.shop_id != db_manager.current_shop_id())
            throw DatabaseError(QStringLiteral("Rapor istenen dükkân (%1) etkin dükkân (%2) "
                                               "değil")
                                    .arg(request_.shop_id)
                                    .arg(db_manager.current_shop_id()));
        if (request_.type == ReportType::Stock) {
            // The stock report exactly as the page computes it.
            ReportsWorker report(ReportType::Stock, request_.now, request_.now,
                                 request_.stock_range, request_.shop_id);
            report.set_now(request_.now);
            stock = report.calculate_stock(session);
        } else {
            lines = report_queries::report_lines(session,
                                                 request_.type == ReportType::Sales
                                                     ? TransactionMode::Sale
                                                     : TransactionMode::Purchase,
                                                 request_.first, request_.last);
        }
    }
    const QVector<report_export::TableSource> tables =
        request_.type == ReportType::Stock ? report_export::stock_tables(stock)
                                           : report_export::lines_tables(request_.type, lines);
    qint64 total = 0;
    for (const auto& t : tables)
        total += t.rows;

    QString error;
    std::unique_ptr<exporting::TableWriter> writer =
        exporting::make_writer(request_.format, request_.path, request_.title, &error);
    if (!writer) {
        result.error = error;
        return result;
    }
    const auto stopped = [&] {
        emit progressed(result.rows, total);
        if (step_hook_) step_hook_();
        return cancelled_.load();
    };
    if (stopped()) {
        result.cancelled = true;
        return result; // the writer goes, and its temporary file with it
    }
    QVector<exporting::Row> chunk;
    for (const auto& t : tables) {
        if (!writer->begin_table(t.table)) break;
        // With 4500 rows the chunks start at 0, 2000 and 4000 and hold 2000, 2000 and 500. An
        // empty table writes no chunk but is still begun and ended.
        for (qint64 first = 0; first < t.rows; first += CHUNK_ROWS) {
            chunk.clear();
            for (qint64 i = first; i < std::min(t.rows, first + CHUNK_ROWS); ++i)
                chunk << t.row_at(i);
            if (!writer->write_rows(chunk)) break;
            result.rows += chunk.size();
            // Also polled after the last chunk, so a cancel still counts until then; one arriving
            // later no longer stops the commit.
            if (stopped()) {
                result.cancelled = true;
                return result;
            }
        }
        if (!writer->end_table()) break;
    }
    if (writer->error().isEmpty() && writer->commit()) {
        result.ok = true;
        emit progressed(result.rows, total);
        return result;
    }
    result.error = writer->error();
    return result;
}
