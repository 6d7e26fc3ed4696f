#include "services/devices/workstation_settings.h"

std::unique_ptr<QSettings> workstation_settings() {
    // Named here rather than through the application object, whose names the start-up
    // leaves unset.
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("Velmora"), QStringLiteral("velmora"));
}
