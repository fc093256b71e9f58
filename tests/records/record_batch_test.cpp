/*
 * Checks the batch header that opens a record answer's batch: three little-endian 16-bit words and
 * then two zero bytes, eight bytes in all, followed by five equal record slots. Encoding writes
 * only the six word bytes, and decoding needs only those six.
 */
#include "records/record_batch.h"

#include <gtest/gtest.h>

#include <vector>

namespace qor::records {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(BatchHeader, tDAndNAreLittleEndianWordsFollowedByTwoZeroBytes) {
    // Filled with 0xEE so that bytes 6 to 8, still 0xEE after the encode, show what the encoder
    // leaves alone.
    Bytes batch(BatchSize(84), 0xEE);
    ASSERT_TRUE(EncodeBatchHeader({0x0102, 0x0304, 5}, batch));
    EXPECT_EQ(Bytes(batch.begin(), batch.begin() + 9),
              (Bytes{0x02, 0x01, 0x04, 0x03, 0x05, 0x00, 0xEE, 0xEE, 0xEE}))
        << "the header writes its three words only";
    const auto decoded = DecodeBatchHeader(batch);
    EXPECT_TRUE(decoded.complete());
    EXPECT_EQ(decoded.value, (BatchHeader{0x0102, 0x0304, 5}));
}

TEST(BatchHeader, slotsFollowTheHeaderFiveToAFrame) {
    struct Case {
        std::size_t slotSize;
        std::size_t batchSize;
    };
    // L of the answers is 5 + the batch: 433 and 413 for history, 393 for auto-saved.
    for (const Case c : {Case{84, 428}, Case{80, 408}, Case{76, 388}}) {
        // Each size is the eight-byte header plus five slots, e.g. 8 + 5 × 84 = 428.
        EXPECT_EQ(BatchSize(c.slotSize), c.batchSize) << c.slotSize;
        EXPECT_EQ(SlotOffset(0, c.slotSize), kBatchHeaderSize);
        EXPECT_EQ(SlotOffset(kRecordsPerFrame, c.slotSize), c.batchSize) << "the last slot ends it";
    }
}

TEST(BatchHeader, bytesTooShortForTheHeaderAreReported) {
    const Bytes header{12, 0, 10, 0, 5, 0, 0, 0};
    for (std::size_t size = 0; size < 6; ++size) {
        const auto cut = DecodeBatchHeader(std::span(header).first(size));
        EXPECT_FALSE(cut.complete()) << size;
    }
    EXPECT_TRUE(DecodeBatchHeader(std::span(header).first(6)).complete())
        << "the two zero bytes are not read";
    Bytes tooShort(kBatchHeaderSize - 1);
    EXPECT_FALSE(EncodeBatchHeader({1, 1, 1}, tooShort));
    // A header read from a frame, behind the status byte.
    const Bytes frame{0x00, 12, 0, 10, 0, 5, 0, 0, 0};
    // Offset 1 skips the status byte, so the words 12, 10 and 5 come from bytes 1 to 6.
    EXPECT_EQ(DecodeBatchHeader(frame, 1).value, (BatchHeader{12, 10, 5}));
}

}  // namespace
}  // namespace qor::records
