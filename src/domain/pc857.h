#pragma once

#include <QByteArray>
#include <QString>

// Code page 857 (IBM/OEM Turkish), the one thermal receipt printers carry for Turkish letters.
namespace pc857 {

// One byte per code point: ASCII as it is, the letters of the code page as its bytes, and '?'
// for whatever it lacks. Control characters become '?' too, so that no text of a sale can
// smuggle a printer command into the receipt.
QByteArray encode(const QString& text);

// The code point of a byte 128-255, or 0 where the code page leaves the byte unassigned.
char32_t code_point(unsigned char byte);

} // namespace pc857
