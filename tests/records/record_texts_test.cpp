// Texts of the record grids: time stamps, scaled values, mode names and the status texts
// built from the name tables with their trailing blanks.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "records/record_texts.h"
#include "telemetry/status_bits.h"

namespace qor::records {
namespace {

using telemetry::FaultNameTable;
using telemetry::ProtectionNameTable;

// Turns a name-table view into a std::string so names can be joined with + in the expected texts.
std::string Name(std::string_view v) {
    return std::string(v);
}

TEST(RecordTexts, stampTextHasNoLeadingZerosAndEndsInABlank) {
    struct Case {
        protocol::ClockBlock stamp;
        const char* text;
    };
    const Case cases[] = {
        {{2014, 3, 3, 5, 9, 7, 0}, "2014-3-5 9:7:0 "},
        {{2024, 12, 2, 31, 23, 59, 59}, "2024-12-31 23:59:59 "},
        {{0, 0, 0, 0, 0, 0, 0}, "0-0-0 0:0:0 "},
        {{65535, 255, 9, 255, 255, 255, 255}, "65535-255-255 255:255:255 "},  // weekday not shown
    };
    for (const Case& c : cases) EXPECT_EQ(StampText(c.stamp), c.text);
}

TEST(RecordTexts, scaledValuesShowTheProductInTheGeneralFormat) {
    struct Case {
        std::int64_t value;
        const char* text;
    };
    // Values are divided by 1000 and printed without trailing zeros, e.g. 1230 gives 1.23 and 5000
    // gives 5; the INT32 bounds come out exact.
    const Case cases[] = {
        {-12345, "-12.345"},
        {5000, "5"},
        {0, "0"},
        {-5, "-0.005"},
        {1230, "1.23"},
        {1001, "1.001"},
        {-1000, "-1"},
        {999, "0.999"},
        {INT32_MAX, "2147483.647"},
        {INT32_MIN, "-2147483.648"},
    };
    for (const Case& c : cases) EXPECT_EQ(ScaledText(c.value), c.text) << c.value;
}

TEST(RecordTexts, modeNamesComeFromTheStateTableAndOtherModesShowTheirNumber) {
    struct Case {
        std::uint32_t mode;
        const char* text;
    };
    // Modes 0, 1, 2 and 4 have names, while 3 and 4294967295 have none and print as their decimal
    // number.
    const Case cases[] = {{0, "空闲"}, {1, "充电"}, {2, "放电"},
                          {4, "满充"}, {3, "3"},    {4294967295u, "4294967295"}};
    for (const Case& c : cases) EXPECT_EQ(ModeText(c.mode), c.text) << c.mode;
}

TEST(RecordTexts, longFormStatusJoinsProtectionAndFaultNamesWithOneBlank) {
    struct Case {
        std::uint32_t protection;
        std::uint32_t fault;
        std::string text;
    };
    // Zero words give 关机; otherwise the protection names are joined without a separator, then one
    // blank, then the fault names, so a fault alone starts with the blank.
    const Case cases[] = {
        {0, 0, "关机"},
        {1u << 0, 1u << 1, Name(ProtectionNameTable[0].name) + " " + Name(FaultNameTable[1].name)},
        {1u << 0, 1u << 1, "Pack过压保护    温度传感器故障  "},
        {(1u << 2) | (1u << 14), 0,
         Name(ProtectionNameTable[2].name) + Name(ProtectionNameTable[14].name) + " "},
        {0, 1u << 12, " 面板开关关闭"},
        // Bits without a row in their table (mend for the unnamed bits).
        {1u << 21, 1u << 31, "未定义位21   未定义位31  "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LongStatusText(c.protection, c.fault), c.text) << c.protection << " " << c.fault;
}

TEST(RecordTexts, combinedTableIsProtectionRowsThenFaultRowsThenOneEmptyRow) {
    for (std::size_t bit = 0; bit < 19; ++bit) {
        EXPECT_EQ(CombinedNameTable[bit].identifier, ProtectionNameTable[bit].identifier);
        EXPECT_EQ(CombinedNameTable[bit].name, ProtectionNameTable[bit].name);
    }
    // Fault bit k sits at row 19 + k, matching the short word, whose fault bits start at bit 19.
    for (std::size_t bit = 19; bit < 29; ++bit) {
        EXPECT_EQ(CombinedNameTable[bit].identifier, FaultNameTable[bit - 19].identifier);
        EXPECT_EQ(CombinedNameTable[bit].name, FaultNameTable[bit - 19].name);
    }
    EXPECT_TRUE(CombinedNameTable[29].identifier.empty());
    EXPECT_TRUE(CombinedNameTable[29].name.empty());
}

TEST(RecordTexts, shortFormStatusConcatenatesTheCombinedNames) {
    struct Case {
        std::uint32_t word;
        std::string text;
    };
    // Zero gives an empty text, unlike the long form's 关机; bit 29 meets the empty row and adds
    // nothing, bit 28 is fault row 9, and bits 30 and 31, past the table, get generated names.
    const Case cases[] = {
        {0, ""},
        {(1u << 0) | (1u << 19), "Pack过压保护   电压传感器故障  "},
        {1u << 18, Name(ProtectionNameTable[18].name)},
        {1u << 28, Name(FaultNameTable[9].name)},
        {1u << 29, ""},
        {(1u << 30) | (1u << 31), "未定义位30  未定义位31  "},
    };
    for (const Case& c : cases) EXPECT_EQ(ShortStatusText(c.word), c.text) << c.word;
}

TEST(RecordTexts, shortStatusWordOfADecodedRecordKeepsEveryBit) {
    for (const std::uint32_t word : {0u, 1u, 0x80000000u, 0xFFFFFFFFu, 0x20080001u}) {
        // Every byte is zero except the shared status word at offset 32.
        std::array<std::uint8_t, kHistoryShortSize> bytes{};
        for (std::size_t b = 0; b < 4; ++b)
            bytes[32 + b] = static_cast<std::uint8_t>(word >> (8 * b));
        const auto decoded = DecodeHistoryRecord(bytes, HistoryForm::Short);
        ASSERT_TRUE(decoded.complete());
        // 0x20080001 sets bits 0, 19 and 29; the word rebuilt from protection and fault equals the
        // one in the bytes, bit 31 included.
        EXPECT_EQ(ShortStatusWord(decoded.value), word);
    }
}

TEST(RecordTexts, autoRecordStatusHasNoSeparatorAndNoTextForZeroWords) {
    // Zero words give an empty text, not 关机, and protection and fault names run together with no
    // blank between them.
    EXPECT_EQ(AutoStatusText(0, 0), "");
    EXPECT_EQ(AutoStatusText(1u << 14, 1u << 0), "短路保护  电压传感器故障  ");
    EXPECT_EQ(AutoStatusText(0, 1u << 3), Name(FaultNameTable[3].name));
}

TEST(RecordTexts, historyCellsFollowTheGridColumns) {
    HistoryRecord r;
    r.start = {2014, 3, 3, 5, 9, 7, 0};
    r.end = {2014, 3, 3, 5, 10, 8, 1};
    r.mode = 2;
    r.current = -12345;
    r.voltage = 52000;
    r.capacity = 40500;
    r.protection = 1;
    r.fault = 2;
    r.temperature = -10;
    r.temperatures = {1, 2, 3, -4};
    for (std::size_t i = 0; i < 16; ++i) r.cells[i] = static_cast<std::uint16_t>(3000 + i);

    // Columns: 0 row number, 1 and 2 stamps, 3 mode, 4 to 6 current, voltage and capacity divided
    // by 1000, 7 status, 8 ambient, 9 to 12 the four temperatures, 13 to 28 the cells; 29 is past
    // the last column and gives an empty text.
    EXPECT_EQ(HistoryCellText(r, HistoryForm::Long, 17, 0), "17");
    EXPECT_EQ(HistoryCellText(r, HistoryForm::Long, 17, 1), "2014-3-5 9:7:0 ");
    EXPECT_EQ(HistoryCellText(r, HistoryForm::Long, 17, 2), "2014-3-5 10:8:1 ");
    EXPECT_EQ(HistoryCellText(r, HistoryForm::Long, 17, 3), "放电");
    EXPECT_EQ(HistoryCellText(r, HistoryForm::Long, 17, 4), "-12.345");
    EXPECT_EQ(HistoryCellText(r, HistoryForm::Long, 17, 5), "52");
    EXPECT_EQ(HistoryCellText(r, HistoryForm::Long, 17, 6), "40.5");
    EXPECT_EQ(HistoryCellText(r, HistoryForm::Long, 17, 7), LongStatusText(1, 2));
    // The short form's status is built from protection | fault << 19, here 1 | 2 << 19.
    EXPECT_EQ(HistoryCellText(r, HistoryForm::Short, 17, 7), ShortStatusText(1 | (2u << 19)));
    EXPECT_EQ(HistoryCellText(r, HistoryForm::Long, 17, 8), "-10");
    EXPECT_EQ(HistoryCellText(r, HistoryForm::Long, 17, 9), "1");
    EXPECT_EQ(HistoryCellText(r, HistoryForm::Long, 17, 12), "-4");
    EXPECT_EQ(HistoryCellText(r, HistoryForm::Long, 17, 13), "3000");
    EXPECT_EQ(HistoryCellText(r, HistoryForm::Long, 17, 28), "3015");
    EXPECT_EQ(HistoryCellText(r, HistoryForm::Long, 17, 29), "");
}

TEST(RecordTexts, autoRecordCellsAreUnscaledAndTemperaturesSigned) {
    // 0xFFF6 in the ambient temperature field, -5000 mA, 52000 mV.
    std::array<std::uint8_t, kAutoRecordSize> bytes{};
    const auto put = [&](std::size_t at, std::uint32_t v, std::size_t width) {
        for (std::size_t b = 0; b < width; ++b)
            bytes[at + b] = static_cast<std::uint8_t>(v >> (8 * b));
    };
    // Only the year is set, so the stamp's other fields stay 0 and print as 2024-0-0 0:0:0.
    put(0, 2024, 2);
    // Unlike history cells, these values are shown as stored: -5000 stays -5000 rather than -5.
    put(12, static_cast<std::uint32_t>(-5000), 4);
    put(16, 52000, 4);
    // 4000000000 is beyond the signed 32-bit range and must still print unsigned.
    put(20, 4000000000u, 4);
    // 0xFFF6 read as a signed 16-bit value is -10.
    put(32, 0xFFF6, 2);
    // The sixteenth cell at 44 + 15 × 2 = 74 holds 65535 and shows in column 27.
    put(44 + 15 * 2, 65535, 2);
    const auto decoded = DecodeAutoRecord(bytes);
    ASSERT_TRUE(decoded.complete());
    const AutoRecord& r = decoded.value;
    EXPECT_EQ(AutoCellText(r, 3, 0), "3");
    EXPECT_EQ(AutoCellText(r, 3, 1), "2024-0-0 0:0:0 ");
    // The zeroed mode field gives mode 0, whose name is shown.
    EXPECT_EQ(AutoCellText(r, 3, 2), "空闲");
    EXPECT_EQ(AutoCellText(r, 3, 3), "-5000");
    EXPECT_EQ(AutoCellText(r, 3, 4), "52000");
    EXPECT_EQ(AutoCellText(r, 3, 5), "4000000000");
    EXPECT_EQ(AutoCellText(r, 3, 6), "");
    EXPECT_EQ(AutoCellText(r, 3, 7), "-10");
    EXPECT_EQ(AutoCellText(r, 3, 27), "65535");
}

TEST(RecordTexts, csvHeadersAndCaptionsHaveOneFieldPerColumn) {
    // The header fields keep uneven inner blanks, and these indices pin entries whose spacing
    // differs from their neighbours'.
    EXPECT_EQ(kHistoryCsvHeader[19], "电压7");
    EXPECT_EQ(kHistoryCsvHeader[21], "电压9");
    EXPECT_EQ(kHistoryCsvHeader[28], "电  压16");
    EXPECT_EQ(kAutoCsvHeader[1], "  记录时间  ");
    EXPECT_EQ(kAutoCsvHeader[18], "电压7");
    EXPECT_EQ(kAutoCsvHeader[27], "电  压16");
    EXPECT_EQ(kHistoryCaptions[28], "  电 压16");
    EXPECT_EQ(kAutoCaptions[6], "     告    警    类    型   ");
}

}  // namespace
}  // namespace qor::records
