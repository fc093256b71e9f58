/*
 * Converts calibration blocks and parameter sets to and from single text lines. KbFileRows takes a
 * prefix of the block's field table, and each row's field type decides whether it is a K or a B.
 * EncodeKbFile and ParseKbFile walk the same rows in the same order, so a saved file reads back
 * into the same fields. TokenReader hands out one range-checked integer per row. A .bms file walks
 * kBmsParameterSet the same way, indexing values by parameter number.
 */
#include "bms/calibration_files.h"

#include <cstdint>
#include <span>

namespace qor::bms {

namespace {

// These asserts tie the file counts to the layout: eight current values in the long form, four in
// the short form, plus the voltage Ks and four temperature Ks.
static_assert(kKbFileLongCount == kVoltageKCount + 8 + kKbFileTemperatureCount);
static_assert(kKbFileShortCount == kVoltageKCount + 4 + kKbFileTemperatureCount);

// The rows of a layout's file: the block's rows up to the fourth temperature K. K rows are
// the uint16 ones, B rows the int16 ones.
std::span<const protocol::Field<KbBlock>> KbFileRows(KbForm layout) noexcept {
    // Taking the first KbFileCount rows drops temperature K 5..8, so only K 1..4 reach a file.
    return KbFields(layout).first(KbFileCount(layout));
}

bool IsKRow(const protocol::Field<KbBlock>& row) noexcept {
    return row.type == protocol::FieldType::U16;
}

// Whitespace-separated tokens, each an optional sign and decimal digits.
class TokenReader {
  public:
    explicit TokenReader(std::string_view text) : text_(text) {}

    // Each call skips blanks and takes the next token. It returns nullopt at the end of the text,
    // for a bare sign, for any non-digit, or for a value outside [min, max].
    std::optional<std::int64_t> next(std::int64_t min, std::int64_t max) {
        while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
        const std::size_t start = pos_;
        while (pos_ < text_.size() && !IsBlank(text_[pos_])) ++pos_;
        std::string_view token = text_.substr(start, pos_ - start);
        bool negative = false;
        if (!token.empty() && (token.front() == '-' || token.front() == '+')) {
            negative = token.front() == '-';
            token.remove_prefix(1);
        }
        if (token.empty()) return std::nullopt;
        std::int64_t magnitude = 0;
        for (char c : token) {
            if (c < '0' || c > '9') return std::nullopt;
            magnitude = magnitude * 10 + (c - '0');
            // The cap stops accumulation long before int64 overflow. It is far above every bound a
            // caller passes.
            if (magnitude > (std::int64_t{1} << 40)) return std::nullopt;  // far outside
        }
        const std::int64_t value = negative ? -magnitude : magnitude;
        // The range check applies to the signed value, so "-0" gives 0 and "+5" gives 5.
        if (value < min || value > max) return std::nullopt;
        return value;
    }

  private:
    static bool IsBlank(char c) noexcept {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

constexpr std::int64_t kInt32Min = INT32_MIN;
constexpr std::int64_t kInt32Max = INT32_MAX;

void Append(std::string& line, std::int64_t value) {
    line += std::to_string(value);
    line += '\t';
}

}  // namespace

std::span<const protocol::ValueDescription<KbBlock>> KbFileDescriptions(KbForm layout) noexcept {
    return KbDescriptions(layout).first(KbFileCount(layout));
}

std::string EncodeKbFile(const KbBlock& values, KbForm layout) {
    std::string line;
    for (const protocol::Field<KbBlock>& row : KbFileRows(layout)) {
        const std::int64_t v = row.access.get(values);
        // K values go through int16 on the way out. For example, 65535 is written as -1.
        Append(line, IsKRow(row) ? static_cast<std::int16_t>(v) : v);
    }
    return line + "\r\n";
}

std::optional<KbBlock> ParseKbFile(std::string_view text, KbForm layout) {
    TokenReader reader(text);
    KbBlock values;
    for (const protocol::Field<KbBlock>& row : KbFileRows(layout)) {
        const auto v =
            IsKRow(row) ? reader.next(INT16_MIN, UINT16_MAX) : reader.next(kInt32Min, kInt32Max);
        // One bad or missing token rejects the whole file. No partial block is returned.
        if (!v) return std::nullopt;
        row.access.set(values, *v);
    }
    return values;
}

std::string EncodeBmsFile(const ParameterValues& values) {
    std::string line;
    // Parameter numbers are 1-based, so the value of parameter n sits at index n - 1.
    for (const BmsParameter& p : kBmsParameterSet) Append(line, values[p.number - 1]);
    return line + "\r\n";
}

std::optional<ParameterValues> ParseBmsFile(std::string_view text) {
    TokenReader reader(text);
    ParameterValues values{};
    for (const BmsParameter& p : kBmsParameterSet) {
        const auto parsed = reader.next(kInt32Min, kInt32Max);
        if (!parsed) return std::nullopt;
        values[p.number - 1] = static_cast<std::int32_t>(*parsed);
    }
    return values;
}

}  // namespace qor::bms
