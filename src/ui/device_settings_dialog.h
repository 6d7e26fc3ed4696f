#pragma once

#include <QDialog>
#include <QList>

class QPushButton;
class QScrollArea;
class QVBoxLayout;
class DeviceSettingsPanel;
class ScalePort;
class ScaleSettingsPanel;
class ShopDetailsPanel;

// "Cihazlar": this workstation's devices, one section per device, and the shop's details its
// receipts print, for the administrator.
// "Kaydet" has every section that is a DeviceSettingsPanel write its settings, then emits
// saved(); "İptal" writes nothing.
class DeviceSettingsDialog : public QDialog {
    Q_OBJECT
public:
    // `scale` is the program's scale, which the scale section's test borrows its port from;
    // may be null.
    explicit DeviceSettingsDialog(ScalePort* scale = nullptr, QWidget* parent = nullptr);

    // Adds a section under `title`; the dialog takes `panel` over.
    void add_section(const QString& title, QWidget* panel);
    void save();
    // Tall enough for every section when the screen has room, otherwise the screen's height:
    // the sections then scroll.
    QSize sizeHint() const override;

    ScaleSettingsPanel* scale_panel() const { return scale_panel_; }
    ShopDetailsPanel* shop_panel() const { return shop_panel_; }
    QPushButton* save_button() const { return btn_save_; }
    QPushButton* cancel_button() const { return btn_cancel_; }

signals:
    void saved();

private:
    QVBoxLayout* sections_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QList<QWidget*> panels_;
    ScaleSettingsPanel* scale_panel_ = nullptr;
    ShopDetailsPanel* shop_panel_ = nullptr;
    QPushButton* btn_save_ = nullptr;
    QPushButton* btn_cancel_ = nullptr;
};
