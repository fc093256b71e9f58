/*
 * Appends values to a byte vector low byte first, and each call returns the writer so calls chain.
 * For example, u32(0x11223344) appends 44 33 22 11, and zeros(n) appends n zero bytes.
 */
#include "protocol/payload.h"

namespace qor::protocol {

PayloadWriter& PayloadWriter::u8(std::uint8_t v) {
    bytes_.push_back(v);
    return *this;
}

PayloadWriter& PayloadWriter::u16(std::uint16_t v) {
    bytes_.push_back(static_cast<std::uint8_t>(v));
    bytes_.push_back(static_cast<std::uint8_t>(v >> 8));
    return *this;
}

PayloadWriter& PayloadWriter::u32(std::uint32_t v) {
    for (int b = 0; b < 4; ++b) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * b)));
    return *this;
}

PayloadWriter& PayloadWriter::zeros(std::size_t n) {
    bytes_.insert(bytes_.end(), n, 0);
    return *this;
}

}  // namespace qor::protocol
