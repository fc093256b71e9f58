// Response frames as a module sends them, for tests that feed the receive path.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "protocol/frame.h"

namespace qor::test {

using Bytes = std::vector<std::uint8_t>;

// A zero-filled receive copy, as the scanner hands frames to decoders.
struct FrameCopy {
    std::array<std::uint8_t, protocol::kRxFrameSize> bytes{};
    std::size_t size = 0;

    protocol::Frame frame() const {
        return {std::span<const std::uint8_t, protocol::kRxFrameSize>(bytes), size};
    }
    // `width` little-endian bytes of `value` at `offset`.
    void put(std::size_t offset, std::uint32_t value, std::size_t width) {
        for (std::size_t b = 0; b < width; ++b)
            bytes[offset + b] = static_cast<std::uint8_t>(value >> (8 * b));
    }
};

// A whole frame: address, length, board type, code, marker, payload, checksum.
inline Bytes ResponseFrame(std::uint8_t address, std::uint8_t code,
                           std::span<const std::uint8_t> payload) {
    Bytes out(payload.size() + 16);
    out.resize(protocol::BuildFrame(out, address, code, payload));
    return out;
}

// A 0x94 text message: status 0, then the text bytes as given.
template <typename Text>
Bytes MessageFrame(std::uint8_t address, const Text& text) {
    Bytes payload{0};
    payload.insert(payload.end(), text.begin(), text.end());
    return ResponseFrame(address, 0x94, payload);
}

}  // namespace qor::test
