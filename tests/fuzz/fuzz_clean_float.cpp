// The feed's price reader on texts and on numbers.
#include "fuzz_support.h"
#include "services/rate_service.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)LiveRateService::clean_float(QJsonValue(fuzz_text(data, size)));
    if (size >= sizeof(double)) {
        double d = 0;
        std::memcpy(&d, data, sizeof d);
        (void)LiveRateService::clean_float(QJsonValue(d));
    }
    return 0;
}
