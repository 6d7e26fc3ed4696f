#pragma once

#include "models/staff_credentials.h"
#include "models/user_info.h"
#include "services/login_result.h"
#include "services/vendor_http.h"

#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <optional>

// The login request and the pure rules around its answer. The messages of its results are in
// services/login_texts.h.
class LoginClient {
public:
    static constexpr const char* SCRIPT = "api_login.php";

    explicit LoginClient(QString base_url = QString::fromUtf8(VELMORA_API_BASE_URL),
                         int timeout_ms = VendorHttp::DEFAULT_TIMEOUT_MS);

    // The login endpoint: base URL, a slash and "api_login.php".
    QUrl api_url() const;

    // Blocking POST of {username, password} (both trimmed here). Never throws.
    LoginResult login(const QString& username, const QString& password) const;

    // The result for a finished request; the pure part of login().
    static LoginResult result_from(const VendorResponse& response);

    // HTML form encoding: a blank becomes "+", every byte of the UTF-8 form other than
    // ASCII letters, digits and "_.-~" becomes %XX with upper-case hex digits.
    static QString form_encode(const QString& text);

    // "mysql://user:pass@host:port/name" from the answer's `db_config`, with the defaults
    // (empty user and password, "localhost", 3306, "jewelry_db"). Null counts as absent.
    // `host` may list the servers of a cluster, "h1:p1,h2,h3:p3"; a server without a port of
    // its own takes `port`, so the URL names "h1:p1,h2:port,h3:p3".
    // Throws std::invalid_argument for settings that cannot make a usable URL (a port that
    // is not a number in 1..65535, a value of the wrong kind, a host or name that would
    // change the URL's structure).
    static QString build_mysql_url(const QVariantMap& db_config);

    // The user info record: `role` and `full_name` of the answer's `user` object, the
    // username as typed (trimmed), `shop_name` (default "Velmora Kuyumculuk") and `shop_id`
    // (default 1). The password is no part of it.
    // Throws std::invalid_argument when `shop_id` is not an integer.
    static UserInfo make_user_info(const QVariantMap& answer, const QString& username);

    // The credentials of the staff requests: the typed username and password, trimmed.
    static StaffCredentials make_credentials(const QString& username, const QString& password);

    // The offline record: username "offline_user", role "admin"; and its credentials, the
    // same name with the placeholder password.
    static UserInfo make_offline_user_info();
    static StaffCredentials make_offline_credentials();

private:
    static std::optional<QString> busy_message(const VendorResponse& response);

    VendorHttp http_;
};
