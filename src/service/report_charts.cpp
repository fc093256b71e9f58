/*
 * Builds the report's Qt charts and renders them into the PDF. Each chart is laid out at kScale
 * scene units per point, with pixel-sized fonts and non-cosmetic pens, and PaintChart maps that
 * scene rectangle onto a target given in points. CellVoltageChart shows the sixteen cells as
 * stacked bars with the lowest and highest picked out. AlarmTimelineChart marks each lane and time
 * column where some episode started. TrendChart plots the auto-saved samples as reduced line
 * series on a time axis and value axes. Series and axes are handed to the chart as raw pointers
 * once added.
 */
#include "service/report_charts.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCategoryAxis>
#include <QCoreApplication>
#include <QDateTime>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QScatterSeries>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <numeric>

#include "common/nice_scale.h"
#include "common/tr.h"
#include "common/value_description.h"
#include "service/report_canvas.h"
#include "telemetry/cell_statistics.h"
#include "trends/level_of_detail.h"

namespace qor::service {
namespace {

// The chart is laid out at this many scene units per point: its fonts have whole pixel sizes
// (a point size would be laid out for the screen and painted for the PDF at another size).
constexpr double kScale = 2;

// The pixel size is the point size times kScale, rounded: 7 points give 14 pixels.
QFont ChartFont(double points, bool bold = false) {
    QFont font = ReportFont(points, bold);
    font.setPixelSize(static_cast<int>(std::lround(points * kScale)));
    return font;
}

// The width is scaled by kScale and the pen is not cosmetic, so rendering at 1/kScale brings it
// back to `points` on the page.
QPen Line(const QColor& colour, double points, Qt::PenStyle style = Qt::SolidLine) {
    QPen pen(colour, points * kScale, style);
    pen.setCosmetic(false);
    return pen;
}

std::unique_ptr<QChart> NewChart(const QString& title) {
    auto chart = std::make_unique<QChart>();
    chart->setTitle(title);
    chart->setTitleFont(ChartFont(9, true));
    chart->setBackgroundRoundness(0);
    chart->setDropShadowEnabled(false);
    // Room on the right for half of the last time label.
    chart->setMargins(QMargins(4, 4, 40, 4));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->legend()->setFont(ChartFont(7));
    chart->legend()->setAlignment(Qt::AlignBottom);
    // With no animation, the single render shows the chart in its final state.
    chart->setAnimationOptions(QChart::NoAnimation);
    return chart;
}

void StyleAxis(QAbstractAxis& axis) {
    axis.setLabelsFont(ChartFont(7));
    axis.setTitleFont(ChartFont(7));
    axis.setGridLinePen(Line(QColor(0xdd, 0xdd, 0xdd), 0.4));
    axis.setLinePen(Line(QColor(0x88, 0x88, 0x88), 0.5));
}

// An x axis of times (seconds since the epoch, the module's clock as it reads) from `first`
// to `last`, labelled at a few even points.
std::unique_ptr<QCategoryAxis> TimeAxis(double first, double last) {
    // Labels go on six evenly spaced values, from first to last in fifths of the span. Spans over
    // three days show dates only. Times are formatted as UTC, so clock values stored without a
    // zone shift appear as the module read them.
    auto axis = std::make_unique<QCategoryAxis>();
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis->setRange(first, last);
    const double span = last - first;
    const QString format =
        span > 3 * 86400 ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("MM-dd hh:mm");
    constexpr int kLabels = 5;
    for (int i = 0; i <= kLabels; ++i) {
        const double at = first + span * i / kLabels;
        axis->append(
            QDateTime::fromSecsSinceEpoch(static_cast<qint64>(at), Qt::UTC).toString(format), at);
    }
    StyleAxis(*axis);
    return axis;
}

// The range shown for samples from `first` to `last`: a day around a single moment.
std::pair<double, double> TimeRange(double first, double last) {
    // A span under one minute is widened to 43200 seconds (12 hours) on each side of first, giving
    // a day around the moment.
    if (last - first < 60) return {first - 43200, first + 43200};
    return {first, last};
}

// A series of (time, value) samples in time order, at most two points per column.
QLineSeries* Reduced(const std::vector<double>& time, const std::vector<std::size_t>& order,
                     const std::vector<float>& values, double first, double last,
                     const QString& name, const QColor& colour) {
    // order gives the sample indexes in time order, so x never goes back. The column width has a
    // floor of 1e-9, so a zero span never gives a zero width. The chart takes ownership of the
    // returned series when addSeries is called.
    auto* series = new QLineSeries;
    series->setName(name);
    series->setPen(Line(colour, 0.7));
    const trends::ColumnGrid grid{first, std::max(1e-9, (last - first) / kChartColumns)};
    series->replace(trends::ReduceMinMax(
        0, order.size(), [&](std::size_t i) { return time[order[i]]; },
        [&](std::size_t i) { return static_cast<double>(values[order[i]]); }, grid));
    return series;
}

// Lowest and highest of the values, widened so a flat line is not on the frame.
std::pair<double, double> ValueRange(std::initializer_list<const std::vector<float>*> all) {
    // With no values at all the range is 0 ± 1. The padding is the larger of 1 and 8% of the
    // spread: 3200..3400 gives 16, so 3184..3416.
    double low = 0;
    double high = 0;
    bool any = false;
    for (const auto* values : all)
        for (float v : *values) {
            low = any ? std::min(low, double(v)) : v;
            high = any ? std::max(high, double(v)) : v;
            any = true;
        }
    const double pad = std::max(1.0, (high - low) * 0.08);
    return {low - pad, high + pad};
}

// At most this many gridline steps on a value axis: the charts are a few centimetres high.
constexpr int kValueIntervals = 6;

// A value axis over at least `range`, its gridlines on the multiples of a 1, 2 or 5 times
// 10^n step (never below `minStep`), each labelled with its exact value.
std::unique_ptr<QValueAxis> ValueAxis(std::pair<double, double> range, const QString& title,
                                      double minStep) {
    const common::NiceScale scale =
        common::NiceTicks(range.first, range.second, kValueIntervals, minStep);
    auto axis = std::make_unique<QValueAxis>();
    axis->setRange(scale.low, scale.high);
    axis->setTitleText(title);
    axis->setTickType(QValueAxis::TicksFixed);
    axis->setTickCount(scale.ticks);
    // The label format takes its decimals from the scale: 1 decimal gives "%.1f".
    axis->setLabelFormat(QStringLiteral("%.%1f").arg(scale.decimals));
    StyleAxis(*axis);
    return axis;
}

const QColor kPalette[] = {
    QColor(0x1f, 0x77, 0xb4), QColor(0xd6, 0x27, 0x28), QColor(0x2c, 0xa0, 0x2c),
    QColor(0xff, 0x7f, 0x0e), QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b),
    QColor(0xe3, 0x77, 0xc2), QColor(0x7f, 0x7f, 0x7f), QColor(0xbc, 0xbd, 0x22),
    QColor(0x17, 0xbe, 0xcf), QColor(0x39, 0x3b, 0x79)};

}  // namespace

