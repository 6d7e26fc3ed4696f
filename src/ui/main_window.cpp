#include "ui/main_window.h"
#include "ui/printer_settings_panel.h"

#include "database/db_connection.h"
#include "domain/window_rules.h"
#include "services/devices/scale_port.h"
#include "services/devices/scale_settings.h"
#include "ui/audit_window.h"
#include "ui/backup_actions.h"
#include "ui/cart_model.h"
#include "ui/custom_message_box.h"
#include "ui/customer_window.h"
#include "ui/device_settings_dialog.h"
#include "ui/pos_window.h"
#include "ui/reports_window.h"
#include "ui/staff_manager_window.h"
#include "ui/stock_window.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const char* const NAV_BUTTON_STYLE =
    "QPushButton { background-color: white; border: 1px solid #ccc; border-radius: 6px; "
    "font-weight: bold; font-size: %1px; color: #555; padding: 0px %2px; }"
    "QPushButton:checked { background-color: #D4AF37; color: white; border: 1px solid #D4AF37; }"
    "QPushButton:hover { border: 1px solid #D4AF37; }";

constexpr int NAV_FONT_PX = 14;
constexpr int NAV_MIN_FONT_PX = 9;

// Side padding shrinks with the type; the full size keeps its 10 px.
int nav_padding_px(int font_px) {
    return font_px >= NAV_FONT_PX ? 10 : 3;
}

QString nav_button_style(int font_px) {
    return QString::fromLatin1(NAV_BUTTON_STYLE).arg(font_px).arg(nav_padding_px(font_px));
}

} // namespace

MainWindow::MainWindow(const UserInfo& user_info, const RatesRecord& initial_data, QWidget* parent,
                       const QString& api_base_url)
    : FramelessWindow(parent), user_info_(user_info), current_shop_id_(user_info.shop_id),
      api_base_url_(api_base_url), db_session_(SessionLocal()) {
    // Every page works for the login's shop through this session.
    db_session_.set_shop_id(current_shop_id_);
    db_session_.set_user(user_info_.username, user_info_.role);
    // Made before the pages, which take it; opened when this workstation has one.
    scale_ = new ScalePort(this);
    scale_->configure(ScaleSettings::load());
    set_title(user_info_.shop_name);
    set_body(_build_body());
    set_user_info(user_info_);

    // The counter first, then the stock page, with the same record.
    connect(rate_board_, &RateBoard::rates_updated, this, [this](const RatesRecord& rates) {
        pos_window_->update_rates(rates);
        stock_window_->set_current_rates(rates);
    });
    rate_board_->start(initial_data);
}

QLayout* MainWindow::_build_body() {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    rate_board_ = new RateBoard(api_base_url_, this);
    row->addWidget(rate_board_);
    row->addWidget(_build_content(), 1);
    return row;
}

