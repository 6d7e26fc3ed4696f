#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QString>

// Slows down password guessing: after `account_limit` wrong passwords for one login name, or
// `address_limit` from one client address, every further attempt for it is refused unchecked
// until `window_ms` have passed since the last wrong one. Names that match no account count
// exactly like real ones, so a refusal never tells which names exist.
class LoginBackoff {
public:
    struct Settings {
        int account_limit = 5;
        int address_limit = 20;
        qint64 window_ms = 5 * 60 * 1000;
    };

    explicit LoginBackoff(const Settings& settings);

    bool is_blocked(const QString& login_name, const QString& address) const;
    // Some wrong password from the address within the window, blocked or not. (Not the name:
    // guesses at a real name would otherwise slow its owner down before the name's own limit.)
    bool has_recent_failures(const QString& address) const;
    void record_failure(const QString& login_name, const QString& address);
    // A right password clears the account's count; the address keeps its own, so one known
    // account does not reset guessing at others.
    void record_success(const QString& login_name);

private:
    struct Count {
        int failures = 0;
        qint64 last_ms = 0;
    };

    static QString account_key(const QString& login_name);
    bool over(const QHash<QString, Count>& counts, const QString& key, int limit) const;
    void count(QHash<QString, Count>& counts, const QString& key);
    void forget_expired(QHash<QString, Count>& counts);

    Settings settings_;
    QElapsedTimer clock_;
    QHash<QString, Count> accounts_;
    QHash<QString, Count> addresses_;
};
