#pragma once

#include "domain/window_rules.h"

#include <QMainWindow>
#include <QPoint>
#include <QRect>
#include <QString>

class QHBoxLayout;
class QLabel;
class QHBoxLayout;
class QLayout;
class QPushButton;

// A window without the system's frame: a rounded white container with a dark title bar of its
// own (logo, title, "ÇIKIŞ YAP", minimise, maximise, close), moved by dragging the title bar and
// resized by dragging its edges. What sits below the title bar is the subclass's business.
class FramelessWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int RESIZE_BORDER = window_rules::RESIZE_BORDER;

    // A centred 1366 × 768 window, or one filling a smaller available screen area.
    explicit FramelessWindow(QWidget* parent = nullptr);

    // The title bar reads "{shop_name} — VELMORA".
    void set_title(const QString& shop_name);
    // Places `body` under the title bar, filling the rest of the window.
    void set_body(QLayout* body);
    // Puts `widget` into the title bar, just before "ÇIKIŞ YAP".
    void add_title_widget(QWidget* widget);

    void toggle_maximize();
    // The window sides under a point; none off the border and while maximised.
    Qt::Edges get_resize_edge(const QPoint& pos) const;
    void update_cursor(Qt::Edges edge);

    QLabel* title_label() const { return title_label_; }
    bool is_dragging() const { return dragging_; }
    bool is_resizing() const { return resizing_; }
    Qt::Edges resize_edge() const { return resize_edge_; }

protected:
    // "ÇIKIŞ YAP": closes the window; a subclass may ask first.
    virtual void on_logout_clicked() { close(); }
    // Puts a button of the subclass into the title bar, left of "ÇIKIŞ YAP", with the title
    // bar buttons' cursor and focus rules.
    QPushButton* add_title_button(const QString& text);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QWidget* _build_title_bar(QWidget* parent);

    bool dragging_ = false;
    bool resizing_ = false;
    Qt::Edges resize_edge_;
    QPoint drag_position_;
    QRect resize_start_geometry_;

    QWidget* container_ = nullptr;
    QLabel* title_label_ = nullptr;
    QHBoxLayout* title_row_ = nullptr;
    QPushButton* logout_button_ = nullptr;
};
