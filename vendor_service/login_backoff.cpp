#include "login_backoff.h"

namespace {
// Beyond this many tracked keys the expired ones are swept out, so a flood of made-up names
// cannot grow the tables without bound.
constexpr qsizetype SWEEP_THRESHOLD = 4096;
// Login names are short; a longer typed text is tracked by its start.
constexpr qsizetype MAX_KEY_LENGTH = 128;
} // namespace

LoginBackoff::LoginBackoff(const Settings& settings) : settings_(settings) {
    clock_.start();
}

QString LoginBackoff::account_key(const QString& login_name) {
    // Login names compare without regard to case, so "Kasa1" and "kasa1" share one count.
    return login_name.trimmed().left(MAX_KEY_LENGTH).toLower();
}

bool LoginBackoff::over(const QHash<QString, Count>& counts, const QString& key, int limit) const {
    const auto it = counts.constFind(key);
    if (it == counts.constEnd()) return false;
    return it->failures >= limit && clock_.elapsed() - it->last_ms < settings_.window_ms;
}

bool LoginBackoff::is_blocked(const QString& login_name, const QString& address) const {
    return over(accounts_, account_key(login_name), settings_.account_limit) ||
           over(addresses_, address, settings_.address_limit);
}

bool LoginBackoff::has_recent_failures(const QString& address) const {
    return over(addresses_, address, 1);
}

void LoginBackoff::count(QHash<QString, Count>& counts, const QString& key) {
    const qint64 now = clock_.elapsed();
    Count& c = counts[key];
    if (now - c.last_ms >= settings_.window_ms) c.failures = 0;
    ++c.failures;
    c.last_ms = now;
    if (counts.size() > SWEEP_THRESHOLD) forget_expired(counts);
}

void LoginBackoff::forget_expired(QHash<QString, Count>& counts) {
    const qint64 now = clock_.elapsed();
    for (auto it = counts.begin(); it != counts.end();) {
        if (now - it->last_ms >= settings_.window_ms)
            it = counts.erase(it);
        else
            ++it;
    }
}

void LoginBackoff::record_failure(const QString& login_name, const QString& address) {
    count(accounts_, account_key(login_name));
    count(addresses_, address);
}

void LoginBackoff::record_success(const QString& login_name) {
    accounts_.remove(account_key(login_name));
}
