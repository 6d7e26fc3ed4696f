#pragma once

#include <QSettings>
#include <memory>

// The settings of this workstation (its devices), kept for the user of the machine under
// "Velmora/Velmora" wherever the platform keeps QSettings. Every device section reads and
// writes through this one store.
std::unique_ptr<QSettings> workstation_settings();
