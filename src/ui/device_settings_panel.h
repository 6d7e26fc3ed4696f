#pragma once

// A section of the "Cihazlar" dialog: a widget that also implements this keeps its device's
// settings and writes them when the dialog's "Kaydet" is pressed.
class DeviceSettingsPanel {
public:
    virtual ~DeviceSettingsPanel() = default;
    virtual void save() = 0;
};
