#pragma once

#include <QString>

// The form in which customer names are searched: lower case, the dotted and dotless i both
// as "i", and accents dropped ("Ayşe Çiçek" -> "ayse cicek", "ILGIN" and "ılgın" -> "ilgin"),
// so that a name is found however it is typed on a Turkish or any other keyboard. The
// folded text never has more characters than the text it came from.
QString fold_for_search(const QString& text);

// A LIKE pattern (escape character '!') that matches any text containing `folded`, with
// "%", "_", "!" and "\" in it matching themselves.
QString contains_pattern(const QString& folded);
