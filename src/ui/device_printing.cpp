/*
 * Turns a stored sale or a tag into printer bytes and hands them to a RawPrinter job that reports
 * back later. Both send functions load the settings afresh, give up with false when no printer is
 * configured, build the bytes and pass them to start(). A true result therefore means that the job
 * was started, not that anything was printed.
 */
#include "ui/device_printing.h"

#include "database/snapshot_queries.h"
#include "domain/escpos_receipt.h"
#include "models/console.h"
#include "services/devices/raw_printer.h"
#include "services/devices/receipt_printer_settings.h"
#include "services/devices/shop_details_settings.h"
#include "services/devices/tag_printer_settings.h"
#include "ui/custom_message_box.h"
#include "ui/page_db.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

namespace device_printing {

namespace {

// The job lives on the application, not on the page: a page closed meanwhile must not cut
// the job short. The box goes to the page only while it still exists.
void start(QWidget* page, const QString& connection, const QByteArray& bytes,
           const QByteArray& status_request, const QString& failure_note) {
    auto* job = new RawPrinter(RawPrinter::DEFAULT_LIMIT_MS, QCoreApplication::instance());
    QPointer<QWidget> guarded(page);
    // Connected before send(), so an outcome reported during that call is not missed.
    QObject::connect(job, &RawPrinter::finished, job,
                     [job, guarded, failure_note](bool ok, const QString& message) {
                         console_print(message);
                         // The job is the sender of the signal being handled, so it is deleted
                         // later from the event loop and not on the spot. This comes before the
                         // early return, so a successful job and one whose page is gone are
                         // released too.
                         job->deleteLater();
                         if (ok || !guarded) return;
                         CustomMessageBox::show_warning(guarded, QStringLiteral("Uyarı"),
                                                        message + failure_note);
                     });
    job->send(connection, bytes, status_request);
}

} // namespace

bool receipt_printer_configured() {
    return ReceiptPrinterSettings::load().configured();
}

bool tag_printer_configured() {
    return TagPrinterSettings::load().configured();
}

bool send_sale_receipt(QWidget* page, Session& session, qint64 sale_id, ReceiptOccasion occasion) {
    const ReceiptPrinterSettings settings = ReceiptPrinterSettings::load();
    if (!settings.configured()) return false;
    std::optional<StoredReceipt> receipt;
    // Two different failures end here without a job: a read that fails makes run_db() return
    // false, while a read that works but finds no receipt leaves the optional empty and gets its
    // own warning below.
    if (!run_db(page, session, {}, [&] { receipt = queries::load_receipt(session, sale_id); }))
        return false;
    if (!receipt) {
        CustomMessageBox::show_warning(page, QStringLiteral("Uyarı"),
                                       QStringLiteral("Bu işlemin fişi bulunamadı."));
        return false;
    }
    // The shop details come from the settings at the moment of printing and replace whatever the
    // loaded receipt held, so a reprint shows the current ones.
    receipt->shop = shop_details_settings::load();
    escpos::ReceiptOptions options;
    options.columns = escpos::columns_for_width(settings.width_mm);
    options.code_page = settings.code_page;
    options.drawer_kick =
        opens_drawer(receipt->sale.transaction_type, receipt->snapshot.payment_method, occasion,
                     settings.open_drawer);
    // Appended to the printer's failure message only at checkout, where the user must learn that
    // the sale itself is stored. For other occasions the message stands alone.
    const QString note =
        occasion == ReceiptOccasion::Checkout
            ? QStringLiteral("\nİşlem kaydedildi; fişi \"🧾 FİŞ YAZDIR\" ile "
                             "yeniden gönderebilirsiniz.")
            : QString();
    start(page, settings.connection, escpos::receipt_bytes(*receipt, options),
          escpos::status_request(), note);
    return true;
}

bool send_tag(QWidget* page, const tag_language::TagContent& content) {
    const TagPrinterSettings settings = TagPrinterSettings::load();
    if (!settings.configured()) return false;
    start(page, settings.connection,
          tag_language::tag_bytes(settings.language, content, settings.size()),
          tag_language::status_request(settings.language), QString());
    return true;
}

} // namespace device_printing
