// The widgets of the reports page: filter bar, tabs, cards and tables.
#include "ui/coin_tally_model.h"
#include "ui/flow_row.h"
#include "ui/report_charts.h"
#include "ui/report_export.h"
#include "ui/report_lines_model.h"
#include "ui/reports_window.h"

#include "domain/report_stock.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const char GOLD_BUTTON[] = "QPushButton { background-color: #D4AF37; color: white; "
                           "font-weight: bold; padding: 5px 15px; border-radius: 4px; }";
const char PLAIN_BUTTON[] = "QPushButton { background-color: #f0f0f0; color: #333; "
                            "font-weight: bold; padding: 5px 15px; border: 1px solid #ccc; "
                            "border-radius: 4px; }";
const char TABS_STYLE[] =
    "QTabWidget::pane { border: 1px solid #ccc; background: white; }"
    "QTabBar::tab { background: #f0f0f0; padding: 10px 20px; margin-right: 2px; "
    "border-top-left-radius: 4px; border-top-right-radius: 4px; }"
    "QTabBar::tab:selected { background: white; font-weight: bold; "
    "border-bottom: 2px solid #D4AF37; }";
const char TABLE_STYLE[] =
    "QTableView { border: 1px solid #ddd; font-size: 11px; background-color: white; }"
    "QHeaderView::section { background-color: white; color: #D4AF37; font-weight: bold; "
    "font-size: 12px; border: none; border-bottom: 2px solid #D4AF37; padding: 4px; }"
    "QTableView::item { border-bottom: 1px solid #f0f0f0; }";

// The theme gives every widget the page colour: in the white filter bar, labels and plain
// containers stay see-through. (".QWidget" leaves out subclasses such as the fields, which
// keep their own white.)
const char FILTER_BAR_STYLE[] = "QFrame#filter_frame { background-color: white; "
                                "border-radius: 8px; border: 1px solid #ddd; }"
                                "QFrame#filter_frame QLabel, QFrame#filter_frame .QWidget "
                                "{ background: transparent; }";

// Made without a parent; the layout that later takes the field gives it one.
QDateEdit* date_field(const QDate& date) {
    auto* field = new QDateEdit(date);
    field->setCalendarPopup(true);
    // The calendar button is a drop-down, which the theme leaves to the platform style: a
    // sunken box around the arrow. Drawn flat, like the combo box's.
    field->setStyleSheet(QStringLiteral("QDateEdit::drop-down { subcontrol-origin: padding; "
                                        "subcontrol-position: center right; width: 22px; "
                                        "border: none; background: transparent; }"));
    field->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return field;
}

// The style goes through fromLatin1, so the style constants above have to stay within Latin-1.
// Turkish letters outside it, such as "ş" or "ğ", would come out wrong.
QPushButton* button(const QString& text, const char* style) {
    auto* b = new QPushButton(text);
    b->setStyleSheet(QString::fromLatin1(style));
    return b;
}

// Holds a card grid. Its minimum width is that of a single column, so a narrow page can
// still shrink to the width at which the cards go into one column.
class CardHolder : public QWidget {
public:
    // The layout's own hint would add up the columns in use: four cards of 130 with a spacing of
    // 10 need 550, and the page could never get narrow enough for layout_cards to choose fewer
    // columns. Taking the widest card alone gives 130.
    QSize minimumSizeHint() const override {
        // The height is kept from the base class, so it still follows the rows the grid has at the
        // moment.
        QSize s = QWidget::minimumSizeHint();
        int column = 0;
        // Direct children only, which are the cards; the labels inside them are already part of
        // each card's hint. expandedTo takes the larger of a card's hint and its explicit minimum,
        // and with no cards the width is 0.
        for (const QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            column = std::max(column, w->minimumSizeHint().expandedTo(w->minimumSize()).width());
        s.setWidth(column);
        return s;
    }
};

// The holder takes the grid as its layout and the parent layout takes the holder, so the caller
// gets a pointer it does not have to delete. The grid is empty until place_cards fills it.
QGridLayout* card_grid(QVBoxLayout* parent, int spacing) {
    auto* holder = new CardHolder;
    auto* grid = new QGridLayout(holder);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(spacing);
    parent->addWidget(holder);
    return grid;
}

// A label and its field, kept on one line when the row wraps.
QWidget* labelled(const QString& label, QWidget* field) {
    // Has to be a plain QWidget: the filter bar's ".QWidget" rule matches that exact class and
    // would leave a subclass with the page colour.
    auto* pair = new QWidget;
    auto* row = new QHBoxLayout(pair);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(label));
    row->addWidget(field);
    return pair;
}

