// The command table: one row per command code, keyed by the request code. A row says how
// the request goes out (its L, the login gate, whether it sets LastCommandCode, whether it
// changes a value the module keeps) and how its answer, the same code with bit 7 set, is
// taken (accepted L, the result-line name). Rows also stand for answers the host never asks
// for: the automatic upload 0x80 (row 0x00), the module's own text 0x94 (row 0x14) and the
// codes a module may answer without a sender in this tool. The scanner, the validator,
// SendCommand, the result line, the virtual module, `decode` and the command line all read
// it; a code without a row is refused and has no name.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "protocol/codes.h"
#include "protocol/tr_text.h"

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
inline constexpr std::uint16_t kSerialNumber = 25;
inline constexpr std::uint16_t kNoPayload = 4;  // a request without payload
}  // namespace length

struct ResponseLengths {
    LengthRule rule = LengthRule::Refused;
    std::uint8_t count = 0;
    std::array<std::uint16_t, 2> accepted{};
};

struct CommandRow {
    std::uint8_t request = 0;  // bit 7 clear; the answer is code::Response(request)
    // L of the request as the module takes it, one or two forms; none: this tool knows no
    // request of this code (the row describes an answer only).
    std::array<std::uint16_t, 2> requestLengths{};
    ResponseLengths answer;  // accepted L of the answer
    std::string_view name;   // result-line name of the answer; "" = none
    bool hostSends = false;  // a page or verb of this tool sends the request
    bool loginCheck = true;  // SendCommand passes RequireLogin first
    bool setsLastCode = true;
    bool writesModule = false;  // sets a value the module keeps (and a read can show)
    // What the request does, for the command line's messages: a source text of the
    // context "commands" ("读取校准值", in English "read calibration values").
    std::string_view purpose;
    bool answerBeforeLogin = false;  // the validator takes the answer while logged out

    constexpr bool takesLength(std::uint16_t l) const noexcept {
        return l != 0 && (requestLengths[0] == l || requestLengths[1] == l);
    }
    constexpr bool hasRequest() const noexcept { return requestLengths[0] != 0; }
    // The response code this row describes.
    constexpr std::uint8_t response() const noexcept { return code::Response(request); }
};

