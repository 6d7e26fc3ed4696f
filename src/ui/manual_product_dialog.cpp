/*
 * Prices a piece without a barcode, sold or bought, from the rates given at opening and the
 * operator's entries. The constructor builds the fields first and connects them last; from then on
 * each change of category, purity or number ends in calculate_price, which fills the total and the
 * explanatory labels. Category and purity also steer the labor field. The widgets hold the entries
 * themselves, so get_data reads the record, price included, straight from them. The transaction
 * mode decides whether profit or discount counts.
 */
#include "ui/manual_product_dialog.h"

#include "domain/amount_format.h"
#include "domain/formula_format.h"
#include "domain/pricing.h"
#include "models/sale.h"
#include "ui/custom_message_box.h"
#include "ui/scale_field_link.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// The value goes into the price. The label is more than display text: select_purity_containing
// looks it up, and "Has" inside it sets labor to zero, so a renamed label must be changed in those
// places too.
struct PurityPreset {
    const char* label;
    double value;
};

const PurityPreset PURITIES[] = {
    {"22 Ayar (0.916)", 0.916}, {"18 Ayar (0.750)", 0.75}, {"14 Ayar (0.585)", 0.585},
    {"8 Ayar (0.333)", 0.333},  {"Has (0.995)", 0.995},    {"Has (0.999)", 0.999},
};

// Added to the purity in the general formula: a 0.916 piece is then counted at 0.916 + 0.120 =
// 1.036 of the base rate per gram.
constexpr double DEFAULT_LABOR = 0.120;

NumberSpinBox* make_number_field(QWidget* parent, NumberSpinBox::Kind kind, const QString& field,
                                 double min, double max, int decimals, const QString& suffix) {
    auto* box = new NumberSpinBox(kind, field, parent);
    // Decimals come before the range because QDoubleSpinBox rounds the bounds to the decimals in
    // force when they are set.
    box->setDecimals(decimals);
    box->setRange(min, max);
    box->setSuffix(suffix);
    return box;
}

} // namespace

// Built on the first call and shared afterwards. The category handlers search these texts for
// words such as "Bilezik", "Has" and "Hurda", so rewording an entry can change its purity and
// labor. The first entry is the one selected at opening.
const QStringList& ManualProductDialog::CATEGORIES() {
    static const QStringList list = {
        QStringLiteral("Bilezik"),   QStringLiteral("Yüzük"),       QStringLiteral("Kolye"),
        QStringLiteral("Küpe"),      QStringLiteral("Zincir"),      QStringLiteral("Set"),
        QStringLiteral("Alyans"),    QStringLiteral("Bileklik"),    QStringLiteral("Saat"),
        QStringLiteral("Has Altın"), QStringLiteral("Hurda Altın"), QStringLiteral("Diğer"),
    };
    return list;
}

