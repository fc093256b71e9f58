#include "service/parameter_groups.h"

#include <algorithm>

#include "protocol/tr_text.h"

namespace qor::service {

std::vector<ParameterGroup> ParameterGroups() {
    std::vector<ParameterGroup> groups;
    for (const bms::GroupGridInfo& grid : bms::kGroupGrids) {
        ParameterGroup g{grid.boxCaption, "bms", {}};
        for (std::size_t i = 0; i < bms::kParameterCount; ++i)
            if (bms::kBmsParameterSet[i].group == grid.grid) g.rows.push_back(i);
        std::ranges::stable_sort(g.rows, [](std::size_t a, std::size_t b) {
            return bms::kBmsParameterSet[a].groupRow < bms::kBmsParameterSet[b].groupRow;
        });
        groups.push_back(std::move(g));
    }
    ParameterGroup other{QOR_TRANSLATE_NOOP("report", "其他参数"), "report", {}};
    for (std::size_t i = 0; i < bms::kParameterCount; ++i)
        if (bms::kBmsParameterSet[i].group == bms::GroupGrid::None) other.rows.push_back(i);
    groups.push_back(std::move(other));
    return groups;
}

std::vector<bms::ValueDifference> GoldenDifferences(const bms::ParameterValues& module,
                                                    const bms::ParameterValues& golden) {
    return bms::DiffParameters(module, golden);
}

}  // namespace qor::service
