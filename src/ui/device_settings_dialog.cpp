/*
 * Builds the dialog for this computer's device settings: a scrolling column of titled sections
 * above fixed buttons. The constructor lays out the frame first, because add_section() needs the
 * column and its closing stretch, and then adds the panels. Save goes through the panels in that
 * order, emits saved() and closes the dialog; cancel closes it without calling save().
 */
#include "ui/device_settings_dialog.h"

#include "ui/device_settings_panel.h"
#include "ui/scale_settings_panel.h"
#include "ui/shop_details_panel.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

DeviceSettingsDialog::DeviceSettingsDialog(ScalePort* scale, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Cihazlar"));
    setModal(true);
    setMinimumWidth(520);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("🔌 Cihazlar (bu bilgisayar)"), this);
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold; color: #333;"));
    layout->addWidget(title);
    auto* note = new QLabel(QStringLiteral("Ayarlar yalnız bu bilgisayar için saklanır. Boş "
                                           "bırakılan cihaz kullanılmaz."),
                            this);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: #777;"));
    layout->addWidget(note);

    // The sections scroll on a small screen; the buttons below them stay in sight.
    auto* scroll = scroll_ = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    sections_ = new QVBoxLayout(content);
    sections_->setContentsMargins(0, 0, 8, 0);
    sections_->setSpacing(12);
    // The stretch has to be there before the first section, as add_section() inserts in front of
    // the last item. Without it the second section would land above the first.
    sections_->addStretch();
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btn_cancel_ = new QPushButton(QStringLiteral("İptal"), this);
    btn_save_ = new QPushButton(QStringLiteral("Kaydet"), this);
    btn_save_->setDefault(true);
    btn_save_->setStyleSheet(
        QStringLiteral("QPushButton { background-color: #D4AF37; color: white; font-weight: bold; "
                       "border-radius: 6px; padding: 8px 18px; }"));
    buttons->addWidget(btn_cancel_);
    buttons->addWidget(btn_save_);
    layout->addLayout(buttons);
    connect(btn_cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(btn_save_, &QPushButton::clicked, this, [this] {
        // saved() is emitted inside save(), so directly connected receivers run while the dialog
        // is still open.
        save();
        accept();
    });

    scale_panel_ = new ScaleSettingsPanel(scale, this);
    add_section(QStringLiteral("⚖ Hassas Terazi"), scale_panel_);
    shop_panel_ = new ShopDetailsPanel(this);
    add_section(QStringLiteral("🏪 Dükkân Bilgileri"), shop_panel_);
}

void DeviceSettingsDialog::add_section(const QString& title, QWidget* panel) {
    auto* box = new QGroupBox(title, this);
    box->setStyleSheet(QStringLiteral("QGroupBox { font-weight: bold; }"));
    auto* inner = new QVBoxLayout(box);
    panel->setParent(box);
    inner->addWidget(panel);
    // Before the closing stretch, in the order they were added.
    sections_->insertWidget(sections_->count() - 1, box);
    panels_.append(panel);
}

// Asks for enough height to show the sections without scrolling, as far as the screen allows. If
// the base hint is 400 high, the content 900 and the viewport 300, 600 are hidden and the hint
// becomes 1000; on a screen with 768 available it is cut to 688. Content shorter than the viewport
// adds nothing.
QSize DeviceSettingsDialog::sizeHint() const {
    QSize hint = QDialog::sizeHint();
    const QWidget* content = scroll_->widget();
    // What the scroll area hides: the content's own height beyond the area's.
    const int hidden = std::max(0, content->sizeHint().height() - scroll_->viewport()->height());
    hint.setHeight(hint.height() + hidden);
    hint.setWidth(std::max(hint.width(), content->sizeHint().width() + 40));
    if (const QScreen* s = screen()) {
        const QSize room = s->availableGeometry().size() - QSize(40, 80);
        hint = hint.boundedTo(room);
    }
    return hint;
}

void DeviceSettingsDialog::save() {
    // panels_ holds plain widgets, so the cast finds those that can save; a panel not derived from
    // DeviceSettingsPanel is passed over silently.
    for (QWidget* panel : panels_)
        if (auto* p = dynamic_cast<DeviceSettingsPanel*>(panel)) p->save();
    emit saved();
}
