// Item entry: keypad, barcode scan, coin buttons and unlabelled pieces.
#include "ui/pos_window.h"

#include "database/manual_product_queries.h"
#include "database/queries.h"
#include "database/write_once.h"
#include "ui/counter_outcome.h"
#include "ui/custom_message_box.h"
#include "ui/page_db.h"

#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>

void POSWindow::numpad_click(const QString& key) {
    bool ok = false;
    const int digit = key.toInt(&ok);
    if (!ok || key.size() != 1) return;
    keypad_.press_digit(digit);
    update_qty_display();
}

void POSWindow::increment_qty() {
    keypad_.increment();
    update_qty_display();
}

void POSWindow::reset_qty() {
    keypad_.reset();
    update_qty_display();
}

void POSWindow::update_qty_display() {
    qty_display_->setText(QStringLiteral("ADET: %1").arg(keypad_.quantity()));
}

void POSWindow::handle_barcode_scan() {
    const QString barcode = barcode_input_->text().trimmed();
    if (barcode.isEmpty()) return;
    // Back to the field also after a message box, so the next scan lands there.
    const auto refocus = qScopeGuard([this] { _focus_barcode(); });
    // Emptied before anything else, whatever the scan finds: a selection left for the next
    // scan to replace is lost as soon as the field loses and regains the keyboard, and the
    // next code was then appended to this one.
    barcode_input_->clear();
    // The cart being stored must not change, and the next one does not exist yet: the code is
    // named on the status line to be scanned again.
    if (running_ == CounterJob::Kind::Checkout || running_ == CounterJob::Kind::FindCheckout) {
        held_note_ = QStringLiteral("İşlem sürüyor: %1 sepete eklenmedi, işlem bitince tekrar "
                                    "okutun.")
                         .arg(barcode);
        _show_status();
        return;
    }
    // A scanner's codes come faster than a lookup may answer: they wait their turn in order.
    pending_scans_.append(barcode);
    _next_scan();
}

void POSWindow::_lookup_barcode(const QString& barcode) {
    if (_refuse_while_unsettled()) return;
    if (!_quantity_allowed(keypad_.quantity())) return;
    CounterJob job;
    job.kind = CounterJob::Kind::Lookup;
    job.barcode = barcode;
    job.quantity = keypad_.quantity();
    _start_job(std::move(job));
}

void POSWindow::_scan_reported(const CounterOutcome& outcome) {
    if (outcome.error) {
        show_db_failure(this, *outcome.error);
        return;
    }
    if (!outcome.product) {
        CustomMessageBox::show_warning(
            this, QStringLiteral("Bulunamadı"),
            QStringLiteral("%1 barkodlu ürün bulunamadı!").arg(outcome.job.barcode));
        return;
    }
    if (!add_to_cart(*outcome.product, std::nullopt, outcome.job.quantity)) return;
    reset_qty();
}

void POSWindow::add_sarrafiye_to_cart(const QString& name) {
    if (_refuse_while_busy()) return;
    if (_refuse_while_unsettled()) return;
    // Refused before the coin's product is looked up or made.
    if (!_quantity_allowed(keypad_.quantity())) return;
    CounterJob job;
    job.kind = CounterJob::Kind::Coin;
    job.coin_name = name;
    job.quantity = keypad_.quantity();
    // One key per press, kept through the reruns: a lost commit answer cannot create the
    // coin's product twice.
    job.key = new_operation_key();
    _start_job(std::move(job));
}

void POSWindow::_coin_reported(const CounterOutcome& outcome) {
    if (outcome.error) {
        DbFailure failure;
        failure.prefix = QStringLiteral("İşlem sırasında bir hata oluştu. ");
        show_db_failure(this, *outcome.error, failure);
        return;
    }
    // Priced by the cart at the coin's live rate; without one the line waits for a typed total.
    if (outcome.product && add_to_cart(*outcome.product, std::nullopt, outcome.job.quantity))
        reset_qty();
}

void POSWindow::add_manual_product() {
    if (_refuse_while_busy()) return;
    if (_refuse_while_unsettled()) return;
    const std::optional<ManualProductRecord> record =
        manual_runner_(this, current_rates_, transaction_mode_);
    if (!record) return;

    Product product;
    DbFailure failure;
    failure.title = QStringLiteral("Veritabanı Hatası");
    failure.prefix = QStringLiteral("Ürün eklenirken hata: ");
    // One key per accepted dialog: a lost commit answer cannot add the piece twice.
    if (!run_db(
            this, db_session_, {},
            [&] {
                product = queries::create_manual_product_once(
                    db_session_, new_operation_key(), record->name, record->category,
                    record->weight, record->purity, record->labor_milyem);
            },
            failure))
        return;
    add_to_cart(product, record->price, 1);
}
