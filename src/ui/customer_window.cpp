#include "ui/customer_window.h"

#include "database/db_connection.h"

#include "domain/amount_format.h"
#include "ui/customer_history_model.h"
#include "ui/customer_list_model.h"
#include "ui/customer_worker.h"
#include "ui/flow_row.h"
#include "ui/page_refresh.h"
#include "ui/resource_path.h"

#include <QBoxLayout>
#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The theme gives every widget the page colour; inside the white panels labels and the
// details stay see-through.
const char PANEL_STYLE[] =
    "QFrame#%1 { background-color: white; border-radius: 8px; border: 1px solid #ddd; }"
    "QFrame#%1 QLabel, QWidget#customerDetails { background: transparent; }";

QString button_style(const QString& color, const QString& hover, const QString& text) {
    return QStringLiteral("QPushButton { background-color: %1; color: %3; font-weight: bold; "
                          "border: none; border-radius: 6px; padding: 10px 12px; }"
                          "QPushButton:hover { background-color: %2; }")
        .arg(color, hover, text);
}

// Icons come from the resource folders; a missing file shows none.
QIcon icon_file(const QString& relative) {
    const QString path = resource_files({relative}).value(0);
    return path.isEmpty() ? QIcon() : QIcon(path);
}

int run_dialog(QDialog& dialog) {
    return dialog.exec();
}

} // namespace

CustomerWindow::CustomerWindow(Session& db_session, int current_shop_id, QWidget* parent)
    : CustomerWindow(db_session.set_shop_id(current_shop_id), parent) {}

CustomerWindow::CustomerWindow(Session& db_session, QWidget* parent)
    : QWidget(parent), db_session_(db_session), dialog_runner_(run_dialog) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);
    layout->addWidget(_build_left_panel());
    layout->addWidget(_build_right_panel(), 1);
    PageRefresh::watch(this, {QStringLiteral("customers"), QStringLiteral("customer_transactions")},
                       [this] { load_customers(); });
}

CustomerWindow::~CustomerWindow() {
    // A loader still running ends on its own thread and deletes itself; it must not report
    // to a page that is gone, nor outlive the event loop. A list read ends quickly.
    for (const QPointer<CustomerLoaderWorker>& w : running_loaders_) {
        if (!w) continue;
        disconnect(w, nullptr, this, nullptr);
        w->retire();
        w->wait();
    }
}

void CustomerWindow::set_dialog_runner(DialogRunner runner) {
    dialog_runner_ = runner ? std::move(runner) : DialogRunner(run_dialog);
}

QFrame* CustomerWindow::_build_left_panel() {
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("customerListPanel"));
    panel->setFixedWidth(300);
    panel->setStyleSheet(QString::fromLatin1(PANEL_STYLE).arg(panel->objectName()));
    auto* layout = new QVBoxLayout(panel);

    auto* title = new QLabel(QStringLiteral("Müşteri Listesi / Cari"), panel);
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold; color: #444;"));
    layout->addWidget(title);

    search_input_ = new QLineEdit(panel);
    search_input_->setPlaceholderText(QStringLiteral("Ara (Ad veya Telefon)..."));
    search_input_->setStyleSheet(
        QStringLiteral("QLineEdit { padding: 8px; border: 1px solid #ddd; border-radius: 6px; }"));
    count_label_ = new QLabel(panel);
    count_label_->setTextFormat(Qt::PlainText);
    count_label_->setStyleSheet(QStringLiteral("color: #888; font-size: 12px;"));
    auto* search_row = new QHBoxLayout;
    search_row->addWidget(search_input_, 1);
    search_row->addWidget(count_label_);
    layout->addLayout(search_row);

    btn_new_ = new QPushButton(QStringLiteral("+ Yeni Müşteri"), panel);
    btn_new_->setCursor(Qt::PointingHandCursor);
    btn_new_->setStyleSheet(button_style(QStringLiteral("#28a745"), QStringLiteral("#218838"),
                                         QStringLiteral("white")));
    layout->addWidget(btn_new_);

    // Shown while the last load failed: the entries below are those of the load before.
    list_error_label_ = new QLabel(panel);
    list_error_label_->setWordWrap(true);
    list_error_label_->setTextFormat(Qt::PlainText);
    list_error_label_->setStyleSheet(QStringLiteral(
        "QLabel { color: #dc3545; font-weight: bold; font-size: 12px; background: transparent; }"));
    list_error_label_->hide();
    layout->addWidget(list_error_label_);

    customer_list_ = new QListView(panel);
    list_model_ = new CustomerListModel(customer_list_);
    connect(list_model_, &CustomerListModel::more_wanted, this, &CustomerWindow::_load_next_page);
    customer_list_->setModel(list_model_);
    customer_list_->setItemDelegate(new CustomerListDelegate(customer_list_));
    // All entries are two lines high: the view lays out any number without measuring each.
    customer_list_->setUniformItemSizes(true);
    customer_list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    customer_list_->setSelectionMode(QAbstractItemView::SingleSelection);
    customer_list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Entries take the list's width and elide what does not fit; a sideways scroll bar
    // in a 300-pixel panel would only hide the balances.
    customer_list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    customer_list_->setStyleSheet(
        QStringLiteral("QListView { background: transparent; border: none; }"));
    layout->addWidget(customer_list_, 1);

    connect(search_input_, &QLineEdit::textChanged, this, &CustomerWindow::load_customers);
    connect(btn_new_, &QPushButton::clicked, this, &CustomerWindow::add_new_customer);
    connect(customer_list_, &QListView::clicked, this, &CustomerWindow::on_customer_selected);
    // Enter on the entry the arrow keys reached selects it, for work without the mouse.
    connect(customer_list_, &QListView::activated, this, &CustomerWindow::on_customer_selected);
    return panel;
}

