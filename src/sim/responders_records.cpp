// Record logs kept in the module's flash: history alarm records (0x19 all, 0x2D the most
// recent N), auto-saved telemetry records (0x21), their erasures (0x1A, 0x22) and the exit
// history (0x0E). A log goes out as a stream of frames with five record slots each, headed
// by T (records in the transfer), D (delivered so far, this frame included) and n (records
// in this frame); an empty log is one frame with T = D = n = 0.
#include <algorithm>

#include "sim/responders.h"
#include "sim/virtual_module.h"

namespace qor::sim {

namespace code = protocol::code;

namespace {

constexpr std::size_t kRecordsPerFrame = 5;
constexpr std::size_t kHistoryLongSize = 84;
constexpr std::size_t kHistoryShortSize = 80;
constexpr std::size_t kAutoRecordSize = 76;

// Clock stamp `minutesBefore` minutes before the module clock.
std::array<std::uint8_t, 8> StampBefore(const ModuleState& s, std::int64_t minutesBefore) {
    const ClockBlock now = s.clock.now();
    const std::chrono::year_month_day ymd{std::chrono::year{now.year},
                                          std::chrono::month{now.month}, std::chrono::day{now.day}};
    // A clock set to a value that is no calendar time cannot count backwards; records then
    // carry it as it is.
    if (!ymd.ok() || now.hour > 23 || now.minute > 59 || now.second > 59)
        return bms::EncodeClockBlock(now);
    const std::chrono::sys_seconds at = std::chrono::sys_days{ymd} + std::chrono::hours{now.hour} +
                                        std::chrono::minutes{now.minute - minutesBefore} +
                                        std::chrono::seconds{now.second};
    const auto day = std::chrono::floor<std::chrono::days>(at);
    const std::chrono::year_month_day d{day};
    const std::chrono::hh_mm_ss hms{at - day};
    ClockBlock b;
    b.year = static_cast<std::uint16_t>(static_cast<int>(d.year()));
    b.month = static_cast<std::uint8_t>(static_cast<unsigned>(d.month()));
    b.day = static_cast<std::uint8_t>(static_cast<unsigned>(d.day()));
    b.weekday = static_cast<std::uint8_t>(std::chrono::weekday{day}.iso_encoding());
    b.hour = static_cast<std::uint8_t>(hms.hours().count());
    b.minute = static_cast<std::uint8_t>(hms.minutes().count());
    b.second = static_cast<std::uint8_t>(hms.seconds().count());
    return bms::EncodeClockBlock(b);
}

constexpr std::uint32_t kModes[4] = {1, 2, 0, 4};

std::int32_t CurrentFor(std::uint32_t mode, std::size_t k) {
    const auto wobble = static_cast<std::int32_t>(k % 7) * 130;
    if (mode == 1) return 30000 - wobble;
    if (mode == 2) return -35000 + wobble;
    return 0;
}

void AppendCells(PayloadWriter& w, std::size_t k) {
    for (std::size_t i = 0; i < 16; ++i)
        w.u16(static_cast<std::uint16_t>(3250 + (k * 7 + i * 3) % 60));
}

// History record k (1-based, oldest first) of a log of `count` records.
void AppendHistoryRecord(PayloadWriter& w, const ModuleState& s, std::size_t k, std::size_t count,
                         bool longForm) {
    const std::int64_t startBefore = static_cast<std::int64_t>(count - k + 1) * 97;
    const std::uint32_t mode = kModes[k % 4];
    // Every fifth episode ends with the module switched off (no protection and no fault).
    const std::uint32_t protection = k % 5 == 0 ? 0 : 1u << (k % 16);
    const std::uint32_t fault = k % 5 == 0 || k % 3 != 0 ? 0 : 1u << (k % 9);
    w.bytes(StampBefore(s, startBefore));
    w.bytes(StampBefore(s, startBefore - 3 - static_cast<std::int64_t>(k % 17)));
    w.u32(mode).i32(CurrentFor(mode, k));
    w.i32(static_cast<std::int32_t>(52000 + (k * 37) % 2000));
    w.i32(static_cast<std::int32_t>(40000 + (k * 613) % 60000));
    if (longForm)
        w.u32(protection).u32(fault);
    else
        w.u32((protection & 0x7FFFFu) | (fault & 0x3FFu) << 19);
    w.i16(static_cast<std::int16_t>(24 + k % 5));
    for (std::size_t t = 0; t < 4; ++t) w.i16(static_cast<std::int16_t>(26 + (k + t) % 6));
    w.zeros(2);
    AppendCells(w, k);
}

// Auto-saved record k (1-based, oldest first), one every ten minutes.
void AppendAutoRecord(PayloadWriter& w, const ModuleState& s, std::size_t k, std::size_t count) {
    const std::uint32_t mode = kModes[(k / 3) % 4];
    w.bytes(StampBefore(s, static_cast<std::int64_t>(count - k + 1) * 10));
    w.u32(mode).i32(CurrentFor(mode, k));
    w.u32(static_cast<std::uint32_t>(52000 + (k * 37) % 2000));
    w.u32(static_cast<std::uint32_t>(40000 + (k * 613) % 60000));
    w.u32(k % 11 == 0 ? 1u << 14 : 0).u32(k % 13 == 0 ? 1u : 0);
    w.i16(static_cast<std::int16_t>(24 + k % 5));
    for (std::size_t t = 0; t < 4; ++t) w.i16(static_cast<std::int16_t>(26 + (k + t) % 6));
    w.zeros(2);
    AppendCells(w, k);
}

// Records first..first+total-1 of the log (1-based) as a stream; `append` writes record k.
template <typename Append>
Reply Stream(std::uint8_t code, std::size_t first, std::size_t total, std::size_t slotSize,
             Append append) {
    Reply reply;
    reply.stream = true;
    std::size_t delivered = 0;
    do {
        const std::size_t n = std::min(kRecordsPerFrame, total - delivered);
        delivered += n;
        PayloadWriter w(8 + kRecordsPerFrame * slotSize);
        w.u16(static_cast<std::uint16_t>(total)).u16(static_cast<std::uint16_t>(delivered));
        w.u16(static_cast<std::uint16_t>(n)).zeros(2);
        for (std::size_t i = 0; i < n; ++i) append(w, first + delivered - n + i);
        w.zeros(8 + kRecordsPerFrame * slotSize - w.size());
        reply.frames.push_back(Answer{code, 0, w.take()});
    } while (delivered < total);
    return reply;
}

Reply HistoryRecords(ResponderContext& ctx, std::uint8_t code, std::size_t wanted) {
    const std::size_t count = ctx.state.historyCount;
    const std::size_t total = std::min(wanted, count);
    const bool longForm = ctx.options.historyLong;
    const ModuleState& s = ctx.state;
    return Stream(
        code, count - total + 1, total, longForm ? kHistoryLongSize : kHistoryShortSize,
        [&](PayloadWriter& w, std::size_t k) { AppendHistoryRecord(w, s, k, count, longForm); });
}

Reply AllHistory(ResponderContext& ctx, const Request& r) {
    return HistoryRecords(ctx, ResponseCode(r), ctx.state.historyCount);
}

// N travels in one byte; a host asking for 256 sends 0.
Reply RecentHistory(ResponderContext& ctx, const Request& r) {
    const std::uint8_t asked = PayloadOf(r).u8(0);
    const std::size_t n = asked == 0 ? 256 : asked;
    return HistoryRecords(ctx, ResponseCode(r), n);
}

Reply AutoRecords(ResponderContext& ctx, const Request& r) {
    const std::size_t count = ctx.state.autoRecordCount;
    const ModuleState& s = ctx.state;
    return Stream(ResponseCode(r), 1, count, kAutoRecordSize,
                  [&](PayloadWriter& w, std::size_t k) { AppendAutoRecord(w, s, k, count); });
}

Reply EraseHistory(ResponderContext& ctx, const Request& r) {
    ctx.state.historyCount = 0;
    return Single(ResponseCode(r));
}

Reply EraseAutoRecords(ResponderContext& ctx, const Request& r) {
    ctx.state.autoRecordCount = 0;
    return Single(ResponseCode(r));
}

Reply ExitHistory(ResponderContext& ctx, const Request& r) {
    PayloadWriter w(16);
    for (std::int32_t v : ctx.state.runHistory) w.i32(v);
    return Single(ResponseCode(r), w.take());
}

}  // namespace

void RegisterRecordResponders(ResponderTable& table) {
    table.add(code::kExitHistory, {4}, ExitHistory);
    table.add(code::kReadHistory, {4}, AllHistory);
    table.add(code::kEraseHistory, {4}, EraseHistory);
    table.add(code::kReadAutoRecords, {4}, AutoRecords);
    table.add(code::kEraseAutoRecords, {4}, EraseAutoRecords);
    table.add(code::kReadRecentHistory, {5}, RecentHistory);
}

}  // namespace qor::sim
