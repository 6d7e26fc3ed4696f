// The "Stok Değeri" sub-tab: what the stock and the scrap gold are worth at the rates of the
// moment, and the refinery entry that takes scrap out.
#include "ui/stock_window.h"

#include "database/scrap_queries.h"
#include "domain/amount_format.h"
#include "domain/number_reading.h"
#include "ui/custom_message_box.h"
#include "ui/input_dialogs.h"
#include "ui/page_db.h"
#include "ui/stock_value_model.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The #valueCard selector keeps the border on the card itself. QLabel derives from QFrame, so a
// plain QFrame rule would also frame every heading and figure inside. The name must match the
// object name set in build_value_sub_tab().
const char* const CARD_STYLE = "QFrame#valueCard { background: #fffdf5; border: 1px solid #D4AF37;"
                               " border-radius: 6px; }";

// Adds one column to the row, a small heading above a large figure, and returns the figure's label
// so that the caller can keep it and update_stock_value() can overwrite the initial "-". The
// parent owns both labels; the row takes over the column's layout.
QLabel* card_figure(QWidget* parent, QHBoxLayout* row, const QString& title) {
    auto* box = new QVBoxLayout;
    auto* heading = new QLabel(title, parent);
    heading->setStyleSheet(QStringLiteral("QLabel { color: #666; font-size: 12px; }"));
    auto* figure = new QLabel(QStringLiteral("-"), parent);
    figure->setTextFormat(Qt::PlainText);
    figure->setStyleSheet(
        QStringLiteral("QLabel { color: #333; font-size: 20px; font-weight: bold; }"));
    box->addWidget(heading);
    box->addWidget(figure);
    // Equal stretch for each column, so the figures share the card's width evenly.
    row->addLayout(box, 1);
    return figure;
}

// The value is ignored when any is false, so a total to which nothing contributed reads "-" and
// can't be mistaken for a real amount of zero.
QString tl_or_dash(bool any, double value) {
    return any ? format_tl(value) : QStringLiteral("-");
}

} // namespace

QWidget* StockWindow::build_value_sub_tab() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(15, 15, 15, 15);

    auto* card = new QFrame(page);
    card->setObjectName(QStringLiteral("valueCard"));
    card->setStyleSheet(QString::fromLatin1(CARD_STYLE));
    auto* figures = new QHBoxLayout(card);
    figures->setContentsMargins(15, 10, 15, 10);
    lbl_value_has_ = card_figure(card, figures, QStringLiteral("Toplam Has (İşçilikli)"));
    lbl_value_buy_ = card_figure(card, figures, QStringLiteral("Stok Değeri (Alış)"));
    lbl_value_sell_ = card_figure(card, figures, QStringLiteral("Stok Değeri (Satış)"));
    layout->addWidget(card);

    lbl_value_note_ = new QLabel(page);
    lbl_value_note_->setTextFormat(Qt::PlainText);
    lbl_value_note_->setWordWrap(true);
    lbl_value_note_->setStyleSheet(QStringLiteral("QLabel { color: #b26a00; font-size: 12px; }"));
    lbl_value_note_->hide();
    layout->addWidget(lbl_value_note_);

    // A view doesn't take ownership of its model, so the window is made the parent and deletes it.
    value_model_ = new StockValueModel(this);
    table_value_ = new QTableView(page);
    table_value_->setModel(value_model_);
    table_value_->setStyleSheet(QStringLiteral(
        "QTableView { background-color: white; border: 1px solid #e0e0e0;"
        " gridline-color: #f0f0f0; font-size: 12px; }"
        "QHeaderView::section { background-color: #f8f9fa; color: #444; font-weight: bold;"
        " font-size: 11px; padding: 4px; border: none; border-bottom: 2px solid #D4AF37; }"));
    table_value_->verticalHeader()->setVisible(false);
    // The vertical header sets the row height even while hidden: 30 pixels a row.
    table_value_->verticalHeader()->setDefaultSectionSize(30);
    table_value_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table_value_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_value_->setAlternatingRowColors(true);
    // The table can be reached with the Tab key, but a click doesn't take the focus away from
    // another widget.
    table_value_->setFocusPolicy(Qt::TabFocus);
    layout->addWidget(table_value_, 1);

    auto* scrap_bar = new QFrame(page);
    // The QLabel rule is needed because the QFrame rule matches labels too and would draw a second
    // box around the scrap text.
    scrap_bar->setStyleSheet(
        QStringLiteral("QFrame { background: #f5f5f5; border: 1px solid #ddd; border-radius: 6px; }"
                       "QLabel { border: none; font-size: 13px; }"));
    auto* scrap_row = new QHBoxLayout(scrap_bar);
    scrap_row->setContentsMargins(12, 8, 12, 8);
    lbl_scrap_ = new QLabel(scrap_bar);
    lbl_scrap_->setTextFormat(Qt::PlainText);
    scrap_row->addWidget(lbl_scrap_, 1);
    btn_refinery_ = new QPushButton(QStringLiteral("Rafineriye Gönder"), scrap_bar);
    btn_refinery_->setCursor(Qt::PointingHandCursor);
    btn_refinery_->setStyleSheet(
        QStringLiteral("QPushButton { padding: 8px 16px; background-color: #D4AF37; color: white;"
                       " border: none; border-radius: 4px; font-weight: bold; }"));
    connect(btn_refinery_, &QPushButton::clicked, this, &StockWindow::send_to_refinery);
    scrap_row->addWidget(btn_refinery_);
    layout->addWidget(scrap_bar);
    // Has to come last: it writes to the labels, the model and the button created above.
    update_stock_value();
    return page;
}

