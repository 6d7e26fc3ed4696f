#pragma once

#include <QObject>
#include <QString>

class NumberSpinBox;
class QLabel;
class QPushButton;
class QShortcut;
class QWidget;
class ScalePort;

// Puts the scale's current stable weight into a weight field: the "⚖ Tartıdan Al" button
// beside it and F8 anywhere in `scope`. The weight is set as the field's value, so the field
// and everything priced from it react as to a typed weight. The mark beside the button says
// "⚖ tartı" while the value is the scale's, why nothing was taken, or that the scale is lost;
// typing into the field clears it. Without a configured scale the button and mark are hidden
// and F8 does nothing.
class ScaleFieldLink : public QObject {
    Q_OBJECT
public:
    static const QString BUTTON_TEXT;
    static const QString MARK_TEXT;

    ScaleFieldLink(NumberSpinBox* field, QWidget* scope);

    // F8 works while the keyboard is anywhere inside `scope`.
    void set_scope(QWidget* scope);

    // The field with the button and the mark on its right, in a widget under `parent`.
    QWidget* make_row(QWidget* field_cell, QWidget* parent);
    void set_scale(ScalePort* scale);
    ScalePort* scale() const { return scale_; }

    // Takes the scale's current stable weight; false, with the reason in the mark, otherwise.
    bool fill();
    bool from_scale() const { return from_scale_; }

    QPushButton* button() const { return button_; }
    QLabel* mark() const { return mark_; }
    QShortcut* shortcut() const { return shortcut_; }

private:
    void update_shown();
    void show_mark(const QString& text, const char* colour);
    void clear_mark();

    NumberSpinBox* field_;
    ScalePort* scale_ = nullptr; // not owned; dropped when destroyed
    QPushButton* button_ = nullptr;
    QLabel* mark_ = nullptr;
    QShortcut* shortcut_ = nullptr;
    bool from_scale_ = false;
    bool filling_ = false;
};
