/*
 * Tests the log helpers. The formatters build date, time and bracketed log lines. DatedLogPath
 * names one file per day and suffix inside the info folder. DatedLogSink appends text to that file
 * as GBK with CR LF line ends. The sink reports a failed write once and stays quiet until a later
 * write succeeds.
 */
#include "common/dated_log.h"

#include <gtest/gtest.h>

#include <QDir>

#include "common/text_codec.h"
#include "support/test_files.h"

using namespace qor::common;
using qor::test::ReadBytes;

namespace {

TEST(LogTextTest, dateTimeAndLineFormats) {
    const QDateTime when(QDate(2024, 3, 5), QTime(7, 8, 9));
    EXPECT_EQ(ShortDateText(when.date()), "2024-03-05");
    EXPECT_EQ(LongTimeText(when.time()), "07:08:09");
    // A result line puts the full date and time inside 【】 and then two blanks before the text. An
    // ext line does the same with the time only.
    EXPECT_EQ(ResultLogLine(when, u"查询SBS数据成功！"),
              QStringLiteral("【2024-03-05 07:08:09】  查询SBS数据成功！"));
    EXPECT_EQ(ExtLogLine(QTime(23, 59, 0), u"0"), QStringLiteral("【23:59:00】  0"));
}

class DatedLogTest : public ::testing::Test {
  protected:
    // Each fixture gets a fresh folder. The info folder is made in SetUp because a log write does
    // not create its folder, as the last test shows.
    QString info = QDir(qor::test::FreshQDir("data")).filePath("Info");
    QDate day = QDate(2024, 3, 5);
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(info)); }
};

// The suffix follows the date with no separator, so 2024-03-05 and the result suffix give
// 2024-03-05信息.txt.
TEST_F(DatedLogTest, fileNameIsDateFollowedDirectlyBySuffix) {
    EXPECT_EQ(DatedLogPath(info, day, kResultLogSuffix),
              info + QStringLiteral("/2024-03-05信息.txt"));
    EXPECT_EQ(DatedLogPath(info, day, kResultSpillSuffix), info + "/2024-03-05Information.txt");
    EXPECT_EQ(DatedLogPath(info, day, kExtLogSuffix),
              info + QStringLiteral("/2024-03-05外部信息.txt"));
    EXPECT_EQ(DatedLogPath(info, day, kCommDataLogSuffix),
              info + QStringLiteral("/2024-03-05通信数据.txt"));
}

TEST_F(DatedLogTest, twoSavesOnOneDayAppendToOneFileAndTheNextDayStartsAnother) {
    DatedLogSink sink(info);
    // The LF inside the text becomes CR LF, and each save ends its text with CR LF. The second
    // save on the same day appends to the same file.
    EXPECT_TRUE(sink.save(kExtLogSuffix, u"【10:00:00】  0\n【10:00:00】  0", day).written);
    EXPECT_TRUE(sink.save(kExtLogSuffix, u"第二", day).written);
    EXPECT_EQ(ReadBytes(DatedLogPath(info, day, kExtLogSuffix)),
              ToGbk(u"【10:00:00】  0\r\n【10:00:00】  0\r\n第二\r\n"));

    const QDate next = day.addDays(1);
    // A new date gives a new file name. "x" has the same bytes in GBK, so the raw bytes are
    // compared.
    EXPECT_TRUE(sink.save(kExtLogSuffix, u"x", next).written);
    EXPECT_EQ(ReadBytes(DatedLogPath(info, next, kExtLogSuffix)), QByteArray("x\r\n"));
    EXPECT_EQ(QDir(info).entryList(QDir::Files).size(), 2);
}

// Empty text counts as written and is not a failure, yet it creates no file.
TEST_F(DatedLogTest, emptyTextCreatesNoFile) {
    DatedLogSink sink(info);
    const auto outcome = sink.save(kCommDataLogSuffix, u"", day);
    EXPECT_TRUE(outcome.written);
    EXPECT_FALSE(outcome.reportFailure);
    EXPECT_TRUE(QDir(info).isEmpty());
}

TEST_F(DatedLogTest, failureIsReportedOnceUntilAWriteSucceeds) {
    const QString path = DatedLogPath(info, day, kResultLogSuffix);
    // A folder with the file's name makes opening the file for append fail.
    ASSERT_TRUE(QDir().mkdir(path));  // a folder where the file should be
    DatedLogSink sink(info);

    auto first = sink.save(kResultLogSuffix, u"line", day);
    EXPECT_FALSE(first.written);
    EXPECT_TRUE(first.reportFailure);
    EXPECT_FALSE(first.error.isEmpty());
    EXPECT_EQ(first.path, path);

    // A repeated failure is not reported again, but failing() still shows it.
    auto second = sink.save(kResultLogSuffix, u"line", day);
    EXPECT_FALSE(second.written);
    EXPECT_FALSE(second.reportFailure);
    EXPECT_TRUE(sink.failing());

    ASSERT_TRUE(QDir().rmdir(path));
    // Once the folder is gone, the write succeeds and clears the failing state.
    EXPECT_TRUE(sink.save(kResultLogSuffix, u"line", day).written);
    EXPECT_FALSE(sink.failing());
    EXPECT_EQ(ReadBytes(path), QByteArray("line\r\n"));

    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkdir(path));
    // After that recovery, a new failure is reported again.
    EXPECT_TRUE(sink.save(kResultLogSuffix, u"line", day).reportFailure);
}

TEST_F(DatedLogTest, missingInfoFolderIsAFailure) {
    ASSERT_TRUE(QDir(info).removeRecursively());
    QString error;
    EXPECT_FALSE(AppendLogText(DatedLogPath(info, day, kResultSpillSuffix), u"x", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QDir(info).exists()) << "the folder is not created by a log write";
}

}  // namespace
