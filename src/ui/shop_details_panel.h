#pragma once

#include "ui/device_settings_panel.h"

#include <QWidget>

class QLineEdit;
class QPlainTextEdit;

// "Dükkân Bilgileri" of the device settings: the address, phone, tax office and tax number
// printed under the shop's name on every receipt of this workstation. A field left empty
// prints nothing.
class ShopDetailsPanel : public QWidget, public DeviceSettingsPanel {
    Q_OBJECT
public:
    explicit ShopDetailsPanel(QWidget* parent = nullptr);

    void save() override;

    QPlainTextEdit* address() const { return txt_address_; }
    QLineEdit* phone() const { return txt_phone_; }
    QLineEdit* tax_office() const { return txt_tax_office_; }
    QLineEdit* tax_number() const { return txt_tax_number_; }

private:
    QPlainTextEdit* txt_address_ = nullptr;
    QLineEdit* txt_phone_ = nullptr;
    QLineEdit* txt_tax_office_ = nullptr;
    QLineEdit* txt_tax_number_ = nullptr;
};
