/*
 * Paints a delete button into a table cell, with no widget per row, and reports a click on it by
 * row number. paint() and editorEvent() both start from button_rect(), so a change there moves the
 * drawing and the clickable area together.
 */
#include "ui/cart_delete_delegate.h"

#include <QMouseEvent>
#include <QPainter>

QRect CartDeleteDelegate::button_rect(const QRect& cell) {
    // In a narrow column the button shrinks to the cell's width; a cell 30 pixels high gets a
    // button of 28.
    const int w = std::min(BUTTON_WIDTH, cell.width());
    QRect r(0, 0, w, cell.height() - 2);
    r.moveCenter(cell.center());
    return r;
}

void CartDeleteDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    QStyledItemDelegate::paint(painter, option, index);
    // Drawn as the theme draws a push button: light face, grey rim, bold red letter.
    const QRect r = button_rect(option.rect).adjusted(1, 1, -1, -1);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QColor(0xCC, 0xCC, 0xCC));
    painter->setBrush(QColor(0xF0, 0xF0, 0xF0));
    // The half-pixel inset puts the thin pen on pixel centres, so antialiasing does not smear the
    // rim over two rows.
    painter->drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    QFont font = option.font;
    font.setBold(true);
    painter->setFont(font);
    painter->setPen(Qt::red);
    painter->drawText(r, Qt::AlignCenter, button_text());
    painter->restore();
}

QSize CartDeleteDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    // Only the width has a minimum; the 0 leaves the base height as it is.
    return QStyledItemDelegate::sizeHint(option, index).expandedTo(QSize(BUTTON_WIDTH, 0));
}

bool CartDeleteDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                     const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton &&
            button_rect(option.rect).contains(mouse->position().toPoint())) {
            emit delete_clicked(index.row());
            // Marks the release as handled, so the base class does not process it too.
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
