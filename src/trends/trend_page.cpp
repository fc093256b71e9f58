/*
 * Shows four trend charts over one shared time range (range_), fed either by the live model or by
 * a replayed record file. Zoom, the rubber band, follow, show-all and new samples all end in
 * scheduleRedraw, which marks the page dirty and starts a zero-delay single-shot timer. redraw
 * then updates or rebuilds range_'s reduced points, fits the value axes, and showLines tells each
 * view either to scroll its lines or to draw them anew. The views call back through hooks into
 * drawLines and drawLabels, which draw from range_'s points. The page also exports PNG, SVG and
 * CSV, and its status text is a function run again on each language change.
 */
#include "trends/trend_page.h"

#include <QBuffer>
#include <QCheckBox>
#include <QCursor>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGraphicsItem>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStaticText>
#include <QSvgGenerator>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cmath>
#include <limits>

#include "telemetry/auto_query_model.h"
#include "trends/trend_axes.h"
#include "trends/trend_chart_view.h"
#include "trends/trend_export.h"
#include "widgets/captions.h"
#include "widgets/prompts.h"

namespace qor::trends {

namespace {

// Distinct colours for the 16 cells; the spread is drawn black and thicker.
QColor CellColour(int cell) {
    // Hues step by 360/16 (22 in integer division), odd cells move half a step further and are
    // darker; cell 3 gets hue 67 + 11 = 78 at value 170.
    return QColor::fromHsv((cell * 360 / 16 + (cell % 2) * 180 / 16) % 360, 220,
                           cell % 2 ? 170 : 230);
}

// Local time with colons, for the hover text; the CSV export formats its times separately.
QString TimeText(qint64 ms) {
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

}  // namespace

TrendPage::TrendPage(widgets::Prompts& prompts, const telemetry::AutoQueryModel* live,
                     QString recordDir, QWidget* parent)
    : QWidget(parent), prompts_(prompts), live_(live), recordDir_(std::move(recordDir)) {
    setObjectName(QStringLiteral("TS_Trend"));

    // Zero-delay and single-shot: all scheduleRedraw calls made in one turn of the event loop end
    // in a single redraw.
    redrawTimer_ = new QTimer(this);
    redrawTimer_->setSingleShot(true);
    redrawTimer_->setInterval(0);
    connect(redrawTimer_, &QTimer::timeout, this, &TrendPage::redraw);

    auto* column = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    column->addLayout(bar);
    // Buttons join the bar in call order, after the follow box; the status label added last gets
    // stretch 1 and so takes the spare width.
    const auto makeButton = [this, bar](const char* name) {
        auto* button = new QPushButton(this);
        button->setObjectName(QString::fromLatin1(name));
        bar->addWidget(button);
        return button;
    };
    followBox_ = new QCheckBox(this);
    followBox_->setObjectName(QStringLiteral("CB_TrendFollow"));
    followBox_->setChecked(true);
    bar->addWidget(followBox_);
    allButton_ = makeButton("B_TrendAll");
    liveButton_ = makeButton("B_TrendLive");
    openButton_ = makeButton("B_TrendOpen");
    pngButton_ = makeButton("B_TrendPng");
    svgButton_ = makeButton("B_TrendSvg");
    csvButton_ = makeButton("B_TrendCsv");
    statusLabel_ = new QLabel(this);
    statusLabel_->setObjectName(QStringLiteral("L_TrendStatus"));
    bar->addWidget(statusLabel_, 1);

    chartArea_ = new QWidget(this);
    chartArea_->setObjectName(QStringLiteral("W_TrendCharts"));
    auto* grid = new QGridLayout(chartArea_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    column->addWidget(chartArea_, 1);

    // Indexed by chart number c, like charts_, views_, timeAxes_ and valueAxes_.
    static const char* const kViewNames[kChartCount] = {"CV_TrendCells", "CV_TrendCurrent",
                                                        "CV_TrendTemperatures", "CV_TrendSoc"};
    for (int c = 0; c < kChartCount; ++c) {
        auto* chart = new QChart;
        chart->setBackgroundRoundness(0);
        // The chart's own legend cannot wrap: the view lists the series itself.
        chart->legend()->setVisible(false);
        auto* time = new QDateTimeAxis(chart);
        auto* value = new QValueAxis(chart);
        // A starting format only; fitValueAxes sets the decimals the chosen scale needs.
        value->setLabelFormat(QStringLiteral("%.0f"));
        // The time grid and its labels move at every sample: the view draws them with the
        // lines (the axis, out of sight, keeps the range for the rubber band).
        time->setLabelsVisible(false);
        time->setGridLineVisible(false);
        time->setLineVisible(false);  // with its tick marks
        chart->addAxis(time, Qt::AlignBottom);
        chart->addAxis(value, Qt::AlignLeft);
        TrendChartView::Hooks hooks;
        // One notch (120) gives a factor of 0.8, two give 0.64 and one back gives 1.25; the anchor
        // is the cursor's clamped fraction of the range, so 0.25 of a 60000 ms range starting at t
        // is t + 15000.
        hooks.wheel = [this](double steps, double fraction) {
            zoomTime(std::pow(0.8, steps / 120.0),
                     range_.from() + qint64(std::clamp(fraction, 0.0, 1.0) *
                                            double(range_.to() - range_.from())));
        };
        // Reads the range the view left on its axis; onAxisRangeChanged ignores it when it already
        // equals range_.
        hooks.zoomed = [this](QDateTimeAxis* axis) {
            onAxisRangeChanged(axis->min(), axis->max());
        };
        hooks.hover = [this](QChart* hovered, QPointF at) { hover(hovered, at); };
        // redraw skips syncTimeAxes while following, so the hidden axes must be given the shown
        // range before the rubber band reads them.
        hooks.pressed = [this] { syncTimeAxes(); };
        // Capturing c makes each view's hooks draw its own chart.
        hooks.drawLines = [this, c](QPainter& painter, const QRectF& plot, double fromX,
                                    double toX) {
            drawLines(static_cast<TrendChart>(c), painter, plot, fromX, toX);
        };
        hooks.drawLabels = [this, c](QPainter& painter, const QRectF& plot) {
            drawLabels(static_cast<TrendChart>(c), painter, plot);
        };
        hooks.toggled = [this](QLineSeries* series) { toggleSeries(series); };
        auto* view = new TrendChartView(chart, std::move(hooks), chartArea_);
        view->setObjectName(QString::fromLatin1(kViewNames[c]));
        // One row of label text, its line height rounded up, plus 4 pixels; drawLabels puts the
        // text 3 pixels below the plot.
        view->setTimeLabelHeight(int(std::ceil(QFontMetricsF(time->labelsFont()).height())) + 4);
        charts_[static_cast<std::size_t>(c)] = chart;
        views_[static_cast<std::size_t>(c)] = view;
        timeAxes_[static_cast<std::size_t>(c)] = time;
        valueAxes_[static_cast<std::size_t>(c)] = value;
        // The reduction depends on the plot's width only; a change of height (or of the axis
        // labels' room) may change the number of value ticks and redraws the lines.
        connect(chart, &QChart::plotAreaChanged, this,
                [this] { scheduleRedraw(pixelWidth() != builtWidth_); });
    }
    // The spread (tens of mV) has its own axis on the right of the cell voltages (thousands).
    spreadAxis_ = new QValueAxis(charts_[0]);
    spreadAxis_->setLabelFormat(QStringLiteral("%.0f"));
    spreadAxis_->setLinePen(QPen(Qt::black, 2));
    spreadAxis_->setGridLineVisible(false);
    charts_[0]->addAxis(spreadAxis_, Qt::AlignRight);
    // Only chart 0's legend font is made smaller: 80%, so 10 pt becomes 8 pt.
    QFont legendFont = charts_[0]->legend()->font();
    legendFont.setPointSizeF(legendFont.pointSizeF() * 0.8);
    charts_[0]->legend()->setFont(legendFont);
    // Chart 0 top left, chart 2 top right, chart 1 bottom left, chart 3 bottom right; column
    // stretches of 3 and 2 give the left column three fifths of the width.
    grid->addWidget(views_[0], 0, 0);
    grid->addWidget(views_[2], 0, 1);
    grid->addWidget(views_[1], 1, 0);
    grid->addWidget(views_[3], 1, 1);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    grid->setRowStretch(0, 1);
    grid->setRowStretch(1, 1);

    const auto defs = TrendSeries();
    for (int s = 0; s < kSeriesCount; ++s) {
        auto* line = new QLineSeries;
        line->setName(
            QString::fromLatin1(defs[static_cast<std::size_t>(s)].name.data(),
                                qsizetype(defs[static_cast<std::size_t>(s)].name.size())));
        const auto c = static_cast<std::size_t>(defs[static_cast<std::size_t>(s)].chart);
        if (s < kSpreadSeries) line->setColor(CellColour(s));
        if (s == kSpreadSeries) line->setPen(QPen(QColor(60, 60, 60), 1));
        // Every series from kFirstTemperatureSeries up to, not including, kSocSeries; hues step by
        // 45, so the third such series gets hue 90.
        if (s > kFirstTemperatureSeries - 1 && s < kSocSeries)
            line->setColor(QColor::fromHsv((s - kFirstTemperatureSeries) * 45, 220, 210));
        charts_[c]->addSeries(line);
        // The same axis choice as axisOf makes; the two must change together, or the scale used
        // for drawing and hovering would not be the one the series is attached to.
        line->attachAxis(timeAxes_[c]);
        line->attachAxis(s == kSpreadSeries ? spreadAxis_ : valueAxes_[c]);
        series_[static_cast<std::size_t>(s)] = line;
    }
    // Each view lists its chart's series in series order; legendEntries follows that order.
    for (int c = 0; c < kChartCount; ++c) {
        QList<QLineSeries*> listed;
        for (int s = 0; s < kSeriesCount; ++s)
            if (defs[static_cast<std::size_t>(s)].chart == static_cast<TrendChart>(c))
                listed.append(series_[static_cast<std::size_t>(s)]);
        views_[static_cast<std::size_t>(c)]->setLegendSeries(listed);
        // A click on the chart's own marker toggles the series just as the view's toggled hook
        // does.
        for (QLegendMarker* marker : charts_[static_cast<std::size_t>(c)]->legend()->markers()) {
            connect(marker, &QLegendMarker::clicked, this,
                    [this, marker] { toggleSeries(static_cast<QLineSeries*>(marker->series())); });
        }
    }

    connect(followBox_, &QCheckBox::toggled, this, &TrendPage::onFollowToggled);
    connect(allButton_, &QPushButton::clicked, this, &TrendPage::showAll);
    connect(liveButton_, &QPushButton::clicked, this, &TrendPage::showLive);
    connect(openButton_, &QPushButton::clicked, this, &TrendPage::openRecord);
    connect(pngButton_, &QPushButton::clicked, this, [this] { exportImage(false); });
    connect(svgButton_, &QPushButton::clicked, this, [this] { exportImage(true); });
    connect(csvButton_, &QPushButton::clicked, this, &TrendPage::exportVisibleCsv);
    // Without a live model nothing is connected, and samples() always returns replay_.
    if (live_)
        connect(live_, &telemetry::AutoQueryModel::sampleAppended, this,
                &TrendPage::onSampleAppended);
    // Enabled only once a record file is opened.
    liveButton_->setEnabled(false);

    // Bound like every other caption of the window, so the page follows a language change
    // at the same moment as the rest (a widget's own LanguageChange event comes later).
    widgets::BindCaption(this, QStringLiteral("trend"), [this] { retranslate(); });
    // The widget is not yet visible, so no timer starts; needFull_ makes showEvent schedule the
    // first redraw.
    range_.showNewest(samples(), QDateTime::currentMSecsSinceEpoch());
    scheduleRedraw(true);
}

TrendPage::~TrendPage() = default;

void TrendPage::retranslate() {
    // Marked with QT_TR_NOOP and translated by tr at each call, so the titles follow the current
    // language.
    static const char* const kTitles[kChartCount] = {
        QT_TR_NOOP("电芯电压与压差【mV】"), QT_TR_NOOP("电流【mA】"), QT_TR_NOOP("温度【℃】"),
        QT_TR_NOOP("SOC【%】")};
    for (int c = 0; c < kChartCount; ++c)
        charts_[static_cast<std::size_t>(c)]->setTitle(tr(kTitles[c]));
    series_[kSpreadSeries]->setName(tr("压差"));
    spreadAxis_->setTitleText(tr("压差【mV】"));
    // Legend names such as the spread's changed width, so each legend is flowed again.
    for (TrendChartView* view : views_) view->layoutLegend();
    followBox_->setText(tr("跟随最新"));
    allButton_->setText(tr("全部显示"));
    liveButton_->setText(tr("实时数据"));
    openButton_->setText(tr("打开记录..."));
    pngButton_->setText(tr("导出PNG..."));
    svgButton_->setText(tr("导出SVG..."));
    csvButton_->setText(tr("导出CSV..."));
    followBox_->setToolTip(tr("随新数据滚动时间轴"));
    allButton_->setToolTip(tr("显示全部数据"));
    liveButton_->setToolTip(tr("回到自动查询的实时数据"));
    openButton_->setToolTip(tr("打开 NoModule.csv 或 Data.db 中记录的数据"));
    pngButton_->setToolTip(tr("把曲线图保存为 PNG 图片"));
    svgButton_->setToolTip(tr("把曲线图保存为 SVG 图片"));
    csvButton_->setToolTip(tr("把可见时间范围内的数据保存为 CSV 文件"));
    // status_ builds its text anew, so the status line follows the language too; with no status
    // yet the label is cleared.
    statusLabel_->setText(status_ ? status_() : QString());
}

void TrendPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // scheduleRedraw starts no timer while hidden, so a pending full redraw is started here.
    if (needFull_) scheduleRedraw(true);
}

std::span<const Sample> TrendPage::samples() const {
    // While replaying, the live model's samples are ignored even though they keep arriving.
    if (replaying_ || !live_) return replay_;
    return live_->samples();
}

void TrendPage::showFollowing() {
    // Blocked so that matching the box to range_ does not run onFollowToggled, which would follow
    // or unfollow again.
    const QSignalBlocker block(followBox_);
    followBox_->setChecked(range_.following());
}

void TrendPage::setStatus(bool success, std::function<QString()> text) {
    status_ = std::move(text);
    // Kept as a function so retranslate can run it again; the text shown now is also sent with
    // statusChanged.
    const QString shown = status_();
    statusLabel_->setText(shown);
    statusLabel_->setStyleSheet(success ? QString() : QStringLiteral("color: red"));
    emit statusChanged(success, shown);
}

QString TrendPage::statusText() const {
    return statusLabel_->text();
}

double TrendPage::pixelWidth() const {
    double width = 0;
    for (QChart* chart : charts_) width = std::max(width, chart->plotArea().width());
    // The points are reduced for this width; before layout every plot is 0 wide, and 16 is used
    // instead.
    return std::max(16.0, width);
}

void TrendPage::setRange(qint64 fromMs, qint64 toMs) {
    range_.setRange(fromMs, toMs);
    showFollowing();
    scheduleRedraw(true);
}

void TrendPage::zoomTime(double factor, qint64 atMs) {
    range_.zoom(factor, atMs, samples(), QDateTime::currentMSecsSinceEpoch());
    showFollowing();
    scheduleRedraw(true);
}

void TrendPage::showAll() {
    const std::span<const Sample> all = samples();
    // With no samples the range stays as it is; otherwise it spans the first to the last sample's
    // time.
    if (all.empty()) return;
    setRange(all.front().timeMs(), all.back().timeMs());
}

void TrendPage::onFollowToggled(bool on) {
    // Unfollowing leaves the range as drawn, so nothing is redrawn; following moves to the newest
    // samples and rebuilds.
    if (!on) {
        range_.unfollow();
        return;
    }
    range_.follow(samples(), QDateTime::currentMSecsSinceEpoch());
    scheduleRedraw(true);
}

void TrendPage::onAxisRangeChanged(const QDateTime& min, const QDateTime& max) {
    // Nothing to do when the axis already shows range_.
    if (min.toMSecsSinceEpoch() == range_.from() && max.toMSecsSinceEpoch() == range_.to()) return;
    // The rubber band or its right-click zoom-out changed one chart's axis.
    setRange(min.toMSecsSinceEpoch(), max.toMSecsSinceEpoch());
}

void TrendPage::onSampleAppended(int index) {
    // Live samples do not touch a replayed record.
    if (replaying_) return;
    if (!following() || !isVisible() || needFull_) {
        // Out of view or out of the range: drawn when shown or when the range comes here.
        if (!following() &&
            !range_.contains(live_->samples()[static_cast<std::size_t>(index)].timeMs()))
            return;
        scheduleRedraw(true);
        return;
    }
    // A sample older than the last one drawn needs a rebuild.
    const QList<QPointF>& first = range_.points(0);
    const double newestDrawn = first.isEmpty() ? 0 : first.last().x();
    const bool hadPoints = !first.isEmpty();
    // When the newest sample cannot be appended to the reduced points, everything is rebuilt.
    if (!range_.appendNewest(live_->samples())) {
        scheduleRedraw(true);
        return;
    }
    // The points of the newest drawn sample's column may have changed, and with them the
    // segments from the point before that column on.
    double changed = -std::numeric_limits<double>::infinity();
    if (hadPoints) {
        const ColumnGrid grid = range_.grid(builtWidth_);
        // The left time edge of the newest drawn sample's column: with origin 0 and a 500 ms
        // column width, a sample at 1700 ms is in column 3, which starts at 1500.
        const double columnStart = grid.origin + double(grid.column(newestDrawn)) * grid.width;
        changed = std::numeric_limits<double>::infinity();
        for (int i = 0; i < kSeriesCount; ++i) {
            const QList<QPointF>& points = range_.points(i);
            // Walks back past the points in that column; the point before it starts the first
            // segment that may have changed, and a series with no point before the column gives
            // minus infinity.
            qsizetype k = points.size() - 1;
            while (k >= 0 && points[k].x() >= columnStart) --k;
            changed = std::min(changed,
                               k >= 0 ? points[k].x() : -std::numeric_limits<double>::infinity());
        }
    }
    // Several samples may arrive before the redraw runs: the earliest change is kept, and
    // showLines resets it.
    changedFromMs_ = std::min(changedFromMs_, changed);
    scheduleRedraw(false);
}

void TrendPage::scheduleRedraw(bool full) {
    if (full) {
        needFull_ = true;
        // Minus infinity tells showLines to draw the lines anew instead of scrolling them.
        changedFromMs_ = -std::numeric_limits<double>::infinity();
    }
    dirty_ = true;
    // Drawn when the page is shown; nothing runs for a hidden page.
    if (isVisible() && !redrawTimer_->isActive()) redrawTimer_->start();
}

// Runs a pending redraw at once, so an export shows the latest state.
void TrendPage::flushRedraw() {
    redrawTimer_->stop();
    if (dirty_ || needFull_) redraw();
}

void TrendPage::redraw() {
    // The range is updated to the current time before any rebuild, so points are built for the
    // final range.
    range_.update(samples(), QDateTime::currentMSecsSinceEpoch());
    if (needFull_) {
        needFull_ = false;
        builtWidth_ = pixelWidth();
        range_.rebuild(samples(), builtWidth_);
    }
    // While following, the axes' own range would redo their (hidden) labels at every sample;
    // they get it when the mouse needs it.
    if (!range_.following()) syncTimeAxes();
    timeFormat_ = TimeAxisFormat(range_.to() - range_.from());
    // Seconds to ms, taken at the range's start: 28800 s becomes 28800000; time ticks are computed
    // with it.
    utcOffsetMs_ = qint64(QDateTime::fromMSecsSinceEpoch(range_.from()).offsetFromUtc()) * 1000;
    // Before showLines, since linesKey reads the value axes' min and max.
    fitValueAxes();
    showLines();
    dirty_ = false;
}

// Everything that makes drawn lines invalid when it changes: span, plot, gap, UTC offset, time
// format, and three numbers per series of this chart (visibility, axis min, axis max). The range's
// start is left out, so a pure scroll keeps the key equal.
TrendPage::LinesKey TrendPage::linesKey(TrendChart which) const {
    const auto c = static_cast<std::size_t>(which);
    LinesKey key;
    key.span = range_.to() - range_.from();
    key.plot = views_[c]->plotRect();
    key.gap = range_.lineBreakGap();
    key.utcOffsetMs = utcOffsetMs_;
    key.timeFormat = timeFormat_;
    const auto defs = TrendSeries();
    for (int i = 0; i < kSeriesCount; ++i) {
        if (defs[static_cast<std::size_t>(i)].chart != which) continue;
        const QValueAxis* axis = axisOf(i);
        key.scales.push_back(series_[static_cast<std::size_t>(i)]->isVisible() ? 1 : 0);
        key.scales.push_back(axis->min());
        key.scales.push_back(axis->max());
    }
    return key;
}

void TrendPage::showLines() {
    for (std::size_t c = 0; c < views_.size(); ++c) {
        TrendChartView* view = views_[c];
        LinesKey key = linesKey(static_cast<TrendChart>(c));
        const XMap map = xMap(key.plot);
        const double changedFrom = changedFromMs_;
        // Scrolling needs the same key, a finite earliest change and a shift that did not go back;
        // the columns moved are the shift's growth.
        if (key == drawn_[c].key && changedFrom != -std::numeric_limits<double>::infinity() &&
            map.shift >= drawn_[c].shift) {
            // Only scrolled, and the newest segments changed.
            view->scrollLines(int(map.shift - drawn_[c].shift), map.x(changedFrom));
        } else {
            view->invalidateLines();
        }
        // Remembered for the next comparison; changedFromMs_ then returns to plus infinity,
        // meaning no change yet.
        drawn_[c] = {std::move(key), map.shift};
    }
    changedFromMs_ = std::numeric_limits<double>::infinity();
}

TrendPage::XMap TrendPage::xMap(const QRectF& plot) const {
    XMap map;
    const qint64 span = range_.to() - range_.from();
    // An empty span or a zero-width plot leaves the map empty; callers skip drawing when its scale
    // is not positive.
    if (span <= 0 || plot.width() <= 0) return map;
    map.left = plot.left();
    // Pixels per ms: a 600 px plot over 60000 ms gives 0.01, and a start at 1000050 ms gives a
    // shift of ceil(10000.5) = 10001 whole columns.
    map.scale = plot.width() / double(span);
    map.shift = std::ceil(double(range_.from()) * map.scale);
    return map;
}

void TrendPage::syncTimeAxes() {
    const QDateTime from = QDateTime::fromMSecsSinceEpoch(range_.from());
    const QDateTime to = QDateTime::fromMSecsSinceEpoch(range_.to());
    for (QDateTimeAxis* axis : timeAxes_)
        if (axis->min() != from || axis->max() != to) axis->setRange(from, to);
}

QValueAxis* TrendPage::axisOf(int series) const {
    // Must match the axes the series were attached to in the constructor.
    if (series == kSpreadSeries) return spreadAxis_;
    return valueAxes_[static_cast<std::size_t>(
        TrendSeries()[static_cast<std::size_t>(series)].chart)];
}

void TrendPage::fitValueAxes() {
    // The four chart value axes plus the spread axis; each is fitted to the visible series drawn
    // against it.
    std::vector<QValueAxis*> axes(valueAxes_.begin(), valueAxes_.end());
    axes.push_back(spreadAxis_);
    for (QValueAxis* axis : axes) {
        const ValueRange values = range_.valueRange([this, axis](int series) {
            return axisOf(series) == axis && series_[static_cast<std::size_t>(series)]->isVisible();
        });
        // Whole units (mV, mA, °C, %): the steps are never below 1.
        const NiceScale scale = NiceTicks(values.low, values.high, valueIntervals(axis), 1.0);
        // An unchanged scale leaves the axis and the views' static pictures alone.
        if (axis->min() == scale.low && axis->max() == scale.high &&
            axis->tickCount() == scale.ticks)
            continue;
        axis->setRange(scale.low, scale.high);
        axis->setTickCount(scale.ticks);
        axis->setLabelFormat(QStringLiteral("%.%1f").arg(scale.decimals));
        // The value axes are part of the unmoving picture, so only the charts holding this axis
        // redraw it.
        for (std::size_t c = 0; c < charts_.size(); ++c)
            if (charts_[c]->axes().contains(axis)) views_[c]->invalidateStatic();
    }
}

int TrendPage::valueIntervals(const QValueAxis* axis) const {
    double height = 0;
    for (const QChart* chart : charts_)
        for (const QAbstractAxis* a : chart->axes())
            if (a == axis) height = chart->plotArea().height();
    // Qt Charts cuts a value label to "…" when it is taller than its share of the axis (the
    // axis' height over its ticks, less padding above and below): fewer ticks rather than cut
    // labels. The digits may come from a fallback font taller than the labels' own.
    const QFontMetricsF metrics(axis->labelsFont());
    const double label =
        std::max(metrics.height(), metrics.boundingRect(QStringLiteral("-0123456789")).height());
    // Two steps at least: one step cannot cover a range across zero on a round multiple.
    const int ticks = int(height / (label + kValueLabelAir));
    return std::clamp(ticks - 1, 2, kMaxValueIntervals);
}

void TrendPage::toggleSeries(QLineSeries* series) {
    // Hiding keeps the series' points; the lines are filtered by isVisible when drawn.
    series->setVisible(!series->isVisible());
    for (QChart* chart : charts_) {
        for (QLegendMarker* marker : chart->legend()->markers(series)) {
            // The marker stays, dimmed, so the series can be shown again.
            marker->setVisible(true);
            QColor label = marker->labelBrush().color();
            // A hidden series' legend label is drawn at 40% opacity.
            label.setAlphaF(series->isVisible() ? 1.0 : 0.4);
            marker->setLabelBrush(label);
        }
    }
    fitValueAxes();
    // The legends are in the static picture, so every view redraws it.
    for (TrendChartView* view : views_) view->invalidateStatic();
}

QList<QPointF> TrendPage::seriesPoints(int series) const {
    // A copy of the reduced points of one series.
    return range_.points(series);
}

QList<QRectF> TrendPage::legendEntries(TrendChart which) const {
    return views_[static_cast<std::size_t>(which)]->legendEntries();
}

const QStaticText& TrendPage::timeLabel(qint64 timeMs, const QFont& font) {
    // The cache is keyed by time only: it is emptied when the format changes or when it holds more
    // than 512 texts.
    if (labelFormat_ != timeFormat_ || labelTexts_.size() > 512) {
        labelTexts_.clear();
        labelFormat_ = timeFormat_;
    }
    auto it = labelTexts_.find(timeMs);
    if (it == labelTexts_.end()) {
        QStaticText text(QDateTime::fromMSecsSinceEpoch(timeMs).toString(timeFormat_));
        text.setTextFormat(Qt::PlainText);
        // Laid out once for this font, so each frame only draws it.
        text.prepare(QTransform(), font);
        it = labelTexts_.insert(timeMs, text);
    }
    return *it;
}

std::vector<qint64> TrendPage::timeTicks(TrendChart which, const QRectF& plot) const {
    const QFontMetricsF metrics(timeAxes_[static_cast<std::size_t>(which)]->labelsFont());
    const double labelWidth = metrics.horizontalAdvance(QStringLiteral("00-00 00:00:00"));
    // Room for a sample label plus 8 px: at a 92 px label a 600 px plot gets at most 6 ticks,
    // never fewer than 2.
    const int most = std::max(2, int(plot.width() / (labelWidth + 8)));
    // drawLines and drawLabels use the same ticks, so grid lines and labels line up.
    return TimeTicks(range_.from(), range_.to(), most, utcOffsetMs_);
}

void TrendPage::drawLabels(TrendChart which, QPainter& painter, const QRectF& plot) {
    const XMap map = xMap(plot);
    if (map.scale <= 0) return;
    const auto c = static_cast<std::size_t>(which);
    const QFont font = timeAxes_[c]->labelsFont();
    const double width = views_[c]->viewport()->width();
    painter.save();
    painter.setFont(font);
    painter.setPen(timeAxes_[c]->labelsBrush().color());
    for (const qint64 t : timeTicks(which, plot)) {
        const QStaticText& text = timeLabel(t, font);
        const double x = map.x(double(t));
        const double w = text.size().width();
        // A label that would be cut at the chart's edge is left out.
        if (x - w / 2 < 0 || x + w / 2 > width) continue;
        painter.drawStaticText(QPointF(x - w / 2, plot.bottom() + 3), text);
    }
    painter.restore();
}

void TrendPage::drawLines(TrendChart which, QPainter& painter, const QRectF& plot, double fromX,
                          double toX) {
    const XMap map = xMap(plot);
    if (map.scale <= 0) return;
    const auto c = static_cast<std::size_t>(which);

    // The time grid on round times.
    painter.save();
    painter.setPen(valueAxes_[c]->gridLinePen());
    for (const qint64 t : timeTicks(which, plot)) {
        const double x = map.x(double(t));
        // A 2 px margin catches grid lines whose pen spills into the clipped strip.
        if (x < fromX - 2 || x > toX + 2) continue;
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    }
    painter.restore();

    // The lines, broken where the samples pause: the segments that reach into fromX..toX.
    const double fromMs = map.time(fromX - 2);
    const double toMs = map.time(toX + 2);
    const double gap = range_.lineBreakGap();
    const auto defs = TrendSeries();
    painter.save();
    for (int i = 0; i < kSeriesCount; ++i) {
        const QLineSeries* line = series_[static_cast<std::size_t>(i)];
        if (defs[static_cast<std::size_t>(i)].chart != which || !line->isVisible()) continue;
        const double low = axisOf(i)->min();
        const double high = axisOf(i)->max();
        // A degenerate axis range would divide by zero.
        if (high <= low) continue;
        const double sy = plot.height() / (high - low);
        const QList<QPointF>& points = range_.points(i);
        const auto byX = [](const QPointF& p, double x) { return p.x() < x; };
        // Two points beyond each end, so the joins there are those of the whole line.
        auto first = std::lower_bound(points.begin(), points.end(), fromMs, byX);
        first -= std::min<qsizetype>(2, first - points.begin());
        auto last = std::lower_bound(first, points.end(), toMs, byX);
        last += std::min<qsizetype>(2, points.end() - last);
        const auto begin = qsizetype(first - points.begin());
        const auto end = qsizetype(last - points.begin());
        // A member buffer, reused between calls to avoid a new allocation per series.
        polyline_.resize(end - begin);
        for (qsizetype k = begin; k < end; ++k)
            polyline_[k - begin] =
                QPointF(map.x(points[k].x()), plot.bottom() - (points[k].y() - low) * sy);
        painter.setPen(line->pen());
        qsizetype run = 0;
        // Splits where consecutive sample times differ by more than gap: times 0, 1000, 2000, 9000
        // with a 3000 ms gap draw a line through the first three and a point at 9000.
        for (qsizetype k = 1; k <= polyline_.size(); ++k) {
            if (k < polyline_.size() && points[begin + k].x() - points[begin + k - 1].x() <= gap)
                continue;
            if (k - run == 1)
                painter.drawPoint(polyline_[run]);
            else
                painter.drawPolyline(polyline_.constData() + run, int(k - run));
            run = k;
        }
    }
    painter.restore();
}

void TrendPage::hover(QChart* chart, QPointF at) {
    // A chart not found gives the array size, which the test below sends to hiding the tip.
    const auto c = static_cast<std::size_t>(std::find(charts_.begin(), charts_.end(), chart) -
                                            charts_.begin());
    const QRectF area = chart->plotArea();
    const std::span<const Sample> all = samples();
    const qint64 from = range_.from();
    const qint64 span = range_.to() - from;
    if (c >= charts_.size() || !area.contains(at) || all.empty() || span <= 0) {
        QToolTip::hideText();
        return;
    }
    // The cursor's fraction of the plot width: halfway across a 500 px plot is half the span after
    // from.
    const auto timeMs = from + qint64((at.x() - area.left()) / area.width() * double(span));
    const std::size_t index = NearestSample(all, timeMs);
    // The visible series of this chart whose value at that sample is drawn nearest the cursor.
    int best = -1;
    double bestDistance = std::numeric_limits<double>::max();
    const auto defs = TrendSeries();
    for (int i = 0; i < kSeriesCount; ++i) {
        if (static_cast<std::size_t>(defs[static_cast<std::size_t>(i)].chart) != c ||
            !series_[static_cast<std::size_t>(i)]->isVisible())
            continue;
        const QValueAxis* axis = axisOf(i);
        // Each series' value at the nearest sample is placed as drawn; the one nearest the cursor
        // vertically wins.
        const double y = area.bottom() - (SeriesValue(all[index], i) - axis->min()) /
                                             (axis->max() - axis->min()) * area.height();
        const double distance = std::abs(y - at.y());
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    // With no visible series here, the tip is neither shown nor hidden.
    if (best < 0) return;
    QToolTip::showText(QCursor::pos(), hoverText(best, all[index].timeMs()), views_[c]);
}

QString TrendPage::hoverText(int series, qint64 timeMs) const {
    const std::span<const Sample> all = samples();
    if (all.empty() || series < 0 || series >= kSeriesCount) return {};
    // Finds the nearest sample again, so the time shown is that sample's, not the cursor's.
    const Sample* it = &all[NearestSample(all, timeMs)];
    return tr("%1\n时间：%2\n数值：%3")
        .arg(series_[static_cast<std::size_t>(series)]->name(), TimeText(it->timeMs()))
        .arg(SeriesValue(*it, series));
}

void TrendPage::openRecord() {
    const QString path = prompts_.openFile(
        tr("打开记录"), recordDir_, tr("数据记录 (NoModule.csv *.csv Data.db *.db);;所有文件 (*)"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty()) return;
    openRecordFile(path);
}

bool TrendPage::openRecordFile(const QString& path) {
    ReplaySession session = ReadRecordFile(path);
    const QString name = QFileInfo(path).fileName();
    // On every error the current data stays and the status turns red; each status function keeps
    // copies of what it shows.
    switch (session.error) {
        case ReplayError::None:
            break;
        case ReplayError::CannotOpen:
            setStatus(false, [name] { return tr("无法打开文件 %1").arg(name); });
            return false;
        case ReplayError::NotARecord:
            setStatus(false, [name] { return tr("%1 不是数据记录文件").arg(name); });
            return false;
        case ReplayError::NoTable:
            setStatus(false, [name, detail = session.detail] {
                return tr("%1 中没有可读的 NoModule 表 %2").arg(name, detail);
            });
            return false;
    }
    replay_ = std::move(session.samples);
    replaying_ = true;
    // The live button works only when there is a live model to return to.
    liveButton_->setEnabled(live_ != nullptr);
    const auto count = qsizetype(replay_.size());
    const int skipped = session.skipped;
    // Any skipped line shows the status as a failure, though the record is still shown.
    setStatus(skipped == 0, [name, count, skipped] {
        return tr("%1：已读取 %2 条记录，跳过 %3 行无法读取的数据")
            .arg(name)
            .arg(count)
            .arg(skipped);
    });
    // An empty record still becomes the data shown, with an empty newest range.
    if (replay_.empty()) {
        range_.showNewest(samples(), QDateTime::currentMSecsSinceEpoch());
        scheduleRedraw(true);
    } else {
        showAll();
    }
    return true;
}

void TrendPage::showLive() {
    replay_.clear();
    // Frees the replayed samples' memory.
    replay_.shrink_to_fit();
    replaying_ = false;
    liveButton_->setEnabled(false);
    setStatus(true, [] { return tr("实时数据"); });
    // Not blocked: if the box was unchecked, onFollowToggled runs and follows.
    followBox_->setChecked(true);
    range_.showNewest(samples(), QDateTime::currentMSecsSinceEpoch());
    scheduleRedraw(true);
}

common::FileWriteResult TrendPage::exportPng(const QString& path) {
    flushRedraw();
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    // Encoded in memory first, so the file is replaced only with a whole image; a failed encoding
    // reports "PNG".
    if (!chartArea_->grab().save(&png, "PNG")) return {false, QStringLiteral("PNG")};
    return common::ReplaceFileContents(path, QByteArrayView(png.data()));
}

common::FileWriteResult TrendPage::exportSvg(const QString& path) {
    flushRedraw();
    QBuffer svg;
    svg.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&svg);
    generator.setSize(chartArea_->size());
    // Size and view box equal the widget's, so one SVG unit is one pixel.
    generator.setViewBox(QRect(QPoint(0, 0), chartArea_->size()));
    generator.setTitle(kCaption.trimmed());
    QPainter painter;
    if (!painter.begin(&generator)) return {false, QStringLiteral("SVG")};
    chartArea_->render(&painter);
    if (!painter.end()) return {false, QStringLiteral("SVG")};
    return common::ReplaceFileContents(path, QByteArrayView(svg.data()));
}

common::FileWriteResult TrendPage::exportCsv(const QString& path) {
    // Samples in the visible range, both ends included.
    return WriteTrendCsv(path, SamplesBetween(samples(), range_.from(), range_.to()));
}

void TrendPage::exportImage(bool svg) {
    const QString path = svg ? prompts_.saveFile(tr("导出SVG"), recordDir_, tr("SVG 图片 (*.svg)"),
                                                 QStringLiteral("svg"))
                             : prompts_.saveFile(tr("导出PNG"), recordDir_, tr("PNG 图片 (*.png)"),
                                                 QStringLiteral("png"));
    if (path.isEmpty()) return;
    const common::FileWriteResult written = svg ? exportSvg(path) : exportPng(path);
    const QString name = QFileInfo(path).fileName();
    setStatus(written.ok, [written, name] {
        return written.ok ? tr("曲线图已保存到 %1").arg(name)
                          : tr("无法写入 %1").arg(name) + u' ' + written.error;
    });
}

void TrendPage::exportVisibleCsv() {
    const QString path =
        prompts_.saveFile(tr("导出CSV"), recordDir_, tr("CSV 文件 (*.csv)"), QStringLiteral("csv"));
    if (path.isEmpty()) return;
    // Counted apart from the write, for the status text.
    const auto count = qsizetype(SamplesBetween(samples(), range_.from(), range_.to()).size());
    const common::FileWriteResult written = exportCsv(path);
    const QString name = QFileInfo(path).fileName();
    setStatus(written.ok, [written, name, count] {
        return written.ok ? tr("已把 %1 条记录保存到 %2").arg(count).arg(name)
                          : tr("无法写入 %1").arg(name) + u' ' + written.error;
    });
}

}  // namespace qor::trends
