// What a value means to a person, described once next to its field table: a stable English
// key (JSON, metric and report names), the window's caption (Chinese source text, marked for
// translation), the window's unit text and the value as the window presents it (scaled,
// truncated, as a date text ...). Pages, the command line's text and JSON and the CSV writers
// all walk these tables, so a value reads the same wherever it is shown. Standard library
// only, so each feature core keeps its descriptions beside its field table.
//
//   constexpr protocol::ValueDescription<RatedCapacity> kCapacity[] = {
//       {"ratedCapacityAh", "bms", QOR_TRANSLATE_NOOP("bms", "额定容量："), "【AH】",
//        [](const RatedCapacity& c) -> protocol::Shown { return c.mah / 1000; }}};
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qor::protocol {

// A value as a person sees it: a whole number (a JSON number) or a UTF-8 text ("2014.12.05").
using Shown = std::variant<std::int64_t, std::string>;

template <typename Record>
struct ValueDescription {
    std::string_view key;      // stable English key; never translated
    const char* context;       // translation context of the caption
    std::string_view caption;  // the window's caption, Chinese source text
    std::string_view unit;     // the window's unit text ("【mS】"); empty when none
    Shown (*show)(const Record&);
    // The caption of the grid column, row or input the value stands in, when the caption
    // alone names it only on its page ("PACK  电  压" for the K under "上传 K 值", "充电电流"
    // for the K in row "上传K"); same context; empty when the caption says it all.
    std::string_view within = {};
    // The value's column in the window's CSV log when it is not `key` ("PackVADC").
    std::string_view csvColumn = {};
    // The widest text the value can take in its text form, in either language ("-32768" for
    // a signed 16-bit field shown as a decimal): pages size its cell or box for it before
    // any value arrives. Empty when the value is not shown in a sized control.
    std::string_view widest = {};
};

// The CSV log's column name of a described value.
template <typename Record>
constexpr std::string_view CsvColumn(const ValueDescription<Record>& d) noexcept {
    return d.csvColumn.empty() ? d.key : d.csvColumn;
}

// One described value of one record, ready to print.
struct ShownValue {
    std::string_view key;
    const char* context;
    std::string_view caption;
    std::string_view unit;
    Shown value;
    std::string_view within = {};  // as ValueDescription::within
};

template <typename Record, std::size_t N>
std::vector<ShownValue> ShowAll(std::span<const ValueDescription<Record>, N> rows,
                                const Record& r) {
    std::vector<ShownValue> out;
    out.reserve(rows.size());
    for (const ValueDescription<Record>& d : rows)
        out.push_back({d.key, d.context, d.caption, d.unit, d.show(r), d.within});
    return out;
}

}  // namespace qor::protocol
