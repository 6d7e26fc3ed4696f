#pragma once

#include "ui/card_dialog.h"

#include <QString>
#include <utility>

class QLineEdit;

// Asks for a customer's name and mobile number; the number is formatted as it is typed.
class CustomerDialog : public CardDialog {
    Q_OBJECT
public:
    explicit CustomerDialog(const QString& title = QStringLiteral("Müşteri Ekle"),
                            const QString& name = {}, const QString& phone = {},
                            QWidget* parent = nullptr);

    // Connected to every change of the phone field's text.
    void enforce_phone_prefix(const QString& text);
    void on_save() override;
    // (name, phone): the values opened with until a save replaces them.
    std::pair<QString, QString> get_data() const { return {name_val_, phone_val_}; }
    bool confirmed() const { return confirmed_; }

    QLineEdit* name_input() const { return name_input_; }
    QLineEdit* phone_input() const { return phone_input_; }

private:
    QString name_val_;
    QString phone_val_;
    bool confirmed_ = false;
    // How many leading digits of the phone field's "05" the dialog put there itself.
    int automatic_digits_ = 0;
    QLineEdit* name_input_ = nullptr;
    QLineEdit* phone_input_ = nullptr;
};
