#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// How old the counter's rates are, and what the counter and the rate board say about it.
namespace rate_age {

// Whole seconds from `received` to `now`; 0 when `now` is earlier (a clock set back).
qint64 age_seconds(const QDateTime& received, const QDateTime& now);

// Older than the limit: 61 s is stale at a 60 s limit, 60 s is not.
bool is_stale(qint64 age_seconds, int limit_seconds);

// "Kurlar {n} saniyedir güncellenmedi. Yine de işlem yapılsın mı?"
QString stale_question(qint64 age_seconds);

// The cart's lines were priced from rates older than the limit while newer ones arrived:
// "Sepetteki fiyatlar {n} saniye önceki kurlarla hesaplandı; kurlar o zamandan beri
// yenilendi. Bu fiyatlarla işlem yapılsın mı?"
QString stale_cart_question(qint64 age_seconds);

// What the counter says after pricing the cart again: "Sepet güncel kurla yeniden
// fiyatlandı. Yeni toplam: {total}", then "Elle girilen tutarlar korundu: a, b" when lines
// kept their own totals.
QString repriced_text(const QString& total_text, const QStringList& kept_names);

// "Son güncelleme: 14:03:05"
QString last_update_text(const QDateTime& received);

} // namespace rate_age
