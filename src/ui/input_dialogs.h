#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

// The program's standard input dialogs (item choice, text) behind one seam: a test sets an
// answerer and the flow continues with its answer instead of a modal dialog.
class InputDialogs {
public:
    enum class Kind { Item, Text };

    // What the dialog would have asked.
    struct Request {
        Kind kind = Kind::Item;
        QString title;
        QString label;
        QStringList items;     // Item: the choices
        int current = 0;       // Item: the preselected choice
        QString text;          // Text: the initial text
        bool password = false; // Text: masked input
    };

    // The chosen text, or nothing when cancelled.
    static std::optional<QString> get_item(QWidget* parent, const QString& title,
                                           const QString& label, const QStringList& items,
                                           int current = 0, bool editable = false);
    static std::optional<QString> get_text(QWidget* parent, const QString& title,
                                           const QString& label, const QString& text = {},
                                           bool password = false);

    // The answerer returns the text to accept, or nothing to cancel.
    using Answerer = std::function<std::optional<QString>(const Request& request)>;
    static void set_answerer(Answerer answerer);
    static void clear_answerer();
};
