#pragma once

#include <QColor>
#include <QPersistentModelIndex>
#include <QSize>
#include <QStyledItemDelegate>

class QAbstractItemView;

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

    // Paints the buttons of `view`, which it watches for the mouse leaving.
    StockButtonDelegate(int action_column, const Look& look, QAbstractItemView* view);

    // The button's place inside a cell of the action column: centred, at its fixed size.
    QRect button_rect(const QRect& cell) const;
    // The row whose button is under the mouse, or -1.
    int hovered_row() const { return hovered_.isValid() ? hovered_.row() : -1; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

signals:
    void clicked(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void set_hovered(const QModelIndex& index);

    int action_column_;
    Look look_;
    QAbstractItemView* view_;
    QPersistentModelIndex hovered_;
};
