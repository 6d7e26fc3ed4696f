// The counter's part of the scale: its weight into the selected cart line's "Gr".
#include "ui/pos_window.h"

#include "domain/scale_reading.h"
#include "services/devices/scale_port.h"
#include "ui/custom_message_box.h"
#include "ui/scale_field_link.h"

#include <QItemSelectionModel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>

// Has to run before set_scale(), since _update_scale_shown() uses the shortcut without testing it.
// The call at the end leaves the key disabled until a configured scale is set.
void POSWindow::build_scale_key() {
    // Like F12: a key of the page, since the buttons take no focus.
    scale_key_ = new QShortcut(QKeySequence(Qt::Key_F8), this);
    // Active only while the keyboard focus is in this page or one of its children, so F8 elsewhere
    // in the window does not reach the cart.
    scale_key_->setContext(Qt::WidgetWithChildrenShortcut);
    connect(scale_key_, &QShortcut::activated, this, &POSWindow::fill_weight_from_scale);
    _update_scale_shown();
}

// The scale is not owned, and null is allowed: it takes away the key and the button. The old scale
// is disconnected first; otherwise its later destruction would clear the pointer to the new one.
// Setting the same scale twice does not double the connections for the same reason.
void POSWindow::set_scale(ScalePort* scale) {
    if (scale_) scale_->disconnect(this);
    scale_ = scale;
    if (scale_) {
        connect(scale_, &ScalePort::settings_changed, this, &POSWindow::_update_scale_shown);
        connect(scale_, &QObject::destroyed, this, [this] {
            // Cleared before the update, because destroyed comes from the QObject destructor, when
            // the ScalePort part is already gone and configured() must not be called.
            scale_ = nullptr;
            _update_scale_shown();
        });
    }
    _update_scale_shown();
}

// Can be called any number of times; it brings the key and the button in line with the present
// state of the scale.
void POSWindow::_update_scale_shown() {
    const bool on = scale_ && scale_->configured();
    scale_key_->setEnabled(on);
    // The button exists only with a scale: without one the barcode card is as it always was.
    if (!on) {
        delete btn_scale_;
        // Reset so that a scale configured later gets a new button; the check below would
        // otherwise see a dangling pointer.
        btn_scale_ = nullptr;
        return;
    }
    // A settings change with the scale still configured keeps the existing button instead of
    // adding a second one.
    if (btn_scale_) return;
    btn_scale_ = new QPushButton(ScaleFieldLink::BUTTON_TEXT, barcode_input_->parentWidget());
    btn_scale_->setToolTip(QStringLiteral("Seçili satırın ağırlığını teraziden alır (F8)"));
    btn_scale_->setFocusPolicy(Qt::NoFocus);
    btn_scale_->setCursor(Qt::PointingHandCursor);
    btn_scale_->setStyleSheet(QStringLiteral(
        "QPushButton { background-color: #FFF8E1; color: #6D4C00; border: 1px solid #D4AF37; "
        "border-radius: 6px; padding: 6px 10px; font-weight: bold; font-size: 13px; }"
        "QPushButton:hover { background-color: #FFECB3; }"));
    connect(btn_scale_, &QPushButton::clicked, this, &POSWindow::fill_weight_from_scale);
    // Connected after the fill, and slots run in the order of connection: the weight is taken
    // first, then the keyboard goes back to the barcode field, also when the fill ended in a
    // warning.
    connect(btn_scale_, &QPushButton::clicked, this, &POSWindow::_focus_barcode);
    barcode_card_layout_->addWidget(btn_scale_);
    btn_scale_->show(); // the layout would show it only on the next pass of the event loop
}

// Gives -1 when nothing is selected. With several cells selected, the row of the first listed one
// counts.
int POSWindow::_selected_cart_row() const {
    const QItemSelectionModel* selection = cart_table_->selectionModel();
    if (!selection) return -1;
    const QModelIndexList rows = selection->selectedIndexes();
    if (!rows.isEmpty()) return rows.first().row();
    const QModelIndex current = selection->currentIndex();
    // The current cell alone is not enough: it can outlast the selection, and the weight would
    // then go to a row not shown as selected.
    return current.isValid() && selection->isSelected(current) ? current.row() : -1;
}

// The scale is read last, after the cart, the row and the kind of line have passed, so a refused
// press takes no reading. True only if the model accepted the weight.
bool POSWindow::fill_weight_from_scale() {
    if (!scale_ || !scale_->configured()) return false;
    if (_refuse_while_unsettled()) return false;
    const int row = _selected_cart_row();
    if (row < 0 || row >= cart_model_->rowCount()) {
        CustomMessageBox::show_warning(this, QStringLiteral("Uyarı"),
                                       QStringLiteral("Ağırlığı teraziden almak için önce "
                                                      "sepette bir satır seçin."));
        return false;
    }
    const CartRow& line = cart_model_->row_at(row);
    // A dash in the weight cell marks a line sold by the piece, which has no weight to fill.
    if (line.weight.text == QLatin1String("-")) {
        CustomMessageBox::show_warning(
            this, QStringLiteral("Uyarı"),
            QStringLiteral("\"%1\" adetle satılır; ağırlığı teraziden alınmaz.").arg(line.name));
        return false;
    }
    const scale_reading::Take t = scale_->take();
    if (!t.ok()) {
        CustomMessageBox::show_warning(this, QStringLiteral("Terazi"),
                                       t.message + QStringLiteral("; ağırlık alınmadı."));
        return false;
    }
    return cart_model_->set_weight_from_scale(row, scale_reading::grams_text(*t.grams));
}
