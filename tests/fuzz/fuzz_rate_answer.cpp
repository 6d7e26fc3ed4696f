// The rate service's reading of an answer body, as the HTTP layer hands it over.
#include "fuzz_support.h"
#include "services/rate_service.h"

VELMORA_FUZZ_QUIET_STDOUT()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const VendorResponse response = fuzz_answer(data, size);
    const FetchedRates rates = LiveRateService::_parse_response(response);
    if (rates) (void)rates->size();
    return 0;
}
