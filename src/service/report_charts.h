// The charts of the service report, made with Qt Charts and painted as vectors into the
// report's pages: the 16 cell voltages as bars (lowest and highest marked), the alarm
// history on a time line (one lane per kind) and the auto-saved telemetry as trends. Long
// records are drawn with a level of detail: at most the lowest and highest sample of each of
// a few hundred columns, one mark per column and lane on the time line.
#pragma once

#include <QChart>
#include <QPainter>
#include <QRectF>
#include <memory>
#include <vector>

#include "service/record_summary.h"
#include "telemetry/module_telemetry.h"

namespace qor::service {

// Columns across a chart's width: the level of detail of the time line and the trends.
inline constexpr int kChartColumns = 480;

// Lays `chart` out for `target` and paints it there.
void PaintChart(QPainter& painter, QChart& chart, const QRectF& target);

std::unique_ptr<QChart> CellVoltageChart(const telemetry::ModuleTelemetry& t);
// One lane per kind, the most frequent first (at most `lanes`; the rest share one lane).
std::unique_ptr<QChart> AlarmTimelineChart(const HistorySummary& history, int lanes = 10);

enum class Trend { VoltageAndCurrent, CellRange, Temperatures };
std::unique_ptr<QChart> TrendChart(const TrendSamples& samples, Trend trend);

}  // namespace qor::service
