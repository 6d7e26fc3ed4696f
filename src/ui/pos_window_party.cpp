// Who and how of a checkout: the payment method, the customer and a buy-back's seller, chosen
// with the keyboard as well as the mouse, and checked before the cart goes to the database.
#include "ui/pos_window.h"

#include "domain/tckn.h"
#include "models/checkout_snapshot.h"
#include "ui/checkout_party_bar.h"
#include "ui/custom_message_box.h"
#include "ui/customer_picker_dialog.h"

#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

void POSWindow::build_party_bar(QLayout* row) {
    party_bar_ = new CheckoutPartyBar(this);
    // The row is shared on a small screen: the barcode field keeps room for a code.
    barcode_input_->setMinimumWidth(130);
    // Never taller than the barcode field: the row's height is the page's to share out.
    party_bar_->setMaximumHeight(barcode_input_->sizeHint().height());
    row->addWidget(party_bar_);
    connect(party_bar_, &CheckoutPartyBar::customer_requested, this,
            &POSWindow::open_customer_picker);
    connect(party_bar_, &CheckoutPartyBar::seller_entered, this, &POSWindow::_focus_barcode);
    const std::pair<Qt::Key, std::function<void()>> keys[] = {
        {Qt::Key_F5, [this] { _choose_payment(QString::fromLatin1(PAYMENT_CASH)); }},
        {Qt::Key_F6, [this] { _choose_payment(QString::fromLatin1(PAYMENT_CARD)); }},
        {Qt::Key_F7, [this] { _choose_payment(QString::fromLatin1(PAYMENT_ACCOUNT)); }},
        {Qt::Key_F9, [this] { open_customer_picker(); }},
        {Qt::Key_F10, [this] { party_bar_->focus_seller(); }},
    };
    // Keys of the page, like F12: the buttons take no focus.
    for (const auto& [key, action] : keys) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    }
    // A click leaves the method as the bar set it; the page keeps the lock's word on it.
    for (QPushButton* b :
         {party_bar_->cash_button(), party_bar_->card_button(), party_bar_->account_button()})
        connect(b, &QPushButton::clicked, this, [this] { _lock_party(); });
}

void POSWindow::_choose_payment(const QString& method) {
    if (!party_bar_->isEnabled()) return;
    party_bar_->set_payment_method(method);
}

void POSWindow::_lock_party() {
    // What a running or unsettled checkout stores must not change under it.
    if (party_bar_) party_bar_->setEnabled(!checkout_unsettled_ && !running_.has_value());
}

void POSWindow::open_customer_picker() {
    if (!party_bar_->isEnabled()) return;
    if (customer_picker_) {
        customer_picker_->raise();
        customer_picker_->activateWindow();
        return;
    }
    auto* dialog = new CustomerPickerDialog(db_session_.shop_id(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    customer_picker_ = dialog;
    connect(dialog, &CustomerPickerDialog::picked, this,
            [this](const std::optional<Customer>& customer) {
                if (customer)
                    party_bar_->set_customer(customer->id, customer->full_name);
                else
                    party_bar_->clear_customer();
            });
    connect(dialog, &QDialog::finished, this, &POSWindow::_focus_barcode, Qt::QueuedConnection);
    dialog->open();
    dialog->search_field()->setFocus();
}

CustomerPickerDialog* POSWindow::customer_picker() const {
    return qobject_cast<CustomerPickerDialog*>(customer_picker_.data());
}

bool POSWindow::_party_ready() {
    if (party_bar_->payment_method() == QLatin1String(PAYMENT_ACCOUNT) &&
        party_bar_->customer_id() <= 0) {
        CustomMessageBox::show_warning(this, QStringLiteral("Uyarı"),
                                       QStringLiteral("Cari ödeme için önce müşteri seçin (F9)."));
        return false;
    }
    if (transaction_mode_ != TransactionMode::Purchase) return true;
    if (party_bar_->seller_name().isEmpty()) {
        CustomMessageBox::show_warning(
            this, QStringLiteral("Uyarı"),
            QStringLiteral("Bozma için satıcının adı soyadı girilmelidir (F10)."));
        party_bar_->focus_seller();
        return false;
    }
    if (const std::optional<tckn::Problem> problem = tckn::check(party_bar_->seller_tckn())) {
        CustomMessageBox::show_warning(this, QStringLiteral("Uyarı"),
                                       tckn::message(*problem) +
                                           QStringLiteral("\nİşlem kaydedilmedi."));
        party_bar_->seller_tckn_field()->setFocus(Qt::OtherFocusReason);
        party_bar_->seller_tckn_field()->selectAll();
        return false;
    }
    return true;
}

void POSWindow::_fill_party(CheckoutSnapshot& head) const {
    head.cashier_name = cashier_name_;
    head.payment_method = party_bar_->payment_method();
    head.customer_id = party_bar_->customer_id();
    head.customer_name = party_bar_->customer_name();
    if (transaction_mode_ == TransactionMode::Purchase) {
        head.seller_name = party_bar_->seller_name();
        head.seller_tckn = party_bar_->seller_tckn();
    }
}
