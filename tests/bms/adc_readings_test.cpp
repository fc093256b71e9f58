/*
 * Checks the parts of the ADC readings that need no window. These are the decoding of a 0x84
 * answer into 27 counts, the cell of each count in the three caption grids, the period read from
 * the interval text, and the log's path, header and data line. It also checks what AdcLog reports
 * and writes when it creates, appends to or fails to open a file. The decoding test works on
 * frames built with protocol::BuildFrame, while the log tests write real files in fresh folders.
 * AdcLogTest makes the ADC folder itself, since the log does not create it.
 */
#include "bms/adc_readings.h"
#include "support/frames.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <array>
#include <climits>
#include <set>
#include <tuple>

#include "common/csv_writer.h"
#include "common/text_codec.h"
#include "support/test_files.h"

namespace qor::bms {
namespace {

using test::FrameCopy;

// A 0x84 answer: status 0, then the 54 count bytes as given.
FrameCopy AdcAnswer(const std::array<std::uint8_t, 2 * kAdcCount>& counts) {
    // The 55 payload bytes, status then counts, put the first count byte at frame offset 8, which
    // the offsets in the next test rely on.
    std::vector<std::uint8_t> payload{0};
    payload.insert(payload.end(), counts.begin(), counts.end());
    FrameCopy copy;
    copy.size = protocol::BuildFrame(copy.bytes, 0, 0x84, payload);
    return copy;
}

TEST(AdcReadings, answerCountsAreReadAtTheirFrameOffsets) {
    std::array<std::uint8_t, 2 * kAdcCount> raw{};
    // Counts are low byte first, so 0x12 then 0x34 decode as 0x3412 = 13330.
    raw[0] = 0x12;  // frame offsets 8 and 9: the port voltage
    raw[1] = 0x34;
    struct Case {
        std::size_t frameOffset;
        std::size_t index;
        std::uint16_t value;
    };
    const Case cases[] = {
        {10, 1, 3301},    // cell 1
        {24, 8, 3308},    // cell 8
        {26, 9, 3309},    // cell 9
        {40, 16, 65535},  // cell 16
        {42, 17, 1200},   // charge current
        {44, 18, 2400},   // discharge current
        {46, 19, 2500},   // temperature 1
        {60, 26, 2508},   // temperature 8
    };
    for (const Case& c : cases) {
        // Count index is (frameOffset - 8) / 2. For example, 3301 = 0x0CE5 at offset 10 puts 0xE5
        // in raw[2] and 0x0C in raw[3], which decode as count 1.
        raw[c.frameOffset - 8] = static_cast<std::uint8_t>(c.value & 0xFF);
        raw[c.frameOffset - 7] = static_cast<std::uint8_t>(c.value >> 8);
    }
    const FrameCopy answer = AdcAnswer(raw);
    ASSERT_EQ(answer.size, 63u);
    const auto decoded = DecodeAdcResponse(answer.frame());
    // The decoded value is read only after complete() holds.
    ASSERT_TRUE(decoded.complete());
    EXPECT_EQ(decoded.value[0], 13330);
    for (const Case& c : cases) EXPECT_EQ(decoded.value[c.index], c.value) << c.frameOffset;
}

TEST(AdcReadings, eachCountHasItsOwnValueCell) {
    struct Case {
        std::size_t index;
        AdcGrid grid;
        int row;
        int column;
    };
    // Voltage counts 0 to 8 fill row 1, columns 1 to 9, and counts 9 to 16 fill row 3, columns 2
    // to 9.
    const Case cases[] = {
        {0, AdcGrid::Voltage, 1, 1},      {1, AdcGrid::Voltage, 1, 2},
        {8, AdcGrid::Voltage, 1, 9},      {9, AdcGrid::Voltage, 3, 2},
        {16, AdcGrid::Voltage, 3, 9},     {17, AdcGrid::Current, 1, 1},
        {18, AdcGrid::Current, 1, 2},     {19, AdcGrid::Temperature, 1, 1},
        {26, AdcGrid::Temperature, 1, 8},
    };
    const auto& cells = AdcCells();
    for (const Case& c : cases) {
        EXPECT_EQ(cells[c.index].grid, c.grid) << c.index;
        EXPECT_EQ(cells[c.index].row, c.row) << c.index;
        EXPECT_EQ(cells[c.index].column, c.column) << c.index;
    }
    // No two counts share a cell, and none lands on a caption or an empty cell.
    std::set<std::tuple<AdcGrid, int, int>> seen;
    // Every cell must be unique, inside its grid's layout, and empty of captions, on a row whose
    // column-0 caption is 采样值.
    for (const AdcCell& cell : cells) {
        EXPECT_TRUE(seen.insert({cell.grid, cell.row, cell.column}).second);
        const AdcGridLayout layout = AdcGridCaptions(cell.grid);
        ASSERT_LT(cell.row, layout.rows);
        ASSERT_LT(cell.column, layout.columns);
        EXPECT_TRUE(layout.captions[cell.row][cell.column].isEmpty());
        EXPECT_EQ(layout.captions[cell.row][0], "采样值");
    }
}

TEST(AdcReadings, gridCaptions) {
    struct Case {
        AdcGrid grid;
        int row;
        int column;
        const char* text;
    };
    const Case cases[] = {
        {AdcGrid::Voltage, 0, 0, "采样项"},
        {AdcGrid::Voltage, 0, 1, "端口电压"},
        {AdcGrid::Voltage, 0, 2, "第【1】个电压"},
        {AdcGrid::Voltage, 0, 9, "第【8】个电压"},
        {AdcGrid::Voltage, 1, 0, "采样值"},
        {AdcGrid::Voltage, 2, 0, "采样项"},
        {AdcGrid::Voltage, 2, 1, ""},
        {AdcGrid::Voltage, 2, 2, "第【9】个电压"},
        {AdcGrid::Voltage, 2, 9, "第【16】个电压"},
        {AdcGrid::Voltage, 3, 0, "采样值"},
        {AdcGrid::Voltage, 3, 1, ""},
        {AdcGrid::Current, 0, 0, "采样项"},
        {AdcGrid::Current, 0, 1, "充电电流"},
        {AdcGrid::Current, 0, 2, "放电电流"},
        {AdcGrid::Current, 1, 0, "采样值"},
        {AdcGrid::Temperature, 0, 0, "采样项"},
        {AdcGrid::Temperature, 0, 1, "第【1】个温度"},
        {AdcGrid::Temperature, 0, 8, "第【8】个温度"},
        {AdcGrid::Temperature, 1, 0, "采样值"},
    };
    for (const Case& c : cases) {
        const AdcGridLayout layout = AdcGridCaptions(c.grid);
        EXPECT_EQ(layout.captions[c.row][c.column], QString::fromUtf8(c.text))
            << int(c.grid) << " " << c.row << "," << c.column;
    }
    // Each tuple gives columns, then rows, while captions is indexed row first: the Voltage grid
    // has 10 columns and 4 rows.
    const std::tuple<AdcGrid, int, int> sizes[] = {
        {AdcGrid::Voltage, 10, 4}, {AdcGrid::Current, 3, 2}, {AdcGrid::Temperature, 9, 2}};
    for (const auto& [grid, columns, rows] : sizes) {
        const AdcGridLayout layout = AdcGridCaptions(grid);
        EXPECT_EQ(layout.columns, columns);
        EXPECT_EQ(layout.rows, rows);
        ASSERT_EQ(layout.captions.size(), static_cast<std::size_t>(rows));
        for (const auto& row : layout.captions) EXPECT_EQ(row.size(), std::size_t(columns));
    }
}

TEST(AdcReadings, periodIsTheIntegerInSecondsTenWhenNoIntegerAndStoppedAtZeroOrBelow) {
    struct Case {
        const char* text;
        int ms;
    };
    // Only a whole decimal integer is taken, with a leading space allowed but a trailing one not.
    // 2147483 seconds still fit in int milliseconds, and 2147484 clamps to INT_MAX. 99999999999 is
    // no int at all and falls back to 10000.
    const Case cases[] = {
        {"1", 1000},
        {"5", 5000},
        {"abc", 10000},
        {"", 10000},
        {"2 ", 10000},
        {" 3", 3000},
        {"1.5", 10000},
        {"$A", 10000},
        {"0", 0},
        {"-4", 0},
        {"2147483", 2147483000},
        {"2147484", INT_MAX},
        {"99999999999", 10000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AdcReadIntervalMs(QString::fromLatin1(c.text)), c.ms) << '"' << c.text << '"';
}

TEST(AdcReadings, logPathIsTheDateFollowedByAdcCsvInTheAdcFolder) {
    // The date as yyyy-MM-dd is followed directly by ADC.csv, inside the ADC subfolder.
    EXPECT_EQ(AdcLogPath("/data", QDate(2015, 3, 9)), "/data/ADC/2015-03-09ADC.csv");
    EXPECT_EQ(AdcLogPath("/data", QDate(2026, 12, 31)), "/data/ADC/2026-12-31ADC.csv");
}

TEST(AdcReadings, headerNamesTheTwentyEightColumns) {
    const QStringList header = AdcLogHeader();
    ASSERT_EQ(header.size(), 28);
    // 1 time, 1 pack, 16 cells, 2 currents and 8 temperatures make the 28 columns. CsvLine puts a
    // comma after every field and ends the line with CRLF.
    QByteArray expected = "RecordTime,PackVADC,";
    for (int n = 1; n <= 16; ++n) expected += "CellVADC" + QByteArray::number(n) + ",";
    expected += "ChgCADC,DisCADC,";
    for (int n = 1; n <= 8; ++n) expected += "TempADC" + QByteArray::number(n) + ",";
    EXPECT_EQ(common::CsvLine(header), expected + "\r\n");
}

TEST(AdcReadings, dataLineIsTheTimeThenTheCellTextsAsIntegers) {
    std::array<QString, kAdcCount> texts;
    for (std::size_t k = 0; k < kAdcCount; ++k) texts[k] = QString::number(1000 + k);
    texts[0] = "13330";
    texts[5] = "abc";  // a cell that is not an integer logs 0
    texts[6] = "";
    // Leading zeros are dropped, so "007" logs as 7. Count k goes to field k + 1, so fields[27]
    // holds texts[26] = 1026.
    texts[7] = "007";
    const QStringList fields = AdcLogFields(QTime(10, 15, 7), texts);
    ASSERT_EQ(fields.size(), 28);
    EXPECT_EQ(fields[0], "10:15:07");
    EXPECT_EQ(fields[1], "13330");
    EXPECT_EQ(fields[6], "0");
    EXPECT_EQ(fields[7], "0");
    EXPECT_EQ(fields[8], "7");
    EXPECT_EQ(fields[27], "1026");
    EXPECT_EQ(AdcLogFields(QTime(9, 5, 0), texts)[0], "09:05:00");
    const QByteArray line = common::CsvLine(fields);
    EXPECT_TRUE(line.startsWith("10:15:07,13330,"));
    EXPECT_TRUE(line.endsWith(",1026,\r\n"));
    // 28 fields give 28 commas, one after each.
    EXPECT_EQ(line.count(','), 28);
}

// A fresh folder that already holds ADC, the path for 2015-03-09 inside it, and the header bytes a
// new file must start with.
class AdcLogTest : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(QDir(dir).mkdir("ADC")); }

