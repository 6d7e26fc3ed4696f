#pragma once

#include <QSettings>
#include <memory>

// The settings of this workstation (its devices, its transport security), kept for the user of
// the machine under "Velmora/velmora" wherever the platform keeps QSettings. Every device
// section reads and writes through this one store.
std::unique_ptr<QSettings> workstation_settings();

namespace devices {
using ::workstation_settings;
} // namespace devices
