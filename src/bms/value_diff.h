// Two values of one layout compared as a person sees them: each described value (caption,
// unit, presentation) whose shown form differs, with both shown values. K values are compared
// as the window shows them (unsigned: a .kb's -25536 is the module's 40000), B values and
// parameters as signed numbers. The command line's `diff` and the pages' "与文件对比..." use it.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "bms/kb_block.h"
#include "bms/parameter_block.h"
#include "protocol/value_description.h"

namespace qor::bms {

// One described value that differs.
struct ValueDifference {
    std::size_t index;  // the row of the descriptions compared
    std::string_view key;
    const char* context;
    std::string_view caption;
    std::string_view unit;
    std::string_view within;
    protocol::Shown module;  // the value read from the module
    protocol::Shown file;    // the value of the file
};

// Every row of `rows` whose shown value differs between `module` and `file`, in row order.
template <typename Record>
std::vector<ValueDifference> DiffValues(std::span<const protocol::ValueDescription<Record>> rows,
                                        const Record& module, const Record& file) {
    std::vector<ValueDifference> out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const protocol::ValueDescription<Record>& d = rows[i];
        protocol::Shown m = d.show(module);
        protocol::Shown f = d.show(file);
        if (m == f) continue;
        out.push_back(
            {i, d.key, d.context, d.caption, d.unit, d.within, std::move(m), std::move(f)});
    }
    return out;
}

// The 48 parameters (ParameterDescriptions()).
std::vector<ValueDifference> DiffParameters(const ParameterValues& module,
                                            const ParameterValues& file);

// The values a .kb file of `form` holds (KbFileDescriptions(form)): every K and B of the
// form and temperature K 1..4; temperature K 5..8 are not in the file and not compared.
std::vector<ValueDifference> DiffKbFileValues(const KbBlock& module, const KbBlock& file,
                                              KbForm form);

}  // namespace qor::bms
