// Reading recorded sessions back (NoModule.csv and the NoModule table) and writing samples
// out again in NoModule.csv form.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

#include "common/text_codec.h"
#include "store/sql_table_writer.h"
#include "support/test_files.h"
#include "telemetry/telemetry_fields.h"
#include "telemetry/telemetry_record_store.h"
#include "trends/trend_export.h"
#include "trends/trend_replay.h"

namespace qor::trends {
namespace {

using telemetry::ModuleTelemetry;

// Every field depends on n, so records differ. Example n = 1: PACK 52001, V[0] = 3210, I = -15000,
// SOC 89. Alarm and SOCHealth sit above 2^31, so they fit only an unsigned 32-bit field.
ModuleTelemetry Record(int n) {
    ModuleTelemetry t;
    t.PACK = 52000 + n;
    t.BATT = 51990 - n;
    for (std::size_t i = 0; i < t.V.size(); ++i)
        t.V[i] = static_cast<std::uint16_t>(3200 + 10 * n + int(i));
    // The last cell is at the uint16 maximum while V[0] = 3200 + 10n is the lowest cell, so the
    // spread is 65535 - (3200 + 10n): for n = 1, 65535 - 3210.
    t.V[15] = 65535;
    // Odd n gives a negative current: n = 1 gives -15000; even n gives 2000.
    t.I = n % 2 ? -15000 * n : 2000;
    for (std::size_t i = 0; i < t.T.size(); ++i)
        t.T[i] = static_cast<std::int16_t>(-20 + n + int(i));
    t.Others = 1;
    t.Alarm = 0x80000000u;
    t.SOC = static_cast<std::uint16_t>(90 - n);
    t.SOCHealth = 4000000000u + std::uint32_t(n);
    t.DiscTimes = 7;
    return t;
}

// The same instant in two spellings: the CSV writes the time of day with dashes, the table with
// colons.
struct Timed {
    const char* csvTime;
    const char* dbTime;
    ModuleTelemetry t;
};

std::vector<Timed> Records() {
    return {{"2024-03-01 08-00-00", "2024-03-01 08:00:00", Record(0)},
            {"2024-03-01 08-00-01", "2024-03-01 08:00:01", Record(1)},
            {"2024-03-01 23-59-59", "2024-03-01 23:59:59", Record(2)}};
}

// The header, then one line per record in the given order.
QByteArray CsvOf(const std::vector<Timed>& records) {
    QByteArray bytes = telemetry::TelemetryCsvHeader();
    for (const Timed& r : records) bytes += telemetry::TelemetryCsvLine(r.csvTime, r.t);
    return bytes;
}

// A Data.db written by the tool's own table writer, with the given record times.
void WriteDatabase(const QString& path, const std::vector<Timed>& records) {
    {
        // The writer is destroyed at the end of this block, before the second connection below
        // opens the same file.
        store::SqlTableWriter writer(store::SqliteFile(path), telemetry::NoModuleTable());
        for (const Timed& r : records)
            ASSERT_EQ(writer.insert(telemetry::NoModuleRow(r.t)), QString());
    }
    // A unique connection name keeps this connection apart in Qt's global connection list.
    // removeDatabase is called only after the QSqlDatabase handle has left its scope, as Qt
    // requires.
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // The rows were inserted in order into a fresh table, so record i is taken to be at rowid
        // i + 1.
        for (std::size_t i = 0; i < records.size(); ++i) {
            q.prepare(QStringLiteral("UPDATE NoModule SET RecordTime = ? WHERE rowid = ?"));
            q.addBindValue(QString::fromLatin1(records[i].dbTime));
            q.addBindValue(qlonglong(i + 1));
            ASSERT_TRUE(q.exec());
        }
    }
    QSqlDatabase::removeDatabase(name);
}

// Runs one statement on its own short-lived connection; on failure the message shows the SQL. The
// ASSERT returns from this helper only.
void RunSql(const QString& path, const QString& sql) {
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
    }
    QSqlDatabase::removeDatabase(name);
}

// The fields are read as local time, the zone the record times are compared in.
qint64 LocalMs(int y, int mo, int d, int h, int mi, int s) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s)).toMSecsSinceEpoch();
}

