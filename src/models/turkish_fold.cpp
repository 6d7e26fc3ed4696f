#include "models/turkish_fold.h"

QString fold_for_search(const QString& text) {
    QString mapped = text;
    // Neither Unicode lower-casing nor decomposition joins these two with the plain i.
    for (QChar& c : mapped)
        if (c == QChar(0x0130) || c == QChar(0x0131) || c == QLatin1Char('I')) c = QLatin1Char('i');
    const QString decomposed = mapped.normalized(QString::NormalizationForm_D);
    QString bare;
    bare.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing) bare.append(c);
    QString folded = bare.toLower().normalized(QString::NormalizationForm_C);
    // Lower-casing may lengthen a few letters; the key column is sized for the name.
    if (folded.size() > text.size()) folded.truncate(text.size());
    return folded;
}

QString contains_pattern(const QString& folded) {
    QString literal;
    literal.reserve(folded.size() + 2);
    literal.append(QLatin1Char('%'));
    for (const QChar c : folded) {
        if (c == QLatin1Char('!') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            literal.append(QLatin1Char('!'));
        literal.append(c);
    }
    literal.append(QLatin1Char('%'));
    return literal;
}
