#include "services/rate_service.h"

#include "models/console.h"

#include <charconv>
#include <stdexcept>
#include <string>

const QString LiveRateService::LINE_INVALID = QStringLiteral("API response invalid or not ready.");
const QString LiveRateService::LINE_UNREACHABLE =
    QStringLiteral("⚠️ Uyarı: API (7000) bağlanılamadı. (Sunucu kapalı olabilir)");
const QString LiveRateService::LINE_TIMEOUT =
    QStringLiteral("⏳ Bilgi: API yanıt vermekte gecikti. (Timeout). Tekrar deneniyor...");
const QString LiveRateService::LINE_ERROR_PREFIX =
    QStringLiteral("❌ HATA: API veri çekme hatası: ");

LiveRateService::LiveRateService(QString base_url, int timeout_ms)
    : http_(std::move(base_url), timeout_ms) {}

QUrl LiveRateService::api_url() const {
    return http_.endpoint(QString::fromLatin1(SCRIPT));
}

FetchedRates LiveRateService::fetch_rates() const {
    return _parse_response(http_.get(QString::fromLatin1(SCRIPT)));
}

FetchedRates LiveRateService::_parse_response(const VendorResponse& response) {
    switch (response.outcome) {
    case VendorOutcome::ConnectionFailed:
        console_print(LINE_UNREACHABLE);
        return std::nullopt;
    case VendorOutcome::ReadTimeout:
        console_print(LINE_TIMEOUT);
        return std::nullopt;
    case VendorOutcome::HttpStatus:
        console_print(LINE_INVALID);
        return std::nullopt;
    case VendorOutcome::TransferFailed:
    case VendorOutcome::NotJson:
    case VendorOutcome::Untrusted:
        console_print(LINE_ERROR_PREFIX + response.error);
        return std::nullopt;
    case VendorOutcome::Ok:
        break;
    }

    if (!response.json.isObject()) {
        console_print(LINE_ERROR_PREFIX + QStringLiteral("the answer is not a JSON object"));
        return std::nullopt;
    }
    const QJsonObject answer = response.json.toObject();
    try {
        if (answer.value(QLatin1String("status")) == QJsonValue(QLatin1String("success"))) {
            const QJsonValue data = answer.value(QLatin1String("data"));
            if (data.isUndefined()) return RatesRecord{};
            if (!data.isObject()) throw std::runtime_error("'data' is not a JSON object");
            return _parse_harem_data(data.toObject());
        }
        if (answer.contains(QLatin1String("has_altin"))) return _parse_harem_data(answer);
    } catch (const std::exception& e) {
        console_print(LINE_ERROR_PREFIX + QString::fromUtf8(e.what()));
        return std::nullopt;
    }
    console_print(LINE_INVALID);
    return std::nullopt;
}

RatesRecord LiveRateService::_parse_harem_data(const QJsonObject& feed) {
    RatesRecord record;
    for (const RateKeyRow& row : key_table()) {
        const auto it = feed.constFind(row.feed_key);
        if (it == feed.constEnd()) continue;
        if (!it->isObject())
            throw std::runtime_error("entry '" + row.feed_key.toStdString() +
                                     "' is not a JSON object");
        const QJsonObject entry = it->toObject();
        const std::optional<double> buy = clean_float(entry.value(QLatin1String("alis")));
        const std::optional<double> sell = clean_float(entry.value(QLatin1String("satis")));
        if (!buy || !sell) continue;
        record.insert(row.rate_key, RateEntry{row.name, row.icon, *buy, *sell});
    }
    return record;
}

