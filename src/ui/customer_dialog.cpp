#include "ui/customer_dialog.h"

#include "domain/phone_format.h"
#include "models/row_tables.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// The field shows at most "05XX XXX XX XX" (14); a paste may be longer, as "+90 (532) 123 45 67",
// and is cut to the number only after it has been read whole.
constexpr int PHONE_MAX_LENGTH = 20;

QLineEdit* make_input(QWidget* parent, const QString& text, const QString& placeholder) {
    auto* input = new QLineEdit(text, parent);
    input->setPlaceholderText(placeholder);
    input->setFixedHeight(40);
    input->setStyleSheet(CardDialog::input_style(QStringLiteral("QLineEdit"), false));
    return input;
}

} // namespace

CustomerDialog::CustomerDialog(const QString& title, const QString& name, const QString& phone,
                               QWidget* parent)
    : CardDialog(parent, title, QSize(360, 420), 16), name_val_(name), phone_val_(phone) {
    QWidget* card = fields()->parentWidget();
    add_caption(QStringLiteral("Ad Soyad:"));
    name_input_ = make_input(card, name, QStringLiteral("Müşteri Adı Soyadı"));
    // No longer than the column takes, which MariaDB would otherwise refuse on saving.
    name_input_->setMaxLength(
        rows::table_of<Customer>().column(QLatin1StringView("full_name"))->max_length);
    fields()->addWidget(name_input_);

    add_caption(QStringLiteral("Telefon:"));
    // The text it opens with is shown as stored; the rule applies from the first change on.
    phone_input_ = make_input(card, phone.isEmpty() ? QStringLiteral("05") : phone,
                              QStringLiteral("05XX XXX XX XX"));
    phone_input_->setMaxLength(PHONE_MAX_LENGTH);
    phone_input_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QString::fromLatin1(PHONE_CHARACTERS)), phone_input_));
    automatic_digits_ = phone.isEmpty() ? 2 : 0;
    fields()->addWidget(phone_input_);
    connect(phone_input_, &QLineEdit::textChanged, this, &CustomerDialog::enforce_phone_prefix);

    add_buttons(QStringLiteral("#28a745"), QStringLiteral("#218838"));
}

void CustomerDialog::enforce_phone_prefix(const QString& text) {
    const QString formatted = phone_after_edit(text, automatic_digits_);
    const QSignalBlocker block(phone_input_);
    phone_input_->setText(formatted);
    phone_input_->setCursorPosition(int(formatted.size()));
}

void CustomerDialog::on_save() {
    const QString name = name_input_->text().trimmed();
    if (name.isEmpty()) {
        name_input_->setStyleSheet(input_style(QStringLiteral("QLineEdit"), true));
        return;
    }
    name_val_ = name;
    phone_val_ = phone_input_->text().trimmed();
    confirmed_ = true;
    accept();
}
