/*
 * Drives a VirtualModule through its pseudo-terminal with a LineClient and checks how each
 * injectable Fault distorts the module's answers. The fixture starts a module at kAddress, and
 * request() sends one command and gathers every burst that follows into a Seen. The parameterized
 * test pairs each fault with a request that exposes it and a check function, then asserts that the
 * next answer to the same request is clean again. The remaining tests cover injection counts, a
 * fault inside a stream, clearing, faults fixed in SimOptions, unsolicited module messages and the
 * fault-name parser.
 */
#include <gtest/gtest.h>

#include <memory>

#include "line_client.h"
#include "protocol/session.h"
#include "sim/virtual_module.h"

namespace qor::sim::test {
namespace {

constexpr std::uint8_t kAddress = 3;

// What the host sees on the line after one request while a fault is pending.
struct Seen {
    std::vector<Burst> bursts;
    Bytes all;
};

class FaultOnLine : public ::testing::Test {
  protected:
    void SetUp() override {
        SimOptions o = FastOptions();
        o.address = kAddress;
        startWith(o);
    }

    // Drops the client before replacing the module, so no descriptor is left open on the old
    // module's terminal; a failed ASSERT here returns only from this helper, not from the test.
    void startWith(const SimOptions& o) {
        client.reset();
        module = std::make_unique<VirtualModule>(o);
        std::string error;
        ASSERT_TRUE(module->start(&error)) << error;
        client = std::make_unique<LineClient>(module->devicePath());
        ASSERT_TRUE(client->isOpen());
    }

    // readBursts waits up to 400 ms for each burst's first byte and stops at the first wait that
    // yields nothing, so a split or streamed answer still lands in one Seen; all joins the bursts
    // in arrival order.
    Seen request(std::uint8_t code) {
        client->sendCommand(kAddress, code);
        Seen s;
        s.bursts = client->readBursts(milliseconds(400));
        for (const Burst& b : s.bursts) s.all.insert(s.all.end(), b.bytes.begin(), b.bytes.end());
        return s;
    }

    std::unique_ptr<VirtualModule> module;
    std::unique_ptr<LineClient> client;
};

struct FaultCase {
    Fault fault;
    std::uint8_t code;  // request that shows the fault
    void (*check)(const Seen&);
};

// Lets googletest print a case by its fault name in failure messages.
void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << FaultName(c.fault);
}

void GarbageComesBeforeAnIntactFrame(const Seen& s) {
    ASSERT_EQ(s.bursts.size(), 1u);
    const auto frames = FramesIn(s.all);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_GT(frames[0].offset, 0u);
    EXPECT_TRUE(frames[0].checksumOk);
    // The host's scanner skips the noise and still takes the frame.
    protocol::ProtocolSession session;
    session.state.SelectedAddress = kAddress;
    session.state.LastCommandCode = 0x03;
    std::vector<std::uint8_t> results;
    session.setResultSink(
        [&results](const protocol::ResultLine& r) { results.push_back(r.resultCode); });
    EXPECT_EQ(session.FrameScanner(s.all.data(), s.all.size()), 1);
    EXPECT_EQ(results, std::vector<std::uint8_t>{0});
}

void SplitFrameArrivesAsTwoBursts(const Seen& s) {
    ASSERT_EQ(s.bursts.size(), 2u);
    EXPECT_TRUE(FramesIn(s.bursts[0].bytes).empty());
    EXPECT_TRUE(FramesIn(s.bursts[1].bytes).empty());
    // The gap between the halves exceeds the client's 100 ms silence, which is why readBurst ends
    // the first burst there.
    EXPECT_GT(s.bursts[1].first - s.bursts[0].last, milliseconds(100));
    const auto whole = FramesIn(s.all);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_TRUE(whole[0].checksumOk);
}

void StreamFramesComeInOneBurst(const Seen& s) {
    ASSERT_EQ(s.bursts.size(), 1u);
    // Normally each frame of a stream is its own burst; under this fault all three frames arrive
    // together.
    EXPECT_EQ(FramesIn(s.bursts[0].bytes).size(), 3u) << "12 records in frames of five";
}

void ChecksumIsWrong(const Seen& s) {
    const auto frames = FramesIn(s.all);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_FALSE(frames[0].checksumOk);
    EXPECT_EQ(frames[0].address, kAddress);
}

void AddressIsAnother(const Seen& s) {
    const auto frames = FramesIn(s.all);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_NE(frames[0].address, kAddress);
    EXPECT_TRUE(frames[0].checksumOk);
}

void StatusIsOperationError(const Seen& s) {
    const auto frames = FramesIn(s.all);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].status, 7);
    EXPECT_TRUE(frames[0].checksumOk);
    EXPECT_EQ(frames[0].length, 101);
}

void NothingArrives(const Seen& s) {
    EXPECT_TRUE(s.all.empty());
}

