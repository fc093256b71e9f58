/*
 * Builds the seed inputs: each is a mode byte followed by frames made with protocol::BuildFrame,
 * whose payloads come from a fixed-start pseudo-random Filler. The same bytes therefore come out
 * on every run, which lets the corpus test compare them with the committed files. One Filler is
 * shared across all seeds in call order, so adding or moving a seed changes the payload bytes of
 * every seed after it. Hand-picked cases come first, then one seed for each accepted length of
 * each response code from 0x81 to 0xB5.
 */
#include <string>

#include "fuzz_one_burst.h"
#include "protocol/frame.h"
#include "protocol/tables.h"

namespace qor::fuzz {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Mode bytes (see fuzz_one_burst.h).
constexpr std::uint8_t kLoggedIn = 0x01;
// 0x04 puts 2 in bits 1-2, which selects address 5 from the table in RunOneBurst.
constexpr std::uint8_t kAddress5 = 0x04;
// 0x10 puts 2 in bits 3-4, the case that searches the input for the first marker.
constexpr std::uint8_t kAnswering = 0x10;  // LastCommandCode = request of the first frame
// 0x08 puts 1 in bits 3-4, which starts the session with kTelemetry as LastCommandCode.
constexpr std::uint8_t kQueryOutstanding = 0x08;
constexpr std::uint8_t kVoltageSampling = 0x20;
constexpr std::uint8_t kWholeChunk = 0x80;

// A linear congruential generator; each step returns bits 16 to 23 of the new 32-bit state, and
// unsigned wraparound keeps the arithmetic defined.
class Filler {
  public:
    std::uint8_t next() {
        state_ = state_ * 1103515245u + 12345u;
        return static_cast<std::uint8_t>(state_ >> 16);
    }
    Bytes bytes(std::size_t n) {
        Bytes out(n);
        for (auto& b : out) b = next();
        return out;
    }

  private:
    // A fixed starting state makes every call sequence give the same bytes.
    std::uint32_t state_ = 20240601u;
};

// The buffer is sized for the payload plus 8 bytes, then cut to the count BuildFrame returns.
Bytes Frame(std::uint8_t address, std::uint8_t code, const Bytes& payload) {
    Bytes out(payload.size() + 8);
    out.resize(protocol::BuildFrame(out, address, code, payload));
    return out;
}

// A response with length field L: status byte then L - 5 bytes.
Bytes Response(Filler& fill, std::uint8_t address, std::uint8_t code, std::uint16_t length,
               std::uint8_t status = 0) {
    // Length L takes L - 4 payload bytes, the first of which is overwritten with the status; for
    // example, L = 5 gives only the status byte, and L = 101 gives the status plus 96 filler
    // bytes.
    Bytes payload = fill.bytes(length - 4u);
    payload[0] = status;
    return Frame(address, code, payload);
}

// The mode byte first, then the parts back to back in the given order.
Bytes Input(std::uint8_t mode, std::initializer_list<Bytes> parts) {
    Bytes out{mode};
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Two lowercase hex digits of the low byte; for example, 0x9A gives "9a", as in the seed name
// response_9a_L40.
std::string Hex(unsigned value) {
    static const char* digits = "0123456789abcdef";
    return {digits[(value >> 4) & 0xF], digits[value & 0xF]};
}

}  // namespace

std::vector<Seed> SeedCorpus() {
    std::vector<Seed> seeds;
    Filler fill;
    // Logged in, and LastCommandCode taken from the first frame's request, so the first response
    // is the awaited one.
    const std::uint8_t answer = kLoggedIn | kAnswering;

    // Not logged in, so the login answer arrives before any session exists.
    seeds.push_back({"login_ack", Input(kAnswering, {Response(fill, 0, 0x81, 5)})});
    seeds.push_back({"logout_ack", Input(answer, {Response(fill, 0, 0x82, 5)})});
    // Mode 0 starts with LastCommandCode 0 and address 0, while the answer comes from address 5.
    seeds.push_back({"login_ack_from_address_5", Input(0, {Response(fill, 5, 0x81, 5)})});
    seeds.push_back({"telemetry", Input(answer, {Response(fill, 0, 0x83, 101)})});
    seeds.push_back({"telemetry_voltage_sampling",
                     Input(answer | kVoltageSampling, {Response(fill, 0, 0x83, 101)})});
    // The leading \x00 is the status byte; sizeof text - 1 drops the array's terminating NUL from
    // the payload.
    const char text[] = "\x00\xB5\xE7\xB3\xD8 SOC low";  // status 0, then GBK and ASCII text
    seeds.push_back(
        {"module_message", Input(0, {Frame(0, 0x94, Bytes(text, text + sizeof text - 1))})});
    // Filler bytes are placed before, between and after two responses, so the scanner has to skip
    // them to find both frames.
    seeds.push_back({"two_frames_with_garbage",
                     Input(answer, {fill.bytes(7), Response(fill, 0, 0x83, 101), fill.bytes(3),
                                    Response(fill, 0, 0xA4, 5), fill.bytes(5)})});
    seeds.push_back(
        {"two_frames_whole_chunk",
         Input(answer | kWholeChunk, {Response(fill, 0, 0x95, 145), Response(fill, 0, 0x87, 63)})});
    // After the mode byte, 2000 zero bytes push this frame's start 48 bytes before the first
    // 2048-byte burst ends, so ReceiveData receives it in two calls.
    const Bytes straddling = Response(fill, 0, 0x83, 101);
    seeds.push_back({"frame_split_over_bursts",
                     Input(answer, {Bytes(2000, 0x00), straddling, Response(fill, 0, 0x8A, 5)})});
    // The eight literal bytes come before the telemetry response while a telemetry query is
    // outstanding.
    seeds.push_back(
        {"own_request_echoed", Input(kLoggedIn | kQueryOutstanding,
                                     {Bytes{0x00, 0x00, 0x04, 0x01, 0x03, 0x55, 0xAA, 0x07},
                                      Response(fill, 0, 0x83, 101)})});
    seeds.push_back({"parameters_from_address_5",
                     Input(kLoggedIn | kAddress5, {Response(fill, 5, 0x95, 145)})});
    // A non-zero status of 7 in a version answer.
    seeds.push_back({"version_with_error_status", Input(answer, {Response(fill, 0, 0x86, 85, 7)})});

    // Every response the tool accepts, at each accepted length (the erase answers also longer).
    for (unsigned code = 0x81; code <= 0xB5; ++code) {
        const auto lengths = protocol::LookupResponseLengths(static_cast<std::uint8_t>(code));
        std::vector<std::uint16_t> accepted;
        if (lengths.rule == protocol::LengthRule::OneOf) {
            accepted.assign(lengths.accepted.begin(), lengths.accepted.begin() + lengths.count);
        } else if (lengths.rule == protocol::LengthRule::AtLeast) {
            accepted = {5, 40};
        }
        for (std::uint16_t length : accepted) {
            // Code 0x94 is built with mode 0, since the session needs no outstanding request for
            // it.
            const bool alone = code == 0x94;  // a module's message comes unasked
            seeds.push_back({"response_" + Hex(code) + "_L" + std::to_string(length),
                             Input(alone ? 0 : answer,
                                   {Response(fill, 0, static_cast<std::uint8_t>(code), length)})});
        }
    }
    return seeds;
}

}  // namespace qor::fuzz
