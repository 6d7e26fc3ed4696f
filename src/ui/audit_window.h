#pragma once

#include "models/audit_filter.h"

#include <QDialog>
#include <QList>
#include <QPointer>

class AuditLogModel;
class AuditWorker;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableView;
class Session;

// "İşlem Geçmişi": the shop's audit trail for the administrator, newest first, filtered by
// user, kind and a date range. Pages of PAGE_ROWS rows are read by a worker each; the next one
// comes with "Daha fazla" or when the list is scrolled to its end. It follows `audit_log`'s
// change notices.
class AuditWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int PAGE_ROWS = 500;

    // `session` gives the shop; the rows are read on the workers' own sessions.
    explicit AuditWindow(Session& session, QWidget* parent = nullptr);
    ~AuditWindow() override;

    // Reads the first page for the filters shown (dropping the rows shown so far).
    void load_entries();
    // Reads the next page after the last row shown, when there is one.
    void load_more();

    // What the filters ask for now (without a cursor).
    AuditFilter current_filter() const;

    AuditLogModel* model() const { return model_; }
    QTableView* table() const { return table_; }
    QComboBox* user_filter() const { return user_filter_; }
    QComboBox* kind_filter() const { return kind_filter_; }
    QDateEdit* date_from() const { return date_from_; }
    QDateEdit* date_until() const { return date_until_; }
    QPushButton* more_button() const { return more_button_; }
    QLabel* status_label() const { return status_label_; }
    bool is_loading() const { return loading_; }
    bool has_more() const { return has_more_; }

signals:
    // A page's rows are in the model (or its error is shown).
    void page_loaded();

private:
    void _build_ui();
    void _start(const AuditFilter& filter, bool first_page);
    void _set_users(const QStringList& users);
    void _show_status(const QString& error);

    Session& session_;
    AuditLogModel* model_ = nullptr;
    QTableView* table_ = nullptr;
    QComboBox* user_filter_ = nullptr;
    QComboBox* kind_filter_ = nullptr;
    QDateEdit* date_from_ = nullptr;
    QDateEdit* date_until_ = nullptr;
    QPushButton* more_button_ = nullptr;
    QLabel* status_label_ = nullptr;
    QList<QPointer<AuditWorker>> running_;
    quint64 request_ = 0; // only the newest request's page is shown
    bool loading_ = false;
    bool has_more_ = false;
};
