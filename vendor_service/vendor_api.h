#pragma once

#include "api_reply.h"
#include "vendor_records.h"

#include <QByteArray>
#include <optional>

class VendorStore;

// The rules of the login and staff endpoints, independent of HTTP. Refusals answer status 200
// with "success": false and a Turkish "message", which the program shows to the user as it is;
// only malformed requests and storage failures use other statuses.
class VendorApi {
public:
    explicit VendorApi(VendorStore& store);

    ApiReply login(const QByteArray& body);

    // action: "list", "add", "delete" or "update_role". Every action is authorised by the
    // "admin_username" / "admin_password" of the body, which must name an admin account; it
    // acts only on accounts of that admin's shop.
    ApiReply manage_users(const QString& action, const QByteArray& body);

private:
    ApiReply list_users(const UserRecord& admin);
    ApiReply add_user(const UserRecord& admin, const QJsonObject& request);
    ApiReply delete_user(const UserRecord& admin, const QJsonObject& request);
    ApiReply update_role(const UserRecord& admin, const QJsonObject& request);

    // The account of the shop of `admin` that `target_id` names, if any.
    std::optional<UserRecord> target_of(const UserRecord& admin, const QJsonObject& request);

    // The account of that login name and password, or none. `known` gets the account's login
    // name whenever the name exists, also when the password is wrong, for the log.
    std::optional<UserRecord> authenticate(const QString& username, const QString& password,
                                           QString* known);

    VendorStore& store_;
};
