#pragma once

#include "models/staff_credentials.h"
#include "models/user_info.h"
#include "ui/frameless_window.h"
#include "ui/rate_board.h"
#include "velmora_settings.h"

class QAbstractButton;
class QButtonGroup;
class QHBoxLayout;
class QPushButton;
class QStackedWidget;
class AuditWindow;
class QToolButton;
class BackupActions;
class CustomerWindow;
class DeviceSettingsDialog;
class ScalePort;
class POSWindow;
class ReportsWindow;
class Session;
class StaffManagerWindow;
class StockWindow;

// The working window of a logged-in user: the frameless frame, the rate board in the sidebar
// and the five pages behind role-dependent navigation. The window owns the one database
// session the pages share and hands every record of the board to the pages that price from it.
class MainWindow : public FramelessWindow {
    Q_OBJECT
public:
    static constexpr int RATE_INTERVAL_MS = RateBoard::RATE_INTERVAL_MS;

    // `api_base_url` is where the rate board and the staff page send their requests.
    explicit MainWindow(const UserInfo& user_info = {}, const RatesRecord& initial_data = {},
                        QWidget* parent = nullptr,
                        const QString& api_base_url = QString::fromUtf8(VELMORA_API_BASE_URL));

    void set_user_info(const UserInfo& user_info);
    // Handed on to the staff page, which alone keeps them; ignored for other roles.
    void set_staff_credentials(const StaffCredentials& credentials);
    void add_admin_buttons();
    void on_nav_clicked(QAbstractButton* btn);
    void open_staff_manager();
    // "İşlem Geçmişi", beside the pages: the administrator's audit trail. Other roles: nothing.
    void open_audit_window();
    // "Cihazlar" (administrators only): this workstation's devices, in a window-modal dialog;
    // after "Kaydet" the scale works with the new settings.
    void open_device_settings();

    // The rate board's operations, as the window offers them.
    void fetch_rates() { rate_board_->fetch_rates(); }
    void on_rates_updated(const RatesRecord& rates) { rate_board_->on_rates_updated(rates); }
    void create_rate_grid(int cols) { rate_board_->create_rate_grid(cols); }

    const UserInfo& user_info() const { return user_info_; }
    int current_shop_id() const { return current_shop_id_; }
    QStackedWidget* stack() const { return stack_; }
    QButtonGroup* btn_group() const { return btn_group_; }
    RateBoard* rate_board() const { return rate_board_; }
    QWidget* sidebar() const { return rate_board_; }
    QLabel* lbl_loading() const { return rate_board_->lbl_loading(); }
    QTimer* timer() const { return rate_board_->timer(); }
    RateWorker* worker() const { return rate_board_->worker(); }
    RateWidget* rate_widget(const QString& key) const { return rate_board_->rate_widget(key); }
    int rate_widget_count() const { return rate_board_->rate_widget_count(); }
    const QStringList& current_rate_keys() const { return rate_board_->current_rate_keys(); }
    POSWindow* pos_window() const { return pos_window_; }
    StockWindow* stock_window() const { return stock_window_; }
    ReportsWindow* reports_window() const { return reports_window_; }
    StaffManagerWindow* staff_window() const { return staff_window_; }
    CustomerWindow* customer_window() const { return customer_window_; }
    QPushButton* audit_button() const { return btn_audit_; }
    AuditWindow* audit_window() const { return audit_window_; } // nullptr until first opened
    // "Yedek Al" and "Yedekten Dön" behind the admin's "💾 YEDEK" in the title bar; null for other
    // roles.
    BackupActions* backup_actions() const { return backup_actions_; }
    QToolButton* backup_button() const { return btn_backup_; }
    // The one scale of the program, shared by the counter, the stock entry and the
    // unlabelled-piece dialog; never null, unconfigured without a port in the settings.
    ScalePort* scale() const { return scale_; }
    QPushButton* devices_button() const { return btn_devices_; }
    DeviceSettingsDialog* device_dialog() const { return device_dialog_; }

signals:
    // The "Cihazlar" dialog is open and may take more sections.
    void device_settings_opened(DeviceSettingsDialog* dialog);

protected:
    // With pieces in the counter's cart, asks before the program ends and drops them.
    void on_logout_clicked() override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLayout* _build_body();
    QWidget* _build_content();
    QPushButton* _add_nav_button(const QString& text, int id);
    void _add_backup_button();

    UserInfo user_info_;
    int current_shop_id_ = 1;
    QString api_base_url_;
    Session& db_session_;

    bool admin_ = false; // the role rules' verdict for the record last applied

    RateBoard* rate_board_ = nullptr;
    int nav_font_px_ = 0; // the navigation type last applied
    void _fit_nav_type();
    QHBoxLayout* nav_layout_ = nullptr;
    QButtonGroup* btn_group_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QPushButton* btn_stock_ = nullptr;
    QPushButton* btn_reports_ = nullptr;
    QPushButton* btn_staff_ = nullptr;
    QPushButton* btn_customers_ = nullptr;
    QPushButton* btn_audit_ = nullptr; // in the title bar; it opens a window, not a page
    QPushButton* btn_devices_ = nullptr;
    ScalePort* scale_ = nullptr;
    DeviceSettingsDialog* device_dialog_ = nullptr; // while open
    void _add_devices_button();

    POSWindow* pos_window_ = nullptr;
    StockWindow* stock_window_ = nullptr;
    ReportsWindow* reports_window_ = nullptr;
    StaffManagerWindow* staff_window_ = nullptr;
    CustomerWindow* customer_window_ = nullptr;
    AuditWindow* audit_window_ = nullptr;
    BackupActions* backup_actions_ = nullptr;
    QToolButton* btn_backup_ = nullptr;
};
