#pragma once

#include <QString>
#include <functional>

class QPrinter;
class QWidget;

// The standard print dialog behind one seam: a test sets an answerer that accepts (after
// setting up the printer, for example with a PDF output file) or cancels, and the flow goes
// on without a modal dialog.
class PrintDialogs {
public:
    // True when the dialog was accepted; the printer then holds the chosen settings.
    static bool exec(QPrinter& printer, QWidget* parent, const QString& title);

    // Sees the printer and the dialog's title; returns whether to accept.
    using Answerer = std::function<bool(QPrinter& printer, const QString& title)>;
    static void set_answerer(Answerer answerer);
    static void clear_answerer();
};
