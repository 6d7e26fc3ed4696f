/*
 * Parses the request line and the few headers that decide how much body follows and whether the
 * connection stays open. It keeps nothing between calls: while the blank line is missing, the
 * result has only its defaults, and the caller tries again with the longer data.
 */
#include "request_head.h"

#include <QList>

namespace {
// 18 digits always fit in a qint64; a longer length is far beyond any limit anyway.
constexpr int MAX_LENGTH_DIGITS = 18;

// Takes digits only, so a sign, a blank inside or an empty value gives no length.
std::optional<qint64> parse_length(const QByteArray& text) {
    const QByteArray t = text.trimmed();
    if (t.isEmpty() || t.size() > MAX_LENGTH_DIGITS) return std::nullopt;
    qint64 v = 0;
    for (const char c : t) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}
} // namespace

RequestHead inspect_request_head(const QByteArray& data) {
    RequestHead head;
    const qsizetype end = data.indexOf("\r\n\r\n");
    if (end < 0) return head;
    head.complete = true;
    head.length = end + 4;
    // Each line keeps its "\r" here, and the trimming below removes it.
    const QList<QByteArray> lines = data.left(end).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    head.method = first.value(0);
    head.target = first.value(1);
    bool keep_alive = false;
    bool close = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length") {
            const std::optional<qint64> n = parse_length(value);
            // A repeated header with the same number is accepted, while 10 followed by 12 is
            // malformed. The flag is never cleared again, and content_length keeps the first
            // readable number.
            if (!n || (head.content_length && *head.content_length != *n))
                head.malformed = true;
            else
                head.content_length = n;
        } else if (name == "transfer-encoding" && value.toLower() != "identity") {
            head.chunked = true;
        } else if (name == "connection") {
            // The value is a comma-separated list and the header may occur more than once, so both
            // flags add up over all of them. If both are set, "close" wins.
            for (const QByteArray& token : value.toLower().split(',')) {
                if (token.trimmed() == "close") close = true;
                if (token.trimmed() == "keep-alive") keep_alive = true;
            }
        }
    }
    const bool http_1_0 = first.value(2).trimmed().toUpper() == "HTTP/1.0";
    head.close = close || (http_1_0 && !keep_alive);
    return head;
}
