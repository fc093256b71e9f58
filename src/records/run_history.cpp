/*
 * Encodes and decodes the run history with one field table: four 32-bit integers at byte offsets
 * 0, 4, 8 and 12. The encoder, the decoder and RunHistoryFields all share that same table.
 */
#include "records/run_history.h"

#include "protocol/tables.h"

namespace qor::records {

namespace {

using protocol::FieldType;
using protocol::Index;

constexpr protocol::Field<RunHistory> kRows[] = {
    {"runningMinutes", 0, FieldType::I32, Index<RunHistory, 0>()},
    {"runMinutes", 4, FieldType::I32, Index<RunHistory, 1>()},
    {"runs", 8, FieldType::I32, Index<RunHistory, 2>()},
    {"lastExitReason", 12, FieldType::I32, Index<RunHistory, 3>()},
};
// Fails the build if the table's layout size and kRunHistorySize drift apart.
static_assert(protocol::LayoutSize<RunHistory>(kRows) == kRunHistorySize);
static_assert(protocol::length::kRunHistory == 5 + kRunHistorySize,
              "the 0x8E answer is the status byte and the history");

}  // namespace

std::span<const protocol::Field<RunHistory>> RunHistoryFields() noexcept {
    return kRows;
}

// The buffer is sized to kRunHistorySize before the fields are written into it.
std::vector<std::uint8_t> EncodeRunHistory(const RunHistory& history) {
    std::vector<std::uint8_t> bytes(kRunHistorySize);
    protocol::EncodeFields<RunHistory>(kRows, history, bytes);
    return bytes;
}

// Reads starting at offset `at`, so the history can be taken from inside a longer frame.
protocol::Decoded<RunHistory> DecodeRunHistory(std::span<const std::uint8_t> bytes,
                                               std::size_t at) noexcept {
    return protocol::DecodeFields<RunHistory>(kRows, bytes, at);
}

}  // namespace qor::records
