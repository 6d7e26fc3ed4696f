/*
 * Derives a salted hash for a new password and checks typed ones against stored records.
 * Algorithm, iteration count and salt travel in the record and verify() takes them from there, so
 * older records still match after DEFAULT_ITERATIONS changes.
 */
#include "password_hasher.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>

namespace {
const QString ALGORITHM = QStringLiteral("pbkdf2-sha256");
constexpr int SALT_BYTES = 16;
constexpr int HASH_BYTES = 32;

QByteArray derive(const QString& password, const QByteArray& salt, int iterations) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                              iterations, HASH_BYTES);
}

// Collects the differences over the full length instead of stopping at the first, so the time does
// not tell how many leading bytes agree.
bool equal_constant_time(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i]);
    return diff == 0;
}
} // namespace

PasswordRecord PasswordHasher::hash(const QString& password, int iterations) {
    PasswordRecord r;
    r.algorithm = ALGORITHM;
    r.iterations = iterations;
    r.salt.resize(SALT_BYTES);
    for (char& c : r.salt)
        c = static_cast<char>(QRandomGenerator::system()->bounded(256));
    r.hash = derive(password, r.salt, iterations);
    return r;
}

bool PasswordHasher::verify(const QString& password, const PasswordRecord& record) {
    if (record.algorithm != ALGORITHM || record.iterations <= 0 || record.salt.isEmpty() ||
        record.hash.isEmpty())
        return false;
    return equal_constant_time(derive(password, record.salt, record.iterations), record.hash);
}

// The result is dropped, as only the time counts. It equals that of verify() for records made with
// DEFAULT_ITERATIONS.
void PasswordHasher::waste_verification(const QString& password) {
    static const QByteArray salt(SALT_BYTES, '\0');
    (void)derive(password, salt, DEFAULT_ITERATIONS);
}
