// Returns from the detail tables: an admin returns part or all of a stored line's
// transaction, with a reason; the return is a transaction of its own with its own receipt.
#include "ui/reports_window.h"

#include "database/return_queries.h"
#include "domain/amount_format.h"
#include "domain/report_view.h"
#include "ui/custom_message_box.h"
#include "ui/input_dialogs.h"
#include "ui/page_db.h"
#include "ui/receipt_printer.h"
#include "ui/report_lines_model.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

// Builds the totals label and the return button, and leaves placing the parentless widget to the
// caller, which gets null for a role other than admin. The view must already have its model: the
// connections go to the selection model it has now, and a later setModel() would give it another
// one that they don't follow.
QWidget* ReportsWindow::build_return_bar(QTableView* detail, ReportLinesModel* model, bool sales) {
    // Only an admin returns what was stored or reads the returns' totals; for any other role
    // the page stays as it was.
    if (db_session_.user_role() != QLatin1String("admin")) return nullptr;
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(QStringLiteral("İadeler: 0 Adet, 0.00 TL"));
    label->setStyleSheet(QStringLiteral("color: #dc3545; font-weight: bold;"));
    row->addWidget(label, 1);
    (sales ? lbl_returns_sales_ : lbl_returns_purchases_) = label;
    auto* button = new QPushButton(QStringLiteral("↩️ İADE ET"));
    button->setMinimumHeight(34);
    button->setStyleSheet(
        QStringLiteral("QPushButton { background-color: #dc3545; color: white; font-weight: bold; "
                       "border-radius: 6px; padding: 0 14px; }"
                       "QPushButton:disabled { background-color: #cccccc; color: #777777; }"));
    button->setEnabled(false);
    row->addWidget(button, 0, Qt::AlignRight);
    (sales ? btn_return_sales_ : btn_return_purchases_) = button;
    // Reads the selection afresh at each call, so the button's state and the click follow the same
    // rule. The row is checked against the model's current size, and the line comes back as a
    // copy, which stays intact if the report is replaced while the dialogs of return_line() are
    // open.
    const auto selected = [detail, model]() -> std::optional<ReportLine> {
        const QModelIndexList rows = detail->selectionModel()->selectedRows();
        if (rows.isEmpty() || rows.first().row() >= model->rows().size()) return std::nullopt;
        const ReportLine& line = model->rows().at(rows.first().row());
        // A return's own line is not returned again.
        if (line.is_return || line.sale_id <= 0) return std::nullopt;
        return line;
    };
    const auto follow_selection = [button, selected] {
        button->setEnabled(selected().has_value());
    };
    connect(detail->selectionModel(), &QItemSelectionModel::selectionChanged, button,
            follow_selection);
    // A selection model clears itself on a model reset without emitting selectionChanged, so
    // without this connection the button would stay enabled for a line that is gone.
    connect(model, &QAbstractItemModel::modelReset, button, follow_selection);
    connect(button, &QPushButton::clicked, this, [this, selected] {
        if (const std::optional<ReportLine> line = selected()) return_line(*line);
    });
    return bar;
}

// The label exists only where build_return_bar() got past its role check; otherwise the totals are
// dropped silently.
void ReportsWindow::show_returns(bool sales, const ReportTotals& returns) {
    if (QLabel* label = sales ? lbl_returns_sales_ : lbl_returns_purchases_)
        label->setText(QStringLiteral("İadeler: %1 Adet, %2")
                           .arg(returns.count)
                           .arg(format_tl(returns.turnover)));
}

// Nothing is written until the last run_db(): a failed lookup, nothing left to return, a cancelled
// dialog, a blank reason or an answer other than "Evet" each end the method before it.
void ReportsWindow::return_line(const ReportLine& line) {
    // A product absent from the result reads as 0 and is handled like a fully returned one. With 3
    // left, the quantity dialog is given 3, 1, 3: it starts at 3 and takes 1 to 3.
    int left = 0;
    if (!run_db(this, db_session_, {}, [&] {
            left = return_queries::returnable(db_session_, line.sale_id).value(line.product_id);
        }))
        return;
    if (left <= 0) {
        CustomMessageBox::show_warning(
            this, QStringLiteral("Uyarı"),
            QStringLiteral("\"%1\" (Fiş No %2) zaten tamamen iade edildi.")
                .arg(line.product_name)
                .arg(line.sale_id));
        return;
    }
    const std::optional<int> quantity =
        InputDialogs::get_int(this, QStringLiteral("İade"),
                              QStringLiteral("\"%1\" (Fiş No %2) için iade adedi (en fazla %3):")
                                  .arg(line.product_name)
                                  .arg(line.sale_id)
                                  .arg(left),
                              left, 1, left);
    if (!quantity) return;
    const std::optional<QString> reason = InputDialogs::get_text(
        this, QStringLiteral("İade Nedeni"), QStringLiteral("İade nedeni (zorunlu):"));
    if (!reason) return;
    // Trimming serves the check only; the reason is recorded as it was typed.
    if (reason->trimmed().isEmpty()) {
        CustomMessageBox::show_warning(this, QStringLiteral("Uyarı"),
                                       QStringLiteral("İade nedeni yazılmalıdır."));
        return;
    }
    if (CustomMessageBox::show_question(
            this, QStringLiteral("Onay"),
            QStringLiteral("Fiş No %1: \"%2\" için %3 adet iade edilsin mi?")
                .arg(line.sale_id)
                .arg(line.product_name)
                .arg(*quantity)) != QStringLiteral("Evet"))
        return;
    // Made once per confirmed return and outside the lambda, so running the lambda again would
    // pass the same key, while a second return of the same line gets a new one.
    const QString key = new_operation_key();
    qint64 return_id = 0;
    DbFailure failure;
    failure.title = QStringLiteral("İade Hatası");
    if (!run_db(
            this, db_session_, {},
            [&] {
                return_id =
                    return_queries::record_return_once(db_session_, key, line.sale_id,
                                                       {{line.product_id, *quantity}}, *reason)
                        .row_id;
            },
            failure))
        return;
    CustomMessageBox::show_info(this, QStringLiteral("Başarılı"),
                                QStringLiteral("İade kaydedildi: Fiş No %1").arg(return_id));
    // Prints by the new return's id, not by the id of the sale it came from. The return is already
    // stored here, so it stands whatever becomes of the printing.
    receipt_printer::print_sale_receipt(this, db_session_, return_id);
}
