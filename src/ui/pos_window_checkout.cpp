// Checkout: stores the cart as one counter transaction.
#include "ui/pos_window.h"

#include "database/queries.h"
#include "database/snapshot_queries.h"
#include "database/write_once.h"
#include "domain/pricing.h"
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

    // The cart is checked before the database is touched: a line that does not hold a
    // number fails the checkout without a transaction to undo.
    QVector<queries::CheckoutLine> lines;
    for (int r = 0; r < cart_model_->rowCount(); ++r) {
        const CartRow& row = cart_model_->row_at(r);
        if (!row.product) continue;
        if (!row.pieces) {
            CustomMessageBox::show_error(this, QStringLiteral("Hata"),
                                         QStringLiteral("%1: \"%2\" geçerli bir adet değil.")
                                             .arg(row.product->name, row.quantity.text));
            return;
        }
        if (!row.total.valid) {
            CustomMessageBox::show_error(this, QStringLiteral("Hata"),
                                         QStringLiteral("%1: \"%2\" geçerli bir tutar değil.")
                                             .arg(row.product->name, row.total.text));
            return;
        }
        queries::CheckoutLine line;
        line.product_id = row.product->id;
        line.barcode = row.product->barcode;
        line.name = row.product->name;
        line.quantity = *row.pieces;
        line.unit_price = pricing::unit_price(row.total.value, line.quantity);
        lines.append(line);
    }
    // Stored as the grand total shows it, to the cent.
    const double total = CartCell::number(cart_model_->grand_total(), 2).value;
    if (!confirm_rate_age()) return;
    const queries::PriceSnapshot snapshot = price_snapshot();

    if (checkout_key_.isEmpty()) checkout_key_ = new_operation_key();
    queries::CheckoutResult result;
    DbFailure failure;
    failure.handle = [this](const DatabaseError& e) {
        // The cart keeps its key, so pressing again is what the cashier should do.
        CustomMessageBox::show_error(
            this, QStringLiteral("Hata"),
            e.outcome_unknown()
                ? e.text() + QStringLiteral("\nSepet korundu: tekrar denediğinizde işlem iki "
                                            "kez kaydedilmez.")
                : e.text());
    };
    const bool stored = run_db(
        this, db_session_, {},
        [&] {
            result = queries::record_checkout_once(db_session_, checkout_key_, transaction_mode_,
                                                   db_session_.shop_id(), total, lines, &snapshot);
        },
        failure);
    if (!stored) return;
    remember_receipt(result.sale_id);

    const bool purchase = transaction_mode_ == QLatin1String(TRANSACTION_PURCHASE);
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
