#include "database/code_draw.h"

#include "database/queries.h"
#include "database/shop_scope.h"

#include <QRandomGenerator>
#include <QSet>
#include <QStringList>

namespace queries {

namespace {

// Random draws find a free code quickly while few are taken; past this many, one read of
// the codes in use tells a free code from none at all instead of drawing for ever.
constexpr int RANDOM_DRAWS = 200;

QString random_code(const QString& prefix, int lo, int hi) {
    return prefix + QString::number(QRandomGenerator::global()->bounded(lo, hi + 1));
}

} // namespace

QString draw_unused_code(Session& s, const QString& prefix, int lo, int hi,
                         const QString& first_choice) {
    if (!first_choice.isEmpty() && !barcode_in_use(s, first_choice)) return first_choice;
    for (int draws = 0; draws < RANDOM_DRAWS; ++draws) {
        const QString code = random_code(prefix, lo, hi);
        if (!barcode_in_use(s, code)) return code;
    }
    QSet<QString> taken;
    QSqlQuery q = shop_scope::select(s, QStringLiteral("products"), QStringLiteral("barcode"),
                                     QStringLiteral("barcode LIKE ?"), {prefix + QLatin1Char('%')});
    while (q.next())
        taken.insert(q.value(QStringLiteral("barcode")).toString());
    QStringList free;
    for (int n = lo; n <= hi; ++n) {
        const QString code = prefix + QString::number(n);
        if (!taken.contains(code)) free << code;
    }
    if (free.isEmpty())
        throw DatabaseError(QStringLiteral("Bu dükkanda boş \"%1\" kodu kalmadı.").arg(prefix));
    return free.at(QRandomGenerator::global()->bounded(int(free.size())));
}

} // namespace queries
