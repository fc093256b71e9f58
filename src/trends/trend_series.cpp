/*
 * Holds the table of the 27 trend series and converts between a telemetry record and a chart
 * sample. The position of each entry in kSeries is its series index, and SeriesValue in the header
 * picks a field by that same index through kSpreadSeries, kCurrentSeries, kFirstTemperatureSeries
 * and kSocSeries, so the two must stay in step.
 */
#include "trends/trend_series.h"

namespace qor::trends {

namespace {

// Entry i is series i: 0..15 are V1..V16, 16 is the spread (kSpreadSeries), 17 is I, 18..25 are
// T1..T8 and 26 is SOC, matching the header's index constants.
constexpr std::array<SeriesDef, kSeriesCount> kSeries{{
    {"V1", TrendChart::Cells},        {"V2", TrendChart::Cells},
    {"V3", TrendChart::Cells},        {"V4", TrendChart::Cells},
    {"V5", TrendChart::Cells},        {"V6", TrendChart::Cells},
    {"V7", TrendChart::Cells},        {"V8", TrendChart::Cells},
    {"V9", TrendChart::Cells},        {"V10", TrendChart::Cells},
    {"V11", TrendChart::Cells},       {"V12", TrendChart::Cells},
    {"V13", TrendChart::Cells},       {"V14", TrendChart::Cells},
    {"V15", TrendChart::Cells},       {"V16", TrendChart::Cells},
    {"Vmax-Vmin", TrendChart::Cells}, {"I", TrendChart::Current},
    {"T1", TrendChart::Temperatures}, {"T2", TrendChart::Temperatures},
    {"T3", TrendChart::Temperatures}, {"T4", TrendChart::Temperatures},
    {"T5", TrendChart::Temperatures}, {"T6", TrendChart::Temperatures},
    {"T7", TrendChart::Temperatures}, {"T8", TrendChart::Temperatures},
    {"SOC", TrendChart::Soc},
}};

}  // namespace

std::span<const SeriesDef, kSeriesCount> TrendSeries() noexcept {
    return kSeries;
}

Sample SampleOf(const telemetry::ModuleTelemetry& t, qint64 timeMs) {
    // The record's own SOCHealth is passed as the sample's health value.
    return Sample::Of(t, t.SOCHealth, timeMs);
}

telemetry::ModuleTelemetry TelemetryOf(const Sample& s) {
    // Only the fields a Sample carries are copied; the others stay as a default-constructed
    // ModuleTelemetry leaves them.
    telemetry::ModuleTelemetry t;
    t.PACK = s.PACK;
    t.BATT = s.BATT;
    t.V = s.V;
    t.I = s.I;
    t.T = s.T;
    t.SOC = s.SOC;
    t.SOCHealth = s.SOCHealth;
    return t;
}

}  // namespace qor::trends
