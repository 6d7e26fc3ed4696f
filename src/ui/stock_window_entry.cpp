// The new stock entry tab: the form, the price estimate and the save.
#include "ui/stock_window.h"

#include "database/database_error_text.h"
#include "database/db_connection.h"
#include "database/stock_queries.h"
#include "database/write_once.h"
#include "domain/entry_cost.h"
#include "domain/stock_entry_check.h"
#include "domain/stock_rules.h"
#include "models/console.h"
#include "ui/custom_message_box.h"
#include "ui/page_db.h"
#include "ui/scale_field_link.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Upper end of the read-only estimate field. QDoubleSpinBox clamps a value above its maximum
// without a word, so a lower limit here would show a wrong price instead of failing.
constexpr double MAX_ESTIMATE = 1e12;

// The border goes to the frame by object name, since QLabel is itself a QFrame and a plain QFrame
// selector would box each caption. The QDoubleSpinBox rules reach NumberSpinBox as well, because a
// type selector also matches subclasses.
const char* const FORM_STYLE =
    "QFrame#stock_form { background-color: white; border: 1px solid #e0e0e0; border-radius: 8px; }"
    "QLabel { color: #555; font-weight: bold; font-size: 13px; background: transparent;"
    " border: none; }"
    "QLineEdit, QComboBox, QDoubleSpinBox, QSpinBox { padding: 8px; border: 1px solid #ccc;"
    " border-radius: 4px; font-size: 14px; background-color: #f9f9f9; }"
    "QLineEdit:focus, QComboBox:focus, QDoubleSpinBox:focus, QSpinBox:focus {"
    " border: 1px solid #D4AF37; background-color: white; }";

const char* const PREVIEW_STYLE =
    "QFrame#stock_preview { background-color: #FAFAF5; border: 1px solid #D4AF37;"
    " border-radius: 8px; }"
    "QLabel { border: none; background: transparent; }";

// Builds one of the large buttons under the form. Both colours go into the sheet in a single arg
// call: %1 is the normal background, %2 the one under the mouse. The parent owns the button, and
// the caller connects it.
QPushButton* action_button(const QString& text, const char* colour, const char* hover,
                           QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setMinimumHeight(50);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: white;"
                                    " font-size: 15px; font-weight: bold; border-radius: 8px; }"
                                    "QPushButton:hover { background-color: %2; }")
                         .arg(QLatin1String(colour), QLatin1String(hover)));
    return b;
}

} // namespace

// Builds the tab in a fixed order: first both frames, which create the fields, then the
// connections, then one manual first run. The handlers read widgets of both frames, so connecting
// earlier could run them on pointers not yet set.
void StockWindow::init_new_stock_tab() {
    auto* tab = new QWidget(this);
    auto* outer = new QVBoxLayout(tab);
    outer->setContentsMargins(20, 20, 20, 20);
    outer->setSpacing(20);
    auto* frames = new QHBoxLayout();
    frames->setSpacing(20);
    // The two numbers are stretch factors: of 1000 free pixels the form gets about 650 and the
    // preview 350, as long as neither falls below its minimum width.
    frames->addWidget(build_form_frame(), 65);
    frames->addWidget(build_preview_frame(), 35);
    outer->addLayout(frames);

    auto* buttons = new QHBoxLayout();
    buttons->setContentsMargins(0, 10, 0, 0);
    buttons->setSpacing(15);
    btn_save_ = action_button(QStringLiteral("✅ ÜRÜNÜ KAYDET"), "#D4AF37", "#B5952F", tab);
    btn_print_ = action_button(QStringLiteral("🖨️ BARKOD BAS"), "#555", "#333", tab);
    buttons->addWidget(btn_save_);
    buttons->addWidget(btn_print_);
    outer->addLayout(buttons);
    tabs_->addTab(tab, QStringLiteral("Yeni Stok Girişi"));
    // The link is created in build_form_frame, so this has to stay below the call that builds the
    // frames.
    weight_scale_->set_scope(tab);

    // The barcode prefix depends on the category, so a change draws a new code and starts a new
    // entry key. The labour default depends on it too and is set in the second call.
    connect(cmb_category_, &QComboBox::currentTextChanged, this, [this] {
        generate_next_barcode();
        on_calc_fields_changed();
    });
    // Weight is part of both the price and the printed label, so both previews follow it. Labour
    // is not on the label, and its handler below only recalculates the price.
    connect(spin_weight_, &QDoubleSpinBox::valueChanged, this, [this] {
        calculate_preview();
        update_barcode_preview();
    });
    connect(spin_labor_, &QDoubleSpinBox::valueChanged, this, &StockWindow::calculate_preview);
    // When a text is refused the value behind it stays as it was, so valueChanged alone would not
    // report it. This signal lets calculate_preview show the error, and take it away again.
    for (NumberSpinBox* box : {spin_weight_, spin_labor_})
        connect(box, &NumberSpinBox::reading_changed, this, &StockWindow::calculate_preview);
    connect(cmb_purity_, &QComboBox::currentIndexChanged, this,
            &StockWindow::on_calc_fields_changed);
    connect(btn_save_, &QPushButton::clicked, this, &StockWindow::save_product);
    // Prints what the form shows at that moment, without a save and without reading the database.
    connect(btn_print_, &QPushButton::clicked, this, &StockWindow::print_current_barcode);

    // The combo boxes were filled before their signals were connected, so nothing has run yet.
    // These two calls draw the first code and key, set the first labour default and fill both
    // previews.
    generate_next_barcode();
    on_calc_fields_changed();
}