QLabel* heading(const QString& text) {
    auto* l = new QLabel(text);
    l->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14px; color: #333;"));
    return l;
}

} // namespace

// Builds the whole page from top to bottom, then connects it. The order matters at both ends: the
// exporter exists before the tabs that ask it for buttons, and the signals are connected only when
// the widgets they reach are there.
void ReportsWindow::build_filter_bar() {
    exporter_ = new ReportExport(this);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);

    auto* header = new QLabel(QStringLiteral("Velmora Raporlar & İstatistikler"));
    header->setStyleSheet(
        QStringLiteral("font-size: 20px; font-weight: bold; color: #D4AF37; margin-bottom: 5px;"));
    layout->addWidget(header);

    auto* bar = new QFrame;
    bar->setObjectName(QStringLiteral("filter_frame"));
    bar->setStyleSheet(QString::fromLatin1(FILTER_BAR_STYLE));
    auto* row = new FlowRow(bar, 8);
    row->setContentsMargins(15, 15, 15, 15);
    cmb_period_ = new QComboBox;
    // The first item added to an empty combo box becomes current and changes its text. The
    // connection to apply_filter is made further down, so this starts no report. The texts
    // themselves are passed to period_dates, so a changed wording has to be known there too.
    cmb_period_->addItems({QStringLiteral("Bugün"), QStringLiteral("Bu Hafta"),
                           QStringLiteral("Bu Ay"), QStringLiteral("Bu Yıl"),
                           QStringLiteral("Tümü")});
    // Taken from now() and not from QDate, so a clock set by a test also decides the first dates.
    const QDate today = now().date();
    date_start_ = date_field(today);
    date_end_ = date_field(today);
    btn_fetch_ = button(QStringLiteral("Raporu Getir"), GOLD_BUTTON);
    btn_refresh_ = button(QStringLiteral("Yenile"), PLAIN_BUTTON);
    btn_refresh_->setCursor(Qt::PointingHandCursor);
    row->addWidget(labelled(QStringLiteral("Dönem:"), cmb_period_));
    row->addWidget(labelled(QStringLiteral("Başlangıç:"), date_start_));
    row->addWidget(labelled(QStringLiteral("Bitiş:"), date_end_));
    row->addWidget(btn_fetch_);
    row->addWidget(btn_refresh_);
    layout->addWidget(bar);

    tabs_ = new QTabWidget;
    tabs_->setStyleSheet(QString::fromLatin1(TABS_STYLE));
    // load_data switches on the tab's index: 0 sales, 1 purchases, 2 stock, 3 charts. A tab
    // inserted or moved here needs the same change there.
    tabs_->addTab(build_lines_tab(true), QStringLiteral("Satış Raporları (Gelir)"));
    tabs_->addTab(build_lines_tab(false), QStringLiteral("Alış Raporları (Gider/Stok Giriş)"));
    tabs_->addTab(build_stock_tab(), QStringLiteral("Stok Raporları (Maden)"));
    tabs_->addTab(charts_ = new ReportCharts, QStringLiteral("Grafikler"));
    // The only stretch in the page's layout, so spare height goes to the tabs and not to the
    // filter bar.
    layout->addWidget(tabs_, 1);

    // Connected after the tabs were added, because the first addTab already emits currentChanged
    // and would load a report from a half-built page. The compare and reset buttons come from
    // build_stock_tab, so they too exist only now.
    connect(cmb_period_, &QComboBox::currentTextChanged, this, &ReportsWindow::apply_filter);
    connect(btn_fetch_, &QPushButton::clicked, this, &ReportsWindow::load_data);
    connect(btn_refresh_, &QPushButton::clicked, this, &ReportsWindow::load_data);
    // Switching tabs loads the newly opened one, so a tab's figures are read when it is shown and
    // not all at once.
    connect(tabs_, &QTabWidget::currentChanged, this, &ReportsWindow::load_data);
    connect(btn_compare_, &QPushButton::clicked, this, &ReportsWindow::run_stock_comparison);
    connect(btn_reset_, &QPushButton::clicked, this, &ReportsWindow::reset_stock_view);
}

