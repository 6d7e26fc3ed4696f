#include "services/vendor_http.h"

#include <QJsonArray>
#include <QJsonObject>

VendorHttp::VendorHttp(QString base_url, int timeout_ms)
    : base_url_(std::move(base_url)), timeout_ms_(timeout_ms) {}

QUrl VendorHttp::endpoint(const QString& script, const QUrlQuery& query) const {
    QString base = base_url_;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QUrl url(base + QLatin1Char('/') + script);
    if (!query.isEmpty())
        url.setQuery(query);
    return url;
}

VendorResponse VendorHttp::get(const QString& script, const QUrlQuery& query) const {
    return send(endpoint(script, query), nullptr);
}

VendorResponse VendorHttp::post_json(const QString& script, const QJsonObject& body,
                                     const QUrlQuery& query) const {
    const QByteArray bytes = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return send(endpoint(script, query), &bytes);
}

bool VendorHttp::is_truthy(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double:
        return value.toDouble() != 0.0;
    case QJsonValue::String:
        return !value.toString().isEmpty();
    case QJsonValue::Array:
        return !value.toArray().isEmpty();
    case QJsonValue::Object:
        return !value.toObject().isEmpty();
    default:
        return false;
    }
}

VendorResponse VendorHttp::send(const QUrl&, const QByteArray*) const {
    VendorResponse r;
    r.error = QStringLiteral("not implemented");
    return r;
}
