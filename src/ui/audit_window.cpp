/*
 * Shows the shop's audit entries in a filterable table and loads them page by page on worker
 * threads. A filter change goes through load_entries(), which asks for a first page; the button
 * and the scroll bar go through load_more(), which continues after the last row shown. Both end in
 * _start(), whose handler updates the model, the user list, the button and the status line. The
 * counter request_ ties them together: only the answer to the newest request is used, so a filter
 * may change while a load is running.
 */
#include "ui/audit_window.h"

#include "database/db_connection.h"
#include "models/audit_entry.h"
#include "ui/audit_log_model.h"
#include "ui/audit_worker.h"
#include "ui/page_refresh.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const char FILTER_BAR_STYLE[] = "QFrame#audit_filter { background-color: white; "
                                "border-radius: 8px; border: 1px solid #ddd; }"
                                "QFrame#audit_filter QLabel { background: transparent; "
                                "font-weight: bold; color: #555; }";

const char TABLE_STYLE[] =
    "QTableView { border: 1px solid #ddd; font-size: 11px; background-color: white; "
    "gridline-color: #f0f0f0; }"
    "QHeaderView::section { background-color: #f8f9fa; padding: 6px; border: none; "
    "border-bottom: 2px solid #D4AF37; font-weight: bold; color: #333; }";

const char MORE_BUTTON_STYLE[] =
    "QPushButton { background-color: #D4AF37; color: white; font-weight: bold; border: none; "
    "border-radius: 6px; padding: 8px 20px; }"
    "QPushButton:hover { background-color: #B8860B; }"
    "QPushButton:disabled { background-color: #ccc; }";

// The field is made without a parent; adding it to the filter bar's layout gives it one, and with
// it an owner.
QDateEdit* date_field(const QDate& date) {
    auto* field = new QDateEdit(date);
    field->setCalendarPopup(true);
    field->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    field->setStyleSheet(QStringLiteral("QDateEdit::drop-down { subcontrol-origin: padding; "
                                        "subcontrol-position: center right; width: 22px; "
                                        "border: none; background: transparent; }"));
    return field;
}

} // namespace

AuditWindow::AuditWindow(Session& session, QWidget* parent) : QDialog(parent), session_(session) {
    setWindowTitle(QStringLiteral("İşlem Geçmişi"));
    _build_ui();
    // The callback reads the filter widgets, so it is registered after they have been built.
    PageRefresh::watch(this, {QLatin1String(rows::table_of<AuditEntry>().name)},
                       [this] { load_entries(); });
}

AuditWindow::~AuditWindow() {
    // The workers have no parent, so they are not deleted with the window. Waiting here keeps one
    // from running on after it; entries whose worker has already deleted itself are null and
    // skipped.
    for (const QPointer<AuditWorker>& w : running_)
        if (w) w->wait();
}

