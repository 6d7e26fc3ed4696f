/*
 * Sends the four user-management requests as JSON POSTs and sorts each answer into one result
 * type. The actions build only their own body fields; send() adds the administrator's credentials
 * and the action query, posts through VendorHttp and hands the response to result_from(). A call
 * changes nothing in the client, and the credentials given at construction go out with each
 * request.
 */
#include "services/staff_client.h"

#include <QJsonObject>
#include <QJsonValue>

StaffClient::StaffClient(StaffCredentials credentials, QString base_url, int timeout_ms)
    : credentials_(std::move(credentials)), http_(std::move(base_url), timeout_ms) {}

QUrl StaffClient::api_url(const QString& action) const {
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("action"), action);
    return http_.endpoint(QString::fromLatin1(SCRIPT), q);
}

StaffResult StaffClient::list_staff() const {
    return send(QStringLiteral("list"), {});
}

StaffResult StaffClient::add_staff(const QString& full_name, const QString& username,
                                   const QString& password, const QString& role) const {
    QJsonObject body;
    body.insert(QStringLiteral("new_fullname"), full_name);
    body.insert(QStringLiteral("new_username"), username);
    body.insert(QStringLiteral("new_password"), password);
    body.insert(QStringLiteral("new_role"), role);
    return send(QStringLiteral("add"), body);
}

StaffResult StaffClient::delete_staff(const QVariant& target_id) const {
    QJsonObject body;
    // fromVariant keeps the id's JSON type: a number goes back as a number and a text as a text.
    body.insert(QStringLiteral("target_id"), QJsonValue::fromVariant(target_id));
    return send(QStringLiteral("delete"), body);
}

StaffResult StaffClient::update_role(const QVariant& target_id, const QString& new_role) const {
    QJsonObject body;
    body.insert(QStringLiteral("target_id"), QJsonValue::fromVariant(target_id));
    body.insert(QStringLiteral("new_role"), new_role);
    return send(QStringLiteral("update_role"), body);
}

StaffResult StaffClient::result_from(const VendorResponse& response) {
    StaffResult result;
    result.status = response.status;
    switch (response.outcome) {
    case VendorOutcome::HttpStatus:
        result.outcome = StaffOutcome::HttpStatus;
        return result;
    case VendorOutcome::Ok:
        break;
    default:
        result.outcome = StaffOutcome::Failed;
        result.message = response.error;
        return result;
    }
    // VendorOutcome::Ok covers any JSON value, so an answer such as [] or 5 gets this far with
    // status 200 and ends as Failed.
    if (!response.json.isObject()) {
        result.outcome = StaffOutcome::Failed;
        result.message = QStringLiteral("Invalid answer: not a JSON object");
        return result;
    }
    const QJsonObject answer = response.json.toObject();
    result.answer = answer.toVariantMap();
    result.message = answer.value(QLatin1String("message")).toVariant().toString();
    // A missing `success` counts as refused, while 1 or a non-empty text counts as success.
    result.outcome = VendorHttp::is_truthy(answer.value(QLatin1String("success")))
                         ? StaffOutcome::Ok
                         : StaffOutcome::Refused;
    return result;
}

StaffResult StaffClient::send(const QString& action, QJsonObject body) const {
    // insert() replaces an equal key, so the stored credentials win over the caller's fields. The
    // body is taken by value, which leaves the caller's object unchanged.
    body.insert(QStringLiteral("admin_username"), credentials_.username);
    body.insert(QStringLiteral("admin_password"), credentials_.password);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("action"), action);
    return result_from(http_.post_json(QString::fromLatin1(SCRIPT), body, query));
}
