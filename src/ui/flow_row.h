#pragma once

#include <QLayout>
#include <QList>

// A row of widgets that wraps onto further lines when the page is too narrow for it, so a
// filter bar never sets the page's minimum width. Its height is that of the lines it holds at
// its present width. It reports no height-for-width: a window would then take its minimum
// height from the narrowest arrangement, one widget to a line.
class FlowRow : public QLayout {
public:
    explicit FlowRow(QWidget* parent = nullptr, int spacing = 6);
    ~FlowRow() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> items_;
    int spacing_;
    int height_ = -1; // of the lines at the last geometry; one line before the first
};
