#pragma once

#include "models/staff_credentials.h"
#include "models/user_info.h"
#include "ui/staff_worker.h"
#include "velmora_settings.h"

#include <QList>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

class QComboBox;
class QJsonObject;
class Session;
class QLineEdit;
class QListWidget;
class QPushButton;
struct StaffResult;

// The administrator's page for the shop's staff accounts on the vendor's service.
class StaffManagerWindow : public QWidget {
    Q_OBJECT
public:
    // Data slots of a list item: the account's id and, in the next slot, its role code.
    static constexpr int ID_ROLE = Qt::UserRole;
    static constexpr int ROLE_CODE_ROLE = Qt::UserRole + 1;

    explicit StaffManagerWindow(
        const UserInfo& user_info = {}, QWidget* parent = nullptr,
        const QString& api_base_url = QString::fromUtf8(VELMORA_API_BASE_URL),
        const StaffCredentials& credentials = {});
    ~StaffManagerWindow() override;

    const UserInfo& user_info() const { return user_info_; }
    void set_user_info(const UserInfo& user_info) { user_info_ = user_info; }
    // The administrator's login, which authorises every request; without it nothing is sent.
    void set_credentials(const StaffCredentials& credentials) { credentials_ = credentials; }
    bool has_credentials() const { return !credentials_.empty(); }
    // The session that records each change the service answered OK in the shop's audit
    // trail; without one nothing is recorded.
    void set_audit_session(Session* session) { audit_session_ = session; }

    void load_staff_list();
    void on_staff_loaded(bool success, const QVariantMap& res, const QString& message);
    void add_staff();
    void delete_staff();
    void update_role();

    QListWidget* staff_list() const { return staff_list_; }
    QLineEdit* inp_name() const { return inp_name_; }
    QLineEdit* inp_user() const { return inp_user_; }
    QLineEdit* inp_pass() const { return inp_pass_; }
    QComboBox* cmb_role() const { return cmb_role_; }
    QPushButton* btn_refresh() const { return btn_refresh_; }
    QPushButton* btn_save() const { return btn_save_; }
    QPushButton* btn_delete() const { return btn_delete_; }
    QPushButton* btn_role() const { return btn_role_; }
    StaffLoaderWorker* loader_worker() const { return loader_worker_; }

private:
    void _build_ui();
    // Shows the failure box of a change that did not succeed.
    void _show_change_failure(const StaffResult& result);
    // Records a change the service answered OK; a failure to record it is shown as a warning.
    void _record_change(const QString& action, const QString& account, const QJsonObject& before,
                        const QJsonObject& after);

    UserInfo user_info_;
    StaffCredentials credentials_;
    QString api_base_url_;
    Session* audit_session_ = nullptr;
    QListWidget* staff_list_ = nullptr;
    QLineEdit* inp_name_ = nullptr;
    QLineEdit* inp_user_ = nullptr;
    QLineEdit* inp_pass_ = nullptr;
    QComboBox* cmb_role_ = nullptr;
    QPushButton* btn_refresh_ = nullptr;
    QPushButton* btn_save_ = nullptr;
    QPushButton* btn_delete_ = nullptr;
    QPushButton* btn_role_ = nullptr;

    QPointer<StaffLoaderWorker> loader_worker_;
    QList<QPointer<StaffLoaderWorker>> running_loaders_;
    quint64 list_request_ = 0; // only the newest list request fills the list
    bool change_in_flight_ = false;
};
