/*
 * Draws a button into one column of an item view and turns a left release on it, or Enter and
 * Space in the view, into clicked(row). Painting, clicking and hovering all take their area from
 * button_rect, so the button reacts exactly where it is drawn. Hovering runs through the event
 * filter, which maps the mouse position to an index and passes it to set_hovered. That stores the
 * index and asks for a repaint, and paint then picks the colours from it.
 */
#include "ui/stock_button_delegate.h"

#include "ui/stock_models.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

StockButtonDelegate::StockButtonDelegate(int action_column, const Look& look,
                                         QAbstractItemView* view)
    : QStyledItemDelegate(view), action_column_(action_column), look_(look), view_(view) {
    // Without tracking, moves arrive only while a mouse button is held, and hovering would go
    // unnoticed.
    view_->setMouseTracking(true);
    // Mouse events go to the viewport but key presses go to the view itself, so both are filtered.
    view_->viewport()->installEventFilter(this);
    view_->installEventFilter(this);
}

QRect StockButtonDelegate::button_rect(const QRect& cell) const {
    // A cell smaller than the button shrinks it: a size of 80x30 in a 60x40 cell gives 60x30,
    // placed 0 to the right and 5 down.
    const QSize size = look_.size.boundedTo(cell.size());
    return QRect(cell.x() + (cell.width() - size.width()) / 2,
                 cell.y() + (cell.height() - size.height()) / 2, size.width(), size.height());
}

void StockButtonDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    if (index.column() != action_column_) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The cell's own background (alternating rows, selection) under the button.
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    cell.text.clear();
    QStyledItemDelegate::paint(painter, cell, QModelIndex());

    const QRect r = button_rect(option.rect);
    const bool hover = hovered_.isValid() && QModelIndex(hovered_) == index;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(look_.border, 1));
    painter->setBrush(hover ? look_.hover_background : look_.background);
    // A 1-pixel pen is centred on its path, so the half-pixel inset keeps the border sharp and
    // inside r.
    painter->drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), look_.radius, look_.radius);
    QFont f = option.font;
    f.setBold(true);
    painter->setFont(f);
    painter->setPen(hover ? look_.hover_text : look_.text);
    painter->drawText(r, Qt::AlignCenter, index.data(STOCK_BUTTON_TEXT_ROLE).toString());
    painter->restore();
}

bool StockButtonDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                      const QStyleOptionViewItem& option,
                                      const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonRelease && index.column() == action_column_) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton &&
            button_rect(option.rect).contains(mouse->position().toPoint())) {
            // A slot may reload the model, so index is not used after the signal.
            emit clicked(index.row());
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

// The view hands its delegate no plain mouse moves, so they are watched on the viewport.
bool StockButtonDelegate::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_ && event->type() == QEvent::KeyPress) {
        // Enter or Space presses the button of the current row.
        const int key = static_cast<QKeyEvent*>(event)->key();
        const QModelIndex current = view_->currentIndex();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
            current.isValid()) {
            emit clicked(current.row());
            return true;
        }
    }
    if (watched == view_->viewport()) {
        if (event->type() == QEvent::Leave) {
            // No move arrives once the mouse has left, so the highlight is cleared here.
            set_hovered({});
        } else if (event->type() == QEvent::MouseMove) {
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            const QModelIndex index = view_->indexAt(at);
            const bool on_button = index.isValid() && index.column() == action_column_ &&
                                   button_rect(view_->visualRect(index)).contains(at);
            set_hovered(on_button ? index : QModelIndex());
        }
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}

void StockButtonDelegate::set_hovered(const QModelIndex& index) {
    // Moves within the same button end here and cause no repaint.
    if (QModelIndex(hovered_) == index) return;
    // The old cell is queued before hovered_ is overwritten, or its highlight would stay on
    // screen.
    if (hovered_.isValid()) view_->viewport()->update(view_->visualRect(hovered_));
    hovered_ = index;
    if (index.isValid()) {
        view_->viewport()->update(view_->visualRect(index));
        view_->viewport()->setCursor(Qt::PointingHandCursor);
    } else {
        view_->viewport()->unsetCursor();
    }
}
