#pragma once

#include <QString>
#include <QTemporaryFile>

// A temporary file in the target's folder, moved over the target at commit() in one rename,
// so that readers see either the old file or the whole new one. Removed when not committed.
namespace exporting {

class PendingFile {
public:
    explicit PendingFile(const QString& target);
    ~PendingFile();

    // False with the reason in *error when no file can be made in the target's folder.
    bool create(QString* error);
    QString temp_path() const { return temp_path_; }
    QString target() const { return target_; }
    // Replaces the target with the temporary file. False with the reason in *error.
    bool commit(QString* error);

private:
    QString target_;
    QString temp_path_;
    bool committed_ = false;
};

} // namespace exporting