void AuditWindow::_build_ui() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(15, 15, 15, 15);
    layout->setSpacing(10);

    auto* title = new QLabel(QStringLiteral("İşlem Geçmişi"), this);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; color: #B8860B;"));
    layout->addWidget(title);

    auto* bar = new QFrame(this);
    // FILTER_BAR_STYLE selects the frame by this name; with another name the bar loses its look.
    bar->setObjectName(QStringLiteral("audit_filter"));
    bar->setStyleSheet(QString::fromLatin1(FILTER_BAR_STYLE));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(8);
    user_filter_ = new QComboBox(bar);
    // The label is for display only; the filter takes the item's data, here an empty text.
    // _set_users() relies on this entry staying at index 0.
    user_filter_->addItem(QStringLiteral("Tümü"), QString());
    user_filter_->setMinimumWidth(160);
    kind_filter_ = new QComboBox(bar);
    kind_filter_->addItem(QStringLiteral("Tümü"), QString());
    // The raw kind travels as item data, so the filter does not depend on the Turkish label.
    for (const QString& kind : audit_kind::all())
        kind_filter_->addItem(audit_kind::label(kind), kind);
    kind_filter_->setMinimumWidth(180);
    const QDate today = QDate::currentDate();
    // addMonths() settles on the last valid day when the month is shorter: 31 March goes back to
    // 28 or 29 February.
    date_from_ = date_field(today.addMonths(-1));
    date_until_ = date_field(today);
    row->addWidget(new QLabel(QStringLiteral("Kullanıcı:"), bar));
    row->addWidget(user_filter_);
    row->addWidget(new QLabel(QStringLiteral("İşlem:"), bar));
    row->addWidget(kind_filter_);
    row->addWidget(new QLabel(QStringLiteral("Başlangıç:"), bar));
    row->addWidget(date_from_);
    row->addWidget(new QLabel(QStringLiteral("Bitiş:"), bar));
    row->addWidget(date_until_);
    row->addStretch(1);
    layout->addWidget(bar);

    model_ = new AuditLogModel(this);
    table_ = new QTableView(this);
    table_->setModel(model_);
    table_->setStyleSheet(QString::fromLatin1(TABLE_STYLE));
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setAlternatingRowColors(true);
    // Long before and after values stay on one line, which suits the fixed row height; the model's
    // tooltip gives the full text.
    table_->setWordWrap(false);
    table_->verticalHeader()->setVisible(false);
    table_->verticalHeader()->setDefaultSectionSize(26);
    QHeaderView* header = table_->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    table_->setColumnWidth(AuditLogModel::Time, 140);
    table_->setColumnWidth(AuditLogModel::User, 120);
    table_->setColumnWidth(AuditLogModel::Role, 70);
    table_->setColumnWidth(AuditLogModel::Kind, 150);
    table_->setColumnWidth(AuditLogModel::Subject, 190);
    table_->setColumnWidth(AuditLogModel::Before, 230);
    // The last column, After, takes the remaining width, which is why it gets none above.
    header->setStretchLastSection(true);
    layout->addWidget(table_, 1);

    auto* foot = new QHBoxLayout;
    status_label_ = new QLabel(this);
    status_label_->setStyleSheet(QStringLiteral("color: #555;"));
    more_button_ = new QPushButton(QStringLiteral("Daha fazla"), this);
    more_button_->setStyleSheet(QString::fromLatin1(MORE_BUTTON_STYLE));
    more_button_->setCursor(Qt::PointingHandCursor);
    more_button_->setEnabled(false);
    foot->addWidget(status_label_, 1);
    foot->addWidget(more_button_);
    layout->addLayout(foot);

    // Connected only after the lists and dates have been filled, because filling them would
    // otherwise start loads.
    connect(user_filter_, &QComboBox::currentIndexChanged, this, [this] { load_entries(); });
    connect(kind_filter_, &QComboBox::currentIndexChanged, this, [this] { load_entries(); });
    connect(date_from_, &QDateEdit::dateChanged, this, [this] { load_entries(); });
    connect(date_until_, &QDateEdit::dateChanged, this, [this] { load_entries(); });
    connect(more_button_, &QPushButton::clicked, this, &AuditWindow::load_more);
    // Scrolled to the end: the next page follows without a click.
    connect(table_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // The test for above zero matters when all rows fit: the maximum is then 0, and a value of
        // 0 would count as the end. Repeated signals at the end are harmless, since load_more()
        // returns while a load is running.
        if (value > 0 && value == table_->verticalScrollBar()->maximum()) load_more();
    });
    resize(1200, 700);
}

AuditFilter AuditWindow::current_filter() const {
    AuditFilter f;
    f.shop_id = session_.shop_id();
    f.user_login = user_filter_->currentData().toString();
    f.kind = kind_filter_->currentData().toString();
    // Whole days: from the start of the first to the end of the last.
    f.from = QDateTime(date_from_->date(), QTime(0, 0));
    // Midnight after the last day: an end date of 05.03 gives 06.03 00:00, so an entry at 23:59:59
    // on the 5th still lies before it.
    f.until = QDateTime(date_until_->date().addDays(1), QTime(0, 0));
    f.limit = PAGE_ROWS;
    return f;
}

