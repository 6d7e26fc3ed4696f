/*
 * Asks for a file or folder path, either from an installed answerer or from Qt's own dialogs. The
 * three public getters pack their arguments into a Request and pass it to ask(), which makes that
 * choice.
 */
#include "ui/file_dialogs.h"

#include <QFileDialog>

namespace {

// One answerer for the whole program, made on first use. It is returned by reference so that
// setting and clearing change the one ask() reads.
FileDialogs::Answerer& answerer() {
    static FileDialogs::Answerer a;
    return a;
}

std::optional<QString> ask(const FileDialogs::Request& r, QWidget* parent) {
    if (answerer()) return answerer()(r);
    QString chosen;
    switch (r.kind) {
    case FileDialogs::Kind::OpenFile:
        chosen = QFileDialog::getOpenFileName(parent, r.title, r.dir, r.filter);
        break;
    case FileDialogs::Kind::SaveFile:
        chosen = QFileDialog::getSaveFileName(parent, r.title, r.dir, r.filter);
        break;
    case FileDialogs::Kind::Folder:
        chosen = QFileDialog::getExistingDirectory(parent, r.title, r.dir);
        break;
    }
    // Qt returns an empty string on cancel, which becomes "nothing" here. An answerer's reply does
    // not pass this line and is returned as it is.
    if (chosen.isEmpty()) return std::nullopt;
    return chosen;
}

} // namespace

std::optional<QString> FileDialogs::get_open_file_name(QWidget* parent, const QString& title,
                                                       const QString& dir, const QString& filter) {
    return ask({Kind::OpenFile, title, dir, filter}, parent);
}

std::optional<QString> FileDialogs::get_save_file_name(QWidget* parent, const QString& title,
                                                       const QString& dir, const QString& filter) {
    return ask({Kind::SaveFile, title, dir, filter}, parent);
}

std::optional<QString> FileDialogs::get_existing_directory(QWidget* parent, const QString& title,
                                                           const QString& dir) {
    return ask({Kind::Folder, title, dir, {}}, parent);
}

void FileDialogs::set_answerer(Answerer a) {
    answerer() = std::move(a);
}

void FileDialogs::clear_answerer() {
    // Assigning nullptr empties the std::function, so ask() tests it as false and opens the real
    // dialogs again.
    answerer() = nullptr;
}
