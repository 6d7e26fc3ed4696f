#pragma once

#include "services/vendor_response.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>

// The parsers print their diagnostic lines on standard output; the fuzzer's own reports go to
// standard error, so the lines are dropped to keep the run fast.
#define VELMORA_FUZZ_QUIET_STDOUT()                                                                \
    extern "C" int LLVMFuzzerInitialize(int*, char***) {                                           \
        if (!std::freopen("/dev/null", "w", stdout)) return 1;                                     \
        return 0;                                                                                  \
    }

inline QByteArray fuzz_bytes(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

inline QString fuzz_text(const uint8_t* data, size_t size) {
    return QString::fromUtf8(fuzz_bytes(data, size));
}

// An answer with status 200 and these bytes as its body, read as the HTTP layer reads it.
inline VendorResponse fuzz_answer(const uint8_t* data, size_t size) {
    VendorResponse response;
    response.status = 200;
    response.body = fuzz_bytes(data, size);
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(response.body, &error);
    if (error.error != QJsonParseError::NoError) {
        response.outcome = VendorOutcome::NotJson;
        return response;
    }
    response.outcome = VendorOutcome::Ok;
    response.json = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
    return response;
}
