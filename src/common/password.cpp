/*
 * Derives, formats, parses and checks salted PBKDF2-HMAC-SHA256 password hashes, and applies them
 * to the maintenance password kept in an INI settings file. HashPassword draws a 16-byte salt and
 * derives the key. FormatPasswordHash and ParsePasswordHash convert between a PasswordHash and its
 * four-field text. PasswordMatches derives a key of the stored length from the candidate and
 * compares the two. MaintenancePassword reads or writes the settings key, and uses the built-in
 * factory hash while that key is absent.
 */
#include "common/password.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringList>

#include "common/ini_file.h"

namespace qor::common {
namespace {

constexpr QStringView kScheme = u"pbkdf2-sha256";
// Parsed round counts above this bound are rejected.
constexpr int kMaxRounds = 10000000;

// The factory password of the maintenance view, as a hash made with HashPassword.
constexpr QStringView kFactoryHash =
    u"pbkdf2-sha256$120000$VwFHRLhtvFAltAmou10NEA==$9SJiYjJBfZdCG6VDUCAPb/k0/w4+Kjgv/xmL+6Y/Jt0=";

QByteArray BigEndian32(quint32 value) {
    QByteArray out(4, '\0');
    // The block index becomes four bytes, most significant first: 1 gives 00 00 00 01.
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>(value >> (24 - 8 * i));
    return out;
}

bool SameBytes(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    // Every byte pair is XORed into one accumulator with no early exit, so the loop always runs
    // over the whole length.
    for (qsizetype i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace

QByteArray Pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int rounds,
                        int length) {
    QByteArray key;
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    // Each block adds 32 bytes of SHA-256 output, and blocks are appended until the key reaches
    // `length`. For example, 32 takes one block, while 40 takes two blocks (64 bytes) of which the
    // first 40 are kept. A length of zero or less yields an empty key.
    for (quint32 block = 1; key.size() < length; ++block) {
        mac.reset();
        mac.addData(salt);
        mac.addData(BigEndian32(block));
        // U1 = HMAC(password, salt followed by the block index), and each later round hashes the
        // previous U and XORs it into T. With rounds of 1 or less, the block is U1 alone.
        QByteArray u = mac.result();
        QByteArray t = u;
        for (int i = 1; i < rounds; ++i) {
            mac.reset();
            mac.addData(u);
            u = mac.result();
            for (qsizetype k = 0; k < t.size(); ++k) t[k] = static_cast<char>(t[k] ^ u[k]);
        }
        key += t;
    }
    return key.left(length);
}

QString FormatPasswordHash(const PasswordHash& hash) {
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kScheme.toString(), QString::number(hash.rounds),
             QString::fromLatin1(hash.salt.toBase64()), QString::fromLatin1(hash.hash.toBase64()));
}

std::optional<PasswordHash> ParsePasswordHash(QStringView text) {
    // Surrounding whitespace is ignored. Exactly four '$'-separated fields are required, and the
    // first must be the scheme name.
    const QStringList parts = text.trimmed().toString().split(u'$');
    if (parts.size() != 4 || parts[0] != kScheme) return std::nullopt;
    bool ok = false;
    const int rounds = parts[1].toInt(&ok);
    if (!ok || rounds < 1 || rounds > kMaxRounds) return std::nullopt;
    // Any character that is not valid base64 rejects the text rather than being skipped.
    const QByteArray::FromBase64Result salt = QByteArray::fromBase64Encoding(
        parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray::FromBase64Result hash = QByteArray::fromBase64Encoding(
        parts[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !hash || salt.decoded.isEmpty() || hash.decoded.isEmpty()) return std::nullopt;
    return PasswordHash{rounds, salt.decoded, hash.decoded};
}

PasswordHash HashPassword(const QString& password, int rounds) {
    PasswordHash result;
    result.rounds = rounds;
    result.salt.resize(16);
    QRandomGenerator::system()->generate(result.salt.begin(), result.salt.end());
    result.hash = Pbkdf2Sha256(password.toUtf8(), result.salt, rounds);
    return result;
}

bool PasswordMatches(const QString& candidate, const PasswordHash& hash) {
    // An empty salt or hash never matches, whatever the candidate.
    if (hash.salt.isEmpty() || hash.hash.isEmpty()) return false;
    // The key is derived at the stored hash's length, so a stored hash longer or shorter than 32
    // bytes is still compared in full.
    return SameBytes(Pbkdf2Sha256(candidate.toUtf8(), hash.salt, hash.rounds,
                                  static_cast<int>(hash.hash.size())),
                     hash.hash);
}

PasswordHash MaintenancePassword::factoryHash() {
    return *ParsePasswordHash(kFactoryHash);
}

bool MaintenancePassword::check(const QString& settingsPath, const QString& candidate) {
    IniFile ini(settingsPath);
    ini.load();
    // Only an absent key falls back to the factory hash; a present key that fails to parse matches
    // nothing.
    if (!ini.hasKey(kSection, kKey)) return PasswordMatches(candidate, factoryHash());
    const std::optional<PasswordHash> stored = ParsePasswordHash(ini.readString(kSection, kKey));
    return stored && PasswordMatches(candidate, *stored);
}

bool MaintenancePassword::set(const QString& settingsPath, const QString& password,
                              QString* error) {
    IniFile ini(settingsPath);
    // Loading first keeps the file's other sections and keys when it is saved back.
    ini.load();
    ini.writeString(kSection, kKey, FormatPasswordHash(HashPassword(password)));
    if (ini.save()) return true;
    if (error) *error = ini.errorString();
    return false;
}

}  // namespace qor::common
