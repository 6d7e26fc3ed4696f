// The counter's readers of typed and shown numbers.
#include "domain/amount_format.h"
#include "domain/pricing.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = fuzz_text(data, size);
    (void)pricing::safe_float(text);
    int quantity = 0;
    (void)pricing::parse_quantity(text, &quantity);
    bool ok = false;
    (void)parse_screen_amount(text, &ok);
    return 0;
}
