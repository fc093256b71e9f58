// Passwords kept as salted hashes: PBKDF2-HMAC-SHA256 (RFC 8018) with a random salt, written
// as "pbkdf2-sha256$<rounds>$<salt, base64>$<hash, base64>". A password itself is never
// stored, shown or logged.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <optional>

namespace qor::common {

inline constexpr int kPasswordRounds = 120000;

// The derived key of `length` bytes.
QByteArray Pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int rounds,
                        int length = 32);

struct PasswordHash {
    int rounds = kPasswordRounds;
    QByteArray salt;
    QByteArray hash;
};

QString FormatPasswordHash(const PasswordHash& hash);
// nullopt for a text that is not of that form (unknown scheme, rounds outside 1..10,000,000,
// an empty salt or hash).
std::optional<PasswordHash> ParsePasswordHash(QStringView text);

// A new hash of `password` with a fresh random salt of 16 bytes.
PasswordHash HashPassword(const QString& password, int rounds = kPasswordRounds);

// Whether `candidate` (compared exactly, as UTF-8) gives `hash`; constant-time comparison.
bool PasswordMatches(const QString& candidate, const PasswordHash& hash);

// The password of the maintenance view: key PasswordHash of section [Maintenance] of the
// settings file. Without that key the factory password holds (kept here only as its hash).
class MaintenancePassword {
  public:
    static constexpr QStringView kSection = u"Maintenance";
    static constexpr QStringView kKey = u"PasswordHash";

    // True when `candidate` is the password now in force. A stored value that is not a hash
    // of the known form accepts nothing.
    static bool check(const QString& settingsPath, const QString& candidate);
    // Stores a hash of `password`; false with the system's reason in *error when the file
    // cannot be written (it then stays as it was).
    static bool set(const QString& settingsPath, const QString& password, QString* error);
    // The hash that holds while the settings file has none.
    static PasswordHash factoryHash();
};

}  // namespace qor::common
