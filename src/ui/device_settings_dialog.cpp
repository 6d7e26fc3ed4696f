/*
 * Builds a modal dialog from a list of device sections and saves them together. add_section() puts
 * each panel in a titled box and remembers it in panels_; save() walks that list and then emits
 * saved(). The constructor adds the scale section itself, and further sections can be added from
 * outside.
 */
#include "ui/device_settings_dialog.h"

#include "ui/device_settings_panel.h"
#include "ui/scale_settings_panel.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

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

    // Sections get a layout of their own, so one added later still lands above the stretch and the
    // buttons. It must exist before the first add_section() call.
    sections_ = new QVBoxLayout;
    sections_->setSpacing(12);
    layout->addLayout(sections_);
    layout->addStretch();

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
    // Saves before accepting, so the settings are written and saved() is emitted by the time the
    // dialog closes with Accepted.
    connect(btn_save_, &QPushButton::clicked, this, [this] {
        save();
        accept();
    });

    scale_panel_ = new ScaleSettingsPanel(scale, this);
    add_section(QStringLiteral("⚖ Hassas Terazi"), scale_panel_);
}

void DeviceSettingsDialog::add_section(const QString& title, QWidget* panel) {
    auto* box = new QGroupBox(title, this);
    box->setStyleSheet(QStringLiteral("QGroupBox { font-weight: bold; }"));
    auto* inner = new QVBoxLayout(box);
    // The box becomes the panel's parent and deletes it with the dialog; panels_ only points to
    // it.
    panel->setParent(box);
    inner->addWidget(panel);
    sections_->addWidget(box);
    panels_.append(panel);
}

void DeviceSettingsDialog::save() {
    // Panels are saved in the order they were added. The cast goes from QWidget across to an
    // interface that is not a QObject, so it needs dynamic_cast; a panel without the interface is
    // shown but skipped here.
    for (QWidget* panel : panels_)
        if (auto* p = dynamic_cast<DeviceSettingsPanel*>(panel)) p->save();
    emit saved();
}
