#pragma once

#include "ui/card_dialog.h"
#include "ui/number_spin_box.h"

#include <QString>
#include <QStringList>
#include <tuple>

class QComboBox;
class QLabel;
class QLineEdit;

// Asks for the amount of a debt or payment, its unit and an optional description.
class TransactionDialog : public CardDialog {
    Q_OBJECT
public:
    explicit TransactionDialog(const QString& title = QStringLiteral("İşlem Ekle"),
                               QWidget* parent = nullptr);

    // "TL", then the rate keys a customer account may be kept in, in the order offered.
    static const QStringList& UNITS();

    void on_save() override;
    // (amount, unit, description): 0.0, "TL" and empty until a save replaces them.
    std::tuple<double, QString, QString> get_data() const {
        return {amount_val_, currency_val_, desc_val_};
    }
    bool confirmed() const { return confirmed_; }

    NumberSpinBox* amount_input() const { return amount_input_; }
    QComboBox* currency_combo() const { return currency_combo_; }
    QLineEdit* desc_input() const { return desc_input_; }
    // Below the amount: the value a save stores, or why the typed text is refused.
    QLabel* amount_hint() const { return amount_hint_; }

private:
    double amount_val_ = 0.0;
    QString currency_val_ = QStringLiteral("TL");
    QString desc_val_;
    bool confirmed_ = false;
    NumberSpinBox* amount_input_ = nullptr;
    QLabel* amount_hint_ = nullptr;
    QComboBox* currency_combo_ = nullptr;
    QLineEdit* desc_input_ = nullptr;
};
