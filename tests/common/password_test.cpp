/*
 * Tests password hashing. The cases check PBKDF2-HMAC-SHA256 against fixed outputs and format a
 * salted hash as text and parse it back. Texts of another form are refused. The maintenance
 * password check reads a stored hash from the settings file and otherwise falls back to a built-in
 * factory password.
 */
#include "common/password.h"

#include <gtest/gtest.h>

#include <QDir>

#include "common/ini_file.h"
#include "support/test_files.h"

namespace qor::common {
namespace {

// Known answers of PBKDF2-HMAC-SHA256 (RFC 7914, section 11, and the widely published
// "password"/"salt" vectors).
TEST(Pbkdf2Sha256, knownAnswers) {
    const struct {
        const char* password;
        const char* salt;
        int rounds;
        int length;
        const char* hex;
    } cases[] = {
        {"password", "salt", 1, 32,
         "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b"},
        {"password", "salt", 2, 32,
         "ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43"},
        {"password", "salt", 4096, 32,
         "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a"},
        {"passwd", "salt", 1, 64,
         "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
         "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
    };
    // The round count names the failing case. toHex gives lower-case digits, as the expected texts
    // are written.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rounds);
        EXPECT_EQ(Pbkdf2Sha256(c.password, c.salt, c.rounds, c.length).toHex(), c.hex);
    }
}

TEST(PasswordHashTest, formatsParsesAndMatchesExactly) {
    // Each call draws a new 16-byte salt, so two hashes of the same password differ, as the check
    // below shows.
    const PasswordHash hash = HashPassword(QStringLiteral("Secret 密码"), 1000);
    EXPECT_EQ(hash.salt.size(), 16);
    // Formatting then parsing must give back the same rounds, salt and hash.
    const std::optional<PasswordHash> back = ParsePasswordHash(FormatPasswordHash(hash));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->rounds, 1000);
    EXPECT_EQ(back->salt, hash.salt);
    EXPECT_EQ(back->hash, hash.hash);
    EXPECT_TRUE(PasswordMatches(QStringLiteral("Secret 密码"), *back));
    // Matching is exact: a trailing blank, a case change, the empty text or a prefix all fail.
    for (const char* wrong : {"Secret 密码 ", "secret 密码", "", "Secret"})
        EXPECT_FALSE(PasswordMatches(QString::fromUtf8(wrong), *back)) << wrong;
    EXPECT_NE(HashPassword(QStringLiteral("Secret 密码"), 1000).salt, hash.salt)
        << "every hash has its own salt";
}

TEST(PasswordHashTest, textsOfAnotherFormAreRefused) {
    // Covers the empty text, plain text without separators, another scheme name, zero rounds,
    // non-numeric rounds, an empty salt, a hash that is not base64 and an extra field.
    for (const char* text :
         {"", "864209753!qrst", "md5$1$c2FsdA==$aGFzaA==", "pbkdf2-sha256$0$c2FsdA==$aGFzaA==",
          "pbkdf2-sha256$x$c2FsdA==$aGFzaA==", "pbkdf2-sha256$10$$aGFzaA==",
          "pbkdf2-sha256$10$c2FsdA==$!!", "pbkdf2-sha256$10$c2FsdA==$aGFzaA==$extra"})
        EXPECT_FALSE(ParsePasswordHash(QString::fromUtf8(text)).has_value()) << text;
}

class MaintenancePasswordTest : public testing::Test {
  protected:
    // A fresh folder per test. The settings file itself is not created here.
    QString path = QDir(test::FreshQDir("password")).filePath("ParaSeting.ini");
};

// Without a stored hash the factory password holds, exactly (a trailing blank is refused).
TEST_F(MaintenancePasswordTest, factoryPasswordHoldsUntilOneIsSet) {
    // With no file at all, the factory password is accepted.
    EXPECT_TRUE(MaintenancePassword::check(path, QStringLiteral("864209753!qrst")));
    for (const char* wrong : {"864209753!qrst ", "864209753!QRST", "", "864209753"})
        EXPECT_FALSE(MaintenancePassword::check(path, QString::fromUtf8(wrong))) << wrong;
    EXPECT_FALSE(QFile::exists(path)) << "checking writes nothing";
}

TEST_F(MaintenancePasswordTest, aNewPasswordReplacesTheFactoryOneAndIsNotStoredInTheClear) {
    // Setting a password keeps the existing lines and appends a [Maintenance] section after them.
    // The stored text carries 120000 rounds, as the expected prefix shows.
    test::WriteBytes(path, "[CommSeting]\r\ncommset=/dev/ttyUSB0\r\n");
    QString error;
    ASSERT_TRUE(MaintenancePassword::set(path, QStringLiteral("new-one"), &error))
        << error.toStdString();
    EXPECT_TRUE(MaintenancePassword::check(path, QStringLiteral("new-one")));
    EXPECT_FALSE(MaintenancePassword::check(path, QStringLiteral("864209753!qrst")));
    const QByteArray bytes = test::ReadBytes(path);
    EXPECT_FALSE(bytes.contains("new-one"));
    EXPECT_TRUE(
        bytes.startsWith("[CommSeting]\r\ncommset=/dev/ttyUSB0\r\n[Maintenance]\r\n"
                         "PasswordHash=pbkdf2-sha256$120000$"));
}

TEST_F(MaintenancePasswordTest, aDamagedStoredHashAcceptsNothing) {
    // Once a PasswordHash value is present, it is used even when it does not parse. No password
    // matches then, not even the factory one.
    test::WriteBytes(path, "[Maintenance]\r\nPasswordHash=864209753!qrst\r\n");
    EXPECT_FALSE(MaintenancePassword::check(path, QStringLiteral("864209753!qrst")));
}

}  // namespace
}  // namespace qor::common
