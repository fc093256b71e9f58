// Lookups on the command table (protocol/command_table.h): accepted response lengths and
// command names by response code, the requests the host sends, and the result texts by
// result code. Texts live in static tables and travel as string_view, so nothing here
// allocates.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "protocol/command_table.h"

namespace qor::protocol {

// Accepted L for a response code; every code outside 0x81..0xB5 is Refused.
ResponseLengths LookupResponseLengths(std::uint8_t responseCode) noexcept;

// Name shown in the result line for a received response code ("" for codes without one).
std::string_view CommandName(std::uint8_t responseCode, bool voltageSampleRequested,
                             bool currentSampleRequested) noexcept;

// "成功！" for 0, the failure texts for 1..9 and 255, "失败！default错误" otherwise.
std::string_view ResultText(std::uint8_t resultCode) noexcept;

// A request the host sends, as its command-table row says.
struct CommandInfo {
    std::uint8_t request;
    std::uint16_t requestLength;  // L of the request (4 = no payload); 0 = varies
    bool loginCheck;
    bool setsLastCode;
    std::string_view purpose;
};

// The rows with hostSends, in request-code order.
std::span<const CommandInfo> CommandTable() noexcept;
const CommandInfo* FindCommand(std::uint8_t request) noexcept;

}  // namespace qor::protocol
