#pragma once

#include <QSettings>
#include <memory>

namespace devices {

// The settings file of this workstation ("Velmora"/"velmora" in the user's scope), where the
// device settings live.
std::unique_ptr<QSettings> workstation_settings();

} // namespace devices
