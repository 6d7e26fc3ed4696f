#pragma once

// Typing into a number field as shop staff do, for the tests of the pages that have them.
// Header-only, since it needs widgets, which the support library does not link.

#include <QDoubleSpinBox>
#include <QString>
#include <QtTest>

namespace testsupport {

// Replaces the field's text by `text`, typed key by key, and leaves the field with Tab.
inline void type_into(QDoubleSpinBox* box, const QString& text) {
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Tab);
}

} // namespace testsupport
