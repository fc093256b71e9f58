/*
 * Builds request frames and reads little-endian values out of received ones. BuildFrame writes the
 * header, the payload and a trailing checksum from FrameChecksum, and BuildCommand is BuildFrame
 * without a payload. Every FrameReader read passes through take, which bounds-checks it first.
 */
#include "protocol/frame.h"

#include <cstring>

namespace qor::protocol {

std::uint8_t FrameChecksum(const std::uint8_t* bytes, std::size_t count) noexcept {
    // A wide accumulator lets the compiler vectorise the loop; only the low 8 bits count.
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < count; ++i) sum += bytes[i];
    // Example: 0xFF and 0x02 sum to 0x101, which the cast cuts to 0x01.
    return static_cast<std::uint8_t>(sum);
}

std::size_t BuildFrame(std::span<std::uint8_t> out, std::uint8_t address, std::uint8_t code,
                       std::span<const std::uint8_t> payload) noexcept {
    // L must fit the 16-bit length field, so the payload can be at most 0xFFFF - 4 bytes.
    if (payload.size() > 0xFFFFu - 4u) return 0;
    const std::size_t length = 4 + payload.size();
    // Example: a 3-byte payload gives L = 7 and size 11, and the checksum over out[1..9] lands in
    // out[10].
    const std::size_t size = length + 4;
    if (out.size() < size) return 0;

    out[0] = address;
    out[1] = static_cast<std::uint8_t>(length >> 8);
    out[2] = static_cast<std::uint8_t>(length & 0xFF);
    out[3] = kBoardType;
    out[4] = code;
    out[5] = kMarkerHigh;
    out[6] = kMarkerLow;
    if (!payload.empty()) std::memcpy(out.data() + 7, payload.data(), payload.size());
    out[size - 1] = FrameChecksum(out.data() + 1, size - 2);
    return size;
}

std::size_t BuildCommand(std::span<std::uint8_t> out, std::uint8_t address,
                         std::uint8_t code) noexcept {
    return BuildFrame(out, address, code, {});
}

bool FrameReader::take(std::size_t offset, std::size_t width) noexcept {
    // The offset test comes first so that bytes_.size() - offset cannot wrap. With 10 bytes,
    // offset 8 and width 4 fail because 4 > 2.
    if (offset > bytes_.size() || width > bytes_.size() - offset) {
        ok_ = false;
        return false;
    }
    if (offset + width > frameSize_) pastFrame_ = true;
    return true;
}

std::uint8_t FrameReader::u8(std::size_t offset) noexcept {
    if (!take(offset, 1)) return 0;
    return bytes_[offset];
}

std::uint16_t FrameReader::u16(std::size_t offset) noexcept {
    if (!take(offset, 2)) return 0;
    // Low byte first: 0x34 0x12 reads as 0x1234.
    return static_cast<std::uint16_t>(bytes_[offset] | (bytes_[offset + 1] << 8));
}

std::uint32_t FrameReader::u32(std::size_t offset) noexcept {
    if (!take(offset, 4)) return 0;
    return static_cast<std::uint32_t>(bytes_[offset]) |
           (static_cast<std::uint32_t>(bytes_[offset + 1]) << 8) |
           (static_cast<std::uint32_t>(bytes_[offset + 2]) << 16) |
           (static_cast<std::uint32_t>(bytes_[offset + 3]) << 24);
}

}  // namespace qor::protocol
