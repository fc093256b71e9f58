/*
 * Describes the batch header once as a field table and routes encoding and decoding through the
 * shared field routines, so the layout and the codec read the same rows.
 */
#include "records/record_batch.h"

namespace qor::records {

namespace {

using protocol::FieldType;
using protocol::Member;

constexpr protocol::Field<BatchHeader> kRows[] = {
    {"T", 0, FieldType::U16, Member<&BatchHeader::total>()},
    {"D", 2, FieldType::U16, Member<&BatchHeader::delivered>()},
    {"n", 4, FieldType::U16, Member<&BatchHeader::count>()},
};
// Bytes 6 and 7 stay zero.
static_assert(protocol::LayoutSize<BatchHeader>(kRows) + 2 == kBatchHeaderSize);

}  // namespace

std::span<const protocol::Field<BatchHeader>> BatchHeaderFields() noexcept {
    return kRows;
}

bool EncodeBatchHeader(const BatchHeader& header, std::span<std::uint8_t> batch) noexcept {
    // Refuses any span shorter than all eight bytes, although the rows cover only six. Nothing is
    // written then, and bytes 6 and 7 are never written here.
    if (batch.size() < kBatchHeaderSize) return false;
    return protocol::EncodeFields<BatchHeader>(kRows, header, batch);
}

protocol::Decoded<BatchHeader> DecodeBatchHeader(std::span<const std::uint8_t> bytes,
                                                 std::size_t at) noexcept {
    // The two trailing bytes are not read or checked.
    return protocol::DecodeFields<BatchHeader>(kRows, bytes, at);
}

}  // namespace qor::records
