// Meaning of the status words of a telemetry record: which bit is which, the identifier and
// record name of each bit, the page label of its indicator row and the lamps it drives; and
// the three fixed-width name tables that on-device records use.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "protocol/tr_text.h"

namespace qor::telemetry {

// How a lamp follows its bit.
enum class LampUse : std::uint8_t {
    None,      // the row has no lamp in this column
    Shown,     // visible, coloured by the bit
    Hidden,    // coloured by the bit but not visible
    AlwaysOk,  // hidden and painted the OK colour on every update, whatever the bit
};

struct Lamp {
    std::string_view shape;  // objectName of the lamp, e.g. "S_Alarm1"; empty with LampUse::None
    LampUse use = LampUse::None;
};

// One bit of Alarm/Protection, Fail or Others, or one value of BattState.
struct StatusBit {
    std::uint8_t bit;             // bit number (value of BattState for the state table)
    std::string_view identifier;  // "PROTECT_PACK_OV"; empty for Others
    std::string_view recordName;  // "Pack过压保护" (without the name tables' trailing blanks)
    std::string_view pageLabel;   // caption of the indicator row; empty when not shown
    bool rowHidden;               // the indicator row exists but is hidden
    Lamp lamp;                    // alarm column / fail / others / state lamp
    Lamp secondLamp;              // protection column of the shared table; None elsewhere
};

// Alarm and Protection share bits 0..20; `lamp` is the alarm column, `secondLamp` the
// protection column.
std::span<const StatusBit> AlarmProtectionBits() noexcept;  // 21 rows, bits 0..20
std::span<const StatusBit> FailBits() noexcept;             // 13 rows, bits 0..12
std::span<const StatusBit> OthersBits() noexcept;           // 5 rows, bits 0..4
std::span<const StatusBit> BattStateValues() noexcept;      // values 0, 1, 2, 4

// The stable English ids of the Alarm/Protection bits (index = bit, 21) and of the Fail bits
// (13), e.g. "cell_overvoltage": what plans, scripts and JSON name a bit by. Never renamed.
std::span<const std::string_view> AlarmProtectionIds() noexcept;
std::span<const std::string_view> FailIds() noexcept;
// The bit of `id` in one of those tables, or -1.
int BitOfId(std::span<const std::string_view> ids, std::string_view id) noexcept;

// Lamps that sit in the alarm/protection rows without a bit of their own and are painted
// the OK colour on every update (S_Alarm18..S_Alarm21 beside bits 16..19, S_Protect21).
std::span<const std::string_view> AlwaysOkAlarmProtectionLamps() noexcept;

// Balance bit k-1 drives lamp "Bls<k>", k = 1..16.
inline constexpr std::size_t kBalanceLampCount = 16;

// The row of `bit` in a table, or nullptr.
const StatusBit* FindStatusBit(std::span<const StatusBit> table, unsigned bit) noexcept;

// A row of a name table: the contents of its two fixed-width text fields, as UTF-8,
// including the trailing blanks that separate concatenated names. The Windows layout holds
// each field NUL-terminated in GBK in kNameFieldWidth (kStateNameFieldWidth) bytes.
struct NameRow {
    std::string_view identifier;
    std::string_view name;
};

inline constexpr std::size_t kNameFieldWidth = 50;
inline constexpr std::size_t kStateNameFieldWidth = 30;

extern const std::array<NameRow, 21> ProtectionNameTable;  // Protection bits 0..20
extern const std::array<NameRow, 13> FaultNameTable;       // Fail bits 0..12
extern const std::array<NameRow, 4> StateNameTable;        // BattState 0, 1, 2, 4

// Context under which the names of the name tables are translated (without their trailing
// blanks).
inline constexpr const char* kStatusNameContext = "status";

// The names of every set bit of `word` that has a row in `table`, concatenated in bit
// order (each with its trailing blanks); a set bit without a row gives "未定义位" followed
// by the bit number and two blanks. With `translate` each name is translated without its
// trailing blanks, which are kept after the translation.
std::string BitNames(std::span<const NameRow> table, std::uint32_t word,
                     Translate translate = nullptr);
// One name of a table row (or "未定义位"): `translate`d without its trailing blanks.
std::string NameText(std::string_view name, Translate translate);

}  // namespace qor::telemetry