// Serves both kinds of table: `summary` is the narrow coin tally, otherwise the table is the
// detail list. The view does not own the model; build_lines_tab gives its models the page as
// parent.
QTableView* ReportsWindow::make_table(QAbstractItemModel* model, bool summary) {
    auto* view = new QTableView;
    // Set before the header is configured: the column modes below name single sections, and a
    // header has none until its view has a model with columns.
    view->setModel(model);
    view->setStyleSheet(QString::fromLatin1(TABLE_STYLE));
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setFocusPolicy(Qt::NoFocus);
    view->setAlternatingRowColors(true);
    view->setWordWrap(false); // a narrow page elides cells instead of doubling the rows
    // Fixed row heights: a year of rows is never measured.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* h = view->horizontalHeader();
    if (summary) {
        // Column 0 takes the free width and column 1 only what its content needs.
        h->setSectionResizeMode(0, QHeaderView::Stretch);
        h->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    } else {
        // Dates, weights and amounts are never cut: they take their width, and the product's
        // name the rest (elided when the page is narrow).
        h->setSectionResizeMode(QHeaderView::ResizeToContents);
        // After the call for the whole header, which would otherwise overwrite the mode of this
        // column.
        h->setSectionResizeMode(2, QHeaderView::Stretch);
    }
    return view;
}

// Makes the sales or the purchase tab from one layout. `sales` picks the texts, the cards and the
// members that receive the widgets, so a change to the shared part shows on both tabs.
QWidget* ReportsWindow::build_lines_tab(bool sales) {
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    QGridLayout* grid = card_grid(layout, 10);
    // The cards have no parent yet and are not in the grid; the constructor's place_cards puts
    // them there and so hands them to the holder.
    QVector<QFrame*> cards;
    if (sales) {
        cards = {create_kpi_card(QStringLiteral("Toplam Ciro"), QStringLiteral("0.00 TL"),
                                 QStringLiteral("💰")),
                 create_kpi_card(QStringLiteral("Net Kâr (Ekstra)"), QStringLiteral("0.00 TL"),
                                 QStringLiteral("📈")),
                 create_kpi_card(QStringLiteral("Sarrafiye Satışı"), QStringLiteral("0.00 TL"),
                                 QStringLiteral("🥇")),
                 create_kpi_card(QStringLiteral("Satılan Adet"), QStringLiteral("0"),
                                 QStringLiteral("📦"))};
    } else {
        // Three figures and an empty frame as the fourth. The frame has no "kpi_value" label, so
        // it shows no figure, and it keeps these cards in the same cells as the four of the sales
        // tab.
        cards = {create_kpi_card(QStringLiteral("Toplam Ödeme (Gider)"), QStringLiteral("0.00 TL"),
                                 QStringLiteral("💸")),
                 create_kpi_card(QStringLiteral("Sarrafiye Alışı"), QStringLiteral("0.00 TL"),
                                 QStringLiteral("🥇")),
                 create_kpi_card(QStringLiteral("Alınan Adet"), QStringLiteral("0"),
                                 QStringLiteral("📦")),
                 new QFrame};
    }

    // Found later through lbl_grams_sales_ or lbl_grams_purchases_; apply_lines replaces the zeros
    // with the totals of the period.
    auto* grams = new QLabel(QStringLiteral("Toplam Gram: 0.00 gr · Has: 0.00 gr"));
    grams->setObjectName(QStringLiteral("gram_totals"));
    grams->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: bold; color: #555;"));
    layout->addWidget(grams);
    (sales ? lbl_grams_sales_ : lbl_grams_purchases_) = grams;

    auto* model = new ReportLinesModel(
        sales ? ReportLinesModel::Kind::Sales : ReportLinesModel::Kind::Purchase, this);
    // `sales` is captured by value because the model keeps the function long after this method has
    // returned. The page is the model's parent, so `this` lives at least as long as the model.
    model->set_fetcher([this, sales](const ReportPageKey& after, quint64 generation) {
        fetch_lines_page(sales, after, generation);
    });
    auto* tally = new CoinTallyModel(this);
    QTableView* detail = make_table(model, false);
    QTableView* summary = make_table(tally, true);

    auto* row = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* title_row = new QHBoxLayout;
    QLabel* details = heading(sales ? QStringLiteral("📝 Satış Detayları")
                                    : QStringLiteral("📝 Alış (Bozma) Detayları"));
    // 1 and not 0: Qt reads a minimum of 0 as none set and goes back to the width of the text.
    details->setMinimumWidth(1); // the button beside it must not widen a narrow page
    // The heading takes the spare width, which pushes the export button to the right edge.
    title_row->addWidget(details, 1);
    QPushButton* export_button =
        exporter_->make_button(sales ? ReportType::Sales : ReportType::Purchase);
    (sales ? btn_export_sales_ : btn_export_purchases_) = export_button;
    title_row->addWidget(export_button);
    left->addLayout(title_row);
    left->addWidget(detail);
    (sales ? btn_reprint_sales_ : btn_reprint_purchases_) = build_reprint_button(detail, model);
    left->addWidget(sales ? btn_reprint_sales_ : btn_reprint_purchases_, 0, Qt::AlignRight);
    // build_return_bar may give null, since the return button exists only for an admin; the column
    // then simply ends with the reprint button.
    if (QWidget* returns = build_return_bar(detail, model, sales)) left->addWidget(returns);
    auto* right = new QVBoxLayout;
    right->addWidget(heading(sales ? QStringLiteral("📊 Sarrafiye Dağılımı")
                                   : QStringLiteral("📊 Sarrafiye Alış Dağılımı")));
    right->addWidget(summary);
    // Stretch factors, not pixels: of 1000 px the details get about 700 and the coin tally about
    // 300, as far as the minimum widths of both sides allow.
    row->addLayout(left, 70);
    row->addLayout(right, 30);
    layout->addLayout(row, 1);

    // The members are filled last, from the local pointers. The constructor's place_cards and the
    // first report both use them, so each one must be set here for both sides.
    if (sales) {
        sales_grid_ = grid;
        sales_cards_ = cards;
        sales_model_ = model;
        sales_tally_ = tally;
        table_sales_ = detail;
        table_sales_summary_ = summary;
    } else {
        purchase_grid_ = grid;
        purchase_cards_ = cards;
        purchase_model_ = model;
        purchase_tally_ = tally;
        table_purchases_ = detail;
        table_purchase_summary_ = summary;
    }
    return tab;
}

