// Checkout: stores the cart as one counter transaction.
#include "ui/pos_window.h"

#include "database/checkout_mismatch.h"
#include "database/database_error_text.h"
#include "database/queries.h"
#include "database/snapshot_queries.h"
#include "database/write_once.h"
#include "models/console.h"
#include "models/sale.h"
#include "ui/counter_outcome.h"
#include "ui/custom_message_box.h"
#include "ui/page_db.h"

#include <QLabel>
#include <QScopeGuard>

void POSWindow::process_checkout() {
    if (checkout_running_ || cart_model_->rowCount() == 0) return;
    // One job at a time: a press while a scan or an earlier press runs is refused.
    if (_refuse_while_busy()) return;
    // The message boxes below run a modal loop; a second press must not store the cart twice.
    checkout_running_ = true;
    const auto done = qScopeGuard([this] { checkout_running_ = false; });

    // The cart is checked before the database is touched: a line that cannot be stored fails
    // the checkout without a transaction to undo.
    if (!_checkout_lines()) return;
    if (!confirm_rate_age()) return;
    // Taken after the question, which may have priced the cart again.
    const std::optional<QVector<queries::CheckoutLine>> cart_lines = _checkout_lines();
    if (!cart_lines) return;
    if (!_party_ready()) return;
    CounterJob job;
    job.kind = CounterJob::Kind::Checkout;
    job.lines = *cart_lines;
    // Stored as the grand total shows it, to the cent.
    job.total = CartCell::number(cart_model_->grand_total(), 2).value;
    job.snapshot = price_snapshot();
    if (checkout_key_.isEmpty()) checkout_key_ = new_operation_key();
    job.key = checkout_key_;
    job.mode = transaction_mode_;
    job.may_be_stored = checkout_unsettled_;
    _start_job(std::move(job));
}

void POSWindow::_checkout_reported(const CounterOutcome& outcome) {
    // Another key than the cart's: the cart was emptied meanwhile (it cannot be, locked).
    if (outcome.job.key != checkout_key_) return;
    if (outcome.error) {
        const DatabaseError& e = *outcome.error;
        // The key holds another cart's sale: this cart is not stored and needs its own key.
        if (outcome.mismatch) checkout_key_.clear();
        // Unknown: the cart keeps its key and is locked, so pressing again is what the
        // cashier should do. Otherwise nothing is stored and the cart may be corrected.
        _set_unsettled(e.outcome_unknown());
        console_print(QStringLiteral("Veritabanı hatası: ") + e.text());
        CustomMessageBox::show_error(
            this, QStringLiteral("Hata"),
            e.outcome_unknown()
                ? user_message(e) + QStringLiteral("\nSepet korundu: tekrar denediğinizde "
                                                   "işlem iki kez kaydedilmez.")
                : user_message(e));
        return;
    }
    _checkout_stored(outcome.checkout);
}

void POSWindow::_checkout_stored(const queries::CheckoutResult& result) {
    _set_unsettled(false);
    remember_receipt(result.sale_id);

    const bool purchase = transaction_mode_ == TransactionMode::Purchase;
    QString message = purchase ? QStringLiteral("Alış (bozma) işlemi başarıyla tamamlandı.")
                               : QStringLiteral("Satış işlemi başarıyla tamamlandı.");
    message += QStringLiteral("\n✅ Kayıtlar raporlara eklendi.");
    if (!result.short_stock_names.isEmpty()) {
        message += QStringLiteral("\n\nℹ️ Stok durumu güncellenen ürünler:");
        for (const QString& name : result.short_stock_names)
            message += QStringLiteral("\n• ") + name;
    }
    CustomMessageBox::show_info(this, QStringLiteral("Bilgi"), message);
    clear_cart();
    emit transaction_completed();
}
