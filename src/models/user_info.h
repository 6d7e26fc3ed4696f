#pragma once

#include <QMetaType>
#include <QString>

// The logged-in user as the pages see it, made by the login. It holds no password: the one
// page that needs the secret gets StaffCredentials of its own.
struct UserInfo {
    QString username{}; // as typed at the login, trimmed; empty means "no record"
    QString role = QStringLiteral("staff"); // an answer without a role counts as staff
    int shop_id = 1;
    QString shop_name = QStringLiteral("Velmora Kuyumculuk");
    QString full_name{}; // the account's own name, when the login answer gives one

    bool empty() const { return username.isEmpty(); }
    bool operator==(const UserInfo&) const = default;
};

Q_DECLARE_METATYPE(UserInfo)
