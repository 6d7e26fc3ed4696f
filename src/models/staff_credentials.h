#pragma once

#include <QString>

// The administrator's login name and password, which authorise every request of the staff
// page. Only the login, the start-up that hands it over and the staff page hold it; it has
// no printing on purpose.
struct StaffCredentials {
    QString username;
    QString password;

    bool empty() const { return username.isEmpty() || password.isEmpty(); }
    bool operator==(const StaffCredentials&) const = default;
};
