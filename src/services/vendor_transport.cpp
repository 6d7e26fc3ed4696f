/*
 * Builds the transport settings from two environment variables on each call, caching nothing.
 */
#include "services/vendor_transport.h"

#include <QtGlobal>

VendorTransport VendorTransport::from_environment() {
    VendorTransport t;
    t.ca_file = qEnvironmentVariable("VELMORA_CA_FILE");
    // " YES " allows plain http; unset, "0" or "on" leaves it refused.
    const QString plain = qEnvironmentVariable("VELMORA_ALLOW_PLAIN_HTTP").trimmed().toLower();
    t.allow_plain_http = plain == QLatin1String("1") || plain == QLatin1String("true") ||
                         plain == QLatin1String("yes");
    return t;
}
