#pragma once

// A signed-in administrator for the tests that open the main window or the staff page.
// Header-only, since it needs the models layer, which the support library does not link.

#include "models/user_info.h"

namespace testsupport {

inline UserInfo admin_user(const QString& username, int shop_id = 1) {
    UserInfo info;
    info.username = username;
    info.role = QStringLiteral("admin");
    info.shop_id = shop_id;
    return info;
}

} // namespace testsupport
