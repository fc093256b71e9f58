// The 48 protection parameters as the module keeps them: a 140-byte block after the status
// byte of the 0x95 answer (149 bytes, L = 145), and the payload of the 0x09 write. Values are
// little-endian with fixed widths: twelve int32, four uint16, four int32, four uint16, six
// int32, eighteen int16 (cell voltages unsigned, pack and battery voltages, currents and
// temperatures signed; discharge currents are negative).
//
// kBmsParameterSet is the one description of the set: number, caption, unit, wire type,
// offset in the 0x95 answer, the value cell of the full grid and the group grid row that
// also shows it. The field table of the block, the answer's decoder, the defaults load, the
// grid copies and the .bms file all run over it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "protocol/answer.h"
#include "protocol/codes.h"
#include "protocol/field_table.h"
#include "protocol/tr_text.h"
#include "protocol/value_description.h"

namespace qor::bms {

inline constexpr std::size_t kParameterCount = 48;
inline constexpr std::size_t kParameterBlockSize = 140;
inline constexpr std::size_t kParameterAnswerOffset =
    protocol::kAnswerPayloadOffset;  // block in the 0x95 answer

// Indexed by parameter number - 1.
using ParameterValues = std::array<std::int32_t, kParameterCount>;

enum class ParameterUnit : std::uint8_t { Millivolt, Milliampere, Celsius };

// The grids that let the user edit a parameter; None: only the full grid holds it.
enum class GroupGrid : std::uint8_t {
    None,
    Highbvset,
    Lowbvset,
    Highcvset,
    Overcurrset,
    Lowcvset,
    Hightempset,
    Lowtempset,
};

struct GridCell {
    std::uint8_t column = 0;
    std::uint8_t row = 0;
};

struct BmsParameter {
    std::uint8_t number;  // 1..48
    std::string_view caption;
    ParameterUnit unit;
    protocol::FieldType type;  // I32, U16 or I16
    std::size_t offset;        // in the 0x95 answer, from its first byte
    GridCell full;             // value cell of the full grid (column 1 or 4)
    GroupGrid group;
    std::uint8_t groupRow;          // value in column 1 of this row of `group`
    std::string_view groupCaption;  // column 0 of that row
};

namespace detail {
inline constexpr ParameterUnit kMv = ParameterUnit::Millivolt;
inline constexpr ParameterUnit kMa = ParameterUnit::Milliampere;
inline constexpr ParameterUnit kCelsius = ParameterUnit::Celsius;
using protocol::FieldType;
// clang-format off
inline constexpr std::array<BmsParameter, kParameterCount> kParameterRows{{
    {1, QOR_TRANSLATE_NOOP("bms", "充电切换电压值"), kMv, FieldType::I32, 8, {1, 0}, GroupGrid::None, 0, ""},
    {2, QOR_TRANSLATE_NOOP("bms", "充电切换Pack与Batt压差"), kMv, FieldType::I32, 12, {1, 1}, GroupGrid::None, 0, ""},
    {3, QOR_TRANSLATE_NOOP("bms", "充电均衡开启电压值"), kMv, FieldType::I32, 16, {1, 2}, GroupGrid::None, 0, ""},
    {4, QOR_TRANSLATE_NOOP("bms", "充电均衡停止电压值"), kMv, FieldType::I32, 20, {1, 3}, GroupGrid::None, 0, ""},
    {5, QOR_TRANSLATE_NOOP("bms", "Pack 过充告警极限值"), kMv, FieldType::I32, 24, {1, 4}, GroupGrid::Highbvset, 0, QOR_TRANSLATE_NOOP("bms", "PACk过压告警值")},
    {6, QOR_TRANSLATE_NOOP("bms", "Pack 过充告警恢复值"), kMv, FieldType::I32, 28, {1, 5}, GroupGrid::Highbvset, 1, QOR_TRANSLATE_NOOP("bms", "PACK过压告警恢复值")},
    {7, QOR_TRANSLATE_NOOP("bms", "Pack 过充保护极限值"), kMv, FieldType::I32, 32, {1, 6}, GroupGrid::Highbvset, 2, QOR_TRANSLATE_NOOP("bms", "PACK过压保护")},
    {8, QOR_TRANSLATE_NOOP("bms", "Pack 过充保护恢复值"), kMv, FieldType::I32, 36, {1, 7}, GroupGrid::Highbvset, 3, QOR_TRANSLATE_NOOP("bms", "PACK过压保护恢复值")},
    {9, QOR_TRANSLATE_NOOP("bms", "Batt 过充告警极限值"), kMv, FieldType::I32, 40, {1, 8}, GroupGrid::Highbvset, 4, QOR_TRANSLATE_NOOP("bms", "电池过压告警值")},
    {10, QOR_TRANSLATE_NOOP("bms", "Batt 过充告警恢复值"), kMv, FieldType::I32, 44, {1, 9}, GroupGrid::Highbvset, 5, QOR_TRANSLATE_NOOP("bms", "电池过压告警恢复值")},
    {11, QOR_TRANSLATE_NOOP("bms", "Batt 过充保护极限值"), kMv, FieldType::I32, 48, {1, 10}, GroupGrid::Highbvset, 6, QOR_TRANSLATE_NOOP("bms", "电池过压保护值")},
    {12, QOR_TRANSLATE_NOOP("bms", "Batt 过充保护恢复值"), kMv, FieldType::I32, 52, {1, 11}, GroupGrid::Highbvset, 7, QOR_TRANSLATE_NOOP("bms", "电池过压保护恢复值")},
    {13, QOR_TRANSLATE_NOOP("bms", "Cell 过充告警极限值"), kMv, FieldType::U16, 56, {1, 12}, GroupGrid::Highcvset, 0, QOR_TRANSLATE_NOOP("bms", "单节电芯过压告警值")},
    {14, QOR_TRANSLATE_NOOP("bms", "Cell 过充告警恢复值"), kMv, FieldType::U16, 58, {1, 13}, GroupGrid::Highcvset, 1, QOR_TRANSLATE_NOOP("bms", "单节电芯过压告警恢复值")},
    {15, QOR_TRANSLATE_NOOP("bms", "Cell 过充保护极限值"), kMv, FieldType::U16, 60, {1, 14}, GroupGrid::Highcvset, 2, QOR_TRANSLATE_NOOP("bms", "单节电芯过压保护值")},
    {16, QOR_TRANSLATE_NOOP("bms", "Cell 过充保护恢复值"), kMv, FieldType::U16, 62, {1, 15}, GroupGrid::Highcvset, 3, QOR_TRANSLATE_NOOP("bms", "单节电芯过压保护恢复值")},
    {17, QOR_TRANSLATE_NOOP("bms", "Batt 欠压告警极限值"), kMv, FieldType::I32, 64, {1, 16}, GroupGrid::Lowbvset, 0, QOR_TRANSLATE_NOOP("bms", "电池欠压告警值")},
    {18, QOR_TRANSLATE_NOOP("bms", "Batt 欠压告警恢复值"), kMv, FieldType::I32, 68, {1, 17}, GroupGrid::Lowbvset, 1, QOR_TRANSLATE_NOOP("bms", "电池欠压告警恢复值")},
    {19, QOR_TRANSLATE_NOOP("bms", "Batt 欠压保护极限值"), kMv, FieldType::I32, 72, {1, 18}, GroupGrid::Lowbvset, 2, QOR_TRANSLATE_NOOP("bms", "电池欠压保护值")},
    {20, QOR_TRANSLATE_NOOP("bms", "Batt 欠压保护恢复值"), kMv, FieldType::I32, 76, {1, 19}, GroupGrid::Lowbvset, 3, QOR_TRANSLATE_NOOP("bms", "电池欠压保护恢复值")},
    {21, QOR_TRANSLATE_NOOP("bms", "Cell 欠压告警极限值"), kMv, FieldType::U16, 80, {1, 20}, GroupGrid::Lowcvset, 0, QOR_TRANSLATE_NOOP("bms", "单节电芯欠压告警值")},
    {22, QOR_TRANSLATE_NOOP("bms", "Cell 欠压告警恢复值"), kMv, FieldType::U16, 82, {1, 21}, GroupGrid::Lowcvset, 1, QOR_TRANSLATE_NOOP("bms", "单节电芯欠压告警恢复者")},
    {23, QOR_TRANSLATE_NOOP("bms", "Cell 欠压保护极限值"), kMv, FieldType::U16, 84, {1, 22}, GroupGrid::Lowcvset, 2, QOR_TRANSLATE_NOOP("bms", "单节电芯欠压保护值")},
    {24, QOR_TRANSLATE_NOOP("bms", "Cell 欠压保护恢复值"), kMv, FieldType::U16, 86, {1, 23}, GroupGrid::Lowcvset, 3, QOR_TRANSLATE_NOOP("bms", "单节电芯欠压保护恢复值")},
    {25, QOR_TRANSLATE_NOOP("bms", "充电过流告警极限值"), kMa, FieldType::I32, 88, {4, 0}, GroupGrid::None, 0, ""},
    {26, QOR_TRANSLATE_NOOP("bms", "充电过流告警恢复值"), kMa, FieldType::I32, 92, {4, 1}, GroupGrid::None, 0, ""},
    {27, QOR_TRANSLATE_NOOP("bms", "充电过流保护极限值"), kMa, FieldType::I32, 96, {4, 2}, GroupGrid::Overcurrset, 0, QOR_TRANSLATE_NOOP("bms", "充电过流保护值")},
    {28, QOR_TRANSLATE_NOOP("bms", "放电过流告警极限值"), kMa, FieldType::I32, 100, {4, 3}, GroupGrid::None, 0, ""},
    {29, QOR_TRANSLATE_NOOP("bms", "放电过流告警恢复值"), kMa, FieldType::I32, 104, {4, 4}, GroupGrid::None, 0, ""},
    {30, QOR_TRANSLATE_NOOP("bms", "放电过流保护极限值"), kMa, FieldType::I32, 108, {4, 5}, GroupGrid::Overcurrset, 1, QOR_TRANSLATE_NOOP("bms", "放电过流保护值")},
    {31, QOR_TRANSLATE_NOOP("bms", "充电过温告警极限值"), kCelsius, FieldType::I16, 112, {4, 6}, GroupGrid::Hightempset, 0, QOR_TRANSLATE_NOOP("bms", "充电过温告警值")},
    {32, QOR_TRANSLATE_NOOP("bms", "充电过温告警恢复值"), kCelsius, FieldType::I16, 114, {4, 7}, GroupGrid::Hightempset, 1, QOR_TRANSLATE_NOOP("bms", "充电过温告警恢复值")},
    {33, QOR_TRANSLATE_NOOP("bms", "充电过温保护极限值"), kCelsius, FieldType::I16, 116, {4, 8}, GroupGrid::Hightempset, 2, QOR_TRANSLATE_NOOP("bms", "充电过温保护值")},
    {34, QOR_TRANSLATE_NOOP("bms", "充电过温保护恢复值"), kCelsius, FieldType::I16, 118, {4, 9}, GroupGrid::Hightempset, 3, QOR_TRANSLATE_NOOP("bms", "充电过温度保护恢复值")},
    {35, QOR_TRANSLATE_NOOP("bms", "放电过温告警极限值"), kCelsius, FieldType::I16, 120, {4, 10}, GroupGrid::Hightempset, 4, QOR_TRANSLATE_NOOP("bms", "放电过温告警值")},
    {36, QOR_TRANSLATE_NOOP("bms", "放电过温告警恢复值"), kCelsius, FieldType::I16, 122, {4, 11}, GroupGrid::Hightempset, 5, QOR_TRANSLATE_NOOP("bms", "放电过温告警恢复值")},
    {37, QOR_TRANSLATE_NOOP("bms", "放电过温保护极限值"), kCelsius, FieldType::I16, 124, {4, 12}, GroupGrid::Hightempset, 6, QOR_TRANSLATE_NOOP("bms", "放电过温保护值")},
    {38, QOR_TRANSLATE_NOOP("bms", "放电过温保护恢复值"), kCelsius, FieldType::I16, 126, {4, 13}, GroupGrid::Hightempset, 7, QOR_TRANSLATE_NOOP("bms", "放电过温度保护恢复值")},
    {39, QOR_TRANSLATE_NOOP("bms", "充电低温告警极限值"), kCelsius, FieldType::I16, 128, {4, 14}, GroupGrid::Lowtempset, 0, QOR_TRANSLATE_NOOP("bms", "充电低温告警值")},
    {40, QOR_TRANSLATE_NOOP("bms", "充电低温告警恢复值"), kCelsius, FieldType::I16, 130, {4, 15}, GroupGrid::Lowtempset, 1, QOR_TRANSLATE_NOOP("bms", "充电低温告警恢复值")},
    {41, QOR_TRANSLATE_NOOP("bms", "充电低温保护极限值"), kCelsius, FieldType::I16, 132, {4, 16}, GroupGrid::Lowtempset, 2, QOR_TRANSLATE_NOOP("bms", "充电低温保护值")},
    {42, QOR_TRANSLATE_NOOP("bms", "充电低温保护恢复值"), kCelsius, FieldType::I16, 134, {4, 17}, GroupGrid::Lowtempset, 3, QOR_TRANSLATE_NOOP("bms", "充电低温度保护恢复值")},
    {43, QOR_TRANSLATE_NOOP("bms", "放电低温告警极限值"), kCelsius, FieldType::I16, 136, {4, 18}, GroupGrid::Lowtempset, 4, QOR_TRANSLATE_NOOP("bms", "放电低温告警值")},
    {44, QOR_TRANSLATE_NOOP("bms", "放电低温告警恢复值"), kCelsius, FieldType::I16, 138, {4, 19}, GroupGrid::Lowtempset, 5, QOR_TRANSLATE_NOOP("bms", "放电低温告警恢复值")},
    {45, QOR_TRANSLATE_NOOP("bms", "放电低温保护极限值"), kCelsius, FieldType::I16, 140, {4, 20}, GroupGrid::Lowtempset, 6, QOR_TRANSLATE_NOOP("bms", "放电低温保护值")},
    {46, QOR_TRANSLATE_NOOP("bms", "放电低温保护恢复值"), kCelsius, FieldType::I16, 142, {4, 21}, GroupGrid::Lowtempset, 7, QOR_TRANSLATE_NOOP("bms", "放电低温度保护恢复值")},
    {47, QOR_TRANSLATE_NOOP("bms", "加热器启动温度"), kCelsius, FieldType::I16, 144, {4, 22}, GroupGrid::None, 0, ""},
    {48, QOR_TRANSLATE_NOOP("bms", "加热器关闭温度"), kCelsius, FieldType::I16, 146, {4, 23}, GroupGrid::None, 0, ""},
}};
// clang-format on
}  // namespace detail

inline constexpr std::span<const BmsParameter, kParameterCount> kBmsParameterSet{
    detail::kParameterRows};

// A group grid as the page lays it out: its control, its rows, its box and its unit.
struct GroupGridInfo {
    GroupGrid grid;
    std::string_view objectName;
    std::uint8_t rows;
    std::string_view boxCaption;
    ParameterUnit unit;
};
inline constexpr std::array<GroupGridInfo, 7> kGroupGrids{{
    {GroupGrid::Highbvset, "SG_Highbvset", 8, QOR_TRANSLATE_NOOP("bms", "总电压高保护与恢复值设置"),
     ParameterUnit::Millivolt},
    {GroupGrid::Lowbvset, "SG_Lowbvset", 4, QOR_TRANSLATE_NOOP("bms", "总电压低保护与恢复值设置"),
     ParameterUnit::Millivolt},
    {GroupGrid::Highcvset, "SG_Highcvset", 4,
     QOR_TRANSLATE_NOOP("bms", "单体电压高保护与恢复值设置"), ParameterUnit::Millivolt},
    {GroupGrid::Overcurrset, "SG_Overcurrset", 2, QOR_TRANSLATE_NOOP("bms", "过流保护值设置"),
     ParameterUnit::Milliampere},
    {GroupGrid::Lowcvset, "SG_Lowcvset", 4, QOR_TRANSLATE_NOOP("bms", "单体电压低保护与恢复值设置"),
     ParameterUnit::Millivolt},
    {GroupGrid::Hightempset, "SG_Hightempset", 8, QOR_TRANSLATE_NOOP("bms", "过温保护与恢复值设置"),
     ParameterUnit::Celsius},
    {GroupGrid::Lowtempset, "SG_Lowtempset", 8, QOR_TRANSLATE_NOOP("bms", "低温保护与恢复值设置"),
     ParameterUnit::Celsius},
}};

// "mV", "mA" or "℃".
constexpr std::string_view UnitText(ParameterUnit unit) noexcept {
    switch (unit) {
        case ParameterUnit::Millivolt:
            return "mV";
        case ParameterUnit::Milliampere:
            return "mA";
        case ParameterUnit::Celsius:
            break;
    }
    return "℃";
}

// The unit in the page's brackets: "【mV】", "【mA】" or "【℃】".
constexpr std::string_view UnitCaption(ParameterUnit unit) noexcept {
    switch (unit) {
        case ParameterUnit::Millivolt:
            return "【mV】";
        case ParameterUnit::Milliampere:
            return "【mA】";
        case ParameterUnit::Celsius:
            break;
    }
    return "【℃】";
}

// Width in bytes on the line of parameter index 0..47 and whether it is signed.
struct ParameterWidth {
    std::uint8_t bytes;
    bool isSigned;
};
constexpr ParameterWidth ParameterWidthOf(std::size_t index) noexcept {
    const protocol::FieldType type = kBmsParameterSet[index].type;
    return {static_cast<std::uint8_t>(protocol::FieldWidth(type)),
            type != protocol::FieldType::U16};
}

// The 48 values as the full grid shows them: key "P1".."P48", caption, unit, the value.
std::span<const protocol::ValueDescription<ParameterValues>, kParameterCount>
ParameterDescriptions() noexcept;

// The block's layout: rows "P1".."P48", offsets from the block's first byte.
std::span<const protocol::Field<ParameterValues>, kParameterCount> ParameterFields() noexcept;

std::array<std::uint8_t, kParameterBlockSize> EncodeParameters(
    const ParameterValues& values) noexcept;
// The block at `at` of `bytes`; not complete() when the bytes end before it does.
protocol::Decoded<ParameterValues> DecodeParameters(std::span<const std::uint8_t> bytes,
                                                    std::size_t at = 0) noexcept;

// The 48 values of a ParameterReadResponse (0x95), int32 and int16 signed, uint16 unsigned;
// not complete() when the frame ends before the block does.
protocol::Decoded<ParameterValues> DecodeParameterReadResponse(
    const protocol::Frame& frame) noexcept;
std::span<const protocol::Field<ParameterValues>> ParameterAnswerFields() noexcept;
inline constexpr protocol::AnswerBinding<ParameterValues> kParametersAnswer{
    protocol::code::kParametersAck, DecodeParameterReadResponse, ParameterAnswerFields};

}  // namespace qor::bms
