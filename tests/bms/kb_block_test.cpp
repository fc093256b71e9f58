/*
 * Checks the binary KB block exchanged with the module: 17 voltage K, each current's K and B, each
 * current's SK and SB in the long form only, then eight temperature K, every value 16-bit
 * little-endian. The long form is 66 bytes with temperatures from offset 50; the short form is 58
 * bytes with temperatures from offset 42. It also checks picking the form from an answer length,
 * MergeKbBlock's update of an existing block, and the write-request frame built around an encoded
 * block.
 */
#include "bms/kb_block.h"

#include <gtest/gtest.h>

#include "protocol/frame.h"

namespace qor::bms {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Every value different, B values negative, one K above 32767.
KbBlock Distinct() {
    // Index 16 is the last voltage K; 40000 checks that K is carried unsigned.
    KbBlock b;
    for (std::size_t i = 0; i < b.voltageK.size(); ++i)
        b.voltageK[i] = static_cast<std::uint16_t>(10000 + i);
    b.voltageK[16] = 40000;
    b.charge = {12500, -16, 13414, -2};
    b.discharge = {12499, 17, 9000, 3};
    for (std::size_t i = 0; i < b.temperatureK.size(); ++i)
        b.temperatureK[i] = static_cast<std::uint16_t>(20000 + i);
    return b;
}

// Reads a little-endian 16-bit value at a byte offset.
std::uint16_t U16At(const Bytes& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

TEST(KbBlock, eachFormPutsItsValuesAtTheirOffsets) {
    const KbBlock b = Distinct();
    struct Case {
        KbForm form;
        std::size_t size;
        std::size_t temperatureAt;
    };
    // Offsets 0 to 41 match in both forms; only the temperatures move, by the 8 bytes of the
    // segment.
    for (const Case c : {Case{KbForm::Long, 66, 50}, Case{KbForm::Short, 58, 42}}) {
        const Bytes bytes = EncodeKbBlock(b, c.form);
        ASSERT_EQ(bytes.size(), c.size);
        EXPECT_EQ(U16At(bytes, 0), 10000) << "pack K first";
        EXPECT_EQ(U16At(bytes, 32), 40000) << "cell 16 K, unsigned";
        EXPECT_EQ(U16At(bytes, 34), 12500) << "charge K";
        EXPECT_EQ(U16At(bytes, 36), 0xFFF0) << "charge B -16";
        EXPECT_EQ(U16At(bytes, 38), 12499) << "discharge K";
        EXPECT_EQ(U16At(bytes, 40), 17) << "discharge B";
        EXPECT_EQ(U16At(bytes, c.temperatureAt), 20000) << "first temperature K";
        EXPECT_EQ(U16At(bytes, c.size - 2), 20007) << "last temperature K";
    }
    const Bytes longForm = EncodeKbBlock(b, KbForm::Long);
    // The segment occupies offsets 42 to 49, in the long form only.
    EXPECT_EQ(U16At(longForm, 42), 13414) << "charge SK";
    EXPECT_EQ(U16At(longForm, 44), 0xFFFE) << "charge SB -2";
    EXPECT_EQ(U16At(longForm, 46), 9000) << "discharge SK";
    EXPECT_EQ(U16At(longForm, 48), 3) << "discharge SB";
}

TEST(KbBlock, decodeReadsKUnsignedAndBSignedInBothForms) {
    const KbBlock b = Distinct();
    EXPECT_EQ(DecodeKbBlock(EncodeKbBlock(b, KbForm::Long), KbForm::Long).value, b);

    // A short decode leaves SK and SB zero.
    KbBlock withoutSegment = b;
    withoutSegment.charge.sk = withoutSegment.discharge.sk = 0;
    withoutSegment.charge.sb = withoutSegment.discharge.sb = 0;
    const auto shortDecoded = DecodeKbBlock(EncodeKbBlock(b, KbForm::Short), KbForm::Short);
    EXPECT_TRUE(shortDecoded.complete());
    EXPECT_EQ(shortDecoded.value, withoutSegment);
}

TEST(KbBlock, valuesOutsideSixteenBitsGoOnTheLineAsTheirLowBits) {
    KbBlock b;
    b.charge.b = 70000;      // 0x11170
    b.discharge.b = -40000;  // 0xFFFF63C0
    const Bytes bytes = EncodeKbBlock(b, KbForm::Short);
    // Only the low 16 bits go on the line, and decoding reads them back as 0x1170 = 4464 and
    // 0x63C0 = 25536, both positive.
    EXPECT_EQ(U16At(bytes, 36), 0x1170);
    EXPECT_EQ(U16At(bytes, 40), 0x63C0);
    EXPECT_EQ(DecodeKbBlock(bytes, KbForm::Short).value.charge.b, 0x1170);
    EXPECT_EQ(DecodeKbBlock(bytes, KbForm::Short).value.discharge.b, 0x63C0);
}

TEST(KbBlock, aBlockCutShortIsNotComplete) {
    const Bytes bytes = EncodeKbBlock(Distinct(), KbForm::Long);
    EXPECT_FALSE(DecodeKbBlock(std::span(bytes).first(65), KbForm::Long).complete());
    // Completeness depends only on length: 58 bytes suffice for the short form whatever they hold.
    EXPECT_TRUE(DecodeKbBlock(std::span(bytes).first(58), KbForm::Short).complete());
}

TEST(KbBlock, formFollowsTheAnswerLength) {
    // Each accepted answer length is 5 more than its block, 66 + 5 = 71 and 58 + 5 = 63; any other
    // length gives no form.
    EXPECT_EQ(KbFormOfLength(71), KbForm::Long);
    EXPECT_EQ(KbFormOfLength(63), KbForm::Short);
    EXPECT_EQ(KbFormOfLength(70), std::nullopt);
    EXPECT_EQ(KbFormOfLength(67), std::nullopt);
}

TEST(KbBlock, mergeTakesEitherFormAndKeepsTheSegmentForTheShortOne) {
    const KbBlock original = Distinct();
    KbBlock incoming;
    incoming.voltageK.fill(1);
    incoming.charge = {2, 3, 4, 5};
    incoming.discharge = {6, 7, 8, 9};
    incoming.temperatureK.fill(10);

    KbBlock block = original;
    ASSERT_TRUE(MergeKbBlock(EncodeKbBlock(incoming, KbForm::Long), block));
    EXPECT_EQ(block, incoming);

    block = original;
    // A short block replaces K, B and the temperatures but carries no SK or SB, so the old ones
    // stay.
    ASSERT_TRUE(MergeKbBlock(EncodeKbBlock(incoming, KbForm::Short), block));
    EXPECT_EQ(block.voltageK, incoming.voltageK);
    EXPECT_EQ(block.temperatureK, incoming.temperatureK);
    EXPECT_EQ(block.charge, (CurrentKb{2, 3, original.charge.sk, original.charge.sb}));
    EXPECT_EQ(block.discharge, (CurrentKb{6, 7, original.discharge.sk, original.discharge.sb}));

    // Sizes other than 58 and 66 are refused and leave the block untouched.
    for (std::size_t size : {0u, 57u, 59u, 65u, 67u}) {
        block = original;
        EXPECT_FALSE(MergeKbBlock(Bytes(size, 0x11), block)) << size;
        EXPECT_EQ(block, original) << size;
    }
}

TEST(KbBlock, writeRequestIsTheFrameOfEitherForm) {
    const KbBlock b = Distinct();
    struct Case {
        KbForm form;
        std::size_t size;
        std::uint8_t length;
    };
    for (const Case c : {Case{KbForm::Long, 74, 70}, Case{KbForm::Short, 66, 62}}) {
        // The frame is 7 header bytes (address 3, 0x00, the length byte, 0x01, 0x08, 0x55, 0xAA),
        // then the block, then one checksum byte. The length byte is the frame size minus 4, as in
        // 74 − 4 = 70.
        const Bytes frame = BuildKbWriteRequest(3, b, c.form);
        ASSERT_EQ(frame.size(), c.size);
        EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 7),
                  (Bytes{3, 0x00, c.length, 0x01, 0x08, 0x55, 0xAA}));
        const Bytes block = EncodeKbBlock(b, c.form);
        EXPECT_EQ(Bytes(frame.begin() + 7, frame.end() - 1), block);
        // The checksum covers every byte after the address byte and before the checksum itself.
        EXPECT_EQ(frame.back(), protocol::FrameChecksum(frame.data() + 1, c.size - 2));
    }
}

}  // namespace
}  // namespace qor::bms