ManualProductDialog::ManualProductDialog(QWidget* parent, const RatesRecord& current_rates,
                                         TransactionMode transaction_mode)
    : QDialog(parent), current_rates_(current_rates), mode_(transaction_mode) {
    // Read once here and reused by each recalculation, so the total and the rate label of the
    // general formula rest on the same figure while the dialog is open.
    base_rate_ = pricing::rate_of_mode(current_rates_, QStringLiteral("HAS"), mode_);

    setModal(true);
    setWindowTitle(QStringLiteral("Barkodsuz Ürün ") +
                   (is_purchase() ? QStringLiteral("Alışı (Bozma)") : QStringLiteral("Satışı")));
    resize(450, 500);

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    layout->addLayout(form);

    category_combo_ = new QComboBox(this);
    category_combo_->addItems(CATEGORIES());
    form->addRow(QStringLiteral("Kategori:"), category_combo_);

    name_input_ = new QLineEdit(this);
    name_input_->setPlaceholderText(QStringLiteral("Ürün Adı (İsteğe Bağlı)"));
    form->addRow(QStringLiteral("Ürün Adı:"), name_input_);

    purity_combo_ = new QComboBox(this);
    for (const PurityPreset& p : PURITIES)
        purity_combo_->addItem(QString::fromUtf8(p.label), p.value);
    form->addRow(QStringLiteral("Ayar Seçimi:"), purity_combo_);

    using Kind = NumberSpinBox::Kind;
    weight_input_ = make_number_field(this, Kind::Measure, QStringLiteral("Ağırlık"), 0.01,
                                      10000.00, 2, QStringLiteral(" gr"));
    // The link needs the weight field to exist already, and its row wraps the field's cell, so
    // this order of construction matters.
    weight_scale_ = new ScaleFieldLink(weight_input_, this);
    form->addRow(QStringLiteral("Ağırlık:"),
                 weight_scale_->make_row(weight_input_->make_cell_with_hint(this), this));

    labor_input_ = make_number_field(this, Kind::Measure, QStringLiteral("İşçilik"), 0.0, 1.0, 3,
                                     QStringLiteral(" Milyem"));
    labor_input_->setSingleStep(0.005);
    form->addRow(QStringLiteral("İşçilik (Milyem):"), labor_input_->make_cell_with_hint(this));

    profit_input_ = make_number_field(this, Kind::Money, QStringLiteral("Kar"), 0.0, 100000.00, 2,
                                      QStringLiteral(" TL"));
    discount_input_ = make_number_field(this, Kind::Money, QStringLiteral("Pazarlık"), 0.0,
                                        100000.00, 2, QStringLiteral(" TL"));
    QWidget* profit_row = profit_input_->make_cell_with_hint(this);
    QWidget* discount_row = discount_input_->make_cell_with_hint(this);
    form->addRow(QStringLiteral("Kar (TL):"), profit_row);
    form->addRow(QStringLiteral("Pazarlık (TL):"), discount_row);
    // Both fields exist; only the one of the mode is shown and counted.
    form->setRowVisible(profit_row, !is_purchase());
    form->setRowVisible(discount_row, is_purchase());
    // Hiding the row hides the cell around the field but leaves the field's own isHidden() false;
    // setting it here makes the field itself answer for the mode.
    profit_input_->setHidden(is_purchase());
    discount_input_->setHidden(!is_purchase());

    auto* info = new QFrame(this);
    info->setStyleSheet(QStringLiteral(
        "QFrame { background-color: #f9f9f9; border: 1px solid #eee; border-radius: 5px; }"));
    auto* info_layout = new QVBoxLayout(info);
    rate_label_ = new QLabel(QStringLiteral("Baz Alınan Kur: ") + format_tl(base_rate_), info);
    rate_label_->setStyleSheet(
        QStringLiteral("color: #666; font-size: 11px; border: none; background: transparent;"));
    // A general formula without figures; calculate_price replaces it with the entered numbers or
    // with an error text.
    formula_label_ = new QLabel(QStringLiteral("Hesap: Gram x (Ayar + İşçilik) x Kur"), info);
    formula_label_->setStyleSheet(QStringLiteral("color: #888; font-style: italic; "
                                                 "font-size: 11px; border: none; "
                                                 "background: transparent;"));
    formula_label_->setWordWrap(true);
    info_layout->addWidget(rate_label_);
    info_layout->addWidget(formula_label_);
    layout->addWidget(info);

    auto* total_form = new QFormLayout();
    // Amounts on screen group thousands with ",".
    total_display_ = make_number_field(this, Kind::Money, QStringLiteral("Toplam Tutar"), 0.0,
                                       10000000.00, 2, QStringLiteral(" TL"));
    // Output only: its valueChanged is connected to nothing here, so calculate_price can write to
    // it without starting itself again.
    total_display_->setReadOnly(true);
    total_display_->setButtonSymbols(QAbstractSpinBox::NoButtons);
    total_display_->setStyleSheet(QStringLiteral("font-size: 24px; font-weight: bold; "
                                                 "color: #D4AF37; border: none; "
                                                 "background: transparent;"));
    total_form->addRow(QStringLiteral("TOPLAM TUTAR:"), total_display_);
    layout->addLayout(total_form);
    layout->addStretch();

    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    // Goes through on_accept rather than straight to accept(), so a field with an error keeps the
    // dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, &ManualProductDialog::on_accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Connected after the initial values are in place: the handlers do not run at opening.
    connect(category_combo_, &QComboBox::currentTextChanged, this,
            &ManualProductDialog::on_category_changed);
    connect(purity_combo_, &QComboBox::currentIndexChanged, this,
            &ManualProductDialog::on_purity_changed);
    // calculate_price depends on both value() and error() of these fields, hence the two
    // connections for each.
    for (QDoubleSpinBox* box : {weight_input_, labor_input_, profit_input_, discount_input_})
        connect(box, &QDoubleSpinBox::valueChanged, this, &ManualProductDialog::calculate_price);
    for (NumberSpinBox* box : {weight_input_, labor_input_, profit_input_, discount_input_})
        connect(box, &NumberSpinBox::reading_changed, this, &ManualProductDialog::calculate_price);
}

