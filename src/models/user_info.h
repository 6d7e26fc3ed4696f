#pragma once

#include <QString>
#include <QVariantMap>

// The user info record made by the login: the answer's `user` object completed with
// `role`, `username`, `password`, `shop_id` and `shop_name`. An empty map means "no record".
// The password stays in memory only (it authorises the staff requests); never print it.
using UserInfo = QVariantMap;

inline int user_shop_id(const UserInfo& info) {
    bool ok = false;
    const int id = info.value(QStringLiteral("shop_id")).toInt(&ok);
    return ok && info.contains(QStringLiteral("shop_id")) ? id : 1;
}

inline QString user_shop_name(const UserInfo& info) {
    const QString name = info.value(QStringLiteral("shop_name")).toString();
    return info.contains(QStringLiteral("shop_name")) ? name : QStringLiteral("Velmora Kuyumculuk");
}

inline QString user_role(const UserInfo& info) {
    return info.contains(QStringLiteral("role")) ? info.value(QStringLiteral("role")).toString()
                                                 : QStringLiteral("staff");
}
