// The scale's byte stream: cut into lines and read by each protocol's reader.
#include "domain/scale_line_buffer.h"
#include "domain/scale_reading.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ScaleLineBuffer buffer;
    // Fed in two pieces, so the partial-line path runs as well.
    const size_t half = size / 2;
    QList<QByteArray> lines =
        buffer.feed(QByteArray(reinterpret_cast<const char*>(data), int(half)));
    lines += buffer.feed(QByteArray(reinterpret_cast<const char*>(data) + half, int(size - half)));
    for (const QByteArray& line : lines) {
        if (line.isEmpty() || line.size() > ScaleLineBuffer::MAX_LINE || line.contains('\n') ||
            line.contains('\r'))
            std::abort();
        for (const ScaleProtocol p : scale_reading::all_protocols()) {
            const ScaleReading r = scale_reading::parse_line(line, p);
            if (r.stable() && !std::isfinite(r.grams)) std::abort();
            const scale_reading::Take t = scale_reading::take(r, 0);
            if (t.ok() && (!r.stable() || *t.grams <= 0.0)) std::abort();
            if (!t.ok() && t.message.isEmpty()) std::abort();
            (void)scale_reading::describe(r);
        }
    }
    return 0;
}
