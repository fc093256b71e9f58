/*
 * Builds the field tables of the long and short history forms and the auto record at compile time.
 * Static asserts check their byte sizes and the answer lengths against them. The public functions
 * hand out spans over the filled rows, and the encode and decode wrappers pass those spans to the
 * generic field routines. A wrong offset or row count therefore fails the build, not a decode.
 */
#include "records/record_layouts.h"

#include <string_view>
#include <utility>

#include "protocol/tables.h"
#include "records/record_batch.h"

namespace qor::records {

namespace {

using protocol::ClockBlock;
using protocol::Element;
using protocol::Field;
using protocol::FieldType;
using protocol::Member;
using protocol::Nested;

// Names are taken by element index, so V1 is cells[0].
constexpr std::array<std::string_view, kRecordCellCount> kCellNames{
    "V1", "V2",  "V3",  "V4",  "V5",  "V6",  "V7",  "V8",
    "V9", "V10", "V11", "V12", "V13", "V14", "V15", "V16"};
constexpr std::array<std::string_view, kRecordTemperatureCount> kTemperatureNames{"T1", "T2", "T3",
                                                                                  "T4"};
using StampNames = std::array<std::string_view, 7>;
// Each list follows the order of ClockBlockFields' rows and of the access list in stamp(), which
// pairs them by index.
constexpr StampNames kStartNames{"startYear", "startMonth",  "startWeekday", "startDay",
                                 "startHour", "startMinute", "startSecond"};
constexpr StampNames kEndNames{"endYear", "endMonth",  "endWeekday", "endDay",
                               "endHour", "endMinute", "endSecond"};
constexpr StampNames kStampNames{"year", "month", "weekday", "day", "hour", "minute", "second"};

// A layout's rows, put together in order at compile time.
template <typename Record, std::size_t N>
struct Rows {
    // N is the capacity and count is how many rows add() has filled. Adding more than N rows while
    // the constexpr layout is built stops the compile.
    std::array<Field<Record>, N> rows{};
    std::size_t count = 0;

    constexpr void add(Field<Record> f) { rows[count++] = f; }

    // The clock block's rows, reached through the record's stamp member S.
    template <auto S>
    constexpr void stamp(std::size_t at, const StampNames& names) {
        // The clock block's own offsets are shifted by `at`. For this to work, its first seven
        // rows must come in the order year, month, weekday, day, hour, minute, second.
        const auto clock = protocol::ClockBlockFields();
        const protocol::FieldAccess<Record> access[] = {
            Nested<S, &ClockBlock::year>(),    Nested<S, &ClockBlock::month>(),
            Nested<S, &ClockBlock::weekday>(), Nested<S, &ClockBlock::day>(),
            Nested<S, &ClockBlock::hour>(),    Nested<S, &ClockBlock::minute>(),
            Nested<S, &ClockBlock::second>()};
        // Stamps sit at 0 and 8, so each stamp slot spans eight bytes and mode starts at 16.
        for (std::size_t i = 0; i < names.size(); ++i)
            add({names[i], at + clock[i].offset, clock[i].type, access[i]});
    }

