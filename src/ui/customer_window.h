#pragma once

#include <QWidget>

class Session;

// The customer accounts page. It stands empty for now with the interface the main window
// relies on.
class CustomerWindow : public QWidget {
    Q_OBJECT
public:
    CustomerWindow(Session& db_session, int current_shop_id, QWidget* parent = nullptr);

    void load_customers();

    int current_shop_id() const { return current_shop_id_; }

private:
    Session& db_session_;
    int current_shop_id_;
};
