#pragma once

class DeviceSettingsPanel {
public:
    virtual ~DeviceSettingsPanel() = default;
    virtual void save() = 0;
};
