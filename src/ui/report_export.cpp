/*
 * Takes an export from a tab's menu to a file on disk. A menu action calls start(), which asks for
 * the path, gathers the page's dates, stock range and shop into an ExportRequest and hands it to
 * an ExportWorker running on its own thread. The worker's signals move the progress dialog and end
 * in finish(), which lets go of both and reports the outcome. A non-null worker_ marks an export
 * under way: it turns a second start() away, and the destructor uses it to stop the thread.
 */
#include "ui/report_export.h"

#include "domain/report_view.h"
#include "ui/custom_message_box.h"
#include "ui/export_worker.h"
#include "ui/file_dialogs.h"
#include "ui/report_export_tables.h"
#include "ui/reports_window.h"

#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardPaths>

namespace {

using exporting::Format;

QString filter_of(Format format) {
    switch (format) {
    case Format::Csv:
        return QStringLiteral("CSV dosyası (*.csv)");
    case Format::Xlsx:
        return QStringLiteral("Excel çalışma kitabı (*.xlsx)");
    case Format::Pdf:
        break;
    }
    return QStringLiteral("PDF belgesi (*.pdf)");
}

// "satis_raporu_2026-03-01_2026-03-31": plain letters, so any file system and mail takes it.
QString file_stem(ReportType type, const QDate& first, const QDate& last, const QDate& today) {
    const QString f = QStringLiteral("yyyy-MM-dd");
    switch (type) {
    case ReportType::Sales:
        return QStringLiteral("satis_raporu_%1_%2").arg(first.toString(f), last.toString(f));
    case ReportType::Purchase:
        return QStringLiteral("alis_raporu_%1_%2").arg(first.toString(f), last.toString(f));
    case ReportType::Stock:
        break;
    }
    // A stock report carries no period in its name, just the day of the export:
    // stok_raporu_2026-03-31.
    return QStringLiteral("stok_raporu_%1").arg(today.toString(f));
}

} // namespace

ReportExport::ReportExport(ReportsWindow* page) : QObject(page), page_(page) {}

ReportExport::~ReportExport() {
    // The wait comes before the delete because destroying a QThread that is still running aborts
    // the program. The worker is deleted here and not left to deleteLater(), which needs an event
    // loop that may not run again at shutdown.
    if (worker_) {
        worker_->cancel();
        worker_->wait();
        delete worker_.data();
    }
}

QPushButton* ReportExport::make_button(ReportType type) {
    auto* button = new QPushButton(QStringLiteral("📤 Dışa Aktar"));
    button->setMinimumHeight(26);
    button->setStyleSheet(
        QStringLiteral("QPushButton { background-color: #2E7D32; color: white; font-weight: bold; "
                       "border-radius: 6px; padding: 0 14px; }"
                       "QPushButton:hover { background-color: #388E3C; }"
                       "QPushButton::menu-indicator { subcontrol-position: right center; "
                       "right: 4px; }"
                       "QPushButton:disabled { background-color: #cccccc; color: #777777; }"));
    auto* menu = new QMenu(button);
    const QList<std::pair<QString, Format>> choices = {
        {QStringLiteral("CSV"), Format::Csv},
        {QStringLiteral("Excel (XLSX)"), Format::Xlsx},
        {QStringLiteral("PDF"), Format::Pdf}};
    for (const auto& [text, format] : choices) {
        QAction* action = menu->addAction(text);
        // The format is copied into the lambda under a new name: C++17 does not let a lambda
        // capture a structured binding directly, and the loop's reference is gone when the action
        // fires.
        connect(action, &QAction::triggered, this, [this, type, f = format] { start(type, f); });
    }
    button->setMenu(menu);
    // Kept so that an export started on one tab can disable the buttons of the others too.
    buttons_ << button;
    return button;
}