QWidget* MainWindow::_build_content() {
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("contentArea"));
    content->setStyleSheet(QStringLiteral("QWidget#contentArea { background: transparent; }"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(10, 10, 10, 10);

    nav_layout_ = new QHBoxLayout;
    nav_layout_->setSpacing(10);
    btn_group_ = new QButtonGroup(this);
    btn_group_->setExclusive(true);
    QPushButton* btn_pos = _add_nav_button(QStringLiteral("SATIŞ / POS"), 0);
    btn_pos->setChecked(true);
    btn_stock_ = _add_nav_button(QStringLiteral("STOK YÖNETİMİ"), 1);
    btn_reports_ = _add_nav_button(QStringLiteral("RAPORLAR"), 2);
    layout->addLayout(nav_layout_);
    connect(btn_group_, &QButtonGroup::buttonClicked, this, &MainWindow::on_nav_clicked);

    stack_ = new QStackedWidget(content);
    pos_window_ = new POSWindow(db_session_, stack_);
    pos_window_->set_cashier(user_info_.username, user_info_.shop_name, user_info_.full_name);
    stock_window_ = new StockWindow(db_session_, stack_);
    reports_window_ = new ReportsWindow(db_session_, stack_);
    staff_window_ = new StaffManagerWindow(user_info_, stack_, api_base_url_);
    staff_window_->set_audit_session(&db_session_);
    customer_window_ = new CustomerWindow(db_session_, stack_);
    pos_window_->set_scale(scale_);
    stock_window_->set_scale(scale_);
    // The counter fits a small screen by its compact layout. The other pages scroll there
    // instead of holding the whole window above the screen's height.
    stack_->addWidget(pos_window_);
    for (QWidget* page :
         {static_cast<QWidget*>(stock_window_), static_cast<QWidget*>(reports_window_),
          static_cast<QWidget*>(staff_window_), static_cast<QWidget*>(customer_window_)}) {
        auto* scroll = new QScrollArea(stack_);
        scroll->setObjectName(QStringLiteral("pageScroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setStyleSheet(
            QStringLiteral("QScrollArea#pageScroll, QScrollArea#pageScroll > QWidget > QWidget "
                           "{ background: transparent; }"));
        scroll->setWidget(page);
        stack_->addWidget(scroll);
    }
    stack_->setCurrentIndex(0);
    layout->addWidget(stack_, 1);
    return content;
}

QPushButton* MainWindow::_add_nav_button(const QString& text, int id) {
    auto* b = new QPushButton(text, this);
    b->setCheckable(true);
    b->setFixedHeight(50);
    // The row shares its width evenly; the type follows the window's width (resizeEvent), so
    // the buttons' text does not hold the window wide.
    b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    b->setCursor(Qt::PointingHandCursor);
    // A page button must not take the keyboard from the page's fields (the counter's scanner).
    b->setFocusPolicy(Qt::NoFocus);
    b->setStyleSheet(nav_button_style(nav_font_px_ > 0 ? nav_font_px_ : NAV_FONT_PX));
    nav_layout_->addWidget(b);
    btn_group_->addButton(b, id);
    return b;
}

void MainWindow::set_user_info(const UserInfo& user_info) {
    const bool admin = window_rules::role_has_admin_pages(user_info.role);
    admin_ = admin;
    btn_stock_->setVisible(admin);
    btn_reports_->setVisible(admin);
    if (admin) {
        if (!btn_staff_) add_admin_buttons();
        staff_window_->set_user_info(user_info);
    } else if (btn_staff_) {
        btn_staff_->hide();
        btn_customers_->hide();
    }
    if (btn_staff_) {
        btn_staff_->setVisible(admin);
        btn_customers_->setVisible(admin);
    }
    if (btn_audit_) btn_audit_->setVisible(admin);
    if (!admin && audit_window_) audit_window_->hide();
    if (admin && !btn_backup_) _add_backup_button();
    if (btn_backup_) btn_backup_->setVisible(admin);
    if (admin && !btn_devices_) _add_devices_button();
    if (btn_devices_) btn_devices_->setVisible(admin);
    if (!admin && device_dialog_) device_dialog_->reject();
    _fit_nav_type();
}

void MainWindow::set_staff_credentials(const StaffCredentials& credentials) {
    if (admin_) staff_window_->set_credentials(credentials);
}

void MainWindow::add_admin_buttons() {
    if (!btn_staff_) btn_staff_ = _add_nav_button(QStringLiteral("PERSONEL YÖNETİMİ"), 3);
    if (!btn_customers_) btn_customers_ = _add_nav_button(QStringLiteral("MÜŞTERİ / CARİ"), 4);
    if (!btn_audit_) {
        // In the title bar: a sixth page-wide button would not fit a 1024 px screen's row.
        btn_audit_ = add_title_button(QStringLiteral("İŞLEM GEÇMİŞİ"));
        btn_audit_->setObjectName(QStringLiteral("btnAudit"));
        btn_audit_->setStyleSheet(QStringLiteral(
            "QPushButton { background-color: transparent; color: #D4AF37; font-weight: bold; "
            "font-size: 12px; border: 1px solid #D4AF37; border-radius: 6px; padding: 4px 15px; }"
            "QPushButton:hover { background-color: #D4AF37; color: white; }"));
        connect(btn_audit_, &QPushButton::clicked, this, &MainWindow::open_audit_window);
    }
}

void MainWindow::open_audit_window() {
    if (!admin_) return;
    if (!audit_window_) audit_window_ = new AuditWindow(db_session_, this);
    audit_window_->show();
    audit_window_->raise();
    audit_window_->activateWindow();
    audit_window_->load_entries();
}

void MainWindow::_add_backup_button() {
    backup_actions_ = new BackupActions(this, current_shop_id_);
    btn_backup_ = new QToolButton(this);
    btn_backup_->setText(QStringLiteral("💾 YEDEK"));
    btn_backup_->setObjectName(QStringLiteral("btnBackup"));
    btn_backup_->setCursor(Qt::PointingHandCursor);
    btn_backup_->setFocusPolicy(Qt::NoFocus);
    btn_backup_->setPopupMode(QToolButton::InstantPopup);
    btn_backup_->setStyleSheet(
        QStringLiteral("QToolButton { background-color: transparent; color: #D4AF37; "
                       "font-weight: bold; font-size: 12px; border: 1px solid #D4AF37; "
                       "border-radius: 6px; padding: 4px 12px; }"
                       "QToolButton:hover { background-color: #D4AF37; color: white; }"
                       "QToolButton::menu-indicator { image: none; }"));
    auto* menu = new QMenu(btn_backup_);
    menu->addAction(backup_actions_->backup_action());
    menu->addAction(backup_actions_->restore_action());
    btn_backup_->setMenu(menu);
    // In the title bar, beside "ÇIKIŞ YAP": it opens no page, and the page buttons keep the
    // whole row.
    add_title_widget(btn_backup_);
}

void MainWindow::on_nav_clicked(QAbstractButton* btn) {
    const int id = btn_group_->id(btn);
    if (id < 0 || id >= stack_->count()) return;
    // Hidden buttons already keep other roles on the counter; this keeps it so for any caller.
    if (id != 0 && !admin_) return;
    stack_->setCurrentIndex(id);
    switch (id) {
    case 1:
        stock_window_->load_stock_data();
        break;
    case 2:
        reports_window_->load_data();
        break;
    case 3:
        staff_window_->load_staff_list();
        break;
    case 4:
        customer_window_->load_customers();
        break;
    default:
        break;
    }
}

void MainWindow::open_staff_manager() {
    if (!admin_) return;
    stack_->setCurrentIndex(3);
    // Keep the navigation row telling the truth about the page shown.
    if (btn_staff_) btn_staff_->setChecked(true);
    staff_window_->load_staff_list();
}

void MainWindow::_add_devices_button() {
    // In the title bar beside "ÇIKIŞ YAP": a workstation setting, not a page.
    auto* logout = findChild<QPushButton*>(QStringLiteral("btnLogout"));
    auto* row = logout ? qobject_cast<QHBoxLayout*>(logout->parentWidget()->layout()) : nullptr;
    if (!row) return;
    btn_devices_ = new QPushButton(QStringLiteral("⚙ Cihazlar"), logout->parentWidget());
    btn_devices_->setObjectName(QStringLiteral("btnDevices"));
    btn_devices_->setCursor(Qt::PointingHandCursor);
    btn_devices_->setFocusPolicy(Qt::NoFocus);
    btn_devices_->setToolTip(QStringLiteral("Bu bilgisayarın terazisi ve yazıcıları"));
    btn_devices_->setStyleSheet(QStringLiteral(
        "QPushButton { background-color: transparent; color: #D4AF37; font-weight: bold; "
        "font-size: 12px; border: 1px solid #D4AF37; border-radius: 6px; padding: 4px 12px; }"
        "QPushButton:hover { background-color: #D4AF37; color: white; }"));
    connect(btn_devices_, &QPushButton::clicked, this, &MainWindow::open_device_settings);
    row->insertWidget(row->indexOf(logout), btn_devices_);
}

void MainWindow::open_device_settings() {
    if (!admin_) return;
    if (device_dialog_) {
        device_dialog_->raise();
        device_dialog_->activateWindow();
        return;
    }
    device_dialog_ = new DeviceSettingsDialog(scale_, this);
    device_dialog_->setAttribute(Qt::WA_DeleteOnClose);
    connect(device_dialog_, &QObject::destroyed, this, [this] { device_dialog_ = nullptr; });
    connect(device_dialog_, &DeviceSettingsDialog::saved, this,
            [this] { scale_->configure(ScaleSettings::load()); });
    device_dialog_->add_section(QStringLiteral("Yazıcılar"), new PrinterSettingsPanel);
    emit device_settings_opened(device_dialog_);
    device_dialog_->open();
}

void MainWindow::on_logout_clicked() {
    // A checkout waiting on the server must be able to tell the cashier how it ended.
    if (pos_window_ && pos_window_->busy()) {
        CustomMessageBox::show_warning(
            this, QStringLiteral("Uyarı"),
            QStringLiteral("Kasada süren bir işlem var. Lütfen bitmesini bekleyin."));
        return;
    }
    if (pos_window_ && pos_window_->cart_model()->rowCount() > 0) {
        // "Hayır" first: a stray key or a closed box keeps the cart and the program.
        const std::optional<QString> answer = CustomMessageBox::show_question(
            this, QStringLiteral("Onay"),
            QStringLiteral("Sepette ürün var. Çıkış yapılırsa sepet silinir.\n"
                           "Çıkmak istiyor musunuz?"),
            {QStringLiteral("Hayır"), QStringLiteral("Evet")}, QStringLiteral("Hayır"));
        if (answer != QStringLiteral("Evet")) return;
    }
    close();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The program ends with this window; no new fetch should start while it goes.
    rate_board_->stop();
    try {
        db_session_.close();
    } catch (...) {
        // Closing is best effort; the window closes regardless.
    }
    event->accept();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    FramelessWindow::resizeEvent(event);
    if (rate_board_) rate_board_->setFixedWidth(window_rules::sidebar_width_for(width()));
    _fit_nav_type();
}

void MainWindow::_fit_nav_type() {
    if (!btn_group_) return;
    QList<QAbstractButton*> shown;
    for (QAbstractButton* b : btn_group_->buttons())
        if (!b->isHidden()) shown << b;
    if (shown.isEmpty()) return;
    // The row's share per button at this window width: the content area's margins (10 px each
    // side) and the row's spacing (10 px) taken off.
    const int sidebar = window_rules::sidebar_width_for(width());
    const int row = width() - sidebar - 2 - 20 - 10 * (int(shown.size()) - 1);
    const int share = row / int(shown.size());
    int px = NAV_FONT_PX;
    for (; px > NAV_MIN_FONT_PX; --px) {
        QFont font = shown.first()->font();
        font.setPixelSize(px);
        font.setBold(true);
        const QFontMetrics metrics(font);
        int widest = 0;
        for (QAbstractButton* b : shown)
            widest = std::max(widest, metrics.horizontalAdvance(b->text()));
        // Border and a little air on top of the padding.
        if (widest + 2 * nav_padding_px(px) + 6 <= share) break;
    }
    if (px == nav_font_px_) return;
    nav_font_px_ = px;
    for (QAbstractButton* b : btn_group_->buttons())
        b->setStyleSheet(nav_button_style(px));
}
