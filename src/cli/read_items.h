// What `read` reads and `snapshot` collects: one row per item, read and decoded the same way
// for both.
#pragma once

#include <QJsonObject>
#include <cstdint>
#include <string_view>
#include <vector>

#include "cli/field_decoders.h"
#include "cli/module_link.h"
#include "protocol/codes.h"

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

// One item read and decoded: its fields (and for the clock the drift against this host).
struct ItemRead {
    Outcome answer;
    std::vector<DecodedField> fields;
    QJsonObject json;
};

ItemRead ReadOne(ModuleLink& link, const ReadItem& item);

}  // namespace qor::cli
