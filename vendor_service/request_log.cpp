/*
 * Builds one log line per request and encodes the values that go into it. write_log_line() inserts
 * its fields as they are, so text taken from a request has to pass through log_value() first.
 */
#include "request_log.h"

#include <cstdio>

QString log_value(const QString& text, int max_length) {
    // The limit counts characters before encoding, so the result can be longer: "a b=c" with a
    // limit of 4 gives "a%20b%3D...".
    const bool cut = text.size() > max_length;
    const QString kept = cut ? text.left(max_length) : text;
    QString out;
    out.reserve(kept.size());
    for (const QChar c : kept) {
        // Parentheses are encoded too, because they enclose the note at the end of a line.
        const bool plain = c.isPrint() && !c.isSpace() && c != QLatin1Char('=') &&
                           c != QLatin1Char('%') && c != QLatin1Char('"') &&
                           c != QLatin1Char('\'') && c != QLatin1Char('(') &&
                           c != QLatin1Char(')') && !c.isSurrogate();
        if (plain) {
            out += c;
            continue;
        }
        // UTF-8 bytes, so the encoded value decodes back to what was sent. A lone surrogate
        // half becomes U+FFFD on the way, which is fine for a log.
        for (const char byte : QString(c).toUtf8())
            out += QStringLiteral("%%1")
                       .arg(static_cast<unsigned char>(byte), 2, 16, QLatin1Char('0'))
                       .toUpper();
    }
    if (cut) out += QStringLiteral("...");
    return out;
}

void write_log_line(const RequestLogEntry& e) {
    QString line = e.method + QLatin1Char(' ') + e.path;
    if (!e.action.isEmpty()) line += QStringLiteral(" action=") + e.action;
    line += QStringLiteral(" status=%1").arg(e.status);
    if (!e.user.isEmpty()) line += QStringLiteral(" user=") + e.user;
    if (!e.note.isEmpty()) line += QStringLiteral(" (%1)").arg(e.note);
    line += QLatin1Char('\n');
    std::fputs(line.toUtf8().constData(), stdout);
    // Output to a pipe or file is buffered, so without the flush lines would show up late.
    std::fflush(stdout);
}