class EachFault : public FaultOnLine, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(EachFault, showsOnTheNextAnswerOnlyThenTheLineIsClean) {
    const FaultCase& c = GetParam();
    // Injected without a count, the fault must spend itself on one answer, since the second
    // request below is expected clean.
    module->injectFault(c.fault);
    {
        SCOPED_TRACE(std::string(FaultName(c.fault)));
        c.check(request(c.code));
    }
    // For Stream the clean answer has three frames and must come as three bursts again, hence
    // comparing the burst count to the frame count.
    const Seen clean = request(c.code);
    const auto frames = FramesIn(clean.all);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames[0].offset, 0u);
    EXPECT_EQ(frames[0].address, kAddress);
    EXPECT_EQ(frames[0].status, 0);
    EXPECT_TRUE(frames[0].checksumOk);
    EXPECT_EQ(clean.bursts.size(), frames.size()) << "one frame per burst again";
}

INSTANTIATE_TEST_SUITE_P(
    Faults, EachFault,
    ::testing::Values(FaultCase{Fault::Garbage, 0x03, GarbageComesBeforeAnIntactFrame},
                      FaultCase{Fault::Split, 0x03, SplitFrameArrivesAsTwoBursts},
                      FaultCase{Fault::Stream, 0x19, StreamFramesComeInOneBurst},
                      FaultCase{Fault::BadChecksum, 0x03, ChecksumIsWrong},
                      FaultCase{Fault::WrongAddress, 0x03, AddressIsAnother},
                      FaultCase{Fault::Status, 0x03, StatusIsOperationError},
                      FaultCase{Fault::Silence, 0x03, NothingArrives}),
    [](const auto& tpi) {
        std::string name(FaultName(tpi.param.fault));
        std::erase(name, '-');
        return name;
    });

TEST_F(FaultOnLine, injectedCountIsUsedUpAnswerByAnswer) {
    // A count of 2 is used up one answer at a time: two status-7 answers, then status 0.
    module->injectFault(Fault::Status, 2);
    EXPECT_EQ(FramesIn(request(0x03).all).at(0).status, 7);
    EXPECT_EQ(FramesIn(request(0x03).all).at(0).status, 7);
    EXPECT_EQ(FramesIn(request(0x03).all).at(0).status, 0);
}

TEST_F(FaultOnLine, faultOnAStreamHitsOneFrameOfIt) {
    module->injectFault(Fault::BadChecksum);
    // One injection on a streamed answer corrupts only its first frame; the other two keep good
    // checksums.
    const Seen s = request(0x19);
    const auto frames = FramesIn(s.all);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_FALSE(frames[0].checksumOk);
    EXPECT_TRUE(frames[1].checksumOk);
    EXPECT_TRUE(frames[2].checksumOk);
}

TEST_F(FaultOnLine, clearedInjectionsDoNotFire) {
    module->injectFault(Fault::Silence, 5);
    // clearFaults discards the pending count of five, so the next request is answered.
    module->clearFaults();
    EXPECT_FALSE(request(0x03).all.empty());
}

TEST_F(FaultOnLine, faultFromTheOptionsHitsEveryAnswer) {
    SimOptions o = FastOptions();
    o.address = kAddress;
    // Faults given in SimOptions are not a counted injection: both apply to every answer and
    // survive clearFaults, which drops only injected ones.
    o.faults = {Fault::WrongAddress, Fault::Garbage};
    startWith(o);
    for (int i = 0; i < 3; ++i) {
        const auto frames = FramesIn(request(0x03).all);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_NE(frames[0].address, kAddress);
        EXPECT_GT(frames[0].offset, 0u);
    }
    module->clearFaults();
    EXPECT_NE(FramesIn(request(0x03).all).at(0).address, kAddress) << "options stay in force";
}

TEST_F(FaultOnLine, moduleMessagesCarryNoFault) {
    module->injectFault(Fault::BadChecksum);
    // A module message is sent unasked, so it is read with readBurst rather than request(); the
    // pending injection passes it by and waits for the next answer to a request.
    module->sendModuleMessage(std::string("abc\0", 4));
    const auto frames = FramesIn(client->readBurst().bytes);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].code, 0x94);
    EXPECT_TRUE(frames[0].checksumOk);
    EXPECT_FALSE(FramesIn(request(0x03).all).at(0).checksumOk) << "the injection is still pending";
}

TEST(FaultNames, roundTripAndRejectUnknownNames) {
    // Walks every enumerator from 0 to kFaultCount - 1, so the enum values must stay contiguous
    // from zero.
    for (std::size_t i = 0; i < kFaultCount; ++i) {
        const auto f = static_cast<Fault>(i);
        EXPECT_EQ(ParseFaultName(FaultName(f)), f);
    }
    EXPECT_EQ(ParseFaultName("bad-checksum"), Fault::BadChecksum);
    // Partial and empty names give no Fault rather than a nearest match.
    EXPECT_FALSE(ParseFaultName("checksum").has_value());
    EXPECT_FALSE(ParseFaultName("").has_value());
}

}  // namespace
}  // namespace qor::sim::test
