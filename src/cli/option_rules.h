// The options a watch settings file shares with the command line, each with one rule: the
// file's value is read and checked exactly as the same option given on the command line.
#pragma once

#include <QString>
#include <array>
#include <optional>
#include <string_view>

namespace CLI {
class Validator;
}

namespace qor::cli {

struct NumberRule {
    const char* option;  // on the command line
    const char* key;     // in the settings file's [Watch]
    double min;
    double max;
    bool integer;  // whole numbers only
};

inline constexpr NumberRule kBaudRule{"--baud", "baud", 1, 4000000, true};
// Addresses a module takes on the bus.
inline constexpr NumberRule kAddressRule{"--address", "address", 0, 63, true};
// Milliseconds to wait for each answer: one millisecond up to an hour.
inline constexpr NumberRule kTimeoutRule{"--timeout", "timeout", 1, 3600000, true};
// Seconds between two queries of `watch`.
inline constexpr NumberRule kEveryRule{"--every", "interval", 0.05, 86400.0, false};

inline constexpr std::array<std::string_view, 2> kLanguageCodes{"en", "zh"};

// The value of `text` under `rule`, or nullopt with `why` (a text for people) set. Decimal
// only: "nan", "inf", hex, blanks and a unit after the number are refused, and a whole number
// for an integer rule.
std::optional<double> CheckNumber(const NumberRule& rule, std::string_view text,
                                  QString* why = nullptr);
// True for a language code of kLanguageCodes; otherwise false with `why` set.
bool CheckLanguage(std::string_view text, QString* why = nullptr);

// The command line's check of `rule` (its help shows the range as CLI::Range does).
CLI::Validator NumberValidator(const NumberRule& rule);

}  // namespace qor::cli
