#include "sim/module_state.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>

namespace qor::sim {

namespace {

using std::chrono::days;
using std::chrono::sys_days;

bool IsCalendarValid(const ClockBlock& c) {
    const std::chrono::year_month_day ymd{std::chrono::year{c.year}, std::chrono::month{c.month},
                                          std::chrono::day{c.day}};
    return ymd.ok() && c.hour < 24 && c.minute < 60 && c.second < 60;
}

std::int64_t ToSeconds(const ClockBlock& c) {
    const sys_days date{std::chrono::year{c.year} / std::chrono::month{c.month} /
                        std::chrono::day{c.day}};
    return static_cast<std::int64_t>(date.time_since_epoch().count()) * 86400 + c.hour * 3600 +
           c.minute * 60 + c.second;
}

ClockBlock FromSeconds(std::int64_t seconds) {
    std::int64_t dayCount = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --dayCount;
    }
    const sys_days date{days{dayCount}};
    const std::chrono::year_month_day ymd{date};
    ClockBlock c;
    c.year = static_cast<std::uint16_t>(static_cast<int>(ymd.year()));
    c.month = static_cast<std::uint8_t>(static_cast<unsigned>(ymd.month()));
    c.day = static_cast<std::uint8_t>(static_cast<unsigned>(ymd.day()));
    c.weekday = static_cast<std::uint8_t>(std::chrono::weekday{date}.iso_encoding());
    c.hour = static_cast<std::uint8_t>(rest / 3600);
    c.minute = static_cast<std::uint8_t>(rest / 60 % 60);
    c.second = static_cast<std::uint8_t>(rest % 60);
    return c;
}

template <std::size_t N>
void CopyText(std::array<std::uint8_t, N>& field, const char* text) {
    field.fill(0);
    std::memcpy(field.data(), text, std::min(N - 1, std::strlen(text)));
}

// Factory protection set of a 16-cell LFP module: pack and battery voltages in mV, cell
// voltages in mV, currents in mA (discharge negative), temperatures in degrees Celsius.
constexpr bms::ParameterValues kFactoryParameters{
    // 1..12: int32
    56000, 54000, 44800, 46400, 57600, 56000, 58400, 56800, 56000, 54400, 57600, 55200,
    // 13..16: uint16 cell over-voltage alarm/protection and recovery
    3600, 3500, 3650, 3450,
    // 17..20: int32 battery under-voltage alarm/protection and recovery
    44800, 46400, 40000, 44000,
    // 21..24: uint16 cell under-voltage alarm/protection and recovery
    2800, 3000, 2500, 2900,
    // 25..30: int32 currents: charge alarm, its recovery and protection (positive), then the
    // same for discharge (negative)
    55000, 50000, 60000, -100000, -90000, -110000,
    // 31..48: int16 temperatures
    55, 50, 60, 55, 60, 55, 65, 60, 5, 8, 0, 5, -10, -5, -20, -15, 3, 10};

}  // namespace

ModuleClock::ModuleClock() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    ClockBlock c;
    c.year = static_cast<std::uint16_t>(local.tm_year + 1900);
    c.month = static_cast<std::uint8_t>(local.tm_mon + 1);
    c.day = static_cast<std::uint8_t>(local.tm_mday);
    c.hour = static_cast<std::uint8_t>(local.tm_hour);
    c.minute = static_cast<std::uint8_t>(local.tm_min);
    c.second = static_cast<std::uint8_t>(local.tm_sec % 60);
    c.weekday = static_cast<std::uint8_t>(local.tm_wday == 0 ? 7 : local.tm_wday);
    set(c);
}

void ModuleClock::set(const ClockBlock& block) {
    baseAt_ = std::chrono::steady_clock::now();
    raw_ = block;
    rawValid_ = IsCalendarValid(block);
    if (rawValid_) baseSeconds_ = ToSeconds(block);
}

ClockBlock ModuleClock::now() const {
    // A block that is not a calendar date stands still: the module has no way to tick it.
    if (!rawValid_) return raw_;
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - baseAt_)
            .count();
    if (elapsed == 0) return raw_;
    // The weekday counts on from the one the host wrote, a day at a time, as the module's own
    // counter does: it never checks it against the date.
    ClockBlock c = FromSeconds(baseSeconds_ + elapsed);
    const std::int64_t days = (baseSeconds_ + elapsed) / 86400 - baseSeconds_ / 86400;
    c.weekday = static_cast<std::uint8_t>((raw_.weekday + 6 + days % 7) % 7 + 1);
    return c;
}

ModuleState::ModuleState() : parameters(kFactoryParameters) {
    // Calibration: voltage and current K near 10000 (gain 1.0) with small offsets,
    // temperature K 10000.
    for (std::size_t i = 0; i < kbBlock.voltageK.size(); ++i)
        kbBlock.voltageK[i] = static_cast<std::uint16_t>(10000 + (i % 5) * 3);
    kbBlock.charge = {10020, -3, 10010, -1};
    kbBlock.discharge = {9980, 4, 9990, 2};
    kbBlock.temperatureK.fill(10000);

    CopyText(serialNumber, "QOR3U48100-0001");
    CopyText(version.hardware, "QOR-BMS-HW-V2.1");
    CopyText(version.function, "16S LFP 100Ah standard 3U");
}

}  // namespace qor::sim
