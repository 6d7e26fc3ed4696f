// Checkout: stores the cart as one counter transaction.
#include "ui/pos_window.h"

#include "database/queries.h"
#include "domain/amount_format.h"
#include "domain/pricing.h"
#include "models/sale.h"
#include "ui/custom_message_box.h"

#include <QLabel>
#include <QScopeGuard>
#include <QTableWidget>
#include <cmath>

void POSWindow::process_checkout() {
    if (checkout_running_ || cart_table_->rowCount() == 0) return;
    // The message boxes below run a modal loop; a second press must not store the cart twice.
    checkout_running_ = true;
    const auto done = qScopeGuard([this] { checkout_running_ = false; });

    // The cart is read once, before the database is touched: a cell that does not parse
    // fails the checkout without a transaction to undo.
    bool total_ok = false;
    const double total = parse_screen_amount(total_label_->text(), &total_ok);
    if (!total_ok) {
        CustomMessageBox::show_error(
            this, QStringLiteral("Hata"),
            QStringLiteral("Genel toplam okunamadı: \"%1\"").arg(total_label_->text()));
        return;
    }
    QVector<queries::CheckoutLine> lines;
    for (int r = 0; r < cart_table_->rowCount(); ++r) {
        const std::optional<Product> product = product_of_row(r);
        if (!product) continue;
        queries::CheckoutLine line;
        line.product_id = product->id;
        line.barcode = product->barcode;
        line.name = product->name;
        const QString qty_text = cell_text(r, COL_QTY);
        if (!pricing::parse_quantity(qty_text, &line.quantity)) {
            CustomMessageBox::show_error(
                this, QStringLiteral("Hata"),
                QStringLiteral("%1: \"%2\" geçerli bir adet değil.").arg(product->name, qty_text));
            return;
        }
        QString total_text = cell_text(r, COL_TOTAL);
        total_text.remove(QLatin1Char(','));
        bool ok = false;
        const double line_total = total_text.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(line_total)) {
            CustomMessageBox::show_error(this, QStringLiteral("Hata"),
                                         QStringLiteral("%1: \"%2\" geçerli bir tutar değil.")
                                             .arg(product->name, cell_text(r, COL_TOTAL)));
            return;
        }
        line.unit_price = pricing::unit_price(line_total, line.quantity);
        lines.append(line);
    }

    queries::CheckoutResult result;
    try {
        run_with_reconnect_retry(
            db_session_,
            QStringLiteral("Connection lost in checkout (attempt {attempt}), retrying..."),
            [&](int) {
                result = queries::record_checkout(db_session_, transaction_mode_, current_shop_id_,
                                                  total, lines);
            });
    } catch (const DatabaseError& e) {
        CustomMessageBox::show_error(this, QStringLiteral("Hata"), e.text());
        return;
    }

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