namespace detail {

constexpr ResponseLengths One(std::uint16_t l) {
    return {LengthRule::OneOf, 1, {l, 0}};
}
constexpr ResponseLengths Two(std::uint16_t a, std::uint16_t b) {
    return {LengthRule::OneOf, 2, {a, b}};
}
constexpr ResponseLengths AtLeast(std::uint16_t l) {
    return {LengthRule::AtLeast, 1, {l, 0}};
}
constexpr ResponseLengths Refused() {
    return {};
}

// A request the host sends through the login gate, setting LastCommandCode.
constexpr CommandRow Sent(std::uint8_t request, std::array<std::uint16_t, 2> lengths,
                          ResponseLengths answer, std::string_view name, bool writes,
                          std::string_view purpose) {
    return {request, lengths, answer, name, true, true, true, writes, purpose};
}
// The same row with its answer taken while logged out.
constexpr CommandRow BeforeLogin(CommandRow row) {
    row.answerBeforeLogin = true;
    return row;
}
// An answer this tool names or accepts but never asks for.
constexpr CommandRow AnswerOnly(std::uint8_t request, ResponseLengths answer, std::string_view name,
                                bool writes = false) {
    return {request, {}, answer, name, false, true, true, writes, {}};
}

constexpr std::uint16_t kNone = length::kNoPayload;
constexpr std::uint16_t kAck = length::kStatusOnly;
constexpr bool kReads = false;
constexpr bool kWrites = true;

using namespace code;

// In request-code order. The flash erasures (0x9A, 0xA2) answer with a length the module
// does not fix, so any L that holds a status byte is taken; the over-current delay write
// (0xA6) and the rated-capacity write (0xB2) answer with the status byte alone. The names of
// 0x83 give way to "采样电压"/"采样电流" while a calibration sample is taken (CommandName).
inline constexpr CommandRow kRows[] = {
    // 0x80: nothing between the brackets.
    AnswerOnly(0x00, Refused(), QOR_TRANSLATE_NOOP("protocol", "自动上发数据[]")),
    BeforeLogin({kLogin,
                 {kNone},
                 One(kAck),
                 QOR_TRANSLATE_NOOP("protocol", "注册"),
                 true,
                 false,
                 true,
                 false,
                 QOR_TRANSLATE_NOOP("commands", "登录总线（地址 0）")}),
    BeforeLogin({kLogout,
                 {kNone},
                 One(kAck),
                 QOR_TRANSLATE_NOOP("protocol", "断开"),
                 true,
                 false,
                 true,
                 false,
                 QOR_TRANSLATE_NOOP("commands", "退出登录（地址 0）")}),
    BeforeLogin(Sent(kTelemetry, {kNone}, One(length::kTelemetry),
                     QOR_TRANSLATE_NOOP("protocol", "查询SBS数据"), kReads,
                     QOR_TRANSLATE_NOOP("commands", "查询遥测"))),
    Sent(kAdc, {kNone}, One(length::kAdc), QOR_TRANSLATE_NOOP("protocol", "查询ADC"), kReads,
         QOR_TRANSLATE_NOOP("commands", "ADC 值")),
    AnswerOnly(kIoState, Refused(), QOR_TRANSLATE_NOOP("protocol", "查询IO状态")),
    Sent(kVersion, {kNone}, Two(length::kVersionLong, length::kVersionShort),
         QOR_TRANSLATE_NOOP("protocol", "查询版本"), kReads,
         QOR_TRANSLATE_NOOP("commands", "固件版本")),
    Sent(kReadKb, {kNone}, Two(length::kKbLong, length::kKbShort),
         QOR_TRANSLATE_NOOP("protocol", "查询KB"), kReads,
         QOR_TRANSLATE_NOOP("commands", "读取校准值")),
    // The block goes out in the layout the last 0x87 announced: 66 or 58 bytes.
    Sent(kWriteKb, {70, 62}, One(kAck), QOR_TRANSLATE_NOOP("protocol", "设置KB"), kWrites,
         QOR_TRANSLATE_NOOP("commands", "写入校准值")),
    // The module takes the 140-byte parameter block; no page of this tool sends it.
    {kWriteParameters,
     {144},
     One(kAck),
     QOR_TRANSLATE_NOOP("protocol", "设置BMS"),
     false,
     true,
     true,
     true,
     QOR_TRANSLATE_NOOP("commands", "写入 BMS 参数")},
    Sent(kChargeOn, {kNone}, One(kAck), QOR_TRANSLATE_NOOP("protocol", "打开充电管"), kReads,
         QOR_TRANSLATE_NOOP("commands", "打开充电开关")),
    Sent(kChargeOff, {kNone}, One(kAck), QOR_TRANSLATE_NOOP("protocol", "关闭充电管"), kReads,
         QOR_TRANSLATE_NOOP("commands", "关闭充电开关")),
    Sent(kDischargeOn, {kNone}, One(kAck), QOR_TRANSLATE_NOOP("protocol", "打开放电管"), kReads,
         QOR_TRANSLATE_NOOP("commands", "打开放电开关")),
    Sent(kDischargeOff, {kNone}, One(kAck), QOR_TRANSLATE_NOOP("protocol", "关闭放电管"), kReads,
         QOR_TRANSLATE_NOOP("commands", "关闭放电开关")),
    Sent(kExitHistory, {kNone}, One(length::kRunHistory),
         QOR_TRANSLATE_NOOP("protocol", "查询历史退出记录"), kReads,
         QOR_TRANSLATE_NOOP("commands", "退出记录")),
    Sent(kWriteRunHistory, {20}, One(kAck), "", kWrites,
         QOR_TRANSLATE_NOOP("commands", "写入历史计数")),
    Sent(kReadSerial, {kNone}, One(length::kSerialNumber),
         QOR_TRANSLATE_NOOP("protocol", "查询序列号"), kReads,
         QOR_TRANSLATE_NOOP("commands", "读取序列号")),
    Sent(kWriteSerial, {24}, One(kAck), QOR_TRANSLATE_NOOP("protocol", "设置序列号"), kWrites,
         QOR_TRANSLATE_NOOP("commands", "写入序列号")),
    AnswerOnly(kTelemetryBySerial, One(121), QOR_TRANSLATE_NOOP("protocol", "按序列号查询SBS数据")),
    Sent(kWriteLife, {20}, One(kAck), "", kWrites,
         QOR_TRANSLATE_NOOP("commands", "写入容量与寿命计数")),
    // 0x94: a text the module sends by itself, any length; no result line.
    BeforeLogin(AnswerOnly(RequestOf(kModuleMessage), AtLeast(0), "")),
    BeforeLogin(Sent(kReadParameters, {kNone}, One(length::kParameters),
                     QOR_TRANSLATE_NOOP("protocol", "查询BMS"), kReads,
                     QOR_TRANSLATE_NOOP("commands", "读取 BMS 参数"))),
    AnswerOnly(kReadProgramKind, One(6), ""),
    AnswerOnly(kWriteProgramKind, AtLeast(0), "", kWrites),
    Sent(kReadHistory, {kNone}, Two(length::kHistoryLong, length::kHistoryShort),
         QOR_TRANSLATE_NOOP("protocol", "查询历史告警记录"), kReads,
         QOR_TRANSLATE_NOOP("commands", "读取全部历史告警记录")),
    Sent(kEraseHistory, {kNone}, AtLeast(kAck),
         QOR_TRANSLATE_NOOP("protocol", "成功擦除flash所有历史告警记录"), kReads,
         QOR_TRANSLATE_NOOP("commands", "擦除历史告警记录")),
    Sent(kSetClock, {12}, One(kAck), "", kWrites, QOR_TRANSLATE_NOOP("commands", "设置模块时钟")),
    Sent(kReadAutoRecords, {kNone}, One(length::kAutoRecords),
         QOR_TRANSLATE_NOOP("protocol", "查询保存的TSBS记录"), kReads,
         QOR_TRANSLATE_NOOP("commands", "读取自动保存的遥测记录")),
    Sent(kEraseAutoRecords, {kNone}, AtLeast(kAck),
         QOR_TRANSLATE_NOOP("protocol", "成功擦除flash所有TSBS记录"), kReads,
         QOR_TRANSLATE_NOOP("commands", "擦除自动保存的遥测记录")),
    Sent(kBuzzerOn, {kNone}, One(kAck), QOR_TRANSLATE_NOOP("protocol", "开启蜂鸣器"), kReads,
         QOR_TRANSLATE_NOOP("commands", "打开蜂鸣器")),
    Sent(kBuzzerOff, {kNone}, One(kAck), QOR_TRANSLATE_NOOP("protocol", "关闭蜂鸣器"), kReads,
         QOR_TRANSLATE_NOOP("commands", "关闭蜂鸣器")),
    Sent(kReadDelays, {kNone}, One(length::kOverCurrentDelays),
         QOR_TRANSLATE_NOOP("protocol", "查询过流保护时间"), kReads,
         QOR_TRANSLATE_NOOP("commands", "读取过流保护延时")),
    Sent(kWriteDelays, {12}, One(kAck), QOR_TRANSLATE_NOOP("protocol", "设置过流保护时间"), kWrites,
         QOR_TRANSLATE_NOOP("commands", "写入过流保护延时")),
    Sent(kCurrentLimitOn, {kNone}, One(kAck), QOR_TRANSLATE_NOOP("protocol", "开启充电限流回路"),
         kReads, QOR_TRANSLATE_NOOP("commands", "打开充电限流回路")),
    Sent(kCurrentLimitOff, {kNone}, One(kAck), QOR_TRANSLATE_NOOP("protocol", "关闭充电限流回路"),
         kReads, QOR_TRANSLATE_NOOP("commands", "关闭充电限流回路")),
    Sent(kReadClock, {kNone}, One(length::kClock), QOR_TRANSLATE_NOOP("protocol", "获取系统时间"),
         kReads, QOR_TRANSLATE_NOOP("commands", "读取模块时钟")),
    AnswerOnly(kAutoQueryState, One(6), QOR_TRANSLATE_NOOP("protocol", "查询自动查询状态")),
    AnswerOnly(kAutoQueryStop, One(kAck), QOR_TRANSLATE_NOOP("protocol", "停止自动查询")),
    AnswerOnly(kAutoQueryStart, One(kAck), QOR_TRANSLATE_NOOP("protocol", "开始自动查询")),
    // Sent by the history-count dialog, always to address 0, after its own login check; N in
    // one byte.
    {kReadRecentHistory,
     {5},
     Two(length::kHistoryLong, length::kHistoryShort),
     "",
     true,
     false,
     false,
     false,
     QOR_TRANSLATE_NOOP("commands", "读取最近 N 条历史告警记录")},
    AnswerOnly(kProtectionDisableState, One(25),
               QOR_TRANSLATE_NOOP("protocol", "获取保护功能关闭状态")),
    AnswerOnly(kWriteProtectionDisable, One(kAck),
               QOR_TRANSLATE_NOOP("protocol", "设置保护功能关闭"), kWrites),
    AnswerOnly(0x30, Refused(), QOR_TRANSLATE_NOOP("protocol", "设置限流值成功")),
    AnswerOnly(0x31, Refused(), QOR_TRANSLATE_NOOP("protocol", "设置限流值成功")),
    // The rated-capacity write changes the module, so it passes the login gate too.
    Sent(kWriteRatedCapacity, {8}, One(kAck), QOR_TRANSLATE_NOOP("protocol", "设置产品额定容量"),
         kWrites, QOR_TRANSLATE_NOOP("commands", "写入额定容量")),
    Sent(kReadRatedCapacity, {kNone}, One(length::kRatedCapacity),
         QOR_TRANSLATE_NOOP("protocol", "获取产品额定容量"), kReads,
         QOR_TRANSLATE_NOOP("commands", "读取额定容量")),
    AnswerOnly(kWriteCurrentLimitLevel, One(7), "", kWrites),
};

constexpr bool RowsSorted() {
    for (std::size_t i = 1; i < std::size(kRows); ++i)
        if (kRows[i - 1].request >= kRows[i].request) return false;
    return std::size(kRows) > 0 && kRows[std::size(kRows) - 1].request < kResponseBit;
}
static_assert(RowsSorted(), "one row per request code, in code order, all below 0x80");

// Row index + 1 by request code; 0 = no row.
constexpr std::array<std::uint8_t, kResponseBit> MakeIndex() {
    std::array<std::uint8_t, kResponseBit> index{};
    for (std::size_t i = 0; i < std::size(kRows); ++i)
        index[kRows[i].request] = static_cast<std::uint8_t>(i + 1);
    return index;
}
inline constexpr std::array<std::uint8_t, kResponseBit> kIndex = MakeIndex();

}  // namespace detail

