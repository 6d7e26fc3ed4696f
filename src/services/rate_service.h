#pragma once

#include "models/rates_record.h"
#include "services/vendor_http.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>
#include <vector>

// One row of the feed's key table: feed key, rate key, display name and icon.
struct RateKeyRow {
    QString feed_key;
    QString rate_key;
    QString name;
    QString icon;
};

// Fetches the live gold, coin and currency prices and turns them into the rates record.
// Keeps nothing between calls, so one instance serves successive calls from any thread.
class LiveRateService {
public:
    static constexpr const char* SCRIPT = "api_rates.php";

    // The four diagnostic lines; the last one is followed by the error's description.
    static const QString LINE_INVALID;      // "API response invalid or not ready."
    static const QString LINE_UNREACHABLE;  // "⚠️ Uyarı: API (7000) bağlanılamadı. ..."
    static const QString LINE_TIMEOUT;      // "⏳ Bilgi: API yanıt vermekte gecikti. ..."
    static const QString LINE_ERROR_PREFIX; // "❌ HATA: API veri çekme hatası: "

    explicit LiveRateService(QString base_url = QString::fromUtf8(VELMORA_API_BASE_URL),
                             int timeout_ms = VendorHttp::DEFAULT_TIMEOUT_MS);

    // The endpoint address: base URL, a slash and "api_rates.php".
    QUrl api_url() const;

    // Blocking GET of the rates. Nothing when the fetch failed (one console line written),
    // otherwise the record, which may be empty. Never throws.
    FetchedRates fetch_rates() const;

    // What a finished request gives, with the same console lines; the pure part of
    // fetch_rates.
    static FetchedRates _parse_response(const VendorResponse& response);

    // The record from a feed object, in key-table order. A price that fails the number
    // rule drops only its key; an entry that is not an object throws std::runtime_error.
    static RatesRecord _parse_harem_data(const QJsonObject& feed);

    // The number rule: absent, null, empty text, zero and false give 0.0; a JSON number its
    // value; anything else is read as Turkish number text ("2.950,45"). nullopt = fails.
    static std::optional<double> clean_float(const QJsonValue& value);

    static const std::vector<RateKeyRow>& key_table();

private:
    VendorHttp http_;
};
