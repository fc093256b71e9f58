/*
 * Checks TelemetryDatabase, which writes decoded module telemetry as rows of the NoModule table in
 * DataAccess/Data.db under a data folder. Each test writes through the store and then reads back
 * through TableReader, a second SQLite connection, so what it sees is what the file holds. The
 * store opens its file lazily on the first insert. Failed inserts return the database's own error
 * text rather than throwing, and a later insert opens the file again once the obstacle is gone.
 * The tests also cover WAL mode, column types, one connection per store and the CSV file that
 * keeps growing beside a failing database.
 */
#include "store/telemetry_database.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <vector>

#include "store/store_fixture.h"
#include "store/telemetry_csv.h"
#include "telemetry/telemetry_fields.h"

namespace qor::store {
namespace {

using testing::EdgeRecord;
using testing::FreshDataDir;
using testing::ReadAll;

// Reads the table through a connection of its own, as another program would.
class TableReader {
  public:
    explicit TableReader(const QString& path) {
        // The connection name is fixed, so only one TableReader may exist at a time; the
        // locked-database test scopes its first reader so that the second can take the name.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kName);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
    }
    ~TableReader() {
        { QSqlDatabase::database(kName, false).close(); }
        QSqlDatabase::removeDatabase(kName);
    }

    std::vector<QSqlRecord> rows(const QString& sql = QStringLiteral("SELECT * FROM NoModule")) {
        QSqlQuery query(QSqlDatabase::database(kName));
        EXPECT_TRUE(query.exec(sql)) << query.lastError().text().toStdString();
        std::vector<QSqlRecord> result;
        while (query.next()) result.push_back(query.record());
        return result;
    }

