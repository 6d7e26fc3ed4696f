#include "services/login_client.h"

#include <stdexcept>

LoginClient::LoginClient(QString base_url, int timeout_ms)
    : http_(std::move(base_url), timeout_ms) {}

QUrl LoginClient::api_url() const { return http_.endpoint(QString::fromLatin1(SCRIPT)); }

LoginResult LoginClient::login(const QString&, const QString&) const { return {}; }

LoginResult LoginClient::result_from(const VendorResponse&) { return {}; }

QString LoginClient::form_encode(const QString& text) { return text; }

QString LoginClient::build_mysql_url(const QVariantMap&) { return {}; }

UserInfo LoginClient::make_user_info(const QVariantMap&, const QString&, const QString&) {
    return {};
}

UserInfo LoginClient::make_offline_user_info() { return {}; }
