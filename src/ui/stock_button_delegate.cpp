#include "ui/stock_button_delegate.h"

#include "ui/stock_models.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QPainter>

StockButtonDelegate::StockButtonDelegate(int action_column, const Look& look, QObject* parent)
    : QStyledItemDelegate(parent), action_column_(action_column), look_(look) {}

QRect StockButtonDelegate::button_rect(const QRect& cell) const {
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
    const bool hover =
        (option.state & QStyle::State_MouseOver) &&
        r.contains(option.widget ? option.widget->mapFromGlobal(QCursor::pos()) : QPoint(-1, -1));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(look_.border, 1));
    painter->setBrush(hover ? look_.hover_background : look_.background);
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
    auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    const bool on_button =
        index.column() == action_column_ &&
        (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonRelease ||
         event->type() == QEvent::MouseButtonPress) &&
        button_rect(option.rect).contains(static_cast<QMouseEvent*>(event)->position().toPoint());
    if (view && event->type() == QEvent::MouseMove) {
        if (on_button)
            view->viewport()->setCursor(Qt::PointingHandCursor);
        else
            view->viewport()->unsetCursor();
        // Hover colours follow the mouse within the cell.
        if (index.column() == action_column_) view->viewport()->update(option.rect);
    }
    if (on_button && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        emit clicked(index.row());
        return true;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
