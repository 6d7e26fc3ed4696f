/*
 * Builds an entry form on the base dialog's card and turns its input into a result the caller
 * reads after it closes. The constructor fills the card from top to bottom, and the buttons come
 * last. On save the widgets are checked first, then copied into separate result fields, and only
 * then does the dialog close. get_data returns those copies, so text typed before a cancel never
 * reaches the caller.
 */
#include "ui/transaction_dialog.h"

#include "models/row_tables.h"
#include "ui/number_spin_box.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

const QString AMOUNT_EXTRA = QStringLiteral("font-weight: bold; font-size: 16px; ");

} // namespace

// The list is built on the first call and shared afterwards. Its strings are shown in the combo
// box and returned unchanged as the unit, so changing one changes the stored value too.
const QStringList& TransactionDialog::UNITS() {
    static const QStringList units = {
        QStringLiteral("TL"),          QStringLiteral("HAS"),        QStringLiteral("CEYREK_YENI"),
        QStringLiteral("CEYREK_ESKI"), QStringLiteral("YARIM_YENI"), QStringLiteral("YARIM_ESKI"),
        QStringLiteral("TAM_YENI"),    QStringLiteral("TAM_ESKI"),   QStringLiteral("22_AYAR"),
        QStringLiteral("14_AYAR"),     QStringLiteral("USD"),        QStringLiteral("EUR")};
    return units;
}

TransactionDialog::TransactionDialog(const QString& title, QWidget* parent)
    : CardDialog(parent, title, QSize(360, 480), 18) {
    // The inputs are parented to the widget that holds the layout.
    QWidget* card = fields()->parentWidget();
    add_caption(QStringLiteral("Miktar / Tutar:"));
    auto* row = new QHBoxLayout;
    amount_input_ = new NumberSpinBox(NumberSpinBox::Kind::Money, QStringLiteral("Tutar"), card);
    amount_input_->setRange(0.0, 1000000.0);
    amount_input_->setDecimals(2);
    amount_input_->setButtonSymbols(QAbstractSpinBox::NoButtons);
    amount_input_->setFixedHeight(40);
    amount_input_->setStyleSheet(
        input_style(QStringLiteral("QDoubleSpinBox"), false, AMOUNT_EXTRA));
    currency_combo_ = new QComboBox(card);
    currency_combo_->addItems(UNITS());
    currency_combo_->setFixedSize(130, 40);
    currency_combo_->setStyleSheet(
        QStringLiteral("QComboBox { background-color: #f8f9fa; font-weight: bold; color: #333; "
                       "border: 1px solid #ccc; border-radius: 6px; padding: 0 8px; }"));
    row->addWidget(amount_input_);
    row->addWidget(currency_combo_);
    fields()->addLayout(row);
    amount_hint_ = amount_input_->make_hint_label(card);
    fields()->addWidget(amount_hint_);

    add_caption(QStringLiteral("Açıklama (Opsiyonel):"));
    desc_input_ = new QLineEdit(card);
    desc_input_->setPlaceholderText(QStringLiteral("Örn: Bilezik bakiyesi..."));
    desc_input_->setFixedHeight(40);
    // The limit comes from the table's column definition, so the field cannot take more than the
    // column allows. The lookup is dereferenced unchecked: the column must exist under this name.
    desc_input_->setMaxLength(
        rows::table_of<CustomerTransaction>().column(QLatin1StringView("description"))->max_length);
    desc_input_->setStyleSheet(input_style(QStringLiteral("QLineEdit"), false));
    fields()->addWidget(desc_input_);

    add_buttons(QStringLiteral("#D4AF37"), QStringLiteral("#C5A028"));
}

void TransactionDialog::on_save() {
    // A refused text shows its reason below the field (the hint) and saves nothing.
    const double amount = amount_input_->value();
    // Zero lies within the field's range but is refused here; with two decimals the smallest
    // amount accepted is 0.01.
    if (!amount_input_->error().isEmpty() || amount <= 0) {
        amount_input_->setStyleSheet(
            input_style(QStringLiteral("QDoubleSpinBox"), true, AMOUNT_EXTRA));
        return;
    }
    // The results are set before accept, since the caller may read them as soon as the dialog
    // closes.
    amount_val_ = amount;
    currency_val_ = currency_combo_->currentText();
    desc_val_ = desc_input_->text().trimmed();
    confirmed_ = true;
    accept();
}
