/*
 * Tests the frame layer: the modulo-256 checksum, command and data frames built with a big-endian
 * length, the little-endian FrameReader with its ok and pastFrame flags, PayloadWriter, and the
 * header accessors of Frame. A frame is an address byte, two length bytes, a board type byte, a
 * code, the 0x55 0xAA marker, the payload, and a checksum over bytes 1 to L + 2. The tests pin
 * offsets and sizes with concrete bytes.
 */
#include <gtest/gtest.h>

#include <array>
#include <numeric>
#include <random>

#include "protocol/frame.h"
#include "protocol/payload.h"
#include "protocol_fixture.h"

namespace qor::protocol {
namespace {

using testing::Bytes;

TEST(FrameChecksum, sumsBytesModulo256WithoutCarryOrComplement) {
    struct Case {
        Bytes bytes;
        std::uint8_t expected;
    };
    // Each case is the byte sum cut to its low eight bits: 0xFF + 0x01 is 0x100 and gives 0, three
    // 0xFF make 0x2FD and give 0xFD, and an empty range gives 0.
    const Case cases[] = {
        {{}, 0x00},
        {{0x00, 0x04, 0x01, 0x03, 0x55, 0xAA}, 0x07},  // 0x107 keeps its low byte only
        {{0xFF, 0x01}, 0x00},
        {{0xFF, 0xFF, 0xFF}, 0xFD},
        {{0x80}, 0x80},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FrameChecksum(c.bytes.data(), c.bytes.size()), c.expected);
    }
}

TEST(FrameChecksum, agreesWithAPlainSumForEveryLengthUpToAFullFrame) {
    std::mt19937 rng(7);
    Bytes bytes(5000);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
    // The lengths sit on and around multiples of 8 and 16 and go up to the full 5000-byte buffer,
    // so short, odd and full lengths are all compared with std::accumulate.
    for (std::size_t n : {1u, 7u, 8u, 15u, 16u, 31u, 33u, 103u, 433u, 4999u, 5000u}) {
        const unsigned plain = std::accumulate(bytes.begin(), bytes.begin() + n, 0u);
        EXPECT_EQ(FrameChecksum(bytes.data(), n), static_cast<std::uint8_t>(plain)) << n;
    }
}

TEST(BuildCommand, telemetryQueryToAddressZeroIsTheKnownEightBytes) {
    std::array<std::uint8_t, kTxFrameSize> tx{};
    ASSERT_EQ(BuildCommand(tx, 0, 0x03), 8u);
    // Address 0, length 0x0004, byte 0x01, code 0x03, the marker, then 0x07, because bytes 1 to 6
    // sum to 0x107.
    const Bytes expected{0x00, 0x00, 0x04, 0x01, 0x03, 0x55, 0xAA, 0x07};
    EXPECT_EQ(Bytes(tx.begin(), tx.begin() + 8), expected);
}

TEST(BuildCommand, carriesTheAddressOutsideTheChecksum) {
    std::array<std::uint8_t, 8> tx{};
    ASSERT_EQ(BuildCommand(tx, 63, 0x15), 8u);
    EXPECT_EQ(tx[0], 63);
    EXPECT_EQ(tx[4], 0x15);
    EXPECT_EQ(tx[7], FrameChecksum(tx.data() + 1, 6));
    // 4 + 1 + 0x15 + 0x55 + 0xAA is 0x119, so the checksum is 0x19; the address 63 in byte 0 adds
    // nothing.
    EXPECT_EQ(tx[7], static_cast<std::uint8_t>(0x04 + 0x01 + 0x15 + 0x55 + 0xAA));
}

TEST(BuildCommand, refusesABufferShorterThanEightBytes) {
    std::array<std::uint8_t, 7> tx{};
    EXPECT_EQ(BuildCommand(tx, 0, 0x03), 0u);
    // A refused build leaves the buffer all zero.
    EXPECT_EQ(tx, (std::array<std::uint8_t, 7>{}));
}

TEST(BuildFrame, writesBigEndianLengthPayloadAndChecksumOverBytesOneToLPlusTwo) {
    Bytes payload(300);
    std::iota(payload.begin(), payload.end(), std::uint8_t{0});
    std::array<std::uint8_t, kTxFrameSize> tx{};
    const std::size_t size = BuildFrame(tx, 2, 0x08, payload);
    // The frame is L + 4 bytes, so 304 + 4 = 308, and the payload starts at byte 7, after the
    // address, length, board type, code and marker.
    ASSERT_EQ(size, 308u);
    EXPECT_EQ(tx[1], 0x01);  // L = 304 = 0x0130, high byte first
    EXPECT_EQ(tx[2], 0x30);
    EXPECT_EQ(tx[3], kBoardType);
    EXPECT_EQ(tx[5], 0x55);
    EXPECT_EQ(tx[6], 0xAA);
    EXPECT_TRUE(std::equal(payload.begin(), payload.end(), tx.begin() + 7));
    // The checksum covers size - 2 bytes from byte 1, that is bytes 1 to 306, and sits in the last
    // byte.
    EXPECT_EQ(tx[size - 1], FrameChecksum(tx.data() + 1, size - 2));
}

TEST(BuildFrame, refusesWhatDoesNotFitTheBufferOrTheLengthField) {
    std::array<std::uint8_t, 20> small{};
    const Bytes payload(13);  // 21 bytes in all
    EXPECT_EQ(BuildFrame(small, 0, 0x20, payload), 0u);
    EXPECT_EQ(BuildFrame(small, 0, 0x20, std::span(payload).first(12)), 20u);

    // 0xFFFC payload bytes make L = 4 + 0xFFFC = 0x10000, which does not fit in two length bytes;
    // one byte fewer gives L = 0xFFFF and a 65539-byte frame.
    Bytes huge(0xFFFF - 3);  // L would be 0x10000
    Bytes out(huge.size() + 8);
    EXPECT_EQ(BuildFrame(out, 0, 0x20, huge), 0u);
    EXPECT_EQ(BuildFrame(out, 0, 0x20, std::span(huge).first(huge.size() - 1)), 0xFFFFu + 4);
}

TEST(FrameReader, readsLittleEndianValuesOfEveryWidth) {
    const Bytes bytes{0x01, 0x02, 0x03, 0x04, 0xFE, 0xFF};
    FrameReader reader(bytes, bytes.size());
    EXPECT_EQ(reader.u8(0), 0x01);
    EXPECT_EQ(reader.u16(0), 0x0201);
    EXPECT_EQ(reader.u32(0), 0x04030201u);
    EXPECT_EQ(reader.i16(4), -2);
    // Bytes 2 to 5 are 03 04 FE FF, which read low byte first give 0xFFFE0403.
    EXPECT_EQ(reader.i32(2), static_cast<std::int32_t>(0xFFFE0403u));
    EXPECT_TRUE(reader.ok());
    EXPECT_FALSE(reader.pastFrame());
}

TEST(FrameReader, aReadOutsideTheSpanYieldsZeroAndClearsOkForGood) {
    const Bytes bytes{0x11, 0x22, 0x33, 0x44};
    struct Case {
        std::size_t offset;
        int width;
    };
    // Each case runs past the four bytes by at least one byte. SIZE_MAX - 1 with width 4 would
    // wrap past zero if offset and width were simply added, and the read must still fail.
    for (const Case c : {Case{3, 2}, Case{1, 4}, Case{4, 1}, Case{SIZE_MAX - 1, 4}}) {
        FrameReader reader(bytes, bytes.size());
        const std::uint32_t value = c.width == 1   ? reader.u8(c.offset)
                                    : c.width == 2 ? reader.u16(c.offset)
                                                   : reader.u32(c.offset);
        EXPECT_EQ(value, 0u) << c.offset;
        EXPECT_FALSE(reader.ok()) << c.offset;
        EXPECT_EQ(reader.u8(0), 0x11);  // later reads inside still work ...
        EXPECT_FALSE(reader.ok());      // ... but the decode stays invalid
    }
}

TEST(FrameReader, readsPastTheFrameButInsideTheCopyAreMarked) {
    std::array<std::uint8_t, kRxFrameSize> copy{};
    copy[8] = 0x05;
    const Frame frame{copy, 9};
    FrameReader reader(frame);
    EXPECT_EQ(reader.u8(8), 0x05);
    EXPECT_FALSE(reader.pastFrame());
    EXPECT_EQ(reader.u16(8), 0x0005);  // byte 9 lies past the frame and reads as zero
    EXPECT_TRUE(reader.pastFrame());
    EXPECT_TRUE(reader.ok());
    // A read beyond the copy itself clears ok, unlike the read above, which only went past the
    // frame.
    EXPECT_EQ(reader.u32(kRxFrameSize - 2), 0u);
    EXPECT_FALSE(reader.ok());
}

TEST(PayloadWriter, writesLittleEndianValuesThatTheReaderReadsBack) {
    PayloadWriter w;
    w.u8(0xA5).u16(0x1234).u32(0xDEADBEEF).i16(-2).i32(-70000);
    w.bytes(std::array<std::uint8_t, 2>{7, 8}).zeros(3);
    const Bytes bytes = w.take();
    // One each of u8, u16, u32, i16 and i32, then two raw bytes and three zeros: 18 bytes.
    ASSERT_EQ(bytes.size(), 1u + 2 + 4 + 2 + 4 + 2 + 3);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 3), (Bytes{0xA5, 0x34, 0x12}));
    FrameReader reader(bytes, bytes.size());
    EXPECT_EQ(reader.u8(0), 0xA5);
    EXPECT_EQ(reader.u16(1), 0x1234);
    EXPECT_EQ(reader.u32(3), 0xDEADBEEFu);
    EXPECT_EQ(reader.i16(7), -2);
    EXPECT_EQ(reader.i32(9), -70000);
    EXPECT_EQ(reader.u16(13), 0x0807);
    EXPECT_EQ(reader.u32(14), 0x00000008u);  // 8, then three zeros
    EXPECT_TRUE(reader.ok());
    EXPECT_EQ(reader.u8(bytes.size()), 0);
    EXPECT_FALSE(reader.ok());
}

TEST(Frame, exposesHeaderFieldsByOffset) {
    std::array<std::uint8_t, kRxFrameSize> copy{};
    const Bytes response = testing::MakeResponse(3, 0x95, 140, 0x07);
    std::copy(response.begin(), response.end(), copy.begin());
    const Frame frame{copy, response.size()};
    EXPECT_EQ(frame.address(), 3);
    // MakeResponse puts the status byte first in a payload of 1 + 140 bytes, so L = 145 and
    // status() reads byte 7.
    EXPECT_EQ(frame.length(), 145);
    EXPECT_EQ(frame.code(), 0x95);
    EXPECT_EQ(frame.status(), 0x07);
}

}  // namespace
}  // namespace qor::protocol
