#include "ui/checkout_party_bar.h"

#include "models/checkout_snapshot.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace {

constexpr char PAYMENT_STYLE[] =
    "QPushButton { background-color: #e0e0e0; color: #555; font-size: 12px; font-weight: bold; "
    "border-radius: 5px; padding: 4px 6px; }"
    "QPushButton:checked { background-color: #2E7D32; color: white; }"
    "QPushButton:disabled { color: #999; }";
constexpr char CUSTOMER_STYLE[] =
    "QPushButton { background-color: white; color: #333; font-size: 12px; "
    "border: 1px solid #D4AF37; border-radius: 5px; padding: 4px 8px; text-align: left; }"
    "QPushButton:disabled { color: #999; }";

QPushButton* payment_button(const QString& text, const QString& key, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setCheckable(true);
    b->setToolTip(QStringLiteral("Kısayol: %1").arg(key));
    b->setStyleSheet(QString::fromLatin1(PAYMENT_STYLE));
    return b;
}

} // namespace

CheckoutPartyBar::CheckoutPartyBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CheckoutPartyBar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // No captions: the counter's row is shared with the barcode field on a small screen, and
    // the buttons and the fields' placeholders say what they are.
    payment_group_ = new QButtonGroup(this);
    payment_group_->setExclusive(true);
    btn_cash_ = payment_button(QStringLiteral("Nakit"), QStringLiteral("F5"), this);
    btn_card_ = payment_button(QStringLiteral("Kart"), QStringLiteral("F6"), this);
    btn_account_ = payment_button(QStringLiteral("Cari"), QStringLiteral("F7"), this);
    const std::pair<QPushButton*, const char*> methods[] = {
        {btn_cash_, PAYMENT_CASH}, {btn_card_, PAYMENT_CARD}, {btn_account_, PAYMENT_ACCOUNT}};
    for (const auto& [button, method] : methods) {
        payment_group_->addButton(button);
        layout->addWidget(button);
        const QString m = QString::fromLatin1(method);
        connect(button, &QPushButton::clicked, this, [this, m] { set_payment_method(m); });
    }

    btn_customer_ = new QPushButton(this);
    btn_customer_->setObjectName(QStringLiteral("CustomerButton"));
    btn_customer_->setToolTip(QStringLiteral("Müşteri seç (F9)"));
    btn_customer_->setStyleSheet(QString::fromLatin1(CUSTOMER_STYLE));
    // Narrower on a small screen, the text cut at the right; a long name is elided anyway.
    btn_customer_->setMinimumWidth(70);
    btn_customer_->setMaximumWidth(220);
    btn_customer_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    connect(btn_customer_, &QPushButton::clicked, this, &CheckoutPartyBar::customer_requested);
    layout->addWidget(btn_customer_);

    seller_box_ = new QWidget(this);
    auto* seller = new QHBoxLayout(seller_box_);
    seller->setContentsMargins(4, 0, 0, 0);
    seller->setSpacing(4);
    txt_seller_ = new QLineEdit(seller_box_);
    txt_seller_->setObjectName(QStringLiteral("SellerName"));
    txt_seller_->setPlaceholderText(QStringLiteral("Satıcı adı soyadı (F10)"));
    txt_seller_->setMaxLength(255);
    txt_seller_->setMinimumWidth(80);
    seller->addWidget(txt_seller_, 1);
    // Slimmer than the theme's fields: the barcode row must not take height from the keypad.
    const QString field_style = QStringLiteral("QLineEdit { padding: 2px 6px; font-size: 12px; }");
    txt_seller_->setStyleSheet(field_style);
    txt_tckn_ = new QLineEdit(seller_box_);
    txt_tckn_->setStyleSheet(field_style);
    txt_tckn_->setObjectName(QStringLiteral("SellerTckn"));
    txt_tckn_->setPlaceholderText(QStringLiteral("Satıcı T.C. No"));
    // Digits only and no more than the number has; the checksum is checked at the checkout,
    // where a refusal can say why.
    txt_tckn_->setMaxLength(11);
    txt_tckn_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,11}")), txt_tckn_));
    txt_tckn_->setFixedWidth(txt_tckn_->fontMetrics().horizontalAdvance(QStringLiteral("0")) * 11 +
                             20);
    seller->addWidget(txt_tckn_);
    // Reached by F10 and Enter, not by Tab, which leads from the barcode field to the cart.
    txt_seller_->setFocusPolicy(Qt::ClickFocus);
    txt_tckn_->setFocusPolicy(Qt::ClickFocus);
    connect(txt_seller_, &QLineEdit::returnPressed, txt_tckn_,
            [this] { txt_tckn_->setFocus(Qt::TabFocusReason); });
    connect(txt_tckn_, &QLineEdit::returnPressed, this, &CheckoutPartyBar::seller_entered);
    layout->addWidget(seller_box_, 1);
    // Shown in both modes, usable in a buy-back only: a part shown or hidden at each mode change
    // made the counter lay its parts out anew, a pixel short for the keypad on a small screen.
    seller_box_->setEnabled(false);

    reset();
}

void CheckoutPartyBar::set_payment_method(const QString& method) {
    payment_method_ = method;
    btn_cash_->setChecked(method == QLatin1String(PAYMENT_CASH));
    btn_card_->setChecked(method == QLatin1String(PAYMENT_CARD));
    btn_account_->setChecked(method == QLatin1String(PAYMENT_ACCOUNT));
}

void CheckoutPartyBar::set_customer(qint64 id, const QString& name) {
    customer_id_ = id;
    customer_name_ = name;
    show_customer();
}

void CheckoutPartyBar::clear_customer() {
    set_customer(0, {});
}

void CheckoutPartyBar::show_customer() {
    // No emoji: its font's taller line would make the counter's barcode row taller.
    const QString text = customer_id_ > 0 ? QStringLiteral("Müşteri: ") + customer_name_
                                          : QStringLiteral("Müşteri seç (F9)");
    btn_customer_->setText(btn_customer_->fontMetrics().elidedText(text, Qt::ElideRight, 200));
    btn_customer_->setToolTip(customer_id_ > 0 ? customer_name_ + QStringLiteral(" (F9)")
                                               : QStringLiteral("Müşteri seç (F9)"));
}

void CheckoutPartyBar::set_purchase(bool purchase) {
    seller_box_->setEnabled(purchase);
    if (!purchase) {
        txt_seller_->clear();
        txt_tckn_->clear();
    }
}

QString CheckoutPartyBar::seller_name() const {
    return txt_seller_->text().simplified();
}

QString CheckoutPartyBar::seller_tckn() const {
    return txt_tckn_->text().trimmed();
}

void CheckoutPartyBar::focus_seller() {
    if (!seller_box_->isEnabled()) return;
    txt_seller_->setFocus(Qt::ShortcutFocusReason);
    txt_seller_->selectAll();
}

void CheckoutPartyBar::reset() {
    set_payment_method(QString::fromLatin1(PAYMENT_CASH));
    clear_customer();
    txt_seller_->clear();
    txt_tckn_->clear();
}
