#include "services/rate_service.h"

#include "models/console.h"

#include <stdexcept>

const QString LiveRateService::LINE_INVALID = QStringLiteral("API response invalid or not ready.");
const QString LiveRateService::LINE_UNREACHABLE =
    QStringLiteral("⚠️ Uyarı: API (7000) bağlanılamadı. (Sunucu kapalı olabilir)");
const QString LiveRateService::LINE_TIMEOUT =
    QStringLiteral("⏳ Bilgi: API yanıt vermekte gecikti. (Timeout). Tekrar deneniyor...");
const QString LiveRateService::LINE_ERROR_PREFIX = QStringLiteral("❌ HATA: API veri çekme hatası: ");

LiveRateService::LiveRateService(QString base_url, int timeout_ms)
    : http_(std::move(base_url), timeout_ms) {}

QUrl LiveRateService::api_url() const { return http_.endpoint(QString::fromLatin1(SCRIPT)); }

FetchedRates LiveRateService::fetch_rates() const {
    return _parse_response(http_.get(QString::fromLatin1(SCRIPT)));
}

FetchedRates LiveRateService::_parse_response(const VendorResponse&) { return std::nullopt; }

RatesRecord LiveRateService::_parse_harem_data(const QJsonObject&) { return {}; }

std::optional<double> LiveRateService::clean_float(const QJsonValue&) { return std::nullopt; }

const std::vector<RateKeyRow>& LiveRateService::key_table() {
    static const std::vector<RateKeyRow> table;
    return table;
}
