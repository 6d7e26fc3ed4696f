// Receipts and the age of the rates a cart was priced from.
#include "ui/pos_window.h"

#include "domain/rate_age.h"
#include "ui/custom_message_box.h"
#include "ui/device_printing.h"
#include "ui/receipt_printer.h"
#include "ui/wall_clock.h"
#include "velmora_settings.h"

#include <QPushButton>

namespace {

constexpr char RECEIPT_STYLE[] =
    "QPushButton { background-color: #B8860B; color: white; font-weight: bold; font-size: 13px; "
    "border-radius: 8px; padding: 0 12px; }"
    "QPushButton:hover { background-color: #D4AF37; }"
    "QPushButton:disabled { background-color: #cccccc; color: #777777; }";

} // namespace

QPushButton* POSWindow::build_receipt_button(QWidget* parent) {
    btn_receipt_ = new QPushButton(QStringLiteral("🧾 FİŞ YAZDIR"), parent);
    btn_receipt_->setObjectName(QStringLiteral("ReceiptBtn"));
    btn_receipt_->setMinimumHeight(40);
    btn_receipt_->setStyleSheet(QString::fromLatin1(RECEIPT_STYLE));
    // Nothing to print before the first stored checkout.
    btn_receipt_->setEnabled(false);
    connect(btn_receipt_, &QPushButton::clicked, this, &POSWindow::print_last_receipt);
    return btn_receipt_;
}

void POSWindow::set_cashier(const QString& username, const QString& shop_name,
                            const QString& full_name) {
    cashier_ = username;
    shop_name_ = shop_name;
    cashier_name_ = full_name.trimmed();
}

void POSWindow::remember_receipt(qint64 sale_id) {
    last_sale_id_ = sale_id;
    btn_receipt_->setEnabled(true);
    // The stored transaction's receipt goes to the receipt printer, when there is one.
    device_printing::send_sale_receipt(this, db_session_, sale_id, ReceiptOccasion::Checkout);
}

void POSWindow::print_last_receipt() {
    if (last_sale_id_ > 0) receipt_printer::print_sale_receipt(this, db_session_, last_sale_id_);
}

void POSWindow::watch_cart_rate_age() {
    connect(cart_model_, &QAbstractItemModel::rowsInserted, this, [this] {
        if (!cart_rates_at_.isValid()) cart_rates_at_ = rates_received_at_;
    });
    const auto forget_when_empty = [this] {
        if (cart_model_->rowCount() == 0) cart_rates_at_ = QDateTime();
    };
    connect(cart_model_, &QAbstractItemModel::rowsRemoved, this, forget_when_empty);
    connect(cart_model_, &QAbstractItemModel::modelReset, this, forget_when_empty);
}

bool POSWindow::confirm_rate_age() {
    if (!cart_rates_at_.isValid()) return true; // no line was priced from live rates
    const qint64 age = rate_age::age_seconds(cart_rates_at_, wall_clock::now());
    if (!rate_age::is_stale(age, VELMORA_STALE_RATE_SECONDS)) return true;
    const std::optional<QString> answer =
        CustomMessageBox::show_question(this, QStringLiteral("Onay"), rate_age::stale_question(age),
                                        {QStringLiteral("Evet"), QStringLiteral("Hayır")});
    return answer.value_or(QString()) == QLatin1String("Evet");
}