bool ManualProductDialog::is_purchase() const {
    return mode_ == TransactionMode::Purchase;
}

double ManualProductDialog::purity_value() const {
    return purity_combo_->currentData().toDouble();
}

// findText compares the whole label by default, so the argument must equal a PURITIES label in
// full. An unknown label gives -1 and the current selection stays.
void ManualProductDialog::select_purity_containing(const QString& label) {
    const int index = purity_combo_->findText(label);
    if (index >= 0) purity_combo_->setCurrentIndex(index);
}

// Selecting another purity runs on_purity_changed before this method goes on, and that already
// sets labor and price. If the purity is the same as before, no signal comes, so labor and price
// are set here as well. "Hurda Altın" keeps the chosen purity and only zeroes labor. A labor
// figure typed by hand is overwritten on each category change.
void ManualProductDialog::on_category_changed(const QString& text) {
    if (text.contains(QStringLiteral("Bilezik")))
        select_purity_containing(QStringLiteral("22 Ayar (0.916)"));
    else if (text.contains(QStringLiteral("Alyans")) || text.contains(QStringLiteral("14")))
        select_purity_containing(QStringLiteral("14 Ayar (0.585)"));
    else if (text.contains(QStringLiteral("Has")))
        select_purity_containing(QStringLiteral("Has (0.995)"));

    const bool no_labor =
        text.contains(QStringLiteral("Has")) || text.contains(QStringLiteral("Hurda"));
    labor_input_->setValue(no_labor ? 0.0 : DEFAULT_LABOR);
    calculate_price();
}

// Pure gold and scrap carry no labor; other purities get the default back. One case falls through
// both branches: with category "Has Altın" and a purity such as 18 Ayar, labor keeps its present
// value.
void ManualProductDialog::on_purity_changed() {
    const QString category = category_combo_->currentText();
    if (purity_combo_->currentText().contains(QStringLiteral("Has")) ||
        category.contains(QStringLiteral("Hurda")))
        labor_input_->setValue(0.0);
    else if (!category.contains(QStringLiteral("Has")))
        labor_input_->setValue(DEFAULT_LABOR);
    // setValue emits nothing when labor already has that value, so the new purity needs this
    // explicit call to reach the total.
    calculate_price();
}

