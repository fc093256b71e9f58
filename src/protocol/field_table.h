// Field tables: a wire layout as rows {name, offset, type, member}. One decode loop reads
// every row with a FrameReader into a struct, one encode loop writes a struct back into
// bytes; both tell whether every row stayed inside the bytes they were given.
//
//   constexpr protocol::Field<Clock> kClockRows[] = {
//       {"year", 0, FieldType::U16, protocol::Member<&Clock::year>()}, ...};
//   const auto decoded = protocol::DecodeFields<Clock>(kClockRows, reader, 8);
//   if (!decoded.complete()) ...  // the frame was too short for the layout
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

#include "protocol/frame.h"

namespace qor::protocol {

enum class FieldType : std::uint8_t { U8, I16, U16, I32, U32 };

constexpr std::size_t FieldWidth(FieldType type) noexcept {
    switch (type) {
        case FieldType::U8:
            return 1;
        case FieldType::I16:
        case FieldType::U16:
            return 2;
        case FieldType::I32:
        case FieldType::U32:
            break;
    }
    return 4;
}

// The widest decimal text a field of `type` can give (the value description's `widest` of a
// field shown as a plain decimal): the most digits, and the minus sign of a signed type.
constexpr std::string_view WidestDecimal(FieldType type) noexcept {
    switch (type) {
        case FieldType::U8:
            return "255";
        case FieldType::I16:
            return "-32768";
        case FieldType::U16:
            return "65535";
        case FieldType::I32:
            return "-2147483648";
        case FieldType::U32:
            break;
    }
    return "4294967295";
}

// How a row reaches its member of the record: the value as a sign-correct int64, and a
// store that truncates to the member's type.
template <typename Record>
struct FieldAccess {
    std::int64_t (*get)(const Record&) noexcept = nullptr;
    void (*set)(Record&, std::int64_t) noexcept = nullptr;
};

namespace detail {
template <typename T>
struct MemberPointer;
template <typename C, typename V>
struct MemberPointer<V C::*> {
    using Class = C;
    using Value = V;
};
}  // namespace detail

// A plain member: Member<&Record::soc>().
template <auto M>
constexpr auto Member() noexcept {
    using Record = typename detail::MemberPointer<decltype(M)>::Class;
    using Value = typename detail::MemberPointer<decltype(M)>::Value;
    return FieldAccess<Record>{
        [](const Record& r) noexcept -> std::int64_t { return r.*M; },
        [](Record& r, std::int64_t v) noexcept { r.*M = static_cast<Value>(v); }};
}

// Element K of an array member: Element<&Record::cells, 3>().
template <auto A, std::size_t K>
constexpr auto Element() noexcept {
    using Record = typename detail::MemberPointer<decltype(A)>::Class;
    using Value = typename detail::MemberPointer<decltype(A)>::Value::value_type;
    return FieldAccess<Record>{
        [](const Record& r) noexcept -> std::int64_t { return (r.*A)[K]; },
        [](Record& r, std::int64_t v) noexcept { (r.*A)[K] = static_cast<Value>(v); }};
}

// Element K of a record that is itself an array: Index<Values, 3>().
template <typename Array, std::size_t K>
constexpr FieldAccess<Array> Index() noexcept {
    using Value = typename Array::value_type;
    return FieldAccess<Array>{
        [](const Array& r) noexcept -> std::int64_t { return r[K]; },
        [](Array& r, std::int64_t v) noexcept { r[K] = static_cast<Value>(v); }};
}

// A member of a struct member: Nested<&Record::start, &Clock::year>().
template <auto Outer, auto Inner>
constexpr auto Nested() noexcept {
    using Record = typename detail::MemberPointer<decltype(Outer)>::Class;
    using Value = typename detail::MemberPointer<decltype(Inner)>::Value;
    return FieldAccess<Record>{
        [](const Record& r) noexcept -> std::int64_t { return (r.*Outer).*Inner; },
        [](Record& r, std::int64_t v) noexcept { (r.*Outer).*Inner = static_cast<Value>(v); }};
}

template <typename Record>
struct Field {
    std::string_view name;
    std::size_t offset;  // from the start of the layout
    FieldType type;
    FieldAccess<Record> access;
};

// Bytes a layout covers: the end of its last-ending row.
template <typename Record>
constexpr std::size_t LayoutSize(std::span<const Field<Record>> rows) noexcept {
    std::size_t end = 0;
    for (const Field<Record>& f : rows)
        if (f.offset + FieldWidth(f.type) > end) end = f.offset + FieldWidth(f.type);
    return end;
}

// A decoded record and where its bytes came from.
template <typename Record>
struct Decoded {
    Record value{};
    bool ok = true;       // every read stayed inside the bytes the reader holds
    bool inFrame = true;  // ... and inside the frame (none came from the zero fill behind it)

    bool complete() const noexcept { return ok && inFrame; }
};

// Reads row after row at `at + offset` into `out`. A read outside the reader's bytes yields 0
// (see FrameReader); the reader's flags tell afterwards.
template <typename Record>
void ReadFields(std::span<const Field<Record>> rows, FrameReader& reader, std::size_t at,
                Record& out) noexcept {
    for (const Field<Record>& f : rows) {
        std::int64_t value = 0;
        const std::size_t offset = at + f.offset;
        switch (f.type) {
            case FieldType::U8:
                value = reader.u8(offset);
                break;
            case FieldType::I16:
                value = reader.i16(offset);
                break;
            case FieldType::U16:
                value = reader.u16(offset);
                break;
            case FieldType::I32:
                value = reader.i32(offset);
                break;
            case FieldType::U32:
                value = reader.u32(offset);
                break;
        }
        f.access.set(out, value);
    }
}

// The layout read from a fresh reader: `ok`/`inFrame` are those of this decode alone.
template <typename Record>
Decoded<Record> DecodeFields(std::span<const Field<Record>> rows, FrameReader reader,
                             std::size_t at = 0) noexcept {
    Decoded<Record> d;
    ReadFields(rows, reader, at, d.value);
    d.ok = reader.ok();
    d.inFrame = reader.ok() && !reader.pastFrame();
    return d;
}

// The layout read from `bytes` (the frame is the whole span).
template <typename Record>
Decoded<Record> DecodeFields(std::span<const Field<Record>> rows,
                             std::span<const std::uint8_t> bytes, std::size_t at = 0) noexcept {
    return DecodeFields(rows, FrameReader(bytes, bytes.size()), at);
}

// Writes every row at `at + offset` of `out`, little-endian. A row that does not fit is
// skipped; false when any was.
template <typename Record>
bool EncodeFields(std::span<const Field<Record>> rows, const Record& record,
                  std::span<std::uint8_t> out, std::size_t at = 0) noexcept {
    bool fits = true;
    for (const Field<Record>& f : rows) {
        const std::size_t width = FieldWidth(f.type);
        const std::size_t offset = at + f.offset;
        if (offset > out.size() || width > out.size() - offset) {
            fits = false;
            continue;
        }
        const auto value = static_cast<std::uint64_t>(f.access.get(record));
        for (std::size_t b = 0; b < width; ++b)
            out[offset + b] = static_cast<std::uint8_t>(value >> (8 * b));
    }
    return fits;
}

}  // namespace qor::protocol
