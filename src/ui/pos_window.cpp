/*
 * Builds the counter page and keeps its layout, mode and keyboard focus in order. The constructor
 * creates the widgets first, then styles them for the current mode and gives them their first
 * sizes; later resizes run through the same sizing helpers. Barcode, coin, keypad and
 * manual-product input go to their own handlers, and changes of the cart model's rows or data
 * refresh the grand total. The transaction mode and the applied part sizes are shared state that
 * several helpers read, so they are stored before those helpers run. Button clicks, closed cell
 * editors and Escape in the cart lead the focus back to the barcode field, ready for the next
 * scan.
 */
#include "ui/pos_window.h"

#include "database/db_connection.h"

#include "domain/counter_layout.h"
#include "models/sale.h"
#include "models/sarrafiye_catalogue.h"
#include "services/devices/scale_port.h"
#include "ui/cart_delete_delegate.h"
#include "ui/checkout_party_bar.h"
#include "ui/custom_message_box.h"
#include "ui/manual_product_dialog.h"
#include "ui/wall_clock.h"

#include <QApplication>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The base sheet of the cart. _apply_part_sizes starts from it again whenever it changes the
// header padding.
const char CART_STYLE[] =
    "QTableView { font-size: 11px; } QHeaderView::section { font-size: 11px; }";

// The %1 is filled with the mode's colour by update_mode_styles; the inactive sheet below has no
// placeholder and is used as it stands.
const char MODE_ACTIVE_STYLE[] =
    "QPushButton { background-color: %1; color: white; font-weight: bold; font-size: 18px; "
    "border-radius: 5px; padding: 4px; }";
const char MODE_INACTIVE_STYLE[] =
    "QPushButton { background-color: #e0e0e0; color: #555; font-size: 16px; "
    "border-radius: 5px; padding: 4px; }";
const char CHECKOUT_STYLE[] =
    "QPushButton { background-color: %1; color: white; font-weight: bold; font-size: 16px; "
    "border-radius: 8px; }";

// The mode's colour appears on the active mode button, the checkout button and the total, so all
// three change together.
const char SALE_COLOR[] = "#D4AF37";
const char PURCHASE_COLOR[] = "#2196F3";

// Default way to enter a piece without a barcode. It blocks until the dialog closes and returns
// nullopt unless the dialog was accepted, so a caller must be ready for no record.
std::optional<ManualProductRecord> run_manual_dialog(QWidget* parent, const RatesRecord& rates,
                                                     TransactionMode mode, ScalePort* scale) {
    ManualProductDialog dialog(parent, rates, mode);
    // Has to come before exec(), which does not return until the user has finished with the
    // dialog.
    dialog.set_scale(scale);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.get_data();
}

} // namespace

// Puts the shop on the caller's session before delegating. The session is held by reference, so
// the change shows wherever that session is used, and the session must outlive the page.
POSWindow::POSWindow(Session& db_session, int current_shop_id, QWidget* parent)
    : POSWindow(db_session.set_shop_id(current_shop_id), parent) {}

// The order matters: build_ui creates the buttons, labels and layouts that the calls after it use
// without null checks.
POSWindow::POSWindow(Session& db_session, QWidget* parent)
    : QWidget(parent), db_session_(db_session) {
    // An empty runner selects the built-in dialog, so manual_runner_ is callable from the start.
    set_manual_product_runner(nullptr);
    build_ui();
    update_mode_styles();
    update_qty_display();
    // Gives the parts a definite size before the first resize event, which then picks the sizes
    // for the real height.
    _apply_part_sizes(counter_layout::part_sizes(counter_layout::COMPACT_BELOW_HEIGHT));
    // What the window must leave the page: the compact parts. The page shrinks to it on a
    // small screen and takes the normal sizes again once it is tall enough.
    setMinimumSize(counter_layout::PAGE_MINIMUM_WIDTH, counter_layout::PAGE_MINIMUM_HEIGHT);
    barcode_input_->setFocus();
}

