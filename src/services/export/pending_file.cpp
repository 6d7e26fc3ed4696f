#include "services/export/pending_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

namespace exporting {

PendingFile::PendingFile(const QString& target) : target_(QFileInfo(target).absoluteFilePath()) {}

PendingFile::~PendingFile() {
    if (!committed_ && !temp_path_.isEmpty()) QFile::remove(temp_path_);
}

bool PendingFile::create(QString* error) {
    const QFileInfo info(target_);
    // A hidden name in the same folder: the rename at the end stays on one file system.
    QTemporaryFile file(info.dir().filePath(QStringLiteral(".") + info.fileName() +
                                            QStringLiteral(".XXXXXX.part")));
    file.setAutoRemove(false);
    if (!file.open()) {
        *error = QStringLiteral("%1 klasörüne yazılamıyor: %2")
                     .arg(QDir::toNativeSeparators(info.absolutePath()), file.errorString());
        return false;
    }
    temp_path_ = file.fileName();
    // A temporary file is the owner's alone; the export is an ordinary file.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    file.close();
    return true;
}

bool PendingFile::commit(QString* error) {
    std::error_code ec;
    // std::filesystem::rename replaces an existing target, on Windows too (unlike QFile).
    std::filesystem::rename(std::filesystem::path(temp_path_.toStdU16String()),
                            std::filesystem::path(target_.toStdU16String()), ec);
    if (ec) {
        *error = QStringLiteral("%1 kaydedilemedi: %2")
                     .arg(QDir::toNativeSeparators(target_), QString::fromStdString(ec.message()));
        return false;
    }
    committed_ = true;
    return true;
}

} // namespace exporting
