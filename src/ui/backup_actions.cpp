/*
 * Leads the administrator through a backup or a restore and runs the job in the background.
 * start_backup() and start_restore() collect a source and a target through dialogs, and a dialog
 * that returns no value ends the attempt with nothing started. Both then hand over to _run(),
 * which builds the options, the progress dialog and the worker, and wires the worker's signals
 * back to this object. A non-null worker_ marks a job as running: _run() sets it, and the
 * job_finished handler clears it.
 */
#include "ui/backup_actions.h"

#include "database/backup_job.h"
#include "database/db_connection.h"
#include "database/db_url.h"
#include "ui/backup_worker.h"
#include "ui/custom_message_box.h"
#include "ui/file_dialogs.h"
#include "ui/input_dialogs.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimeZone>

namespace {

const char BACKUP_FILTER[] = "Velmora yedekleri (*.sqlite *.sql)";

// Binary megabytes with one decimal: 1572864 bytes give "1.5 MB".
QString megabytes(qint64 bytes) {
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
}

QString default_folder() {
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                        QStringLiteral("/yedekler");
    // Creates missing parents as well and accepts a folder that already exists, so the dialogs
    // have a place to open in on the first run.
    QDir().mkpath(dir);
    return dir;
}

// The open MariaDB URL with another database name; the server and account stay.
QString with_database(const QString& url, const QString& name) {
    const qsizetype query = url.indexOf(QLatin1Char('?'));
    const QString base = query < 0 ? url : url.left(query);
    const QString options = query < 0 ? QString() : url.mid(query);
    return base.left(base.lastIndexOf(QLatin1Char('/')) + 1) + name + options;
}

} // namespace

BackupActions::BackupActions(QWidget* parent, int shop_id)
    : QObject(parent), parent_(parent), shop_id_(shop_id),
      backup_action_(new QAction(QStringLiteral("Yedek Al"), this)),
      restore_action_(new QAction(QStringLiteral("Yedekten Dön"), this)) {
    connect(backup_action_, &QAction::triggered, this, &BackupActions::start_backup);
    connect(restore_action_, &QAction::triggered, this, &BackupActions::start_restore);
}

// worker_ is a QPointer, so this also turns false when the worker is destroyed in some other way
// than through the end of its job.
bool BackupActions::is_running() const {
    return worker_ != nullptr;
}

QProgressDialog* BackupActions::progress_dialog() const {
    return progress_;
}

void BackupActions::start_backup() {
    // The method is public, so the disabled action alone would not keep a second job out.
    if (is_running()) return;
    const std::optional<QString> dir = FileDialogs::get_existing_directory(
        parent_, QStringLiteral("Yedek Klasörü Seçin"), default_folder());
    if (!dir) return;
    _run(false, db_manager.url(), *dir);
}

