/*
 * Tests the session's receive path. ReceiveData keeps each event in RxChunk and has its frames
 * handled. FrameScanner finds frames by the 0x55 0xAA marker five bytes into a frame, checks
 * length and checksum, then reports and dispatches them through the RecordingSession sinks. The
 * cases cover garbage between frames, markers too early, frames split over events, lying lengths,
 * stale bytes, size and count limits, echoes, tiny frames, failures and module messages. A
 * byte-by-byte reference search is compared with the scanner over random chunks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "protocol_fixture.h"

namespace qor::protocol {
namespace {

using testing::Bytes;
using testing::Concat;
using testing::MakeResponse;
using testing::RecordingSession;

const Bytes kGarbage{0x13, 0x55, 0x00, 0xAA, 0x55, 0x55, 0x01};  // stray marker halves

// 96 extra bytes give a 97-byte payload, L = 101 and a 105-byte frame; an Ack has L = 5 and is 9
// bytes long.
Bytes Telemetry(std::uint8_t address = 0) {
    return MakeResponse(address, 0x83, 96);
}
Bytes Ack(std::uint8_t code, std::uint8_t address = 0, std::uint8_t status = 0) {
    return MakeResponse(address, code, 0, status);
}

// True when every byte from `from` to the end is zero; `from` must not exceed the span size.
bool ZeroFrom(std::span<const std::uint8_t> bytes, std::size_t from) {
    return std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(),
                       [](std::uint8_t b) { return b == 0; });
}

TEST(FrameScanner, framesBackToBackWithGarbageAroundThemAreHandledInOrder) {
    RecordingSession r;
    r.session.state.LoggedIn = true;
    r.session.state.LastCommandCode = 0x03;
    const Bytes chunk = Concat({kGarbage, Telemetry(), Ack(0xA4), kGarbage, kGarbage});
    // The stray marker halves in kGarbage never form a frame with a matching length and checksum,
    // so only the two real frames count.
    EXPECT_EQ(r.session.FrameScanner(chunk.data(), chunk.size()), 2);

    ASSERT_EQ(r.results.size(), 2u);
    EXPECT_EQ(r.results[0].name, "查询SBS数据");
    EXPECT_EQ(r.results[0].text, "成功！");
    EXPECT_TRUE(r.results[0].success);
    EXPECT_EQ(r.results[1].name, "关闭蜂鸣器");
    ASSERT_EQ(r.dispatched.size(), 2u);
    EXPECT_EQ(r.dispatched[0].effectiveCode, 0x83);
    EXPECT_EQ(r.dispatched[0].size, 105u);
    EXPECT_EQ(r.dispatched[1].effectiveCode, 0xA4);
    EXPECT_EQ(r.dispatched[1].size, 9u);
}

TEST(FrameScanner, aMarkerInTheFirstFiveBytesNeverStartsAFrame) {
    const Bytes telemetry = Telemetry();
    struct Case {
        const char* what;
        Bytes chunk;
        std::uint8_t found;
    };
    // A frame's marker must sit at bytes 5 and 6, so a marker at offset 0 or 4, or a frame
    // stripped of its first byte, cannot start one; the telemetry after the leading pair is found
    // at offset 2.
    const Case cases[] = {
        {"marker at offset 0", Concat({{0x55, 0xAA}, telemetry}), 1},
        {"marker at offset 4", Concat({{0x01, 0x02, 0x03, 0x04, 0x55, 0xAA}}), 0},
        {"frame missing its address byte", Bytes(telemetry.begin() + 1, telemetry.end()), 0},
        {"frame at offset 0", telemetry, 1},
    };
    for (const Case& c : cases) {
        RecordingSession r;
        EXPECT_EQ(r.session.FrameScanner(c.chunk.data(), c.chunk.size()), c.found) << c.what;
        EXPECT_EQ(r.results.size(), c.found) << c.what;
    }
}

TEST(FrameScanner, aFrameSplitOverTwoBurstsIsLostAndTheNextWholeFrameIsFound) {
    RecordingSession r;
    r.session.state.LoggedIn = true;
    const Bytes first = Telemetry();
    const Bytes second = MakeResponse(0, 0x95, 140);
    r.receive(Bytes(first.begin(), first.begin() + 60));
    // Each receive is scanned on its own: the 45-byte tail of the first frame has no marker of its
    // own and is passed over.
    r.receive(Concat({Bytes(first.begin() + 60, first.end()), second}));

    ASSERT_EQ(r.results.size(), 1u);
    EXPECT_EQ(r.results[0].responseCode, 0x95);
    ASSERT_EQ(r.dispatched.size(), 1u);
    EXPECT_EQ(r.dispatched[0].effectiveCode, 0x95);
}

TEST(FrameScanner, aLengthClaimingMoreThanRemainsIsSkippedLikeABadChecksum) {
    RecordingSession r;
    // A header claiming 1000 bytes right before a real frame; nothing past the chunk is read.
    const Bytes liar{0x00, 0x03, 0xE8, 0x01, 0x83, 0x55, 0xAA, 0x00};
    // L = 0x03E8 = 1000 would need 1004 bytes from offset 0, but the chunk holds 17, so the
    // candidate is dropped and the search goes on to the Ack.
    const Bytes chunk = Concat({liar, Ack(0x81)});
    EXPECT_EQ(r.session.FrameScanner(chunk.data(), chunk.size()), 1);
    ASSERT_EQ(r.dispatched.size(), 1u);
    EXPECT_EQ(r.dispatched[0].effectiveCode, 0x81);

    // The whole frame lies in memory, but the chunk ends before it does.
    const Bytes telemetry = Telemetry();
    RecordingSession cut;
    // Only size - 1 bytes are passed, so the checksum byte counts as outside even though it is in
    // memory.
    EXPECT_EQ(cut.session.FrameScanner(telemetry.data(), telemetry.size() - 1), 0);
    EXPECT_TRUE(cut.results.empty());
}

TEST(FrameScanner, staleBytesOfALongerEventNeverCompleteAShorterOne) {
    RecordingSession r;
    const Bytes telemetry = Telemetry();
    r.receive(telemetry);
    ASSERT_EQ(r.dispatched.size(), 1u);
    // The second event lacks the checksum byte. The first event's copy of that byte must not
    // complete the frame, because RxChunk is zeroed past each event.
    r.receive(Bytes(telemetry.begin(), telemetry.end() - 1));
    EXPECT_EQ(r.dispatched.size(), 1u);
    EXPECT_EQ(r.results.size(), 1u);
}

TEST(FrameScanner, aChunkOverFiveThousandBytesGives255WithoutLooking) {
    RecordingSession r;
    Bytes chunk = Concat({Ack(0x81)});
    // 5001 bytes is one over the limit: nothing is searched, 255 comes back, and the 0x81
    // acknowledgement does not log in.
    chunk.resize(5001, 0x00);
    EXPECT_EQ(r.session.FrameScanner(chunk.data(), chunk.size()), 255);
    EXPECT_TRUE(r.results.empty());
    EXPECT_FALSE(r.session.state.LoggedIn);

    chunk.resize(5000);
    // At exactly 5000 bytes the chunk is searched and the 0x81 acknowledgement sets LoggedIn.
    EXPECT_EQ(r.session.FrameScanner(chunk.data(), chunk.size()), 1);
    EXPECT_TRUE(r.session.state.LoggedIn);
}

TEST(FrameScanner, frameCountIsHeldAt200) {
    RecordingSession r;
    Bytes chunk;
    // 250 nine-byte acknowledgements make 2250 bytes, inside the 5000 limit, so only the returned
    // count stops at 200.
    for (int i = 0; i < 250; ++i) chunk = Concat({chunk, Ack(0x8A, 0, 0x07)});
    ASSERT_LE(chunk.size(), 5000u);
    EXPECT_EQ(r.session.FrameScanner(chunk.data(), chunk.size()), 200);
    EXPECT_EQ(r.results.size(), 250u);  // every frame is still handled
}

TEST(FrameScanner, theHostsOwnRequestEchoedBackIsReportedNotDispatched) {
    const Bytes echo{0x00, 0x00, 0x04, 0x01, 0x03, 0x55, 0xAA, 0x07};
    struct Case {
        std::uint8_t lastCode;
        std::uint8_t result;
    };
    // The checksum 0x07 is read as the status byte, outstanding request or not.
    for (const Case c : {Case{0x03, 7}, Case{0x00, 7}}) {
        RecordingSession r;
        r.session.state.LoggedIn = true;
        r.session.state.LastCommandCode = c.lastCode;
        EXPECT_EQ(r.session.FrameScanner(echo.data(), echo.size()), 1);
        ASSERT_EQ(r.results.size(), 1u);
        EXPECT_EQ(r.results[0].resultCode, c.result);
        EXPECT_EQ(r.results[0].text, "失败！操作错误");
        EXPECT_EQ(r.results[0].name, "");
        EXPECT_TRUE(r.dispatched.empty());
        EXPECT_EQ(r.session.state.LastCommandCode, c.lastCode);
    }
}

TEST(FrameScanner, aCandidateShorterThanEightBytesIsRefusedEvenWithNothingOutstanding) {
    // L = 0: the checksum of bytes 1..2 (zero) sits in byte 3; the frame is 4 bytes long.
    const Bytes tiny{0x00, 0x00, 0x00, 0x00, 0x81, 0x55, 0xAA, 0x00, 0x00};
    RecordingSession r;
    // The tiny candidate is counted as found but refused with result code 1; it is never
    // dispatched and does not log in.
    EXPECT_EQ(r.session.FrameScanner(tiny.data(), tiny.size()), 1);
    ASSERT_EQ(r.results.size(), 1u);
    EXPECT_EQ(r.results[0].resultCode, 1);
    EXPECT_TRUE(r.dispatched.empty());
    EXPECT_FALSE(r.session.state.LoggedIn);
}

TEST(FrameScanner, failedFramesAreReportedAndLeaveTheStateAlone) {
    RecordingSession r;
    r.session.state.LoggedIn = true;
    r.session.state.LastCommandCode = 0x06;
    // Telemetry from address 4 fails with result code 9; the 0x86 response carries status 7, which
    // becomes its result code.
    const Bytes chunk = Concat({Telemetry(4), MakeResponse(0, 0x86, 80, 0x07)});
    EXPECT_EQ(r.session.FrameScanner(chunk.data(), chunk.size()), 2);
    ASSERT_EQ(r.results.size(), 2u);
    EXPECT_EQ(r.results[0].resultCode, 9);
    EXPECT_EQ(r.results[0].text, "失败！地址错误");
    EXPECT_FALSE(r.results[0].success);
    EXPECT_EQ(r.results[1].resultCode, 7);
    EXPECT_EQ(r.results[1].name, "查询版本");
    EXPECT_TRUE(r.dispatched.empty());
    EXPECT_EQ(r.session.state.LastCommandCode, 0x06);
}

TEST(FrameScanner, moduleMessagesAreNeverReportedButDispatchedWhenValid) {
    struct Case {
        std::uint8_t address;
        std::uint8_t lastCode;
        bool dispatched;
    };
    // Here only the address decides dispatch: a 0x94 message from address 0 is dispatched whether
    // or not a request is outstanding.
    const Case cases[] = {{0, 0x00, true}, {0, 0x03, true}, {6, 0x00, false}, {6, 0x03, false}};
    for (const Case& c : cases) {
        RecordingSession r;
        r.session.state.LastCommandCode = c.lastCode;
        const Bytes message = MakeResponse(c.address, 0x94, 30, 0, 'A');
        EXPECT_EQ(r.session.FrameScanner(message.data(), message.size()), 1);
        EXPECT_TRUE(r.results.empty());
        // From address 6 nothing is routed; with a request outstanding it fails validation.
        ASSERT_EQ(r.dispatched.size(), c.dispatched ? 1u : 0u);
        if (c.dispatched) {
            // The handler sees LastCommandCode 0x14, whatever it was before the frame.
            EXPECT_EQ(r.dispatched[0].lastCommandCode, 0x14);
        }
    }
}

TEST(FrameScanner, rxFrameHoldsTheFrameFollowedByZeros) {
    RecordingSession r;
    r.session.state.LoggedIn = true;
    // 388 extra bytes give a 397-byte frame, far longer than the 9-byte Ack that follows, so the
    // zeros after the Ack show the old frame was cleared.
    const Bytes records = MakeResponse(0, 0xA1, 388, 0, 0xEE);
    const Bytes ack = Ack(0x8A);
    r.receive(records);
    EXPECT_EQ(r.session.state.RxFrameSize, records.size());
    EXPECT_TRUE(std::equal(records.begin(), records.end(), r.session.state.RxFrame.begin()));
    EXPECT_TRUE(ZeroFrom(r.session.state.RxFrame, records.size()));

    r.receive(ack);
    EXPECT_EQ(r.session.state.RxFrameSize, ack.size());
    EXPECT_TRUE(std::equal(ack.begin(), ack.end(), r.session.state.RxFrame.begin()));
    EXPECT_TRUE(ZeroFrom(r.session.state.RxFrame, ack.size()));

    // Also when the long frame was put there by someone else.
    std::fill_n(r.session.state.RxFrame.begin(), 4000, 0x77);
    r.session.state.RxFrameSize = 4000;
    r.receive(ack);
    EXPECT_TRUE(ZeroFrom(r.session.state.RxFrame, ack.size()));
}

// The search as first written: one byte at a time, the candidate test inline.
std::vector<std::pair<std::size_t, std::size_t>> ByteByByteFrames(const Bytes& data) {
    std::vector<std::pair<std::size_t, std::size_t>> frames;
    std::size_t pos = 0;
    while (pos < data.size()) {
        // The marker is at pos and the frame starts five bytes earlier. L is read big-endian from
        // start + 1, the frame is L + 4 bytes, and its last byte must hold the checksum of bytes
        // start + 1 to start + L + 2. No minimum size applies.
        if (pos >= 5 && pos + 1 < data.size() && data[pos] == 0x55 && data[pos + 1] == 0xAA) {
            const std::size_t start = pos - 5;
            const std::size_t length = (std::size_t{data[start + 1]} << 8) | data[start + 2];
            if (start + length + 4 <= data.size() &&
                FrameChecksum(&data[start + 1], length + 2) == data[start + length + 3]) {
                frames.emplace_back(start, length + 4);
                // pos moves from the marker by the frame size and lands five bytes past the
                // frame's end, the first place a following frame's marker can be: an Ack at 0
                // sends pos from 5 to 14.
                pos += length + 4;
                continue;
            }
        }
        ++pos;
    }
    return frames;
}

// Chunks of frames, cut frames, stray markers, tiny candidates and noise.
Bytes RandomChunk(std::mt19937& rng) {
    static constexpr std::uint8_t kCodes[] = {0x81, 0x83, 0x87, 0x8A, 0x95, 0x99, 0xA6};
    Bytes chunk;
    // The pieces are whole responses from addresses 0 to 2 with status 1 one time in four (cases 0
    // and 1), a cut telemetry prefix (2), a bare marker (3), a tiny candidate (4), and up to 23
    // noise bytes (default).
    const int pieces = 1 + static_cast<int>(rng() % 12);
    for (int i = 0; i < pieces; ++i) {
        switch (rng() % 6) {
            case 0:
            case 1: {
                const Bytes frame = MakeResponse(static_cast<std::uint8_t>(rng() % 3),
                                                 kCodes[rng() % std::size(kCodes)], rng() % 120,
                                                 static_cast<std::uint8_t>(rng() % 4 == 0));
                chunk.insert(chunk.end(), frame.begin(), frame.end());
                break;
            }
            case 2: {
                const Bytes frame = MakeResponse(0, 0x83, 96);
                chunk.insert(chunk.end(), frame.begin(), frame.begin() + rng() % frame.size());
                break;
            }
            case 3:
                chunk.insert(chunk.end(), {0x55, 0xAA});
                break;
            case 4: {
                const std::uint8_t length = static_cast<std::uint8_t>(rng() % 4);
                // Byte 3 equals L, which is the sum of length bytes 0 and L, so the checksum holds
                // and the candidate is 4 to 7 bytes long.
                chunk.insert(chunk.end(), {0x00, 0x00, length, length, 0x83, 0x55, 0xAA});
                break;
            }
            default:
                for (std::uint32_t n = rng() % 24; n > 0; --n) {
                    chunk.push_back(static_cast<std::uint8_t>(rng()));
                }
        }
    }
    return chunk;
}

TEST(FrameScanner, findsTheSameFramesAsAByteByByteSearch) {
    std::mt19937 rng(2024);
    std::size_t total = 0, tiny = 0;
    for (int round = 0; round < 400; ++round) {
        const Bytes chunk = RandomChunk(rng);
        RecordingSession r;
        std::vector<Bytes> seen;
        // Records RxFrame, up to RxFrameSize, at each result so that the reported frames can be
        // compared with the reference.
        r.session.setResultSink([&](const ResultLine&) {
            const auto& frame = r.session.state.RxFrame;
            seen.emplace_back(frame.begin(), frame.begin() + r.session.state.RxFrameSize);
        });
        r.session.state.LoggedIn = true;
        const std::uint8_t found = r.session.FrameScanner(chunk.data(), chunk.size());

        std::vector<Bytes> expected;
        const auto frames = ByteByByteFrames(chunk);
        for (const auto& [start, size] : frames) {
            ++total;
            tiny += size < 8;
            // Module messages, with code 0x94 at byte 4, are not reported; a 4-byte frame has no
            // byte 4, so the size check keeps it from being taken for one.
            const bool message = size > 4 && chunk[start + 4] == 0x94;
            if (!message)
                expected.emplace_back(chunk.begin() + start, chunk.begin() + start + size);
        }
        ASSERT_EQ(found, std::min<std::size_t>(frames.size(), 200)) << "round " << round;
        ASSERT_EQ(seen, expected) << "round " << round;
    }
    // The chunks exercise the search: many frames, some of them shorter than 8 bytes.
    EXPECT_GT(total, 800u);
    EXPECT_GT(tiny, 20u);
}

TEST(ReceiveData, rxChunkHoldsTheEventsBytesFollowedByZeros) {
    RecordingSession r;
    r.receive(Bytes(2500, 0x33));
    EXPECT_TRUE(ZeroFrom(r.session.state.RxChunk, 2500));
    // The first event filled 2500 bytes; a 10-byte event must clear the rest, and an empty one
    // clears everything.
    r.receive(Bytes(10, 0x44));
    EXPECT_EQ(r.session.state.RxChunk[9], 0x44);
    EXPECT_TRUE(ZeroFrom(r.session.state.RxChunk, 10));
    r.receive({});
    EXPECT_TRUE(ZeroFrom(r.session.state.RxChunk, 0));
}

TEST(ReceiveData, keepsOnlyTheFirst3000BytesOfAnEvent) {
    RecordingSession r;
    Bytes early(100, 0xEE);
    Bytes late(3000, 0xEE);
    // The second Ack starts at byte 3109, past the first 3000 bytes kept, so only the first Ack is
    // handled.
    const Bytes burst = Concat({early, Ack(0x81), late, Ack(0x82)});
    r.receive(burst);
    ASSERT_EQ(r.dispatched.size(), 1u);
    EXPECT_EQ(r.dispatched[0].effectiveCode, 0x81);
    EXPECT_TRUE(r.session.state.LoggedIn);
}

TEST(ReceiveData, takesTheEventLengthAsASixteenBitCount) {
    RecordingSession r;
    Bytes burst = Ack(0x81);
    const std::size_t frameSize = burst.size();
    burst.resize(0x10000 + frameSize, 0x00);
    // 0x10000 + 9 bytes counts as 9: the login acknowledgement alone.
    r.session.ReceiveData(burst.data(), burst.size());
    EXPECT_EQ(r.dispatched.size(), 1u);
    EXPECT_TRUE(ZeroFrom(r.session.state.RxChunk, frameSize));
}

TEST(ReceiveData, eventCountWrapsFrom200ToZero) {
    RecordingSession r;
    const Bytes noise{0x01, 0x02};
    for (int i = 1; i < 200; ++i) {
        r.receive(i % 2 ? noise : Bytes{});  // empty events count too
        ASSERT_EQ(r.session.state.ReceiveEventCount, i);
    }
    r.receive(noise);
    // The 200th event gives 0 rather than 200, and counting starts again from 1.
    EXPECT_EQ(r.session.state.ReceiveEventCount, 0);
    r.receive(noise);
    EXPECT_EQ(r.session.state.ReceiveEventCount, 1);
}

}  // namespace
}  // namespace qor::protocol
