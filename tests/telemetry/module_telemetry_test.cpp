/*
 * Tests the module-telemetry codec and the field table built on it. Records are either encoded and
 * wrapped by protocol::BuildFrame, or written byte by byte into a FrameCopy. DecodeModuleTelemetry
 * must then return every field from its little-endian offset. TelemetryFields fixes the order,
 * names, captions and units of the 37 values, and TelemetryText prints each value signed or
 * unsigned by its field. ModuleMessageBytes is checked for where message text starts and stops and
 * for how it is cut.
 */
#include "telemetry/module_telemetry.h"
#include "support/frames.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "telemetry/telemetry_fields.h"

namespace qor::telemetry {
namespace {

using protocol::Frame;
using protocol::kRxFrameSize;

using test::FrameCopy;

// Encodes the record as a payload and wraps it as a kTelemetryResponse frame. size is the whole
// frame length, 105 bytes for a full record.
FrameCopy TelemetryFrame(const ModuleTelemetry& t) {
    FrameCopy copy;
    const auto payload = EncodeModuleTelemetry(t);
    copy.size = protocol::BuildFrame(copy.bytes, 0, kTelemetryResponse, payload);
    return copy;
}

// Every field written by hand at its place in the 105-byte answer, with values that tell the
// fields apart and exercise sign and width.
TEST(ModuleTelemetryTest, decodesEveryFieldFromItsOffsetLittleEndian) {
    // Layout of the answer: bytes 8 and 12 hold PACK and BATT (4 bytes each), 16..47 hold V1..V16
    // (2 bytes each), 48 holds I, and 52..67 hold T1..T8. Bytes 68..87 are five 4-byte status
    // words, 88 and 90 are BattState and SOC (2 bytes each), 92..103 are three 4-byte counters,
    // and 104 is the checksum. Bytes 0..7 stay zero.
    FrameCopy copy;
    copy.size = 105;
    copy.put(8, static_cast<std::uint32_t>(-52000), 4);  // PACK
    copy.put(12, 51234, 4);                              // BATT
    for (std::size_t k = 0; k < 16; ++k)
        copy.put(16 + 2 * k, 3000 + static_cast<std::uint32_t>(k), 2);
    // 0xFFFFFA24 is 2^32 - 1500, the two's-complement form of -1500.
    copy.put(48, 0xFFFFFA24, 4);  // I = -1500
    for (std::size_t k = 0; k < 8; ++k)
        copy.put(52 + 2 * k, static_cast<std::uint16_t>(-10 + static_cast<int>(k)), 2);
    copy.put(68, 0x11, 4);
    copy.put(72, 0x80000000, 4);
    copy.put(76, 0x00020304, 4);
    copy.put(80, 0x1FFF, 4);
    // A set top half with a low bit checks that the whole 32-bit word is kept unsigned.
    copy.put(84, 0xFFFF0001, 4);
    copy.put(88, 4, 2);
    copy.put(90, 87, 2);
    copy.put(92, 99, 4);
    copy.put(96, 123456, 4);
    copy.put(100, 0xFFFFFFFF, 4);
    copy.bytes[104] = 0xEE;  // checksum byte: must not leak into any field

    ModuleTelemetry expected;
    expected.PACK = -52000;
    expected.BATT = 51234;
    for (std::size_t k = 0; k < 16; ++k) expected.V[k] = static_cast<std::uint16_t>(3000 + k);
    expected.I = -1500;
    for (std::size_t k = 0; k < 8; ++k)
        expected.T[k] = static_cast<std::int16_t>(-10 + static_cast<int>(k));
    expected.Others = 0x11;
    expected.Alarm = 0x80000000;
    expected.Protection = 0x00020304;
    expected.Fail = 0x1FFF;
    expected.Balance = 0xFFFF0001;
    expected.BattState = 4;
    expected.SOC = 87;
    expected.SOCHealth = 99;
    expected.DiscTimes = 123456;
    expected.TotalDiscSOC = 0xFFFFFFFF;

    EXPECT_EQ(DecodeModuleTelemetry(copy.frame()), expected);
}

// Extremes of every field type must survive encoding and decoding: INT32_MIN/MAX, cell voltages
// near 65535, temperatures near -32768 and a full 32-bit TotalDiscSOC. The built frame carries 0
// in its status byte at offset 7.
TEST(ModuleTelemetryTest, encodeThenDecodeGivesTheRecordBack) {
    ModuleTelemetry t;
    t.PACK = INT32_MIN;
    t.BATT = INT32_MAX;
    for (std::size_t k = 0; k < 16; ++k) t.V[k] = static_cast<std::uint16_t>(65535 - k);
    t.I = -1;
    for (std::size_t k = 0; k < 8; ++k)
        t.T[k] = static_cast<std::int16_t>(-32768 + static_cast<int>(k));
    t.Others = 1;
    t.Alarm = 2;
    t.Protection = 3;
    t.Fail = 4;
    t.Balance = 5;
    t.BattState = 6;
    t.SOC = 7;
    t.SOCHealth = 8;
    t.DiscTimes = 9;
    t.TotalDiscSOC = 4294967295u;

    const FrameCopy copy = TelemetryFrame(t);
    ASSERT_EQ(copy.size, 105u);
    EXPECT_EQ(copy.bytes[7], 0) << "status byte";
    EXPECT_EQ(DecodeModuleTelemetry(copy.frame()), t);
}

// A 20-byte frame covers PACK at 8..11 but not SOC at 90. Because the copy is zero past byte 20,
// SOC decodes as 0 instead of the 55 that was encoded.
TEST(ModuleTelemetryTest, shortFrameReadsZerosPastItsEnd) {
    ModuleTelemetry t;
    t.PACK = 48000;
    t.SOC = 55;
    FrameCopy copy = TelemetryFrame(t);
    // Keep only the first 20 bytes, as a copy of a 20-byte frame would hold.
    std::fill(copy.bytes.begin() + 20, copy.bytes.end(), std::uint8_t{0});
    copy.size = 20;

    const ModuleTelemetry decoded = DecodeModuleTelemetry(copy.frame());
    EXPECT_EQ(decoded.PACK, 48000);
    EXPECT_EQ(decoded.SOC, 0);
}

// The checked decoder still returns ok and the same value as the plain decoder, since the
// zero-filled copy has every offset. inFrame says whether the frame's own size reached the
// record's end. The last field occupies 100..103, so size 104 is enough, while 103 and 8 are not.
TEST(ModuleTelemetryTest, checkedDecodeReportsAFrameShorterThanTheRecord) {
    ModuleTelemetry t;
    t.PACK = 48000;
    t.TotalDiscSOC = 77;
    const FrameCopy whole = TelemetryFrame(t);
    struct Case {
        std::size_t size;
        bool inFrame;
    };
    // The record ends at offset 103; byte 104 is the checksum.
    for (const Case c : {Case{105, true}, Case{104, true}, Case{103, false}, Case{8, false}}) {
        FrameCopy copy = whole;
        std::fill(copy.bytes.begin() + static_cast<std::ptrdiff_t>(c.size), copy.bytes.end(),
                  std::uint8_t{0});
        copy.size = c.size;
        const auto checked = DecodeModuleTelemetryChecked(copy.frame());
        EXPECT_TRUE(checked.ok) << c.size << ": the zero-filled copy holds every offset";
        EXPECT_EQ(checked.inFrame, c.inFrame) << c.size;
        EXPECT_EQ(checked.value, DecodeModuleTelemetry(copy.frame())) << c.size;
    }
}

// The field order is PACK, BATT, V1..V16, I, T1..T8, then ten status and counter fields, 37 in
// all, so TotalDiscSOC is index 36. An unknown name such as V17 returns kTelemetryValueCount as
// its not-found value.
TEST(ModuleTelemetryTest, fieldNamesFollowTheColumnOrder) {
    std::vector<std::string> expected{"PACK", "BATT"};
    for (int k = 1; k <= 16; ++k) expected.push_back("V" + std::to_string(k));
    expected.push_back("I");
    for (int k = 1; k <= 8; ++k) expected.push_back("T" + std::to_string(k));
    for (const char* name : {"Others", "Alarm", "Protection", "Fail", "Balance", "BattState", "SOC",
                             "SOCHealth", "DiscTimes", "TotalDiscSOC"})
        expected.push_back(name);

    std::vector<std::string> names;
    for (const TelemetryField& f : TelemetryFields()) names.emplace_back(f.name);
    EXPECT_EQ(names, expected);
    EXPECT_EQ(FindTelemetryField("TotalDiscSOC"), 36u);
    EXPECT_EQ(FindTelemetryField("V17"), kTelemetryValueCount);
}

// Each caption and unit is pinned exactly, V8's wording included. Status words have an empty unit.
TEST(ModuleTelemetryTest, captionsAndUnits) {
    struct Case {
        const char* name;
        std::string_view caption;
        std::string_view unit;
    };
    const Case cases[] = {
        {"PACK", "PACK  电压", "【mV】"},
        {"BATT", "BATT  电压", "【mV】"},
        {"V1", "第【1】节电压", "【mV】"},
        {"V7", "第【7】节电压", "【mV】"},
        {"V8", "第【8】节电芯", "【mV】"},
        {"V16", "第【16】节电压", "【mV】"},
        {"I", "电    流", "【mA】"},
        {"T1", "第【1】个温度", "【℃】"},
        {"T8", "第【8】个温度", "【℃】"},
        {"Others", "其他信息", ""},
        {"Alarm", "告警状态", ""},
        {"Protection", "保护状态", ""},
        {"Fail", "失效状态", ""},
        {"Balance", "均衡状态", ""},
        {"BattState", "电池状态", ""},
        {"SOC", "SOC", "【%】"},
        {"SOCHealth", "容量保持率", "【%】"},
        {"DiscTimes", "放电次数", "【Times】"},
        {"TotalDiscSOC", "总放电容量", "【AH】"},
    };
    for (const Case& c : cases) {
        const std::size_t i = FindTelemetryField(c.name);
        ASSERT_LT(i, kTelemetryValueCount) << c.name;
        EXPECT_EQ(TelemetryFields()[i].caption, c.caption) << c.name;
        EXPECT_EQ(TelemetryFields()[i].unit, c.unit) << c.name;
    }
}

TEST(ModuleTelemetryTest, textFormsAreSignedOrUnsignedByField) {
    struct Case {
        const char* name;
        std::int64_t value;
        const char* text;
    };
    const Case cases[] = {
        {"I", -1500, "-1500"},
        {"PACK", INT32_MIN, "-2147483648"},
        {"T1", -10, "-10"},
        {"T8", 32767, "32767"},
        {"V1", 65535, "65535"},
        {"BattState", 65535, "65535"},
        {"SOC", 0, "0"},
        {"Alarm", 0x80000000LL, "2147483648"},
        {"Balance", 0xFFFFFFFFLL, "4294967295"},
        {"TotalDiscSOC", 4294967295LL, "4294967295"},
    };
    for (const Case& c : cases) {
        ModuleTelemetry t;
        const std::size_t i = FindTelemetryField(c.name);
        SetTelemetryValue(t, i, c.value);
        EXPECT_EQ(TelemetryText(t, i), c.text) << c.name;
        EXPECT_EQ(TelemetryTexts(t)[i], c.text) << c.name;
    }
}

TEST(ModuleTelemetryTest, wireValuesWithTopBitSetPrintByFieldType) {
    // 0xFFF6 is -10 as a temperature but 65526 as a cell voltage; 0xFFFFFFFF is -1 as a
    // current but 4294967295 as a word.
    FrameCopy copy;
    copy.size = 105;
    copy.put(16, 0xFFF6, 2);      // V1
    copy.put(52, 0xFFF6, 2);      // T1
    copy.put(48, 0xFFFFFFFF, 4);  // I
    copy.put(80, 0xFFFFFFFF, 4);  // Fail
    // Only the field's type decides the text: the same bytes print as 65526 or -10, and as
    // 4294967295 or -1.
    const auto texts = TelemetryTexts(DecodeModuleTelemetry(copy.frame()));
    EXPECT_EQ(texts[FindTelemetryField("V1")], "65526");
    EXPECT_EQ(texts[FindTelemetryField("T1")], "-10");
    EXPECT_EQ(texts[FindTelemetryField("I")], "-1");
    EXPECT_EQ(texts[FindTelemetryField("Fail")], "4294967295");
}

// RecordTimeText prints a std::tm as year-month-day, then hour-minute-second joined by dashes,
// with two-digit zero padding. tm_year counts from 1900 and tm_mon from 0, so they are shifted
// here. RecordTimeNow's 19 characters match that form.
TEST(ModuleTelemetryTest, recordTimeTextHasDashesAndLeadingZeros) {
    struct Case {
        int year, month, day, hour, minute, second;
        const char* text;
    };
    const Case cases[] = {
        {2014, 12, 26, 13, 45, 10, "2014-12-26 13-45-10"},
        {2024, 1, 2, 3, 4, 5, "2024-01-02 03-04-05"},
        {1999, 12, 31, 23, 59, 59, "1999-12-31 23-59-59"},
    };
    for (const Case& c : cases) {
        std::tm local{};
        local.tm_year = c.year - 1900;
        local.tm_mon = c.month - 1;
        local.tm_mday = c.day;
        local.tm_hour = c.hour;
        local.tm_min = c.minute;
        local.tm_sec = c.second;
        EXPECT_EQ(RecordTimeText(local), c.text);
    }
    EXPECT_EQ(RecordTimeNow().size(), 19u);
}

// A message payload is one zero byte followed by the text, sent as a kModuleMessageResponse frame.
FrameCopy MessageFrame(const std::vector<std::uint8_t>& text) {
    FrameCopy copy;
    std::vector<std::uint8_t> payload{0};
    payload.insert(payload.end(), text.begin(), text.end());
    copy.size = protocol::BuildFrame(copy.bytes, 0, kModuleMessageResponse, payload);
    return copy;
}

// The text runs from after that leading byte to the first zero byte or the frame's end. Bytes are
// kept raw, not converted, and a 2500-byte text is cut to 1999 bytes.
TEST(ModuleMessageTest, textEndsAtZeroByteOrFrameEndAndIsCut) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> text;
        std::string expected;
    };
    const std::vector<std::uint8_t> gbk{0xC4, 0xE3, 0xBA, 0xC3};  // GBK bytes, kept raw
    std::vector<std::uint8_t> withZero{'a', 'b', 0, 'c'};
    std::vector<std::uint8_t> longText(2500, 'x');
    const Case cases[] = {
        {"no text (L = 5)", {}, ""},
        {"plain", {'h', 'i'}, "hi"},
        {"raw GBK", gbk, std::string(gbk.begin(), gbk.end())},
        {"stops at zero", withZero, "ab"},
        {"cut at 1999", longText, std::string(1999, 'x')},
    };
    for (const Case& c : cases) {
        const FrameCopy copy = MessageFrame(c.text);
        ASSERT_GT(copy.size, 0u) << c.what;
        EXPECT_EQ(ModuleMessageBytes(copy.frame()), c.expected) << c.what;
    }
}

