// Cart rows and their pricing.
#include "ui/pos_window.h"

#include "domain/amount_format.h"
#include "domain/pricing.h"
#include "ui/checkout_party_bar.h"
#include "ui/custom_message_box.h"

#include <QLabel>

// Hands the page's cart work to the cart model and keeps the widgets around it in step. A product
// enters through add_to_cart, which checks the piece count before the model sees it; an emptied
// cart leaves through clear_cart, which also gives up the checkout key and the lock.
double POSWindow::get_rate(const QString& key) const {
    return pricing::rate_of_mode(current_rates_, key, transaction_mode_);
}

std::optional<Product> POSWindow::product_of_row(int row) const {
    if (row < 0 || row >= cart_model_->rowCount()) return std::nullopt;
    return cart_model_->row_at(row).product;
}

void POSWindow::calculate_row(int row) {
    cart_model_->calculate_row(row);
}

void POSWindow::update_grand_totals() {
    total_label_->setText(format_tl(cart_model_->grand_total()));
    // A longer total may no longer leave room for the buttons beside it.
    _arrange_bottom_card();
}

void POSWindow::clear_cart() {
    // process_checkout makes a key only when this one is empty, so a key left here would tie the
    // next cart to this checkout.
    checkout_key_.clear();
    _set_unsettled(false);
    cart_model_->clear();
    // The next cart is the next customer's.
    party_bar_->reset();
}

bool POSWindow::add_to_cart(const Product& product, std::optional<double> override_price,
                            int quantity) {
    // A refused quantity stops at the &&, leaving the model untouched; scans and coins reset the
    // keypad only on true.
    return _quantity_allowed(quantity) && cart_model_->add(product, override_price, quantity);
}

bool POSWindow::_quantity_allowed(int quantity) {
    if (pricing::quantity_allowed(quantity)) return true;
    CustomMessageBox::show_warning(
        this, QStringLiteral("Uyarı"),
        QStringLiteral("Adet %1 olamaz: adet en az %2 olan bir tam sayı olmalıdır.\nÜrün sepete "
                       "eklenmedi.")
            .arg(quantity)
            .arg(pricing::MIN_QUANTITY));
    return false;
}

void POSWindow::remove_cart_item(int row) {
    cart_model_->removeRows(row, 1);
}
