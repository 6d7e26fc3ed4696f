#pragma once

#include <QWidget>

class Session;

// The reports page. It stands empty for now with the interface the main window relies on.
class ReportsWindow : public QWidget {
    Q_OBJECT
public:
    ReportsWindow(Session& db_session, int current_shop_id, QWidget* parent = nullptr);

    void load_data();

    int current_shop_id() const { return current_shop_id_; }

private:
    Session& db_session_;
    int current_shop_id_;
};