// The last frame byte is the checksum and is nonzero here, so the text would read longer than "ok"
// if it were counted.
TEST(ModuleMessageTest, checksumIsNotPartOfTheText) {
    FrameCopy copy = MessageFrame({'o', 'k'});
    ASSERT_NE(copy.bytes[copy.size - 1], 0);
    EXPECT_EQ(ModuleMessageBytes(copy.frame()), "ok");
}

// Bytes 1 and 2 are the length field, high byte first. With a length below 5 no text is returned,
// even though the buffer is full of 'z'.
TEST(ModuleMessageTest, lengthFieldBelowFiveGivesNoText) {
    for (std::uint16_t length : {0, 1, 4}) {
        FrameCopy copy;
        copy.bytes.fill('z');
        copy.bytes[1] = static_cast<std::uint8_t>(length >> 8);
        copy.bytes[2] = static_cast<std::uint8_t>(length);
        copy.size = 8;
        EXPECT_EQ(ModuleMessageBytes(copy.frame()), "") << length;
    }
}

// A 0xFFFF length on a full-size buffer of 'z' yields exactly kModuleMessageMaxBytes of text, read
// from inside the copy.
TEST(ModuleMessageTest, hugeLengthFieldStaysInsideTheCopy) {
    FrameCopy copy;
    copy.bytes.fill('z');
    copy.bytes[1] = 0xFF;
    copy.bytes[2] = 0xFF;
    copy.size = kRxFrameSize;
    EXPECT_EQ(ModuleMessageBytes(copy.frame()), std::string(kModuleMessageMaxBytes, 'z'));
}

}  // namespace
}  // namespace qor::telemetry
