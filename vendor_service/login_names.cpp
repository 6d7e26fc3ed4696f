/*
 * Checks login names and shop prefixes, and derives a prefix from a shop's name. The functions
 * share no state and do not call each other. A derived slug can be empty, and
 * is_valid_shop_prefix() refuses that, so a caller has to be ready for a name that yields none.
 */
#include "login_names.h"

#include <QRegularExpression>

namespace login_names {

bool is_valid(const QString& name) {
    if (name.isEmpty() || name.size() > MAX_LENGTH) return false;
    for (const QChar c : name) {
        if (c.isSpace() || c.category() == QChar::Other_Control || c == QLatin1Char('"') ||
            c == QLatin1Char('\''))
            return false;
    }
    return true;
}

QString shop_prefix_from_name(const QString& name) {
    QString folded;
    for (const QChar c : name) {
        // "ı" has no decomposition, so without its case it would act as a separator: "Altın" would
        // give "alt-n".
        switch (c.unicode()) {
        case 0x0131: // ı
        case 0x0130: // İ
            folded += QLatin1Char('i');
            break;
        default:
            folded += c;
        }
    }
    // Decomposition turns ç, ğ, ö, ş, ü and â into a base letter plus a mark, which is dropped.
    folded = folded.normalized(QString::NormalizationForm_KD).toLower();
    QString slug;
    // Separators are only remembered and written before the next letter or digit, so a run gives
    // one dash: " A & B " becomes "a-b".
    bool pending_dash = false;
    for (const QChar c : folded) {
        const bool ascii_alnum = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                                 (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
        if (ascii_alnum) {
            if (pending_dash && !slug.isEmpty()) slug += QLatin1Char('-');
            pending_dash = false;
            slug += c;
        } else if (c.category() != QChar::Mark_NonSpacing) {
            pending_dash = true;
        }
    }
    if (slug.size() > 32) slug = slug.left(32);
    // Only the cut can leave a dash at the end, when the 32nd character is one.
    while (slug.endsWith(QLatin1Char('-')))
        slug.chop(1);
    return slug;
}

bool is_valid_shop_prefix(const QString& prefix) {
    static const QRegularExpression pattern(QStringLiteral("^[a-z0-9][a-z0-9_-]{0,31}$"));
    return pattern.match(prefix).hasMatch();
}

} // namespace login_names
