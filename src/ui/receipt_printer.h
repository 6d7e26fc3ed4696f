#pragma once

#include "domain/receipt_layout.h"
#include "models/stored_receipt.h"

#include <QString>

class QPagedPaintDevice;
class QWidget;
class Session;

// Paints a stored receipt (domain/receipt_layout) on a printer or a PDF writer.
namespace receipt_printer {

// Sets the device's page to the paper (a roll page as long as the receipt; A5 sheets,
// continued on new sheets) and paints every row, wrapping text inside its cell so that
// nothing runs past the printable width. False when painting could not begin.
bool print_receipt(const StoredReceipt& receipt, receipt_layout::Paper paper,
                   QPagedPaintDevice& device);

// The same into a PDF file at `path`.
bool write_receipt_pdf(const StoredReceipt& receipt, receipt_layout::Paper paper,
                       const QString& path);

enum class Outcome { Printed, Cancelled, Failed };

// The standard print dialog (ui/print_dialogs), then the receipt on the chosen printer, laid
// out for its page width (receipt_layout::paper_for_width).
Outcome print_with_dialog(QWidget* parent, const StoredReceipt& receipt);

// What a page's receipt button does: reads the stored receipt of the sale on the page's
// session, then prints it through the dialog. A sale stored without a snapshot, a failed read
// and a failed printer are each told in a message box.
void print_sale_receipt(QWidget* page, Session& session, qint64 sale_id);

} // namespace receipt_printer
