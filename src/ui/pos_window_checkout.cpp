// Checkout: stores the cart as one counter transaction.
#include "ui/pos_window.h"

#include "database/checkout_mismatch.h"
#include "database/database_error_text.h"
#include "database/queries.h"
#include "database/snapshot_queries.h"
#include "database/write_once.h"
#include "models/sale.h"
#include "ui/custom_message_box.h"
#include "ui/page_db.h"

#include <QLabel>
#include <QScopeGuard>

void POSWindow::process_checkout() {
    if (checkout_running_ || cart_model_->rowCount() == 0) return;
    // The message boxes below run a modal loop; a second press must not store the cart twice.
    checkout_running_ = true;
    const auto done = qScopeGuard([this] { checkout_running_ = false; });

    // The cart is checked before the database is touched: a line that cannot be stored fails
    // the checkout without a transaction to undo.
    const std::optional<QVector<queries::CheckoutLine>> cart_lines = _checkout_lines();
    if (!cart_lines) return;
    const QVector<queries::CheckoutLine>& lines = *cart_lines;
    // Stored as the grand total shows it, to the cent.
    const double total = CartCell::number(cart_model_->grand_total(), 2).value;
    if (!confirm_rate_age()) return;
    const queries::PriceSnapshot snapshot = price_snapshot();

    if (checkout_key_.isEmpty()) checkout_key_ = new_operation_key();
    queries::CheckoutResult result;
    DbFailure failure;
    failure.handle = [this](const DatabaseError& e) {
        // The key holds another cart's sale: this cart is not stored and needs its own key.
        if (dynamic_cast<const CheckoutMismatch*>(&e)) checkout_key_.clear();
        // Unknown: the cart keeps its key and is locked, so pressing again is what the
        // cashier should do. Otherwise nothing is stored and the cart may be corrected.
        _set_unsettled(e.outcome_unknown());
        CustomMessageBox::show_error(
            this, QStringLiteral("Hata"),
            e.outcome_unknown()
                ? user_message(e) + QStringLiteral("\nSepet korundu: tekrar denediğinizde "
                                                   "işlem iki kez kaydedilmez.")
                : user_message(e));
    };
    const bool stored = run_db(
        this, db_session_, {},
        [&] {
            result = queries::record_checkout_once(db_session_, checkout_key_, transaction_mode_,
                                                   db_session_.shop_id(), total, lines, &snapshot,
                                                   checkout_unsettled_);
        },
        failure);
    if (!stored) return;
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
