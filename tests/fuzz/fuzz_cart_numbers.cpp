// The readers of typed and shown numbers, and the phone field's rule.
#include "domain/amount_format.h"
#include "domain/number_reading.h"
#include "domain/phone_format.h"
#include "domain/pricing.h"
#include "fuzz_support.h"

// The results are dropped, so an input fails only if a reader crashes, hangs or lets an exception
// escape.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = fuzz_text(data, size);
    (void)pricing::safe_float(text);
    int quantity = 0;
    (void)pricing::parse_quantity(text, &quantity);
    bool ok = false;
    (void)parse_screen_amount(text, &ok);
    (void)read_money(text, QStringLiteral("Tutar"));
    (void)read_measure(text, QStringLiteral("Ağırlık"));
    // The typed text follows a fixed "05", so the rule sees a number already begun, even for empty
    // input.
    int automatic = 2;
    (void)phone_after_edit(QStringLiteral("05") + text, automatic);
    return 0;
}
