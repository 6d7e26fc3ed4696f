#include "services/staff_client.h"

#include <QJsonObject>

StaffClient::StaffClient(UserInfo user_info, QString base_url, int timeout_ms)
    : user_info_(std::move(user_info)), http_(std::move(base_url), timeout_ms) {}

QUrl StaffClient::api_url(const QString& action) const {
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("action"), action);
    return http_.endpoint(QString::fromLatin1(SCRIPT), q);
}

StaffResult StaffClient::list_staff() const { return {}; }

StaffResult StaffClient::add_staff(const QString&, const QString&, const QString&,
                                   const QString&) const {
    return {};
}

StaffResult StaffClient::delete_staff(const QVariant&) const { return {}; }

StaffResult StaffClient::update_role(const QVariant&, const QString&) const { return {}; }

StaffResult StaffClient::result_from(const VendorResponse&) { return {}; }

StaffResult StaffClient::send(const QString&, QJsonObject) const { return {}; }
