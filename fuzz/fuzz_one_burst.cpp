/*
 * Drives one fuzz input through a ProtocolSession and checks its rules on the way. The first byte
 * sets the session state, and the rest is fed either to FrameScanner at once or to ReceiveData in
 * 2048-byte pieces. Sinks and the 128 handlers for codes 0x80 to 0xFF are all set before any byte
 * is fed, so every result line, login and dispatched frame is seen. Each handler also runs every
 * field decoder on its frame. BurstReport counts what happened, and a broken rule prints to stderr
 * and aborts.
 */
#include "fuzz_one_burst.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli/field_decoders.h"
#include "protocol/codes.h"
#include "protocol/session.h"

namespace qor::fuzz {
namespace {

// The ReceiveData loop cuts the input at multiples of this size, so a frame crossing such an
// offset reaches the session in two calls; for example, n = 5000 gives calls of 2048, 2048 and 904
// bytes.
constexpr std::size_t kBurst = 2048;  // the serial layer's longest burst

// Aborting instead of returning lets libFuzzer record the input as a crash, with the broken rule
// on stderr.
void Require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "fuzz contract broken: %s\n", what);
    std::abort();
}

// Maps mode bits 3-4 (0 to 3) to the LastCommandCode the session starts with; choice 0 gives 0.
std::uint8_t LastCodeFor(unsigned choice, const std::uint8_t* bytes, std::size_t size) {
    switch (choice) {
        case 1:
            return protocol::code::kTelemetry;
        // The search starts at index 5 so bytes[i - 1] always lies inside the input; with fewer
        // than 7 bytes no marker pair fits and kLogin is returned.
        case 2: {
            // The request that the first marker's frame would answer.
            for (std::size_t i = 5; i + 1 < size; ++i) {
                if (bytes[i] == protocol::kMarkerHigh && bytes[i + 1] == protocol::kMarkerLow) {
                    return protocol::code::RequestOf(bytes[i - 1]);
                }
            }
            return protocol::code::kLogin;
        }
        case 3:
            return protocol::code::kMessageInDispatch;
        default:
            return 0x00;
    }
}

// Every decoder of the tool, including the rows `decode` does not print yet.
const cli::FieldDecoderRegistry& FuzzDecoders() {
    // Built once, on the first call, and shared by every later input, so the registrations are not
    // repeated per run.
    static const cli::FieldDecoderRegistry registry = [] {
        cli::FieldDecoderRegistry r = cli::ToolDecoders();
        cli::RegisterBmsDecoders(r);
        cli::RegisterRecordDecoders(r);
        cli::RegisterSerialNumberDecoders(r);
        return r;
    }();
    return registry;
}

// True when every byte of RxFrame after frame.size is zero; the size check in the handler aborts
// first when frame.size is larger than kRxFrameSize, so the length here cannot wrap.
bool ZeroPast(const protocol::Frame& frame) {
    static const std::array<std::uint8_t, protocol::kRxFrameSize> kZeros{};
    return std::memcmp(frame.bytes.data() + frame.size, kZeros.data(),
                       protocol::kRxFrameSize - frame.size) == 0;
}

}  // namespace

// An empty input has no mode byte and returns an all-zero report without building a session.
BurstReport RunOneBurst(const std::uint8_t* data, std::size_t size) {
    BurstReport report;
    if (size == 0) return report;
    const std::uint8_t mode = data[0];
    const std::uint8_t* bytes = data + 1;
    const std::size_t n = size - 1;

    protocol::ProtocolSession session;
    auto& state = session.state;
    state.LoggedIn = (mode & 0x01) != 0;
    static constexpr std::uint8_t kAddresses[] = {0, 0, 5, 63};
    // Bits 1-2 index the table, so values 0 and 1 both select address 0; for example, mode 0x06
    // gives index 3, which is address 63.
    state.SelectedAddress = kAddresses[(mode >> 1) & 0x03];
    state.LastCommandCode = LastCodeFor((mode >> 3) & 0x03, bytes, n);
    state.VoltageSampleRequested = (mode & 0x20) != 0;
    state.CurrentSampleRequested = (mode & 0x40) != 0;
    state.PortOpen = true;

    // Captures report and state by reference; both outlive the session's use of the sink within
    // this call.
    session.setResultSink([&](const protocol::ResultLine& line) {
        ++report.resultLines;
        Require(!line.text.empty(), "result text is empty");
        Require(line.text.front() != '\0' && line.name.size() < 256, "result line malformed");
        Require(line.success == (line.resultCode == 0), "success flag differs from result");
    });
    // The login sink requires the byte at RxFrame[0] to be zero when a login is reported.
    session.setLoginSink([&](bool) { Require(state.RxFrame[0] == 0, "login from address != 0"); });
    // Written bytes are dropped, so requests the session sends during the run go nowhere.
    session.setWriter([](std::span<const std::uint8_t>) {});

    // One pointer per handler keeps the 128 std::function objects free of heap blocks.
    struct Context {
        BurstReport& report;
        protocol::ProtocolState& state;
        std::vector<cli::DecodedField> fields;
    } context{report, state, {}};
    // 0x80 to 0xFF is 128 codes, each with its own handler sharing the one Context.
    for (int code = 0x80; code <= 0xFF; ++code) {
        session.registerHandler(
            static_cast<std::uint8_t>(code), [ctx = &context](const protocol::Frame& frame) {
                ++ctx->report.dispatched;
                Require(frame.size >= 8 && frame.size <= protocol::kRxFrameSize,
                        "dispatched frame size out of range");
                Require(ZeroPast(frame), "RxFrame not zero past the frame");
                // A module message (kModuleMessage) is expected to run with kMessageInDispatch as
                // LastCommandCode; every other frame with its own code.
                const std::uint8_t expected = frame.code() == protocol::code::kModuleMessage
                                                  ? protocol::code::kMessageInDispatch
                                                  : frame.code();
                Require(ctx->state.LastCommandCode == expected, "LastCommandCode during dispatch");
                // The vector is reused across frames, so only the first decodes allocate.
                ctx->fields.clear();
                if (FuzzDecoders().decode(frame, ctx->fields)) ++ctx->report.decoded;
            });
    }

    // Bit 7 hands the whole rest to FrameScanner, so chunks longer than kRxFrameSize are tried,
    // which ReceiveData's 2048-byte pieces never are.
    if (mode & 0x80) {
        const std::uint8_t found = session.FrameScanner(bytes, n);
        if (n > protocol::kRxFrameSize) {
            Require(found == 255, "a chunk over 5000 bytes was scanned");
        } else {
            Require(found <= 200, "frame count above 200");
        }
    } else {
        for (std::size_t offset = 0; offset < n; offset += kBurst) {
            session.ReceiveData(bytes + offset, std::min(kBurst, n - offset));
        }
    }
    // Once any frame has been dispatched, the session must have cleared LastCommandCode by the end
    // of the input.
    Require(report.dispatched == 0 || state.LastCommandCode == 0,
            "LastCommandCode not reset after dispatch");
    return report;
}

// The fuzzer needs no counts, so the report is dropped.
void FuzzOneBurst(const std::uint8_t* data, std::size_t size) {
    RunOneBurst(data, size);
}

}  // namespace qor::fuzz
