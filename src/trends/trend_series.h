// The 27 trend series drawn from an automatic-query sample: V1..V16, the spread of the cell
// voltages (highest minus lowest), I, T1..T8 and SOC, and the chart each belongs to.
#pragma once

#include <QtGlobal>
#include <algorithm>
#include <array>
#include <span>
#include <string_view>

#include "telemetry/auto_query_model.h"
#include "telemetry/module_telemetry.h"

namespace qor::trends {

using Sample = telemetry::AutoQueryModel::Sample;

inline constexpr int kSeriesCount = 27;
inline constexpr int kSpreadSeries = 16;
inline constexpr int kCurrentSeries = 17;
inline constexpr int kFirstTemperatureSeries = 18;
inline constexpr int kSocSeries = 26;

enum class TrendChart { Cells, Current, Temperatures, Soc };
inline constexpr int kChartCount = 4;

struct SeriesDef {
    std::string_view name;  // the record's column name; "Vmax-Vmin" for the spread
    TrendChart chart;
};

std::span<const SeriesDef, kSeriesCount> TrendSeries() noexcept;

// Highest minus lowest of V1..V16, mV.
inline int CellSpread(const Sample& s) noexcept {
    const auto [low, high] = std::minmax_element(s.V.begin(), s.V.end());
    return int(*high) - int(*low);
}

// Value of series `series` (0..26) of a sample, in the unit of its record field.
inline double SeriesValue(const Sample& s, int series) noexcept {
    if (series < kSpreadSeries) return s.V[static_cast<std::size_t>(series)];
    if (series == kSpreadSeries) return CellSpread(s);
    if (series == kCurrentSeries) return s.I;
    if (series < kSocSeries) return s.T[static_cast<std::size_t>(series - kFirstTemperatureSeries)];
    return s.SOC;
}

// The sample a record gives, at `timeMs` (SOCHealth from the record itself).
Sample SampleOf(const telemetry::ModuleTelemetry& t, qint64 timeMs);

// The record a sample keeps: the status words and counters a sample does not hold (Others,
// Alarm, Protection, Fail, Balance, BattState, DiscTimes, TotalDiscSOC) are zero.
telemetry::ModuleTelemetry TelemetryOf(const Sample& s);

}  // namespace qor::trends
