#pragma once

#include "models/stored_receipt.h"

#include <QByteArray>
#include <QDateTime>

// A stored receipt as the byte stream of an ESC/POS thermal printer (Epson's command set,
// which most receipt printers follow): the rows of the roll layout (domain/receipt_layout) in
// a fixed-width font, text in code page 857, the total bold and double size, the sale number
// as a Code 128 symbol, then feed and cut.
namespace escpos {

// Epson numbers PC857 13 for ESC t; other makers number their tables differently, so the
// number is a setting.
inline constexpr int DEFAULT_CODE_PAGE = 13;

// Characters per line in the printer's standard font A: 32 on a 58 mm roll, 48 on 80 mm.
int columns_for_width(int width_mm);

struct ReceiptOptions {
    int columns = 48;
    int code_page = DEFAULT_CODE_PAGE;
    bool drawer_kick = false; // ESC p after the cut (see opens_drawer)
};

QByteArray receipt_bytes(const StoredReceipt& receipt, const ReceiptOptions& options);

// A short page for the settings' "Test" button: the Turkish letters, the code page in use and
// a Code 128 symbol, so the shop sees at once whether letters and the cut come out right.
QByteArray test_receipt_bytes(const ReceiptOptions& options, const QDateTime& at);

// ESC p 0 25 250: pulse on the drawer's pin 2, 50 ms on, 500 ms off.
QByteArray drawer_kick_command();

// DLE EOT 1, the real-time status request: a printer that is there answers one byte, which is
// how a sender tells a printer that took the job from a port that only swallows it.
QByteArray status_request();

} // namespace escpos
