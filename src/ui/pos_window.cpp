#include "ui/pos_window.h"

POSWindow::POSWindow(Session& db_session, int current_shop_id, QWidget* parent)
    : QWidget(parent), db_session_(db_session), current_shop_id_(current_shop_id) {}

void POSWindow::update_rates(const RatesRecord& rates) { current_rates_ = rates; }
