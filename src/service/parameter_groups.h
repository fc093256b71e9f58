// The 48 parameters as the service report lists them: in the groups of the parameter page
// (the group grids, each row under its group caption), then one group "other" for those no
// group grid shows; and each parameter that differs from a golden .bms file.
#pragma once

#include <QString>
#include <cstddef>
#include <string_view>
#include <vector>

#include "bms/parameter_block.h"
#include "bms/value_diff.h"

namespace qor::service {

struct ParameterGroup {
    std::string_view caption;  // the group box's caption (context "bms"), or "其他" ("report")
    const char* context;
    std::vector<std::size_t> rows;  // parameter indexes 0..47, in the group's row order
};

// The seven group grids in the page's order, then "other"; every parameter is in one group.
std::vector<ParameterGroup> ParameterGroups();

// A parameter's caption in the current language, as the report lists it: the caption of its
// group grid (what the window shows beside the value) followed by the full grid's caption in
// brackets only when that one adds a word (an ideograph, a Latin word) the first lacks; the
// full grid's caption alone for a parameter no group grid shows. Never one caption twice.
QString ParameterCaption(std::size_t index);

// The parameters whose shown value differs from the golden file's, by parameter index.
std::vector<bms::ValueDifference> GoldenDifferences(const bms::ParameterValues& module,
                                                    const bms::ParameterValues& golden);

}  // namespace qor::service
