// Receipts and the age of the rates a cart was priced from.
#include "ui/pos_window.h"

#include "domain/amount_format.h"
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

// Offered beside "Evet" and "Hayır" when the cart is older than the board's rates.
constexpr char REPRICE_BUTTON[] = "Güncel kurla yeniden fiyatla";

} // namespace

// Has to run before remember_receipt(), which enables the button without testing the pointer. The
// parent owns the button.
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

// The id is kept and the button enabled before the receipt is sent, so a reprint is possible
// whatever becomes of that print.
void POSWindow::remember_receipt(qint64 sale_id) {
    last_sale_id_ = sale_id;
    btn_receipt_->setEnabled(true);
    // The stored transaction's receipt goes to the receipt printer, when there is one.
    device_printing::send_sale_receipt(this, db_session_, sale_id, ReceiptOccasion::Checkout);
}

void POSWindow::print_last_receipt() {
    if (last_sale_id_ > 0) receipt_printer::print_sale_receipt(this, db_session_, last_sale_id_);
}

bool POSWindow::confirm_rate_age() {
    // Lines keep the rates they were priced at, so the oldest of them counts, not the board's.
    const QDateTime cart_at = cart_model_->oldest_rates_at();
    if (!cart_at.isValid()) return true; // no line was priced from live rates
    const qint64 age = rate_age::age_seconds(cart_at, wall_clock::now());
    if (!rate_age::is_stale(age, VELMORA_STALE_RATE_SECONDS)) return true;
    const QString yes = QStringLiteral("Evet");
    const QString no = QStringLiteral("Hayır");
    // Without newer rates, pricing again would change nothing: only the board is old.
    if (!rates_received_at_.isValid() || rates_received_at_ <= cart_at) {
        const std::optional<QString> answer = CustomMessageBox::show_question(
            this, QStringLiteral("Onay"), rate_age::stale_question(age), {yes, no});
        return answer.value_or(QString()) == yes;
    }
    const QString again = QString::fromUtf8(REPRICE_BUTTON);
    const std::optional<QString> answer = CustomMessageBox::show_question(
        this, QStringLiteral("Onay"), rate_age::stale_cart_question(age), {yes, no, again}, no);
    if (answer == again) return _reprice_and_confirm();
    return answer.value_or(QString()) == yes;
}

bool POSWindow::_reprice_and_confirm() {
    const QStringList kept = cart_model_->reprice_at_current_rates();
    // Asked again: the customer hears the new total before money moves, and the cart behind
    // the box already shows it.
    QString message = rate_age::repriced_text(format_tl(cart_model_->grand_total()), kept);
    const qint64 board_age = rate_age::age_seconds(rates_received_at_, wall_clock::now());
    message += QStringLiteral("\n\n") + (rate_age::is_stale(board_age, VELMORA_STALE_RATE_SECONDS)
                                             ? rate_age::stale_question(board_age)
                                             : QStringLiteral("İşlem yapılsın mı?"));
    const std::optional<QString> answer = CustomMessageBox::show_question(
        this, QStringLiteral("Onay"), message, {QStringLiteral("Evet"), QStringLiteral("Hayır")});
    return answer.value_or(QString()) == QLatin1String("Evet");
}
