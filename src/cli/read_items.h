// What `read` reads and `snapshot` collects: one row per item, read and decoded the same way
// for both.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "cli/module_link.h"
#include "common/ordered_json.h"
#include "protocol/codes.h"
#include "protocol/tr_text.h"
#include "protocol/value_description.h"

namespace qor::cli {

struct ReadItem {
    const char* name;
    std::uint8_t request;
    const char* help;  // marked text of context "cli"
};

inline constexpr ReadItem kReadItems[] = {
    {"telemetry", protocol::code::kTelemetry,
     QOR_TRANSLATE_NOOP("cli", "单体电压、电流、温度、状态")},
    {"params", protocol::code::kReadParameters,
     QOR_TRANSLATE_NOOP("cli", "48 个保护参数（P1..P48）")},
    {"kb", protocol::code::kReadKb, QOR_TRANSLATE_NOOP("cli", "校准值（K/B）")},
    {"version", protocol::code::kVersion, QOR_TRANSLATE_NOOP("cli", "固件版本")},
    {"clock", protocol::code::kReadClock, QOR_TRANSLATE_NOOP("cli", "模块时钟及其与本机的偏差")},
    {"delays", protocol::code::kReadDelays, QOR_TRANSLATE_NOOP("cli", "过流延时")},
    {"capacity", protocol::code::kReadRatedCapacity, QOR_TRANSLATE_NOOP("cli", "额定容量")},
    {"adc", protocol::code::kAdc, QOR_TRANSLATE_NOOP("cli", "ADC 原始计数")},
    {"serial", protocol::code::kReadSerial, QOR_TRANSLATE_NOOP("cli", "序列号")},
    {"exit-history", protocol::code::kExitHistory,
     QOR_TRANSLATE_NOOP("cli", "运行时间计数和上次退出原因")},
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
