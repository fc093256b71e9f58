// Record logs kept in the module's flash: history alarm records (0x19 all, 0x2D the most
// recent N), auto-saved telemetry records (0x21), their erasures (0x1A, 0x22) and the exit
// history (0x0E). A log goes out as a stream of record batches (records/record_batch.h);
// the records are encoded with the records core's layouts.
#include <algorithm>

#include "bms/run_history.h"
#include "records/record_batch.h"
#include "records/record_layouts.h"
#include "sim/responders.h"
#include "sim/virtual_module.h"

namespace qor::sim {

namespace code = protocol::code;

namespace {

using records::AutoRecord;
using records::HistoryForm;
using records::HistoryRecord;

// Clock stamp `minutesBefore` minutes before the end of the records in flash.
ClockBlock StampBefore(const ModuleState& s, std::int64_t minutesBefore) {
    const ClockBlock end = s.recordsEndAt;
    const std::chrono::year_month_day ymd{std::chrono::year{end.year},
                                          std::chrono::month{end.month}, std::chrono::day{end.day}};
    // A clock set to a value that is no calendar time cannot count backwards; records then
    // carry it as it is.
    if (!ymd.ok() || end.hour > 23 || end.minute > 59 || end.second > 59) return end;
    const std::chrono::sys_seconds at = std::chrono::sys_days{ymd} + std::chrono::hours{end.hour} +
                                        std::chrono::minutes{end.minute - minutesBefore} +
                                        std::chrono::seconds{end.second};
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
    return b;
}

constexpr std::uint32_t kModes[4] = {1, 2, 0, 4};

std::int32_t CurrentFor(std::uint32_t mode, std::size_t k) {
    const auto wobble = static_cast<std::int32_t>(k % 7) * 130;
    if (mode == 1) return 30000 - wobble;
    if (mode == 2) return -35000 + wobble;
    return 0;
}

// Cell voltages, board and cell temperatures of record k.
template <typename Record>
void FillReadings(Record& r, std::size_t k) {
    r.temperature = static_cast<std::int16_t>(24 + k % 5);
    for (std::size_t t = 0; t < r.temperatures.size(); ++t)
        r.temperatures[t] = static_cast<std::int16_t>(26 + (k + t) % 6);
    for (std::size_t i = 0; i < r.cells.size(); ++i)
        r.cells[i] = static_cast<std::uint16_t>(3250 + (k * 7 + i * 3) % 60);
}

// History record k (1-based, oldest first) of a log of `count` records.
HistoryRecord MakeHistoryRecord(const ModuleState& s, std::size_t k, std::size_t count) {
    const std::int64_t startBefore = static_cast<std::int64_t>(count - k + 1) * 97;
    HistoryRecord r;
    r.start = StampBefore(s, startBefore);
    r.end = StampBefore(s, startBefore - 3 - static_cast<std::int64_t>(k % 17));
    r.mode = kModes[k % 4];
    r.current = CurrentFor(r.mode, k);
    r.voltage = static_cast<std::int32_t>(52000 + (k * 37) % 2000);
    r.capacity = static_cast<std::int32_t>(40000 + (k * 613) % 60000);
    // Every fifth episode ends with the module switched off (no protection and no fault).
    r.protection = k % 5 == 0 ? 0 : 1u << (k % 16);
    r.fault = k % 5 == 0 || k % 3 != 0 ? 0 : 1u << (k % 9);
    FillReadings(r, k);
    return r;
}

// Auto-saved record k (1-based, oldest first), one every ten minutes.
AutoRecord MakeAutoRecord(const ModuleState& s, std::size_t k, std::size_t count) {
    AutoRecord r;
    r.stamp = StampBefore(s, static_cast<std::int64_t>(count - k + 1) * 10);
    r.mode = kModes[(k / 3) % 4];
    r.current = CurrentFor(r.mode, k);
    r.voltage = static_cast<std::uint32_t>(52000 + (k * 37) % 2000);
    r.capacity = static_cast<std::uint32_t>(40000 + (k * 613) % 60000);
    r.protection = k % 11 == 0 ? 1u << 14 : 0;
    r.fault = k % 13 == 0 ? 1u : 0;
    FillReadings(r, k);
    return r;
}

// Records first..first+total-1 of the log (1-based) as a stream; `encode` writes record k
// into its slot of the batch.
template <typename Encode>
Reply Stream(std::uint8_t responseCode, std::size_t first, std::size_t total, std::size_t slotSize,
             Encode encode) {
    Reply reply;
    reply.stream = true;
    std::size_t delivered = 0;
    do {
        const std::size_t n = std::min(records::kRecordsPerFrame, total - delivered);
        delivered += n;
        std::vector<std::uint8_t> batch(records::BatchSize(slotSize));
        records::EncodeBatchHeader(
            {static_cast<std::uint16_t>(total), static_cast<std::uint16_t>(delivered),
             static_cast<std::uint16_t>(n)},
            batch);
        for (std::size_t i = 0; i < n; ++i)
            encode(first + delivered - n + i, std::span(batch), records::SlotOffset(i, slotSize));
        reply.frames.push_back(Answer{responseCode, 0, std::move(batch)});
    } while (delivered < total);
    return reply;
}

Reply HistoryRecords(ResponderContext& ctx, std::uint8_t code, std::size_t wanted) {
    const std::size_t count = ctx.state.historyCount;
    const std::size_t total = std::min(wanted, count);
    const HistoryForm form = ctx.options.historyLong ? HistoryForm::Long : HistoryForm::Short;
    const ModuleState& s = ctx.state;
    return Stream(code, count - total + 1, total, records::HistoryRecordSize(form),
                  [&](std::size_t k, std::span<std::uint8_t> batch, std::size_t at) {
                      records::EncodeHistoryRecord(MakeHistoryRecord(s, k, count), form, batch, at);
                  });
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
    return Stream(ResponseCode(r), 1, count, records::kAutoRecordSize,
                  [&](std::size_t k, std::span<std::uint8_t> batch, std::size_t at) {
                      records::EncodeAutoRecord(MakeAutoRecord(s, k, count), batch, at);
                  });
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
    return Single(ResponseCode(r), bms::EncodeRunHistory(ctx.state.runHistory));
}

}  // namespace

void RegisterRecordResponders(ResponderTable& table) {
    table.add(code::kExitHistory, ExitHistory);
    table.add(code::kReadHistory, AllHistory);
    table.add(code::kEraseHistory, EraseHistory);
    table.add(code::kReadAutoRecords, AutoRecords);
    table.add(code::kEraseAutoRecords, EraseAutoRecords);
    table.add(code::kReadRecentHistory, RecentHistory);
}

}  // namespace qor::sim
