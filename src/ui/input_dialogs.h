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
    enum class Kind { Item, Text, Int };

    // What the dialog would have asked.
    struct Request {
        Kind kind = Kind::Item;
        QString title;
        QString label;
        QStringList items;     // Item: the choices
        int current = 0;       // Item: the preselected choice
        QString text;          // Text: the initial text
        bool password = false; // Text: masked input
        int value = 0;         // Int: the initial value
        int minimum = 0;       // Int: the range and the step
        int maximum = 0;
        int step = 1;
    };

    // The chosen text, or nothing when cancelled.
    static std::optional<QString> get_item(QWidget* parent, const QString& title,
                                           const QString& label, const QStringList& items,
                                           int current = 0, bool editable = false);
    static std::optional<QString> get_text(QWidget* parent, const QString& title,
                                           const QString& label, const QString& text = {},
                                           bool password = false);

    // Int: the answer is the whole number as text.
    static std::optional<int> get_int(QWidget* parent, const QString& title, const QString& label,
                                      int value, int minimum, int maximum, int step = 1);

    // The answerer returns the text to accept, or nothing to cancel.
    using Answerer = std::function<std::optional<QString>(const Request& request)>;
    static void set_answerer(Answerer answerer);
    static void clear_answerer();
};
