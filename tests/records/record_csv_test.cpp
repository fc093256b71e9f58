// The CSV files of the record grids: exact bytes, dated names and failures.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <array>

#include "common/text_codec.h"
#include "protocol/frame.h"
#include "records/record_csv.h"
#include "support/record_frames.h"
#include "support/test_dirs.h"

namespace qor::records {
namespace {

// Returns an empty array when the file cannot be opened, so a missing file fails the byte
// comparison instead of the read.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString Folder() {
    return QString::fromStdString(test::FreshDir("csv").string());
}

// A log of three rows: record 1 and record 3 (short form), row 2 empty.
HistoryLog SmallHistory() {
    HistoryLog log;
    // Three rows, but only rows 1 and 3 get records; row 2 stays empty and is written as a line of
    // bare commas.
    log.setRowCount(3);
    HistoryRecord one = test::NumberedHistory(1);
    one.protection = 0;
    one.fault = 0;
    HistoryRecord three = test::NumberedHistory(3);
    three.protection = 1;
    three.fault = 1;  // bit 19 of the short word
    // Row 1 is long form with both words zero, so its status cell reads 关机; row 3 is short form,
    // whose status joins the combined names.
    log.put(1, {one, HistoryForm::Long});
    log.put(3, {three, HistoryForm::Short});
    return log;
}

TEST(RecordCsv, historyFileHoldsTheHeaderAndEveryRowInGbkWithCrLf) {
    const QString path = Folder() + "/h.csv";
    ASSERT_EQ(SaveRecordCsv(path, SmallHistory()), CsvSaveResult::Written);
    // Every field, the last one included, is followed by a comma, each stamp ends in a blank, and
    // every line ends in CR LF.
    const QString expected = QStringLiteral(
        "  序号,  开始时间,  结束时间,  模式,电流,总电压,容量,告警类型,环境温度,电池温度1,"
        "电池温度2,电池温度3,电池温度4,电  压1,电  压2,电  压3,电  压4,电  压5,电  压6,电压7,"
        "电  压8,电压9,电  压10,电  压11,电  压12,电  压13,电  压14,电  压15,电  压16,\r\n"
        "1,2014-3-5 9:7:1 ,2014-3-5 10:0:0 ,充电,-1,52,40,关机,25,26,27,28,29,3001,"
        "3300,3300,3300,3300,3300,3300,3300,3300,3300,3300,3300,3300,3300,3300,3300,\r\n"
        ",,,,,,,,,,,,,,,,,,,,,,,,,,,,,\r\n"
        "3,2014-3-5 9:7:3 ,2014-3-5 10:0:0 ,充电,-3,52,40,Pack过压保护   电压传感器故障  ,25,26,"
        "27,28,29,3003,3300,3300,3300,3300,3300,3300,3300,3300,3300,3300,3300,3300,3300,3300,"
        "3300,\r\n");
    // The expected text goes through ToGbk first, so the file must hold GBK bytes, not UTF-8.
    EXPECT_EQ(ReadAll(path), common::ToGbk(expected));
}

TEST(RecordCsv, autoRecordsFileUsesItsOwnHeader) {
    AutoRecordLog log;
    log.setRowCount(1);
    log.put(1, test::NumberedAuto(4));
    const QString path = Folder() + "/a.csv";
    ASSERT_EQ(SaveRecordCsv(path, log), CsvSaveResult::Written);
    const QString expected = QStringLiteral(
        "  序号,  记录时间  ,  模式,电流,总电压,容量,告警类型,环境温度,电池温度1,电池温度2,"
        "电池温度3,电池温度4,电  压1,电  压2,电  压3,电  压4,电  压5,电  压6,电压7,电  压8,"
        "电压9,电  压10,电  压11,电  压12,电  压13,电  压14,电  压15,电  压16,\r\n"
        "1,2024-5-6 12:0:4 ,放电,-400,52000,30000,,21,22,23,24,25,3004,3250,3250,3250,3250,"
        "3250,3250,3250,3250,3250,3250,3250,3250,3250,3250,3250,\r\n");
    EXPECT_EQ(ReadAll(path), common::ToGbk(expected));
}

TEST(RecordCsv, anExistingFileIsReplacedWhole) {
    const QString path = Folder() + "/old.csv";
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // The old file is far longer than anything the save writes, so a tail left behind would
        // show up as 'x' bytes.
        old.write(QByteArray(100000, 'x'));
    }
    HistoryLog empty;
    ASSERT_EQ(SaveRecordCsv(path, empty), CsvSaveResult::Written);
    const QByteArray bytes = ReadAll(path);
    EXPECT_FALSE(bytes.contains('x'));
    // One CR LF means the empty log wrote the header line alone and nothing of the old content
    // remains.
    EXPECT_EQ(bytes.count("\r\n"), 1) << "the header line only";
}

TEST(RecordCsv, aFolderWhereTheFileShouldBeFailsTheCreate) {
    const QString path = Folder() + "/taken.csv";
    // A directory at the file's path makes opening the file for writing fail.
    ASSERT_TRUE(QDir().mkpath(path));
    EXPECT_EQ(SaveRecordCsv(path, SmallHistory()), CsvSaveResult::CreateFailed);
}

TEST(RecordCsv, defaultNamesCarryTheTimeWithDashes) {
    const QDateTime at(QDate(2014, 12, 26), QTime(13, 45, 10));
    // Date and time fields are zero-padded and the time uses dashes instead of colons, unlike the
    // unpadded stamps inside the file.
    EXPECT_EQ(HistoryCsvName(at), QStringLiteral("2014-12-26 13-45-10_全部历史告警记录.csv"));
    EXPECT_EQ(AutoRecordsCsvName(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5))),
              QStringLiteral("2024-01-02 03-04-05_自动保存TSBS记录.csv"));
}

}  // namespace
}  // namespace qor::records
