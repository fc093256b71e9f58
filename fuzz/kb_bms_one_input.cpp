/*
 * Parses the fuzz bytes as a .kb file in the long and the short layout and as a .bms file. Each
 * read that succeeds is encoded, parsed again and compared with the first values. For .kb, the
 * line must also end in CR LF and encode to the same line a second time. It returns the text of
 * the first rule that broke, or an empty string when every rule held.
 */
#include "kb_bms_one_input.h"

#include <string_view>

#include "bms/calibration_files.h"

namespace qor::fuzz {

std::string RunOneKbBms(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The two layouts are checked independently; a text that fails one layout can still be checked
    // under the other.
    for (const bms::KbForm layout : {bms::KbForm::Long, bms::KbForm::Short}) {
        const auto values = bms::ParseKbFile(text, layout);
        if (!values) continue;
        const std::string line = bms::EncodeKbFile(*values, layout);
        // The size test comes first because substr with a start past the end would throw
        // std::out_of_range for a line shorter than 2.
        if (line.size() < 2 || line.substr(line.size() - 2) != "\r\n")
            return "a .kb line does not end in CR LF";
        const auto again = bms::ParseKbFile(line, layout);
        if (!again) return "a written .kb line does not read back";
        if (*again != *values) return "a written .kb line reads back other values";
        // Encoding the reread values must give the identical line, so one write and read reaches a
        // fixed point.
        if (bms::EncodeKbFile(*again, layout) != line) return "a .kb line is not stable";
    }
    // The .bms check compares values only; no line ending or byte-for-byte stability is required
    // there.
    if (const auto parameters = bms::ParseBmsFile(text)) {
        const std::string line = bms::EncodeBmsFile(*parameters);
        const auto again = bms::ParseBmsFile(line);
        if (!again) return "a written .bms line does not read back";
        if (*again != *parameters) return "a written .bms line reads back other values";
    }
    return {};
}

}  // namespace qor::fuzz
