#pragma once

#include "domain/receipt_layout.h"
#include "models/stored_receipt.h"

#include <QString>

class QPagedPaintDevice;
class QWidget;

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

} // namespace receipt_printer
