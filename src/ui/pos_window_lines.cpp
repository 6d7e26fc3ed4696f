// The cart as the checkout stores it: its lines and their price snapshot, copied from how
// each line was priced.
#include "ui/pos_window.h"

#include "database/queries.h"
#include "database/snapshot_queries.h"
#include "domain/amount_format.h"
#include "domain/line_profit.h"
#include "domain/pricing.h"
#include "ui/custom_message_box.h"

// Turns the cart into what a checkout job carries: the lines to store and a snapshot of how each
// was priced. Both methods walk the rows in order, skip those without a product and read the row's
// recorded pricing. Only the first one validates, so process_checkout takes the snapshot after the
// lines have passed, and builds the lines again after the rate question, which may have repriced
// the cart.
std::optional<QVector<queries::CheckoutLine>> POSWindow::_checkout_lines() {
    QVector<queries::CheckoutLine> lines;
    for (int r = 0; r < cart_model_->rowCount(); ++r) {
        const CartRow& row = cart_model_->row_at(r);
        if (!row.product) continue;
        // Counts every row, skipped ones too, so the number matches the row's place in the cart.
        const QString line = QStringLiteral("%1. satır (%2)").arg(r + 1).arg(row.product->name);
        // The empty case is tested first: both this check and the quantity stored below
        // dereference pieces.
        if (!row.pieces || !pricing::quantity_allowed(*row.pieces)) {
            CustomMessageBox::show_error(
                this, QStringLiteral("Hata"),
                QStringLiteral("%1: \"%2\" geçerli bir adet değil. Adet en az %3 olan bir tam "
                               "sayı olmalıdır.")
                    .arg(line, row.quantity.text)
                    .arg(pricing::MIN_QUANTITY));
            // An empty result means the cashier has already been told why, so the caller just
            // returns. The first bad line ends the walk.
            return std::nullopt;
        }
        if (!row.total.valid) {
            CustomMessageBox::show_error(
                this, QStringLiteral("Hata"),
                QStringLiteral("%1: \"%2\" geçerli bir tutar değil.").arg(line, row.total.text));
            return std::nullopt;
        }
        if (!pricing::has_price(row.pricing)) {
            // A coin the feed has no rate for enters at 0.00; its price is typed at the counter.
            CustomMessageBox::show_warning(
                this, QStringLiteral("Uyarı"),
                QStringLiteral("%1 için fiyat yok: tutarı %2.\nLütfen satırın \"Toplam\" hücresine "
                               "tutarını yazın.")
                    .arg(line, format_tl(row.pricing.total)));
            return std::nullopt;
        }
        queries::CheckoutLine out;
        out.product_id = row.product->id;
        out.barcode = row.product->barcode;
        out.name = row.product->name;
        out.quantity = *row.pieces;
        // Needs the quantity set above, and the profit below in turn takes this unit price.
        out.unit_price = pricing::unit_price(row.pricing.total, out.quantity);
        out.profit_per_unit = line_profit::per_unit(
            line_profit::of_line(transaction_mode_, *row.product, row.pricing, row.weight.value,
                                 row.purity.value, out.unit_price, current_rates_));
        lines.append(out);
    }
    return lines;
}

queries::PriceSnapshot POSWindow::price_snapshot() const {
    const bool purchase = transaction_mode_ == TransactionMode::Purchase;
    queries::PriceSnapshot out;
    out.checkout.shop_name = shop_name_;
    out.checkout.cashier = cashier_;
    out.checkout.rate_side = QString::fromLatin1(purchase ? RATE_SIDE_BUY : RATE_SIDE_SELL);
    out.checkout.rates_received_at = rates_received_at_;
    _fill_party(out.checkout);
    out.rates = current_rates_;
    for (int r = 0; r < cart_model_->rowCount(); ++r) {
        const CartRow& row = cart_model_->row_at(r);
        if (!row.product) continue;
        const LinePricing& how = row.pricing;
        SnapshotLine line;
        line.line_no = out.lines.size() + 1;
        line.product_id = row.product->id;
        line.barcode = row.product->barcode;
        line.name = row.product->name;
        // No check is made here; a row without a valid count is recorded as 0 pieces.
        line.quantity = row.pieces.value_or(0);
        line.rate_side = out.checkout.rate_side;
        line.priced_by = priced_by_text(how.by);
        line.rate_key = how.rate_key;
        line.line_total = how.total;
        // A line priced by gram records the figures its price was worked out from, not the cells.
        if (how.by == PricedBy::Gram) {
            line.weight_gr = how.weight_gr;
            line.purity = how.purity;
            line.labor_milyem = how.labor_milyem;
            line.rate_value = how.rate;
        } else {
            // Not priced from its cells: the receipt shows them as the cart did.
            line.weight_gr = row.weight.value;
            line.purity = row.purity.value;
            line.labor_milyem = row.labor.value;
            // Only piece pricing has a rate to record here; any other way of pricing stores 0.0.
            line.rate_value = how.by == PricedBy::Piece ? how.rate : 0.0;
        }
        out.lines.push_back(line);
    }
    return out;
}
