/*
 * Finds run-time files by trying a short list of folders in order. The list is rebuilt on each
 * call and nothing is cached, so a changed working directory counts from the next lookup.
 */
#include "ui/resource_path.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

const char PACKAGE_SHARE_DIR[] = "../share/velmora";

QString program_dir() {
    // Without an application object Qt cannot tell, and warns.
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
}

} // namespace

QString installed_package_dir() {
    const QString program = program_dir();
    // An empty program folder would make the relative path resolve against the working directory.
    if (program.isEmpty()) return {};
    const QFileInfo share(QDir(program).filePath(QString::fromLatin1(PACKAGE_SHARE_DIR)));
    return share.isDir() ? share.canonicalFilePath() : QString();
}

QStringList resource_folders() {
    QStringList folders;
    for (const QString& folder : {installed_package_dir(), program_dir(), QDir::currentPath()}) {
        if (folder.isEmpty() || !QFileInfo(folder).isDir()) continue;
        // Canonical paths make repeats comparable: started from its own folder, the program would
        // otherwise list that folder twice.
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        if (!folders.contains(canonical)) folders.append(canonical);
    }
    return folders;
}

QString resource_path(const QString& relative_path) {
    const QStringList folders = resource_folders();
    for (const QString& folder : folders) {
        const QString path = QDir(folder).filePath(relative_path);
        if (QFileInfo::exists(path)) return path;
    }
    // Nothing was found, so the path returned here names a file that did not exist when checked;
    // callers still have to handle a failed open.
    const QString package = installed_package_dir();
    return QDir(package.isEmpty() ? QDir::currentPath() : package).filePath(relative_path);
}

QStringList resource_files(const QStringList& relative_paths) {
    QStringList files;
    for (const QString& folder : resource_folders()) {
        for (const QString& relative : relative_paths) {
            const QString path = QDir(folder).filePath(relative);
            if (QFileInfo(path).isFile()) files.append(path);
        }
    }
    return files;
}

QPixmap resource_pixmap(const QStringList& relative_paths) {
    for (const QString& path : resource_files(relative_paths)) {
        // A file that exists but cannot be decoded gives a null pixmap, and the next candidate is
        // tried.
        const QPixmap pixmap(path);
        if (!pixmap.isNull()) return pixmap;
    }
    return {};
}