QFrame* CustomerWindow::_build_right_panel() {
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("customerDetailsPanel"));
    panel->setStyleSheet(QString::fromLatin1(PANEL_STYLE).arg(panel->objectName()));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(20, 20, 20, 20);

    empty_label_ = new QLabel(QStringLiteral("İşlem yapmak için soldan bir müşteri seçin."), panel);
    empty_label_->setAlignment(Qt::AlignCenter);
    empty_label_->setStyleSheet(QStringLiteral("color: #888; font-size: 16px;"));
    layout->addWidget(empty_label_);

    details_ = _build_details();
    details_->setParent(panel);
    details_->hide();
    layout->addWidget(details_);
    return panel;
}

QWidget* CustomerWindow::_build_details() {
    auto* details = new QWidget(this);
    details->setObjectName(QStringLiteral("customerDetails"));
    auto* layout = new QVBoxLayout(details);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(15);

    header_ = new QBoxLayout(QBoxLayout::LeftToRight);
    auto* header = header_;
    auto* who = new QVBoxLayout;
    name_label_ = new QLabel(details);
    name_label_->setStyleSheet(QStringLiteral("font-size: 24px; font-weight: bold; color: #333;"));
    // A long name wraps beside the balance box instead of widening the page.
    name_label_->setWordWrap(true);
    name_label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    phone_label_ = new QLabel(details);
    phone_label_->setStyleSheet(QStringLiteral("font-size: 14px; color: #666;"));
    who->addWidget(name_label_);
    who->addWidget(phone_label_);
    who->addStretch();
    header->addLayout(who, 1);

    auto* box = new QFrame(details);
    box->setObjectName(QStringLiteral("balanceBox"));
    box->setStyleSheet(QStringLiteral("QFrame#balanceBox { background-color: #f8f9fa; "
                                      "border-radius: 8px; border: 1px solid #e9ecef; }"));
    auto* box_layout = new QVBoxLayout(box);
    box_layout->setContentsMargins(10, 10, 10, 10);
    auto* caption = new QLabel(QStringLiteral("Güncel Bakiye"), box);
    caption->setAlignment(Qt::AlignRight);
    caption->setStyleSheet(QStringLiteral("color: #666; font-size: 12px;"));
    balance_label_ = new QLabel(box);
    balance_label_->setAlignment(Qt::AlignRight);
    box_layout->addWidget(caption);
    box_layout->addWidget(balance_label_);
    // The box sets no minimum width of the page: where it does not fit beside the name it
    // goes under it (_arrange_header).
    box->setMinimumWidth(1);
    header->addWidget(box);
    balance_box_ = box;
    layout->addLayout(header);
    details->installEventFilter(this);

    // The row wraps on a narrow page (a small screen) instead of setting its minimum width.
    auto* actions = new FlowRow(nullptr, 6);
    btn_debt_ = new QPushButton(icon_file(QStringLiteral("assets/minus.png")),
                                QStringLiteral("BORÇ EKLE (Satış)"), details);
    btn_debt_->setStyleSheet(button_style(QStringLiteral("#dc3545"), QStringLiteral("#c82333"),
                                          QStringLiteral("white")));
    btn_payment_ = new QPushButton(icon_file(QStringLiteral("assets/plus.png")),
                                   QStringLiteral("TAHSİLAT EKLE (Ödeme)"), details);
    btn_payment_->setStyleSheet(button_style(QStringLiteral("#28a745"), QStringLiteral("#218838"),
                                             QStringLiteral("white")));
    btn_edit_ = new QPushButton(QStringLiteral("Düzenle"), details);
    btn_edit_->setStyleSheet(
        button_style(QStringLiteral("#ffc107"), QStringLiteral("#e0a800"), QStringLiteral("#333")));
    btn_delete_ = new QPushButton(style()->standardIcon(QStyle::SP_TrashIcon), QString(), details);
    btn_delete_->setToolTip(QStringLiteral("Müşteriyi Sil"));
    btn_delete_->setStyleSheet(
        button_style(QStringLiteral("#eee"), QStringLiteral("#ddd"), QStringLiteral("#333")));
    for (QPushButton* b : {btn_debt_, btn_payment_, btn_edit_, btn_delete_})
        b->setCursor(Qt::PointingHandCursor);
    // Editing and deleting keep 20 pixels away from the two money buttons.
    auto* customer_actions = new QWidget(details);
    auto* customer_actions_layout = new QHBoxLayout(customer_actions);
    customer_actions_layout->setContentsMargins(20 - 6, 0, 0, 0);
    btn_edit_->setParent(customer_actions);
    btn_delete_->setParent(customer_actions);
    customer_actions_layout->addWidget(btn_edit_);
    customer_actions_layout->addWidget(btn_delete_);
    actions->addWidget(btn_debt_);
    actions->addWidget(btn_payment_);
    actions->addWidget(customer_actions);
    layout->addLayout(actions);

    auto* history_caption = new QLabel(QStringLiteral("Hareket Geçmişi"), details);
    history_caption->setStyleSheet(QStringLiteral("font-weight: bold; color: #555;"));
    layout->addWidget(history_caption);

    history_table_ = new QTableView(details);
    history_model_ = new CustomerHistoryModel(history_table_);
    history_table_->setModel(history_model_);
    history_table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    history_table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    history_table_->verticalHeader()->hide();
    // Fixed widths from the longest texts, so that a long history is not measured row by row.
    // Measured in bold, which the header cells use and which is the wider of the two.
    QFont bold = history_table_->font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    const auto width_of = [&](const char* text) {
        return fm.horizontalAdvance(QString::fromUtf8(text)) + 24;
    };
    QHeaderView* columns = history_table_->horizontalHeader();
    columns->setSectionResizeMode(QHeaderView::Fixed);
    columns->setSectionResizeMode(1, QHeaderView::Stretch);
    columns->resizeSection(0, width_of("00.00.0000 00:00"));
    columns->resizeSection(2, width_of("0,000,000.00"));
    columns->resizeSection(3, width_of("CEYREK_YENI"));
    columns->resizeSection(4, width_of("İşlem Tipi"));
    history_table_->horizontalHeader()->setStyleSheet(QStringLiteral(
        "QHeaderView::section { font-weight: bold; color: #555; background-color: #f8f9fa; "
        "border: none; border-bottom: 1px solid #ddd; padding: 6px; }"));
    layout->addWidget(history_table_, 1);
    _add_reversal_action();

    connect(btn_debt_, &QPushButton::clicked, this, &CustomerWindow::add_debt);
    connect(btn_payment_, &QPushButton::clicked, this, &CustomerWindow::add_payment);
    connect(btn_edit_, &QPushButton::clicked, this, &CustomerWindow::edit_customer);
    connect(btn_delete_, &QPushButton::clicked, this, &CustomerWindow::delete_customer);
    return details;
}

