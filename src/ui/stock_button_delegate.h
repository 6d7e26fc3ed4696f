#pragma once

#include <QColor>
#include <QSize>
#include <QStyledItemDelegate>

// Paints the in-row button of a stock table's action column and reports its clicks, so a
// table of thousands of rows needs no widget per row. Other columns paint as usual.
class StockButtonDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    struct Look {
        QSize size;
        QColor background;
        QColor text;
        QColor border;
        int radius = 4;
        QColor hover_background;
        QColor hover_text;
    };

    StockButtonDelegate(int action_column, const Look& look, QObject* parent = nullptr);

    // The button's place inside a cell of the action column: centred, at its fixed size.
    QRect button_rect(const QRect& cell) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

signals:
    void clicked(int row);

private:
    int action_column_;
    Look look_;
};
