#include "service/serial_pattern.h"

#include <re2/re2.h>

namespace qor::service {
namespace {

RE2::Options PatternOptions() {
    RE2::Options options;
    options.set_max_mem(kSerialPatternMaxMem);
    options.set_log_errors(false);  // a refused pattern is told by the caller, not on stderr
    return options;
}

}  // namespace

std::optional<std::string> SerialPatternError(const std::string& pattern) {
    const RE2 re(pattern, PatternOptions());
    if (re.ok()) return std::nullopt;
    return re.error();
}

bool SerialPatternMatches(const std::string& pattern, const std::string& text) {
    const RE2 re(pattern, PatternOptions());
    return re.ok() && RE2::FullMatch(text, re);
}

}  // namespace qor::service
