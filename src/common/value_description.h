// The command line's and the pages' forms of a described value (protocol/value_description.h):
// the caption in the current language, "<caption>: <value> <unit>", and a typed value read
// with or without its unit.
#pragma once

#include <QString>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/value_description.h"

namespace qor::common {

using protocol::Shown;
using protocol::ShownValue;

// The decimal or the text.
QString ShownText(const Shown& value);

// The widest text of a described value, for sizing its cell or box before any value arrives;
// empty when the description gives none.
template <typename Record>
QString WidestText(const protocol::ValueDescription<Record>& d) {
    return QString::fromUtf8(d.widest.data(), static_cast<qsizetype>(d.widest.size()));
}

// The caption in the current language, without the trailing "：" a label carries.
QString CaptionText(const char* context, std::string_view caption);

// The unit in the current language: the window's own form ("【mV】") in Chinese, the bare unit
// ("mV") in English, where brackets around a unit are not a convention.
QString UnitText(const char* context, std::string_view unit);

// "<caption>: <value> <unit>", the form the command line prints; "<caption> (<within>): ..."
// for a value its caption names only within a grid column, row or input.
QString ShownLine(const ShownValue& v);

// A typed value with or without its unit: "300", "300ms", "300 mS" and "300【mS】" all give
// "300" for the unit "【mS】" (the unit compared without its brackets, in any case).
QString WithoutUnit(const QString& text, std::string_view unit);

// The values typed for one item, each with or without its unit, a unit also accepted as a
// word of its own ("300 ms" split by the shell into "300" "ms"): the bare values.
std::vector<QString> WithoutUnits(std::span<const std::string> words, std::string_view unit);

}  // namespace qor::common
