/*
 * Measures the age of the rates, compares it with a limit and words the result for the screen.
 */
#include "domain/rate_age.h"

#include <algorithm>

namespace rate_age {

qint64 age_seconds(const QDateTime& received, const QDateTime& now) {
    if (!received.isValid() || !now.isValid()) return 0;
    // Division drops the part second, so 60.9 s counts as 60 and is not yet stale at a limit of
    // 60.
    return std::max<qint64>(0, received.msecsTo(now) / 1000);
}

bool is_stale(qint64 age_seconds, int limit_seconds) {
    return age_seconds > limit_seconds;
}

QString stale_question(qint64 age_seconds) {
    return QStringLiteral("Kurlar %1 saniyedir güncellenmedi. Yine de işlem yapılsın mı?")
        .arg(age_seconds);
}

QString last_update_text(const QDateTime& received) {
    return QStringLiteral("Son güncelleme: ") + received.toString(QStringLiteral("HH:mm:ss"));
}

} // namespace rate_age