// Creates the input fields in a two-column grid, captions on odd rows and their fields on the even
// rows below. It connects nothing; init_new_stock_tab does that once the preview frame exists too.
QWidget* StockWindow::build_form_frame() {
    auto* frame = new QFrame(this);
    // Has to match the name in FORM_STYLE, or the frame loses its background and border.
    frame->setObjectName(QStringLiteral("stock_form"));
    frame->setStyleSheet(QString::fromLatin1(FORM_STYLE));
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(20, 20, 20, 20);
    grid->setSpacing(15);

    auto* title = new QLabel(QStringLiteral("📦 Ürün Bilgileri"), frame);
    title->setStyleSheet(QStringLiteral("font-size: 16px; color: #333; margin-bottom: 10px;"));
    grid->addWidget(title, 0, 0, 1, 2);

    grid->addWidget(new QLabel(QStringLiteral("Barkod:"), frame), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Kategori:"), frame), 1, 1);
    txt_barcode_ = new QLineEdit(frame);
    // The text comes from generate_next_barcode alone, so the code shown stays paired with the
    // entry key drawn along with it.
    txt_barcode_->setReadOnly(true);
    txt_barcode_->setPlaceholderText(QStringLiteral("Otomatik..."));
    txt_barcode_->setStyleSheet(QStringLiteral("background-color: #eee; color: #555;"));
    grid->addWidget(txt_barcode_, 2, 0);
    cmb_category_ = new QComboBox(frame);
    // Filling an empty combo box selects its first item, so a category is already there when the
    // first barcode is drawn.
    cmb_category_->addItems(stock_rules::STOCK_CATEGORIES());
    cmb_category_->setMinimumWidth(150);
    grid->addWidget(cmb_category_, 2, 1);

    grid->addWidget(new QLabel(QStringLiteral("Ürün Adı:"), frame), 3, 0);
    grid->addWidget(new QLabel(QStringLiteral("Maliyet (TL):"), frame), 3, 1);
    txt_name_ = new QLineEdit(frame);
    txt_name_->setPlaceholderText(QStringLiteral("Örn: 22 Ayar Burma Bilezik"));
    grid->addWidget(txt_name_, 4, 0);
    // Beside the name rather than on a row of its own, so the form fits a 600-pixel screen.
    txt_cost_ = new QLineEdit(frame);
    txt_cost_->setObjectName(QStringLiteral("stock_cost"));
    txt_cost_->setPlaceholderText(QStringLiteral("İsteğe bağlı"));
    grid->addWidget(txt_cost_, 4, 1);

    grid->addWidget(new QLabel(QStringLiteral("Ağırlık:"), frame), 5, 0);
    grid->addWidget(new QLabel(QStringLiteral("Ayar (Milyem):"), frame), 5, 1);
    spin_weight_ =
        new NumberSpinBox(NumberSpinBox::Kind::Measure, QStringLiteral("Ağırlık"), frame);
    spin_weight_->setRange(0.0, 10000.0);
    spin_weight_->setDecimals(2);
    spin_weight_->setSuffix(QStringLiteral(" gr"));
    spin_weight_->setValue(0.0);
    weight_scale_ = new ScaleFieldLink(spin_weight_, frame);
    // The grid gets one widget that holds the field, its hint and the scale row. Top alignment
    // keeps the field level with its neighbour when a hint makes one of the cells taller.
    grid->addWidget(weight_scale_->make_row(spin_weight_->make_cell_with_hint(frame), frame), 6, 0,
                    Qt::AlignTop);
    cmb_purity_ = new QComboBox(frame);
    // Each item carries its text and, as item data, the number. selected_purity reads the number
    // for the price and the save, while the labour default is looked up by the text.
    for (const stock_rules::PurityChoice& choice : stock_rules::PURITY_CHOICES())
        cmb_purity_->addItem(choice.text, choice.value);
    grid->addWidget(cmb_purity_, 6, 1);

    grid->addWidget(new QLabel(QStringLiteral("İşçilik (Milyem):"), frame), 7, 0);
    grid->addWidget(new QLabel(QStringLiteral("Stok Adedi:"), frame), 7, 1);
    spin_labor_ = new NumberSpinBox(NumberSpinBox::Kind::Measure, QStringLiteral("İşçilik"), frame);
    // Labour is a fraction from 0 to 1 in steps of 0.005, for example 0.050 to 0.055. It needs the
    // three decimals set below, as the default two would round such a step away.
    spin_labor_->setRange(0.0, 1.0);
    spin_labor_->setSingleStep(0.005);
    spin_labor_->setDecimals(3);
    spin_labor_->setSuffix(QStringLiteral(" Mil"));
    grid->addWidget(spin_labor_->make_cell_with_hint(frame), 8, 0, Qt::AlignTop);
    // The quantity is not connected to the estimate, which stays the price of one piece whatever
    // number stands here.
    spin_stock_ =
        new NumberSpinBox(NumberSpinBox::Kind::Measure, QStringLiteral("Stok Adedi"), frame);
    spin_stock_->setDecimals(0); // whole pieces: "1,5" is refused
    spin_stock_->setRange(0, 10000);
    spin_stock_->setValue(1);
    grid->addWidget(spin_stock_->make_cell_with_hint(frame), 8, 1, Qt::AlignTop);
    // Spare height goes below the fields, which keep their rows together.
    grid->setRowStretch(9, 1);
    return frame;
}

// Creates the output side: nothing here takes input. calculate_preview writes the explanation and
// the price, update_barcode_preview the label image, so these widgets must exist before either of
// them runs.
QWidget* StockWindow::build_preview_frame() {
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("stock_preview"));
    frame->setStyleSheet(QString::fromLatin1(PREVIEW_STYLE));
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(10);

    auto* heading = new QLabel(QStringLiteral("💰 Fiyat Simülasyonu"), frame);
    heading->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold; color: #333;"));
    layout->addWidget(heading);
    // This text stands only until the first calculate_preview at the end of init_new_stock_tab.
    lbl_calc_detail_ = new QLabel(QStringLiteral("Hesaplama bekleniyor..."), frame);
    lbl_calc_detail_->setStyleSheet(
        QStringLiteral("color: #666; font-size: 12px; font-style: italic;"));
    lbl_calc_detail_->setWordWrap(true);
    layout->addWidget(lbl_calc_detail_);
    layout->addStretch();

    auto* price_title = new QLabel(QStringLiteral("Tahmini Satış Fiyatı"), frame);
    price_title->setStyleSheet(QStringLiteral("font-size: 14px; color: #333;"));
    price_title->setAlignment(Qt::AlignCenter);
    layout->addWidget(price_title);
    // Amounts group thousands with "," and end in ".dd", whatever the system locale.
    spin_final_price_ = new NumberSpinBox(NumberSpinBox::Kind::Money,
                                          QStringLiteral("Tahmini Satış Fiyatı"), frame);
    // Read-only stops typing, not setValue from code. Without buttons and focus the spin box acts
    // as a label that still formats its amount as money.
    spin_final_price_->setReadOnly(true);
    spin_final_price_->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // Far above any real piece, so the estimate is never shown cut to a maximum.
    spin_final_price_->setRange(0.0, MAX_ESTIMATE);
    spin_final_price_->setDecimals(2);
    spin_final_price_->setSuffix(QStringLiteral(" TL"));
    spin_final_price_->setAlignment(Qt::AlignCenter);
    spin_final_price_->setFocusPolicy(Qt::NoFocus);
    // Not as wide as its maximum, which would hold the page wider than a small screen.
    spin_final_price_->setMinimumWidth(150);
    spin_final_price_->setStyleSheet(
        QStringLiteral("QDoubleSpinBox { font-size: 26px; font-weight: bold; color: #D4AF37;"
                       " background: transparent; border: none; }"));
    layout->addWidget(spin_final_price_);
    layout->addSpacing(20);

    auto* preview_title = new QLabel(QStringLiteral("Barkod Önizleme"), frame);
    preview_title->setStyleSheet(
        QStringLiteral("color: #777; font-weight: bold; font-size: 12px;"));
    preview_title->setAlignment(Qt::AlignCenter);
    layout->addWidget(preview_title);
    lbl_barcode_preview_ = new QLabel(frame);
    // update_barcode_preview scales the image to fit 210 by 90, which leaves at least 5 pixels to
    // the dashed border on each side. Change the two sizes together.
    lbl_barcode_preview_->setFixedSize(220, 100);
    lbl_barcode_preview_->setAlignment(Qt::AlignCenter);
    lbl_barcode_preview_->setStyleSheet(
        QStringLiteral("border: 1px dashed #ccc; background-color: white;"));
    layout->addWidget(lbl_barcode_preview_, 0, Qt::AlignHCenter);
    layout->addStretch();
    return frame;
}

