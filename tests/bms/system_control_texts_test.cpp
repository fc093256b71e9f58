/*
 * Tests how the system-control box texts become module values and payloads, and how values become
 * texts again. Over-current delays typed in ms become counts of 100 ms, and rated capacity typed
 * in Ah becomes mAh. Life counters, the version block and the clock are also turned to and from
 * texts. A Read function yields a value when every text parses and passes its checks. Otherwise
 * badText holds the first text that is no integer, or message holds the first failing check. The
 * Encode functions lay the values out little-endian, as the expected byte lists show.
 */
#include "bms/system_control_texts.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/text_codec.h"

namespace qor::bms {
namespace {

using Bytes = std::vector<std::uint8_t>;
using protocol::ClockBlock;

// Turns four UTF-8 literals into the array the Read functions take, in box order, so cases can
// hold Chinese and negative numbers as plain strings.
std::array<QString, 4> Four(const char* a, const char* b, const char* c, const char* d) {
    return {QString::fromUtf8(a), QString::fromUtf8(b), QString::fromUtf8(c), QString::fromUtf8(d)};
}

TEST(OverCurrentDelayTexts, defaultsGoOutAsTheirCountsAndReadBack) {
    std::array<QString, 4> texts;
    // The defaults come back as counts 150, 3, 600 and 4. DelayTexts shows a count as count × 100
    // ms, so the round trip at the end holds because every default is a multiple of 100.
    for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = QString::number(kDelayDefaultsMs[i]);
    const auto read = ReadDelayTexts(texts);
    ASSERT_TRUE(read.value);
    EXPECT_EQ(*read.value, (OverCurrentDelays{150, 3, 600, 4}));
    // Each count goes out as a little-endian 16-bit word: 150 = 0x0096 gives 96 00, and 600 =
    // 0x0258 gives 58 02.
    EXPECT_EQ(EncodeOverCurrentDelays(*read.value),
              (Bytes{0x96, 0x00, 0x03, 0x00, 0x58, 0x02, 0x04, 0x00}));
    EXPECT_EQ(DelayTexts(*read.value), texts);
}

TEST(OverCurrentDelayTexts, countsAndTheFirstFailingCheck) {
    const QString edit = QStringLiteral("请对每项延时进行编辑后进行设置!");
    const QString ch1 = QStringLiteral("1C充电过流保护时间设置范围为 0~30000【mS】!");
    const QString ch2 = QStringLiteral("2C充电过流保护时间设置范围为 0~500【mS】!");
    const QString dis1 = QStringLiteral("1C放电过流保护时间设置范围为 0~61000【mS】!");
    const QString dis2 = QStringLiteral("2C放电过流保护时间设置范围为 0~500【mS】!");
    struct Case {
        std::array<QString, 4> ms;
        std::optional<OverCurrentDelays> counts;
        QString message;
    };
    // The count is the ms text divided by 100, truncated toward zero (1550 → 15, 599 → 5, -50 →
    // 0). Range checks judge that count, not the ms text. So 30099 → 300 passes the first field
    // while 30100 → 301 fails, and 599 → 5 passes the second while 600 → 6 fails. A zero count in
    // any field gives the edit message before any range check; range checks then run in field
    // order.
    const Case cases[] = {
        {Four("4000", "300", "60000", "400"), OverCurrentDelays{40, 3, 600, 4}, {}},
        {Four("1550", "599", "61099", "500"), OverCurrentDelays{15, 5, 610, 5}, {}},
        {Four("30099", "300", "60000", "400"), OverCurrentDelays{300, 3, 600, 4}, {}},
        {Four("30100", "300", "60000", "400"), std::nullopt, ch1},
        {Four("15000", "600", "60000", "400"), std::nullopt, ch2},
        {Four("15000", "300", "61100", "400"), std::nullopt, dis1},
        {Four("15000", "300", "60000", "600"), std::nullopt, dis2},
        // the first field out of range wins
        {Four("30100", "600", "61100", "600"), std::nullopt, ch1},
        // below 100 ms the count is 0, before any range check
        {Four("99", "300", "60000", "400"), std::nullopt, edit},
        {Four("30100", "300", "60000", "0"), std::nullopt, edit},
        // a negative count fails its own field's check
        {Four("15000", "300", "-200", "400"), std::nullopt, dis1},
        {Four("-150", "300", "60000", "400"), std::nullopt, ch1},
        {Four("-50", "300", "60000", "400"), std::nullopt, edit},
    };
    // Every text here is an integer, so each case ends with either a value or a message and never
    // with badText.
    for (const Case& c : cases) {
        const auto read = ReadDelayTexts(c.ms);
        EXPECT_EQ(read.value, c.counts) << c.ms[0].toStdString() << " " << c.ms[2].toStdString();
        EXPECT_EQ(read.message, c.message) << c.ms[0].toStdString();
        EXPECT_FALSE(read.badText);
    }
}

TEST(OverCurrentDelayTexts, aTextThatIsNoIntegerIsReportedBeforeAnyCheck) {
    // Parsing all four texts comes before any check. The first field's 10 would give a zero count,
    // yet the third text abc is what gets reported, so badText is the first text that fails to
    // parse.
    const auto read = ReadDelayTexts(Four("10", "300", "abc", ""));
    EXPECT_FALSE(read.value);
    ASSERT_TRUE(read.badText);
    EXPECT_EQ(*read.badText, "abc");
    EXPECT_EQ(ConversionErrorText(*read.badText), "'abc' is not a valid integer value");
    // An empty text is no integer either, so it is reported instead of being read as 0.
    const auto empty = ReadDelayTexts(Four("15000", "300", "60000", ""));
    ASSERT_TRUE(empty.badText);
    EXPECT_EQ(*empty.badText, "");
}

TEST(RatedCapacityTexts, rangeInAhAndMahOnTheLine) {
    const QString range = QStringLiteral("容量修改范围为100AH--200AH，请重新设置!");
    struct Case {
        const char* ah;
        std::optional<std::int32_t> mah;
        QString message;
    };
    // Only 100 to 200 Ah inclusive is accepted, and mAh is the Ah text times 1000; a negative text
    // gets the same range message.
    const Case cases[] = {
        {"100", 100000, {}}, {"200", 200000, {}}, {"150", 150000, {}},
        {"99", {}, range},   {"201", {}, range},  {"-150", {}, range},
    };
    for (const Case& c : cases) {
        const auto read = ReadCapacityText(QString::fromUtf8(c.ah));
        EXPECT_EQ(read.value.has_value(), c.mah.has_value()) << c.ah;
        if (read.value) {
            EXPECT_EQ(read.value->mah, *c.mah) << c.ah;
        }
        EXPECT_EQ(read.message, c.message) << c.ah;
    }
    // 150000 mAh = 0x000249F0 goes out as a little-endian 32-bit word. A text with an inner space
    // is not an integer and comes back verbatim as badText.
    EXPECT_EQ(EncodeRatedCapacity(*ReadCapacityText("150").value), (Bytes{0xF0, 0x49, 0x02, 0x00}));
    EXPECT_EQ(*ReadCapacityText("1 5").badText, "1 5");
}

TEST(RatedCapacityTexts, answerShownInWholeAhTruncatedTowardZero) {
    struct Case {
        std::int32_t mah;
        const char* shown;
    };
    // The shown text is mAh / 1000 truncated toward zero, so 149999 → 149 and -1999 → -1, not -2.
    const Case cases[] = {{149999, "149"}, {150000, "150"}, {999, "0"}, {-1999, "-1"}};
    for (const Case& c : cases) EXPECT_EQ(CapacityText({c.mah}), c.shown) << c.mah;
}

TEST(LifeCounterTexts, requestPayloadFromTheFourCells) {
    const auto read = ReadLifeTexts(Four("80", "95", "123", "4567"));
    ASSERT_TRUE(read.value);
    // Four little-endian 32-bit words in box order: 80 → 50 00 00 00, and 4567 = 0x11D7 → D7 11 00
    // 00.
    EXPECT_EQ(EncodeLifeCounters(*read.value),
              (Bytes{0x50, 0x00, 0x00, 0x00, 95, 0, 0, 0, 123, 0, 0, 0, 0xD7, 0x11, 0, 0}));
    // the remaining capacity keeps its low 16 bits, the others all 32
    const auto wide = ReadLifeTexts(Four("65617", "-1", "0", "2147483647"));
    ASSERT_TRUE(wide.value);
    EXPECT_EQ(EncodeLifeCounters(*wide.value), (Bytes{0x51, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF,
                                                      0xFF, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F}));
    EXPECT_EQ(*ReadLifeTexts(Four("80", "95", "x", "4567")).badText, "x");
}

TEST(VersionTexts, numbersDateAndTextsUpToTheFirstZero) {
    // 0x8001 is shown unsigned as 32769, and the two text arrays start as all zero bytes.
    VersionBlock v{0x8001, 2, 65535, 2014, 12, 5, {}, {}};
    const QByteArray hw = common::ToGbk(u"HW-A1");
    // The GBK bytes land in the zeroed array, so a zero byte follows them and ends the shown text.
    std::copy(hw.begin(), hw.end(), v.hardware.begin());
    const QByteArray fn = common::ToGbk(QStringLiteral("功能版本B"));
    std::copy(fn.begin(), fn.end(), v.function.begin());
    v.function[fn.size() + 1] = 'X';  // behind the first zero: not shown
    const VersionTexts t = VersionTextsOf(v);
    // The build date is year.month.day, with month and day padded to two digits.
    EXPECT_EQ(t.numbers, (std::array<QString, 4>{"32769", "2", "65535", "2014.12.05"}));
    EXPECT_EQ(t.hardware, "HW-A1");
    EXPECT_EQ(t.function, QStringLiteral("功能版本B"));

    struct Case {
        std::uint16_t year;
        std::uint8_t month, day;
        const char* date;
    };
    const Case dates[] = {
        {2014, 12, 5, "2014.12.05"}, {2015, 10, 31, "2015.10.31"}, {2020, 1, 10, "2020.01.10"}};
    for (const Case& c : dates) {
        VersionBlock d{};
        d.buildYear = c.year;
        d.buildMonth = c.month;
        d.buildDay = c.day;
        EXPECT_EQ(BuildDateText(d), c.date);
    }
    VersionBlock full{};
    full.hardware.fill('A');  // no zero byte: all 30 characters
    EXPECT_EQ(VersionTextsOf(full).hardware, QString(30, QLatin1Char('A')));
}

TEST(ClockTexts, answerFillsTheSevenBoxes) {
    // The year is a little-endian word (0x07DF = 2015), then month, weekday, day, hour, minute and
    // second take one byte each. The texts come out in the same order, unpadded.
    const Bytes block{0xDF, 0x07, 0x03, 0x01, 0x09, 0x0E, 0x05, 0x1E};
    const auto decoded = protocol::DecodeClockBlock(block);
    ASSERT_TRUE(decoded.complete());
    EXPECT_EQ(ClockTexts(decoded.value),
              (std::array<QString, 7>{"2015", "3", "1", "9", "14", "5", "30"}));
}

TEST(ClockTexts, setRequestTakesTheLowBitsOfEachField) {
    struct Case {
        std::array<QString, 7> fields;
        std::array<std::uint8_t, 8> block;
    };
    // Fields are truncated, not range-checked. Month 300 keeps its low byte 44 (300 − 256), and
    // year 65537 = 0x10001 becomes 01 00. -1 becomes FF and 256 becomes 0, while minute 60 and
    // second 61 pass unchanged.
    const Case cases[] = {
        {{"2015", "3", "1", "9", "14", "5", "30"},
         {0xDF, 0x07, 0x03, 0x01, 0x09, 0x0E, 0x05, 0x1E}},
        {{"2015", "300", "1", "9", "14", "5", "30"},
         {0xDF, 0x07, 44, 0x01, 0x09, 0x0E, 0x05, 0x1E}},
        {{"65537", "-1", "0", "256", "99", "60", "61"}, {0x01, 0x00, 0xFF, 0, 0, 99, 60, 61}},
    };
    for (const Case& c : cases) {
        const auto read = ReadClockTexts(c.fields);
        ASSERT_TRUE(read.value) << c.fields[1].toStdString();
        EXPECT_EQ(protocol::EncodeClockBlock(*read.value), c.block) << c.fields[1].toStdString();
    }
    // The letter O in place of a zero makes the last field no integer, so the whole read fails on
    // it.
    const std::array<QString, 7> bad{"2015", "3", "1", "9", "14", "5", "3O"};
    EXPECT_EQ(*ReadClockTexts(bad).badText, "3O");
}

TEST(ClockTexts, pcTimeWithTheWeekdayFromMondayToSunday) {
    struct Case {
        QDate date;
        std::uint8_t weekday;
    };
    // 9 March 2015 is a Monday and the 15th a Sunday, so the weekday counts 1 to 7 from Monday,
    // matching QDate::dayOfWeek.
    const Case cases[] = {{{2015, 3, 9}, 1}, {{2015, 3, 14}, 6}, {{2015, 3, 15}, 7}};
    for (const Case& c : cases) {
        const ClockBlock b = ClockOf(QDateTime(c.date, QTime(14, 5, 30)));
        EXPECT_EQ(b, (ClockBlock{2015, 3, c.weekday, static_cast<std::uint8_t>(c.date.day()), 14, 5,
                                 30}));
    }
}

}  // namespace
}  // namespace qor::bms
