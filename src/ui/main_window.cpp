#include "ui/main_window.h"

#include "database/db_connection.h"
#include "domain/window_rules.h"
#include "services/rate_service.h"
#include "ui/customer_window.h"
#include "ui/pos_window.h"
#include "ui/rate_widget.h"
#include "ui/rate_worker.h"
#include "ui/reports_window.h"
#include "ui/staff_manager_window.h"
#include "ui/stock_window.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const char* const NAV_BUTTON_STYLE =
    "QPushButton { background-color: white; border: 1px solid #ccc; border-radius: 6px; "
    "font-weight: bold; font-size: 14px; color: #555; padding: 0px 10px; }"
    "QPushButton:checked { background-color: #D4AF37; color: white; border: 1px solid #D4AF37; }"
    "QPushButton:hover { border: 1px solid #D4AF37; }";

const char* const WINDOW_BUTTON_STYLE =
    "QPushButton { background-color: #D4AF37; color: white; border: none; border-radius: 4px; "
    "font-family: \"Segoe UI\"; font-size: 14pt; font-weight: bold; padding: 0px; %1 }"
    "QPushButton:hover { background-color: %2; color: %3; }";

QPushButton* make_title_button(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

MainWindow::MainWindow(const UserInfo& user_info, const RatesRecord& initial_data, QWidget* parent,
                       const QString& api_base_url)
    : QMainWindow(parent), user_info_(user_info), current_shop_id_(user_shop_id(user_info)),
      api_base_url_(api_base_url), db_session_(SessionLocal()),
      rate_service_(std::make_shared<LiveRateService>(api_base_url)) {
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(QStringLiteral("Velmora"));
    resize(1366, 768);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }

    _build_ui();
    set_user_info(user_info_);

    if (!initial_data.isEmpty()) on_rates_updated(initial_data);

    timer_ = new QTimer(this);
    timer_->setInterval(RATE_INTERVAL_MS);
    connect(timer_, &QTimer::timeout, this, &MainWindow::fetch_rates);
    timer_->start();

    if (initial_data.isEmpty()) fetch_rates();
}

MainWindow::~MainWindow() {
    // The fetch uses the window's service; it ends within its time-out.
    if (worker_ && worker_->isRunning()) {
        disconnect(worker_, nullptr, this, nullptr);
        worker_->wait();
    }
}

void MainWindow::_build_ui() {
    auto* container = new QFrame(this);
    container->setObjectName(QStringLiteral("mainContainer"));
    container->setStyleSheet(QStringLiteral("QFrame#mainContainer { background-color: white; "
                                            "border: 1px solid #444; border-radius: 12px; }"));
    auto* layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_build_title_bar());

    auto* content_row = new QHBoxLayout;
    content_row->setContentsMargins(0, 0, 0, 0);
    content_row->setSpacing(0);
    content_row->addWidget(_build_sidebar());
    content_row->addWidget(_build_content(), 1);
    layout->addLayout(content_row, 1);

    setCentralWidget(container);
}