// Applies one set of sizes to the parts that depend on the page height. It needs the widgets from
// build_ui.
void POSWindow::_apply_part_sizes(const counter_layout::PartSizes& sizes) {
    // Resize events come in quick succession while the set often stays the same, and setting style
    // sheets and minimum sizes again would cost a new layout each time. Before the first call
    // nothing is stored, so that call goes through.
    if (part_sizes_ == sizes) return;
    part_sizes_ = sizes;
    btn_sale_mode_->setFixedHeight(sizes.mode_button_height);
    btn_purchase_mode_->setFixedHeight(sizes.mode_button_height);
    const int m = sizes.card_margin;
    barcode_card_layout_->setContentsMargins(m, m, m, m);
    for (QPushButton* b : coin_buttons_)
        b->setMinimumSize(sizes.coin_min, sizes.coin_min);
    for (QPushButton* b : keypad_buttons_)
        b->setMinimumSize(sizes.keypad_min, sizes.keypad_min);
    keypad_grid_->setSpacing(sizes.keypad_spacing);
    btn_manual_->setMinimumHeight(sizes.manual_min_height);
    // Built anew from the base sheet, so paddings from earlier calls do not pile up.
    QString sheet = QString::fromLatin1(CART_STYLE);
    // Zero leaves the header padding to the theme; a value of 3, for example, appends a rule with
    // "padding: 3px".
    if (sizes.cart_header_padding > 0)
        sheet += QStringLiteral(" QHeaderView::section { padding: %1px; }")
                     .arg(sizes.cart_header_padding);
    cart_table_->setStyleSheet(sheet);
    // Zero stands for the theme's own row height, which build_cart_table saved before anything
    // here could change it.
    if (sizes.cart_row_height > 0)
        cart_table_->verticalHeader()->setDefaultSectionSize(sizes.cart_row_height);
    else
        cart_table_->verticalHeader()->setDefaultSectionSize(default_cart_row_height_);
}

// Sets the cart's minimum height from what the page can spare. It runs on a page resize and,
// queued, after the cart itself was resized.
void POSWindow::_fit_cart_rows() {
    if (!part_sizes_) return;
    // Measured, since the theme decides the header's and the lines' heights. Four whole lines
    // when the page has room for them: the keypad above, whose stretch is larger, would take
    // the height otherwise. Never more than the page leaves, so a smaller page still fits.
    constexpr int ROWS = 4;
    // Header, frame and any scroll bar: what the table has around its lines once laid out.
    const int chrome =
        cart_table_->viewport()->height() > 0
            ? cart_table_->height() - cart_table_->viewport()->height()
            : 2 * cart_table_->frameWidth() + cart_table_->horizontalHeader()->sizeHint().height();
    // With 40 px of chrome and 30 px rows this gives 40 + 4 * 30 = 160 px.
    const int rows_height = chrome + ROWS * cart_table_->verticalHeader()->defaultSectionSize();
    // The layout's minimum includes the cart's own, so that part is taken out again; otherwise the
    // result of an earlier call would count as space needed by the other parts.
    const int others = main_layout_->minimumSize().height() - cart_table_->minimumHeight();
    // Say the rows want 160 px, the page is 700 px high and the other parts need 580: 120 px are
    // left, so 120 is taken. If cart_min_height were 130, that floor would win.
    const int wanted =
        std::max(part_sizes_->cart_min_height, std::min(rows_height, height() - others));
    // A new minimum can resize the cart, and the event filter then queues this method again.
    // Skipping an equal value lets that cycle come to rest.
    if (cart_table_->minimumHeight() != wanted) cart_table_->setMinimumHeight(wanted);
}

// The common end of the page's actions. It does nothing while the page is hidden or a modal dialog
// is open, so a late or queued call cannot pull the keyboard away from the dialog.
void POSWindow::_focus_barcode() {
    if (!isVisible() || QApplication::activeModalWidget()) return;
    // When a closed dialog leaves no window of the program active (no window manager hands
    // the keyboard back), the counter's window takes it again.
    const QWidget* active = QApplication::activeWindow();
    // Another visible window of the program that is active keeps its activation; the field then
    // becomes the focus widget of its own window without raising it.
    if (!active || !active->isVisible()) window()->activateWindow();
    barcode_input_->setFocus(Qt::OtherFocusReason);
}

// Covers the return from another page as well as the first showing, so a scan can follow without a
// click.
void POSWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    _focus_barcode();
}