TEST(TrendReplayTest, csvAndDatabaseWithTheSameRecordsGiveTheSameSeries) {
    const QString dir = test::FreshQDir("same");
    const QString csv = dir + QStringLiteral("/NoModule.csv");
    const QString db = dir + QStringLiteral("/Data.db");
    test::WriteBytes(csv, CsvOf(Records()));
    WriteDatabase(db, Records());

    const ReplaySession fromCsv = ReadRecordFile(csv);
    const ReplaySession fromDb = ReadRecordFile(db);
    ASSERT_EQ(fromCsv.error, ReplayError::None);
    ASSERT_EQ(fromDb.error, ReplayError::None) << fromDb.detail.toStdString();
    EXPECT_EQ(fromCsv.skipped, 0);
    EXPECT_EQ(fromDb.skipped, 0);
    ASSERT_EQ(fromCsv.samples.size(), 3u);
    // Both sources must give equal series element by element.
    EXPECT_TRUE(fromCsv.samples == fromDb.samples);

    const std::vector<Timed> records = Records();
    for (std::size_t i = 0; i < records.size(); ++i)
        EXPECT_TRUE(fromCsv.samples[i] == SampleOf(records[i].t, fromCsv.samples[i].timeMs()));
    EXPECT_EQ(fromCsv.samples[0].timeMs(), LocalMs(2024, 3, 1, 8, 0, 0));
    EXPECT_EQ(fromCsv.samples[2].timeMs(), LocalMs(2024, 3, 1, 23, 59, 59));
    // Record(1) has I = -15000 and V[0] = 3210; Record(2) has SOC 88 and T[7] = -11.
    EXPECT_EQ(SeriesValue(fromCsv.samples[1], kCurrentSeries), -15000);
    EXPECT_EQ(SeriesValue(fromCsv.samples[1], kSpreadSeries), 65535 - 3210);
    EXPECT_EQ(SeriesValue(fromCsv.samples[2], kSocSeries), 88);
    EXPECT_EQ(SeriesValue(fromCsv.samples[2], kFirstTemperatureSeries + 7), -11);
}

TEST(TrendReplayTest, brokenLinesAreSkippedAndCounted) {
    const QByteArray good1 = telemetry::TelemetryCsvLine("2024-03-01 08-00-00", Record(0));
    const QByteArray good2 = telemetry::TelemetryCsvLine("2024-03-01 08-00-05", Record(1));
    QByteArray outOfRange = good1;
    // ",3200," matches only V1 of Record(0), since V[0] = 3200; 70000 is above 65535.
    outOfRange.replace(",3200,", ",70000,");  // V1 does not fit 16 bits
    QByteArray extraValue = good1;
    // Inserted before the last two bytes, the line's CR LF, so the extra value ends the line.
    extraValue.insert(extraValue.size() - 2, "5,");
    const struct {
        const char* name;
        QByteArray line;
    } broken[] = {
        {"cut short (a crash mid-line)", good1.left(40)},
        {"not a number", QByteArray(good1).replace(",2000,", ",2k0,")},
        {"value out of its field's range", outOfRange},
        {"one value too many", extraValue},
        {"time not a date", QByteArray(good1).replace("2024-03-01", "2024-13-01")},
        {"time missing", good1.mid(good1.indexOf(','))},
    };
    // Each broken line appears twice, once in the middle and once last, trimmed of its end. The
    // two good lines give two samples and two skips.
    for (const auto& b : broken) {
        SCOPED_TRACE(b.name);
        // Guards that each replace matched; otherwise the "broken" line would be good1 and parse.
        ASSERT_NE(b.line, good1);
        // Two broken lines among good ones, one of them last without its line end.
        const QByteArray bytes = telemetry::TelemetryCsvHeader() + good1 + b.line + "\r\n" + good2 +
                                 "\r\n" + b.line.trimmed();
        const ReplaySession s = ParseNoModuleCsv(bytes);
        EXPECT_EQ(s.error, ReplayError::None);
        EXPECT_EQ(s.skipped, 2);
        ASSERT_EQ(s.samples.size(), 2u);
        // The second sample is good2, so reading goes on after a broken line.
        EXPECT_EQ(s.samples[1].timeMs(), LocalMs(2024, 3, 1, 8, 0, 5));
    }
}

TEST(TrendReplayTest, lineEndsAndBlankLines) {
    // LF alone and blank lines are read too; blank lines are not counted as broken.
    QByteArray bytes = telemetry::TelemetryCsvHeader() + "\r\n" +
                       telemetry::TelemetryCsvLine("2024-03-01 08-00-00", Record(0)) + "\n";
    // The second record line ends in LF alone.
    bytes += telemetry::TelemetryCsvLine("2024-03-01 08-00-01", Record(1)).replace("\r\n", "\n");
    const ReplaySession s = ParseNoModuleCsv(bytes);
    EXPECT_EQ(s.skipped, 0);
    EXPECT_EQ(s.samples.size(), 2u);
}

