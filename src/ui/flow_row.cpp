#include "ui/flow_row.h"

#include <QWidget>

FlowRow::FlowRow(QWidget* parent, int spacing) : QLayout(parent), spacing_(spacing) {}

FlowRow::~FlowRow() {
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowRow::addItem(QLayoutItem* item) {
    items_.append(item);
}

int FlowRow::count() const {
    return int(items_.size());
}

QLayoutItem* FlowRow::itemAt(int index) const {
    return items_.value(index);
}

QLayoutItem* FlowRow::takeAt(int index) {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

Qt::Orientations FlowRow::expandingDirections() const {
    return {};
}

QSize FlowRow::minimumSize() const {
    int width = 0;
    for (const QLayoutItem* item : items_)
        width = std::max(width, item->sizeHint().width());
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), height_ >= 0 ? height_ : sizeHint().height()};
}

QSize FlowRow::sizeHint() const {
    // One line of everything.
    int width = 0, height = 0;
    for (const QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        width += item->sizeHint().width() + (width ? spacing_ : 0);
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    // Once placed, as high as its lines: a box layout with room to spare hands out the hint,
    // not the minimum, and would let the widgets below cover a wrapped line.
    return {width + m.left() + m.right(), height_ >= 0 ? height_ : height + m.top() + m.bottom()};
}

void FlowRow::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const int height = arrange(rect, true);
    if (height != height_) {
        // More or fewer lines: the parent layout must hand out a new height.
        height_ = height;
        invalidate();
    }
}

int FlowRow::arrange(const QRect& rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x(), y = area.y(), line_height = 0;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        const QSize hint = item->sizeHint();
        if (x > area.x() && x + hint.width() > area.right() + 1) {
            x = area.x();
            y += line_height + spacing_;
            line_height = 0;
        }
        if (apply) item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + spacing_;
        line_height = std::max(line_height, hint.height());
    }
    return y + line_height - rect.y() + contentsMargins().bottom();
}
