/*
 * Connects a weight field to a scale. Button and shortcut both end in fill(), which takes a
 * reading, writes it into the field and sets the mark. from_scale_ remembers that the value came
 * from the scale, while filling_ is raised during the write so that the field's change handlers do
 * not take it for a manual edit. The scale's signals keep the mark and the visibility of the
 * controls up to date.
 */
#include "ui/scale_field_link.h"

#include "services/devices/scale_port.h"
#include "ui/number_spin_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

const QString ScaleFieldLink::BUTTON_TEXT = QStringLiteral("⚖ Tartıdan Al");
const QString ScaleFieldLink::MARK_TEXT = QStringLiteral("⚖ tartı");

ScaleFieldLink::ScaleFieldLink(NumberSpinBox* field, QWidget* scope)
    : QObject(field), field_(field) {
    // The button and the mark have no parent until make_row() places them in a row, which then
    // owns them. make_row() therefore belongs before set_scale() with a configured scale, since
    // showing a parentless widget opens a window of its own.
    button_ = new QPushButton(BUTTON_TEXT);
    button_->setToolTip(QStringLiteral("Terazideki sabit ağırlığı alır (F8)"));
    button_->setCursor(Qt::PointingHandCursor);
    // A click leaves the keyboard focus where it was.
    button_->setFocusPolicy(Qt::NoFocus);
    button_->setStyleSheet(QStringLiteral(
        "QPushButton { background-color: #FFF8E1; color: #6D4C00; border: 1px solid #D4AF37; "
        "border-radius: 4px; padding: 6px 10px; font-weight: bold; }"
        "QPushButton:hover { background-color: #FFECB3; }"));
    mark_ = new QLabel;
    mark_->setWordWrap(true);
    connect(button_, &QPushButton::clicked, this, &ScaleFieldLink::fill);

    // Comes after the button and mark are created, because set_scope() ends in update_shown(),
    // which uses both.
    set_scope(scope);

    // A value typed or stepped by hand is no longer the scale's.
    // The spin box's own line edit, which only it may name.
    connect(field_->findChild<QLineEdit*>(), &QLineEdit::textEdited, this, [this] {
        if (!filling_) clear_mark();
    });
    // Catches changes that are not typed, such as arrow steps or setValue() from other code. It
    // acts only on a value from the scale, so an error mark survives such a change.
    connect(field_, &QDoubleSpinBox::valueChanged, this, [this] {
        if (!filling_ && from_scale_) clear_mark();
    });
    update_shown();
}

void ScaleFieldLink::set_scope(QWidget* scope) {
    // Removes F8 from the former scope. On the first call the pointer is null and nothing happens.
    delete shortcut_;
    shortcut_ = new QShortcut(QKeySequence(Qt::Key_F8), scope);
    shortcut_->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut_, &QShortcut::activated, this, &ScaleFieldLink::fill);
    update_shown();
}

QWidget* ScaleFieldLink::make_row(QWidget* field_cell, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    field_cell->setParent(row);
    layout->addWidget(field_cell, 1, Qt::AlignTop);
    auto* side = new QVBoxLayout;
    side->setSpacing(2);
    button_->setParent(row);
    mark_->setParent(row);
    side->addWidget(button_);
    side->addWidget(mark_);
    layout->addLayout(side);
    layout->setAlignment(side, Qt::AlignTop);
    // As tall as the field and its hint: a form must not hand the row its spare height.
    row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    update_shown();
    return row;
}

void ScaleFieldLink::set_scale(ScalePort* scale) {
    // Drops all connections from the previous scale, which also keeps handlers from being doubled
    // when the same scale is set again.
    if (scale_) scale_->disconnect(this);
    scale_ = scale;
    if (scale_) {
        connect(scale_, &ScalePort::port_lost, this, [this](const QString& message) {
            show_mark(QStringLiteral("⚠ Terazi bağlı değil"), "#c62828");
            mark_->setToolTip(message);
        });
        connect(scale_, &ScalePort::port_opened, this, [this] {
            if (!from_scale_) clear_mark();
        });
        connect(scale_, &ScalePort::settings_changed, this, [this] {
            clear_mark();
            update_shown();
        });
        // destroyed comes from the QObject base, when the ScalePort part is already gone. The
        // pointer must be null before update_shown() runs, or it would call configured() on a dead
        // object.
        connect(scale_, &QObject::destroyed, this, [this] {
            scale_ = nullptr;
            update_shown();
        });
    }
    clear_mark();
    update_shown();
}

// Hides the mark without a configured scale but does not bring it back; only show_mark() does
// that.
void ScaleFieldLink::update_shown() {
    const bool on = scale_ && scale_->configured();
    button_->setVisible(on);
    if (shortcut_) shortcut_->setEnabled(on);
    if (!on) mark_->hide();
}

bool ScaleFieldLink::fill() {
    if (!scale_ || !scale_->configured() || !field_->isEnabled()) return false;
    const scale_reading::Take t = scale_->take();
    if (!t.ok()) {
        show_mark(t.message, "#c62828");
        return false;
    }
    // setValue() emits valueChanged before it returns. If the field held 5.20 from the scale and
    // 7.35 arrives, the handler would otherwise clear the mark in the middle of the fill.
    filling_ = true;
    field_->setValue(*t.grams);
    filling_ = false;
    from_scale_ = true;
    // Built from the reading, not from the field, which may round the value to its decimals or
    // hold it to its range.
    field_->setToolTip(
        QStringLiteral("⚖ Teraziden alındı: %1 g").arg(scale_reading::grams_text(*t.grams)));
    show_mark(MARK_TEXT, "#2e7d32");
    return true;
}

void ScaleFieldLink::show_mark(const QString& text, const char* colour) {
    mark_->setStyleSheet(QStringLiteral("color: %1; font-size: 11px; font-weight: bold; "
                                        "background: transparent; border: none;")
                             .arg(QLatin1String(colour)));
    mark_->setText(text);
    mark_->setVisible(scale_ && scale_->configured());
}

void ScaleFieldLink::clear_mark() {
    from_scale_ = false;
    field_->setToolTip(QString());
    mark_->clear();
    mark_->hide();
    mark_->setToolTip(QString());
}
