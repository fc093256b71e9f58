/*
 * Keeps constexpr tables that describe each bit of the Alarm/Protection, Fail and Others words and
 * each BattState value: its identifier, record name, translatable page label, row visibility and
 * up to two lamps. The tables are handed out as spans over static storage. Separate English id
 * arrays are indexed by bit, and static_asserts keep each array the same length as its table. The
 * fixed-width name tables feed BitNames, which scans all 32 bits of a word and joins the names of
 * the set bits. When a translator is given, NameText translates each name without its trailing
 * blanks. Lookups by bit or by id are linear scans that return nullptr or -1 when nothing matches.
 */
#include "telemetry/status_bits.h"

#include "protocol/tr_text.h"

namespace qor::telemetry {

namespace {

// A default Lamp: empty shape and LampUse::None, for a row that has no lamp in that column.
constexpr Lamp kNoLamp{};
// Each helper pairs a lamp objectName with how the lamp follows its bit. Being constexpr, they can
// build the constexpr tables below.
constexpr Lamp Shown(std::string_view shape) {
    return {shape, LampUse::Shown};
}
constexpr Lamp Hidden(std::string_view shape) {
    return {shape, LampUse::Hidden};
}
constexpr Lamp AlwaysOk(std::string_view shape) {
    return {shape, LampUse::AlwaysOk};
}

// Alarm (left lamp) and Protection (right lamp) share this bit assignment.
constexpr std::array<StatusBit, 21> kAlarmProtection{{
    {0, "PROTECT_PACK_OV", "Pack过压保护", QOR_TRANSLATE_NOOP("telemetry", "Pack过压"), false,
     Shown("S_Alarm1"), Shown("S_Protect1")},
    {1, "PROTECT_BATT_OV", "Batt过压保护", QOR_TRANSLATE_NOOP("telemetry", "电池组过压"), false,
     Shown("S_Alarm2"), Shown("S_Protect2")},
    {2, "PROTECT_CELL_OV", "Cell过压保护", QOR_TRANSLATE_NOOP("telemetry", "单体电芯过压"), false,
     Shown("S_Alarm3"), Shown("S_Protect3")},
    {3, "PROTECT_PACK_UV", "Pack欠压保护", QOR_TRANSLATE_NOOP("telemetry", "Pack欠压"), true,
     AlwaysOk("S_Alarm4"), AlwaysOk("S_Protect4")},
    {4, "PROTECT_BATT_UV", "Batt欠压保护", QOR_TRANSLATE_NOOP("telemetry", "电池组欠压"), false,
     Shown("S_Alarm5"), Shown("S_Protect5")},
    {5, "PROTECT_CELL_UV", "Cell欠压保护", QOR_TRANSLATE_NOOP("telemetry", "单体电芯欠压"), false,
     Shown("S_Alarm6"), Shown("S_Protect6")},
    {6, "PROTECT_CHG_OC", "充电过流保护", QOR_TRANSLATE_NOOP("telemetry", "充电过流"), false,
     Shown("S_Alarm7"), Shown("S_Protect7")},
    {7, "PROTECT_DIS_OC", "放电过流保护", QOR_TRANSLATE_NOOP("telemetry", "放电过流"), false,
     Shown("S_Alarm8"), Shown("S_Protect8")},
    {8, "PROTECT_CHG_OT", "充电高温保护", QOR_TRANSLATE_NOOP("telemetry", "充电高温"), false,
     Shown("S_Alarm9"), Shown("S_Protect9")},
    {9, "PROTECT_DIS_OT", "放电高温保护", QOR_TRANSLATE_NOOP("telemetry", "放电高温"), false,
     Shown("S_Alarm10"), Shown("S_Protect10")},
    {10, "PROTECT_CHG_UT", "充电低温保护", QOR_TRANSLATE_NOOP("telemetry", "充电低温"), false,
     Shown("S_Alarm11"), Shown("S_Protect11")},
    {11, "PROTECT_DIS_UT", "放电低温保护", QOR_TRANSLATE_NOOP("telemetry", "放电低温"), false,
     Shown("S_Alarm12"), Shown("S_Protect12")},
    {12, "PROTECT_SOC_L", "容量过低保护", QOR_TRANSLATE_NOOP("telemetry", "容量低"), false,
     Shown("S_Alarm13"), Shown("S_Protect13")},
    {13, "ALARM_CHG_SHORT", "充电短路保护", QOR_TRANSLATE_NOOP("telemetry", "充电短路"), true,
     AlwaysOk("S_Alarm14"), AlwaysOk("S_Protect14")},
    {14, "PROTECT_SHORT", "短路保护", QOR_TRANSLATE_NOOP("telemetry", "放电短路"), false,
     Shown("S_Alarm15"), Shown("S_Protect15")},
    {15, "PROTECT_REV", "反接保护", QOR_TRANSLATE_NOOP("telemetry", "反接"), false,
     Shown("S_Alarm16"), Shown("S_Protect16")},
    // S_Alarm17 sits in the hidden row "寿命终止"; the visible alarm column of the rows of
    // bits 16..19 holds S_Alarm18..S_Alarm21, always OK.
    {16, "PROTECT_CHG_UTOC", "低温充电过流保护", QOR_TRANSLATE_NOOP("telemetry", "低温充电过流0"),
     false, Hidden("S_Alarm17"), Shown("S_Protect17")},
    {17, "PROTECT_CHG_UTOC1", "低温充电过流保护", QOR_TRANSLATE_NOOP("telemetry", "低温充电过流1"),
     false, kNoLamp, Shown("S_Protect18")},
    {18, "PROTECT_CHG_UTOV", "低温充电过压保护", QOR_TRANSLATE_NOOP("telemetry", "低温充电过压"),
     false, kNoLamp, Shown("S_Protect19")},
    {19, "PROTECT_CHG_SHORT", "充电短路保护", QOR_TRANSLATE_NOOP("telemetry", "充电短路"), false,
     kNoLamp, Shown("S_Protect20")},
    {20, "PROTECT_PSP", "并联短路保护", "", false, kNoLamp, kNoLamp},
}};

// Bit 13 is the alarm-only charge short circuit, bit 19 the protection's.
constexpr std::array<std::string_view, 21> kAlarmProtectionIds{
    "pack_overvoltage",
    "battery_overvoltage",
    "cell_overvoltage",
    "pack_undervoltage",
    "battery_undervoltage",
    "cell_undervoltage",
    "charge_overcurrent",
    "discharge_overcurrent",
    "charge_overtemperature",
    "discharge_overtemperature",
    "charge_undertemperature",
    "discharge_undertemperature",
    "soc_low",
    "charge_short_circuit_alarm",
    "discharge_short_circuit",
    "reverse_connection",
    "cold_charge_overcurrent_0",
    "cold_charge_overcurrent_1",
    "cold_charge_overvoltage",
    "charge_short_circuit",
    "parallel_short_circuit",
};

// Index = Fail bit, in the same order as the rows of kFail.
constexpr std::array<std::string_view, 13> kFailIds{
    "voltage_sensor",     "temperature_sensor", "charge_circuit",
    "discharge_circuit",  "cell_damaged",       "heater",
    "end_of_life",        "panel_switch_off",   "charge_limit_circuit",
    "reverse_connection", "sampling_ic_comm",   "sampling_ic_sleep",
    "switch_off",
};
// Adding a row to kAlarmProtection without an id, or an id without a row, fails to compile. The
// rows hold bits 0..20 in order, so AlarmProtectionIds()[bit] names the row of that bit.
static_assert(kAlarmProtectionIds.size() == kAlarmProtection.size());

// These lamps have no StatusBit row of their own. Four sit beside bits 16..19, whose alarm column
// has kNoLamp or a hidden lamp. S_Protect21 sits beside bit 20, whose protection column is
// kNoLamp.
constexpr std::array<std::string_view, 5> kAlwaysOkLamps{"S_Alarm18", "S_Alarm19", "S_Alarm20",
                                                         "S_Alarm21", "S_Protect21"};

// Bits 9..12 have no page label and no lamp, so they only appear through their identifiers and
// names. Bit 6 keeps a hidden row whose lamp is still coloured by the bit.
constexpr std::array<StatusBit, 13> kFail{{
    {0, "FAULT_V_SENSOR", "电压传感器故障", QOR_TRANSLATE_NOOP("telemetry", "电压传感器失效"),
     false, Shown("S_Fail1"), kNoLamp},
    {1, "FAULT_T_SENSOR", "温度传感器故障", QOR_TRANSLATE_NOOP("telemetry", "温度传感器失效"),
     false, Shown("S_Fail2"), kNoLamp},
    {2, "FAULT_CHG", "充电回路故障", QOR_TRANSLATE_NOOP("telemetry", "充电管失效"), false,
     Shown("S_Fail3"), kNoLamp},
    {3, "FAULT_DIS", "放电回路故障", QOR_TRANSLATE_NOOP("telemetry", "放电管失效"), false,
     Shown("S_Fail4"), kNoLamp},
    {4, "FAULT_CELL_BAD", "电芯损坏", QOR_TRANSLATE_NOOP("telemetry", "电芯损坏"), false,
     Shown("S_Fail5"), kNoLamp},
    {5, "FAULT_HEATER", "加热器故障", QOR_TRANSLATE_NOOP("telemetry", "加热器失效"), false,
     Shown("S_Fail6"), kNoLamp},
    {6, "FAULT_END_LIFE", "寿命终止", QOR_TRANSLATE_NOOP("telemetry", "寿命终止"), true,
     Hidden("S_Fail7"), kNoLamp},
    {7, "FAULT_SW_OFF", "面板开关关闭", QOR_TRANSLATE_NOOP("telemetry", "面板开关关闭"), false,
     Shown("S_Fail8"), kNoLamp},
    {8, "FAULT_CHG_LIMIT", "限流充电回路故障", QOR_TRANSLATE_NOOP("telemetry", "限流充电回路失效"),
     false, Shown("S_Fail9"), kNoLamp},
    {9, "FAULT_REV", "反接失效", "", false, kNoLamp, kNoLamp},
    {10, "FAULT_536_COMM", "IC采样通信失败", "", false, kNoLamp, kNoLamp},
    {11, "FAULT_BQ_SLEEP", "IC休眠失败", "", false, kNoLamp, kNoLamp},
    {12, "FAULT_SWITCH_OFF", "面板开关关闭", "", false, kNoLamp, kNoLamp},
}};

// Keeps FailIds()[bit] in step with the rows of kFail.
static_assert(kFailIds.size() == kFail.size());

// Others has no name table, so identifier and record name stay empty; each bit only drives a lamp
// and labels its row.
constexpr std::array<StatusBit, 5> kOthers{{
    {0, "", "", QOR_TRANSLATE_NOOP("telemetry", "加热器"), false, Shown("S_Heater"), kNoLamp},
    {1, "", "", QOR_TRANSLATE_NOOP("telemetry", "满充计时"), false, Shown("S_ChgFullT"), kNoLamp},
    {2, "", "", QOR_TRANSLATE_NOOP("telemetry", "电压校准"), false, Shown("S_Adjusted_V"), kNoLamp},
    {3, "", "", QOR_TRANSLATE_NOOP("telemetry", "电流校准"), false, Shown("S_Adjusted_C"), kNoLamp},
    {4, "", "", QOR_TRANSLATE_NOOP("telemetry", "充电限流"), false, Shown("S_Chg_Limit"), kNoLamp},
}};

// Here the bit field holds a BattState value, not a bit number; there is no row for value 3, so
// FindStatusBit(BattStateValues(), 3) returns nullptr.
constexpr std::array<StatusBit, 4> kBattState{{
    {0, "STATUS_IDLE", "空闲", QOR_TRANSLATE_NOOP("telemetry", "空闲"), false,
     Shown("S_IdleStatus"), kNoLamp},
    {1, "STATUS_CHG", "充电", QOR_TRANSLATE_NOOP("telemetry", "充电"), false, Shown("S_ChgStatus"),
     kNoLamp},
    {2, "STATUS_DIS", "放电", QOR_TRANSLATE_NOOP("telemetry", "放电"), false, Shown("S_DisStatus"),
     kNoLamp},
    {4, "STATUS_FULL", "满充", QOR_TRANSLATE_NOOP("telemetry", "满电"), false,
     Shown("S_FullStatus"), kNoLamp},
}};

}  // namespace

// The spans point at namespace-scope constexpr arrays, so they stay valid for the whole run of the
// program.
std::span<const StatusBit> AlarmProtectionBits() noexcept {
    return kAlarmProtection;
}
std::span<const StatusBit> FailBits() noexcept {
    return kFail;
}
std::span<const StatusBit> OthersBits() noexcept {
    return kOthers;
}
std::span<const StatusBit> BattStateValues() noexcept {
    return kBattState;
}
std::span<const std::string_view> AlarmProtectionIds() noexcept {
    return kAlarmProtectionIds;
}
std::span<const std::string_view> FailIds() noexcept {
    return kFailIds;
}
// Returns the index of the first equal id, which is the bit because the id arrays are indexed by
// bit. For example, "soc_low" in AlarmProtectionIds() gives 12, and an unknown id gives -1.
int BitOfId(std::span<const std::string_view> ids, std::string_view id) noexcept {
    for (std::size_t i = 0; i < ids.size(); ++i)
        if (ids[i] == id) return static_cast<int>(i);
    return -1;
}
std::span<const std::string_view> AlwaysOkAlarmProtectionLamps() noexcept {
    return kAlwaysOkLamps;
}

// Matches on row.bit rather than position, which matters for BattState: value 4 is found in the
// fourth row, at index 3.
const StatusBit* FindStatusBit(std::span<const StatusBit> table, unsigned bit) noexcept {
    for (const StatusBit& row : table)
        if (row.bit == bit) return &row;
    return nullptr;
}

// The trailing blanks of the names separate them when the names of several set bits are
// concatenated into one record text.
const std::array<NameRow, 21> ProtectionNameTable{{
    {"PROTECT_PACK_OV", "Pack过压保护   "},
    {"PROTECT_BATT_OV", "Batt过压保护  "},
    {"PROTECT_CELL_OV", "Cell过压保护  "},
    {"PROTECT_PACK_UV", "Pack欠压保护  "},
    {"PROTECT_BATT_UV", "Batt欠压保护  "},
    {"PROTECT_CELL_UV", "Cell欠压保护  "},
    {"PROTECT_CHG_OC", "充电过流保护  "},
    {"PROTECT_DIS_OC", "放电过流保护  "},
    {"PROTECT_CHG_OT", "充电高温保护  "},
    {"PROTECT_DIS_OT", "放电高温保护  "},
    {"PROTECT_CHG_UT", "充电低温保护  "},
    {"PROTECT_DIS_UT", "放电低温保护  "},
    {"PROTECT_SOC_L  ", "容量过低保护  "},
    {"ALARM_CHG_SHORT", "充电短路保护  "},
    {"PROTECT_SHORT", "短路保护  "},
    {"PROTECT_REV", "反接保护  "},
    {"PROTECT_CHG_UTOC", "低温充电过流保护  "},
    {"PROTECT_CHG_UTOC1", "低温充电过流保护  "},
    {"PROTECT_CHG_UTOV  ", "低温充电过压保护  "},
    {"PROTECT_CHG_SHORT  ", "充电短路保护"},
    {"PROTECT_PSP  ", "并联短路保护"},
}};

// BitNames indexes this table by bit position, so the row order must follow the Fail bit order.
const std::array<NameRow, 13> FaultNameTable{{
    {"FAULT_V_SENSOR", "电压传感器故障  "},
    {"FAULT_T_SENSOR", "温度传感器故障  "},
    {"FAULT_CHG", "充电回路故障  "},
    {"FAULT_DIS", "放电回路故障  "},
    {"FAULT_CELL_BAD", "电芯损坏  "},
    {"FAULT_HEATER", "加热器故障  "},
    {"FAULT_END_LIFE", "寿命终止  "},
    {"FAULT_SW_OFF", "面板开关关闭  "},
    {"FAULT_CHG_LIMIT", "限流充电回路故障  "},
    {"FAULT_REV", "反接失效  "},
    {"FAULT_536_COMM", "IC采样通信失败"},
    {"FAULT_BQ_SLEEP", "IC休眠失败"},
    {"FAULT_SWITCH_OFF", "面板开关关闭"},
}};

const std::array<NameRow, 4> StateNameTable{{
    {"STATUS_IDLE", "空闲"},
    {"STATUS_CHG", "充电"},
    {"STATUS_DIS", "放电"},
    {"STATUS_FULL", "满充"},
}};

// The names of the name tables as the translation tools find them: without the trailing
// blanks, which stay outside the translation.
[[maybe_unused]] constexpr const char* kMarkedNames[] = {
    QOR_TRANSLATE_NOOP("status", "Pack过压保护"),
    QOR_TRANSLATE_NOOP("status", "Batt过压保护"),
    QOR_TRANSLATE_NOOP("status", "Cell过压保护"),
    QOR_TRANSLATE_NOOP("status", "Pack欠压保护"),
    QOR_TRANSLATE_NOOP("status", "Batt欠压保护"),
    QOR_TRANSLATE_NOOP("status", "Cell欠压保护"),
    QOR_TRANSLATE_NOOP("status", "充电过流保护"),
    QOR_TRANSLATE_NOOP("status", "放电过流保护"),
    QOR_TRANSLATE_NOOP("status", "充电高温保护"),
    QOR_TRANSLATE_NOOP("status", "放电高温保护"),
    QOR_TRANSLATE_NOOP("status", "充电低温保护"),
    QOR_TRANSLATE_NOOP("status", "放电低温保护"),
    QOR_TRANSLATE_NOOP("status", "容量过低保护"),
    QOR_TRANSLATE_NOOP("status", "充电短路保护"),
    QOR_TRANSLATE_NOOP("status", "短路保护"),
    QOR_TRANSLATE_NOOP("status", "反接保护"),
    QOR_TRANSLATE_NOOP("status", "低温充电过流保护"),
    QOR_TRANSLATE_NOOP("status", "低温充电过压保护"),
    QOR_TRANSLATE_NOOP("status", "并联短路保护"),
    QOR_TRANSLATE_NOOP("status", "电压传感器故障"),
    QOR_TRANSLATE_NOOP("status", "温度传感器故障"),
    QOR_TRANSLATE_NOOP("status", "充电回路故障"),
    QOR_TRANSLATE_NOOP("status", "放电回路故障"),
    QOR_TRANSLATE_NOOP("status", "电芯损坏"),
    QOR_TRANSLATE_NOOP("status", "加热器故障"),
    QOR_TRANSLATE_NOOP("status", "寿命终止"),
    QOR_TRANSLATE_NOOP("status", "面板开关关闭"),
    QOR_TRANSLATE_NOOP("status", "限流充电回路故障"),
    QOR_TRANSLATE_NOOP("status", "反接失效"),
    QOR_TRANSLATE_NOOP("status", "IC采样通信失败"),
    QOR_TRANSLATE_NOOP("status", "IC休眠失败"),
    QOR_TRANSLATE_NOOP("status", "空闲"),
    QOR_TRANSLATE_NOOP("status", "充电"),
    QOR_TRANSLATE_NOOP("status", "放电"),
    QOR_TRANSLATE_NOOP("status", "满充"),
    QOR_TRANSLATE_NOOP("status", "未定义位"),
};

// Without a translator the name comes back unchanged, trailing blanks included.
std::string NameText(std::string_view name, Translate translate) {
    if (!translate) return std::string(name);
    // An empty or all-blank name gives npos, so trimmed stays empty and the name is returned as
    // is, without asking the translator for an empty text.
    const std::size_t end = name.find_last_not_of(' ');
    const std::string_view trimmed =
        end == std::string_view::npos ? name.substr(0, 0) : name.substr(0, end + 1);
    if (trimmed.empty()) return std::string(name);
    // The translation comes first, then the original trailing blanks. For example, "短路保护  " is
    // translated as "短路保护", and "  " is appended after the translated text.
    return translate(kStatusNameContext, trimmed) + std::string(name.substr(trimmed.size()));
}

// Scans bits 0..31 from low to high, so the names come out in bit order. With ProtectionNameTable,
// word 0x5 sets bits 0 and 2 and gives "Pack过压保护   Cell过压保护  ". A set bit 25 has no row and adds
// "未定义位25  ".
std::string BitNames(std::span<const NameRow> table, std::uint32_t word, Translate translate) {
    std::string text;
    for (unsigned bit = 0; bit < 32; ++bit) {
        // The shift is done on a 32-bit unsigned one, so bit 31 is tested without overflowing a
        // signed int.
        if ((word & (std::uint32_t{1} << bit)) == 0) continue;
        if (bit < table.size()) {
            text += NameText(table[bit].name, translate);
        } else {
            // Only "未定义位" goes through translation; the bit number and the two blanks are appended
            // untranslated.
            text += NameText("未定义位", translate);
            text += std::to_string(bit);
            text += "  ";
        }
    }
    return text;
}

}  // namespace qor::telemetry