    QString dir = test::FreshQDir("adc");
    QString path = AdcLogPath(dir, QDate(2015, 3, 9));
    QByteArray header = common::CsvLine(AdcLogHeader());
};

TEST_F(AdcLogTest, createdFileGetsTheHeaderOnceAndLaterPeriodsAppend) {
    AdcLog log;
    // Open on a new file reports Created and writes the header at once.
    ASSERT_EQ(log.open(path), AdcLog::Opened::Created);
    // The successful outcomes have an empty failure text.
    EXPECT_TRUE(AdcLogOpenFailureText(AdcLog::Opened::Created).isEmpty());
    EXPECT_EQ(test::ReadBytes(path), header) << "the header is there before the first line";
    ASSERT_TRUE(log.writeLine({"10:15:07", "1"}));
    EXPECT_EQ(test::ReadBytes(path), header + "10:15:07,1,\r\n") << "each line reaches the file";
    log.close();
    EXPECT_FALSE(log.isOpen());
    // After close, writeLine returns false and writes nothing.
    EXPECT_FALSE(log.writeLine({"x"}));

    // A second open on the existing file reports Appending and writes no header.
    ASSERT_EQ(log.open(path), AdcLog::Opened::Appending);
    EXPECT_TRUE(AdcLogOpenFailureText(AdcLog::Opened::Appending).isEmpty());
    ASSERT_TRUE(log.writeLine({"10:16:00", "2"}));
    log.close();
    EXPECT_EQ(test::ReadBytes(path), header + "10:15:07,1,\r\n10:16:00,2,\r\n");
}

TEST_F(AdcLogTest, failuresLeaveTheLogClosedWithTheirTexts) {
    // The file's place is taken by a folder: it exists but cannot be opened.
    ASSERT_TRUE(QDir().mkpath(path));
    AdcLog log;
    const AdcLog::Opened existing = log.open(path);
    EXPECT_EQ(existing, AdcLog::Opened::OpenFailed);
    EXPECT_EQ(AdcLogOpenFailureText(existing), "打开数据记录文件出错！");
    EXPECT_FALSE(log.isOpen());
    EXPECT_FALSE(log.writeLine({"10:15:07"}));

    // The folder's place is taken by a file: the log cannot be created.
    const QString blocked = test::FreshQDir("adc-blocked");
    test::WriteBytes(blocked + "/ADC", "not a folder");
    const QString created = AdcLogPath(blocked, QDate(2015, 3, 9));
    const AdcLog::Opened missing = log.open(created);
    EXPECT_EQ(missing, AdcLog::Opened::CreateFailed);
    EXPECT_EQ(AdcLogOpenFailureText(missing), "创建ADC记录文件出错！");
    EXPECT_FALSE(log.isOpen());
    EXPECT_FALSE(QFile::exists(created));

    // The folder is made at start-up, not by the log.
    const QString gone = AdcLogPath(test::FreshQDir("adc-gone"), QDate(2015, 3, 9));
    EXPECT_EQ(log.open(gone), AdcLog::Opened::CreateFailed);
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(gone).absolutePath()));
}

}  // namespace
}  // namespace qor::bms
