#pragma once

#include "models/rates_record.h"
#include "models/user_info.h"
#include "ui/rate_worker.h"
#include "velmora_settings.h"

#include <QHash>
#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <memory>

class QAbstractButton;
class QButtonGroup;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTimer;
class CustomerWindow;
class LiveRateService;
class POSWindow;
class RateWidget;
class ReportsWindow;
class Session;
class StaffManagerWindow;
class StockWindow;

// The working window of a logged-in user: a frameless frame with its own title bar, the
// rate board in the sidebar and the five pages behind role-dependent navigation.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int RESIZE_BORDER = 8;
    static constexpr int RATE_INTERVAL_MS = 5000;

    // `api_base_url` is where the rate board and the staff page send their requests.
    explicit MainWindow(const UserInfo& user_info = {}, const RatesRecord& initial_data = {},
                        QWidget* parent = nullptr,
                        const QString& api_base_url = QString::fromUtf8(VELMORA_API_BASE_URL));
    ~MainWindow() override;

    void set_user_info(const UserInfo& user_info);
    void add_admin_buttons();
    void on_nav_clicked(QAbstractButton* btn);
    void open_staff_manager();
    void refresh_all_data();
    void toggle_maximize();
    QString get_resize_edge(const QPoint& pos) const;
    void update_cursor(const QString& edge);

    // Rate board.
    void fetch_rates();
    void on_rates_updated(const RatesRecord& rates);
    void create_rate_grid(int cols);

    const UserInfo& user_info() const { return user_info_; }
    int current_shop_id() const { return current_shop_id_; }
    QStackedWidget* stack() const { return stack_; }
    QButtonGroup* btn_group() const { return btn_group_; }
    QWidget* sidebar() const { return sidebar_; }
    QLabel* title_label() const { return title_label_; }
    QLabel* lbl_loading() const { return lbl_loading_; }
    QTimer* timer() const { return timer_; }
    RateWorker* worker() const { return worker_; }
    RateWidget* rate_widget(const QString& key) const { return rate_widgets_.value(key); }
    int rate_widget_count() const { return static_cast<int>(rate_widgets_.size()); }
    const QStringList& current_rate_keys() const { return current_rate_keys_; }
    POSWindow* pos_window() const { return pos_window_; }
    StockWindow* stock_window() const { return stock_window_; }
    ReportsWindow* reports_window() const { return reports_window_; }
    StaffManagerWindow* staff_window() const { return staff_window_; }
    CustomerWindow* customer_window() const { return customer_window_; }
    bool is_dragging() const { return dragging_; }
    bool is_resizing() const { return resizing_; }
    const QString& resize_edge() const { return resize_edge_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void _build_ui();
    QWidget* _build_title_bar();
    QWidget* _build_sidebar();
    QWidget* _build_content();
    QPushButton* _add_nav_button(const QString& text, int id);

    UserInfo user_info_;
    int current_shop_id_ = 1;
    QString api_base_url_;
    Session& db_session_;
    std::shared_ptr<const LiveRateService> rate_service_;

    bool admin_ = false; // the role rules' verdict for the record last applied
    bool dragging_ = false;
    bool resizing_ = false;
    QString resize_edge_;
    QPoint drag_position_;
    QRect resize_start_geometry_;

    QWidget* sidebar_ = nullptr;
    QLabel* title_label_ = nullptr;
    QHBoxLayout* nav_layout_ = nullptr;
    QButtonGroup* btn_group_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QPushButton* btn_stock_ = nullptr;
    QPushButton* btn_reports_ = nullptr;
    QPushButton* btn_staff_ = nullptr;
    QPushButton* btn_customers_ = nullptr;

    POSWindow* pos_window_ = nullptr;
    StockWindow* stock_window_ = nullptr;
    ReportsWindow* reports_window_ = nullptr;
    StaffManagerWindow* staff_window_ = nullptr;
    CustomerWindow* customer_window_ = nullptr;

    QLabel* lbl_loading_ = nullptr;
    QGridLayout* rate_grid_layout_ = nullptr;
    QHash<QString, RateWidget*> rate_widgets_;
    QStringList current_rate_keys_;
    QTimer* timer_ = nullptr;
    QPointer<RateWorker> worker_;
};
