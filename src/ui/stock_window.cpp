#include "ui/stock_window.h"

#include "database/db_connection.h"
#include "ui/page_refresh.h"
#include "ui/scale_field_link.h"

#include <QTabWidget>
#include <QVBoxLayout>

StockWindow::StockWindow(Session& db_session, int current_shop_id, QWidget* parent)
    : StockWindow(db_session.set_shop_id(current_shop_id), parent) {}

StockWindow::StockWindow(Session& db_session, QWidget* parent)
    : QWidget(parent), db_session_(db_session) {
    auto* layout = new QVBoxLayout(this);
    // The main window's page area has its own margins.
    layout->setContentsMargins(0, 0, 0, 0);
    tabs_ = new QTabWidget(this);
    layout->addWidget(tabs_);
    init_new_stock_tab();
    tabs_->addTab(build_list_tab(), QStringLiteral("Mevcut Stok Listesi"));
    // Connected once both tabs exist: adding the first one makes it current.
    connect(tabs_, &QTabWidget::currentChanged, this, &StockWindow::on_tab_changed);
    // The page is as wide as the tab shown: the entry form's minimum width must not cut the
    // list off on a small screen.
    const auto size_to_current = [this] {
        for (int i = 0; i < tabs_->count(); ++i) {
            const auto policy =
                i == tabs_->currentIndex() ? QSizePolicy::Preferred : QSizePolicy::Ignored;
            tabs_->widget(i)->setSizePolicy(policy, policy);
        }
        tabs_->updateGeometry();
    };
    connect(tabs_, &QTabWidget::currentChanged, this, size_to_current);
    size_to_current();
    PageRefresh::watch(this, {QStringLiteral("products"), QStringLiteral("scrap_gold_movements")},
                       [this] { refresh_stock_list(); });
}

void StockWindow::on_tab_changed(int index) {
    if (index == 1) refresh_stock_list();
}

void StockWindow::refresh_stock_list() {
    load_stock_data();
}

void StockWindow::set_current_rates(const RatesRecord& rates) {
    current_rates_ = rates;
    calculate_preview();
    update_stock_value();
}

void StockWindow::set_scale(ScalePort* scale) {
    weight_scale_->set_scale(scale);
}

int StockWindow::current_shop_id() const {
    return db_session_.shop_id();
}
