#pragma once

#include "domain/cash_drawer.h"
#include "domain/tag_language.h"

#include <QtGlobal>

class QWidget;
class Session;

// Receipts and tags sent raw to the workstation's own printers (services/devices), when the
// device settings name them. Each call returns at once; a failure is told in a warning box
// on `page` when the printer's outcome arrives, and nothing stored is touched by it.
namespace device_printing {

bool receipt_printer_configured();
bool tag_printer_configured();

// The stored receipt of the sale as ESC/POS, with the drawer kick when opens_drawer() says
// so. False when no receipt printer is configured or the receipt could not be read (the
// read failure is told), so that the caller can do what it did before.
bool send_sale_receipt(QWidget* page, Session& session, qint64 sale_id, ReceiptOccasion occasion);

// A tag in the configured language. False when no tag printer is configured.
bool send_tag(QWidget* page, const tag_language::TagContent& content);

} // namespace device_printing