// Every row, in request-code order.
constexpr std::span<const CommandRow> CommandRows() noexcept {
    return detail::kRows;
}

// The row of a request code (bit 7 clear), nullptr when it has none.
constexpr const CommandRow* FindCommandRow(std::uint8_t request) noexcept {
    if (request >= code::kResponseBit || detail::kIndex[request] == 0) return nullptr;
    return &detail::kRows[detail::kIndex[request] - 1];
}

// The row of a received response code (bit 7 set); nullptr for codes without bit 7 (an echo
// of a request is no answer) and codes without a row.
constexpr const CommandRow* FindResponseRow(std::uint8_t response) noexcept {
    if ((response & code::kResponseBit) == 0) return nullptr;
    return FindCommandRow(code::RequestOf(response));
}

// The single L of a request with one form (0 when it has none or two), for layouts that check
// their size against it.
constexpr std::uint16_t RequestLength(std::uint8_t request) noexcept {
    const CommandRow* row = FindCommandRow(request);
    return row != nullptr && row->requestLengths[1] == 0 ? row->requestLengths[0] : 0;
}

// Whether the answer to `request` may have this L.
constexpr bool AnswerAccepts(const ResponseLengths& lengths, std::uint16_t length) noexcept {
    switch (lengths.rule) {
        case LengthRule::Refused:
            return false;
        case LengthRule::AtLeast:
            return length >= lengths.accepted[0];
        case LengthRule::OneOf:
            for (std::size_t i = 0; i < lengths.count && i < lengths.accepted.size(); ++i)
                if (lengths.accepted[i] == length) return true;
            return false;
    }
    return false;
}

}  // namespace qor::protocol
