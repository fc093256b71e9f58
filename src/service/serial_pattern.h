// The serial-number pattern of a check plan: a regular expression that must match the whole
// serial-number text. RE2 runs it, so neither a pattern nor a text from outside can take
// unbounded time or stack: matching is linear in the text, nesting is limited and the
// compiled program has a memory bound. RE2's syntax has no back-references (\1) and no
// look-around ((?=...), (?!...), (?<=...), (?<!...)); a pattern with them is refused.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qor::service {

// The most memory one compiled pattern may take (RE2's max_mem): far more than any serial
// number's pattern needs; a pattern that would need more is refused as too large.
inline constexpr std::int64_t kSerialPatternMaxMem = std::int64_t{8} << 20;

// Why RE2 cannot take `pattern` (its own English text, e.g. "invalid escape sequence: \1",
// "pattern too large - compile failed"); nullopt when it can.
std::optional<std::string> SerialPatternError(const std::string& pattern);

// Whether `pattern` matches the whole of `text`; false for a pattern that SerialPatternError
// refuses.
bool SerialPatternMatches(const std::string& pattern, const std::string& text);

}  // namespace qor::service