void BackupActions::start_restore() {
    if (is_running()) return;
    const std::optional<QString> file =
        FileDialogs::get_open_file_name(parent_, QStringLiteral("Yedek Dosyası Seçin"),
                                        default_folder(), QLatin1String(BACKUP_FILTER));
    if (!file) return;
    // The time of the backup doubles as the test of the file: without one, the file is refused
    // before anything else is asked.
    const std::optional<QDateTime> taken = BackupJob::taken_at(*file);
    if (!taken) {
        CustomMessageBox::show_error(
            parent_, QStringLiteral("Hata"),
            QStringLiteral("Bu dosya bir Velmora yedeği değil:\n%1").arg(*file));
        return;
    }
    const std::optional<QString> answer = CustomMessageBox::show_question(
        parent_, QStringLiteral("Onay"),
        QStringLiteral("Bu yedek %1 tarihinde alındı.\nBoş bir veritabanına dönülsün mü?")
            .arg(taken->toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"))),
        {QStringLiteral("Evet"), QStringLiteral("Hayır")}, QStringLiteral("Hayır"));
    // Whatever is not "Evet" stops here, an empty optional included, since comparing that with a
    // string gives false.
    if (answer != QStringLiteral("Evet")) return;

    QString target;
    // A restore stays with the kind of database that is open: on MariaDB another database on the
    // same server, offline a new file.
    if (db_manager.is_mysql()) {
        const std::optional<QString> name =
            InputDialogs::get_text(parent_, QStringLiteral("Yedekten Dön"),
                                   QStringLiteral("Yedeğin döneceği boş veritabanının adı:"));
        if (!name) return;
        // A plain name: it becomes part of the connection's URL.
        if (!QRegularExpression(QStringLiteral("^[A-Za-z0-9_]{1,64}$")).match(*name).hasMatch()) {
            CustomMessageBox::show_warning(
                parent_, QStringLiteral("Uyarı"),
                QStringLiteral("Veritabanı adı yalnızca harf, rakam ve _ içerebilir."));
            return;
        }
        target = with_database(db_manager.url(), *name);
    } else {
        const std::optional<QString> path = FileDialogs::get_save_file_name(
            parent_, QStringLiteral("Yeni Veritabanı Dosyası"), default_folder(),
            QStringLiteral("SQLite veritabanı (*.db)"));
        if (!path) return;
        target = QStringLiteral("sqlite:///") + QFileInfo(*path).absoluteFilePath();
    }
    _run(true, target, *file);
}

// The two strings change roles with the direction. For a backup, `target` is the database read and
// `file_or_dir` the folder written to; for a restore, `target` is the database filled and
// `file_or_dir` the backup read.
void BackupActions::_run(bool restore, const QString& target, const QString& file_or_dir) {
    const bool mysql = db_manager.is_mysql();
    // Shops share a MariaDB database: an admin backs up the shop's own rows. The offline
    // file is one desk's, taken whole.
    const BackupJob::Options options =
        restore ? BackupJob::restore_options(file_or_dir, target)
                : BackupJob::backup_options(target, file_or_dir, mysql ? shop_id_ : 0);
    // Kept in a member because on_progressed() rebuilds the whole label text from it at each step.
    label_ =
        restore ? QStringLiteral("Yedekten dönülüyor...") : QStringLiteral("Yedek alınıyor...");
    // The range counts thousandths, not bytes: the bar takes an int, which a file over 2 GB would
    // overflow. on_progressed() scales to the same 1000.
    progress_ = new QProgressDialog(label_, QStringLiteral("İptal"), 0, 1000, parent_);
    progress_->setWindowTitle(restore ? QStringLiteral("Yedekten Dön")
                                      : QStringLiteral("Yedek Al"));
    // Not modal: a modal progress dialog runs the event loop inside setValue(), where the end
    // of the job could arrive in the middle of a progress step. The actions stay disabled
    // until the end, and the counter of this window keeps working.
    progress_->setWindowModality(Qt::NonModal);
    // Without these two, reaching 1000 would reset and hide the dialog while the job may still be
    // finishing; the job_finished handler removes it instead.
    progress_->setAutoClose(false);
    progress_->setAutoReset(false);
    progress_->setMinimumDuration(0);
    progress_->setValue(0);

    worker_ = new BackupWorker(options, this);
    // Has to come before start(), since the worker's thread reads the hook without a lock.
    if (step_hook_) worker_->set_step_hook(step_hook_);
    connect(worker_, &BackupWorker::progressed, this, &BackupActions::on_progressed);
    // The worker object belongs to the UI thread even while its run() is busy on another, so the
    // cancel gets through at once instead of waiting for the job.
    connect(progress_, &QProgressDialog::canceled, worker_, &BackupWorker::cancel);
    connect(worker_, &BackupWorker::job_finished, this, [this, restore](const BackupResult& r) {
        // The state is reset before a box opens, so is_running() is already false for whatever
        // runs while the box waits for its answer.
        if (progress_) progress_->deleteLater();
        progress_ = nullptr;
        // The thread ends on its own and is deleted then (finished -> deleteLater).
        worker_ = nullptr;
        backup_action_->setEnabled(true);
        restore_action_->setEnabled(true);
        if (r.ok)
            CustomMessageBox::show_info(parent_, QStringLiteral("Başarılı"),
                                        restore
                                            ? QStringLiteral("Yedekten dönüldü:\n%1").arg(r.file)
                                            : QStringLiteral("Yedek alındı:\n%1").arg(r.file));
        else if (r.cancelled)
            CustomMessageBox::show_info(
                parent_, QStringLiteral("Bilgi"),
                restore ? QStringLiteral("Yedekten dönüş iptal edildi; veritabanı boş bırakıldı.")
                        : QStringLiteral("Yedek iptal edildi; dosya yazılmadı."));
        else
            CustomMessageBox::show_error(parent_, QStringLiteral("Hata"), r.error);
        emit job_done(r.ok);
    });
    connect(worker_, &QThread::finished, worker_, &QObject::deleteLater);
    backup_action_->setEnabled(false);
    restore_action_->setEnabled(false);
    worker_->start();
}

void BackupActions::on_progressed(qint64 done, qint64 total) {
    if (!progress_) return;
    progress_->setLabelText(
        QStringLiteral("%1\n%2 / %3").arg(label_, megabytes(done), megabytes(total)));
    // Multiplying before dividing keeps the fraction: 262144 of 1048576 bytes gives 250, a quarter
    // of the bar. An unknown total of 0 shows an empty bar rather than dividing by zero.
    progress_->setValue(total > 0 ? int(done * 1000 / total) : 0);
}
