#include "ui/stock_window.h"

#include <QTabWidget>
#include <QVBoxLayout>

StockWindow::StockWindow(Session& db_session, int current_shop_id, QWidget* parent)
    : QWidget(parent), db_session_(db_session), current_shop_id_(current_shop_id) {
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    layout->addWidget(tabs_);
    init_new_stock_tab();
    tabs_->addTab(build_list_tab(), QStringLiteral("Mevcut Stok Listesi"));
    // Connected once both tabs exist: adding the first one makes it current.
    connect(tabs_, &QTabWidget::currentChanged, this, &StockWindow::on_tab_changed);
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
}
