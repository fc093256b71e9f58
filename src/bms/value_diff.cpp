/*
 * Binds the generic row-by-row comparison to two fixed description tables, the 48 parameter rows
 * and the rows a .kb file of the given form holds, and returns the rows that differ in row order.
 */
#include "bms/value_diff.h"

#include "bms/calibration_files.h"

namespace qor::bms {

std::vector<ValueDifference> DiffParameters(const ParameterValues& module,
                                            const ParameterValues& file) {
    return DiffValues<ParameterValues>(ParameterDescriptions(), module, file);
}

std::vector<ValueDifference> DiffKbFileValues(const KbBlock& module, const KbBlock& file,
                                              KbForm form) {
    return DiffValues<KbBlock>(KbFileDescriptions(form), module, file);
}

}  // namespace qor::bms
