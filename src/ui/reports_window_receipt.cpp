// Printing the receipt of a sale again from the detail tables.
#include "ui/reports_window.h"

#include "ui/receipt_printer.h"
#include "ui/report_lines_model.h"

#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>

QPushButton* ReportsWindow::build_reprint_button(QTableView* detail, ReportLinesModel* model) {
    // One line at a time: the receipt belongs to the line's checkout.
    detail->setSelectionMode(QAbstractItemView::SingleSelection);
    detail->setSelectionBehavior(QAbstractItemView::SelectRows);
    auto* button = new QPushButton(QStringLiteral("🧾 FİŞ YAZDIR"));
    button->setMinimumHeight(34);
    button->setStyleSheet(
        QStringLiteral("QPushButton { background-color: #B8860B; color: white; font-weight: bold; "
                       "border-radius: 6px; padding: 0 14px; }"
                       "QPushButton:hover { background-color: #D4AF37; }"
                       "QPushButton:disabled { background-color: #cccccc; color: #777777; }"));
    button->setEnabled(false);
    const auto selected_sale = [detail, model]() -> qint64 {
        const QModelIndexList rows = detail->selectionModel()->selectedRows();
        if (rows.isEmpty() || rows.first().row() >= model->rows().size()) return 0;
        return model->rows().at(rows.first().row()).sale_id;
    };
    const auto follow_selection = [button, selected_sale] {
        button->setEnabled(selected_sale() > 0);
    };
    connect(detail->selectionModel(), &QItemSelectionModel::selectionChanged, button,
            follow_selection);
    // A new report replaces the rows, and with them what was selected.
    connect(model, &QAbstractItemModel::modelReset, button, follow_selection);
    connect(button, &QPushButton::clicked, this, [this, selected_sale] {
        if (const qint64 sale_id = selected_sale())
            receipt_printer::print_sale_receipt(this, db_session_, sale_id);
    });
    return button;
}
