#pragma once

#include "models/report_records.h"
#include "services/export/export_table.h"
#include "ui/export_worker.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QProgressDialog;
class QPushButton;
class ReportsWindow;

// "📤 Dışa Aktar" on the tabs of the reports page: CSV, Excel (XLSX) or PDF of every table
// and card set of the tab. The file is chosen through the file dialog seam; an ExportWorker
// reads the tab in full and writes it behind a progress dialog with "İptal", and the end is
// reported through CustomMessageBox. One export runs at a time.
class ReportExport : public QObject {
    Q_OBJECT
public:
    explicit ReportExport(ReportsWindow* page);
    // Cancels a running export and waits for it: no worker outlives the page.
    ~ReportExport() override;

    // The tab's button, whose menu holds one action per format.
    QPushButton* make_button(ReportType type);
    void start(ReportType type, exporting::Format format);

    bool is_running() const { return bool(worker_); }
    QProgressDialog* progress_dialog() const;
    // Handed to every worker started from now on (see ExportWorker::set_step_hook).
    void set_step_hook(std::function<void()> hook) { step_hook_ = std::move(hook); }

signals:
    // After the box that reported the end was answered.
    void export_done(const ExportResult& result);

private:
    void finish(const ExportResult& result);

    ReportsWindow* page_;
    QVector<QPushButton*> buttons_;
    QPointer<ExportWorker> worker_;
    QPointer<QProgressDialog> progress_;
    std::function<void()> step_hook_;
};
