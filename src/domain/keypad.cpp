/*
 * Extends the quantity through its decimal text and ignores a digit that is out of range or one
 * too many.
 */
#include "domain/keypad.h"

#include <QString>

void Keypad::press_digit(int digit) {
    if (digit < 0 || digit > 9) return;
    // modified_ tells a typed 1 from the initial 1: after a reset, 1 then 2 gives 12, but 2 alone
    // gives 2.
    if (qty_ == 1 && !modified_) {
        qty_ = digit;
        modified_ = true;
        return;
    }
    const QString text = QString::number(qty_);
    if (text.size() < MAX_DIGITS) qty_ = (text + QString::number(digit)).toInt();
}

void Keypad::increment() {
    ++qty_;
}

void Keypad::reset() {
    qty_ = 1;
    modified_ = false;
}
