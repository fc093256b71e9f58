#include "store/sql_dialect.h"

#include <gtest/gtest.h>

#include "store/outbox.h"

namespace qor::store {
namespace {

TableDescription Samples() {
    return {QStringLiteral("Samples"),
            {{QStringLiteral("Stamp"), ColumnKind::LocalTimestamp},
             {QStringLiteral("A"), ColumnKind::Integer},
             {QStringLiteral("Who"), ColumnKind::Text}},
            {}};
}

TEST(SqlDialect, EachEngineNamesItsOwnTypes) {
    struct Case {
        const SqlDialect& dialect;
        const char* create;
    };
    const Case cases[] = {
        {SqliteDialect(),
         "CREATE TABLE IF NOT EXISTS Samples (Stamp TEXT NOT NULL DEFAULT "
         "(datetime('now','localtime')), A INTEGER, Who TEXT)"},
        {PostgresDialect(),
         "CREATE TABLE IF NOT EXISTS Samples (Stamp timestamp NOT NULL DEFAULT "
         "localtimestamp(0), A BIGINT, Who TEXT)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.dialect.createTable(Samples()), QString::fromUtf8(c.create))
            << c.dialect.driver.toStdString();
}

TEST(SqlDialect, DriverNamesFindTheirDialect) {
    EXPECT_EQ(DialectFor(QStringLiteral("QSQLITE")), &SqliteDialect());
    EXPECT_EQ(DialectFor(QStringLiteral("QPSQL")), &PostgresDialect());
    EXPECT_EQ(DialectFor(QStringLiteral("QMYSQL")), nullptr);
}

TEST(SqlDialect, TheServerTableKeysRowsByStationAndOutboxId) {
    const TableDescription server = ServerTable(Samples());
    const QString create = PostgresDialect().createTable(server);
    EXPECT_EQ(create, QStringLiteral(
                          "CREATE TABLE IF NOT EXISTS Samples (Stamp timestamptz, A BIGINT, Who "
                          "TEXT, station_id TEXT, host_name TEXT, port TEXT, serial_number TEXT, "
                          "outbox_id BIGINT, received_at timestamptz NOT NULL DEFAULT now(), "
                          "UNIQUE (station_id, outbox_id))"));
    // The writer binds the time stamp; the server fills received_at.
    EXPECT_EQ(PostgresDialect().insertSkippingDuplicates(server),
              QStringLiteral("INSERT INTO Samples (Stamp, A, Who, station_id, host_name, port, "
                             "serial_number, outbox_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON "
                             "CONFLICT (station_id, outbox_id) DO NOTHING"));
}

TEST(SqlDialect, TheOutboxIdIsNeverReused) {
    EXPECT_TRUE(SqliteDialect()
                    .createTable(OutboxTable())
                    .contains(QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT")));
    EXPECT_EQ(OutboxTable().insertColumns(),
              (QStringList{"kind", "record_time", "port", "serial_number", "payload"}));
}

using Columns = QList<QPair<QString, QString>>;

Columns AsReported(const TableDescription& table) {
    Columns columns;
    for (const Column& c : table.columns)
        columns << qMakePair(c.name.toLower(), PostgresDialect().reportedTypeOf(c.kind));
    return columns;
}

TEST(ShapeDifference, NamesEveryDifference) {
    const TableDescription expected = ServerTable(Samples());
    struct Case {
        const char* what;
        std::function<void(Columns&)> change;
        const char* saying;  // empty: no difference
    };
    const Case cases[] = {
        {"same", [](Columns&) {}, ""},
        {"reordered", [](Columns& c) { c.swapItemsAt(0, 1); }, ""},
        {"narrow integer", [](Columns& c) { c[1].second = QStringLiteral("integer"); },
         "column a is integer, expected bigint"},
        {"missing", [](Columns& c) { c.removeAt(2); }, "column who is missing"},
        {"extra",
         [](Columns& c) { c << qMakePair(QStringLiteral("note"), QStringLiteral("text")); },
         "column note (text) is not expected"},
        {"local time",
         [](Columns& c) { c[0].second = QStringLiteral("timestamp without time zone"); },
         "column stamp is timestamp without time zone, expected timestamp with time zone"},
    };
    for (const Case& c : cases) {
        Columns actual = AsReported(expected);
        c.change(actual);
        const QString difference = ShapeDifference(expected, actual, PostgresDialect());
        if (*c.saying == '\0')
            EXPECT_TRUE(difference.isEmpty()) << c.what << ": " << difference.toStdString();
        else
            EXPECT_TRUE(difference.contains(QString::fromUtf8(c.saying)))
                << c.what << ": " << difference.toStdString();
    }
}

TEST(Payload, KeepsIntegersAndTextsExactly) {
    const QVariantList values{QVariant::fromValue<qint64>(4294967295LL),
                              QVariant::fromValue<qint64>(-2147483648LL),
                              QStringLiteral("电池,\"x\"")};
    QVariantList back;
    ASSERT_TRUE(DecodePayload(EncodePayload(values), values.size(), back));
    ASSERT_EQ(back.size(), 3);
    EXPECT_EQ(back[0].toLongLong(), 4294967295LL);
    EXPECT_EQ(back[1].toLongLong(), -2147483648LL);
    EXPECT_EQ(back[2].toString(), values[2].toString());
    EXPECT_FALSE(DecodePayload(EncodePayload(values), 2, back));
    EXPECT_FALSE(DecodePayload(QStringLiteral("not json"), 3, back));
}

}  // namespace
}  // namespace qor::store