    // One row per element of the array member A.
    template <auto A, std::size_t M, std::size_t... K>
    constexpr void elements(std::size_t at, FieldType type,
                            const std::array<std::string_view, M>& names,
                            std::index_sequence<K...>) {
        (add({names[K], at + K * protocol::FieldWidth(type), type, Element<A, K>()}), ...);
    }
};

// The short form's shared word.
constexpr protocol::FieldAccess<HistoryRecord> kSharedWord{
    [](const HistoryRecord& r) noexcept -> std::int64_t {
        // Protection keeps bits 0..18, and fault keeps bits 0..12 shifted up by 19. For example,
        // protection 0x5 and fault 0x3 give 0x180005. Higher bits of either word are dropped.
        return (r.protection & kShortProtectionMask) | (r.fault & kShortFaultMask)
                                                           << kShortFaultShift;
    },
    [](HistoryRecord& r, std::int64_t v) noexcept {
        // Splits the word back into its two parts, so 0x180005 decodes to protection 5 and fault
        // 3.
        const auto word = static_cast<std::uint32_t>(v);
        r.protection = word & kShortProtectionMask;
        r.fault = (word >> kShortFaultShift) & kShortFaultMask;
    }};

// 7 + 7 stamp rows, mode, current, voltage and capacity, the two words of the long form, the
// temperature, 4 temperatures and 16 cells come to 41 rows.
constexpr std::size_t kHistoryRowCount = 7 + 7 + 4 + 2 + 1 + 4 + 16;

constexpr auto HistoryRows(HistoryForm form) {
    Rows<HistoryRecord, kHistoryRowCount> r;
    r.stamp<&HistoryRecord::start>(0, kStartNames);
    r.stamp<&HistoryRecord::end>(8, kEndNames);
    r.add({"mode", 16, FieldType::U32, Member<&HistoryRecord::mode>()});
    r.add({"current", 20, FieldType::I32, Member<&HistoryRecord::current>()});
    r.add({"voltage", 24, FieldType::I32, Member<&HistoryRecord::voltage>()});
    r.add({"capacity", 28, FieldType::I32, Member<&HistoryRecord::capacity>()});
    // `at` is where the temperature starts. It is 40 in the long form and 36 in the short one,
    // where one shared word replaces two.
    std::size_t at = 32;
    if (form == HistoryForm::Long) {
        r.add({"protection", 32, FieldType::U32, Member<&HistoryRecord::protection>()});
        r.add({"fault", 36, FieldType::U32, Member<&HistoryRecord::fault>()});
        at = 40;
    } else {
        // One row backed by kSharedWord, so decoding splits the word and encoding joins it.
        r.add({"protectionFault", 32, FieldType::U32, kSharedWord});
        at = 36;
    }
    r.add({"temperature", at, FieldType::I16, Member<&HistoryRecord::temperature>()});
    // Long form: temperature at 40, T1..T4 at 42..49, zeros at 50..51, and V1..V16 at 52..83,
    // which ends at 84. The short form is the same four bytes earlier and ends at 80.
    r.elements<&HistoryRecord::temperatures>(at + 2, FieldType::I16, kTemperatureNames,
                                             std::make_index_sequence<kRecordTemperatureCount>());
    // Two zero bytes, then the cells.
    r.elements<&HistoryRecord::cells>(at + 12, FieldType::U16, kCellNames,
                                      std::make_index_sequence<kRecordCellCount>());
    return r;
}

constexpr auto kHistoryLong = HistoryRows(HistoryForm::Long);
constexpr auto kHistoryShort = HistoryRows(HistoryForm::Short);

constexpr auto AutoRows() {
    // 7 + 6 + 1 + 4 + 16 = 34 rows, all of which are filled.
    Rows<AutoRecord, 7 + 6 + 1 + 4 + 16> r;
    r.stamp<&AutoRecord::stamp>(0, kStampNames);
    r.add({"mode", 8, FieldType::U32, Member<&AutoRecord::mode>()});
    r.add({"current", 12, FieldType::I32, Member<&AutoRecord::current>()});
    // Unlike in a history record, voltage and capacity are unsigned here.
    r.add({"voltage", 16, FieldType::U32, Member<&AutoRecord::voltage>()});
    r.add({"capacity", 20, FieldType::U32, Member<&AutoRecord::capacity>()});
    r.add({"protection", 24, FieldType::U32, Member<&AutoRecord::protection>()});
    r.add({"fault", 28, FieldType::U32, Member<&AutoRecord::fault>()});
    r.add({"temperature", 32, FieldType::I16, Member<&AutoRecord::temperature>()});
    r.elements<&AutoRecord::temperatures>(34, FieldType::I16, kTemperatureNames,
                                          std::make_index_sequence<kRecordTemperatureCount>());
    // Temperature at 32, T1..T4 at 34..41, bytes 42..43 not covered, and V1..V16 at 44..75, which
    // ends at 76.
    r.elements<&AutoRecord::cells>(44, FieldType::U16, kCellNames,
                                   std::make_index_sequence<kRecordCellCount>());
    return r;
}

constexpr auto kAuto = AutoRows();

// Only the first `count` rows are used; default entries left over in the array stay out.
template <typename Record, std::size_t N>
constexpr std::span<const Field<Record>> Used(const Rows<Record, N>& r) {
    return std::span<const Field<Record>>(r.rows.data(), r.count);
}

static_assert(protocol::LayoutSize(Used(kHistoryLong)) == kHistoryLongSize);
static_assert(protocol::LayoutSize(Used(kHistoryShort)) == kHistoryShortSize);
static_assert(protocol::LayoutSize(Used(kAuto)) == kAutoRecordSize);
// The long form fills every reserved row. The short form leaves one row unfilled, which Used()
// leaves out.
static_assert(kHistoryLong.count == kHistoryRowCount &&
              kHistoryShort.count == kHistoryRowCount - 1);
static_assert(kAuto.count == kAuto.rows.size());
// For example, the long form's answer is 5 + 8 + 5 × 84 = 433 bytes, the short form's 413 and the
// auto answer's 393.
static_assert(protocol::length::kHistoryLong == 5 + BatchSize(kHistoryLongSize) &&
                  protocol::length::kHistoryShort == 5 + BatchSize(kHistoryShortSize) &&
                  protocol::length::kAutoRecords == 5 + BatchSize(kAutoRecordSize),
              "a record answer is the status byte and one batch");

}  // namespace

// The form selects the table, and every encode and decode below goes through these spans.
std::span<const Field<HistoryRecord>> HistoryRecordFields(HistoryForm form) noexcept {
    return Used(form == HistoryForm::Long ? kHistoryLong : kHistoryShort);
}

std::span<const Field<AutoRecord>> AutoRecordFields() noexcept {
    return Used(kAuto);
}

// Bytes the rows do not cover, such as the two after the temperatures, are left as they are in
// `out`.
bool EncodeHistoryRecord(const HistoryRecord& record, HistoryForm form, std::span<std::uint8_t> out,
                         std::size_t at) noexcept {
    return protocol::EncodeFields(HistoryRecordFields(form), record, out, at);
}

bool EncodeAutoRecord(const AutoRecord& record, std::span<std::uint8_t> out,
                      std::size_t at) noexcept {
    return protocol::EncodeFields(AutoRecordFields(), record, out, at);
}

protocol::Decoded<HistoryRecord> DecodeHistoryRecord(std::span<const std::uint8_t> bytes,
                                                     HistoryForm form, std::size_t at) noexcept {
    return protocol::DecodeFields(HistoryRecordFields(form), bytes, at);
}

protocol::Decoded<AutoRecord> DecodeAutoRecord(std::span<const std::uint8_t> bytes,
                                               std::size_t at) noexcept {
    return protocol::DecodeFields(AutoRecordFields(), bytes, at);
}

}  // namespace qor::records