QWidget* MainWindow::_build_title_bar() {
    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("titleBar"));
    bar->setFixedHeight(50);
    bar->setStyleSheet(QStringLiteral(
        "QFrame#titleBar { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, "
        "stop:0 #1a1a1a, stop:1 #2d2d2d); border: none; border-bottom: 1px solid #D4AF37; "
        "border-top-left-radius: 12px; border-top-right-radius: 12px; }"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(15, 0, 10, 0);
    row->setSpacing(10);

    const QString logo_path =
        QDir(QDir::currentPath()).filePath(QStringLiteral("web_portal/velmora_logo_final.png"));
    if (QFile::exists(logo_path)) {
        auto* logo = new QLabel(bar);
        logo->setObjectName(QStringLiteral("titleLogo"));
        logo->setFixedSize(34, 34);
        logo->setAlignment(Qt::AlignCenter);
        logo->setStyleSheet(QStringLiteral(
            "QLabel { background-color: white; border-radius: 17px; border: 1px solid #D4AF37; }"));
        logo->setPixmap(
            QPixmap(logo_path).scaled(24, 24, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        logo->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(logo);
    }

    title_label_ = new QLabel(bar);
    title_label_->setObjectName(QStringLiteral("titleLabel"));
    title_label_->setTextFormat(Qt::RichText);
    title_label_->setText(
        QStringLiteral("<span style=\"color:#EEEEEE; font-weight:600;\">%1</span> "
                       "<span style=\"color:#D4AF37; font-weight:bold;\">— VELMORA</span>")
            .arg(user_shop_name(user_info_).toHtmlEscaped()));
    title_label_->setStyleSheet(QStringLiteral(
        "QLabel { font-family: \"Segoe UI\"; font-size: 15px; background: transparent; }"));
    // Presses on the title must reach the window so that it can be moved by it.
    title_label_->setTextInteractionFlags(Qt::NoTextInteraction);
    title_label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(title_label_);
    row->addStretch();

    auto* btn_logout = make_title_button(QStringLiteral("ÇIKIŞ YAP"), bar);
    btn_logout->setObjectName(QStringLiteral("btnLogout"));
    btn_logout->setStyleSheet(QStringLiteral(
        "QPushButton { background-color: #D4AF37; color: white; font-weight: bold; "
        "font-size: 12px; border: 1px solid #D4AF37; border-radius: 6px; padding: 4px 15px; }"
        "QPushButton:hover { background-color: white; color: #D4AF37; }"));
    connect(btn_logout, &QPushButton::clicked, this, &QWidget::close);
    row->addWidget(btn_logout);
    row->addSpacing(15);

    auto* btn_min = make_title_button(QStringLiteral("—"), bar);
    btn_min->setObjectName(QStringLiteral("btnMinimize"));
    btn_min->setStyleSheet(QString::fromLatin1(WINDOW_BUTTON_STYLE)
                               .arg(QStringLiteral("padding-bottom: 5px;"), QStringLiteral("white"),
                                    QStringLiteral("#D4AF37")));
    connect(btn_min, &QPushButton::clicked, this, &QWidget::showMinimized);

    auto* btn_max = make_title_button(QStringLiteral("▢"), bar);
    btn_max->setObjectName(QStringLiteral("btnMaximize"));
    btn_max->setStyleSheet(QString::fromLatin1(WINDOW_BUTTON_STYLE)
                               .arg(QString(), QStringLiteral("white"), QStringLiteral("#D4AF37")));
    connect(btn_max, &QPushButton::clicked, this, &MainWindow::toggle_maximize);

    auto* btn_close = make_title_button(QStringLiteral("✕"), bar);
    btn_close->setObjectName(QStringLiteral("btnClose"));
    btn_close->setStyleSheet(
        QString::fromLatin1(WINDOW_BUTTON_STYLE)
            .arg(QString(), QStringLiteral("#dc3545"), QStringLiteral("white")));
    connect(btn_close, &QPushButton::clicked, this, &QWidget::close);

    for (QPushButton* b : {btn_min, btn_max, btn_close}) {
        b->setFixedSize(45, 30);
        row->addWidget(b);
    }
    return bar;
}

QWidget* MainWindow::_build_sidebar() {
    auto* sidebar = new QFrame(this);
    sidebar->setObjectName(QStringLiteral("sidebar"));
    sidebar->setStyleSheet(QStringLiteral("QFrame#sidebar { background-color: #f8f9fa; border: "
                                          "none; border-right: 1px solid #ddd; }"));
    sidebar->setMinimumWidth(150);
    sidebar->setMaximumWidth(400);
    sidebar_ = sidebar;

    auto* layout = new QVBoxLayout(sidebar);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(5);

    lbl_loading_ = new QLabel(sidebar);
    lbl_loading_->setObjectName(QStringLiteral("lblLoading"));
    lbl_loading_->setWordWrap(true);
    lbl_loading_->setTextFormat(Qt::PlainText);
    lbl_loading_->setStyleSheet(QStringLiteral(
        "QLabel { color: red; font-weight: bold; padding: 10px; background: transparent; }"));
    lbl_loading_->hide();
    layout->addWidget(lbl_loading_);

    auto* grid_host = new QWidget(sidebar);
    grid_host->setObjectName(QStringLiteral("rateGrid"));
    grid_host->setStyleSheet(QStringLiteral("QWidget#rateGrid { background: transparent; }"));
    grid_host->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    rate_grid_layout_ = new QGridLayout(grid_host);
    rate_grid_layout_->setContentsMargins(0, 0, 0, 0);
    rate_grid_layout_->setSpacing(5);
    layout->addWidget(grid_host, 1);
    return sidebar;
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
    pos_window_ = new POSWindow(db_session_, current_shop_id_, stack_);
    stock_window_ = new StockWindow(db_session_, current_shop_id_, stack_);
    reports_window_ = new ReportsWindow(db_session_, current_shop_id_, stack_);
    staff_window_ = new StaffManagerWindow(user_info_, stack_, api_base_url_);
    customer_window_ = new CustomerWindow(db_session_, current_shop_id_, stack_);
    stack_->addWidget(pos_window_);
    stack_->addWidget(stock_window_);
    stack_->addWidget(reports_window_);
    stack_->addWidget(staff_window_);
    stack_->addWidget(customer_window_);
    stack_->setCurrentIndex(0);
    layout->addWidget(stack_, 1);

    connect(pos_window_, &POSWindow::transaction_completed, this, &MainWindow::refresh_all_data);
    return content;
}

QPushButton* MainWindow::_add_nav_button(const QString& text, int id) {
    auto* b = new QPushButton(text, this);
    b->setCheckable(true);
    b->setFixedHeight(50);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QString::fromLatin1(NAV_BUTTON_STYLE));
    nav_layout_->addWidget(b);
    btn_group_->addButton(b, id);
    return b;
}

void MainWindow::set_user_info(const UserInfo& user_info) {
    const bool admin = window_rules::role_has_admin_pages(user_role(user_info));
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
}

void MainWindow::add_admin_buttons() {
    if (!btn_staff_) btn_staff_ = _add_nav_button(QStringLiteral("PERSONEL YÖNETİMİ"), 3);
    if (!btn_customers_) btn_customers_ = _add_nav_button(QStringLiteral("MÜŞTERİ / CARİ"), 4);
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

void MainWindow::refresh_all_data() {
    reports_window_->load_data();
    stock_window_->refresh_stock_list();
}

void MainWindow::toggle_maximize() {
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

QString MainWindow::get_resize_edge(const QPoint& pos) const {
    return window_rules::resize_edge_at(pos, size(), isMaximized(), RESIZE_BORDER);
}

void MainWindow::update_cursor(const QString& edge) {
    setCursor(window_rules::cursor_for_edge(edge));
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The program ends with this window; no new fetch should start while it goes.
    if (timer_) timer_->stop();
    try {
        db_session_.close();
    } catch (...) {
        // Closing is best effort; the window closes regardless.
    }
    event->accept();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (sidebar_) sidebar_->setFixedWidth(window_rules::sidebar_width_for(width()));
}

void MainWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QMainWindow::mousePressEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    const QString edge = get_resize_edge(pos);
    if (!edge.isEmpty()) {
        resizing_ = true;
        resize_edge_ = edge;
        drag_position_ = event->globalPosition().toPoint();
        resize_start_geometry_ = geometry();
        event->accept();
        return;
    }
    if (window_rules::is_title_drag_point(pos)) {
        dragging_ = true;
        drag_position_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
        event->accept();
        return;
    }
    QMainWindow::mousePressEvent(event);
}

void MainWindow::mouseMoveEvent(QMouseEvent* event) {
    const QPoint global = event->globalPosition().toPoint();
    if (resizing_) {
        const QRect wanted = window_rules::resized_geometry(resize_start_geometry_, resize_edge_,
                                                            global - drag_position_);
        if (wanted.width() >= minimumWidth() && wanted.height() >= minimumHeight())
            setGeometry(wanted);
        event->accept();
        return;
    }
    if (dragging_ && event->buttons() == Qt::LeftButton) {
        move(global - drag_position_);
        event->accept();
        return;
    }
    update_cursor(get_resize_edge(event->position().toPoint()));
    QMainWindow::mouseMoveEvent(event);
}

void MainWindow::mouseReleaseEvent(QMouseEvent* event) {
    dragging_ = false;
    resizing_ = false;
    resize_edge_.clear();
    update_cursor(QString());
    QMainWindow::mouseReleaseEvent(event);
}

void MainWindow::fetch_rates() {
    // At most one fetch in flight: a tick during a running fetch is dropped.
    if (worker_ && worker_->isRunning()) return;
    auto* w = new RateWorker(rate_service_);
    worker_ = w;
    connect(w, &RateWorker::rates_fetched, this, &MainWindow::on_rates_updated);
    connect(w, &QThread::finished, w, &QObject::deleteLater);
    w->start();
}

void MainWindow::on_rates_updated(const RatesRecord& rates) {
    if (rates.isEmpty()) {
        lbl_loading_->setText(QStringLiteral(
            "⚠️ Canlı fiyatlar alınamıyor.\nSunucuyu kontrol edin (api_rates.php)"));
        lbl_loading_->show();
        return;
    }
    if (!lbl_loading_->isHidden()) lbl_loading_->hide();

    // Every entry of the record is a full price entry, so the pages get it unchanged.
    pos_window_->update_rates(rates);
    stock_window_->set_current_rates(rates);

    if (rate_widgets_.isEmpty()) {
        current_rate_keys_ = window_rules::rate_display_order();
        create_rate_grid(2);
    }
    for (const auto& [key, entry] : rates.entries())
        if (RateWidget* tile = rate_widgets_.value(key)) tile->update_data(entry);
}

void MainWindow::create_rate_grid(int cols) {
    int row = 0;
    int col = 0;
    for (const QString& key : current_rate_keys_) {
        RateWidget* tile = rate_widgets_.value(key);
        if (!tile) {
            tile = new RateWidget(key, RateEntry{}, rate_grid_layout_->parentWidget());
            rate_widgets_.insert(key, tile);
        }
        rate_grid_layout_->addWidget(tile, row, col);
        if (++col >= cols) {
            col = 0;
            ++row;
        }
    }
}