// Holds the comparison row and the four stock cards. It adds no connections itself:
// build_filter_bar connects the compare and reset buttons after this returns.
QWidget* ReportsWindow::build_stock_tab() {
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    auto* title =
        new QLabel(QStringLiteral("🗓️ Dönemsel Stok Değişimleri (Milyem/Gram Bazlı)"));
    title->setStyleSheet(QStringLiteral("color: #666; font-weight: bold; margin-bottom: 10px;"));
    layout->addWidget(title);

    auto* compare = new QWidget;
    auto* row = new FlowRow(compare, 8);
    row->setContentsMargins(0, 0, 0, 10);
    const QDate today = now().date();
    // The comparison starts out as yesterday against today, which gives two different days without
    // touching the fields.
    stock_date_start_ = date_field(today.addDays(-1));
    stock_date_end_ = date_field(today);
    btn_compare_ = button(QStringLiteral("Kıyasla"), GOLD_BUTTON);
    btn_reset_ = button(QStringLiteral("Sıfırla"), PLAIN_BUTTON);
    row->addWidget(labelled(QStringLiteral("Karşılaştırma Başlangıç:"), stock_date_start_));
    row->addWidget(labelled(QStringLiteral("Bitiş:"), stock_date_end_));
    row->addWidget(btn_compare_);
    row->addWidget(btn_reset_);
    btn_export_stock_ = exporter_->make_button(ReportType::Stock);
    row->addWidget(btn_export_stock_);
    layout->addWidget(compare);

    stock_grid_ = card_grid(layout, 15);
    // One card per period, in the order of the keys in apply_stock: daily, weekly, monthly,
    // yearly. The titles are plain char literals with Turkish letters, hence fromUtf8 below.
    for (const char* t : {"Günlük Stok", "Haftalık Stok", "Aylık Stok", "Yıllık Stok"})
        stock_cards_.push_back(create_stock_card(QString::fromUtf8(t), report_stock::has_text(0.0),
                                                 QStringLiteral("%0.0")));
    // Takes the spare height under the cards, so they stay at the top of the tab.
    layout->addStretch();
    return tab;
}

