/*
 * Feeds byte sequences to RequestReader and checks which requests it extracts. Frames are built
 * with protocol::BuildFrame; the parameterized cases cover noise, back-to-back and split frames,
 * bad checksums, a false header and a wrong board type. The named tests check the fields of a
 * found request, the bad-checksum counter and the timeout that drops an unfinished request.
 */
#include "sim/request_reader.h"

#include <gtest/gtest.h>

#include <vector>

#include "protocol/frame.h"

namespace qor::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = RequestReader::Clock;

Bytes Frame(std::uint8_t address, std::uint8_t code, const Bytes& payload = {}) {
    Bytes out(payload.size() + 8);
    out.resize(protocol::BuildFrame(out, address, code, payload));
    return out;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

struct ReaderCase {
    const char* name;
    std::vector<Bytes> reads;         // one feed() per element
    std::vector<std::uint8_t> codes;  // requests found, in order
};

void PrintTo(const ReaderCase& c, std::ostream* os) {
    *os << c.name;
}

class RequestReaderCases : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(RequestReaderCases, findsExactlyTheWellFormedRequests) {
    RequestReader reader;
    std::vector<Request> found;
    const Clock::time_point t0 = Clock::now();
    // All reads share one timestamp, so no partial request can time out between them.
    for (const Bytes& read : GetParam().reads) reader.feed(read.data(), read.size(), t0, found);
    std::vector<std::uint8_t> codes;
    for (const Request& r : found) codes.push_back(r.code);
    EXPECT_EQ(codes, GetParam().codes);
}

Bytes BadChecksum(Bytes frame) {
    // Incrementing the last byte, the checksum, leaves the rest of the frame intact.
    ++frame.back();
    return frame;
}

const Bytes kQuery = Frame(0, 0x03);
const Bytes kLogin = Frame(0, 0x01);

// splitOverThreeReads hands the reader 2, 4 and 2 bytes; falseHeaderHidesRealRequest expects 0x03,
// so after the bogus candidate fails the reader must resume inside it instead of skipping all of
// its bytes.
INSTANTIATE_TEST_SUITE_P(
    Shapes, RequestReaderCases,
    ::testing::Values(
        ReaderCase{"single", {kQuery}, {0x03}},
        ReaderCase{
            "garbageBefore", {Concat({Bytes{0x55, 0xAA, 0x00, 0x13, 0xFF}, kQuery})}, {0x03}},
        ReaderCase{"twoBackToBack", {Concat({kLogin, kQuery})}, {0x01, 0x03}},
        ReaderCase{"splitOverThreeReads",
                   {Bytes(kQuery.begin(), kQuery.begin() + 2),
                    Bytes(kQuery.begin() + 2, kQuery.begin() + 6),
                    Bytes(kQuery.begin() + 6, kQuery.end())},
                   {0x03}},
        ReaderCase{"wrongChecksumSkipped", {Concat({BadChecksum(kLogin), kQuery})}, {0x03}},
        // A noise byte run that looks like a header with a long L swallows the real request
        // for a while; the reader must still find it once the bogus candidate fails.
        ReaderCase{
            "falseHeaderHidesRealRequest",
            {Concat({Bytes{0x00, 0x00, 0x0C, 0x01, 0x20, 0x55, 0xAA}, kQuery, Bytes(8, 0x00)})},
            {0x03}},
        ReaderCase{"boardTypeOtherThanOneIsNoRequest",
                   {[] {
                       Bytes f = kQuery;
                       f[3] = 0x02;
                       // Recomputes the checksum over bytes 1 to 6 so the board type is the only
                       // flaw.
                       f[7] = protocol::FrameChecksum(f.data() + 1, 6);
                       return f;
                   }()},
                   {}},
        ReaderCase{"payloadKept", {Frame(0, 0x2D, {7})}, {0x2D}}),
    [](const auto& tpi) { return std::string(tpi.param.name); });

TEST(RequestReader, carriesAddressLengthAndPayload) {
    RequestReader reader;
    std::vector<Request> found;
    const Bytes f = Frame(9, 0x20, {0xDF, 0x07, 3, 1, 9, 14, 5, 30});
    reader.feed(f.data(), f.size(), Clock::now(), found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].address, 9);
    // L counts 4 fixed bytes plus the 8 payload bytes.
    EXPECT_EQ(found[0].length, 12);
    EXPECT_EQ(found[0].payload, (Bytes{0xDF, 0x07, 3, 1, 9, 14, 5, 30}));
    EXPECT_EQ(reader.pending(), 0u);
}

TEST(RequestReader, countsWrongChecksums) {
    RequestReader reader;
    std::vector<Request> found;
    const Bytes bad = BadChecksum(kQuery);
    reader.feed(bad.data(), bad.size(), Clock::now(), found);
    EXPECT_TRUE(found.empty());
    EXPECT_EQ(reader.badChecksums(), 1u);
}

TEST(RequestReader, unfinishedRequestIsDroppedAfterSilence) {
    RequestReader reader;
    std::vector<Request> found;
    const Clock::time_point t0 = Clock::now();
    // Five of the eight bytes form an unfinished request, which arms a deadline.
    reader.feed(kQuery.data(), 5, t0, found);
    ASSERT_TRUE(reader.deadline().has_value());
    reader.expire(t0 + RequestReader::kPartialTimeout / 2);
    EXPECT_EQ(reader.pending(), 5u);
    // Expiry needs the full kPartialTimeout since the feed; half of it keeps the 5 bytes.
    reader.expire(t0 + RequestReader::kPartialTimeout);
    EXPECT_EQ(reader.pending(), 0u);
    EXPECT_FALSE(reader.deadline().has_value());
    // The tail of the old request alone is no request; the next whole one is.
    const Bytes rest = Concat({Bytes(kQuery.begin() + 5, kQuery.end()), kLogin});
    // The 3 leftover bytes alone make no frame, so only the login that follows is found.
    reader.feed(rest.data(), rest.size(), t0 + std::chrono::seconds(1), found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].code, 0x01);
}

}  // namespace
}  // namespace qor::sim
