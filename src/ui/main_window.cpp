#include "ui/main_window.h"

#include <QLabel>

MainWindow::MainWindow(const UserInfo& user_info, const RatesRecord& initial_data,
                       QWidget* parent)
    : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Velmora"));
    auto* label = new QLabel(user_shop_name(user_info) + QStringLiteral(" — VELMORA (") +
                                 QString::number(initial_data.size()) + QStringLiteral(" kur)"),
                             this);
    setCentralWidget(label);
    resize(1200, 800);
}
