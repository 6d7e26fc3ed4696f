#pragma once

#include "vendor_records.h"

// Slow salted password hashes (PBKDF2-HMAC-SHA256), so a copied data file gives away no
// password cheaply.
class PasswordHasher {
public:
    static constexpr int DEFAULT_ITERATIONS = 60000;

    static PasswordRecord hash(const QString& password, int iterations = DEFAULT_ITERATIONS);

    // Constant-time comparison; records of an unknown algorithm never match.
    static bool verify(const QString& password, const PasswordRecord& record);

    // Spends the time of one verification without a record, so an unknown login name takes
    // as long to refuse as a wrong password.
    static void waste_verification(const QString& password);
};
