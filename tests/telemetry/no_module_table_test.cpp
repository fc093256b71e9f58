
/*
 * Tests the NoModule table that the window writes into <dataDir>/DataAccess/Data.db.
 * NoModuleWriter is a store::SqlTableWriter bound to that table: it turns a record into a row and
 * returns the database's error text, or an empty string on success. TableReader opens the same
 * file under its own named connection and reads rows back, as another program would. The tests
 * check what the row holds, that the file is created on first use in WAL mode, separate
 * connections per writer, errors from broken or locked files, and that inserts work again once the
 * cause is gone.
 */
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

#include "store/sql_table_writer.h"
#include "telemetry/record_store_fixture.h"
#include "telemetry/telemetry_fields.h"
#include "telemetry/telemetry_record_store.h"

namespace qor::telemetry {
namespace {

using testing::EdgeRecord;
using testing::FreshDataDir;
using testing::ReadAll;

// The NoModule table of <dataDir>/DataAccess/Data.db, as the window writes it.
class NoModuleWriter : public store::SqlTableWriter {
  public:
    // readOnly opens the file without write access, which the read-only failure case needs.
    explicit NoModuleWriter(const QString& dataDir, bool readOnly = false)
        : SqlTableWriter(store::SqliteFile(store::DataDbPath(dataDir), readOnly), NoModuleTable()) {
    }
    QString insertRecord(const ModuleTelemetry& t) { return insert(NoModuleRow(t)); }
    QString databasePath() const { return connection().database; }
};

// Appends one CSV line for the record at the data directory's telemetry CSV path.
CsvAppendResult AppendTelemetryCsv(const QString& dataDir, std::string_view recordTime,
                                   const ModuleTelemetry& t) {
    return TelemetryCsv(TelemetryCsvPath(dataDir)).append(recordTime, t);
}

// Reads the table through a connection of its own, as another program would.
class TableReader {
  public:
    // Because kName is fixed, each test keeps at most one reader alive at once, as the scopes
    // below do.
    explicit TableReader(const QString& path) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kName);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
    }
    // The inner scope ends the handle before removeDatabase, so Qt can drop the connection.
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

// The record is encoded, framed and decoded, so it matches what a real frame yields.
ModuleTelemetry DecodedEdgeRecord() {
    // The row must equal what the decoder made of the frame, so go through the frame.
    std::array<std::uint8_t, protocol::kRxFrameSize> bytes{};
    const auto payload = EncodeModuleTelemetry(EdgeRecord());
    const std::size_t size = protocol::BuildFrame(bytes, 0, kTelemetryResponse, payload);
    return DecodeModuleTelemetry(
        protocol::Frame{std::span<const std::uint8_t, protocol::kRxFrameSize>(bytes), size});
}

// The row has 38 columns: RecordTime, then the 37 fields in table order with the values
// TelemetryValue gives. RecordTime must parse as local date and time within a few seconds of the
// insert.
TEST(NoModuleTableTest, rowEqualsTheDecodedRecord) {
    const QString dir = FreshDataDir();
    const ModuleTelemetry record = DecodedEdgeRecord();
    {
        NoModuleWriter db(dir);
        // The two-second margins on both sides allow for the stamp having whole seconds only.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
        ASSERT_EQ(db.insertRecord(record), QString());

        TableReader reader(db.databasePath());
        const auto rows = reader.rows();
        ASSERT_EQ(rows.size(), 1u);
        const QSqlRecord& row = rows[0];
        ASSERT_EQ(row.count(), 38);
        EXPECT_EQ(row.fieldName(0), QStringLiteral("RecordTime"));
        const auto fields = TelemetryFields();
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const int column = static_cast<int>(i) + 1;
            EXPECT_EQ(row.fieldName(column).toStdString(), fields[i].name);
            EXPECT_EQ(row.value(column).toLongLong(), TelemetryValue(record, i)) << fields[i].name;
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

// The writer opens nothing until the first insert, which creates the DataAccess folder, the file
// and the table. Three inserts all succeed, the journal mode is WAL, and every column except
// RecordTime has type INTEGER.
TEST(NoModuleTableTest, createsFolderFileAndTableInWalModeAndReusesTheStatement) {
    const QString dir = FreshDataDir();
    NoModuleWriter db(dir);
    EXPECT_FALSE(db.isOpen());
    for (int i = 0; i < 3; ++i) ASSERT_EQ(db.insertRecord(EdgeRecord()), QString());
    EXPECT_TRUE(db.isOpen());
    EXPECT_TRUE(QFile::exists(QDir(dir).filePath(QStringLiteral("DataAccess/Data.db"))));

    TableReader reader(db.databasePath());
    EXPECT_EQ(reader.rows().size(), 3u);
    const auto mode = reader.rows(QStringLiteral("PRAGMA journal_mode"));
    ASSERT_EQ(mode.size(), 1u);
    EXPECT_EQ(mode[0].value(0).toString(), QStringLiteral("wal"));
    for (const QSqlRecord& column : reader.rows(QStringLiteral("PRAGMA table_info(NoModule)"))) {
        if (column.value(QStringLiteral("name")).toString() == QStringLiteral("RecordTime"))
            continue;
        EXPECT_EQ(column.value(QStringLiteral("type")).toString(), QStringLiteral("INTEGER"));
    }
}

// Two writers on one file get different connection names, so both inserts land and the file holds
// two rows.
TEST(NoModuleTableTest, twoStoresOnOneFileUseTheirOwnConnections) {
    const QString dir = FreshDataDir();
    NoModuleWriter first(dir);
    NoModuleWriter second(dir);
    EXPECT_NE(first.connectionName(), second.connectionName());
    ASSERT_EQ(first.insertRecord(EdgeRecord()), QString());
    ASSERT_EQ(second.insertRecord(EdgeRecord()), QString());
    TableReader reader(first.databasePath());
    EXPECT_EQ(reader.rows().size(), 2u);
}

// The window writes the CSV line first and the row second; a database that refuses the row
// reports its own text and the CSV keeps growing.
TEST(NoModuleTableTest, failuresReportTheDatabaseTextAndTheCsvStillGrows) {
    // Each case places an obstacle and names a piece of the database message expected for it. The
    // read-only case first writes a valid file, so the read-only open succeeds and only the insert
    // fails.
    struct Case {
        const char* what;
        void (*prepare)(const QString& dir);
        bool readOnly;
        const char* text;  // part of the database's own message
    };
    const Case cases[] = {
        {"a file that is not a database",
         [](const QString& dir) {
             QDir(dir).mkpath(QStringLiteral("DataAccess"));
             QFile file(QDir(dir).filePath(QStringLiteral("DataAccess/Data.db")));
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(QByteArray(4096, 'x'));
         },
         false, "not a database"},
        {"a folder in place of the file",
         [](const QString& dir) { QDir(dir).mkpath(QStringLiteral("DataAccess/Data.db")); }, false,
         "unable to open"},
        {"a database opened read-only",
         [](const QString& dir) {
             NoModuleWriter writer(dir);
             ASSERT_EQ(writer.insertRecord(EdgeRecord()), QString());
         },
         true, "readonly"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString dir = FreshDataDir();
        c.prepare(dir);
        NoModuleWriter db(dir, c.readOnly);
        for (int record = 0; record < 2; ++record) {
            // Each CSV append succeeds whatever the database does. The header plus two lines makes
            // three newlines.
            EXPECT_TRUE(AppendTelemetryCsv(dir, "2014-12-26 13-45-10", EdgeRecord()).ok);
            const QString error = db.insertRecord(EdgeRecord());
            EXPECT_TRUE(error.contains(QLatin1String(c.text), Qt::CaseInsensitive))
                << error.toStdString();
        }
        EXPECT_EQ(ReadAll(TelemetryCsvPath(dir)).count('\n'), 3) << "header and two lines";
    }
}

// The other connection's BEGIN EXCLUSIVE holds the lock, so the insert reports "locked". After
// COMMIT the next insert works, and only two rows exist because the locked insert added none.
TEST(NoModuleTableTest, lockedDatabaseReportsAndRecoversWhenReleased) {
    const QString dir = FreshDataDir();
    NoModuleWriter db(dir);
    ASSERT_EQ(db.insertRecord(EdgeRecord()), QString());

    {
        TableReader other(db.databasePath());
        other.rows(QStringLiteral("BEGIN EXCLUSIVE"));
        const QString error = db.insertRecord(EdgeRecord());
        EXPECT_TRUE(error.contains(QLatin1String("locked"))) << error.toStdString();
        other.rows(QStringLiteral("COMMIT"));
    }
    EXPECT_EQ(db.insertRecord(EdgeRecord()), QString());
    TableReader reader(db.databasePath());
    EXPECT_EQ(reader.rows().size(), 2u);
}

// A folder at the file's path makes the first insert fail and leaves the writer closed. Once the
// folder is removed, the next insert opens the file and writes the only row, so the failure does
// not stick.
TEST(NoModuleTableTest, insertWorksAgainOnceTheObstacleIsGone) {
    const QString dir = FreshDataDir();
    const QString path = QDir(dir).filePath(QStringLiteral("DataAccess/Data.db"));
    ASSERT_TRUE(QDir().mkpath(path));
    NoModuleWriter db(dir);
    EXPECT_FALSE(db.insertRecord(EdgeRecord()).isEmpty());
    EXPECT_FALSE(db.isOpen());

    ASSERT_TRUE(QDir(path).removeRecursively());
    EXPECT_EQ(db.insertRecord(EdgeRecord()), QString());
    TableReader reader(db.databasePath());
    EXPECT_EQ(reader.rows().size(), 1u);
}

}  // namespace
}  // namespace qor::telemetry
