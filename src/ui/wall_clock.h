#pragma once

#include <QDateTime>
#include <functional>

// The time the counter and the rate board go by when they judge how old the rates are. A
// test sets the clock instead of waiting for time to pass.
namespace wall_clock {

QDateTime now();

// Replaces the clock for the whole process until reset() (the system clock again).
void set(std::function<QDateTime()> source);
void reset();

} // namespace wall_clock
