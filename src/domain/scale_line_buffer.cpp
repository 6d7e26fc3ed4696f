/*
 * Splits incoming bytes into lines in one pass, keeping the unfinished tail and the discard flag
 * between calls.
 */
#include "domain/scale_line_buffer.h"

QList<QByteArray> ScaleLineBuffer::feed(const QByteArray& bytes) {
    QList<QByteArray> lines;
    for (const char c : bytes) {
        if (c == '\r' || c == '\n') {
            if (discarding_) {
                discarding_ = false;
                ++dropped_;
            } else if (!pending_.isEmpty()) {
                lines.append(pending_);
            }
            pending_.clear();
            continue;
        }
        if (discarding_) continue;
        // A line of 64 bytes still passes; its 65th byte discards what was gathered and skips
        // ahead to the next end.
        if (pending_.size() >= MAX_LINE) {
            pending_.clear();
            discarding_ = true;
            continue;
        }
        pending_.append(c);
    }
    return lines;
}

void ScaleLineBuffer::clear() {
    pending_.clear();
    discarding_ = false;
}
