/*
 * Collects what is needed to price a piece without a label and hands it back as one
 * ManualProductRecord. The rates and the transaction mode are fixed at construction. In the
 * counter page, run_manual_dialog builds the dialog, gives it the scale, runs it modally and takes
 * get_data() only after acceptance, so a cancelled dialog yields no record. The numeric fields are
 * NumberSpinBox, whose value stays the last good one while a typed text is refused, so on_accept
 * has to look at their errors and not just at their values.
 */
#pragma once

#include "domain/manual_product_record.h"
#include "models/rates_record.h"
#include "models/sale.h"
#include "ui/number_spin_box.h"

#include <QDialog>

class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class ScaleFieldLink;
class ScalePort;

// Prices a piece that has no label: sold without a barcode, or old gold bought back.
class ManualProductDialog : public QDialog {
    Q_OBJECT
public:
    ManualProductDialog(QWidget* parent, const RatesRecord& current_rates = {},
                        TransactionMode transaction_mode = TransactionMode::Sale);

    static const QStringList& CATEGORIES();

    void on_category_changed(const QString& text);
    void on_purity_changed();
    void calculate_price();
    ManualProductRecord get_data() const;
    // OK: accepts unless a typed number is refused, whose message is shown instead.
    void on_accept();

    // The program's scale for "⚖ Tartıdan Al" and F8 on the weight; null or unconfigured: none.
    void set_scale(ScalePort* scale);
    ScaleFieldLink* weight_scale() const { return weight_scale_; }

    TransactionMode mode() const { return mode_; }
    double base_rate() const { return base_rate_; }

    QComboBox* category_combo() const { return category_combo_; }
    QLineEdit* name_input() const { return name_input_; }
    QComboBox* purity_combo() const { return purity_combo_; }
    NumberSpinBox* weight_input() const { return weight_input_; }
    NumberSpinBox* labor_input() const { return labor_input_; }
    NumberSpinBox* profit_input() const { return profit_input_; }
    NumberSpinBox* discount_input() const { return discount_input_; }
    NumberSpinBox* total_display() const { return total_display_; }
    QLabel* rate_label() const { return rate_label_; }
    QLabel* formula_label() const { return formula_label_; }

private:
    bool is_purchase() const;
    double purity_value() const;
    void select_purity_containing(const QString& label);

    // A copy, so rates that reach the page while the dialog is open do not change the ones it
    // prices with.
    RatesRecord current_rates_;
    TransactionMode mode_;
    double base_rate_ = 0.0;

    QComboBox* category_combo_ = nullptr;
    QLineEdit* name_input_ = nullptr;
    QComboBox* purity_combo_ = nullptr;
    NumberSpinBox* weight_input_ = nullptr;
    // Null at first, and weight_scale() hands out this same pointer, so check it before use.
    ScaleFieldLink* weight_scale_ = nullptr;
    NumberSpinBox* labor_input_ = nullptr;
    NumberSpinBox* profit_input_ = nullptr;
    NumberSpinBox* discount_input_ = nullptr;
    NumberSpinBox* total_display_ = nullptr;
    QLabel* rate_label_ = nullptr;
    QLabel* formula_label_ = nullptr;
};