void CustomerWindow::load_customers() {
    PageRefresh::reloaded(this);
    const QString search = search_input_->text().trimmed().toLower();
    list_model_->set_loading();
    customer_list_->setEnabled(false);
    // The count of the last search would stand beside another text.
    count_label_->clear();
    // Loads still running go on; their results are ignored once this one has started.
    _ask(worker_, {++load_request_, db_session_.shop_id(), search, std::nullopt, false});
}

void CustomerWindow::_ask(QPointer<CustomerLoaderWorker>& lane,
                          const CustomerListRequest& request) {
    if (lane && lane->offer(request)) return;
    if (lane) lane->retire();
    auto* worker = new CustomerLoaderWorker(request);
    connect(worker, &CustomerLoaderWorker::finished, this, &CustomerWindow::_on_list_result);
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    running_loaders_.removeAll(nullptr);
    running_loaders_.append(worker);
    lane = worker;
    worker->start();
}

void CustomerWindow::_on_list_result(const CustomerListResult& r) {
    if (r.serial != load_request_) return;
    if (r.count) {
        count_label_->setText(r.total < 0 ? QString()
                                          : format_grouped(double(r.total), 0) +
                                                QStringLiteral(" müşteri"));
        emit count_shown(r.total);
        return;
    }
    if (!r.first_page) {
        _on_next_page(r.rows, r.more, r.error);
        return;
    }
    if (r.error.isEmpty()) shown_search_ = r.search;
    on_customers_loaded(r.rows, r.error, r.more);
    // The count follows the first page, which never waits for it.
    if (r.error.isEmpty())
        _ask(count_worker_, {load_request_, db_session_.shop_id(), r.search, std::nullopt, true});
}

