#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace testsupport {

struct CommandResult {
    bool finished = false; // started, and ended by itself within the limit
    int exit_code = -1;
    QString output; // standard output and standard error, interleaved
};

// Runs a program to its end and collects what it printed. The limit only keeps a hung
// program from stalling the suite; it is not what a test checks.
CommandResult
run_command(const QString& program, const QStringList& arguments, const QString& working_dir = {},
            const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
            int limit_ms = 120000);

// A program on PATH, or empty.
QString find_program(const QString& name);

} // namespace testsupport
