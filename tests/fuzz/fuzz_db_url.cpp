// The database URL parser, which reads settings handed out by the login service.
#include "database/database_error.h"
#include "database/db_url.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString url = fuzz_text(data, size);
    try {
        (void)DbUrl::parse(url);
    } catch (const DatabaseError&) {
        // Refused with a clear text, as intended.
    }
    (void)DbUrl::redact(url);
    (void)form_encode(form_decode(url));
    return 0;
}