void CustomerWindow::on_customers_loaded(const QVector<Customer>& data, const QString& error,
                                         bool more) {
    // A failed load (the server down, say) must not look like a shop without customers: the
    // last entries stay, under a red line with the error.
    if (error.isEmpty()) {
        last_customers_ = data;
        last_more_ = more;
        list_error_label_->hide();
        list_error_label_->clear();
    } else {
        _show_list_error(error);
    }
    list_model_->set_customers(last_customers_, last_more_);
    customer_list_->setEnabled(true);
    _restore_selection();
    emit customers_shown(list_model_->rowCount());
}

void CustomerWindow::_show_list_error(const QString& error) {
    list_error_label_->setText(QStringLiteral("⚠ Müşteri listesi yüklenemedi: ") + error);
    list_error_label_->show();
}

void CustomerWindow::_restore_selection() {
    // The customer worked on stays marked after a reload, as long as its row is loaded.
    if (!selected_customer_id_) return;
    const int row = list_model_->row_of(*selected_customer_id_);
    if (row >= 0) customer_list_->setCurrentIndex(list_model_->index(row));
}

void CustomerWindow::_load_next_page() {
    if (last_customers_.isEmpty()) {
        list_model_->fetch_failed();
        return;
    }
    const queries::CustomerListCursor after{last_customers_.last().full_name,
                                            last_customers_.last().id};
    // Under the same load number: a newer load replaces the rows this page would continue.
    _ask(worker_, {load_request_, db_session_.shop_id(), shown_search_, after, false});
}

void CustomerWindow::_on_next_page(const QVector<Customer>& data, bool more, const QString& error) {
    if (!error.isEmpty()) {
        _show_list_error(error);
        list_model_->fetch_failed();
        return;
    }
    list_error_label_->hide();
    list_error_label_->clear();
    last_customers_ += data;
    last_more_ = more;
    list_model_->append_customers(data, more);
    emit customers_shown(list_model_->rowCount());
}

void CustomerWindow::on_customer_selected(const QModelIndex& item) {
    const QVariant id = item.data(CustomerListModel::ID_ROLE);
    if (!id.isValid()) return; // the "Yükleniyor..." entry
    selected_customer_id_ = id.toLongLong();
    load_customer_details();
}

bool CustomerWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == details_ && event->type() == QEvent::Resize) _arrange_header();
    return QWidget::eventFilter(watched, event);
}

void CustomerWindow::_arrange_header() {
    // The balance box goes under the name where the two do not fit side by side (a small
    // screen), so that neither is cut off.
    const int name_width = name_label_->fontMetrics().horizontalAdvance(name_label_->text());
    const bool side_by_side =
        details_->width() >= name_width + header_->spacing() + balance_box_->sizeHint().width();
    const auto direction = side_by_side ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (header_->direction() != direction) header_->setDirection(direction);
}

void CustomerWindow::_show_empty_panel() {
    details_->hide();
    empty_label_->show();
}

int CustomerWindow::current_shop_id() const {
    return db_session_.shop_id();
}
