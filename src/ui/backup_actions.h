#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QAction;
class QProgressDialog;
class QWidget;
class BackupWorker;

// The admin's "Yedek Al" and "Yedekten Dön": each asks what it needs through the dialog
// seams, then runs its job on a BackupWorker behind a QProgressDialog with the bytes done and
// an "İptal" button, and reports the end through CustomMessageBox. The window stays live and
// the counters keep selling meanwhile; one job runs at a time.
class BackupActions : public QObject {
    Q_OBJECT
public:
    // `parent` hosts the dialogs; `shop_id` is the shop whose rows a MariaDB backup holds.
    BackupActions(QWidget* parent, int shop_id);

    QAction* backup_action() const { return backup_action_; }
    QAction* restore_action() const { return restore_action_; }

    void start_backup();
    void start_restore();

    bool is_running() const;
    QProgressDialog* progress_dialog() const;
    // Handed to every worker started from now on (see BackupWorker::set_step_hook).
    void set_step_hook(std::function<void()> hook) { step_hook_ = std::move(hook); }

signals:
    // After the box that reported the end was answered.
    void job_done(bool ok);

private:
    void _run(bool restore, const QString& target, const QString& file_or_dir);
    void on_progressed(qint64 done, qint64 total);

    QWidget* parent_;
    int shop_id_;
    QAction* backup_action_;
    QAction* restore_action_;
    QPointer<BackupWorker> worker_;
    QPointer<QProgressDialog> progress_;
    QString label_;
    std::function<void()> step_hook_;
};
