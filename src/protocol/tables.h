// The command vocabulary: accepted response lengths, command names by response code and
// result texts by result code. Texts live in static tables and travel as string_view, so
// nothing here allocates.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace qor::protocol {

enum class LengthRule : std::uint8_t {
    Refused,  // unknown or refused code: result 4
    OneOf,    // L must be one of `accepted[0..count)`: otherwise result 2
    AtLeast,  // L must be >= accepted[0] (0 = any length)
};

// Response lengths L that more than one place needs: the validator keeps the layout flags
// by them, the feature cores size their blocks by them.
namespace length {
inline constexpr std::uint16_t kStatusOnly = 5;  // the status byte alone
inline constexpr std::uint16_t kTelemetry = 101;
inline constexpr std::uint16_t kAdc = 59;
inline constexpr std::uint16_t kVersionLong = 85;
inline constexpr std::uint16_t kVersionShort = 15;
inline constexpr std::uint16_t kKbLong = 71;
inline constexpr std::uint16_t kKbShort = 63;
inline constexpr std::uint16_t kParameters = 145;
inline constexpr std::uint16_t kHistoryLong = 433;
inline constexpr std::uint16_t kHistoryShort = 413;
inline constexpr std::uint16_t kAutoRecords = 393;
inline constexpr std::uint16_t kRunHistory = 21;
inline constexpr std::uint16_t kOverCurrentDelays = 13;
inline constexpr std::uint16_t kRatedCapacity = 9;
inline constexpr std::uint16_t kClock = 13;
}  // namespace length

struct ResponseLengths {
    LengthRule rule = LengthRule::Refused;
    std::uint8_t count = 0;
    std::array<std::uint16_t, 2> accepted{};
};

// Accepted L for a response code; every code outside 0x81..0xB5 is Refused.
ResponseLengths LookupResponseLengths(std::uint8_t responseCode) noexcept;

// Name shown in the result line for a received response code ("" for codes without one).
std::string_view CommandName(std::uint8_t responseCode, bool voltageSampleRequested,
                             bool currentSampleRequested) noexcept;

// "成功！" for 0, the failure texts for 1..9 and 255, "失败！default错误" otherwise.
std::string_view ResultText(std::uint8_t resultCode) noexcept;

// One row of the command table: what the host sends and how.
struct CommandInfo {
    std::uint8_t request;
    std::uint16_t requestLength;  // L of the request (4 = no payload); 0 = varies
    bool loginCheck;
    bool setsLastCode;
    std::string_view purpose;
};

// The requests the host sends, in request-code order.
std::span<const CommandInfo> CommandTable() noexcept;
const CommandInfo* FindCommand(std::uint8_t request) noexcept;

}  // namespace qor::protocol
