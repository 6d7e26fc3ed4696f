/*
 * Turns two instants into an age in whole seconds, tests it against a limit and words the result
 * in Turkish. Nothing is stored here: the times, the limit and the texts to insert come in as
 * arguments.
 */
#include "domain/rate_age.h"

#include <algorithm>

namespace rate_age {

qint64 age_seconds(const QDateTime& received, const QDateTime& now) {
    if (!received.isValid() || !now.isValid()) return 0;
    // The division drops the part second, so 60,999 ms counts as 60 and is not yet stale at a 60 s
    // limit.
    return std::max<qint64>(0, received.msecsTo(now) / 1000);
}

bool is_stale(qint64 age_seconds, int limit_seconds) {
    return age_seconds > limit_seconds;
}

QString stale_question(qint64 age_seconds) {
    return QStringLiteral("Kurlar %1 saniyedir güncellenmedi. Yine de işlem yapılsın mı?")
        .arg(age_seconds);
}

QString stale_cart_question(qint64 age_seconds) {
    return QStringLiteral("Sepetteki fiyatlar %1 saniye önceki kurlarla hesaplandı; kurlar o "
                          "zamandan beri yenilendi. Bu fiyatlarla işlem yapılsın mı?")
        .arg(age_seconds);
}

QString repriced_text(const QString& total_text, const QStringList& kept_names) {
    QString out =
        QStringLiteral("Sepet güncel kurla yeniden fiyatlandı. Yeni toplam: %1").arg(total_text);
    if (!kept_names.isEmpty())
        out += QStringLiteral("\nElle girilen tutarlar korundu: ") +
               kept_names.join(QStringLiteral(", "));
    return out;
}

QString last_update_text(const QDateTime& received) {
    return QStringLiteral("Son güncelleme: ") + received.toString(QStringLiteral("HH:mm:ss"));
}

} // namespace rate_age
