// Item entry: keypad, barcode scan, coin buttons and unlabelled pieces.
#include "ui/pos_window.h"

#include "database/manual_product_queries.h"
#include "database/queries.h"
#include "database/write_once.h"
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
    if (_refuse_while_unsettled()) return;
    if (!_quantity_allowed(keypad_.quantity())) return;

    std::optional<Product> product;
    if (!run_db(this, db_session_, QString(),
                [&] { product = queries::find_product_by_barcode(db_session_, barcode); }))
        return;
    if (!product) {
        CustomMessageBox::show_warning(this, QStringLiteral("Bulunamadı"),
                                       QStringLiteral("%1 barkodlu ürün bulunamadı!").arg(barcode));
        return;
    }
    if (!add_to_cart(*product, std::nullopt, keypad_.quantity())) return;
    reset_qty();
}

void POSWindow::add_sarrafiye_to_cart(const QString& name) {
    if (_refuse_while_unsettled()) return;
    // Refused before the coin's product is looked up or made.
    if (!_quantity_allowed(keypad_.quantity())) return;
    Product product;
    DbFailure failure;
    failure.prefix = QStringLiteral("İşlem sırasında bir hata oluştu. ");
    // One key per press, kept through the reruns: a lost commit answer cannot create the
    // coin's product twice.
    const QString key = new_operation_key();
    if (!run_db(
            this, db_session_,
            QStringLiteral("Connection lost in sarrafiye (attempt {attempt}), retrying..."),
            [&] {
                product = queries::find_or_create_coin_product(db_session_, key, name,
                                                               db_session_.shop_id());
            },
            failure))
        return;
    // Priced by the cart at the coin's live rate; without one the line waits for a typed total.
    if (add_to_cart(product, std::nullopt, keypad_.quantity())) reset_qty();
}

void POSWindow::add_manual_product() {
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
