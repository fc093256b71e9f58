// The module's run history: accumulated running minutes, minutes of this run, number of runs
// and the reason code of the last exit, int32 each. The 0x8E answer carries it after the
// status byte; the 0x0F write sends it as its payload.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "protocol/answer.h"
#include "protocol/codes.h"
#include "protocol/field_table.h"
#include "protocol/value_description.h"

namespace qor::bms {

inline constexpr std::size_t kRunHistorySize = 16;

using RunHistory = std::array<std::int32_t, 4>;

std::span<const protocol::Field<RunHistory>> RunHistoryFields() noexcept;
std::vector<std::uint8_t> EncodeRunHistory(const RunHistory& history);
protocol::Decoded<RunHistory> DecodeRunHistory(std::span<const std::uint8_t> bytes,
                                               std::size_t at = 0) noexcept;

// Why the module last stopped running, as UTF-8 text: the whole 32-bit code is compared, so
// only 0..8 and 255 have their own texts; every other code is "多重退出/未定义". Each text is
// a source text of context "records" (the views translate it; files keep it).
std::string_view ExitReasonText(std::int32_t reason) noexcept;

// The 0x8E answer: the four counters behind the status byte.
protocol::Decoded<RunHistory> DecodeRunHistoryAnswer(const protocol::Frame& frame) noexcept;
inline constexpr protocol::AnswerBinding<RunHistory> kRunHistoryAnswer{
    protocol::code::Response(protocol::code::kExitHistory), DecodeRunHistoryAnswer,
    RunHistoryFields};

// The history as the page "    系统控制    " shows it: runningMinutes, runMinutes, runs (the
// page's captions and units), lastExitReason (the code, as the module keeps it) and
// lastExitReasonText (the page's text of the code).
std::span<const protocol::ValueDescription<RunHistory>> RunHistoryDescriptions() noexcept;

}  // namespace qor::bms
