#include "ui/wall_clock.h"

namespace wall_clock {

namespace {
// Set only by tests, on the user-interface thread, which is the only reader.
std::function<QDateTime()>& source() {
    static std::function<QDateTime()> s;
    return s;
}
} // namespace

QDateTime now() {
    return source() ? source()() : QDateTime::currentDateTime();
}

void set(std::function<QDateTime()> s) {
    source() = std::move(s);
}

void reset() {
    source() = nullptr;
}

} // namespace wall_clock