// The chart goes into a local scene only for rendering and is removed again before the scene is
// destroyed, because a QGraphicsScene deletes the items it still holds. The source rectangle is
// the target scaled by kScale, and render maps it back onto the target.
void PaintChart(QPainter& painter, QChart& chart, const QRectF& target) {
    QGraphicsScene scene;
    scene.addItem(&chart);
    const QRectF source(0, 0, target.width() * kScale, target.height() * kScale);
    chart.setGeometry(source);
    // The chart lays itself out on posted layout requests.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    chart.layout()->activate();
    scene.setSceneRect(source);
    scene.render(&painter, target, source);
    scene.removeItem(&chart);
}

std::unique_ptr<QChart> CellVoltageChart(const telemetry::ModuleTelemetry& t) {
    const telemetry::CellStatisticsResult stats = telemetry::CellStatistics(t.V);
    // The statistics number cells from 1, so one is subtracted to index V.
    const int lowIndex = stats.lowestCell - 1;
    const int highIndex = stats.highestCell - 1;
    const QString unit = QStringLiteral("mV");
    auto chart = NewChart(common::Tr(QOR_TEXT("report", "单体电压（压差 %1 mV）"),
                                     {QString::number(stats.difference)}));
    auto* cells = new QBarSet(common::Tr(QOR_TEXT("report", "单体电压")));
    auto* low = new QBarSet(common::Tr(
        QOR_TEXT("report", "最低：第 %1 节 %2 mV"),
        {QString::number(stats.lowestCell), QString::number(t.V[std::size_t(lowIndex)])}));
    auto* high = new QBarSet(common::Tr(
        QOR_TEXT("report", "最高：第 %1 节 %2 mV"),
        {QString::number(stats.highestCell), QString::number(t.V[std::size_t(highIndex)])}));
    cells->setColor(QColor(0x9d, 0xb4, 0xcc));
    low->setColor(QColor(0x1f, 0x77, 0xb4));
    high->setColor(QColor(0xd6, 0x27, 0x28));
    QStringList categories;
    for (int i = 0; i < 16; ++i) {
        const double v = t.V[std::size_t(i)];
        const bool isLow = i == lowIndex;
        // Each cell's value goes into exactly one of the three stacked sets, with zeros in the
        // other two, so each bar is as high as its cell and the two extremes take their own
        // colours. When the lowest and highest are the same cell, only the low set shows it.
        const bool isHigh = i == highIndex && !isLow;
        *cells << (isLow || isHigh ? 0 : v);
        *low << (isLow ? v : 0);
        *high << (isHigh ? v : 0);
        categories << QString::number(i + 1);
    }
    for (QBarSet* set : {cells, low, high}) {
        set->setBorderColor(set->color().darker(130));
        set->setLabelFont(ChartFont(5.5));
    }
    auto* bars = new QStackedBarSeries;
    bars->append(cells);
    bars->append(low);
    bars->append(high);
    bars->setBarWidth(0.7);
    chart->addSeries(bars);

    auto x = std::make_unique<QBarCategoryAxis>();
    x->append(categories);
    x->setTitleText(common::Tr(QOR_TEXT("report", "电芯")));
    StyleAxis(*x);
    const double lowest = t.V[std::size_t(lowIndex)];
    const double highest = t.V[std::size_t(highIndex)];
    // The padding is the larger of 20 and 60% of the spread, below the lowest (not under 0) and
    // half of it above the highest. For 3300 and 3350 it is 30, giving 3270..3365 before the nice
    // rounding.
    const double pad = std::max(20.0, (highest - lowest) * 0.6);
    auto y = ValueAxis({std::max(0.0, lowest - pad), highest + pad / 2}, unit, 1);
    QAbstractAxis* xAxis = x.release();
    QAbstractAxis* yAxis = y.release();
    chart->addAxis(xAxis, Qt::AlignBottom);
    chart->addAxis(yAxis, Qt::AlignLeft);
    bars->attachAxis(xAxis);
    bars->attachAxis(yAxis);

    // The lowest and highest level across the cells.
    for (const auto& [level, colour] :
         {std::pair{lowest, low->color()}, std::pair{highest, high->color()}}) {
        auto* line = new QLineSeries;
        // The lines run from -0.5 to 15.5, the outer edges of the sixteen category slots.
        line->append(-0.5, level);
        line->append(15.5, level);
        line->setPen(Line(colour, 0.6, Qt::DashLine));
        chart->addSeries(line);
        line->attachAxis(xAxis);
        line->attachAxis(yAxis);
    }
    const auto markers = chart->legend()->markers();
    // The first three legend markers belong to the three bar sets. The markers from there on
    // belong to the dashed level lines and are hidden.
    for (std::size_t i = 3; i < std::size_t(markers.size()); ++i)
        markers[qsizetype(i)]->setVisible(false);
    return chart;
}

