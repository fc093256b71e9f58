// What `read` reads and `snapshot` collects: one row per item, read and decoded the same way
// for both.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "cli/module_link.h"
#include "common/ordered_json.h"
#include "protocol/codes.h"
#include "protocol/value_description.h"

namespace qor::cli {

struct ReadItem {
    const char* name;
    std::uint8_t request;
    const char* help;
};

inline constexpr ReadItem kReadItems[] = {
    {"telemetry", protocol::code::kTelemetry, "cell voltages, current, temperatures, state"},
    {"params", protocol::code::kReadParameters, "the 48 protection parameters (P1..P48)"},
    {"kb", protocol::code::kReadKb, "the calibration values (K/B)"},
    {"version", protocol::code::kVersion, "firmware version"},
    {"clock", protocol::code::kReadClock, "the module clock and its drift against this host"},
    {"delays", protocol::code::kReadDelays, "over-current delays"},
    {"capacity", protocol::code::kReadRatedCapacity, "rated capacity"},
    {"adc", protocol::code::kAdc, "raw converter counts"},
    {"serial", protocol::code::kReadSerial, "the serial number"},
    {"exit-history", protocol::code::kExitHistory,
     "run-time counters and the reason of the last exit"},
};

const ReadItem* FindReadItem(std::string_view name);

// The values of an answer to `request` as the window shows them, in the window's order, each
// under its description (the feature cores' tables): delays in ms, capacity in Ah, the
// version's build date as "yyyy.mm.dd", the clock as a time text and a weekday, the
// calibration values in the layout the answer carries ... Each answer is decoded once,
// through its binding.
std::vector<protocol::ShownValue> ShownValuesOf(std::uint8_t request,
                                                const protocol::Frame& answer);

// One item read and described (for the clock also its drift against this host, for telemetry
// the time of the answer); `json` holds the same values under their keys, in the same order.
struct ItemRead {
    Outcome answer;
    std::vector<protocol::ShownValue> values;
    common::OrderedJson json;
};

ItemRead ReadOne(ModuleLink& link, const ReadItem& item);

}  // namespace qor::cli
