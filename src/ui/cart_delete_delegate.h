#pragma once

#include <QStyledItemDelegate>

// The "X" button of a cart line, painted in its cell; a click on it asks for the line's
// removal. No widget per line, so a long cart stays cheap.
class CartDeleteDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int BUTTON_WIDTH = 30;
    static QString button_text() { return QStringLiteral("X"); }
    // Where the button sits in a cell.
    static QRect button_rect(const QRect& cell);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

signals:
    void delete_clicked(int row);
};
