#include "protocol/tables.h"

#include <algorithm>

#include "protocol/codes.h"
#include "protocol/tr_text.h"

namespace qor::protocol {
namespace {

constexpr std::uint8_t kFirstResponse = code::kLoginAck;
constexpr std::uint8_t kLastResponse = 0xB5;

constexpr ResponseLengths Refused() {
    return {};
}
constexpr ResponseLengths One(std::uint16_t l) {
    return {LengthRule::OneOf, 1, {l, 0}};
}
constexpr ResponseLengths Two(std::uint16_t a, std::uint16_t b) {
    return {LengthRule::OneOf, 2, {a, b}};
}
constexpr ResponseLengths AtLeast(std::uint16_t l) {
    return {LengthRule::AtLeast, 1, {l, 0}};
}

// Accepted L by response code, 0x81..0xB5. The two flash erasures (0x9A, 0xA2) answer with a
// length the module does not fix, so any L that holds a status byte is taken; the over-current
// delay write (0xA6) and the rated-capacity write (0xB2) answer with the status byte alone.
constexpr std::array<ResponseLengths, kLastResponse - kFirstResponse + 1> kLengths{{
    One(length::kStatusOnly),                          // 0x81 login acknowledged
    One(length::kStatusOnly),                          // 0x82 logout acknowledged
    One(length::kTelemetry),                           // 0x83 telemetry
    One(length::kAdc),                                 // 0x84 ADC values
    Refused(),                                         // 0x85
    Two(length::kVersionLong, length::kVersionShort),  // 0x86 version, long or short
    Two(length::kKbLong, length::kKbShort),            // 0x87 calibration values, long or short
    One(length::kStatusOnly),                          // 0x88 calibration values written
    One(length::kStatusOnly),                          // 0x89 parameters written
    One(length::kStatusOnly),                          // 0x8A charge switch on
    One(length::kStatusOnly),                          // 0x8B charge switch off
    One(length::kStatusOnly),                          // 0x8C discharge switch on
    One(length::kStatusOnly),                          // 0x8D discharge switch off
    One(length::kRunHistory),                          // 0x8E exit history
    One(length::kStatusOnly),                          // 0x8F history counters written
    One(25),                                           // 0x90 serial number
    One(length::kStatusOnly),                          // 0x91 serial number written
    One(121),                                          // 0x92 telemetry by serial number
    One(length::kStatusOnly),                          // 0x93 capacity and life counters written
    AtLeast(0),                                        // 0x94 text message, any length
    One(length::kParameters),                          // 0x95 BMS parameters
    Refused(),                                         // 0x96
    One(6),                                            // 0x97 program kind
    AtLeast(0),                                        // 0x98 program kind written, any length
    Two(length::kHistoryLong, length::kHistoryShort),  // 0x99 history alarm records, long or short
    AtLeast(length::kStatusOnly),                      // 0x9A history alarm records erased
    Refused(),                                         // 0x9B
    Refused(),                                         // 0x9C
    Refused(),                                         // 0x9D
    Refused(),                                         // 0x9E
    Refused(),                                         // 0x9F
    One(length::kStatusOnly),                          // 0xA0 module clock written
    One(length::kAutoRecords),                         // 0xA1 auto-saved telemetry records
    AtLeast(length::kStatusOnly),                      // 0xA2 auto-saved telemetry records erased
    One(length::kStatusOnly),                          // 0xA3 buzzer on
    One(length::kStatusOnly),                          // 0xA4 buzzer off
    One(length::kOverCurrentDelays),                   // 0xA5 over-current delays
    One(length::kStatusOnly),                          // 0xA6 over-current delays written
    One(length::kStatusOnly),                          // 0xA7 current-limit loop on
    One(length::kStatusOnly),                          // 0xA8 current-limit loop off
    One(length::kClock),                               // 0xA9 module clock
    One(6),                                            // 0xAA auto-query state
    One(length::kStatusOnly),                          // 0xAB auto-query stop
    One(length::kStatusOnly),                          // 0xAC auto-query start
    Two(length::kHistoryLong,
        length::kHistoryShort),   // 0xAD recent history alarm records, long or short
    One(25),                      // 0xAE protection-disable state
    One(length::kStatusOnly),     // 0xAF protection disable written
    Refused(),                    // 0xB0
    Refused(),                    // 0xB1
    One(length::kStatusOnly),     // 0xB2 rated capacity written
    One(length::kRatedCapacity),  // 0xB3 rated capacity
    Refused(),                    // 0xB4
    One(7),                       // 0xB5 current-limit level written
}};

// Names by response code 0x80..0xB5; codes past the table have no name.
constexpr std::uint8_t kFirstNamed = code::kAutoSent;
constexpr std::array<std::string_view, 0xB5 - kFirstNamed + 1> kNames{{
    QOR_TRANSLATE_NOOP("protocol", "自动上发数据[]"),  // 0x80: nothing between the brackets
    QOR_TRANSLATE_NOOP("protocol", "注册"),            // 0x81
    QOR_TRANSLATE_NOOP("protocol", "断开"),            // 0x82
    QOR_TRANSLATE_NOOP("protocol", "查询SBS数据"),  // 0x83 (sampling names chosen in CommandName)
    QOR_TRANSLATE_NOOP("protocol", "查询ADC"),      // 0x84
    QOR_TRANSLATE_NOOP("protocol", "查询IO状态"),   // 0x85
    QOR_TRANSLATE_NOOP("protocol", "查询版本"),     // 0x86
    QOR_TRANSLATE_NOOP("protocol", "查询KB"),       // 0x87
    QOR_TRANSLATE_NOOP("protocol", "设置KB"),       // 0x88
    QOR_TRANSLATE_NOOP("protocol", "设置BMS"),      // 0x89
    QOR_TRANSLATE_NOOP("protocol", "打开充电管"),   // 0x8A
    QOR_TRANSLATE_NOOP("protocol", "关闭充电管"),   // 0x8B
    QOR_TRANSLATE_NOOP("protocol", "打开放电管"),   // 0x8C
    QOR_TRANSLATE_NOOP("protocol", "关闭放电管"),   // 0x8D
    QOR_TRANSLATE_NOOP("protocol", "查询历史退出记录"),               // 0x8E
    "",                                                               // 0x8F
    QOR_TRANSLATE_NOOP("protocol", "查询序列号"),                     // 0x90
    QOR_TRANSLATE_NOOP("protocol", "设置序列号"),                     // 0x91
    QOR_TRANSLATE_NOOP("protocol", "按序列号查询SBS数据"),            // 0x92
    "",                                                               // 0x93
    "",                                                               // 0x94
    QOR_TRANSLATE_NOOP("protocol", "查询BMS"),                        // 0x95
    "",                                                               // 0x96
    "",                                                               // 0x97
    "",                                                               // 0x98
    QOR_TRANSLATE_NOOP("protocol", "查询历史告警记录"),               // 0x99
    QOR_TRANSLATE_NOOP("protocol", "成功擦除flash所有历史告警记录"),  // 0x9A
    "",                                                               // 0x9B
    "",                                                               // 0x9C
    "",                                                               // 0x9D
    "",                                                               // 0x9E
    "",                                                               // 0x9F
    "",                                                               // 0xA0
    QOR_TRANSLATE_NOOP("protocol", "查询保存的TSBS记录"),             // 0xA1
    QOR_TRANSLATE_NOOP("protocol", "成功擦除flash所有TSBS记录"),      // 0xA2
    QOR_TRANSLATE_NOOP("protocol", "开启蜂鸣器"),                     // 0xA3
    QOR_TRANSLATE_NOOP("protocol", "关闭蜂鸣器"),                     // 0xA4
    QOR_TRANSLATE_NOOP("protocol", "查询过流保护时间"),               // 0xA5
    QOR_TRANSLATE_NOOP("protocol", "设置过流保护时间"),               // 0xA6
    QOR_TRANSLATE_NOOP("protocol", "开启充电限流回路"),               // 0xA7
    QOR_TRANSLATE_NOOP("protocol", "关闭充电限流回路"),               // 0xA8
    QOR_TRANSLATE_NOOP("protocol", "获取系统时间"),                   // 0xA9
    QOR_TRANSLATE_NOOP("protocol", "查询自动查询状态"),               // 0xAA
    QOR_TRANSLATE_NOOP("protocol", "停止自动查询"),                   // 0xAB
    QOR_TRANSLATE_NOOP("protocol", "开始自动查询"),                   // 0xAC
    "",                                                               // 0xAD
    QOR_TRANSLATE_NOOP("protocol", "获取保护功能关闭状态"),           // 0xAE
    QOR_TRANSLATE_NOOP("protocol", "设置保护功能关闭"),               // 0xAF
    QOR_TRANSLATE_NOOP("protocol", "设置限流值成功"),                 // 0xB0
    QOR_TRANSLATE_NOOP("protocol", "设置限流值成功"),                 // 0xB1
    QOR_TRANSLATE_NOOP("protocol", "设置产品额定容量"),               // 0xB2
    QOR_TRANSLATE_NOOP("protocol", "获取产品额定容量"),               // 0xB3
    "",                                                               // 0xB4
    "",                                                               // 0xB5
}};

constexpr std::array<std::string_view, 10> kResultTexts{{
    QOR_TRANSLATE_NOOP("protocol", "成功！"),
    QOR_TRANSLATE_NOOP("protocol", "失败！接收长度错误"),
    QOR_TRANSLATE_NOOP("protocol", "失败！命令长度错误"),
    QOR_TRANSLATE_NOOP("protocol", "失败！单板类型错误"),
    QOR_TRANSLATE_NOOP("protocol", "失败！命令号错误"),
    QOR_TRANSLATE_NOOP("protocol", "失败！握手字错误"),
    QOR_TRANSLATE_NOOP("protocol", "失败！校验和错误"),
    QOR_TRANSLATE_NOOP("protocol", "失败！操作错误"),
    QOR_TRANSLATE_NOOP("protocol", "失败！未连接错误"),
    QOR_TRANSLATE_NOOP("protocol", "失败！地址错误"),
}};

// requestLength 0: the calibration write sends L = 70 or 62 by block layout.
constexpr CommandInfo kCommands[] = {
    {code::kLogin, 4, false, true, "log in to the bus (address 0)"},
    {code::kLogout, 4, false, true, "log out (address 0)"},
    {code::kTelemetry, 4, true, true, "telemetry query"},
    {code::kAdc, 4, true, true, "ADC values"},
    {code::kVersion, 4, true, true, "firmware version"},
    {code::kReadKb, 4, true, true, "read calibration values"},
    {code::kWriteKb, 0, true, true, "write calibration values"},
    {code::kChargeOn, 4, true, true, "charge switch on"},
    {code::kChargeOff, 4, true, true, "charge switch off"},
    {code::kDischargeOn, 4, true, true, "discharge switch on"},
    {code::kDischargeOff, 4, true, true, "discharge switch off"},
    {code::kExitHistory, 4, true, true, "exit history"},
    {code::kWriteRunHistory, 20, true, true, "write history counters"},
    {code::kReadSerial, 4, true, true, "read serial number"},
    {code::kWriteSerial, 24, true, true, "write serial number"},
    {code::kWriteLife, 20, true, true, "write capacity and life counters"},
    {code::kReadParameters, 4, true, true, "read BMS parameters"},
    {code::kReadHistory, 4, true, true, "read all history alarm records"},
    {code::kEraseHistory, 4, true, true, "erase history alarm records"},
    {code::kSetClock, 12, true, true, "set module clock"},
    {code::kReadAutoRecords, 4, true, true, "read auto-saved telemetry records"},
    {code::kEraseAutoRecords, 4, true, true, "erase auto-saved telemetry records"},
    {code::kBuzzerOn, 4, true, true, "buzzer on"},
    {code::kBuzzerOff, 4, true, true, "buzzer off"},
    {code::kReadDelays, 4, true, true, "read over-current protection delays"},
    {code::kWriteDelays, 12, true, true, "write over-current protection delays"},
    {code::kCurrentLimitOn, 4, true, true, "charge current-limit loop on"},
    {code::kCurrentLimitOff, 4, true, true, "charge current-limit loop off"},
    {code::kReadClock, 4, true, true, "read module clock"},
    // Sent by the history-count dialog, always to address 0, after its own login check.
    {code::kReadRecentHistory, 5, false, false, "read the most recent N history alarm records"},
    // The rated-capacity write changes the module, so it passes the login gate too.
    {code::kWriteRatedCapacity, 8, true, true, "write rated capacity"},
    {code::kReadRatedCapacity, 4, true, true, "read rated capacity"},
};

}  // namespace

ResponseLengths LookupResponseLengths(std::uint8_t responseCode) noexcept {
    if (responseCode < kFirstResponse || responseCode > kLastResponse) return Refused();
    return kLengths[responseCode - kFirstResponse];
}

std::string_view CommandName(std::uint8_t responseCode, bool voltageSampleRequested,
                             bool currentSampleRequested) noexcept {
    if (responseCode == code::kTelemetryAck) {
        if (voltageSampleRequested) return QOR_TRANSLATE_NOOP("protocol", "采样电压");
        if (currentSampleRequested) return QOR_TRANSLATE_NOOP("protocol", "采样电流");
    }
    if (responseCode < kFirstNamed || responseCode - kFirstNamed >= int(kNames.size())) return {};
    return kNames[responseCode - kFirstNamed];
}

std::string_view ResultText(std::uint8_t resultCode) noexcept {
    if (resultCode < kResultTexts.size()) return kResultTexts[resultCode];
    if (resultCode == 255) return QOR_TRANSLATE_NOOP("protocol", "失败！其他未定义错误");
    return QOR_TRANSLATE_NOOP("protocol", "失败！default错误");
}

std::span<const CommandInfo> CommandTable() noexcept {
    return kCommands;
}

const CommandInfo* FindCommand(std::uint8_t request) noexcept {
    const auto table = CommandTable();
    const auto it = std::lower_bound(
        table.begin(), table.end(), request,
        [](const CommandInfo& row, std::uint8_t code) { return row.request < code; });
    if (it == table.end() || it->request != request) return nullptr;
    return &*it;
}

}  // namespace qor::protocol
