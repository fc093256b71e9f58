#include "store/database_url.h"

#include <gtest/gtest.h>

#include "store/sql_dialect.h"

namespace qor::store {
namespace {

struct GoodUrl {
    const char* url;
    const char* user;
    const char* host;
    int port;
    const char* database;
};

TEST(DatabaseUrl, AcceptedGivesTheServerConnection) {
    const GoodUrl cases[] = {
        {"postgresql://shop@db.example:6543/bms", "shop", "db.example", 6543, "bms"},
        {"postgresql://shop@10.0.0.5/bms", "shop", "10.0.0.5", 5432, "bms"},
        {"postgres://shop@db/bms", "shop", "db", 5432, "bms"},
        {"  postgresql://line_7@[::1]:5433/end_of_line  ", "line_7", "::1", 5433, "end_of_line"},
        {"POSTGRESQL://shop@db:1/x", "shop", "db", 1, "x"},
    };
    for (const GoodUrl& c : cases) {
        SCOPED_TRACE(c.url);
        const ParsedUrl parsed = ParseDatabaseUrl(QString::fromUtf8(c.url));
        ASSERT_TRUE(parsed.connection) << parsed.error.toStdString();
        EXPECT_TRUE(parsed.error.isEmpty());
        EXPECT_EQ(parsed.connection->driver, QStringLiteral("QPSQL"));
        EXPECT_EQ(parsed.connection->user, QString::fromUtf8(c.user));
        EXPECT_EQ(parsed.connection->host, QString::fromUtf8(c.host));
        EXPECT_EQ(parsed.connection->port, c.port);
        EXPECT_EQ(parsed.connection->database, QString::fromUtf8(c.database));
        EXPECT_TRUE(parsed.connection->password.isEmpty());
        EXPECT_NE(DialectFor(parsed.connection->driver), nullptr);
    }
}

struct BadUrl {
    const char* url;
    const char* saying;  // a part of the message that tells people what is wrong
};

TEST(DatabaseUrl, RefusedSaysWhy) {
    const BadUrl cases[] = {{"", "empty"},
                            {"mysql://shop@db/bms", "postgresql://"},
                            {"sqlite:///tmp/x.db", "postgresql://"},
                            {"db.example/bms", "postgresql://"},
                            {"postgresql://db.example/bms", "no user name"},
                            {"postgresql://shop@/bms", "no host"},
                            {"postgresql://shop@db:5432", "no database name"},
                            {"postgresql://shop@db:5432/", "no database name"},
                            {"postgresql://shop@db/a/b", "contains a /"},
                            {"postgresql://shop@db:0/bms", "port"},
                            {"postgresql://shop@db:99999/bms", "URL"},
                            {"postgresql://shop@db/bms?sslmode=require", "parameters"},
                            {"postgresql://shop:hunter2@db/bms", "in the clear"},
                            {"postgresql://shop:hunter2@db/bms", "~/.pgpass"},
                            {"postgresql://shop:hunter2@db/bms", "PGPASSFILE"}};
    for (const BadUrl& c : cases) {
        const ParsedUrl parsed = ParseDatabaseUrl(QString::fromUtf8(c.url));
        EXPECT_FALSE(parsed.connection) << c.url;
        EXPECT_TRUE(parsed.error.contains(QString::fromUtf8(c.saying)))
            << c.url << ": " << parsed.error.toStdString();
    }
}

struct PasswordCase {
    const char* text;
    const char* shown;  // how the message repeats the text
};

// Every way the parser can be handed a password: refused with the advice where passwords go,
// and the message never repeats it (not even a part of it).
// Refused, with the text shown as `shown` and nothing of the secret: the error text.
QString RefusedError(const PasswordCase& c) {
    SCOPED_TRACE(c.text);
    const ParsedUrl parsed = ParseDatabaseUrl(QString::fromUtf8(c.text));
    EXPECT_FALSE(parsed.connection);
    EXPECT_FALSE(parsed.error.contains(QStringLiteral("S3c"))) << parsed.error.toStdString();
    EXPECT_TRUE(parsed.error.contains(QStringLiteral("\"%1\"").arg(QString::fromUtf8(c.shown))))
        << parsed.error.toStdString();
    return parsed.error;
}

TEST(DatabaseUrl, APasswordInAnyFormIsRefusedAndNeverShown) {
    const PasswordCase cases[] = {
        {"postgresql://shop:S3cret-pw@db/bms", "postgresql://shop:***@db/bms"},
        {"postgresql://:S3cret-pw@db/bms", "postgresql://:***@db/bms"},
        {"postgresql://shop:S3cret%2Dpw@db/bms", "postgresql://shop:***@db/bms"},
        {"postgresql://shop:S3c@ret/pw@db:5432/bms", "postgresql://shop:***@db:5432/bms"},
        {"postgresql://shop:S3cret pw@db/bms", "postgresql://shop:***@db/bms"},
        {"postgresql://shop:S3cret-pw@db:99999/bms", "postgresql://shop:***@db:99999/bms"},
        {"mysql://shop:S3cret-pw@db/bms", "mysql://shop:***@db/bms"},
        {"postgresql://shop@db:5432/bms?password=S3cret-pw",
         "postgresql://shop@db:5432/bms?password=***"},
        {"postgresql://db/bms?password=S3cret-pw", "postgresql://db/bms?password=***"},
        {"postgresql://db/bms?user=shop&PASSWORD=S3cret-pw&sslmode=require",
         "postgresql://db/bms?user=***&PASSWORD=***&sslmode=***"},
        {"postgresql://shop@db/bms?pass%77ord=S3cret-pw",
         "postgresql://shop@db/bms?pass%77ord=***"},
        {"host=db user=shop password=S3cret-pw dbname=bms",
         "host=db user=shop password=*** dbname=bms"},
        {"host=db password = 'S3cret pw' dbname=bms", "host=db password = *** dbname=bms"},
        {"Password=S3cret-pw", "Password=***"},
    };
    for (const PasswordCase& c : cases) {
        const QString error = RefusedError(c);
        EXPECT_TRUE(error.contains(QStringLiteral("~/.pgpass")))
            << c.text << ": " << error.toStdString();
    }
}

// Refusals for other reasons hide what may be a password too: a fragment or any query value.
TEST(DatabaseUrl, OtherRefusalsMaskQueryValuesAndFragments) {
    const PasswordCase cases[] = {
        {"postgresql://shop@db/bms?sslmode=S3cret", "postgresql://shop@db/bms?sslmode=***"},
        {"postgresql://shop@db/bms#S3cret", "postgresql://shop@db/bms#***"},
        {"postgresql://shop@db/bms?a=S3cret#S3cret", "postgresql://shop@db/bms?a=***#***"},
    };
    for (const PasswordCase& c : cases) {
        RefusedError(c);
    }
}

TEST(DatabaseUrl, WrittenBackAsParsed) {
    const ParsedUrl parsed = ParseDatabaseUrl(QStringLiteral("postgres://shop@db.example/bms"));
    ASSERT_TRUE(parsed.connection);
    EXPECT_EQ(DatabaseUrl(*parsed.connection),
              QStringLiteral("postgresql://shop@db.example:5432/bms"));
}

}  // namespace
}  // namespace qor::store
