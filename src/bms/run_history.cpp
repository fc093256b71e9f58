/*
 * Describes the four int32 counters once, as a field table. From that table it derives the 16-byte
 * write payload, the decoding of the answer and the rows the page shows. ExitReasonText maps a
 * reason code to a source text that the page translates.
 */
#include "bms/run_history.h"

#include <iterator>
#include <string>

#include "protocol/codes.h"
#include "protocol/tables.h"
#include "protocol/tr_text.h"

namespace qor::bms {

namespace {

using protocol::FieldType;
using protocol::Index;

// Each counter takes 4 bytes at the next offset, ending at byte 16; Index<RunHistory, n> binds a
// row to array element n.
constexpr protocol::Field<RunHistory> kRows[] = {
    {"runningMinutes", 0, FieldType::I32, Index<RunHistory, 0>()},
    {"runMinutes", 4, FieldType::I32, Index<RunHistory, 1>()},
    {"runs", 8, FieldType::I32, Index<RunHistory, 2>()},
    {"lastExitReason", 12, FieldType::I32, Index<RunHistory, 3>()},
};
// These tie the table to the wire: the write request is 4 bytes longer than the payload, and the
// answer is 5 bytes longer.
static_assert(protocol::LayoutSize<RunHistory>(kRows) == kRunHistorySize);
static_assert(protocol::RequestLength(protocol::code::kWriteRunHistory) == 4 + kRunHistorySize);
static_assert(protocol::length::kRunHistory == 5 + kRunHistorySize,
              "the 0x8E answer is the status byte and the history");

// Position is the code: reason 3 gives "Cell 欠压", reason 8 gives "反接".
constexpr std::string_view kExitReasons[] = {
    QOR_TRANSLATE_NOOP("records", "首次上电"),    QOR_TRANSLATE_NOOP("records", "面板开关关"),
    QOR_TRANSLATE_NOOP("records", "空闲"),        QOR_TRANSLATE_NOOP("records", "Cell 欠压"),
    QOR_TRANSLATE_NOOP("records", "Batt 欠压"),   QOR_TRANSLATE_NOOP("records", "放电短路"),
    QOR_TRANSLATE_NOOP("records", "进入Boot 区"), QOR_TRANSLATE_NOOP("records", "软件复位"),
    QOR_TRANSLATE_NOOP("records", "反接"),
};
constexpr std::int32_t kAbnormalExit = 255;

}  // namespace

// The range test runs in int32: 2 gives "空闲", 255 gives "异常", and -1 or 9 fall to the catch-all.
std::string_view ExitReasonText(std::int32_t reason) noexcept {
    if (reason >= 0 && reason < static_cast<std::int32_t>(std::size(kExitReasons)))
        return kExitReasons[reason];
    if (reason == kAbnormalExit) return QOR_TRANSLATE_NOOP("records", "异常");
    return QOR_TRANSLATE_NOOP("records", "多重退出/未定义");
}

std::span<const protocol::Field<RunHistory>> RunHistoryFields() noexcept {
    return kRows;
}

// The buffer is sized to the layout first; EncodeFields then writes each counter at its offset.
std::vector<std::uint8_t> EncodeRunHistory(const RunHistory& history) {
    std::vector<std::uint8_t> bytes(kRunHistorySize);
    protocol::EncodeFields<RunHistory>(kRows, history, bytes);
    return bytes;
}

protocol::Decoded<RunHistory> DecodeRunHistory(std::span<const std::uint8_t> bytes,
                                               std::size_t at) noexcept {
    return protocol::DecodeFields<RunHistory>(kRows, bytes, at);
}

protocol::Decoded<RunHistory> DecodeRunHistoryAnswer(const protocol::Frame& frame) noexcept {
    return protocol::DecodeAnswerFields(RunHistoryFields(), frame);
}

namespace {

// The counter is widened to int64 as the shown value, without narrowing.
template <std::size_t I>
protocol::Shown ShowCounter(const RunHistory& h) {
    return std::int64_t{h[I]};
}

// Rows in page order: three counters with units, then the raw reason code. A fifth row computes
// the reason's text from element 3 and carries no widest-value hint.
constexpr protocol::ValueDescription<RunHistory> kDescriptions[] = {
    {"runningMinutes",
     "bms",
     QOR_TRANSLATE_NOOP("bms", "累计运行时间"),
     "【min】",
     &ShowCounter<0>,
     {},
     {},
     protocol::WidestDecimal(protocol::FieldType::I32)},
    {"runMinutes",
     "bms",
     QOR_TRANSLATE_NOOP("bms", "本次运行时间"),
     "【min】",
     &ShowCounter<1>,
     {},
     {},
     protocol::WidestDecimal(protocol::FieldType::I32)},
    {"runs",
     "bms",
     QOR_TRANSLATE_NOOP("bms", "累计运行次数"),
     "【Times】",
     &ShowCounter<2>,
     {},
     {},
     protocol::WidestDecimal(protocol::FieldType::I32)},
    {"lastExitReason",
     "bms",
     QOR_TRANSLATE_NOOP("bms", "上次退出原因"),
     "",
     &ShowCounter<3>,
     {},
     {},
     protocol::WidestDecimal(protocol::FieldType::I32)},
    {"lastExitReasonText", "bms", QOR_TRANSLATE_NOOP("bms", "上次退出原因"), "",
     [](const RunHistory& h) -> protocol::Shown { return std::string(ExitReasonText(h[3])); }},
};

}  // namespace

std::span<const protocol::ValueDescription<RunHistory>> RunHistoryDescriptions() noexcept {
    return kDescriptions;
}

}  // namespace qor::bms
