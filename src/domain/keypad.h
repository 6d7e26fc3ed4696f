#pragma once

// The counter keypad's quantity. The first digit after a reset replaces the 1; later digits
// extend the number up to four digits; "+1" has no upper bound.
class Keypad {
public:
    static constexpr int MAX_DIGITS = 4;

    int quantity() const { return qty_; }
    bool modified() const { return modified_; }

    void press_digit(int digit);
    void increment();
    void reset();

private:
    int qty_ = 1;
    bool modified_ = false;
};