std::optional<double> LiveRateService::clean_float(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Undefined:
    case QJsonValue::Null:
        return 0.0;
    case QJsonValue::Bool:
        // false counts as "no value"; true is not a price.
        if (!value.toBool()) return 0.0;
        return std::nullopt;
    case QJsonValue::Double:
        return value.toDouble();
    case QJsonValue::String:
        break;
    default:
        // Arrays and objects are never prices.
        return std::nullopt;
    }

    const QString text = value.toString();
    if (text.isEmpty()) return 0.0;
    // Every "." goes, every "," becomes the decimal point; then a plain decimal must remain:
    // optional sign, digits with at most one point, blanks only around it. No exponent, no
    // inf/nan - a feed text like that is not a price.
    std::string digits;
    digits.reserve(static_cast<size_t>(text.size()));
    for (const QChar c : text) {
        if (c == QLatin1Char('.')) continue;
        if (c == QLatin1Char(','))
            digits.push_back('.');
        else if (c.isSpace())
            digits.push_back(' ');
        else if (c.unicode() < 0x80)
            digits.push_back(static_cast<char>(c.unicode()));
        else
            return std::nullopt;
    }
    size_t begin = digits.find_first_not_of(' ');
    if (begin == std::string::npos) return std::nullopt;
    const size_t end = digits.find_last_not_of(' ') + 1;
    bool negative = false;
    if (digits[begin] == '+' || digits[begin] == '-') {
        negative = digits[begin] == '-';
        ++begin;
    }
    int points = 0;
    int figures = 0;
    for (size_t i = begin; i < end; ++i) {
        if (digits[i] == '.')
            ++points;
        else if (digits[i] >= '0' && digits[i] <= '9')
            ++figures;
        else
            return std::nullopt;
    }
    if (figures == 0 || points > 1) return std::nullopt;
    double number = 0.0;
    const auto [ptr, ec] = std::from_chars(digits.data() + begin, digits.data() + end, number);
    if (ec != std::errc() || ptr != digits.data() + end) return std::nullopt;
    return negative ? -number : number;
}

const std::vector<RateKeyRow>& LiveRateService::key_table() {
    static const std::vector<RateKeyRow> table = {
        {QStringLiteral("has_altin"), QStringLiteral("HAS"), QStringLiteral("Has Altın"),
         QStringLiteral("🥇")},
        {QStringLiteral("dolar"), QStringLiteral("USD"), QStringLiteral("ABD Doları"),
         QStringLiteral("💲")},
        {QStringLiteral("euro"), QStringLiteral("EUR"), QStringLiteral("Euro"),
         QStringLiteral("💶")},
        {QStringLiteral("yeni_ceyrek"), QStringLiteral("CEYREK_YENI"),
         QStringLiteral("Yeni Çeyrek"), QStringLiteral("🪙")},
        {QStringLiteral("yeni_yarim"), QStringLiteral("YARIM_YENI"), QStringLiteral("Yeni Yarım"),
         QStringLiteral("🪙")},
        {QStringLiteral("yeni_tam"), QStringLiteral("TAM_YENI"), QStringLiteral("Yeni Tam"),
         QStringLiteral("💰")},
        {QStringLiteral("eski_ceyrek"), QStringLiteral("CEYREK_ESKI"),
         QStringLiteral("Eski Çeyrek"), QString()},
        {QStringLiteral("eski_yarim"), QStringLiteral("YARIM_ESKI"), QStringLiteral("Eski Yarım"),
         QString()},
        {QStringLiteral("eski_tam"), QStringLiteral("TAM_ESKI"), QStringLiteral("Eski Tam"),
         QStringLiteral("💰")},
        {QStringLiteral("yeni_gremse"), QStringLiteral("GREMSE_YENI"),
         QStringLiteral("Yeni Gremse"), QStringLiteral("📦")},
        {QStringLiteral("eski_gremse"), QStringLiteral("GREMSE_ESKI"),
         QStringLiteral("Eski Gremse"), QStringLiteral("📦")},
        {QStringLiteral("22_ayar"), QStringLiteral("22_AYAR"), QStringLiteral("22 Ayar Bilezik"),
         QStringLiteral("💍")},
        {QStringLiteral("14_ayar"), QStringLiteral("14_AYAR"), QStringLiteral("14 Ayar Altın"),
         QStringLiteral("💍")},
        {QStringLiteral("ons"), QStringLiteral("ONS"), QStringLiteral("Ons Altın"),
         QStringLiteral("\u2696\uFE0F")},
    };
    return table;
}
