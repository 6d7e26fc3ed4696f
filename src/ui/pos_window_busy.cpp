// The counter's database work off the UI thread: one job at a time on a worker of its own,
// the cart locked and the page showing it is busy until the job reports, so that a server
// that keeps the counter waiting never freezes the window.
#include "ui/pos_window.h"

#include "database/db_connection.h"
#include "ui/checkout_party_bar.h"
#include "ui/counter_worker.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

QString activity_text(CounterJob::Kind kind) {
    switch (kind) {
    case CounterJob::Kind::Lookup:
        return QStringLiteral("Ürün aranıyor...");
    case CounterJob::Kind::Coin:
        return QStringLiteral("Sarrafiye ekleniyor...");
    case CounterJob::Kind::Checkout:
        return QStringLiteral("İşleniyor...");
    case CounterJob::Kind::FindCheckout:
        return QStringLiteral("Önceki işlem sorgulanıyor...");
    }
    return {};
}

} // namespace

void POSWindow::_start_job(CounterJob job) {
    job.shop_id = db_session_.shop_id();
    job.user_login = db_session_.user_login();
    job.user_role = db_session_.user_role();
    running_ = job.kind;
    held_note_.clear();
    auto* worker = new CounterWorker(++request_, std::move(job));
    connect(worker, &CounterWorker::reported, this, &POSWindow::_on_job_reported,
            Qt::QueuedConnection);
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    _set_busy(true);
    worker->start();
}

void POSWindow::_on_job_reported(const CounterOutcome& outcome) {
    // An older request than the last one started has nothing to say to this cart.
    if (outcome.request != request_ || !running_) return;
    running_.reset();
    _set_busy(false);
    // Scans read while the result is applied (a box may be open) wait for the next turn.
    const bool taking = taking_scans_;
    taking_scans_ = true;
    switch (outcome.job.kind) {
    case CounterJob::Kind::Lookup:
        _scan_reported(outcome);
        break;
    case CounterJob::Kind::Coin:
        _coin_reported(outcome);
        break;
    case CounterJob::Kind::Checkout:
        _checkout_reported(outcome);
        break;
    case CounterJob::Kind::FindCheckout:
        _found_checkout_reported(outcome);
        break;
    }
    taking_scans_ = taking;
    _next_scan();
    _focus_barcode();
}

void POSWindow::_next_scan() {
    if (taking_scans_) {
        _show_status();
        return;
    }
    taking_scans_ = true;
    while (!running_ && !pending_scans_.isEmpty())
        _lookup_barcode(pending_scans_.takeFirst());
    taking_scans_ = false;
    _show_status();
}

void POSWindow::_set_busy(bool busy) {
    for (QPushButton* b :
         {btn_sale_mode_, btn_purchase_mode_, btn_manual_, btn_clear_, btn_checkout_})
        b->setEnabled(!busy);
    for (QPushButton* b : coin_buttons_)
        b->setEnabled(!busy);
    // The quantity belongs to the scan being looked up and to those waiting.
    for (QPushButton* b : keypad_buttons_)
        b->setEnabled(!busy);
    if (busy) {
        btn_checkout_->setText(QStringLiteral("İşleniyor..."));
        cart_table_->setCursor(Qt::WaitCursor);
    } else {
        update_mode_styles();
        cart_table_->unsetCursor();
    }
    _lock_cart();
    _show_status();
}

void POSWindow::_lock_cart() {
    cart_model_->set_locked(checkout_unsettled_ || running_.has_value());
    _lock_party();
}

void POSWindow::_show_status() {
    QString text;
    if (running_) {
        text = activity_text(*running_);
        if (!pending_scans_.isEmpty())
            text += QStringLiteral(" (sırada %1 barkod)").arg(pending_scans_.size());
        if (!held_note_.isEmpty()) text += QStringLiteral(" ") + held_note_;
    } else {
        text = held_note_;
    }
    status_label_->setText(text);
    status_label_->setVisible(!text.isEmpty());
}

bool POSWindow::_refuse_while_busy() {
    // The status line already says what runs; the press is simply not taken.
    return busy();
}

void POSWindow::_on_cart_edit_refused() {
    if (checkout_unsettled_) {
        _show_unsettled_warning();
        return;
    }
    held_note_ = QStringLiteral("İşlem sürerken sepet değiştirilemez.");
    _show_status();
}
