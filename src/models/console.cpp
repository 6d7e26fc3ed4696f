/*
 * Writes one line at a time under a static mutex, so lines printed from different threads do not
 * mix.
 */
#include "models/console.h"

#include <QByteArray>
#include <cstdio>
#include <mutex>

void console_print(const QString& line) {
    static std::mutex mutex;
    const QByteArray bytes = line.toUtf8();
    std::lock_guard lock(mutex);
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
