// Receipts and the age of the rates a cart was priced from.
#include "ui/pos_window.h"

#include "database/snapshot_queries.h"
#include "domain/pricing.h"
#include "domain/rate_age.h"
#include "models/sale.h"
#include "models/sarrafiye_catalogue.h"
#include "ui/custom_message_box.h"
#include "ui/receipt_printer.h"
#include "ui/wall_clock.h"
#include "velmora_settings.h"

#include <QPushButton>
#include <cmath>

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

void POSWindow::set_cashier(const QString& username, const QString& shop_name) {
    cashier_ = username;
    shop_name_ = shop_name;
}

void POSWindow::remember_receipt(qint64 sale_id) {
    last_sale_id_ = sale_id;
    btn_receipt_->setEnabled(true);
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

queries::PriceSnapshot POSWindow::price_snapshot() const {
    const bool purchase = transaction_mode_ == QLatin1String(TRANSACTION_PURCHASE);
    queries::PriceSnapshot out;
    out.checkout.shop_name = shop_name_;
    out.checkout.cashier = cashier_;
    out.checkout.rate_side = QString::fromLatin1(purchase ? RATE_SIDE_BUY : RATE_SIDE_SELL);
    out.checkout.rates_received_at = rates_received_at_;
    out.rates = current_rates_;
    for (int r = 0; r < cart_model_->rowCount(); ++r) {
        const CartRow& row = cart_model_->row_at(r);
        if (!row.product) continue;
        SnapshotLine line;
        line.line_no = out.lines.size() + 1;
        line.product_id = row.product->id;
        line.barcode = row.product->barcode;
        line.name = row.product->name;
        line.quantity = row.pieces.value_or(0);
        line.rate_side = out.checkout.rate_side;
        line.purity = row.purity.value;
        line.labor_milyem = row.labor.value;
        line.line_total = row.total.value;
        if (row.product->category == QLatin1String(SARRAFIYE_CATEGORY)) {
            const SarrafiyeCoin* coin = find_sarrafiye(row.product->name);
            line.priced_by = QString::fromLatin1(PRICED_BY_PIECE);
            line.rate_key = coin ? coin->rate_key : QString();
            // A coin line is priced at its rate times its count when it is made or edited, and
            // later rates leave it alone: its own total tells the rate it was priced at. Without
            // a live rate for the coin the total was typed at the counter.
            const bool live = coin && get_rate(coin->rate_key) > 0.0;
            line.rate_value = live && line.quantity > 0 ? line.line_total / line.quantity : 0.0;
        } else {
            line.priced_by = QString::fromLatin1(PRICED_BY_GRAM);
            line.rate_key = QStringLiteral("HAS");
            line.weight_gr = row.weight.value;
            line.rate_value = row.rate.value;
            const double priced_total =
                pricing::piece_line_total(line.weight_gr, line.purity, line.labor_milyem,
                                          line.rate_value, row.quantity.value);
            // A total typed at the counter was not priced from the rate: the receipt says so
            // instead of printing a rate that does not add up to the total.
            if (std::abs(priced_total - line.line_total) > 0.0051) line.rate_value = 0.0;
        }
        out.lines.push_back(line);
    }
    return out;
}
