#include "ui/customer_window.h"

CustomerWindow::CustomerWindow(Session& db_session, int current_shop_id, QWidget* parent)
    : QWidget(parent), db_session_(db_session), current_shop_id_(current_shop_id) {}

void CustomerWindow::load_customers() {}
