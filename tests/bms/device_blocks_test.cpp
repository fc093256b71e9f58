/*
 * Checks the byte layouts of the module's small blocks, every multi-byte number low byte first.
 * The version block has a 10-byte numeric form and a long form that adds two fixed-size texts. The
 * ADC counts are consecutive 16-bit values, followed by the over-current delays, the rated
 * capacity and the life counters. Each Decode returns a value plus complete(), which is false when
 * the bytes end before the form does.
 */
#include "bms/device_blocks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace qor::bms {
namespace {

using Bytes = std::vector<std::uint8_t>;

VersionBlock Version() {
    // Encoded as three 16-bit numbers, a 16-bit year (2024 = 0x07E8, low byte first), then month
    // and day as single bytes.
    VersionBlock v{1, 0, 2, 2024, 5, 20, {}, {}};
    std::memcpy(v.hardware.data(), "HW-V2.1", 7);
    std::memcpy(v.function.data(), "16S LFP", 7);
    // Filling the function text to its final byte shows that the encoder reserves no terminator.
    v.function.back() = 'Z';  // the last byte of the text belongs to it
    return v;
}

TEST(VersionBlock, shortFormIsTheNumbersLongFormAddsBothTexts) {
    const VersionBlock v = Version();
    const Bytes shortForm = EncodeVersion(v, false);
    EXPECT_EQ(shortForm, (Bytes{1, 0, 0, 0, 2, 0, 0xE8, 0x07, 5, 20}));
    const Bytes longForm = EncodeVersion(v, true);
    ASSERT_EQ(longForm.size(), kVersionLongSize);
    EXPECT_EQ(Bytes(longForm.begin(), longForm.begin() + 10), shortForm);
    EXPECT_EQ(std::string(longForm.begin() + 10, longForm.begin() + 17), "HW-V2.1");
    // The hardware text starts at byte 10 and the function text at byte 40.
    EXPECT_EQ(std::string(longForm.begin() + 40, longForm.begin() + 47), "16S LFP");
    EXPECT_EQ(longForm.back(), 'Z');

    const auto longBack = DecodeVersion(longForm, true);
    EXPECT_TRUE(longBack.complete());
    EXPECT_EQ(longBack.value, v);
    const auto shortBack = DecodeVersion(shortForm, false);
    EXPECT_TRUE(shortBack.complete());
    // A short decode leaves both texts zero-filled.
    VersionBlock numbersOnly = v;
    numbersOnly.hardware = {};
    numbersOnly.function = {};
    EXPECT_EQ(shortBack.value, numbersOnly);
}

TEST(VersionBlock, bytesThatEndBeforeTheFormDoesAreReported) {
    const Bytes longForm = EncodeVersion(Version(), true);
    struct Case {
        const char* what;
        std::size_t size;
        bool longForm;
        bool complete;
    };
    const Case cases[] = {
        {"short form, whole", kVersionShortSize, false, true},
        {"short form, day missing", kVersionShortSize - 1, false, false},
        {"long form read from a short answer", kVersionShortSize, true, false},
        {"long form, last text byte missing", kVersionLongSize - 1, true, false},
        {"long form, whole", kVersionLongSize, true, true},
    };
    for (const Case& c : cases) {
        // Each case decodes a prefix of the long encoding, so the short-form cases see the numeric
        // fields first.
        const auto d = DecodeVersion(std::span(longForm).first(c.size), c.longForm);
        EXPECT_EQ(d.complete(), c.complete) << c.what;
    }
}

TEST(AdcBlock, countsFollowEachOtherInAnswerOrder) {
    AdcCounts counts{};
    for (std::size_t i = 0; i < counts.size(); ++i)
        counts[i] = static_cast<std::uint16_t>(0x0100 * i + i);
    const Bytes bytes = EncodeAdc(counts);
    ASSERT_EQ(bytes.size(), 2 * kAdcCount);
    EXPECT_EQ(bytes[2 * 17], 17) << "charge current after the port and 16 cells";
    EXPECT_EQ(bytes[2 * 17 + 1], 17);
    const auto rows = AdcFields();
    EXPECT_EQ(rows[0].name, "port");
    EXPECT_EQ(rows[16].name, "V16");
    EXPECT_EQ(rows[26].name, "T8");
    EXPECT_EQ(DecodeAdc(bytes).value, counts);
    EXPECT_FALSE(DecodeAdc(std::span(bytes).first(bytes.size() - 1)).complete());
}

TEST(SmallBlocks, delaysCapacityAndLifeCountersSitWhereTheModuleReadsThem) {
    // 300 = 0x012C, written 0x2C then 0x01.
    const Bytes delays = EncodeOverCurrentDelays({20, 10, 300, 0xFFFF});
    EXPECT_EQ(delays, (Bytes{20, 0, 10, 0, 0x2C, 0x01, 0xFF, 0xFF}));
    EXPECT_EQ(DecodeOverCurrentDelays(delays).value, (OverCurrentDelays{20, 10, 300, 0xFFFF}));

    const Bytes capacity = EncodeRatedCapacity({-2});
    // −2 is written as a 32-bit two's complement value, low byte first.
    EXPECT_EQ(capacity, (Bytes{0xFE, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(DecodeRatedCapacity(capacity).value.mah, -2);

    const LifeCounters life{-1, 95, 1234, 0x80000000u};
    Bytes written = EncodeLifeCounters(life);
    ASSERT_EQ(written.size(), kLifeCountersSize);
    EXPECT_EQ(written[2], 0);  // two padding bytes after the remaining capacity
    EXPECT_EQ(written[3], 0);
    EXPECT_EQ(written[4], 95);
    // 0x80000000 ends the block, so its top byte is byte 15.
    EXPECT_EQ(written[15], 0x80);
    written[2] = written[3] = 0x55;  // padding is not read
    EXPECT_EQ(DecodeLifeCounters(written).value, life);

    // Dropping one byte from each block makes it incomplete.
    EXPECT_FALSE(DecodeOverCurrentDelays(std::span(delays).first(7)).complete());
    EXPECT_FALSE(DecodeRatedCapacity(std::span(capacity).first(3)).complete());
    EXPECT_FALSE(DecodeLifeCounters(std::span(written).first(15)).complete());
}

}  // namespace
}  // namespace qor::bms
