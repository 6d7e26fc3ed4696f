/*
 * Builds the search dialog and starts a loader thread when it opens and on each change of the
 * search text. load() numbers its requests, and only the answer with the latest number fills the
 * list. The button, a double click and Enter all end in choose(), which emits picked() and then
 * accepts; cancelling emits nothing. The event filter moves the current row while the focus stays
 * in the search field.
 */
#include "ui/customer_picker_dialog.h"

#include "ui/customer_list_model.h"
#include "ui/customer_worker.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

CustomerPickerDialog::CustomerPickerDialog(int shop_id, QWidget* parent)
    : QDialog(parent), shop_id_(shop_id) {
    setWindowTitle(QStringLiteral("Müşteri Seç"));
    setMinimumSize(380, 420);
    auto* layout = new QVBoxLayout(this);
    txt_search_ = new QLineEdit(this);
    txt_search_->setObjectName(QStringLiteral("CustomerSearch"));
    txt_search_->setPlaceholderText(QStringLiteral("🔍 Müşteri adı ya da telefon..."));
    txt_search_->installEventFilter(this);
    layout->addWidget(txt_search_);
    model_ = new CustomerListModel(this);
    list_ = new QListView(this);
    list_->setModel(model_);
    list_->setItemDelegate(new CustomerListDelegate(list_));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(list_, 1);
    lbl_status_ = new QLabel(this);
    lbl_status_->setWordWrap(true);
    lbl_status_->setStyleSheet(QStringLiteral("color: #dc3545;"));
    lbl_status_->hide();
    layout->addWidget(lbl_status_);

    auto* buttons = new QHBoxLayout;
    btn_none_ = new QPushButton(QStringLiteral("Müşterisiz"), this);
    auto* cancel = new QPushButton(QStringLiteral("İptal"), this);
    btn_choose_ = new QPushButton(QStringLiteral("Seç"), this);
    btn_choose_->setStyleSheet(
        QStringLiteral("QPushButton { background-color: #D4AF37; color: white; font-weight: bold; "
                       "border-radius: 6px; padding: 6px 16px; }"
                       "QPushButton:disabled { background-color: #cccccc; color: #777777; }"));
    // QDialog presses an auto-default button on Enter; here Enter in the search field must lead to
    // choose() alone.
    for (QPushButton* b : {btn_none_, cancel, btn_choose_})
        b->setAutoDefault(false);
    buttons->addWidget(btn_none_);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(btn_choose_);
    layout->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btn_none_, &QPushButton::clicked, this, [this] {
        // An empty optional is an answer in itself, unlike reject(), after which the receiver
        // hears nothing.
        emit picked(std::nullopt);
        accept();
    });
    connect(btn_choose_, &QPushButton::clicked, this, &CustomerPickerDialog::choose);
    connect(list_, &QListView::doubleClicked, this, &CustomerPickerDialog::choose);
    connect(txt_search_, &QLineEdit::textChanged, this, &CustomerPickerDialog::load);
    connect(txt_search_, &QLineEdit::returnPressed, this, &CustomerPickerDialog::choose);
    // The empty search fills the list before anything is typed.
    load();
}

bool CustomerPickerDialog::loading() const {
    return model_->loading();
}

void CustomerPickerDialog::load() {
    // Opening sends request 1, typing "a" sends 2 and "al" sends 3; if the answer to 2 comes last,
    // it no longer matches request_ and is dropped.
    const quint64 request = ++request_;
    model_->set_loading();
    btn_choose_->setEnabled(false);
    CustomerListRequest ask;
    ask.serial = request;
    ask.shop_id = shop_id_;
    ask.search = txt_search_->text().trimmed();
    // The first page of the list's own search (by name): enough to pick from while typing.
    auto* worker = new CustomerLoaderWorker(ask);
    // Not parented to the dialog: a dialog closed meanwhile must not destroy a running thread.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    // This signal carries the rows, while QThread::finished above marks the end of the thread.
    // With the dialog as context the lambda runs on the dialog's thread, and the connection ends
    // with the dialog.
    connect(worker, &CustomerLoaderWorker::finished, this,
            [this](const CustomerListResult& result) {
                if (result.serial != request_) return; // a newer search was typed meanwhile
                // `more` is left at false, so scrolling to the end of this list asks for no
                // further page.
                model_->set_customers(result.rows);
                lbl_status_->setVisible(!result.error.isEmpty());
                lbl_status_->setText(result.error);
                // The first match becomes current, so Enter can take it without an arrow key.
                if (!result.rows.isEmpty()) list_->setCurrentIndex(model_->index(0));
                btn_choose_->setEnabled(!result.rows.isEmpty());
            });
    worker->start();
    // One answer, then the thread ends: the dialog keeps no loader waiting.
    worker->retire();
}

void CustomerPickerDialog::choose() {
    // Enter and a double click get here even while the button is disabled, and the placeholder row
    // has no customer behind it.
    if (model_->loading()) return;
    const QModelIndex current = list_->currentIndex();
    if (!current.isValid() || current.row() >= model_->customers().size()) return;
    // Emitted before accept(), so directly connected receivers have the customer by the time the
    // dialog closes.
    emit picked(model_->customers().at(current.row()));
    accept();
}

bool CustomerPickerDialog::eventFilter(QObject* watched, QEvent* event) {
    // The list takes no focus: the cashier keeps typing while Up and Down pick a line.
    if (watched == txt_search_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Down || key == Qt::Key_Up) && model_->rowCount() > 0 &&
            !model_->loading()) {
            // Without a current entry row() is -1, so Down goes to row 0. The ends do not wrap:
            // with 5 rows, Down on row 4 stays at 4 and Up on row 0 stays at 0.
            const int row = std::clamp(list_->currentIndex().row() + (key == Qt::Key_Down ? 1 : -1),
                                       0, model_->rowCount() - 1);
            list_->setCurrentIndex(model_->index(row));
            // The key is used up here and does not reach the search field.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
