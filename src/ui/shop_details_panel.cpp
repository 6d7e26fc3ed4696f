/*
 * Edits the shop details that are printed on receipts. The constructor builds the form and fills
 * it from the stored settings, and save() writes all four values back together. Edits stay in the
 * widgets until save() is called.
 */
#include "ui/shop_details_panel.h"

#include "services/devices/shop_details_settings.h"

#include <QFontMetrics>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>

ShopDetailsPanel::ShopDetailsPanel(QWidget* parent) : QWidget(parent) {
    auto* form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    txt_address_ = new QPlainTextEdit(this);
    txt_address_->setObjectName(QStringLiteral("ShopAddress"));
    txt_address_->setPlaceholderText(QStringLiteral("Mahalle, cadde, no, ilçe / il"));
    // Without this, Tab would insert a tab character into the address instead of moving to the
    // phone field.
    txt_address_->setTabChangesFocus(true);
    // Two lines show; a longer address scrolls.
    txt_address_->setFixedHeight(txt_address_->fontMetrics().lineSpacing() * 2 + 14);
    form->addRow(QStringLiteral("Adres:"), txt_address_);
    txt_phone_ = new QLineEdit(this);
    txt_phone_->setObjectName(QStringLiteral("ShopPhone"));
    txt_phone_->setPlaceholderText(QStringLiteral("0212 555 12 34"));
    // The limit also applies to setText(), so a longer stored number is cut to 40 characters when
    // it is loaded below.
    txt_phone_->setMaxLength(40);
    form->addRow(QStringLiteral("Telefon:"), txt_phone_);
    txt_tax_office_ = new QLineEdit(this);
    txt_tax_office_->setObjectName(QStringLiteral("ShopTaxOffice"));
    txt_tax_office_->setMaxLength(80);
    form->addRow(QStringLiteral("Vergi Dairesi:"), txt_tax_office_);
    // The validator lets through nothing but digits, 11 at most. It does not demand a full number:
    // an empty field or 5 digits pass as well.
    txt_tax_number_ = new QLineEdit(this);
    txt_tax_number_->setObjectName(QStringLiteral("ShopTaxNumber"));
    // A company's number has 10 digits, a sole trader's is the 11-digit TCKN.
    txt_tax_number_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,11}")), txt_tax_number_));
    form->addRow(QStringLiteral("Vergi No:"), txt_tax_number_);
    auto* note = new QLabel(QStringLiteral("Fişte dükkân adının altında basılır. Boş bırakılan "
                                           "bilgi fişte yer almaz."),
                            this);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: #666666; font-size: 11px;"));
    form->addRow(QString(), note);

    const ShopDetails d = shop_details_settings::load();
    txt_address_->setPlainText(d.address);
    txt_phone_->setText(d.phone);
    txt_tax_office_->setText(d.tax_office);
    txt_tax_number_->setText(d.tax_number);
}

// An emptied field is saved as an empty string, replacing the earlier value.
void ShopDetailsPanel::save() {
    ShopDetails d;
    d.address = txt_address_->toPlainText();
    d.phone = txt_phone_->text();
    d.tax_office = txt_tax_office_->text();
    d.tax_number = txt_tax_number_->text();
    shop_details_settings::save(d);
}
