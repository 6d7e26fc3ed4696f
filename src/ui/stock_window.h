#pragma once

#include "models/rates_record.h"

#include <QWidget>

class Session;

// The stock page. It stands empty for now with the interface the main window relies on.
class StockWindow : public QWidget {
    Q_OBJECT
public:
    StockWindow(Session& db_session, int current_shop_id, QWidget* parent = nullptr);

    void load_stock_data();
    void refresh_stock_list();
    void set_current_rates(const RatesRecord& rates);

    const RatesRecord& current_rates() const { return current_rates_; }
    int current_shop_id() const { return current_shop_id_; }

private:
    Session& db_session_;
    int current_shop_id_;
    RatesRecord current_rates_;
};