void AuditWindow::load_entries() {
    PageRefresh::reloaded(this);
    _start(current_filter(), true);
}

void AuditWindow::load_more() {
    // While a load is running the last row has not moved on, so a second request would start from
    // the same cursor and append the same rows again.
    if (loading_ || !has_more_ || model_->rows().isEmpty()) return;
    AuditFilter f = current_filter();
    const AuditEntry& last = model_->rows().constLast();
    // The page continues from a row, not from a count, so rows written since the first page do not
    // shift it. The id tells apart entries that share a time.
    f.after = AuditFilter::Cursor{last.created_at, last.id};
    _start(f, false);
}

void AuditWindow::_start(const AuditFilter& filter, bool first_page) {
    // Each request takes the next number, and the handler keeps its own copy. If request 4 is
    // running when a filter change starts 5, the answer to 4 no longer matches and is dropped,
    // leaving loading_ and the busy cursor to 5.
    const quint64 request = ++request_;
    auto* w = new AuditWorker(filter);
    connect(w, &AuditWorker::finished, this,
            [this, request, first_page](const QVector<AuditEntry>& rows, const QStringList& users,
                                        const QString& error) {
                if (request != request_) return;
                loading_ = false;
                unsetCursor();
                if (first_page) {
                    model_->set_rows(rows);
                    if (error.isEmpty()) _set_users(users);
                } else {
                    model_->append_rows(rows);
                }
                // A full page only suggests that more follow. When the entries end exactly at a
                // page boundary, the next load brings none and clears the flag. _show_status()
                // reads both the flag and the model's row count, so it comes after them.
                has_more_ = error.isEmpty() && rows.size() == PAGE_ROWS;
                more_button_->setEnabled(has_more_);
                _show_status(error);
                emit page_loaded();
            });
    // QThread::finished marks the end of the thread and is separate from the worker's own finished
    // signal, which carries the rows; the object is deleted only after the thread has ended.
    connect(w, &QThread::finished, w, &QObject::deleteLater);
    // Workers that deleted themselves have left null pointers behind; clearing them keeps the list
    // from growing with each load.
    running_.removeAll(nullptr);
    running_.push_back(w);
    loading_ = true;
    more_button_->setEnabled(false);
    setCursor(Qt::BusyCursor);
    w->start();
}

void AuditWindow::_set_users(const QStringList& users) {
    // The choice is read before the items go, since removing the chosen one changes the current
    // index. With signals on, that change would start another load, whose answer would refill the
    // list again.
    const QString chosen = user_filter_->currentData().toString();
    // Refilling the list is no change of the filter.
    const QSignalBlocker blocker(user_filter_);
    while (user_filter_->count() > 1)
        user_filter_->removeItem(1);
    for (const QString& user : users)
        user_filter_->addItem(user, user);
    // A chosen user with no rows left in the shop stays chosen.
    if (!chosen.isEmpty() && !users.contains(chosen)) user_filter_->addItem(chosen, chosen);
    // The search is by item data and finds the chosen user, because a name missing from the new
    // list was added just above.
    user_filter_->setCurrentIndex(chosen.isEmpty() ? 0 : user_filter_->findData(chosen));
}

void AuditWindow::_show_status(const QString& error) {
    if (!error.isEmpty()) {
        status_label_->setStyleSheet(QStringLiteral("color: #dc3545; font-weight: bold;"));
        status_label_->setText(QStringLiteral("İşlem geçmişi okunamadı: ") + error);
        return;
    }
    status_label_->setStyleSheet(QStringLiteral("color: #555;"));
    // The count is the total in the table, not the size of the last page: 40 rows followed by 15
    // more read as 55.
    status_label_->setText(
        has_more_ ? QStringLiteral("%1 kayıt gösteriliyor; daha eskileri için \"Daha fazla\".")
                        .arg(model_->rowCount())
                  : QStringLiteral("%1 kayıt.").arg(model_->rowCount()));
}
