// The stand-in's reading of a raw request before the HTTP layer sees it (the head check
// behind the size limit), and the escaping of request values for its log.
#include "fuzz_support.h"
#include "request_head.h"
#include "request_log.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = fuzz_bytes(data, size);
    const RequestHead head = inspect_request_head(bytes);
    if (head.complete && (head.length > bytes.size() || head.length < 4)) std::abort();
    if (head.content_length && *head.content_length < 0) std::abort();
    const QString value = log_value(QString::fromUtf8(bytes), 200);
    // No escaped value may start a field or a line.
    for (const QChar c : value)
        if (c.isSpace() || c == QLatin1Char('=')) std::abort();
    return 0;
}
