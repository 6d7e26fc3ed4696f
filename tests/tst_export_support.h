#pragma once

// Independent readers of exported files: Python's csv module and openpyxl through
// tests/tools/read_export.py, and pdftotext. Outside CI a missing reader skips its case; under
// CI=true it fails it.

#include "run_command.h"
#include "test_support.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

namespace exporttest {

inline QString reader_script() {
    const QString source = qEnvironmentVariable("VELMORA_SOURCE_DIR");
    return QDir(source.isEmpty() ? QStringLiteral(".") : source)
        .filePath(QStringLiteral("tests/tools/read_export.py"));
}

// A python3 that can import `module` (empty for none needed): the one on PATH, else the
// system's, which is where Debian's python3-openpyxl lives when another python3 comes first.
inline QString python_with(const QString& module) {
    QStringList candidates;
    const QString on_path = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (!on_path.isEmpty()) candidates << on_path;
    candidates << QStringLiteral("/usr/bin/python3");
    for (const QString& py : candidates) {
        if (!QFile::exists(py)) continue;
        if (module.isEmpty()) return py;
        const auto r = testsupport::run_command(
            py, {QStringLiteral("-c"), QStringLiteral("import ") + module});
        if (r.finished && r.exit_code == 0) return py;
    }
    return {};
}

// Skips outside CI, fails under CI=true.
#define REQUIRE_READER(found, why)                                                                 \
    do {                                                                                           \
        if ((found).isEmpty()) {                                                                   \
            if (qEnvironmentVariable("CI") == QLatin1String("true")) QFAIL(why);                   \
            QSKIP(why);                                                                            \
        }                                                                                          \
    } while (0)

// The tables of an exported CSV or XLSX file as read_export.py prints them, or an empty array
// with the reader's words in *error.
inline QJsonArray read_tables(const QString& python, const QString& kind, const QString& path,
                              QString* error) {
    // Standard output alone: a reader's warnings on standard error are no part of the JSON.
    QProcess p;
    p.start(python, {reader_script(), kind, path});
    if (!p.waitForFinished(testsupport::WAIT_MS) || p.exitCode() != 0) {
        *error = QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(p.readAllStandardOutput(), &parse);
    if (parse.error != QJsonParseError::NoError) *error = parse.errorString();
    return doc.array();
}

inline QJsonObject table_named(const QJsonArray& tables, const QString& title) {
    for (const QJsonValue& t : tables)
        if (t.toObject().value(QStringLiteral("title")).toString() == title) return t.toObject();
    return {};
}

// The pages of a PDF as pdftotext lays them out.
inline QStringList pdf_pages(const QString& path, QString* error) {
    const auto r = testsupport::run_command(QStringLiteral("pdftotext"),
                                            {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!r.finished || r.exit_code != 0) {
        *error = r.output;
        return {};
    }
    QStringList pages = r.output.split(QLatin1Char('\f'));
    while (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// The files in a folder, hidden ones too: a leftover temporary file shows here.
inline QStringList files_in(const QString& dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace exporttest
