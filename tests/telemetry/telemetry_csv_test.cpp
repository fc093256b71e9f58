/*
 * Checks the telemetry CSV writer from the outside. The first append to a fresh data folder writes
 * the header and then the record, and later appends add only the record. Every header and record
 * line holds 38 comma-terminated fields and one CRLF, and text is encoded as GBK. The DataAccess
 * folder is made when it is missing, and a path blocked by the wrong kind of entry gives the
 * status-line error text instead of a record.
 */
#include "telemetry/telemetry_record_store.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "telemetry/record_store_fixture.h"

namespace qor::telemetry {
namespace {

using testing::EdgeRecord;
using testing::FreshDataDir;
using testing::ReadAll;

// One record appended as the window appends it: the file opened, written and closed.
CsvAppendResult AppendTelemetryCsv(const QString& dataDir, std::string_view recordTime,
                                   const ModuleTelemetry& t) {
    // Builds a TelemetryCsv for the folder's CSV path on every call, so each call goes through the
    // writer's whole path again, including its decision whether the header is needed.
    return TelemetryCsv(TelemetryCsvPath(dataDir)).append(recordTime, t);
}

// Expected header: 38 names, each followed by a comma, then CRLF. The trailing comma leaves an
// empty 39th field when the line is split.
constexpr char kHeader[] =
    "RecordTime,PACK,BATT,V1,V2,V3,V4,V5,V6,V7,V8,V9,V10,V11,V12,V13,V14,V15,V16,I,T1,T2,T3,T4,"
    "T5,T6,T7,T8,Others,Alarm,Protection,Fail,Balance,BattState,SOC,SOCHealth,DiscTimes,"
    "TotalDiscSOC,\r\n";
// Expected line for EdgeRecord(). Its values include -2147483648, 65535, 2147483648 and
// 4294967295, so formatting a field with the wrong width or signedness would change these bytes.
constexpr char kEdgeLine[] =
    "2014-12-26 13-45-10,52000,-2147483648,3300,3301,3302,3303,3304,3305,3306,3307,3308,3309,3310,"
    "3311,3312,3313,3314,65535,-1500,-10,21,22,23,24,25,26,27,31,2147483648,1,0,4294967295,2,87,"
    "99,12,4294967295,\r\n";

// The second append finds the file already there, reports created false and adds only the line, so
// the header is not written again.
TEST(TelemetryCsvTest, creatingRecordIsWrittenAfterTheHeader) {
    const QString dir = FreshDataDir();
    const CsvAppendResult first = AppendTelemetryCsv(dir, "2014-12-26 13-45-10", EdgeRecord());
    EXPECT_TRUE(first.ok);
    EXPECT_TRUE(first.created);
    EXPECT_TRUE(first.error.empty());
    EXPECT_EQ(ReadAll(TelemetryCsvPath(dir)), QByteArray(kHeader) + kEdgeLine);

    const CsvAppendResult second = AppendTelemetryCsv(dir, "2014-12-26 13-45-10", EdgeRecord());
    EXPECT_TRUE(second.ok);
    EXPECT_FALSE(second.created);
    EXPECT_EQ(ReadAll(TelemetryCsvPath(dir)), QByteArray(kHeader) + kEdgeLine + kEdgeLine);
}

TEST(TelemetryCsvTest, everyLineHas38FieldsEachFollowedByAComma) {
    for (const QByteArray& line :
         {TelemetryCsvHeader(), TelemetryCsvLine("2024-01-02 03-04-05", {})}) {
        ASSERT_TRUE(line.endsWith(",\r\n")) << line.constData();
        // chopped(2) removes the CRLF, and splitting on commas then gives 39 parts because nothing
        // follows the last comma.
        const QList<QByteArray> fields = line.chopped(2).split(',');
        ASSERT_EQ(fields.size(), 39) << line.constData();
        EXPECT_TRUE(fields.last().isEmpty());
        // One '\n' per line rules out a line break inside any field.
        EXPECT_EQ(line.count('\n'), 1);
    }
}

TEST(TelemetryCsvTest, textIsWrittenInGbk) {
    // The values are ASCII; a record time with Chinese text shows the encoding.
    const QByteArray line = TelemetryCsvLine("时间", {});
    // Compares the leading bytes with a fixed byte sequence; the comma right after them shows the
    // record time is the first field.
    EXPECT_TRUE(line.startsWith(QByteArray("\xCA\xB1\xBC\xE4,")));
}

TEST(TelemetryCsvTest, missingDataAccessFolderIsCreated) {
    const QString dir = FreshDataDir();
    // Precondition: the fresh folder has no DataAccess entry, so the append itself must create it.
    ASSERT_FALSE(QDir(dir).exists(QStringLiteral("DataAccess")));
    EXPECT_TRUE(AppendTelemetryCsv(dir, "2014-12-26 13-45-10", EdgeRecord()).ok);
    EXPECT_EQ(ReadAll(TelemetryCsvPath(dir)), QByteArray(kHeader) + kEdgeLine);
}

TEST(TelemetryCsvTest, failuresGiveTheStatusLineText) {
    struct Case {
        const char* what;
        void (*prepare)(const QString& dir);
        std::string_view error;
    };
    // A plain file named DataAccess stops the folder from being created (create error), while a
    // folder at the CSV's own path lets DataAccess exist but stops the file from opening (open
    // error).
    const Case cases[] = {
        {"a file named DataAccess",
         [](const QString& dir) {
             QFile file(QDir(dir).filePath(QStringLiteral("DataAccess")));
             // Opening for writing creates an empty file, which QFile closes when it leaves scope.
             // A failed ASSERT here only returns from the lambda, not from the test.
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         },
         kCsvCreateError},
        {"a folder named NoModule.csv",
         [](const QString& dir) {
             ASSERT_TRUE(QDir(dir).mkpath(QStringLiteral("DataAccess/NoModule.csv")));
         },
         kCsvOpenError},
    };
    for (const Case& c : cases) {
        const QString dir = FreshDataDir();
        c.prepare(dir);
        const CsvAppendResult result = AppendTelemetryCsv(dir, "2014-12-26 13-45-10", EdgeRecord());
        EXPECT_FALSE(result.ok) << c.what;
        EXPECT_EQ(result.error, c.error) << c.what;
    }
}

}  // namespace
}  // namespace qor::telemetry
