// The results of a check as the line's station and CI read them: a JUnit XML file (root
// `testsuites`, one `testsuite` named by the plan's title with `tests` and `failures`, one
// `testcase` per step with classname "qorbms.check", a `failure` whose message holds the
// expected and measured values) and one JSON object {"title", "passed", "steps": [...]}.
#pragma once

#include <QByteArray>
#include <string>
#include <vector>

namespace qor::service {

// One step as it is reported: its texts and reason already in the words the output gets (the
// run's language; the JSON keys and the JUnit structure are the same in every language).
struct ReportedStep {
    std::string name;
    std::string expected;
    std::string measured;
    bool passed = false;
    std::string reason;  // empty when it passed
};

inline constexpr const char* kJUnitClassName = "qorbms.check";

// "期望 2800..3650 mV，实测 V7 3700 mV：V7 超出范围" in the current language ("expected
// 2800..3650 mV, measured V7 3700 mV: V7 out of range"), the reason only when given.
std::string FailureMessage(const ReportedStep& step);

QByteArray JUnitXml(const std::string& title, const std::vector<ReportedStep>& steps);
// One line, without its newline.
QByteArray CheckJson(const std::string& title, const std::vector<ReportedStep>& steps);

}  // namespace qor::service
