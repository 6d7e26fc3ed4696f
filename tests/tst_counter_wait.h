#pragma once

// The counter page runs its database work (scan lookups, coin presses, checkouts) on a thread
// of its own; a test that drives it waits until that work has reported.

#include "test_support.h"
#include "ui/pos_window.h"

#include <QAbstractButton>
#include <QtTest>

namespace postest {

// True once nothing runs and no scan waits (at once when nothing was started).
[[nodiscard]] inline bool settled(const POSWindow& page) {
    return QTest::qWaitFor([&] { return !page.busy(); }, testsupport::WAIT_MS);
}

// Clicks a button of the page and waits for what it started; the checks after it tell
// whether it ended as they expect.
inline void press(POSWindow& page, QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
    (void)settled(page);
}

} // namespace postest