TEST(TrendReplayTest, filesThatAreNoRecordAreRefused) {
    const QString dir = test::FreshQDir("refused");
    const QString other = dir + QStringLiteral("/other.csv");
    // A CSV whose header is not the record header.
    test::WriteBytes(other, common::ToGbkCrLf(u"日期,电压\n2024-01-01,3300\n"));
    const QString empty = dir + QStringLiteral("/empty.csv");
    test::WriteBytes(empty, {});
    const QString notDb = dir + QStringLiteral("/text.db");
    test::WriteBytes(notDb, "this is not a database, only text");
    const QString otherDb = dir + QStringLiteral("/other.db");
    // Opening a new path creates an SQLite file with only the table Elsewhere.
    RunSql(otherDb, QStringLiteral("CREATE TABLE Elsewhere (x INTEGER)"));
    const QString folder = dir + QStringLiteral("/folder.db");
    // A directory whose name looks like a database file.
    QDir().mkpath(folder);

    const struct {
        QString path;
        ReplayError error;
    } cases[] = {
        {other, ReplayError::NotARecord},
        {empty, ReplayError::NotARecord},
        {dir + QStringLiteral("/missing.csv"), ReplayError::CannotOpen},
        {dir + QStringLiteral("/missing.db"), ReplayError::CannotOpen},
        {folder, ReplayError::CannotOpen},
        {notDb, ReplayError::NoTable},
        {otherDb, ReplayError::NoTable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const ReplaySession s = ReadRecordFile(c.path);
        EXPECT_EQ(s.error, c.error);
        EXPECT_TRUE(s.samples.empty());
    }
    // The missing .db path was only read, and no file may appear there.
    EXPECT_FALSE(QFile::exists(dir + QStringLiteral("/missing.db"))) << "reading creates nothing";
}

TEST(TrendReplayTest, brokenDatabaseRowsAreSkippedAndCounted) {
    const QString db = test::FreshQDir("rows") + QStringLiteral("/Data.db");
    WriteDatabase(db, Records());
    // Row 1 loses a cell value and row 3 gets an unreadable time. Only row 2, Record(1) with PACK
    // 52001, remains.
    RunSql(db, QStringLiteral("UPDATE NoModule SET V3 = NULL WHERE rowid = 1"));
    RunSql(db, QStringLiteral("UPDATE NoModule SET RecordTime = 'yesterday' WHERE rowid = 3"));
    const ReplaySession s = ReadNoModuleTable(db);
    EXPECT_EQ(s.error, ReplayError::None);
    EXPECT_EQ(s.skipped, 2);
    ASSERT_EQ(s.samples.size(), 1u);
    EXPECT_EQ(s.samples[0].PACK, 52001);
}

TEST(TrendReplayTest, exportedSamplesReadBackAsTheSameSeries) {
    std::vector<Sample> samples;
    // Starting at 23:59:58 on 30 June, sample n = 2 falls at 00:00:00 on 1 July, across midnight
    // and a month end.
    const qint64 start = LocalMs(2025, 6, 30, 23, 59, 58);
    for (int n = 0; n < 4; ++n) samples.push_back(SampleOf(Record(n), start + n * 1000));
    const QByteArray bytes = TrendCsv(samples);
    EXPECT_TRUE(bytes.startsWith(telemetry::TelemetryCsvHeader()));
    // A header and four lines each end in CR LF. As many LF as CR LF means no LF stands alone.
    EXPECT_EQ(bytes.count("\r\n"), 5);
    EXPECT_EQ(bytes.count('\n'), 5);
    EXPECT_TRUE(bytes.contains("\r\n2025-07-01 00-00-00,"));

    const QString path = test::FreshQDir("export") + QStringLiteral("/range.csv");
    ASSERT_TRUE(WriteTrendCsv(path, samples));
    const ReplaySession back = ReadNoModuleCsv(path);
    ASSERT_EQ(back.skipped, 0);
    EXPECT_TRUE(back.samples == samples);
    // The words a sample does not keep are written as zero.
    ModuleTelemetry kept = TelemetryOf(samples[1]);
    EXPECT_EQ(kept.Alarm, 0u);
    EXPECT_EQ(kept.SOCHealth, Record(1).SOCHealth);

    // A directory path cannot be written to, so the write reports false.
    EXPECT_FALSE(WriteTrendCsv(test::FreshQDir("export-to-folder"), samples));
}

TEST(TrendReplayTest, samplesBetweenIsInclusive) {
    std::vector<Sample> samples;
    // Ten samples at 0, 1000, …, 9000 ms.
    for (int n = 0; n < 10; ++n) samples.push_back(SampleOf(Record(0), 1000 * n));
    const struct {
        qint64 from, to;
        std::size_t first, count;
    } cases[] = {{0, 9000, 0, 10},
                 {1500, 4000, 2, 3},
                 {-5, -1, 0, 0},
                 {9000, 99999, 9, 1},
                 {4001, 4999, 5, 0}};
    for (const auto& c : cases) {
        const auto range = SamplesBetween(samples, c.from, c.to);
        EXPECT_EQ(range.size(), c.count) << c.from << ".." << c.to;
        if (!range.empty()) {
            // The range refers into the given vector, since the address matches, rather than
            // holding copies.
            EXPECT_EQ(&range.front(), &samples[c.first]);
        }
    }
}

}  // namespace
}  // namespace qor::trends
