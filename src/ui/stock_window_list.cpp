// The stock list tab: pieces with a search and a delete button, coin counts with a correction.
#include "ui/stock_window.h"

#include "database/scrap_queries.h"
#include "database/stock_queries.h"
#include "domain/amount_format.h"
#include "domain/stock_rules.h"
#include "models/console.h"
#include "ui/custom_message_box.h"
#include "ui/input_dialogs.h"
#include "ui/page_db.h"
#include "ui/page_refresh.h"
#include "ui/stock_button_delegate.h"
#include "ui/stock_models.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const char* const SUB_TABS_STYLE =
    "QTabWidget::pane { border: 1px solid #ccc; background: white; }"
    "QTabBar::tab { background: #f0f0f0; padding: 8px 20px; border-top-left-radius: 4px;"
    " border-top-right-radius: 4px; }"
    "QTabBar::tab:selected { background: white; font-weight: bold;"
    " border-bottom: 2px solid #D4AF37; }";

const char* const TABLE_STYLE =
    "QTableView { background-color: white; border: 1px solid #e0e0e0; gridline-color: #f0f0f0;"
    " font-size: 11px; }"
    "QTableView::item { padding: 5px; }"
    "QTableView::item:selected { background-color: #e3f2fd; color: black; }"
    "QHeaderView::section { background-color: #f8f9fa; color: #444; font-weight: bold;"
    " font-size: 11px; padding: 4px; border: none; border-bottom: 2px solid #D4AF37; }";

// Shared look and behaviour of the two stock tables; only the model and the row height differ. The
// caller sets the delegate that draws the row button, and the parent owns the table.
QTableView* make_table(QWidget* parent, QAbstractItemModel* model, int row_height) {
    auto* table = new QTableView(parent);
    table->setModel(model);
    table->setStyleSheet(QString::fromLatin1(TABLE_STYLE));
    table->verticalHeader()->setVisible(false);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Lowered so that the style's own minimum row height cannot stand above the row_height set
    // next.
    table->verticalHeader()->setMinimumSectionSize(1);
    table->verticalHeader()->setDefaultSectionSize(row_height);
    // The columns share the full width between them, so they cannot be dragged to another size.
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Cells open no editor. Stock changes go through the row buttons and the menu, which ask first
    // and then write to the database.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A click leaves the keyboard in the search field; Tab still reaches the rows, whose
    // button Enter or Space presses, so the list works without a mouse.
    table->setFocusPolicy(Qt::TabFocus);
    table->setAlternatingRowColors(true);
    return table;
}

} // namespace

// Puts the three sub-tabs above one error line and one refresh button, since load_stock_data feeds
// them all in a single read. It only builds the page; the rows come with the first load.
QWidget* StockWindow::build_list_tab() {
    auto* tab = new QWidget(this);
    auto* layout = new QVBoxLayout(tab);
    stock_sub_tabs_ = new QTabWidget(tab);
    stock_sub_tabs_->setStyleSheet(QString::fromLatin1(SUB_TABS_STYLE));
    stock_sub_tabs_->addTab(build_pieces_sub_tab(), QStringLiteral("İşçilikli Ürünler"));
    stock_sub_tabs_->addTab(build_sarrafiye_sub_tab(),
                            QStringLiteral("Sarrafiye / Ziynet Stokları"));
    stock_sub_tabs_->addTab(build_value_sub_tab(), QStringLiteral("Stok Değeri"));
    layout->addWidget(stock_sub_tabs_);

    // A failed load keeps the rows of the last good one; this line says they may be old.
    lbl_list_error_ = new QLabel(tab);
    lbl_list_error_->setWordWrap(true);
    // The line includes the database's error text, which plain text shows as it is, even where it
    // contains characters such as < or &.
    lbl_list_error_->setTextFormat(Qt::PlainText);
    lbl_list_error_->setStyleSheet(
        QStringLiteral("QLabel { color: #dc3545; font-weight: bold; font-size: 13px; }"));
    lbl_list_error_->hide();
    layout->addWidget(lbl_list_error_);

    btn_refresh_ = new QPushButton(QStringLiteral("Listeyi Yenile"), tab);
    btn_refresh_->setCursor(Qt::PointingHandCursor);
    btn_refresh_->setStyleSheet(QStringLiteral(
        "QPushButton { padding: 10px; background-color: #f0f0f0; border: 1px solid #ccc;"
        " border-radius: 4px; }"));
    connect(btn_refresh_, &QPushButton::clicked, this, &StockWindow::load_stock_data);
    layout->addWidget(btn_refresh_);
    return tab;
}