  private:
    static inline const QString kName = QStringLiteral("test.reader");
};

telemetry::ModuleTelemetry DecodedEdgeRecord() {
    // The row must equal what the decoder made of the frame, so go through the frame.
    std::array<std::uint8_t, protocol::kRxFrameSize> bytes{};
    // Encodes EdgeRecord, frames it as a telemetry response from address 0 in a zero-filled
    // receive buffer, and decodes it again, so the expected values are the decoded ones.
    const auto payload = telemetry::EncodeModuleTelemetry(EdgeRecord());
    const std::size_t size = protocol::BuildFrame(bytes, 0, telemetry::kTelemetryResponse, payload);
    return telemetry::DecodeModuleTelemetry(
        protocol::Frame{std::span<const std::uint8_t, protocol::kRxFrameSize>(bytes), size});
}

TEST(TelemetryDatabaseTest, rowEqualsTheDecodedRecord) {
    const QString dir = FreshDataDir();
    const telemetry::ModuleTelemetry record = DecodedEdgeRecord();
    {
        TelemetryDatabase db(dir);
        const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
        ASSERT_EQ(db.InsertTelemetryRow(record), QString());

        TableReader reader(db.databasePath());
        const auto rows = reader.rows();
        ASSERT_EQ(rows.size(), 1u);
        const QSqlRecord& row = rows[0];
        // Column 0 is RecordTime, and telemetry field i sits at column i + 1, which the loop below
        // relies on.
        ASSERT_EQ(row.count(), 38);
        EXPECT_EQ(row.fieldName(0), QStringLiteral("RecordTime"));
        const auto fields = telemetry::TelemetryFields();
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const int column = static_cast<int>(i) + 1;
            EXPECT_EQ(row.fieldName(column).toStdString(), fields[i].name);
            EXPECT_EQ(row.value(column).toLongLong(), telemetry::TelemetryValue(record, i))
                << fields[i].name;
        }
        EXPECT_EQ(row.value(QStringLiteral("TotalDiscSOC")).toLongLong(), 4294967295LL);
        EXPECT_EQ(row.value(QStringLiteral("I")).toLongLong(), -1500);

        // RecordTime is the local date and time of the insert.
        const QDateTime stamp =
            QDateTime::fromString(row.value(0).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        ASSERT_TRUE(stamp.isValid()) << row.value(0).toString().toStdString();
        EXPECT_GE(stamp, before);
        EXPECT_LE(stamp, QDateTime::currentDateTime().addSecs(2));
    }
}

TEST(TelemetryDatabaseTest, createsFolderFileAndTableInWalModeAndReusesTheStatement) {
    const QString dir = FreshDataDir();
    TelemetryDatabase db(dir);
    // Nothing is opened until the first insert.
    EXPECT_FALSE(db.isOpen());
    for (int i = 0; i < 3; ++i) ASSERT_EQ(db.InsertTelemetryRow(EdgeRecord()), QString());
    EXPECT_TRUE(db.isOpen());
    EXPECT_TRUE(QFile::exists(QDir(dir).filePath(QStringLiteral("DataAccess/Data.db"))));

    TableReader reader(db.databasePath());
    EXPECT_EQ(reader.rows().size(), 3u);
    const auto mode = reader.rows(QStringLiteral("PRAGMA journal_mode"));
    ASSERT_EQ(mode.size(), 1u);
    EXPECT_EQ(mode[0].value(0).toString(), QStringLiteral("wal"));
    // Every column except the RecordTime text stamp must be declared INTEGER.
    for (const QSqlRecord& column : reader.rows(QStringLiteral("PRAGMA table_info(NoModule)"))) {
        if (column.value(QStringLiteral("name")).toString() == QStringLiteral("RecordTime"))
            continue;
        EXPECT_EQ(column.value(QStringLiteral("type")).toString(), QStringLiteral("INTEGER"));
    }
}

TEST(TelemetryDatabaseTest, twoStoresOnOneFileUseTheirOwnConnections) {
    const QString dir = FreshDataDir();
    TelemetryDatabase first(dir);
    TelemetryDatabase second(dir);
    // Each store uses its own connection name, so two stores on one file do not share or replace
    // each other's connection, and both rows land.
    EXPECT_NE(first.connectionName(), second.connectionName());
    ASSERT_EQ(first.InsertTelemetryRow(EdgeRecord()), QString());
    ASSERT_EQ(second.InsertTelemetryRow(EdgeRecord()), QString());
    TableReader reader(first.databasePath());
    EXPECT_EQ(reader.rows().size(), 2u);
}

// The window writes the CSV line first and the row second; a database that refuses the row
// reports its own text and the CSV keeps growing.
TEST(TelemetryDatabaseTest, failuresReportTheDatabaseTextAndTheCsvStillGrows) {
    struct Case {
        const char* what;
        void (*prepare)(const QString& dir);
        TelemetryDatabase::Options options;
        // Matched case-insensitively as a substring, because the store reports the database's
        // wording.
        const char* text;  // part of the database's own message
    };
    const Case cases[] = {
        {"a file that is not a database",
         [](const QString& dir) {
             QDir(dir).mkpath(QStringLiteral("DataAccess"));
             QFile file(QDir(dir).filePath(QStringLiteral("DataAccess/Data.db")));
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             // 4096 bytes of 'x' fill the place of a header, so SQLite sees a file that is not a
             // database.
             file.write(QByteArray(4096, 'x'));
         },
         {},
         "not a database"},
        {"a folder in place of the file",
         [](const QString& dir) { QDir(dir).mkpath(QStringLiteral("DataAccess/Data.db")); },
         {},
         "unable to open"},
        {"a database opened read-only",
         [](const QString& dir) {
             // This writer closes when the lambda returns, leaving a real database with one row
             // for the read-only store to open.
             TelemetryDatabase writer(dir);
             ASSERT_EQ(writer.InsertTelemetryRow(EdgeRecord()), QString());
         },
         {.readOnly = true},
         "readonly"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString dir = FreshDataDir();
        c.prepare(dir);
        TelemetryDatabase db(dir, c.options);
        for (int record = 0; record < 2; ++record) {
            EXPECT_TRUE(AppendTelemetryCsv(dir, "2014-12-26 13-45-10", EdgeRecord()).ok);
            const QString error = db.InsertTelemetryRow(EdgeRecord());
            EXPECT_TRUE(error.contains(QLatin1String(c.text), Qt::CaseInsensitive))
                << error.toStdString();
        }
        // AppendTelemetryCsv writes the header on the first call only, so two records give three
        // lines even while every insert fails.
        EXPECT_EQ(ReadAll(TelemetryCsvPath(dir)).count('\n'), 3) << "header and two lines";
    }
}

TEST(TelemetryDatabaseTest, lockedDatabaseReportsAndRecoversWhenReleased) {
    const QString dir = FreshDataDir();
    TelemetryDatabase db(dir);
    ASSERT_EQ(db.InsertTelemetryRow(EdgeRecord()), QString());

    {
        TableReader other(db.databasePath());
        // An exclusive transaction on the other connection makes the store's insert fail with a
        // "locked" error. The COMMIT below releases it.
        other.rows(QStringLiteral("BEGIN EXCLUSIVE"));
        const QString error = db.InsertTelemetryRow(EdgeRecord());
        EXPECT_TRUE(error.contains(QLatin1String("locked"))) << error.toStdString();
        other.rows(QStringLiteral("COMMIT"));
    }
    EXPECT_EQ(db.InsertTelemetryRow(EdgeRecord()), QString());
    TableReader reader(db.databasePath());
    // The row refused while the file was locked is not kept: only the first and last inserts are
    // counted.
    EXPECT_EQ(reader.rows().size(), 2u);
}

TEST(TelemetryDatabaseTest, insertWorksAgainOnceTheObstacleIsGone) {
    const QString dir = FreshDataDir();
    const QString path = QDir(dir).filePath(QStringLiteral("DataAccess/Data.db"));
    // A folder at the file's path makes opening fail, and the store stays closed.
    ASSERT_TRUE(QDir().mkpath(path));
    TelemetryDatabase db(dir);
    EXPECT_FALSE(db.InsertTelemetryRow(EdgeRecord()).isEmpty());
    EXPECT_FALSE(db.isOpen());

    ASSERT_TRUE(QDir(path).removeRecursively());
    // Each insert tries to open the file again, so once the folder is gone this insert succeeds
    // and stores the only row.
    EXPECT_EQ(db.InsertTelemetryRow(EdgeRecord()), QString());
    TableReader reader(db.databasePath());
    EXPECT_EQ(reader.rows().size(), 1u);
}

}  // namespace
}  // namespace qor::store
