#pragma once

#include "domain/number_reading.h"

#include <QDoubleSpinBox>

class QLabel;

// A number field that reads what is typed through the money or the measure reader, so
// "2500,50" is 2500.50 and "0,916" is 0.916 whatever the system locale. It keeps the spin
// box's API (value, setValue, valueChanged, arrows). A refused text stays in the field,
// with its message in error(), until it is corrected; the value stays the last good one,
// and a save must refuse while error() is set. After editing the field shows the canonical
// form of the value it holds.
class NumberSpinBox : public QDoubleSpinBox {
    Q_OBJECT
public:
    enum class Kind { Money, Measure };

    NumberSpinBox(Kind kind, const QString& field, QWidget* parent = nullptr);

    Kind kind() const { return kind_; }
    QString field() const { return field_; }
    // Why the text in the field is refused; empty when it reads as a number in range.
    QString error() const { return error_; }
    // A grey line for below the field: the value the text will be stored as while it is
    // being edited, or the refusal in red.
    QLabel* make_hint_label(QWidget* parent);
    // Moves the field into a new widget under `parent`, with its hint line below it, for a
    // form row or grid cell; returns that widget.
    QWidget* make_cell_with_hint(QWidget* parent);

    // The text read as this field reads it, range included.
    NumberReading read(const QString& text) const;

    QValidator::State validate(QString& input, int& pos) const override;
    double valueFromText(const QString& text) const override;
    QString textFromValue(double value) const override;
    void fixup(QString& input) const override;

signals:
    void reading_changed();

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString without_affixes(const QString& text) const;
    void on_text_edited(const QString& text);
    void update_hint(const NumberReading& reading);

    Kind kind_;
    QString field_;
    QString error_;
    QLabel* hint_ = nullptr;
};
