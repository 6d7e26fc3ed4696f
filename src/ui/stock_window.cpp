#include "ui/stock_window.h"

StockWindow::StockWindow(Session& db_session, int current_shop_id, QWidget* parent)
    : QWidget(parent), db_session_(db_session), current_shop_id_(current_shop_id) {}

void StockWindow::load_stock_data() {}

void StockWindow::refresh_stock_list() {
    load_stock_data();
}

void StockWindow::set_current_rates(const RatesRecord& rates) {
    current_rates_ = rates;
}
