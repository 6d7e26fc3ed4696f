#pragma once

// Placeholder until the real main window lands; same constructor.
#include "models/rates_record.h"
#include "models/user_info.h"

#include <QMainWindow>

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(const UserInfo& user_info = {}, const RatesRecord& initial_data = {},
                        QWidget* parent = nullptr);
};