std::unique_ptr<QChart> AlarmTimelineChart(const HistorySummary& h, int lanes) {
    auto chart = NewChart(common::Tr(QOR_TEXT("report", "告警时间线（按开始时间）")));
    chart->legend()->setVisible(false);
    // Kinds beyond `lanes` share one last lane, labelled with the sum of their counts. For
    // example, 5 lanes and 8 kinds give 6 lanes, and the last one holds kinds 5 to 7.
    const int shown = std::min<int>(lanes, int(h.kinds.size()));
    const bool rest = int(h.kinds.size()) > shown;
    const int laneCount = shown + (rest ? 1 : 0);
    const auto [first, last] = TimeRange(double(h.first), double(h.last));
    auto y = std::make_unique<QCategoryAxis>();
    y->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // The range keeps 0.7 of a row free above and below rows 0 to laneCount-1.
    y->setRange(-0.7, std::max(0, laneCount - 1) + 0.7);
    std::size_t restCount = 0;
    for (int k = shown; k < int(h.kinds.size()); ++k) restCount += h.kinds[std::size_t(k)].count;
    // Labels in rising order of their rows: the most frequent kind on the top row.
    for (int lane = laneCount - 1; lane >= 0; --lane) {
        // Lane 0, the most frequent kind, gets the highest row value, so it is drawn at the top.
        const int row = laneCount - 1 - lane;
        const QString name =
            lane < shown
                ? common::Tr(h.kinds[std::size_t(lane)].name == "关机" ? "records" : "status",
                             h.kinds[std::size_t(lane)].name)
                : common::Tr(QOR_TEXT("report", "其他"));
        const std::size_t count = lane < shown ? h.kinds[std::size_t(lane)].count : restCount;
        y->append(QStringLiteral("%1 (%2)").arg(name).arg(count), row);
    }
    StyleAxis(*y);
    y->setGridLinePen(Line(QColor(0xee, 0xee, 0xee), 0.4));

    // One mark per column and lane.
    const double width = std::max(1e-9, (last - first) / kChartColumns);
    // The range splits into kChartColumns equal columns. An episode at exactly `last` gives column
    // kChartColumns, so each lane has one more slot than there are columns. The clamp keeps starts
    // outside the range on the end slots.
    std::vector<std::vector<bool>> used(std::size_t(laneCount),
                                        std::vector<bool>(kChartColumns + 1, false));
    for (const HistoryEpisode& e : h.episodes) {
        const auto column =
            std::size_t(std::clamp((double(e.start) - first) / width, 0.0, double(kChartColumns)));
        for (std::uint16_t k = 0; k < e.kindCount; ++k) {
            const int kind = h.episodeKinds[e.firstKind + k];
            // Kind ids past the shown lanes fold into the last lane through min.
            used[std::size_t(std::min(kind, laneCount - 1))][column] = true;
        }
    }
    auto x = TimeAxis(first, last);
    QAbstractAxis* xAxis = x.release();
    QAbstractAxis* yAxis = y.release();
    chart->addAxis(xAxis, Qt::AlignBottom);
    chart->addAxis(yAxis, Qt::AlignLeft);
    for (int lane = 0; lane < laneCount; ++lane) {
        auto* marks = new QScatterSeries;
        marks->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
        marks->setMarkerSize(3.2 * kScale);
        // Lane colours cycle through the palette when there are more lanes than colours.
        const QColor colour = kPalette[std::size_t(lane) % std::size(kPalette)];
        marks->setColor(colour);
        marks->setBorderColor(colour);
        QList<QPointF> points;
        const double row = laneCount - 1 - lane;
        // Each mark is placed at the middle of its column, (c + 0.5) widths from first, and marks
        // at most one point per column and lane.
        for (int c = 0; c <= kChartColumns; ++c)
            if (used[std::size_t(lane)][std::size_t(c)])
                points.append({first + (c + 0.5) * width, row});
        marks->replace(points);
        chart->addSeries(marks);
        marks->attachAxis(xAxis);
        marks->attachAxis(yAxis);
    }
    return chart;
}

