#pragma once

#include <QString>

class DatabaseError;

// What a failed database operation means for the person at the counter, in Turkish: what
// happened and what to do. The driver's own text (English, with its error number) is for
// the console and the "Detay" line only.

// One or two sentences for the error. The program's own errors, which are already written
// for the user and carry no driver number, come back unchanged.
QString user_text(const DatabaseError& e);

// "Detay: {driver text}", or empty when the error is the program's own.
QString detail_line(const DatabaseError& e);

// The text of a box: user_text, and on the next line detail_line when there is one.
QString user_message(const DatabaseError& e);