// Watches the cart table. Resize events are observed and passed on, while Escape is consumed.
bool POSWindow::eventFilter(QObject* watched, QEvent* event) {
    // The cart's header and frame are known once it has laid itself out, after this event.
    if (watched == cart_table_ && event->type() == QEvent::Resize)
        QMetaObject::invokeMethod(this, &POSWindow::_fit_cart_rows, Qt::QueuedConnection);
    // Escape leads back from the cart, reached with Tab, to the barcode field.
    if (watched == cart_table_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        _focus_barcode();
        // Returning true keeps the table from handling the same key after the focus has moved.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Replaces the rates and their time of arrival together, and gives the cart model the same moment,
// so page and model agree on how old the rates are.
void POSWindow::update_rates(const RatesRecord& rates) {
    current_rates_ = rates;
    rates_received_at_ = wall_clock::now();
    cart_model_->set_rates_received_at(rates_received_at_);
}

// Lets the dialog be replaced by another source of records, for instance one that answers without
// showing a window. Passing an empty function restores the default.
void POSWindow::set_manual_product_runner(ManualProductRunner runner) {
    if (runner) {
        manual_runner_ = std::move(runner);
        return;
    }
    // Captures the page rather than the scale, so scale_ is read at each call and a scale set
    // after construction is used too.
    manual_runner_ = [this](QWidget* parent, const RatesRecord& rates, TransactionMode mode) {
        return run_manual_dialog(parent, rates, mode, scale_);
    };
}

// Adds the rows from top to bottom. The loop over the buttons must stay at the end, since it finds
// just those that exist by then; a button created later needs the same two settings of its own.
void POSWindow::build_ui() {
    main_layout_ = new QVBoxLayout(this);
    main_layout_->setSpacing(10);
    main_layout_->setContentsMargins(10, 10, 10, 10);

    main_layout_->addWidget(build_mode_bar());
    main_layout_->addWidget(build_barcode_card());

    auto* middle = new QHBoxLayout();
    middle->setContentsMargins(0, 0, 0, 0);
    middle->addWidget(build_coin_panel(), 2);
    middle->addWidget(build_keypad_panel(), 1);
    middle->addStretch();
    main_layout_->addLayout(middle, 3);

    build_cart_table();
    main_layout_->addWidget(cart_table_, 2);

    btn_manual_ = new QPushButton(QStringLiteral("➕ BARKODSUZ ÜRÜN SATIŞI"), this);
    btn_manual_->setStyleSheet(
        QStringLiteral("QPushButton { background-color: #00897B; color: white; font-weight: bold; "
                       "font-size: 14px; border-radius: 8px; }"
                       "QPushButton:hover { background-color: #00695C; }"));
    connect(btn_manual_, &QPushButton::clicked, this, &POSWindow::add_manual_product);
    main_layout_->addWidget(btn_manual_);

    main_layout_->addWidget(build_bottom_card());

    // No button of the page keeps the focus; each hands it back to the barcode field once its
    // own work (and any message box it showed) is done.
    for (QPushButton* b : findChildren<QPushButton*>()) {
        b->setFocusPolicy(Qt::NoFocus);
        // Qt calls the slots of a signal in the order they were connected. This connection comes
        // after each button's own, so the focus moves once a blocking handler has returned.
        connect(b, &QPushButton::clicked, this, &POSWindow::_focus_barcode);
    }
}

// The two buttons are checkable but belong to no exclusive group. A click toggles the pressed
// button first, and set_mode then sets both checked states to match the mode.
QFrame* POSWindow::build_mode_bar() {
    auto* frame = new QFrame(this);
    frame->setStyleSheet(
        QStringLiteral("QFrame { background-color: #f0f0f0; border-radius: 5px; }"));
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(5, 5, 5, 5);

    btn_sale_mode_ = new QPushButton(QStringLiteral("SATIŞ YAP"), frame);
    btn_purchase_mode_ = new QPushButton(QStringLiteral("ALIŞ / BOZMA YAP"), frame);
    for (QPushButton* b : {btn_sale_mode_, btn_purchase_mode_}) {
        b->setCheckable(true);
        layout->addWidget(b);
    }
    btn_sale_mode_->setChecked(true);
    connect(btn_sale_mode_, &QPushButton::clicked, this,
            [this] { set_mode(TransactionMode::Sale); });
    connect(btn_purchase_mode_, &QPushButton::clicked, this,
            [this] { set_mode(TransactionMode::Purchase); });
    return frame;
}

QFrame* POSWindow::build_barcode_card() {
    auto* card = new QFrame(this);
    card->setProperty("class", QStringLiteral("Card"));
    auto* layout = new QHBoxLayout(card);
    // Kept because _apply_part_sizes changes this card's margins with the page height.
    barcode_card_layout_ = layout;
    auto* caption = new QLabel(QStringLiteral("Barkod:"), card);
    caption->setStyleSheet(QStringLiteral("background: transparent;"));
    layout->addWidget(caption);
    barcode_input_ = new QLineEdit(card);
    barcode_input_->setPlaceholderText(QStringLiteral("Barkod Okutunuz..."));
    barcode_input_->setStyleSheet(QStringLiteral("font-size: 14px;"));
    layout->addWidget(barcode_input_, 1);
    // Typing a code and pressing Enter takes the same path as a scanner that ends its input with
    // Enter.
    connect(barcode_input_, &QLineEdit::returnPressed, this, &POSWindow::handle_barcode_scan);
    build_scale_key();
    status_label_ = new QLabel(card);
    status_label_->setObjectName(QStringLiteral("CounterStatus"));
    status_label_->setStyleSheet(
        QStringLiteral("background: transparent; color: #B8860B; font-weight: bold;"));
    // A hidden widget takes no room in the layout, so the barcode field has the width until there
    // is a status to show.
    status_label_->hide();
    layout->addWidget(status_label_);
    build_party_bar(layout);
    return card;
}

// Makes one button per catalogue entry, so the panel follows the catalogue without a change here.
QFrame* POSWindow::build_coin_panel() {
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("CoinPanel"));
    panel->setStyleSheet(QStringLiteral("QFrame#CoinPanel { background-color: #FAFAF5; "
                                        "border: 1px solid #E0E0E0; border-radius: 5px; }"));
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(5, 5, 5, 5);
    grid->setSpacing(5);

    const QString style = QStringLiteral(
        "QPushButton { background-color: #FFF8E1; border: 1px solid #D4AF37; font-weight: bold; "
        "font-size: 11px; color: #333; border-radius: 5px; padding: 0px; }"
        "QPushButton:hover { background-color: #FFE082; }");
    const auto& catalogue = SARRAFIYE_CATALOGUE();
    for (int i = 0; i < catalogue.size(); ++i) {
        const QString name = catalogue[i].name;
        QString label = name;
        // Puts each word on its own line to keep the button narrow. The change is made on a copy,
        // because the cart is given the name with its spaces.
        label.replace(QLatin1Char(' '), QLatin1Char('\n'));
        auto* b = new QPushButton(label, panel);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(style);
        connect(b, &QPushButton::clicked, this, [this, name] { add_sarrafiye_to_cart(name); });
        // Six buttons to a row: entry 7 lands in row 1, column 1, counted from zero.
        grid->addWidget(b, i / 6, i % 6);
        coin_buttons_.append(b);
    }
    return panel;
}

QFrame* POSWindow::build_keypad_panel() {
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("KeypadPanel"));
    panel->setStyleSheet(QStringLiteral("QFrame#KeypadPanel { background-color: #f5f5f5; "
                                        "border: 1px solid #ddd; border-radius: 5px; }"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(5, 5, 5, 5);

    qty_display_ = new QLabel(panel);
    qty_display_->setAlignment(Qt::AlignCenter);
    qty_display_->setStyleSheet(
        QStringLiteral("QLabel { font-weight: bold; font-size: 16px; color: #333; "
                       "background-color: white; border: 1px solid #ccc; border-radius: 4px; }"));
    layout->addWidget(qty_display_);

    auto* grid = new QGridLayout();
    grid->setSpacing(5);
    layout->addLayout(grid);
    keypad_grid_ = grid;

    const QString digit_style = QStringLiteral(
        "QPushButton { background-color: white; border: 1px solid #bbb; font-weight: bold; "
        "font-size: 16px; color: black; border-radius: 6px; padding: 0px; }"
        "QPushButton:hover { background-color: #e0e0e0; }"
        "QPushButton:pressed { background-color: #d0d0d0; }");
    const QString clear_style =
        QStringLiteral("QPushButton { background-color: #EF5350; color: white; font-weight: bold; "
                       "font-size: 14px; border-radius: 6px; padding: 0px; border: none; }");
    const QString plus_style =
        QStringLiteral("QPushButton { background-color: #4CAF50; color: white; font-weight: bold; "
                       "font-size: 12px; border-radius: 6px; padding: 0px; border: none; }");

    // The order is the layout: with three keys to a row, "C" at index 9 starts row 3, followed by
    // "0" and "+1".
    const QStringList keys = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "C", "0", "+1"};
    for (int i = 0; i < keys.size(); ++i) {
        const QString key = keys[i];
        auto* b = new QPushButton(key, panel);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        if (key == QLatin1String("C")) {
            b->setStyleSheet(clear_style);
            connect(b, &QPushButton::clicked, this, &POSWindow::reset_qty);
        } else if (key == QLatin1String("+1")) {
            b->setStyleSheet(plus_style);
            connect(b, &QPushButton::clicked, this, &POSWindow::increment_qty);
        } else {
            b->setStyleSheet(digit_style);
            // The key is captured by value, since the loop's string is gone by the time of a
            // click.
            connect(b, &QPushButton::clicked, this, [this, key] { numpad_click(key); });
        }
        grid->addWidget(b, i / 3, i % 3);
        keypad_buttons_.append(b);
    }
    return panel;
}

void POSWindow::build_cart_table() {
    // The model receives a function instead of a rate record, so it can ask the page for a rate
    // whenever it needs one.
    cart_model_ = new CartModel([this](const QString& key) { return get_rate(key); }, this);
    for (auto signal : {&CartModel::rowsInserted, &CartModel::rowsRemoved})
        connect(cart_model_, signal, this, &POSWindow::update_grand_totals);
    // Together with the inserted, removed and reset signals this covers edits in place, so code
    // that changes the cart through the model need not refresh the total itself.
    connect(cart_model_, &CartModel::dataChanged, this, &POSWindow::update_grand_totals);
    connect(cart_model_, &CartModel::modelReset, this, &POSWindow::update_grand_totals);
    // Told after the edit has ended: a box shown while the cell's editor commits would take
    // its focus and make it commit again.
    connect(
        cart_model_, &CartModel::entry_refused, this,
        [this](const QString& message) {
            CustomMessageBox::show_warning(this, QStringLiteral("Uyarı"), message);
        },
        Qt::QueuedConnection);
    // Queued: a refused cell edit comes from inside the view's editor.
    connect(cart_model_, &CartModel::edit_refused, this, &POSWindow::_on_cart_edit_refused,
            Qt::QueuedConnection);

    cart_table_ = new QTableView(this);
    cart_table_->setModel(cart_model_);
    auto* delete_delegate = new CartDeleteDelegate(cart_table_);
    cart_table_->setItemDelegateForColumn(COL_DELETE, delete_delegate);
    connect(delete_delegate, &CartDeleteDelegate::delete_clicked, this,
            &POSWindow::remove_cart_item);
    // Connected after remove_cart_item, so the row is dealt with before the focus moves.
    connect(delete_delegate, &CartDeleteDelegate::delete_clicked, this, &POSWindow::_focus_barcode);
    // Connected after the view's own handler, which puts the focus back on the view.
    connect(cart_table_->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            &POSWindow::_focus_barcode);
    // Reached by Tab only: a click into the cart must not leave the focus where the next scan
    // would be typed into a cell.
    cart_table_->setFocusPolicy(Qt::TabFocus);
    cart_table_->installEventFilter(this);
    cart_table_->setStyleSheet(QString::fromLatin1(CART_STYLE));
    // Must be read before _apply_part_sizes first sets a row height; afterwards the theme's value
    // could no longer be read back here.
    default_cart_row_height_ = cart_table_->verticalHeader()->defaultSectionSize();
    QHeaderView* header = cart_table_->horizontalHeader();
    for (int c = 0; c < COLUMN_COUNT; ++c)
        header->setSectionResizeMode(c, c == COL_NAME ? QHeaderView::Stretch
                                                      : QHeaderView::ResizeToContents);
}

QFrame* POSWindow::build_bottom_card() {
    auto* card = new QFrame(this);
    card->setProperty("class", QStringLiteral("Card"));
    // Two rows, the second holding the buttons only when one row is too narrow for them.
    auto* rows = new QVBoxLayout(card);
    rows->setContentsMargins(5, 5, 5, 5);
    auto* layout = new QHBoxLayout;
    total_row_ = layout;
    button_row_ = new QHBoxLayout;
    // Pushes the buttons to the right edge when they are moved into this row, as the stretch after
    // the total does in the first row.
    button_row_->addStretch();
    rows->addLayout(layout);
    rows->addLayout(button_row_);

    // The fonts go into the style sheets too: the theme's size for every widget would
    // otherwise win over a font set in code.
    auto* caption = new QLabel(QStringLiteral("GENEL TOPLAM:"), card);
    total_caption_ = caption;
    caption->setFont(QFont(QStringLiteral("Arial"), 12, QFont::Bold));
    caption->setStyleSheet(QStringLiteral("font-family: Arial; font-size: 12pt; "
                                          "font-weight: bold; background: transparent;"));
    layout->addWidget(caption);

    total_label_ = new QLabel(QStringLiteral("0.00 TL"), card);
    total_label_->setFont(QFont(QStringLiteral("Arial"), 24, QFont::Bold));
    layout->addWidget(total_label_);
    layout->addStretch();

    btn_clear_ = new QPushButton(QStringLiteral("Sepeti Temizle"), card);
    btn_clear_->setStyleSheet(
        QStringLiteral("QPushButton { background-color: #EF5350; color: white; font-weight: bold; "
                       "font-size: 13px; border-radius: 8px; }"
                       "QPushButton:hover { background-color: #E53935; }"));
    connect(btn_clear_, &QPushButton::clicked, this, &POSWindow::on_clear_clicked);
    layout->addWidget(btn_clear_);

    // Created without a text, because update_mode_styles sets it to suit the mode.
    btn_checkout_ = new QPushButton(card);
    btn_checkout_->setObjectName(QStringLiteral("ActionBtn"));
    // The buttons take no focus, so the keyboard reaches the checkout by a key of its own (a
    // shortcut of the button itself would be replaced by every change of its text).
    auto* checkout_key = new QShortcut(QKeySequence(Qt::Key_F12), this);
    // Limits F12 to times when the focus is on this page or a widget inside it, so the key does
    // not start a checkout from another page of the same window.
    checkout_key->setContext(Qt::WidgetWithChildrenShortcut);
    // Going through click() makes the key behave like the mouse: a disabled button ignores it, and
    // the slots connected to clicked run, including the one that returns the focus.
    connect(checkout_key, &QShortcut::activated, btn_checkout_, &QPushButton::click);
    btn_checkout_->setToolTip(QStringLiteral("Kısayol: F12"));
    connect(btn_checkout_, &QPushButton::clicked, this, &POSWindow::process_checkout);
    layout->addWidget(btn_checkout_);
    layout->addWidget(build_receipt_button(card));
    return card;
}

// Switches between sale and purchase, or puts the buttons back when the switch is refused.
void POSWindow::set_mode(TransactionMode mode) {
    // A mode change empties the cart, which an unsettled or running checkout must not lose.
    if (mode != transaction_mode_ && (_refuse_while_busy() || _refuse_while_unsettled())) {
        const bool purchase = transaction_mode_ == TransactionMode::Purchase;
        // The click has already toggled the pressed button, so both are set back to the mode that
        // remains in force.
        btn_sale_mode_->setChecked(!purchase);
        btn_purchase_mode_->setChecked(purchase);
        return;
    }
    // Stored first, because update_mode_styles reads the member and not the argument.
    transaction_mode_ = mode;
    const bool purchase = mode == TransactionMode::Purchase;
    btn_sale_mode_->setChecked(!purchase);
    btn_purchase_mode_->setChecked(purchase);
    update_mode_styles();
    clear_cart();
    party_bar_->set_purchase(purchase);
    _focus_barcode();
}

void POSWindow::update_mode_styles() {
    const bool purchase = transaction_mode_ == TransactionMode::Purchase;
    const QString color = QString::fromLatin1(purchase ? PURCHASE_COLOR : SALE_COLOR);
    const QString active = QString::fromLatin1(MODE_ACTIVE_STYLE).arg(color);
    const QString inactive = QString::fromLatin1(MODE_INACTIVE_STYLE);
    btn_sale_mode_->setStyleSheet(purchase ? inactive : active);
    btn_purchase_mode_->setStyleSheet(purchase ? active : inactive);
    btn_checkout_->setText(purchase ? QStringLiteral("ALIŞI (BOZMAYI) TAMAMLA")
                                    : QStringLiteral("SATIŞI TAMAMLA"));
    btn_checkout_->setStyleSheet(QString::fromLatin1(CHECKOUT_STYLE).arg(color));
    total_label_->setStyleSheet(QStringLiteral("color: %1; font-family: Arial; font-size: 24pt; "
                                               "font-weight: bold; background: transparent;")
                                    .arg(color));
    // The checkout text differs in length between the modes, so the buttons may need the other row
    // now.
    _arrange_bottom_card();
}

// Chooses between one row and two by comparing the widgets' size hints with the width available.
void POSWindow::_arrange_bottom_card() {
    if (!total_row_) return;
    // The card's inner width: the page less its margins and the card's own margins.
    const int margin = main_layout_->contentsMargins().left();
    // The 10 is the card's left and right margin of 5 px each. A page 800 px wide with margins of
    // 10 leaves 800 - 20 - 10 = 770 px.
    const int available = width() - 2 * margin - 10;
    int needed = 0;
    for (QWidget* w : std::initializer_list<QWidget*>{total_caption_, total_label_, btn_clear_,
                                                      btn_checkout_, btn_receipt_})
        needed += w->sizeHint().width();
    // Five gaps: caption, total, stretch, clear, checkout, receipt.
    needed += 5 * std::max(6, total_row_->spacing());
    const bool two_rows = available < needed;
    QBoxLayout* target = two_rows ? button_row_ : total_row_;
    // The three buttons move as a group, so finding one in the target row means nothing has to
    // change. This spares a new layout on each resize.
    if (target->indexOf(btn_checkout_) >= 0) return;
    for (QPushButton* b : {btn_clear_, btn_checkout_, btn_receipt_}) {
        (two_rows ? total_row_ : button_row_)->removeWidget(b);
        // Adding appends behind the row's stretch, so the buttons keep their order and stay on the
        // right in either row.
        target->addWidget(b);
    }
}

// Part sizes, spacing and margins are set first, because the two helpers at the end calculate from
// them: _arrange_bottom_card reads the page margin, and _fit_cart_rows the minimum height of the
// whole layout.
void POSWindow::resizeEvent(QResizeEvent* event) {
    _apply_part_sizes(counter_layout::part_sizes(height()));
    const counter_layout::Spacing sp = counter_layout::page_spacing(height());
    main_layout_->setSpacing(sp.spacing);
    main_layout_->setContentsMargins(sp.margin, sp.margin, sp.margin, sp.margin);
    // The buttons' own style sheets give pixel sizes, which win over these fonts; the fonts
    // still matter for any button whose sheet leaves the size open.
    if (!keypad_buttons_.isEmpty()) {
        const QFont font(QStringLiteral("Arial"),
                         counter_layout::keypad_font_points(keypad_buttons_.first()->height()),
                         QFont::Bold);
        for (QPushButton* b : keypad_buttons_)
            b->setFont(font);
    }
    if (!coin_buttons_.isEmpty()) {
        const QFont font(QStringLiteral("Arial"),
                         counter_layout::coin_font_points(coin_buttons_.first()->height()),
                         QFont::Bold);
        for (QPushButton* b : coin_buttons_)
            b->setFont(font);
    }
    _arrange_bottom_card();
    _fit_cart_rows();
    QWidget::resizeEvent(event);
}
