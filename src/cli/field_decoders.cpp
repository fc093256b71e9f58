#include "cli/field_decoders.h"

namespace qor::cli {

bool DecodeFields(const protocol::Frame& /*frame*/, std::vector<DecodedField>& /*out*/) {
    return false;
}

}  // namespace qor::cli