// The object names do two jobs: the style applies through "kpi_card", and update_kpi_value finds
// the figure through "kpi_value". Renaming one means changing its user as well.
QFrame* ReportsWindow::create_kpi_card(const QString& title, const QString& value,
                                       const QString& icon) {
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("kpi_card"));
    // The theme gives every widget the page colour: the texts stay see-through on the card.
    card->setStyleSheet(QStringLiteral("QFrame#kpi_card { background-color: white; "
                                       "border-radius: 8px; border: 1px solid #eee; }"
                                       "QFrame#kpi_card QWidget { background: transparent; }"));
    // Also feeds CardHolder, which takes the larger of this and the card's own hint as the width
    // of a column.
    card->setMinimumWidth(130);
    auto* layout = new QVBoxLayout(card);
    auto* icon_label = new QLabel(icon);
    icon_label->setStyleSheet(QStringLiteral("font-size: 24px;"));
    auto* value_label = new QLabel(value);
    value_label->setObjectName(QStringLiteral("kpi_value"));
    value_label->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; color: #333;"));
    auto* title_label = new QLabel(title);
    title_label->setObjectName(QStringLiteral("kpi_title"));
    // Room above the line for the dots of a capital "Ö" or "İ", which reach past the
    // font's ascent and would be cut off ("Toplam Odeme").
    title_label->setStyleSheet(QStringLiteral("font-size: 12px; color: #888; padding-top: 3px;"));
    // Adding a label to the card's layout makes the card its parent, so the labels are deleted
    // with the card.
    for (QLabel* l : {icon_label, value_label, title_label}) {
        l->setAlignment(Qt::AlignCenter);
        layout->addWidget(l);
    }
    return card;
}

// A card without the label is left alone, as with the empty fourth frame of the purchase tab.
void ReportsWindow::update_kpi_value(QFrame* card, const QString& new_value) {
    if (auto* l = card->findChild<QLabel*>(QStringLiteral("kpi_value"))) l->setText(new_value);
}

// Lays out every part a stock card can show, even those that start empty. update_stock_card looks
// the parts up by object name and uses most of them without a null check, so the names here and
// there must stay the same.
QFrame* ReportsWindow::create_stock_card(const QString& title, const QString& value,
                                         const QString& subtext) {
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("stock_card"));
    card->setStyleSheet(QStringLiteral("QFrame#stock_card { background-color: white; "
                                       "border-radius: 10px; border: 1px solid #e0e0e0; "
                                       "padding: 10px; }"
                                       "QFrame#stock_card QWidget { background: transparent; }"));
    card->setMinimumWidth(150);
    auto* layout = new QVBoxLayout(card);
    layout->setSpacing(5);
    auto* title_label = new QLabel(title);
    title_label->setObjectName(QStringLiteral("stock_title"));
    title_label->setStyleSheet(QStringLiteral("color: #888; font-size: 13px; padding-top: 3px;"));
    auto* value_label = new QLabel(value);
    value_label->setObjectName(QStringLiteral("stock_value"));
    value_label->setStyleSheet(
        QStringLiteral("font-size: 22px; font-weight: bold; color: #D4AF37;"));
    auto* raw = new QLabel;
    raw->setObjectName(QStringLiteral("stock_raw"));
    raw->setStyleSheet(QStringLiteral("font-size: 13px; color: #777;"));
    // Hidden until there is a text, as is the comparison below; a hidden label takes no room in
    // the layout.
    raw->hide();
    auto* change = new QLabel(subtext);
    change->setObjectName(QStringLiteral("stock_change"));
    change->setStyleSheet(QStringLiteral("font-size: 12px; color: #555;"));
    auto* comparison = new QLabel;
    comparison->setObjectName(QStringLiteral("stock_comparison"));
    // update_stock_card joins the comparison lines with "<br>", which plain text would print as it
    // stands.
    comparison->setTextFormat(Qt::RichText);
    // Lets a long comparison break over several rows; unwrapped, its longest line would set the
    // least width of the card.
    comparison->setWordWrap(true);
    comparison->setStyleSheet(QStringLiteral("font-size: 12px; color: #444; margin-top: 4px;"));
    comparison->hide();
    for (QLabel* l : {title_label, value_label, raw, change, comparison}) {
        l->setAlignment(Qt::AlignCenter);
        layout->addWidget(l);
    }
    // The coin lines get a container of their own, so an update can empty it without touching the
    // labels above.
    auto* coins = new QWidget;
    coins->setObjectName(QStringLiteral("stock_coins"));
    auto* coin_layout = new QVBoxLayout(coins);
    coin_layout->setContentsMargins(0, 10, 0, 0);
    coin_layout->setSpacing(2);
    layout->addWidget(coins);
    // Keeps the content at the top when a neighbour with more coin lines makes the row taller.
    layout->addStretch();
    return card;
}

