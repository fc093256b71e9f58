/*
 * Turns the command rows into the lookups the rest of the tool uses. It provides response lengths
 * and names by response code, result texts by result code, and a compile-time table of host-sent
 * requests searched by request code.
 */
#include "protocol/tables.h"

#include <algorithm>

#include "protocol/codes.h"
#include "protocol/tr_text.h"

namespace qor::protocol {
namespace {

// Indexed by result code 0..9, in the same order as the result constants.
constexpr std::array<std::string_view, 10> kResultTexts{{
    QOR_TRANSLATE_NOOP("protocol", "成功！"),
    QOR_TRANSLATE_NOOP("protocol", "失败！接收长度错误"),
    QOR_TRANSLATE_NOOP("protocol", "失败！命令长度错误"),
    QOR_TRANSLATE_NOOP("protocol", "失败！单板类型错误"),
    QOR_TRANSLATE_NOOP("protocol", "失败！命令号错误"),
    QOR_TRANSLATE_NOOP("protocol", "失败！握手字错误"),
    QOR_TRANSLATE_NOOP("protocol", "失败！校验和错误"),
    QOR_TRANSLATE_NOOP("protocol", "失败！操作错误"),
    QOR_TRANSLATE_NOOP("protocol", "失败！未连接错误"),
    QOR_TRANSLATE_NOOP("protocol", "失败！地址错误"),
}};

constexpr std::size_t CountSent() {
    std::size_t n = 0;
    // Evaluated at compile time, so the size of the sent table equals the number of host-sent
    // rows.
    for (const CommandRow& row : CommandRows()) n += row.hostSends ? 1 : 0;
    return n;
}

// requestLength 0: the request goes out in two forms (the calibration write, 70 or 62).
constexpr std::array<CommandInfo, CountSent()> MakeSent() {
    std::array<CommandInfo, CountSent()> sent{};
    std::size_t i = 0;
    for (const CommandRow& row : CommandRows()) {
        if (!row.hostSends) continue;
        // Rows keep their order, so kSent follows the order of CommandRows.
        sent[i++] = {row.request,
                     row.requestLengths[1] == 0 ? row.requestLengths[0] : std::uint16_t{0},
                     row.loginCheck, row.setsLastCode, row.purpose};
    }
    return sent;
}
constexpr std::array<CommandInfo, CountSent()> kSent = MakeSent();

}  // namespace

ResponseLengths LookupResponseLengths(std::uint8_t responseCode) noexcept {
    const CommandRow* row = FindResponseRow(responseCode);
    // A code without a row gets default-constructed lengths.
    return row != nullptr ? row->answer : ResponseLengths{};
}

std::string_view CommandName(std::uint8_t responseCode, bool voltageSampleRequested,
                             bool currentSampleRequested) noexcept {
    // Only the telemetry answer is renamed, and voltage wins when both samples are flagged.
    if (responseCode == code::kTelemetryAck) {
        if (voltageSampleRequested) return QOR_TRANSLATE_NOOP("protocol", "采样电压");
        if (currentSampleRequested) return QOR_TRANSLATE_NOOP("protocol", "采样电流");
    }
    const CommandRow* row = FindResponseRow(responseCode);
    return row != nullptr ? row->name : std::string_view{};
}

std::string_view ResultText(std::uint8_t resultCode) noexcept {
    if (resultCode < kResultTexts.size()) return kResultTexts[resultCode];
    if (resultCode == 255) return QOR_TRANSLATE_NOOP("protocol", "失败！其他未定义错误");
    // Codes 10..254 fall through to this default text.
    return QOR_TRANSLATE_NOOP("protocol", "失败！default错误");
}

std::span<const CommandInfo> CommandTable() noexcept {
    return kSent;
}

const CommandInfo* FindCommand(std::uint8_t request) noexcept {
    const auto table = CommandTable();
    // The binary search assumes kSent is in ascending request order; a row out of order may be
    // missed, and the lookup then returns null.
    const auto it = std::lower_bound(
        table.begin(), table.end(), request,
        [](const CommandInfo& row, std::uint8_t code) { return row.request < code; });
    // A lower bound that holds another request code means the code is absent.
    if (it == table.end() || it->request != request) return nullptr;
    return &*it;
}

}  // namespace qor::protocol
