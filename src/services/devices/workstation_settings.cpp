#include "services/devices/workstation_settings.h"

namespace devices {

std::unique_ptr<QSettings> workstation_settings() {
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("Velmora"), QStringLiteral("velmora"));
}

} // namespace devices
