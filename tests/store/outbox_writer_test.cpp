// Rows written with their Outbox rows: both in one transaction or neither.
#include <gtest/gtest.h>

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>

#include "store/outbox.h"
#include "store/sql_table_writer.h"
#include "support/test_files.h"

namespace qor::store {
namespace {

TableDescription Samples() {
    return {QStringLiteral("Samples"),
            {{QStringLiteral("Stamp"), ColumnKind::LocalTimestamp},
             {QStringLiteral("A"), ColumnKind::Integer}},
            {}};
}

QStringList Column(const QString& path, const QString& sql) {
    QStringList values;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("q"));
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        while (q.next()) values << q.value(0).toString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("q"));
    return values;
}

QVariantList Row(qint64 a) {
    return {QVariant::fromValue<qint64>(a)};
}

TEST(OutboxWriter, EachRowGetsItsOutboxRowWithTheRowsOwnTime) {
    const QString dir = test::FreshQDir("data");
    SqlTableWriter writer(DataDbConnection(dir), Samples());
    EXPECT_EQ(writer.insert(Row(1)), QString());  // before the outbox: no outbox row
    writer.enableOutbox({QStringLiteral("/dev/ttyUSB0"), QStringLiteral("SN")});
    EXPECT_EQ(writer.insert(Row(4294967295LL)), QString());
    EXPECT_EQ(writer.insertRows({Row(7), Row(8)}), QString());

    const QString path = DataDbPath(dir);
    EXPECT_EQ(Column(path, QStringLiteral("SELECT id || '|' || kind || '|' || port || '|' || "
                                          "serial_number || '|' || payload FROM Outbox")),
              (QStringList{"1|Samples|/dev/ttyUSB0|SN|[4294967295]",
                           "2|Samples|/dev/ttyUSB0|SN|[7]", "3|Samples|/dev/ttyUSB0|SN|[8]"}));
    // The outbox carries the time stamp the database gave the row itself.
    EXPECT_EQ(
        Column(path, QStringLiteral("SELECT record_time FROM Outbox ORDER BY id")),
        Column(path, QStringLiteral("SELECT Stamp FROM Samples WHERE A <> 1 ORDER BY rowid")));
}

TEST(OutboxWriter, AFailingOutboxInsertKeepsNeitherRow) {
    const QString dir = test::FreshQDir("data");
    const QString path = DataDbPath(dir);
    {
        SqlTableWriter writer(DataDbConnection(dir), Samples());
        writer.enableOutbox({});
        ASSERT_EQ(writer.insert(Row(1)), QString());
    }
    // An outbox that refuses every row from now on.
    Column(path, QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Outbox BEGIN "
                                "SELECT RAISE(ABORT, 'outbox refused'); END"));
    SqlTableWriter writer(DataDbConnection(dir), Samples());
    writer.enableOutbox({});
    EXPECT_TRUE(writer.insert(Row(2)).contains(QStringLiteral("outbox refused")));
    EXPECT_TRUE(writer.insertRows({Row(3), Row(4)}).contains(QStringLiteral("outbox refused")));
    EXPECT_EQ(Column(path, QStringLiteral("SELECT group_concat(A) FROM Samples")),
              QStringList{"1"});
    EXPECT_EQ(Column(path, QStringLiteral("SELECT count(*) FROM Outbox")), QStringList{"1"});

    // A row of the wrong size is refused before anything is written.
    Column(path, QStringLiteral("DROP TRIGGER refuse"));
    EXPECT_FALSE(writer.insertRows({Row(5), {}}).isEmpty());
    EXPECT_EQ(Column(path, QStringLiteral("SELECT count(*) FROM Samples")), QStringList{"1"});
    EXPECT_EQ(writer.insertRows({Row(5), Row(6)}), QString());
    EXPECT_EQ(Column(path, QStringLiteral("SELECT group_concat(id) FROM Outbox")),
              QStringList{"1,2,3"});
}

TEST(Station, TheIdIsMadeOnceAndKept) {
    const QString dir = test::FreshQDir("station");
    QString error;
    const Station first = LoadStation(dir, &error);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(first.id.size(), 36);
    EXPECT_EQ(LoadStation(dir).id, first.id);
    EXPECT_NE(LoadStation(test::FreshQDir("other")).id, first.id);
    // A damaged file is replaced by a new id.
    test::WriteBytes(StationIdPath(dir), "not an id\n");
    const Station again = LoadStation(dir);
    EXPECT_NE(again.id, first.id);
    EXPECT_EQ(LoadStation(dir).id, again.id);
    EXPECT_FALSE(again.hostName.isEmpty());
}

}  // namespace
}  // namespace qor::store
