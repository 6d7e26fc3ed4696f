/*
 * Answers each request either from the installed answerer or from the matching QInputDialog call.
 * Both ways end in the same optional result, so callers cannot tell them apart. The answerer is
 * shared by the whole process and stays in place until it is replaced or cleared.
 */
#include "ui/input_dialogs.h"

#include <QInputDialog>
#include <QLineEdit>

namespace {
// Returned by reference so that setting, clearing and asking all work on the same object. It
// starts out empty, which tests as false and leads to the real dialogs.
InputDialogs::Answerer& answerer() {
    static InputDialogs::Answerer a;
    return a;
}

// Fills what the kinds have in common; fields of the other kinds keep the defaults of Request.
InputDialogs::Request request(InputDialogs::Kind kind, const QString& title, const QString& label) {
    InputDialogs::Request r;
    r.kind = kind;
    r.title = title;
    r.label = label;
    return r;
}
} // namespace

std::optional<QString> InputDialogs::get_item(QWidget* parent, const QString& title,
                                              const QString& label, const QStringList& items,
                                              int current, bool editable) {
    if (answerer()) {
        Request r = request(Kind::Item, title, label);
        r.items = items;
        r.current = current;
        return answerer()(r);
    }
    bool ok = false;
    const QString chosen =
        QInputDialog::getItem(parent, title, label, items, current, editable, &ok);
    // The flag is what marks a cancel; the returned text alone could not show it.
    if (!ok) return std::nullopt;
    return chosen;
}

std::optional<QString> InputDialogs::get_text(QWidget* parent, const QString& title,
                                              const QString& label, const QString& text,
                                              bool password) {
    if (answerer()) {
        Request r = request(Kind::Text, title, label);
        r.text = text;
        r.password = password;
        return answerer()(r);
    }
    bool ok = false;
    const QString typed = QInputDialog::getText(
        parent, title, label, password ? QLineEdit::Password : QLineEdit::Normal, text, &ok);
    // An empty text that was accepted comes back as an empty string, and only a cancel as nothing.
    if (!ok) return std::nullopt;
    return typed;
}

std::optional<int> InputDialogs::get_int(QWidget* parent, const QString& title,
                                         const QString& label, int value, int minimum, int maximum,
                                         int step) {
    if (answerer()) {
        Request r = request(Kind::Int, title, label);
        r.value = value;
        r.minimum = minimum;
        r.maximum = maximum;
        r.step = step;
        const std::optional<QString> answer = answerer()(r);
        if (!answer) return std::nullopt;
        bool ok = false;
        // With a range of 1 to 10, "7" gives 7, while "12" and "abc" both count as a cancel.
        const int n = answer->toInt(&ok);
        // What the real dialog could not return is not returned here either.
        if (!ok || n < minimum || n > maximum) return std::nullopt;
        return n;
    }
    bool ok = false;
    const int n = QInputDialog::getInt(parent, title, label, value, minimum, maximum, step, &ok);
    if (!ok) return std::nullopt;
    return n;
}

void InputDialogs::set_answerer(Answerer a) {
    answerer() = std::move(a);
}

void InputDialogs::clear_answerer() {
    // An empty function makes the next call open a real dialog again.
    answerer() = nullptr;
}
