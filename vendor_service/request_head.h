#pragma once

#include <QByteArray>
#include <optional>

// What the start of a request tells before its body has arrived: enough to refuse an
// oversized body without reading it.
struct RequestHead {
    bool complete = false; // the blank line after the headers has arrived
    qsizetype length = 0;  // bytes of the request line and headers, blank line included
    QByteArray method;     // as sent
    QByteArray target;     // path and query as sent
    std::optional<qint64> content_length;
    bool chunked = false;   // Transfer-Encoding other than identity
    bool malformed = false; // an unreadable or contradictory Content-Length
    // The client wants the connection closed after the answer: "Connection: close", or
    // HTTP/1.0 without "Connection: keep-alive".
    bool close = false;
};

// Reads the head from the first bytes of a request; `data` may hold more than the head.
RequestHead inspect_request_head(const QByteArray& data);
