#include "run_command.h"

#include <QProcess>
#include <QStandardPaths>

namespace testsupport {

CommandResult run_command(const QString& program, const QStringList& arguments,
                          const QString& working_dir, const QProcessEnvironment& environment,
                          int limit_ms) {
    CommandResult result;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setProcessEnvironment(environment);
    if (!working_dir.isEmpty()) process.setWorkingDirectory(working_dir);
    process.start(program, arguments);
    if (!process.waitForStarted()) {
        result.output = process.errorString();
        return result;
    }
    result.finished = process.waitForFinished(limit_ms);
    if (!result.finished) {
        process.kill();
        process.waitForFinished();
    }
    result.output = QString::fromLocal8Bit(process.readAll());
    result.finished = result.finished && process.exitStatus() == QProcess::NormalExit;
    result.exit_code = process.exitCode();
    return result;
}

QString find_program(const QString& name) {
    return QStandardPaths::findExecutable(name);
}

} // namespace testsupport