// Starts a new entry: key, unsettled flag and barcode are renewed together, so the next save
// counts as another piece. It runs at start, on a category change, after a save and when the code
// turns out to be in use. Name, weight and cost stay as typed.
void StockWindow::generate_next_barcode() {
    entry_key_ = new_operation_key();
    entry_unsettled_ = false;
    const QString prefix = stock_rules::barcode_prefix(cmb_category_->currentText());
    QString code;
    DbFailure failure;
    // Without the database the code is drawn blind; the save refuses it should it be taken.
    failure.handle = [](const DatabaseError& e) {
        console_print(QStringLiteral("Barkod kontrolü yapılamadı: ") + e.text());
    };
    // The result is not checked, because a failed run leaves the code empty and the test below
    // covers that.
    run_db(
        this, db_session_, {}, [&] { code = queries::draw_stock_barcode(db_session_, prefix); },
        failure);
    // The upper bound is exclusive, so the number runs from 10000 to 99999 and has five digits. A
    // prefix ABC and the number 48213 would give ABC-48213.
    if (code.isEmpty())
        code = QStringLiteral("%1-%2").arg(prefix).arg(
            QRandomGenerator::global()->bounded(10000, 100000));
    // The field must hold the new code before the previews run, since the label image is drawn
    // from its text.
    txt_barcode_->setText(code);
    calculate_preview();
    update_barcode_preview();
}

