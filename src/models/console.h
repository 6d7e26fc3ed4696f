#pragma once

#include <QString>

// Diagnostics: one line on standard output, UTF-8, flushed at once. Never pass a password.
void console_print(const QString& line);