std::unique_ptr<QChart> TrendChart(const TrendSamples& s, Trend trend) {
    // The sample indexes are sorted by time, stably, so samples with equal times keep their file
    // order. With no samples the range is 0..1 and every series is empty.
    std::vector<std::size_t> order(s.time.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::ranges::stable_sort(order,
                             [&](std::size_t a, std::size_t b) { return s.time[a] < s.time[b]; });
    const auto [first, last] = s.time.empty()
                                   ? std::pair{0.0, 1.0}
                                   : TimeRange(s.time[order.front()], s.time[order.back()]);
    std::unique_ptr<QChart> chart;
    auto x = TimeAxis(first, last);
    QAbstractAxis* xAxis = x.release();
    // The time axis is made before the chart exists and added inside each case. This lambda adds
    // the series, then attaches the shared time axis and the given value axis.
    const auto add = [&](QLineSeries* series, QAbstractAxis* yAxis) {
        chart->addSeries(series);
        series->attachAxis(xAxis);
        series->attachAxis(yAxis);
    };
    switch (trend) {
        case Trend::VoltageAndCurrent: {
            chart = NewChart(common::Tr(QOR_TEXT("report", "总电压与电流")));
            chart->addAxis(xAxis, Qt::AlignBottom);
            // The minimum gridline step is 0.1 for volts and amps, and 1 for millivolts and
            // degrees.
            QAbstractAxis* volts =
                ValueAxis(ValueRange({&s.voltage}), QStringLiteral("V"), 0.1).release();
            QAbstractAxis* amps =
                ValueAxis(ValueRange({&s.current}), QStringLiteral("A"), 0.1).release();
            chart->addAxis(volts, Qt::AlignLeft);
            // Current goes on its own axis on the right, so voltage and current each get their own
            // scale.
            chart->addAxis(amps, Qt::AlignRight);
            add(Reduced(s.time, order, s.voltage, first, last,
                        common::Tr(QOR_TEXT("report", "总电压 (V)")), kPalette[0]),
                volts);
            add(Reduced(s.time, order, s.current, first, last,
                        common::Tr(QOR_TEXT("report", "电流 (A)")), kPalette[1]),
                amps);
            break;
        }
        case Trend::CellRange: {
            chart = NewChart(common::Tr(QOR_TEXT("report", "最低与最高单体电压")));
            chart->addAxis(xAxis, Qt::AlignBottom);
            QAbstractAxis* mv =
                ValueAxis(ValueRange({&s.cellMin, &s.cellMax}), QStringLiteral("mV"), 1).release();
            chart->addAxis(mv, Qt::AlignLeft);
            add(Reduced(s.time, order, s.cellMin, first, last,
                        common::Tr(QOR_TEXT("report", "最低单体 (mV)")), kPalette[0]),
                mv);
            add(Reduced(s.time, order, s.cellMax, first, last,
                        common::Tr(QOR_TEXT("report", "最高单体 (mV)")), kPalette[1]),
                mv);
            break;
        }
        case Trend::Temperatures: {
            chart = NewChart(common::Tr(QOR_TEXT("report", "温度")));
            chart->addAxis(xAxis, Qt::AlignBottom);
            QAbstractAxis* celsius =
                ValueAxis(ValueRange({&s.temperatures[0], &s.temperatures[1], &s.temperatures[2],
                                      &s.temperatures[3], &s.temperatures[4]}),
                          QStringLiteral("℃"), 1)
                    .release();
            chart->addAxis(celsius, Qt::AlignLeft);
            // Index 0 is named as ambient and indexes 1 to 4 are numbered. Each takes the palette
            // colour of the same index.
            for (std::size_t i = 0; i < s.temperatures.size(); ++i) {
                const QString name =
                    i == 0 ? common::Tr(QOR_TEXT("report", "环境温度"))
                           : common::Tr(QOR_TEXT("report", "电池温度 %1"), {QString::number(i)});
                add(Reduced(s.time, order, s.temperatures[i], first, last, name, kPalette[i]),
                    celsius);
            }
            break;
        }
    }
    return chart;
}

}  // namespace qor::service