// Builds the table of single pieces with its search, row button and context menu. Button and menu
// both end in delete_product; the menu can also print the label.
QWidget* StockWindow::build_pieces_sub_tab() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(15, 15, 15, 15);
    txt_search_std_ = new QLineEdit(page);
    txt_search_std_->setPlaceholderText(QStringLiteral("🔍 Barkod veya İsim Ara..."));
    txt_search_std_->setStyleSheet(
        QStringLiteral("QLineEdit { border: 1px solid #ccc; border-radius: 4px; padding: 8px; }"));
    // How many pieces the search finds, beside it.
    auto* count = new QLabel(page);
    count->setObjectName(QStringLiteral("stockPieceCount"));
    count->setTextFormat(Qt::PlainText);
    count->setStyleSheet(QStringLiteral("QLabel { color: #666; font-size: 12px; }"));
    auto* search_row = new QHBoxLayout;
    search_row->addWidget(txt_search_std_, 1);
    search_row->addWidget(count);
    layout->addLayout(search_row);

    pieces_model_ = new StockPiecesModel(this);
    // The pieces of the last load are filtered in memory at each keystroke.
    connect(txt_search_std_, &QLineEdit::textChanged, this,
            [this](const QString& text) { pieces_model_->set_search(text); });
    // The label is also the context object, so the connection ends with it and the lambda never
    // writes to a deleted widget.
    connect(pieces_model_, &StockPiecesModel::matches_changed, count, [count](int rows) {
        count->setText(format_grouped(double(rows), 0) + QStringLiteral(" ürün"));
    });
    table_stock_ = make_table(page, pieces_model_, 45);
    // The button is 60 by 30 in rows of 45 pixels. Raise the row height above along with it if it
    // grows.
    pieces_delegate_ = new StockButtonDelegate(
        StockPiecesModel::COL_ACTION,
        {QSize(60, 30), QColor(QStringLiteral("#ffebee")), QColor(QStringLiteral("#c62828")),
         QColor(QStringLiteral("#ffcdd2")), 4, QColor(QStringLiteral("#ffcdd2")),
         QColor(QStringLiteral("#c62828"))},
        table_stock_);
    table_stock_->setItemDelegate(pieces_delegate_);
    connect(pieces_delegate_, &StockButtonDelegate::clicked, this, [this](int row) {
        // A row number past the end is ignored. The barcode is handed on rather than the row,
        // since it still names the same piece after the rows have moved.
        if (row < pieces_model_->rowCount()) delete_product(pieces_model_->product_at(row).barcode);
    });
    // A piece's label again, for a lost or damaged one: from its stored row.
    piece_menu_ = new QMenu(table_stock_);
    auto* print_action = piece_menu_->addAction(QStringLiteral("🖨️ Etiket Yazdır"));
    connect(print_action, &QAction::triggered, this, [this] {
        if (menu_piece_) print_piece_label(*menu_piece_);
    });
    auto* delete_action = piece_menu_->addAction(QStringLiteral("Sil"));
    connect(delete_action, &QAction::triggered, this, [this] {
        if (menu_piece_) delete_product(menu_piece_->barcode);
    });
    // Without this policy Qt does not send customContextMenuRequested, and the menu would never
    // open.
    table_stock_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(table_stock_, &QWidget::customContextMenuRequested, this,
            &StockWindow::on_stock_context_menu);
    layout->addWidget(table_stock_);
    return page;
}

// Builds the table of coin counts. Its row button opens the count correction, and there is no
// search and no context menu.
QWidget* StockWindow::build_sarrafiye_sub_tab() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(15, 15, 15, 15);
    sarrafiye_model_ = new SarrafiyeStockModel(this);
    table_sarrafiye_ = make_table(page, sarrafiye_model_, 50);
    sarrafiye_delegate_ = new StockButtonDelegate(
        SarrafiyeStockModel::COL_ACTION,
        {QSize(80, 35), QColor(QStringLiteral("#E3F2FD")), QColor(QStringLiteral("#1565C0")),
         QColor(QStringLiteral("#BBDEFB")), 6, QColor(QStringLiteral("#2196F3")),
         QColor(Qt::white)},
        table_sarrafiye_);
    table_sarrafiye_->setItemDelegate(sarrafiye_delegate_);
    connect(sarrafiye_delegate_, &StockButtonDelegate::clicked, this, [this](int row) {
        if (row >= sarrafiye_model_->rowCount()) return;
        // A copy, not a reference: update_sarrafiye_qty may end in load_stock_data, which clears
        // this model while the name is still in use.
        const stock_rules::CoinCount coin = sarrafiye_model_->coin_at(row);
        update_sarrafiye_qty(coin.name, coin.quantity);
    });
    layout->addWidget(table_sarrafiye_);
    return page;
}