// Values the holdings already in memory at the current rates and refreshes the whole sub-tab from
// that one result, so the cards, table and scrap line agree with each other. It runs no query
// itself.
void StockWindow::update_stock_value() {
    // Until the sub-tab is built there is nothing to refresh. This one check also stands for the
    // labels and the button, which are used below without checks of their own.
    if (!value_model_) return;
    const stock_value::Valuation v = stock_value::value_at(holdings_, current_rates_);
    value_model_->set_valuation(v);
    lbl_value_has_->setText(format_gr(v.has_grams) + QStringLiteral(" has"));
    lbl_value_buy_->setText(tl_or_dash(v.any_value, v.buy_tl));
    lbl_value_sell_->setText(tl_or_dash(v.any_value, v.sell_tl));
    // The note is for a partial total only. With nothing valued, the buy and sell cards already
    // show "-"; with everything valued, there is nothing to explain.
    const bool note = v.any_value && !v.complete;
    if (note)
        lbl_value_note_->setText(QStringLiteral("⚠ Kuru gelmeyen kalemler (\"-\") toplama "
                                                "katılmadı."));
    lbl_value_note_->setVisible(note);
    // Has grams only: a refinery entry knows no raw weight, so the raw sum says nothing once
    // scrap has gone out.
    lbl_scrap_->setText(QStringLiteral("♻ Hurda Stoku: %1 has · Değeri (HAS alış): %2")
                            .arg(format_gr(v.scrap_has_grams), v.scrap_buy_tl
                                                                   ? format_tl(*v.scrap_buy_tl)
                                                                   : QStringLiteral("-")));
    btn_refinery_->setVisible(db_session_.user_role() == QLatin1String("admin"));
}

// Asks for the grams, then for a note, and writes only after both prompts are answered, so leaving
// either one records nothing.
void StockWindow::send_to_refinery() {
    // The button's visibility dates from the last refresh, so the role is checked again at the
    // moment of the click.
    if (db_session_.user_role() != QLatin1String("admin")) return;
    const std::optional<QString> typed =
        InputDialogs::get_text(this, QStringLiteral("Rafineriye Gönder"),
                               QStringLiteral("Gönderilen has gram (stokta %1):")
                                   .arg(format_gr(holdings_.scrap_has_grams)));
    if (!typed) return;
    const NumberReading grams = read_measure(*typed, QStringLiteral("Has Gram"));
    // ok() is tested first, so the value is read only when there is one. Typing 0 or -2 gets the
    // "greater than zero" text; input that can't be read gets the reader's own error.
    if (!grams.ok() || *grams.value <= 0.0) {
        CustomMessageBox::show_warning(
            this, QStringLiteral("Uyarı"),
            grams.ok() ? QStringLiteral("Gönderilen has gram sıfırdan büyük olmalıdır.")
                       : grams.error);
        return;
    }
    const std::optional<QString> note = InputDialogs::get_text(
        this, QStringLiteral("Rafineriye Gönder"), QStringLiteral("Not (rafineri, fiş no):"));
    // Only a missing answer stops the entry; the note's content isn't checked here.
    if (!note) return;
    DbFailure failure;
    failure.prefix = QStringLiteral("Rafineri kaydı yapılamadı: ");
    failure.warning = true;
    if (!run_db(
            this, db_session_, {},
            [&] { scrap_queries::send_to_refinery(db_session_, *grams.value, *note); }, failure))
        return;
    CustomMessageBox::show_info(this, QStringLiteral("Başarılı"),
                                QStringLiteral("%1 has rafineriye gönderildi olarak kaydedildi.")
                                    .arg(format_gr(*grams.value)));
    // Nothing above changes holdings_, so without a reload the scrap line and the next prompt
    // would still show the amount from before the entry.
    load_stock_data();
}
