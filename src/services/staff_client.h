#pragma once

#include "models/staff_credentials.h"
#include "services/staff_result.h"
#include "services/vendor_http.h"

#include <QString>
#include <QUrl>
#include <QVariant>

// The user-management endpoint's four actions, each authorised by the administrator's own
// login name and password. Every call blocks (see VendorHttp)
// and never throws; the texts of the page's boxes are in staff_texts.h.
class StaffClient {
public:
    static constexpr const char* SCRIPT = "api_manage_users.php";

    explicit StaffClient(StaffCredentials credentials,
                         QString base_url = QString::fromUtf8(VELMORA_API_BASE_URL),
                         int timeout_ms = VendorHttp::DEFAULT_TIMEOUT_MS);

    // The endpoint with the query key `action`.
    QUrl api_url(const QString& action) const;

    // On success `answer["users"]` holds the accounts (id, username, full_name, role).
    StaffResult list_staff() const;
    // On success `answer["real_username"]` is the login name the server gave the account.
    StaffResult add_staff(const QString& full_name, const QString& username,
                          const QString& password, const QString& role) const;
    // `target_id` is the account's `id` exactly as the list delivered it.
    StaffResult delete_staff(const QVariant& target_id) const;
    // On success and on refusal `message` is the server's text.
    StaffResult update_role(const QVariant& target_id, const QString& new_role) const;

    // The result for a finished request; the pure part of the four actions.
    static StaffResult result_from(const VendorResponse& response);

private:
    StaffResult send(const QString& action, QJsonObject body) const;

    StaffCredentials credentials_;
    VendorHttp http_;
};