// Reads the products and the scrap stock in one run, then fills the value tab, the pieces and the
// coins from that same read, so the three agree with each other.
void StockWindow::load_stock_data() {
    PageRefresh::reloaded(this);
    DbFailure failure;
    failure.handle = [this](const DatabaseError& e) {
        console_print(QStringLiteral("Stok Yükleme Hatası Main: ") + e.text());
        lbl_list_error_->setText(
            QStringLiteral("⚠ Stok listesi yüklenemedi, gösterilen satırlar son başarılı "
                           "yüklemeden: ") +
            e.text());
        lbl_list_error_->show();
    };
    // Declared outside the lambda and assigned in it, not appended to. A retry after a lost
    // connection therefore starts over and leaves no row twice.
    QVector<Product> products;
    scrap_queries::ScrapStock scrap;
    const bool loaded = run_db(
        this, db_session_,
        QStringLiteral("Connection lost in load_stock_data (attempt {attempt}), retrying..."),
        [&] {
            products = queries::stock_list_of_shop(db_session_);
            scrap = scrap_queries::scrap_stock(db_session_);
        },
        failure);
    // The tables change only after a whole read: a failed one leaves the last rows shown.
    if (!loaded) return;
    // Takes away the warning of an earlier failed load, as the rows are current again.
    lbl_list_error_->hide();
    lbl_list_error_->clear();
    // The holdings are worked out from the whole product list, before it is split into pieces and
    // coins. update_stock_value comes after, so that it sees the new holdings.
    holdings_ = stock_value::holdings_of(products, scrap.has_grams);
    update_stock_value();
    QVector<Product> pieces;
    pieces.reserve(products.size());
    // Only products that piece_matches accepts without a search text go to the pieces table. The
    // coin rows are taken from the full list further down.
    for (const Product& p : products)
        if (stock_rules::piece_matches(p, {})) pieces.push_back(p);
    pieces_model_->set_pieces(std::move(pieces));
    // Rows are appended one by one below, so without the clear each reload would add all the coins
    // again.
    sarrafiye_model_->clear();
    for (const stock_rules::CoinCount& coin : stock_rules::coin_rows(products))
        _add_sarrafiye_row(coin.name, coin.quantity);
}

// Finds the piece under the pointer, remembers it and opens the menu. With no row there and no
// current row, as in an empty table, nothing opens.
void StockWindow::on_stock_context_menu(const QPoint& pos) {
    QModelIndex index = table_stock_->indexAt(pos);
    // From the keyboard's menu key the point may be off the rows: the current row then.
    if (!index.isValid()) index = table_stock_->currentIndex();
    if (!index.isValid()) return;
    // The piece itself, not its row: a reload while the menu is open may move the rows.
    menu_piece_ = pieces_model_->product_at(index.row());
    // The point is in the viewport's coordinates, not the table's, so the viewport has to map it
    // or the menu would be off by the header's height. popup returns at once; the choice arrives
    // later through the actions' signals.
    piece_menu_->popup(table_stock_->viewport()->mapToGlobal(pos));
}

void StockWindow::_add_sarrafiye_row(const QString& name, int qty) {
    sarrafiye_model_->append_row(name, qty);
}

// Asks, deletes by barcode, then reports and reloads. A closed question box gives an empty answer,
// which differs from "Evet" and so deletes nothing.
void StockWindow::delete_product(const QString& barcode) {
    const std::optional<QString> answer = CustomMessageBox::show_question(
        this, QStringLiteral("Onay"),
        QStringLiteral("%1 barkodlu ürünü silmek istiyor musunuz?").arg(barcode));
    if (answer != QStringLiteral("Evet")) return;
    bool deleted = false;
    DbFailure failure;
    failure.prefix = QStringLiteral("Silme başarısız: ");
    failure.warning = true;
    if (!run_db(
            this, db_session_, {},
            [&] { deleted = queries::delete_product_by_barcode(db_session_, barcode); }, failure))
        return;
    // Set from the query's own answer: a run without an error that deleted no piece shows no
    // success message.
    if (!deleted) return;
    CustomMessageBox::show_info(this, QStringLiteral("Başarılı"), QStringLiteral("Ürün silindi."));
    load_stock_data();
}

void StockWindow::update_sarrafiye_qty(const QString& name, int current_qty) {
    // The dialog starts at the present count and takes 0 to 10000 in steps of 1. The number
    // entered is the new count, not a difference: with 12 in stock, entering 15 sends 15, not 3.
    const std::optional<int> value =
        InputDialogs::get_int(this, QStringLiteral("%1 Stok Düzeltme").arg(name),
                              QStringLiteral("Yeni Adet:"), current_qty, 0, 10000, 1);
    // Tests for a cancelled dialog, not for zero. An entered 0 is a value and goes on to set the
    // count to none.
    if (!value) return;
    queries::CoinCorrection correction;
    DbFailure failure;
    failure.prefix = QStringLiteral("Güncelleme hatası: ");
    failure.warning = true;
    if (!run_db(
            this, db_session_, {},
            [&] { correction = queries::correct_coin_stock(db_session_, name, *value); }, failure))
        return;
    // A correction that changed nothing leaves the tables as they are and saves a reload.
    if (correction.changed) load_stock_data();
}
