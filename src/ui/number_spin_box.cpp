#include "ui/number_spin_box.h"

#include "domain/amount_format.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <cmath>

NumberSpinBox::NumberSpinBox(Kind kind, const QString& field, QWidget* parent)
    : QDoubleSpinBox(parent), kind_(kind), field_(field) {
    // Our readers decide what a separator means; the locale only draws the arrows' text.
    setLocale(QLocale::c());
    connect(lineEdit(), &QLineEdit::textChanged, this, &NumberSpinBox::on_text_edited);
    // The spin box rewrites its text with the line edit's signals blocked (arrows, setValue,
    // leaving the field), so the reading is refreshed after those too.
    connect(this, &QDoubleSpinBox::valueChanged, this, [this] { on_text_edited(text()); });
}

QString NumberSpinBox::without_affixes(const QString& text) const {
    QString t = text;
    if (!prefix().isEmpty() && t.startsWith(prefix())) t.remove(0, prefix().size());
    const QString tail = suffix().trimmed();
    if (!tail.isEmpty() && t.trimmed().endsWith(tail)) t = t.trimmed().chopped(tail.size());
    return t.trimmed();
}

NumberReading NumberSpinBox::read(const QString& text) const {
    const QString body = without_affixes(text);
    NumberReading r = kind_ == Kind::Money ? read_money(body, field_) : read_measure(body, field_);
    if (r.ok() && decimals() == 0 && *r.value != std::floor(*r.value)) {
        r.value.reset();
        r.error = QStringLiteral("\"%1\" alanı: \"%2\" tam sayı olmalı.").arg(field_, body);
    }
    return within_range(r, minimum(), maximum(), field_, textFromValue(minimum()),
                        textFromValue(maximum()));
}

QValidator::State NumberSpinBox::validate(QString& input, int& pos) const {
    Q_UNUSED(pos);
    const QString body = without_affixes(input);
    QString rest = body;
    if (kind_ == Kind::Money && rest.endsWith(QLatin1String("TL"), Qt::CaseInsensitive))
        rest.chop(2);
    // Letters never get in; anything else may be a number half typed, and stays in the
    // field with its message until it reads.
    for (const QChar c : rest)
        if (!c.isDigit() && c != QLatin1Char(',') && c != QLatin1Char('.') &&
            c != QLatin1Char('-') && c != QLatin1Char('+') && c != QLatin1Char(' '))
            return QValidator::Invalid;
    return read(input).ok() ? QValidator::Acceptable : QValidator::Intermediate;
}

double NumberSpinBox::valueFromText(const QString& text) const {
    return read(text).value.value_or(value());
}

QString NumberSpinBox::textFromValue(double v) const {
    return kind_ == Kind::Money ? format_grouped(v, decimals())
                                : QString::number(v, 'f', decimals());
}

void NumberSpinBox::fixup(QString& input) const {
    // Qt's own fixup drops group separators, which would turn "2500,50" into 250050.
    Q_UNUSED(input);
}

void NumberSpinBox::focusOutEvent(QFocusEvent* event) {
    if (error_.isEmpty()) {
        QDoubleSpinBox::focusOutEvent(event);
        on_text_edited(text()); // now in its canonical form
        return;
    }
    // The spin box would put back the last good value and hide what was typed; the refused
    // text stays so that the cashier sees and corrects it.
    QCoreApplication::sendEvent(lineEdit(), event);
    QWidget::focusOutEvent(event);
    emit editingFinished();
}

void NumberSpinBox::keyPressEvent(QKeyEvent* event) {
    if (!error_.isEmpty() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->ignore();
        emit editingFinished();
        return;
    }
    QDoubleSpinBox::keyPressEvent(event);
    on_text_edited(text());
}

void NumberSpinBox::on_text_edited(const QString& text) {
    const NumberReading r = read(text);
    error_ = r.error;
    update_hint(r);
    emit reading_changed();
}

QLabel* NumberSpinBox::make_hint_label(QWidget* parent) {
    hint_ = new QLabel(parent);
    hint_->setWordWrap(true);
    update_hint(read(text()));
    return hint_;
}

QWidget* NumberSpinBox::make_cell_with_hint(QWidget* parent) {
    auto* cell = new QWidget(parent);
    auto* layout = new QVBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    setParent(cell);
    layout->addWidget(this);
    layout->addWidget(make_hint_label(cell));
    return cell;
}

void NumberSpinBox::update_hint(const NumberReading& r) {
    if (!hint_) return;
    if (!r.ok()) {
        hint_->setStyleSheet(
            QStringLiteral("color: #dc3545; font-size: 11px; font-weight: normal;"));
        hint_->setText(r.error);
        hint_->show();
        return;
    }
    const QString canonical = prefix() + textFromValue(r.value.value_or(value())) + suffix();
    hint_->setStyleSheet(QStringLiteral("color: #888; font-size: 11px; font-weight: normal;"));
    if (text() == canonical) {
        hint_->clear();
        hint_->hide();
    } else {
        hint_->setText(QStringLiteral("Kaydedilecek: ") + canonical);
        hint_->show();
    }
}
