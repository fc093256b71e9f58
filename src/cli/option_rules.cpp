/*
 * Checks numbers and language codes against the shared option rules, so a value from a settings
 * file and the same option on the command line are judged alike. CheckNumber parses the whole text
 * with std::from_chars, as an integer or as a finite double depending on the rule, and then tests
 * the range. CheckLanguage matches the text against kLanguageCodes. Both fill an optional
 * translated reason on failure. NumberValidator wraps CheckNumber in a CLI11 validator whose
 * message and help name show the bounds as BoundText formats them.
 */
#include "cli/option_rules.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "common/tr.h"

namespace qor::cli {
namespace {

// Integer rules print their bounds as whole numbers, e.g. 4000000 rather than QString::number's
// default "4e+06". Fractional bounds such as 0.05 keep the default format.
QString Bound(const NumberRule& rule, double value) {
    return rule.integer ? QString::number(static_cast<qint64>(value)) : QString::number(value);
}

std::string BoundText(const NumberRule& rule, double value) {
    return Bound(rule, value).toStdString();
}

}  // namespace

std::optional<double> CheckNumber(const NumberRule& rule, std::string_view text, QString* why) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    std::optional<double> value;
    if (rule.integer) {
        std::int64_t n = 0;
        const auto [end, ec] = std::from_chars(first, last, n);
        // The parse must consume the whole text: "12abc" stops early, so end != last and the text
        // is refused. An empty text is refused as well.
        if (ec == std::errc() && end == last && !text.empty()) value = static_cast<double>(n);
    } else {
        double d = 0;
        const auto [end, ec] = std::from_chars(first, last, d);
        // isfinite refuses an infinite or NaN double, so only finite values reach the range test.
        if (ec == std::errc() && end == last && !text.empty() && std::isfinite(d)) value = d;
    }
    // Written so that NaN fails too.
    if (value && *value >= rule.min && *value <= rule.max) return value;
    if (why)
        *why = common::Tr(rule.integer ? QOR_TEXT("cli", "须为 %1 到 %2 之间的整数")
                                       : QOR_TEXT("cli", "须为 %1 到 %2 之间的秒数"),
                          {Bound(rule, rule.min), Bound(rule, rule.max)});
    return std::nullopt;
}

bool CheckLanguage(std::string_view text, QString* why) {
    for (std::string_view code : kLanguageCodes)
        if (text == code) return true;
    if (why) {
        QStringList codes;
        for (std::string_view code : kLanguageCodes)
            codes << QString::fromLatin1(code.data(), static_cast<qsizetype>(code.size()));
        *why = common::Tr(QOR_TEXT("cli", "须为 %1 之一"), {codes.join(QLatin1String(", "))});
    }
    return false;
}

CLI::Validator NumberValidator(const NumberRule& rule) {
    CLI::Validator validator(
        [rule](std::string& input) -> std::string {
            // This call passes no `why`. CLI11 takes an empty returned string as success and any
            // other string as the error message.
            if (CheckNumber(rule, input)) return {};
            return "Value " + input + " not in range " + BoundText(rule, rule.min) + " to " +
                   BoundText(rule, rule.max);
        },
        std::string(rule.integer ? "INT" : "FLOAT") + " in [" + BoundText(rule, rule.min) + " - " +
            BoundText(rule, rule.max) + "]");
    return validator;
}

}  // namespace qor::cli
