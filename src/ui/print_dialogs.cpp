/*
 * Shows the print dialog, or asks the installed answerer in its place; that answerer is one
 * function-local static, shared by all callers until it is cleared.
 */
#include "ui/print_dialogs.h"

#include <QPrintDialog>
#include <QPrinter>

namespace {
PrintDialogs::Answerer& answerer() {
    static PrintDialogs::Answerer a;
    return a;
}
} // namespace

bool PrintDialogs::exec(QPrinter& printer, QWidget* parent, const QString& title) {
    if (answerer()) return answerer()(printer, title);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(title);
    return dialog.exec() == QDialog::Accepted;
}

void PrintDialogs::set_answerer(Answerer a) {
    answerer() = std::move(a);
}

void PrintDialogs::clear_answerer() {
    answerer() = nullptr;
}
