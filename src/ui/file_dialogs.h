#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

// The standard file choosers behind one seam: a test sets an answerer and the flow goes on
// with its answer instead of a modal dialog.
class FileDialogs {
public:
    enum class Kind { OpenFile, SaveFile, Folder };

    struct Request {
        Kind kind = Kind::OpenFile;
        QString title;
        QString dir;
        QString filter; // files: "Velmora yedekleri (*.sqlite *.sql)"
    };

    // The chosen path, or nothing when cancelled.
    static std::optional<QString> get_open_file_name(QWidget* parent, const QString& title,
                                                     const QString& dir, const QString& filter);
    static std::optional<QString> get_save_file_name(QWidget* parent, const QString& title,
                                                     const QString& dir, const QString& filter);
    static std::optional<QString> get_existing_directory(QWidget* parent, const QString& title,
                                                         const QString& dir);

    // The answerer returns the path to accept, or nothing to cancel.
    using Answerer = std::function<std::optional<QString>(const Request& request)>;
    static void set_answerer(Answerer answerer);
    static void clear_answerer();
};
