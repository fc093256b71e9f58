/*
 * Checks the tab-separated text files of a KbBlock in its short and long layouts, and of the 48
 * parameter values: the exact text written, what reads back, and which malformed input ParseKbFile
 * and ParseBmsFile refuse. The short layout is 17 voltage K, charge K and B, discharge K and B,
 * then four temperature K, 25 values ending in CRLF. The long layout puts charge SK, SB and
 * discharge SK, SB before those four temperatures. Expected lines are built with Repeat, whose
 * trailing tab matches the tab the encoder writes after every value.
 */
#include "bms/calibration_files.h"

#include <gtest/gtest.h>

#include <string>

namespace qor::bms {
namespace {

// Every K 10000, both B 0, every SK 10000, SB 0, temperature K 10000.
KbBlock Unit() {
    KbBlock b;
    b.voltageK.fill(10000);
    b.charge = {10000, 0, 10000, 0};
    b.discharge = {10000, 0, 10000, 0};
    b.temperatureK.fill(10000);
    return b;
}

// Every copy, the last one too, is followed by a tab, as each value of an encoded line is.
std::string Repeat(const std::string& value, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += value + "\t";
    return s;
}

TEST(KbFile, shortLayoutOfUnitValuesIsTwentyFiveTabbedValues) {
    // 17 voltage K, the two current K/B pairs, and only four of the eight temperature K, then
    // CRLF.
    EXPECT_EQ(EncodeKbFile(Unit(), KbForm::Short),
              Repeat("10000", 17) + "10000\t0\t10000\t0\t" + Repeat("10000", 4) + "\r\n");
}

TEST(KbFile, longLayoutPutsTheSegmentBeforeTheTemperatures) {
    KbBlock b = Unit();
    b.charge = {12500, 16, 13414, -3};
    b.discharge = {12501, -16, 13415, 4};
    b.temperatureK = {11, 12, 13, 14, 15, 16, 17, 18};
    EXPECT_EQ(
        EncodeKbFile(b, KbForm::Long),
        Repeat("10000", 17) + "12500\t16\t12501\t-16\t13414\t-3\t13415\t4\t11\t12\t13\t14\t\r\n");
}

// 40000 does not fit a signed 16-bit value, so it is written as 40000 − 65536 = −25536 and read
// back as 40000; a B keeps its full value.
TEST(KbFile, kAboveSignedRangeIsSavedNegativeAndLoadsBack) {
    KbBlock b = Unit();
    b.voltageK[3] = 40000;
    b.charge.b = 70000;  // a B is a 32-bit value in the file
    const std::string line = EncodeKbFile(b, KbForm::Short);
    EXPECT_NE(line.find("\t-25536\t"), std::string::npos) << line;
    EXPECT_NE(line.find("\t70000\t"), std::string::npos) << line;
    const auto back = ParseKbFile(line, KbForm::Short);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->voltageK[3], 40000);
    EXPECT_EQ(back->charge.b, 70000);
}

TEST(KbFile, eachLayoutRoundTripsWhatItCarries) {
    KbBlock b = Unit();
    for (std::size_t i = 0; i < b.voltageK.size(); ++i)
        b.voltageK[i] = static_cast<std::uint16_t>(9990 + i);
    b.charge = {12500, 16, 13414, -3};
    b.discharge = {65535, -70000, 1, 2};
    // Only the first four temperature K are written, so the last four must be zero for the round
    // trip to compare equal.
    b.temperatureK = {21, 22, 23, 24, 0, 0, 0, 0};
    const auto longBack = ParseKbFile(EncodeKbFile(b, KbForm::Long), KbForm::Long);
    ASSERT_TRUE(longBack);
    EXPECT_EQ(*longBack, b);

    // The short layout carries no SK or SB, and reading it leaves them zero.
    KbBlock shortOnly = b;
    shortOnly.charge.sk = shortOnly.charge.sb = 0;
    shortOnly.discharge.sk = shortOnly.discharge.sb = 0;
    const auto shortBack = ParseKbFile(EncodeKbFile(b, KbForm::Short), KbForm::Short);
    ASSERT_TRUE(shortBack);
    EXPECT_EQ(*shortBack, shortOnly);
}

TEST(KbFile, aFileOfTheOtherLayout) {
    KbBlock b = Unit();
    b.charge.sk = 13414;
    b.temperatureK[0] = 9000;
    // A short file runs out of values under the long layout.
    EXPECT_FALSE(ParseKbFile(EncodeKbFile(b, KbForm::Short), KbForm::Long));
    // A long file under the short layout: its first 25 values in the short positions, so
    // the segment's values land in the temperature K.
    const auto asShort = ParseKbFile(EncodeKbFile(b, KbForm::Long), KbForm::Short);
    ASSERT_TRUE(asShort);
    // The short parse zeroes SK and SB. Value 22 of the long line, charge SK 13414, becomes
    // temperatureK[0], and value 25, discharge SB 0, becomes temperatureK[3].
    EXPECT_EQ(asShort->charge, (CurrentKb{10000, 0, 0, 0}));
    EXPECT_EQ(asShort->temperatureK[0], 13414);
    EXPECT_EQ(asShort->temperatureK[3], 0);
}

TEST(KbFile, strictValuesAndIgnoredExtras) {
    const std::string unit = Repeat("10000", 17) + "10000\t0\t10000\t0\t";
    struct Case {
        const char* what;
        std::string text;
        bool loads;
    };
    // The cases bound what a value may be. K runs from −32768 to 65535 with an optional plus sign,
    // and B stays within signed 32 bits. Values are split by tabs, spaces or LF, and anything past
    // the 25th value is ignored whatever it is. Anything but plain decimal digits is refused.
    const Case cases[] = {
        {"as saved", unit + Repeat("10000", 4) + "\r\n", true},
        {"spaces, LF and no final line end", unit + "10000 10000\n10000 10000", true},
        {"extra values, even words", unit + Repeat("10000", 4) + "7 abc\r\nmore", true},
        {"plus sign", unit + "+10000\t10000\t10000\t10000\t", true},
        {"K at -32768", unit + "-32768\t10000\t10000\t10000\t", true},
        {"K at 65535", unit + "65535\t10000\t10000\t10000\t", true},
        {"one value missing", unit + Repeat("10000", 3), false},
        {"empty file", "", false},
        {"K at 65536", unit + "65536\t10000\t10000\t10000\t", false},
        {"K at -32769", unit + "-32769\t10000\t10000\t10000\t", false},
        {"B beyond 32 bits",
         Repeat("10000", 17) + "10000\t2147483648\t10000\t0\t" + Repeat("10000", 4), false},
        {"B at the 32-bit ends",
         Repeat("10000", 17) + "10000\t2147483647\t10000\t-2147483648\t" + Repeat("10000", 4),
         true},
        {"decimal point", unit + "10000.0\t10000\t10000\t10000\t", false},
        {"digits then letters", unit + "10000x\t10000\t10000\t10000\t", false},
        {"hex", unit + "0x2710\t10000\t10000\t10000\t", false},
        {"a lone sign", unit + "-\t10000\t10000\t10000\t10000\t", false},
        {"a huge number", unit + "99999999999999999999999\t10000\t10000\t10000\t", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseKbFile(c.text, KbForm::Short).has_value(), c.loads) << c.what;
}

// Each value is 100 times its position, so 100, 200, … 4800, with two negatives, one beyond 16
// bits, to check that signs survive.
ParameterValues Numbered() {
    ParameterValues v{};
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<std::int32_t>(i + 1) * 100;
    v[29] = -80000;
    v[40] = -20;
    return v;
}

TEST(BmsFile, fortyEightTabbedValuesRoundTrip) {
    const ParameterValues v = Numbered();
    const std::string line = EncodeBmsFile(v);
    // The text starts at the first value with no header and, like the KB file, ends with a tab and
    // CRLF.
    EXPECT_EQ(line.substr(0, 9), "100\t200\t3");
    EXPECT_EQ(line.substr(line.size() - 8), "\t4800\t\r\n");
    EXPECT_NE(line.find("\t-80000\t"), std::string::npos);
    EXPECT_EQ(ParseBmsFile(line), v);
}

TEST(BmsFile, aMissingOrBadValueFailsTheLoad) {
    std::string fortySeven;
    for (int i = 1; i <= 47; ++i) fortySeven += std::to_string(i) + "\t";
    EXPECT_FALSE(ParseBmsFile(fortySeven + "\r\n")) << "48th value missing";
    EXPECT_TRUE(ParseBmsFile(fortySeven + "48\t49\t\r\n")) << "an extra value is ignored";
    // 4294967295 is outside signed 32 bits, so the 48th value is refused like a missing one.
    EXPECT_FALSE(ParseBmsFile(fortySeven + "4294967295\t"));
    EXPECT_FALSE(ParseBmsFile(fortySeven + "3.5\t"));
    // A bad first value fails the load even with 47 good ones after it.
    EXPECT_FALSE(ParseBmsFile("abc\t" + fortySeven));
}

}  // namespace
}  // namespace qor::bms
