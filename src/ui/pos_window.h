#pragma once

// Placeholder until the real counter page lands; same interface.
#include "database/db_connection.h"
#include "models/rates_record.h"

#include <QWidget>

class POSWindow : public QWidget {
    Q_OBJECT
public:
    POSWindow(Session& db_session, int current_shop_id, QWidget* parent = nullptr);
    void update_rates(const RatesRecord& rates);

signals:
    void transaction_completed();

private:
    Session& db_session_;
    int current_shop_id_;
    RatesRecord current_rates_;
};
