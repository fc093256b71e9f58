/*
 * Makes the text of every record cell: time stamps, values scaled by one thousandth with integer
 * arithmetic only, mode names, and status texts joined from the telemetry bit-name tables.
 * HistoryCellText and AutoCellText map each column to the helper and field it shows, passing the
 * translator down so the grids get translated names while a null translator keeps the source texts
 * for the CSV files. The caption, width and CSV header arrays are indexed by the same column
 * numbers as those two functions. CombinedNameTable is built once, during static initialization,
 * from the protection and fault tables.
 */
#include "records/record_texts.h"

#include "protocol/tr_text.h"

#include <cstddef>
#include <span>

namespace qor::records {

namespace {

using telemetry::BitNames;
using telemetry::NameRow;

// Plain decimal, no scaling and no padding.
std::string Plain(std::int64_t v) {
    return std::to_string(v);
}

// Rows below kShortFaultShift copy the protection names of the same bits; the next ten rows take
// fault bits 0..9, so fault bit b lands at row kShortFaultShift + b, matching ShortStatusWord's
// shift; row 29 is left blank.
std::array<NameRow, 30> MakeCombined() {
    std::array<NameRow, 30> rows{};
    for (std::size_t bit = 0; bit < kShortFaultShift; ++bit)
        rows[bit] = {telemetry::ProtectionNameTable[bit].identifier,
                     telemetry::ProtectionNameTable[bit].name};
    for (std::size_t bit = 0; bit < 10; ++bit)
        rows[kShortFaultShift + bit] = {telemetry::FaultNameTable[bit].identifier,
                                        telemetry::FaultNameTable[bit].name};
    rows[29] = {"", ""};
    return rows;
}

}  // namespace

// Fields are not zero-padded: year 2014, month 3, day 5, 9:07:00 give "2014-3-5 9:7:0 ". The
// reserve covers the usual length so the appends do not reallocate.
std::string StampText(const protocol::ClockBlock& s) {
    std::string t;
    t.reserve(24);
    t += Plain(s.year);
    t += '-';
    t += Plain(s.month);
    t += '-';
    t += Plain(s.day);
    t += ' ';
    t += Plain(s.hour);
    t += ':';
    t += Plain(s.minute);
    t += ':';
    t += Plain(s.second);
    t += ' ';
    return t;
}

std::string ScaledText(std::int64_t value) {
    // Exact decimal arithmetic: the product of an int32 and 0.001 has at most ten
    // significant digits, so the 15-digit general format shows it exactly.
    const bool negative = value < 0;
    // The magnitude is taken in unsigned arithmetic, so even the most negative int64 negates
    // without signed overflow.
    const std::uint64_t magnitude = negative ? std::uint64_t{0} - static_cast<std::uint64_t>(value)
                                             : static_cast<std::uint64_t>(value);
    std::string t = negative ? "-" : "";
    t += std::to_string(magnitude / 1000);
    // Example: -12345 gives magnitude 12345, integer part 12 and fraction 345, so "-12.345"; 5000
    // has fraction 0 and stays "5".
    unsigned fraction = static_cast<unsigned>(magnitude % 1000);
    if (fraction != 0) {
        // The fraction is written as three digits with leading zeros kept: 45 becomes "045", so
        // 1045 shows as "1.045".
        char digits[4] = {static_cast<char>('0' + fraction / 100),
                          static_cast<char>('0' + fraction / 10 % 10),
                          static_cast<char>('0' + fraction % 10), 0};
        std::size_t length = 3;
        while (digits[length - 1] == '0') --length;
        t += '.';
        t.append(digits, length);
    }
    return t;
}

// Mode 3, which has no table row, and every value above 4 fall to the default and show as numbers.
std::string ModeText(std::uint32_t mode, Translate translate) {
    // RecordModeIndex: modes 0, 1, 2 and 4 are rows 0..3 of StateNameTable.
    switch (mode) {
        case 0:
        case 1:
        case 2:
            return telemetry::NameText(telemetry::StateNameTable[mode].name, translate);
        case 4:
            return telemetry::NameText(telemetry::StateNameTable[3].name, translate);
        default:
            return Plain(mode);
    }
}

const std::array<NameRow, 30> CombinedNameTable = MakeCombined();

// When only one word is zero, its BitNames text is still joined to the other with the blank
// between them.
std::string LongStatusText(std::uint32_t protection, std::uint32_t fault, Translate translate) {
    if (protection == 0 && fault == 0)
        return Translated(translate, "records", QOR_TRANSLATE_NOOP("records", "关机"));
    return BitNames(telemetry::ProtectionNameTable, protection, translate) + " " +
           BitNames(telemetry::FaultNameTable, fault, translate);
}

// No special case for zero: a zero word gives whatever BitNames makes for no set bits.
std::string ShortStatusText(std::uint32_t word, Translate translate) {
    return BitNames(CombinedNameTable, word, translate);
}

// Unlike the long form, no blank separates the two name lists.
std::string AutoStatusText(std::uint32_t protection, std::uint32_t fault, Translate translate) {
    return BitNames(telemetry::ProtectionNameTable, protection, translate) +
           BitNames(telemetry::FaultNameTable, fault, translate);
}

// Each caption is both the grid's text and a translation source marked for the records context;
// the padding blanks are part of the text. Because std::array fills missing initializers with
// empty views, a forgotten caption gives an empty header cell rather than a compile error.
const std::array<std::string_view, kHistoryColumns> kHistoryCaptions{
    QOR_TRANSLATE_NOOP("records", "    序  号 "),
    QOR_TRANSLATE_NOOP("records", "       开 始 时 间"),
    QOR_TRANSLATE_NOOP("records", "       结 束 时 间"),
    QOR_TRANSLATE_NOOP("records", "    模   式"),
    QOR_TRANSLATE_NOOP("records", "    电  流"),
    QOR_TRANSLATE_NOOP("records", "    总电压"),
    QOR_TRANSLATE_NOOP("records", "    容  量"),
    QOR_TRANSLATE_NOOP("records", "       告 警 类 型"),
    QOR_TRANSLATE_NOOP("records", "环境温度"),
    QOR_TRANSLATE_NOOP("records", "电池温度1"),
    QOR_TRANSLATE_NOOP("records", "电池温度2"),
    QOR_TRANSLATE_NOOP("records", "电池温度3"),
    QOR_TRANSLATE_NOOP("records", "电池温度4"),
    QOR_TRANSLATE_NOOP("records", "  电 压1"),
    QOR_TRANSLATE_NOOP("records", "  电 压2"),
    QOR_TRANSLATE_NOOP("records", "  电 压3"),
    QOR_TRANSLATE_NOOP("records", "  电 压4"),
    QOR_TRANSLATE_NOOP("records", "  电 压5"),
    QOR_TRANSLATE_NOOP("records", "  电 压6"),
    QOR_TRANSLATE_NOOP("records", "  电 压7"),
    QOR_TRANSLATE_NOOP("records", "  电 压8"),
    QOR_TRANSLATE_NOOP("records", "  电 压9"),
    QOR_TRANSLATE_NOOP("records", "  电 压10"),
    QOR_TRANSLATE_NOOP("records", "  电 压11"),
    QOR_TRANSLATE_NOOP("records", "  电 压12"),
    QOR_TRANSLATE_NOOP("records", "  电 压13"),
    QOR_TRANSLATE_NOOP("records", "  电 压14"),
    QOR_TRANSLATE_NOOP("records", "  电 压15"),
    QOR_TRANSLATE_NOOP("records", "  电 压16")};

// One width per history column, in the same order as kHistoryCaptions; column 7, the status text,
// is the widest.
const std::array<int, kHistoryColumns> kHistoryColumnWidths{
    64, 103, 99, 67, 66, 63, 66, 112, 64, 64, 64, 64, 64, 64, 64,
    64, 64,  64, 64, 64, 64, 64, 64,  64, 64, 64, 64, 64, 64};

const std::array<std::string_view, kAutoColumns> kAutoCaptions{
    QOR_TRANSLATE_NOOP("records", "    序  号 "),
    QOR_TRANSLATE_NOOP("records", "       记 录 时 间"),
    QOR_TRANSLATE_NOOP("records", "    模   式"),
    QOR_TRANSLATE_NOOP("records", "    电  流"),
    QOR_TRANSLATE_NOOP("records", "    总电压"),
    QOR_TRANSLATE_NOOP("records", "    容  量"),
    QOR_TRANSLATE_NOOP("records", "     告    警    类    型   "),
    QOR_TRANSLATE_NOOP("records", "环境温度"),
    QOR_TRANSLATE_NOOP("records", "电池温度1"),
    QOR_TRANSLATE_NOOP("records", "电池温度2"),
    QOR_TRANSLATE_NOOP("records", "电池温度3"),
    QOR_TRANSLATE_NOOP("records", "电池温度4"),
    QOR_TRANSLATE_NOOP("records", "  电 压1"),
    QOR_TRANSLATE_NOOP("records", "  电 压2"),
    QOR_TRANSLATE_NOOP("records", "  电 压3"),
    QOR_TRANSLATE_NOOP("records", "  电 压4"),
    QOR_TRANSLATE_NOOP("records", "  电 压5"),
    QOR_TRANSLATE_NOOP("records", "  电 压6"),
    QOR_TRANSLATE_NOOP("records", "  电 压7"),
    QOR_TRANSLATE_NOOP("records", "  电 压8"),
    QOR_TRANSLATE_NOOP("records", "  电 压9"),
    QOR_TRANSLATE_NOOP("records", "  电 压10"),
    QOR_TRANSLATE_NOOP("records", "  电 压11"),
    QOR_TRANSLATE_NOOP("records", "  电 压12"),
    QOR_TRANSLATE_NOOP("records", "  电 压13"),
    QOR_TRANSLATE_NOOP("records", "  电 压14"),
    QOR_TRANSLATE_NOOP("records", "  电 压15"),
    QOR_TRANSLATE_NOOP("records", "  电 压16")};

// Auto record widths, again one per column in caption order, with column 6, the status, the
// widest.
const std::array<int, kAutoColumns> kAutoColumnWidths{64, 102, 64, 64, 64, 64, 117, 61, 64, 64,
                                                      64, 64,  64, 64, 64, 64, 64,  64, 64, 64,
                                                      64, 64,  64, 64, 64, 64, 64,  64};

// Two blanks inside the voltage captions, except those of cells 7 and 9.

const std::array<std::string_view, kHistoryColumns> kHistoryCsvHeader{
    "  序号",    "  开始时间", "  结束时间", "  模式",    "电流",      "总电压",
    "容量",      "告警类型",   "环境温度",   "电池温度1", "电池温度2", "电池温度3",
    "电池温度4", "电  压1",    "电  压2",    "电  压3",   "电  压4",   "电  压5",
    "电  压6",   "电压7",      "电  压8",    "电压9",     "电  压10",  "电  压11",
    "电  压12",  "电  压13",   "电  压14",   "电  压15",  "电  压16"};

const std::array<std::string_view, kAutoColumns> kAutoCsvHeader{
    "  序号",   "  记录时间  ", "  模式",    "电流",      "总电压",    "容量",
    "告警类型", "环境温度",     "电池温度1", "电池温度2", "电池温度3", "电池温度4",

    "电  压1",  "电  压2",      "电  压3",   "电  压4",   "电  压5",   "电  压6",
    "电压7",    "电  压8",      "电压9",     "电  压10",  "电  压11",  "电  压12",
    "电  压13", "电  压14",     "电  压15",  "电  压16"};

// Column map: 0 the row number, 1 and 2 the start and end stamps, 3 the mode, 4 to 6 current,
// voltage and capacity scaled by 0.001, 7 the status, 8 the ambient temperature, 9 to 12 four
// temperatures, 13 to 28 sixteen cells. Any other column gives an empty string.
std::string HistoryCellText(const HistoryRecord& r, HistoryForm form, std::size_t row, int column,
                            Translate translate) {
    switch (column) {
        case 0:
            return std::to_string(row);
        case 1:
            return StampText(r.start);
        case 2:
            return StampText(r.end);
        case 3:
            return ModeText(r.mode, translate);
        case 4:
            return ScaledText(r.current);
        case 5:
            return ScaledText(r.voltage);
        case 6:
            return ScaledText(r.capacity);
        case 7:
            // A short record's status is rebuilt into its single combined word so each bit is
            // named from CombinedNameTable.
            return form == HistoryForm::Long ? LongStatusText(r.protection, r.fault, translate)
                                             : ShortStatusText(ShortStatusWord(r), translate);
        case 8:
            return Plain(r.temperature);
        default:
            break;
    }
    // Example: column 10 shows temperatures[1]; column 13 shows cells[0] and column 28 cells[15].
    if (column >= 9 && column < 13)
        return Plain(r.temperatures[static_cast<std::size_t>(column - 9)]);
    if (column >= 13 && column < kHistoryColumns)
        return Plain(r.cells[static_cast<std::size_t>(column - 13)]);
    return {};
}

// Same layout as the history map without the end stamp, so every later column is one lower;
// current, voltage and capacity are shown unscaled here.
std::string AutoCellText(const AutoRecord& r, std::size_t row, int column, Translate translate) {
    switch (column) {
        case 0:
            return std::to_string(row);
        case 1:
            return StampText(r.stamp);
        case 2:
            return ModeText(r.mode, translate);
        case 3:
            return Plain(r.current);
        case 4:
            return Plain(r.voltage);
        case 5:
            return Plain(r.capacity);
        case 6:
            return AutoStatusText(r.protection, r.fault, translate);
        case 7:
            return Plain(r.temperature);
        default:
            break;
    }
    if (column >= 8 && column < 12)
        return Plain(r.temperatures[static_cast<std::size_t>(column - 8)]);
    // Example: column 12 shows cells[0], column 27 cells[15].
    if (column >= 12 && column < kAutoColumns)
        return Plain(r.cells[static_cast<std::size_t>(column - 12)]);
    return {};
}

}  // namespace qor::records
