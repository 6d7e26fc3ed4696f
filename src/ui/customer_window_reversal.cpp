// Correcting a ledger line: never changed or deleted, it is reversed by a new line that names
// it, with the reason the admin gives.
#include "ui/customer_window.h"

#include "database/ledger_reversal.h"
#include "database/write_once.h"
#include "domain/amount_format.h"
#include "ui/custom_message_box.h"
#include "ui/customer_history_model.h"
#include "ui/input_dialogs.h"
#include "ui/page_db.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTableView>

void CustomerWindow::_add_reversal_action() {
    // A right click on the history offers it; the page's layout stays as it is.
    reverse_action_ = new QAction(QStringLiteral("↩️ Hareketi Düzelt (Ters Kayıt)"), this);
    connect(reverse_action_, &QAction::triggered, this, &CustomerWindow::reverse_selected_line);
    // Without this policy the widget does not emit customContextMenuRequested, and the handler
    // below would not run.
    history_table_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(history_table_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The position decides only whether the menu opens: a click below the last row gives an
        // invalid index. Which line is reversed comes from the table's selection. The point is in
        // viewport coordinates, hence the viewport's mapToGlobal below.
        if (!history_table_->indexAt(at).isValid()) return;
        QMenu menu(history_table_);
        // The page owns the action and the menu only shows it, so it outlives this local menu and
        // can be offered again.
        menu.addAction(reverse_action_);
        menu.exec(history_table_->viewport()->mapToGlobal(at));
    });
}

void CustomerWindow::reverse_selected_line() {
    const QModelIndexList rows = history_table_->selectionModel()->selectedRows();
    // The row is checked against the model's list as well, since at() below must not get an index
    // past its end.
    if (rows.isEmpty() || rows.first().row() >= history_model_->transactions().size()) {
        CustomMessageBox::show_warning(this, QStringLiteral("Uyarı"),
                                       QStringLiteral("Önce düzeltilecek hareketi seçin."));
        return;
    }
    // A copy, not a reference: the dialogs below let events run, and a reload of the history
    // meanwhile would replace the list it came from.
    const CustomerTransaction line = history_model_->transactions().at(rows.first().row());
    const std::optional<QString> reason = InputDialogs::get_text(
        this, QStringLiteral("Hareket Düzeltme"), QStringLiteral("Düzeltme nedeni (zorunlu):"));
    if (!reason) return;
    // Cancelling ends quietly, but a reason of blanks only is refused with a warning. Trimming
    // serves this check alone; the reason is passed on as typed.
    if (reason->trimmed().isEmpty()) {
        CustomMessageBox::show_warning(this, QStringLiteral("Uyarı"),
                                       QStringLiteral("Düzeltme nedeni yazılmalıdır."));
        return;
    }
    if (CustomMessageBox::show_question(
            this, QStringLiteral("Onay"),
            QStringLiteral("%1 %2 tutarındaki hareket ters kayıtla düzeltilsin mi?")
                .arg(format_grouped(line.amount), line.currency)) != QStringLiteral("Evet"))
        return;
    // Made outside the lambda, so the key belongs to this one confirmed correction and not to a
    // single run of the write.
    const QString key = new_operation_key();
    DbFailure failure;
    failure.title = QStringLiteral("Düzeltme Hatası");
    if (!run_db(
            this, db_session_, {},
            [&] {
                ledger_reversal::reverse_customer_transaction_once(db_session_, key, line.id,
                                                                   *reason);
            },
            failure))
        return;
    CustomMessageBox::show_info(this, QStringLiteral("Başarılı"),
                                QStringLiteral("Düzeltme kaydedildi."));
    // The history and the balance are read again from the database, so the page does not work out
    // the effect of the reversal itself.
    load_customer_details();
}