void ReportExport::start(ReportType type, Format format) {
    if (worker_) return;
    const QDate first = page_->date_start()->date();
    const QDate last = page_->date_end()->date();
    // Read once, so the file name, the title and the request share one moment even if the file
    // dialog stays open past midnight.
    const QDateTime now = ReportsWindow::now();
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty()) folder = QDir::homePath();
    const QString suggested =
        QDir(folder).filePath(file_stem(type, first, last, now.date()) + QLatin1Char('.') +
                              exporting::extension_of(format));
    const std::optional<QString> chosen = FileDialogs::get_save_file_name(
        page_, QStringLiteral("Raporu Dışa Aktar"), suggested, filter_of(format));
    if (!chosen) return;
    QString path = QFileInfo(*chosen).absoluteFilePath();
    const QString extension = exporting::extension_of(format);
    // Compared without regard to case. For CSV, rapor.CSV is kept, rapor becomes rapor.csv and
    // rapor.v2 becomes rapor.v2.csv.
    if (QFileInfo(path).suffix().compare(extension, Qt::CaseInsensitive) != 0)
        path += QLatin1Char('.') + extension;

    ExportRequest request;
    request.format = format;
    request.path = path;
    request.type = type;
    request.first = report_view::day_start(first);
    request.last = report_view::day_end(last);
    request.stock_range = page_->stock_range();
    request.now = now;
    request.shop_id = page_->current_shop_id();
    request.title =
        type == ReportType::Stock
            ? QStringLiteral("%1 — %2").arg(report_export::report_title(type),
                                            now.toString(QStringLiteral("dd.MM.yyyy HH:mm")))
            : QStringLiteral("%1 — %2 - %3")
                  .arg(report_export::report_title(type),
                       first.toString(QStringLiteral("dd.MM.yyyy")),
                       last.toString(QStringLiteral("dd.MM.yyyy")));

    progress_ = new QProgressDialog(QStringLiteral("Rapor dışa aktarılıyor..."),
                                    QStringLiteral("İptal"), 0, 1000, page_);
    progress_->setWindowTitle(QStringLiteral("Dışa Aktar"));
    // Not modal: a modal progress dialog runs the event loop inside setValue(), where the end
    // of the export could arrive in the middle of a progress step.
    progress_->setWindowModality(Qt::NonModal);
    // Reaching 1000 would otherwise reset and hide the dialog before the worker has reported its
    // end; finish() is what removes it.
    progress_->setAutoClose(false);
    progress_->setAutoReset(false);
    progress_->setMinimumDuration(0);
    progress_->setValue(0);

    worker_ = new ExportWorker(request);
    if (step_hook_) worker_->set_step_hook(step_hook_);
    connect(worker_, &ExportWorker::progressed, this, [this](qint64 done, qint64 total) {
        if (!progress_) return;
        progress_->setLabelText(
            QStringLiteral("Rapor dışa aktarılıyor...\n%1 / %2 satır").arg(done).arg(total));
        // The bar runs in thousandths: 250 of 2000 rows gives 125. Multiplying before dividing, in
        // 64 bits, keeps the fraction, and a total of 0 shows 0 instead of dividing by zero.
        progress_->setValue(total > 0 ? int(done * 1000 / total) : 0);
    });
    // Calls cancel() within the click itself, without a pass through an event loop.
    connect(progress_, &QProgressDialog::canceled, worker_, &ExportWorker::cancel,
            Qt::DirectConnection);
    connect(worker_, &ExportWorker::export_finished, this, &ReportExport::finish);
    connect(worker_, &QThread::finished, worker_, &QObject::deleteLater);
    for (QPushButton* b : buttons_)
        b->setEnabled(false);
    worker_->start();
}

void ReportExport::finish(const ExportResult& result) {
    // Both pointers are cleared and the buttons enabled before a box opens, so is_running() is
    // already false while the user reads the outcome and when export_done is emitted.
    if (progress_) progress_->deleteLater();
    progress_ = nullptr;
    worker_ = nullptr; // the thread ends on its own and is deleted then
    for (QPushButton* b : buttons_)
        b->setEnabled(true);
    if (result.ok)
        CustomMessageBox::show_info(
            page_, QStringLiteral("Başarılı"),
            QStringLiteral("Rapor kaydedildi:\n%1").arg(QDir::toNativeSeparators(result.path)));
    else if (result.cancelled)
        CustomMessageBox::show_info(page_, QStringLiteral("Bilgi"),
                                    QStringLiteral("Dışa aktarma iptal edildi; dosya yazılmadı."));
    else
        CustomMessageBox::show_error(page_, QStringLiteral("Hata"),
                                     QStringLiteral("Rapor dışa aktarılamadı:\n") + result.error);
    emit export_done(result);
}

QProgressDialog* ReportExport::progress_dialog() const {
    return progress_;
}
