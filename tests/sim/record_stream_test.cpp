/*
 * Checks how the virtual module streams its record logs: a request for the history log, the most
 * recent history records or the auto-saved records comes back as frames of up to five records,
 * each frame its own burst, with a batch header giving the log total, records delivered so far and
 * the count in that frame. The parameterized cases fix log sizes and expect exact batch sequences
 * and frame lengths. Further tests check record order, decoding through the records library, and
 * that each erase request clears only its own log.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <tuple>

#include "line_client.h"
#include "records/record_batch.h"
#include "records/record_layouts.h"
#include "sim/virtual_module.h"

namespace qor::sim::test {
namespace {

// Batch header counters: records in the log, records delivered up to and including this frame, and
// records in this frame.
struct Batch {
    std::uint16_t total, delivered, count;
    friend bool operator==(const Batch&, const Batch&) = default;
};

std::ostream& operator<<(std::ostream& os, const Batch& b) {
    return os << "(T " << b.total << ", D " << b.delivered << ", n " << b.count << ")";
}

Batch BatchOf(const SeenFrame& f) {
    const auto u16 = [&f](std::size_t at) {
        return static_cast<std::uint16_t>(f.bytes[at] | (f.bytes[at + 1] << 8));
    };
    // The batch header follows the 8 bytes of frame header and status, as three little-endian
    // words at frame offsets 8, 10 and 12.
    return {u16(8), u16(10), u16(12)};
}

struct StreamCase {
    const char* name;
    std::uint16_t historyCount;
    std::uint16_t autoRecords;
    bool historyLong;
    std::uint8_t code;
    Bytes payload;
    std::uint16_t length;  // L of every frame
    std::vector<Batch> batches;
};

void PrintTo(const StreamCase& c, std::ostream* os) {
    *os << c.name;
}

class RecordStreams : public ::testing::TestWithParam<StreamCase> {};

TEST_P(RecordStreams, arriveInBatchesOfFiveEachItsOwnBurst) {
    const StreamCase& c = GetParam();
    SimOptions o = FastOptions();
    o.historyCount = c.historyCount;
    o.autoRecords = c.autoRecords;
    o.historyLong = c.historyLong;
    VirtualModule module(o);
    ASSERT_TRUE(module.start());
    LineClient client(module.devicePath());
    client.sendRequest(0, c.code, c.payload);
    const std::vector<Burst> bursts = client.readBursts(milliseconds(500));

    std::vector<Batch> batches;
    for (std::size_t i = 0; i < bursts.size(); ++i) {
        const auto frames = FramesIn(bursts[i].bytes);
        ASSERT_EQ(frames.size(), 1u) << "burst " << i << " holds one frame";
        // An answer carries the request code with its top bit set, so 0x19 is answered as 0x99.
        EXPECT_EQ(frames[0].code, c.code | 0x80);
        // L is the same in every frame of a log, even the last or an empty one, because unused
        // slots are sent as zeros.
        EXPECT_EQ(frames[0].length, c.length);
        EXPECT_TRUE(frames[0].checksumOk);
        EXPECT_EQ(frames[0].status, 0);
        batches.push_back(BatchOf(frames[0]));
        if (i > 0) {
            // Frames of one stream are spaced at least 150 ms apart, beyond the 100 ms silence
            // that ends a burst.
            EXPECT_GE(bursts[i].first - bursts[i - 1].last, milliseconds(150));
        }
    }
    EXPECT_EQ(batches, c.batches);
}

// Batch sequences follow from the counts: 12 records give 5, 10 and 12 delivered; an empty log
// still gets one frame with every counter zero; 0x2D asks for the newest N records named in its
// payload byte, capped at what is kept, with 0 asking for 256, so 6 kept yields all six.
INSTANTIATE_TEST_SUITE_P(
    Logs, RecordStreams,
    ::testing::Values(
        StreamCase{
            "historyLong", 12, 0, true, 0x19, {}, 433, {{12, 5, 5}, {12, 10, 5}, {12, 12, 2}}},
        StreamCase{"historyShort", 7, 0, false, 0x19, {}, 413, {{7, 5, 5}, {7, 7, 2}}},
        StreamCase{"historyEmpty", 0, 0, true, 0x19, {}, 433, {{0, 0, 0}}},
        StreamCase{"historyExactlyFive", 5, 0, true, 0x19, {}, 433, {{5, 5, 5}}},
        StreamCase{"recentFew", 12, 0, true, 0x2D, {3}, 433, {{3, 3, 3}}},
        StreamCase{"recentMoreThanKept", 4, 0, false, 0x2D, {9}, 413, {{4, 4, 4}}},
        StreamCase{"recentZeroMeans256", 6, 0, true, 0x2D, {0}, 433, {{6, 5, 5}, {6, 6, 1}}},
        StreamCase{"autoRecords", 0, 8, true, 0x21, {}, 393, {{8, 5, 5}, {8, 8, 3}}},
        StreamCase{"autoRecordsEmpty", 0, 0, true, 0x21, {}, 393, {{0, 0, 0}}}),
    [](const auto& tpi) { return std::string(tpi.param.name); });

TEST(RecordLogs, mostRecentRecordsAreTheNewestOfTheLog) {
    SimOptions o = FastOptions();
    o.historyCount = 12;
    VirtualModule module(o);
    ASSERT_TRUE(module.start());
    LineClient client(module.devicePath());
    const auto stamps = [&client](std::uint8_t code, const Bytes& payload) {
        client.sendRequest(0, code, payload);
        std::vector<Bytes> starts;  // start stamps of every record, in transfer order
        for (const Burst& b : client.readBursts(milliseconds(500))) {
            for (const SeenFrame& f : FramesIn(b.bytes)) {
                const Batch batch = BatchOf(f);
                for (std::size_t i = 0; i < batch.count; ++i) {
                    // Records start at frame offset 16, 8 bytes after the batch header begins,
                    // with a stride of 84 bytes; the first 8 bytes of each are its start stamp.
                    const auto at = f.bytes.begin() + 16 + static_cast<std::ptrdiff_t>(84 * i);
                    starts.emplace_back(at, at + 8);
                }
            }
        }
        return starts;
    };
    const auto all = stamps(0x19, {});
    ASSERT_EQ(all.size(), 12u);
    for (std::size_t i = 1; i < all.size(); ++i) {
        const auto key = [](const Bytes& s) {  // year, month, day, hour, minute, second
            // Byte 3, the weekday, is left out of the key; the year is little-endian.
            return std::tuple(s[0] | (s[1] << 8), s[2], s[4], s[5], s[6], s[7]);
        };
        // Strictly increasing start times show the history is sent oldest first.
        EXPECT_LT(key(all[i - 1]), key(all[i])) << "oldest record first";
    }
    const auto recent = stamps(0x2D, {3});
    ASSERT_EQ(recent.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        // The same record may straddle a minute boundary between the two transfers.
        EXPECT_EQ(Bytes(recent[i].begin(), recent[i].begin() + 5),
                  Bytes(all[9 + i].begin(), all[9 + i].begin() + 5));
    }
}

// What the module streams reads back whole through the records core: each used slot a
// complete record that ends after it starts, with cell voltages of a resting LFP cell, and
// every unused slot zeros.
TEST(RecordLogs, streamedRecordsDecodeWithTheRecordLayouts) {
    struct Case {
        const char* name;
        std::uint8_t code;
        bool historyLong;
    };
    for (const Case c : {Case{"history long", 0x19, true}, Case{"history short", 0x19, false},
                         Case{"auto-saved", 0x21, true}}) {
        SimOptions o = FastOptions();
        o.historyCount = 7;
        o.autoRecords = 7;
        o.historyLong = c.historyLong;
        VirtualModule module(o);
        ASSERT_TRUE(module.start());
        LineClient client(module.devicePath());
        client.sendCommand(0, c.code);
        const records::HistoryForm form =
            c.historyLong ? records::HistoryForm::Long : records::HistoryForm::Short;
        const std::size_t slot =
            c.code == 0x21 ? records::kAutoRecordSize : records::HistoryRecordSize(form);
        std::size_t records = 0;
        for (const Burst& b : client.readBursts(milliseconds(500))) {
            for (const SeenFrame& f : FramesIn(b.bytes)) {
                // The batch is the frame after its 8 header bytes and before its trailing checksum
                // byte.
                const std::span<const std::uint8_t> batch(f.bytes.data() + 8, f.bytes.size() - 9);
                ASSERT_EQ(batch.size(), records::BatchSize(slot)) << c.name;
                const auto header = records::DecodeBatchHeader(batch);
                ASSERT_TRUE(header.complete()) << c.name;
                for (std::size_t i = 0; i < records::kRecordsPerFrame; ++i) {
                    const std::size_t at = records::SlotOffset(i, slot);
                    // Slots past the batch's count must be all zero; 7 records give a full first
                    // frame and a second with 2 used and 3 zeroed slots.
                    if (i >= header.value.count) {
                        const auto used = batch.subspan(at, slot);
                        EXPECT_TRUE(std::all_of(used.begin(), used.end(),
                                                [](std::uint8_t v) { return v == 0; }))
                            << c.name << ", slot " << i;
                        continue;
                    }
                    ++records;
                    std::array<std::uint16_t, records::kRecordCellCount> cells{};
                    // Code 0x21 streams auto-saved records, which decode without a history form;
                    // both record kinds yield a cells array of the same type.
                    if (c.code == 0x21) {
                        const auto r = records::DecodeAutoRecord(batch, at);
                        ASSERT_TRUE(r.complete()) << c.name;
                        cells = r.value.cells;
                    } else {
                        const auto r = records::DecodeHistoryRecord(batch, form, at);
                        ASSERT_TRUE(r.complete()) << c.name;
                        const auto key = [](const protocol::ClockBlock& k) {
                            return std::tuple(k.year, k.month, k.day, k.hour, k.minute, k.second);
                        };
                        EXPECT_LT(key(r.value.start), key(r.value.end)) << c.name;
                        cells = r.value.cells;
                    }
                    for (const std::uint16_t mv : cells) {
                        // Every cell of every record must lie between 3250 and 3309 mV inclusive.
                        EXPECT_GE(mv, 3250) << c.name;
                        EXPECT_LT(mv, 3310) << c.name;
                    }
                }
            }
        }
        EXPECT_EQ(records, 7u) << c.name;
    }
}

TEST(RecordLogs, erasingEmptiesEachLogOnItsOwn) {
    SimOptions o = FastOptions();
    o.historyCount = 4;
    o.autoRecords = 4;
    VirtualModule module(o);
    ASSERT_TRUE(module.start());
    LineClient client(module.devicePath());
    const auto firstBatch = [&client](std::uint8_t code) {
        client.sendCommand(0, code);
        const auto frames = FramesIn(client.readBurst().bytes);
        return frames.empty() ? Batch{} : BatchOf(frames[0]);
    };
    // Erases the history log; the answer, code 0x9A, has L 5, which is a status byte and no
    // payload.
    client.sendCommand(0, 0x1A);
    auto ack = FramesIn(client.readBurst().bytes);
    ASSERT_EQ(ack.size(), 1u);
    EXPECT_EQ(ack[0].code, 0x9A);
    EXPECT_EQ(ack[0].length, 5);
    EXPECT_EQ(firstBatch(0x19), (Batch{0, 0, 0}));
    // The auto-saved log keeps its 4 records after the history is erased.
    EXPECT_EQ(firstBatch(0x21), (Batch{4, 4, 4}));

    client.sendCommand(0, 0x22);
    ack = FramesIn(client.readBurst().bytes);
    ASSERT_EQ(ack.size(), 1u);
    EXPECT_EQ(ack[0].code, 0xA2);
    EXPECT_EQ(ack[0].length, 5);
    EXPECT_EQ(firstBatch(0x21), (Batch{0, 0, 0}));
}

}  // namespace
}  // namespace qor::sim::test