// Sets the labour for the chosen category and purity, then refreshes both previews. The explicit
// calls are needed because setValue sends no signal when the labour stays the same, although the
// purity, and with it the price, may have changed.
void StockWindow::on_calc_fields_changed() {
    spin_labor_->setValue(stock_rules::default_labor(
        cmb_category_->currentText(), cmb_purity_->currentText(), spin_labor_->value()));
    calculate_preview();
    update_barcode_preview();
}

// With nothing selected the item data is invalid and this returns 0.0.
double StockWindow::selected_purity() const {
    return cmb_purity_->currentData().toDouble();
}

void StockWindow::calculate_preview() {
    // A refused text has no figure: an estimate from the value before it would mislead.
    for (const NumberSpinBox* box : {spin_weight_, spin_labor_}) {
        // Weight is looked at before labour, so with both refused the weight's message is the one
        // shown. The price goes to zero with it, so no old figure stands beside an error.
        if (box->error().isEmpty()) continue;
        lbl_calc_detail_->setText(box->error());
        spin_final_price_->setValue(0.0);
        return;
    }
    // Taken from current_rates_ at each call. New rates therefore show up only when this method
    // runs again.
    const double rate = stock_rules::preview_rate(current_rates_);
    const double weight = spin_weight_->value();
    const double purity = selected_purity();
    const double labor = spin_labor_->value();
    // Explanation and price get the same four figures, so the text describes the amount below it.
    lbl_calc_detail_->setText(stock_rules::preview_explanation(weight, purity, labor, rate));
    spin_final_price_->setValue(stock_rules::preview_price(weight, purity, labor, rate));
}

