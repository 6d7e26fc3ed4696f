// A checkout whose outcome is unknown: the cart is locked until a press or "Sepeti Temizle"
// learns whether the earlier press stored it, so the cart shown is never other than the one
// that may be stored, and a stored sale is never rung up again.
#include "ui/pos_window.h"

#include "database/database_error.h"
#include "database/queries.h"
#include "database/write_once.h"
#include "ui/counter_outcome.h"
#include "ui/custom_message_box.h"
#include "ui/page_db.h"

#include <QPushButton>

void POSWindow::_set_unsettled(bool unsettled) {
    checkout_unsettled_ = unsettled;
    _lock_cart();
}

void POSWindow::_show_unsettled_warning() {
    CustomMessageBox::show_warning(
        this, QStringLiteral("Uyarı"),
        QStringLiteral("Önceki işlemin kaydedilip kaydedilmediği doğrulanamadı: sepet "
                       "değiştirilemez.\nÖnce \"%1\" ile tekrar deneyin ya da \"Sepeti Temizle\" "
                       "ile sonucu öğrenin.")
            .arg(btn_checkout_->text()));
}

bool POSWindow::_refuse_while_unsettled() {
    if (!checkout_unsettled_) return false;
    _show_unsettled_warning();
    return true;
}

void POSWindow::on_clear_clicked() {
    if (_refuse_while_busy()) return;
    if (!checkout_unsettled_) {
        clear_cart();
        return;
    }
    CounterJob job;
    job.kind = CounterJob::Kind::FindCheckout;
    job.key = checkout_key_;
    _start_job(std::move(job));
}

void POSWindow::_found_checkout_reported(const CounterOutcome& outcome) {
    if (outcome.job.key != checkout_key_) return;
    if (outcome.error) {
        CustomMessageBox::show_error(
            this, QStringLiteral("Hata"),
            outcome.error->with_outcome_unknown().text() +
                QStringLiteral("\nSepet korundu: tekrar denediğinizde işlem iki kez "
                               "kaydedilmez."));
        return;
    }
    if (!outcome.found) {
        clear_cart();
        CustomMessageBox::show_info(this, QStringLiteral("Bilgi"),
                                    QStringLiteral("Önceki işlem kaydedilmedi; sepet temizlendi."));
        return;
    }
    // Stored by the earlier press: its receipt can be printed, and the pages refresh.
    remember_receipt(outcome.found->row_id);
    clear_cart();
    CustomMessageBox::show_info(
        this, QStringLiteral("Bilgi"),
        QStringLiteral("Önceki satış kaydedildi: Fiş No %1").arg(outcome.found->row_id));
    emit transaction_completed();
}