void ManualProductDialog::calculate_price() {
    // A refused text has no figure: a total from the value before it would mislead.
    NumberSpinBox* extra = is_purchase() ? discount_input_ : profit_input_;
    // The first field with an error, in the order weight, labor, extra, supplies the message. The
    // field hidden by the mode is left out, so it cannot block the calculation.
    for (NumberSpinBox* box : {weight_input_, labor_input_, extra}) {
        if (box->error().isEmpty()) continue;
        formula_label_->setText(box->error());
        total_display_->setValue(0.0);
        return;
    }
    pricing::ManualPriceInput in;
    in.mode = mode_;
    in.category = category_combo_->currentText();
    in.weight = weight_input_->value();
    in.purity = purity_value();
    in.labor = labor_input_->value();
    in.profit = profit_input_->value();
    in.discount = discount_input_->value();
    in.base_rate = base_rate_;
    // Fetched whatever the category, because manual_price decides whether the bracelet rule
    // applies and reports it in bracelet_rule.
    in.rate_22 = pricing::rate_of_mode(current_rates_, QStringLiteral("22_AYAR"), mode_);
    const pricing::ManualPriceResult r = pricing::manual_price(in);

    const QString tail = is_purchase()
                             ? QStringLiteral(" - %1 TL Pazarlık").arg(formula_number(in.discount))
                             : QStringLiteral(" + %1 TL Kar").arg(formula_number(in.profit));
    // Both branches write both labels, so nothing of the other rule remains after a switch. In the
    // general branch, 10 g at 0.585 with 0.120 labor reads as 10 x 0.705, or 7.05 times the base
    // rate, before profit or discount.
    if (r.bracelet_rule) {
        formula_label_->setText(QStringLiteral("Özel Hesap: [(%1gr x %2) + İşçilik]")
                                    .arg(formula_number(in.weight), formula_number(in.rate_22)) +
                                tail);
        rate_label_->setText(QStringLiteral("Baz Alınan Kur (22 Ayar): ") + format_tl(in.rate_22));
    } else {
        formula_label_->setText(QStringLiteral("Hesap: [%1gr x (%2 + %3) x Kur]")
                                    .arg(formula_number(in.weight), formula_number(in.purity),
                                         formula_number(in.labor)) +
                                tail);
        const QString rate_name =
            is_purchase() ? QStringLiteral("Has Alış") : QStringLiteral("Has Satış");
        rate_label_->setText(QStringLiteral("Baz Alınan Kur (%1): ").arg(rate_name) +
                             format_tl(base_rate_));
    }
    // get_data takes the price from this field, so the recorded price is the shown one, rounded to
    // two decimals and held within the field's range.
    total_display_->setValue(pricing::clamp_dialog_total(r.total));
}

// Checks the same fields in the same order as calculate_price, so the warning names the error the
// formula label already shows. Returning without accept() keeps the entries, with the focus on the
// field to correct.
void ManualProductDialog::on_accept() {
    NumberSpinBox* extra = is_purchase() ? discount_input_ : profit_input_;
    for (NumberSpinBox* box : {weight_input_, labor_input_, extra}) {
        if (box->error().isEmpty()) continue;
        CustomMessageBox::show_warning(this, QStringLiteral("Uyarı"), box->error());
        box->setFocus();
        return;
    }
    accept();
}

ManualProductRecord ManualProductDialog::get_data() const {
    ManualProductRecord rec;
    rec.category = category_combo_->currentText();
    rec.name = name_input_->text().trimmed();
    // A name of spaces only is empty after trimming and also falls back to the category, so
    // "Yüzük" without a name is recorded as "Yüzük".
    if (rec.name.isEmpty()) rec.name = rec.category;
    rec.weight = weight_input_->value();
    rec.purity = purity_value();
    rec.labor_milyem = labor_input_->value();
    // The amount that does not belong to the mode is written as zero, so a record never carries
    // both profit and discount.
    rec.profit_tl = is_purchase() ? 0.0 : profit_input_->value();
    rec.discount_tl = is_purchase() ? discount_input_->value() : 0.0;
    rec.price = total_display_->value();
    return rec;
}

// The dialog keeps no pointer of its own; the link made in the constructor receives the scale.
void ManualProductDialog::set_scale(ScalePort* scale) {
    weight_scale_->set_scale(scale);
}