// Checks the number fields, then the cost, then the entry rules, and stops at the first refusal
// with one message. Nothing is written before all three pass, and a refusal leaves the form as
// typed.
void StockWindow::save_product() {
    // A refused text is never stored as the last good value behind it.
    for (const NumberSpinBox* box : {spin_weight_, spin_labor_, spin_stock_}) {
        if (box->error().isEmpty()) continue;
        CustomMessageBox::show_warning(this, QStringLiteral("Uyarı"), box->error());
        return;
    }
    const EntryCost cost = read_entry_cost(txt_cost_->text());
    if (!cost.ok()) {
        CustomMessageBox::show_warning(this, QStringLiteral("Uyarı"), cost.error);
        return;
    }
    const QString refusal =
        stock_entry_refusal(cmb_category_->currentText(), txt_name_->text(), spin_weight_->value());
    if (!refusal.isEmpty()) {
        CustomMessageBox::show_warning(this, QStringLiteral("Uyarı"), refusal);
        return;
    }
    DbFailure failure;
    failure.handle = [this](const DatabaseError& e) {
        console_print(QStringLiteral("Ürün kaydedilemedi: ") + e.text());
        CustomMessageBox::show_warning(this, QStringLiteral("Hata"), user_message(e));
        // Unknown: the next save with this key looks it up first, and fails as unknown until
        // that lookup answers.
        entry_unsettled_ = e.outcome_unknown();
        // A code taken meanwhile at another counter is replaced; anything else keeps the form.
        // A piece that may be stored under this code keeps it, and its key, too.
        if (e.native_code() == QLatin1String(queries::BARCODE_IN_USE) && !e.outcome_unknown())
            generate_next_barcode();
    };
    // The rule with its console line runs inside the keyed write.
    Product saved;
    // The piece is built inside the lambda and sent with entry_key_. Should the same entry be sent
    // again, the key is unchanged and marks it as the same write.
    const bool saved_ok = run_db(
        this, db_session_, {},
        [&] {
            Product p;
            p.shop_id = db_session_.shop_id();
            p.barcode = txt_barcode_->text();
            p.category = cmb_category_->currentText();
            // label_name uses the same rule on the same two fields, so a label printed from the
            // form carries the name that is stored.
            p.name = stock_rules::product_name_or_category(txt_name_->text(), p.category);
            p.weight_gr = spin_weight_->value();
            p.base_purity = selected_purity();
            p.labor_milyem = spin_labor_->value();
            // The field has no decimals and ends at 10000, so rounding only turns a whole double
            // such as 3.0 into the int 3.
            p.stock_quantity = qRound(spin_stock_->value());
            p.cost_price = cost.cost;
            queries::insert_stock_product_once(db_session_, entry_key_, p, entry_unsettled_);
            // Last in the lambda, so it is reached only when the insert has not thrown. The label
            // below is printed from this copy.
            saved = p;
        },
        failure);
    if (!saved_ok) return;
    entry_unsettled_ = false;
    // Asked while the form still shows the saved code; the label is the stored piece's, since
    // the form moves on to the next code right after. "Hayır" first: a stray Enter or a
    // closed box prints nothing.
    const std::optional<QString> answer = CustomMessageBox::show_question(
        this, QStringLiteral("Başarılı"),
        QStringLiteral("Ürün Kaydedildi\n%1 barkodlu ürünün etiketi yazdırılsın mı?")
            .arg(saved.barcode),
        {QStringLiteral("Hayır"), QStringLiteral("Evet")}, QStringLiteral("Hayır"));
    // The answer is empty when the box is closed without a choice, and an empty optional never
    // equals a text.
    if (answer == QStringLiteral("Evet")) print_piece_label(saved);
    // Runs whatever the answer was. Without a new key and code, another click on save would send
    // the stored piece's key again.
    generate_next_barcode();
    refresh_stock_list();
}