// Writes every part on each call, whatever the card showed before. A standard report passes no
// comparison lines, which hides the label a former comparison had filled. The card must come from
// create_stock_card.
void ReportsWindow::update_stock_card(QFrame* card, const QString& value, double percent_change,
                                      const QStringList& sarrafiye_lines, const QString& raw,
                                      const QStringList& comparison) {
    card->findChild<QLabel*>(QStringLiteral("stock_value"))->setText(value);
    auto* raw_label = card->findChild<QLabel*>(QStringLiteral("stock_raw"));
    raw_label->setText(raw);
    raw_label->setVisible(!raw.isEmpty());
    auto* comparison_label = card->findChild<QLabel*>(QStringLiteral("stock_comparison"));
    comparison_label->setText(comparison.join(QStringLiteral("<br>")));
    comparison_label->setVisible(!comparison.isEmpty());
    auto* change = card->findChild<QLabel*>(QStringLiteral("stock_change"));
    change->setText(report_stock::change_line(percent_change));
    // A new style sheet replaces the label's old one as a whole, so the font size is repeated here
    // along with the trend's colour.
    change->setStyleSheet(
        QStringLiteral("font-size: 12px; font-weight: bold; color: %1;")
            .arg(report_stock::trend_color(report_stock::trend_of(percent_change))));
    auto* coins = card->findChild<QWidget*>(QStringLiteral("stock_coins"));
    QLayout* coin_layout = coins->layout();
    // Always index 0, because the remaining items move up after each take; on an empty layout
    // takeAt gives null and the loop ends. The layout item does not own its label, so both are
    // deleted, and the label first, while the item can still name it.
    while (QLayoutItem* item = coin_layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const QString& line : sarrafiye_lines) {
        // Lines are made afresh each time because their number can differ from one report to the
        // next.
        auto* l = new QLabel(line);
        l->setObjectName(QStringLiteral("stock_coin_line"));
        // Set outright instead of left to Qt's detection, so markup in a line is rendered the same
        // way in every line.
        l->setTextFormat(Qt::RichText);
        l->setAlignment(Qt::AlignCenter);
        l->setStyleSheet(QStringLiteral("font-size: 12px; margin-top: 2px;"));
        coin_layout->addWidget(l);
    }
}

// Deals the cards out row by row: with four cards and 2 columns, index 2 lands in row 1, column 0,
// and with 4 columns all stay in row 0. `columns` must be at least 1, since it is the divisor.
void ReportsWindow::place_cards(QGridLayout* grid, const QVector<QFrame*>& cards, int columns) {
    // All cards leave the grid before any is placed, so none is added while it still holds its old
    // cell. Removing a widget neither deletes it nor changes its parent, and on the first call,
    // with nothing in the grid yet, it does nothing.
    for (QFrame* card : cards)
        grid->removeWidget(card);
    for (qsizetype i = 0; i < cards.size(); ++i)
        grid->addWidget(cards[i], int(i / columns), int(i % columns));
}

// Asks each grid in turn, as a card sits in at most one of them. indexOf gives a negative number
// for a card that is not there, and the search moves on.
QPoint ReportsWindow::card_cell(const QFrame* card) const {
    for (QGridLayout* grid : {sales_grid_, purchase_grid_, stock_grid_}) {
        const int at = grid->indexOf(card);
        if (at < 0) continue;
        int row = 0, column = 0, rows = 0, columns = 0;
        // The call also reports how many rows and columns the card spans; those two are not used.
        grid->getItemPosition(at, &row, &column, &rows, &columns);
        return {row, column};
    }
    return {-1, -1};
}

// Stock leaves the switch and reaches the return at the end, so the function has a value on every
// path.
QPushButton* ReportsWindow::export_button(ReportType type) const {
    switch (type) {
    case ReportType::Sales:
        return btn_export_sales_;
    case ReportType::Purchase:
        return btn_export_purchases_;
    case ReportType::Stock:
        break;
    }
    return btn_export_stock_;
}
