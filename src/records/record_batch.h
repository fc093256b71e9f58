// A record log travels as a stream of frames, five record slots each. After the status byte
// every frame holds the batch header, T (records in the transfer), D (delivered so far, this
// frame included) and n (records in this frame), each uint16, two zero bytes, then the five
// slots; unused slots are zeros. An empty log is one frame with T = D = n = 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "protocol/field_table.h"

namespace qor::records {

inline constexpr std::size_t kRecordsPerFrame = 5;
inline constexpr std::size_t kBatchHeaderSize = 8;

struct BatchHeader {
    std::uint16_t total = 0;      // T
    std::uint16_t delivered = 0;  // D
    std::uint16_t count = 0;      // n

    friend bool operator==(const BatchHeader&, const BatchHeader&) = default;
};

std::span<const protocol::Field<BatchHeader>> BatchHeaderFields() noexcept;

// Bytes of one frame's batch after the status byte, and where slot `slot` starts in it.
constexpr std::size_t BatchSize(std::size_t slotSize) noexcept {
    return kBatchHeaderSize + kRecordsPerFrame * slotSize;
}
constexpr std::size_t SlotOffset(std::size_t slot, std::size_t slotSize) noexcept {
    return kBatchHeaderSize + slot * slotSize;
}

// Writes the header at the start of `batch`; false when `batch` is shorter than the header.
bool EncodeBatchHeader(const BatchHeader& header, std::span<std::uint8_t> batch) noexcept;
// The header at `at` of `bytes`; not complete() when the bytes end before it does.
protocol::Decoded<BatchHeader> DecodeBatchHeader(std::span<const std::uint8_t> bytes,
                                                 std::size_t at = 0) noexcept;

}  // namespace qor::records
