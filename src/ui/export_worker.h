#pragma once

#include "models/report_records.h"
#include "services/export/export_table.h"
#include "ui/reports_worker.h"

#include <QDateTime>
#include <QMetaType>
#include <QThread>
#include <atomic>
#include <functional>
#include <optional>

// What one export of a reports tab writes, and where.
struct ExportRequest {
    exporting::Format format = exporting::Format::Csv;
    QString path;
    ReportType type = ReportType::Sales;
    // Sales and purchase: the period, both ends included.
    QDateTime first;
    QDateTime last;
    // Stock: the comparison the page shows, if any, and the report's "now".
    std::optional<ReportsWorker::Range> stock_range;
    QDateTime now;
    int shop_id = 1;
    QString title; // heads the PDF
};

struct ExportResult {
    bool ok = false;
    bool cancelled = false;
    QString error; // a sentence for the user when neither ok nor cancelled
    QString path;
    qint64 rows = 0; // rows written, all tables together
};

// Reads a tab's tables in full on its own database session, which it closes before writing,
// then writes them to the request's file. Progress arrives queued as `progressed` (rows written
// out of all rows), the end once as `export_finished`; cancel() may be called from any thread.
// A cancelled or failed export leaves no file, and an older file of that name as it was.
class ExportWorker : public QThread {
    Q_OBJECT
public:
    explicit ExportWorker(ExportRequest request, QObject* parent = nullptr);

    void cancel() { cancelled_ = true; }
    // Runs on the worker's thread after every progress report, before the cancel is looked at:
    // a test holds the export there until it has pressed "İptal".
    void set_step_hook(std::function<void()> hook) { step_hook_ = std::move(hook); }

    // Rows written between two progress reports.
    static constexpr qint64 CHUNK_ROWS = 2000;

signals:
    void progressed(qint64 done, qint64 total);
    void export_finished(const ExportResult& result);

protected:
    void run() override;

private:
    ExportResult write_all();

    ExportRequest request_;
    std::atomic<bool> cancelled_ = false;
    std::function<void()> step_hook_;
};

Q_DECLARE_METATYPE(ExportResult)
