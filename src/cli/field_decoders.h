// Decoded fields of a received frame, by response code: one entry point over every
// decoder of the tool, used by `qorbms decode` and by the fuzz target.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "protocol/frame.h"

namespace qor::cli {

struct DecodedField {
    std::string name;
    std::variant<std::int64_t, std::string> value;  // strings are UTF-8
};

// Appends the fields of `frame` when a decoder exists for its code; false when none.
bool DecodeFields(const protocol::Frame& frame, std::vector<DecodedField>& out);

}  // namespace qor::cli
