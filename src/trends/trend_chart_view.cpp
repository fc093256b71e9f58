#include "trends/trend_chart_view.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QWheelEvent>
#include <QtCharts/QAbstractAxis>
#include <QtCharts/QChart>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "trends/trend_axes.h"

namespace qor::trends {

namespace {

constexpr int kMargin = 4;
constexpr double kLegendGap = 4;
constexpr double kSwatch = 14;           // the line sample before a legend entry's name
constexpr double kLeastPlotHeight = 80;  // room for three whole value labels
constexpr int kTitleRoom = 12;           // the title's padding
// Antialiased lines reach a pixel or two beside their points: columns drawn again beside
// those that changed.
constexpr int kSeam = 3;

}  // namespace

TrendChartView::TrendChartView(QChart* chart, Hooks hooks, QWidget* parent)
    : QChartView(chart, parent), hooks_(std::move(hooks)) {
    setRubberBand(QChartView::HorizontalRubberBand);
    setMouseTracking(true);
    // The picture covers the whole viewport: no background fill under it.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Any change of the scene (an axis, a title, a colour) is a change of what does not move:
    // the lines are not in the scene.
    connect(scene(), &QGraphicsScene::changed, this, [this] { invalidateStatic(); });
    connect(chart, &QChart::plotAreaChanged, this, [this] { invalidateStatic(); });
}

void TrendChartView::setLegendSeries(QList<QLineSeries*> series) {
    legendSeries_ = std::move(series);
    layoutLegend();
}

void TrendChartView::setTimeLabelHeight(int height) {
    timeLabelHeight_ = height;
    layoutLegend();
}

void TrendChartView::invalidateStatic() {
    staticValid_ = false;
    linesValid_ = false;
    viewport()->update();
}

void TrendChartView::invalidateLines() {
    linesValid_ = false;
    viewport()->update();
}

void TrendChartView::scrollLines(int columns, double changedFromX) {
    const QRect lines = linesRect();
    const qreal ratio = viewport()->devicePixelRatioF();
    if (!linesValid_ || ratio != std::floor(ratio)) {
        invalidateLines();
        return;
    }
    pendingFromX_ = std::min(pendingFromX_ - columns, changedFromX);
    pendingColumns_ += columns;
    if (pendingColumns_ >= lines.width()) {
        invalidateLines();
        return;
    }
    // What is on screen moves along (in the window's backing store, where it can), so only
    // the columns drawn anew and the time labels are painted.
    if (columns > 0) viewport()->scroll(-columns, 0, lines);
    const double changed =
        std::clamp(changedFromX, double(lines.left()), double(lines.right() + 1 - columns));
    const int from = std::max(lines.left(), int(std::floor(changed)) - kSeam);
    QRegion region(QRect(QPoint(from, lines.top()), lines.bottomRight()));
    region += QRect(lines.left(), lines.top(), kSeam, lines.height());
    region += labelStrip();
    viewport()->update(region);
}

QRect TrendChartView::linesRect() const {
    const QRectF plot = plotRect();
    const int left = int(std::ceil(plot.left()));
    const int top = int(std::ceil(plot.top()));
    const int right = int(std::floor(plot.right()));
    const int bottom = int(std::floor(plot.bottom()));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)) & viewport()->rect();
}

QRect TrendChartView::labelStrip() const {
    const int top = int(std::floor(plotRect().bottom())) + 1;
    return QRect(0, top, viewport()->width(), timeLabelHeight_) & viewport()->rect();
}

QRectF TrendChartView::plotRect() const {
    return mapFromScene(chart()->mapRectToScene(chart()->plotArea())).boundingRect();
}

void TrendChartView::layoutLegend() {
    const QFontMetricsF metrics(chart()->legend()->font());
    std::vector<QSizeF> sizes;
    for (const QLineSeries* series : legendSeries_)
        sizes.emplace_back(kSwatch + 4 + metrics.horizontalAdvance(series->name()) + 2,
                           metrics.height());
    const double width = std::max(1, viewport()->width() - 2 * kMargin);
    const LegendFlow flow = FlowLegend(sizes, width, kLegendGap);
    const double top = viewport()->height() - kMargin - flow.height;
    legendEntries_.clear();
    for (const QRectF& r : flow.entries) legendEntries_.append(r.translated(kMargin, top));
    const int bottom = kMargin + timeLabelHeight_ + int(std::ceil(flow.height)) +
                       (flow.entries.empty() ? 0 : int(kLegendGap));
    const QMargins margins(kMargin, kMargin, kMargin, bottom);
    if (chart()->margins() != margins) chart()->setMargins(margins);
    // Shorter, the plot would have no room for whole value labels, or the chart would be cut
    // below (a chart never gets smaller than its own minimum): the page scrolls instead.
    // A value axis' title runs along the plot's height and the chart's title across its width;
    // Qt Charts cuts either that has no room.
    double plotHeight = kLeastPlotHeight;
    for (const QAbstractAxis* axis : chart()->axes(Qt::Vertical)) {
        if (!axis->isVisible() || !axis->isTitleVisible() || axis->titleText().isEmpty()) continue;
        plotHeight = std::max(
            plotHeight,
            QFontMetricsF(axis->titleFont()).horizontalAdvance(axis->titleText()) + kTitleRoom);
    }
    const QFontMetricsF title(chart()->titleFont());
    const int least = margins.top() + margins.bottom() + int(std::ceil(title.height())) +
                      kTitleRoom + int(std::ceil(plotHeight));
    // Qt Charts' own minimum grows with the labels the data brings: it is left out, so an
    // answer never changes the chart's minimum and nothing beside it moves.
    const int height = least + 2 * frameWidth();
    if (minimumHeight() != height) setMinimumHeight(height);
    const int titleWidth = int(std::ceil(title.horizontalAdvance(chart()->title()))) +
                           2 * (kMargin + kTitleRoom) + 2 * frameWidth();
    if (minimumWidth() != titleWidth) setMinimumWidth(titleWidth);
    invalidateStatic();
}

void TrendChartView::drawLegend(QPainter& painter) const {
    painter.save();
    painter.setFont(chart()->legend()->font());
    const QColor text = chart()->legend()->labelColor();
    for (qsizetype i = 0; i < legendSeries_.size() && i < legendEntries_.size(); ++i) {
        const QLineSeries* series = legendSeries_[i];
        const QRectF r = legendEntries_[i];
        const double alpha = series->isVisible() ? 1.0 : 0.4;
        QPen pen = series->pen();
        pen.setWidthF(std::max(2.0, pen.widthF()));
        QColor colour = pen.color();
        colour.setAlphaF(float(alpha));
        pen.setColor(colour);
        painter.setPen(pen);
        const double y = r.center().y();
        painter.drawLine(QPointF(r.left() + 1, y), QPointF(r.left() + kSwatch - 1, y));
        QColor label = text;
        label.setAlphaF(float(alpha));
        painter.setPen(label);
        painter.drawText(r.adjusted(kSwatch + 4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         series->name());
    }
    painter.restore();
}

void TrendChartView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    if (painter.paintEngine()->type() != QPaintEngine::Raster) {
        // Drawn for a vector file (SVG): everything as vectors, nothing from the pictures.
        painter.end();
        QChartView::paintEvent(event);
        painter.begin(viewport());
        painter.setRenderHints(renderHints());
        drawLegend(painter);
        const QRectF plot = plotRect();
        painter.save();
        painter.setClipRect(linesRect());
        hooks_.drawLines(painter, plot, plot.left() - 1, plot.right() + 1);
        painter.restore();
        hooks_.drawLabels(painter, plot);
        return;
    }
    updateFrame();
    const qreal ratio = frame_.devicePixelRatio();
    for (const QRect& r : event->region())
        painter.drawPixmap(r, frame_,
                           QRectF(QPointF(r.topLeft()) * ratio, QSizeF(r.size()) * ratio));
}

void TrendChartView::updateFrame() {
    const qreal ratio = viewport()->devicePixelRatioF();
    const QSize size = viewport()->size();
    if (!staticValid_ || static_.size() != size * ratio) {
        static_ = QPixmap(size * ratio);
        static_.setDevicePixelRatio(ratio);
        static_.fill(viewport()->palette().color(viewport()->backgroundRole()));
        QPainter picture(&static_);
        picture.setRenderHints(renderHints());
        render(&picture, QRectF(QPointF(0, 0), QSizeF(size)), viewport()->rect());
        drawLegend(picture);
        staticValid_ = true;
        linesValid_ = false;
        ++staticDraws_;
    }
    if (frame_.size() != static_.size() || frame_.devicePixelRatio() != ratio) {
        frame_ = QPixmap(static_.size());
        frame_.setDevicePixelRatio(ratio);
        linesValid_ = false;
    }
    const QRectF plot = plotRect();
    const QRect lines = linesRect();
    // Whole logical columns are whole pixels only at an integral ratio.
    const bool scrolls = linesValid_ && ratio == std::floor(ratio);
    QPainter painter(&frame_);
    painter.setRenderHints(renderHints());
    const auto restore = [&](const QRect& r) {
        painter.setClipping(false);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawPixmap(r, static_,
                           QRectF(QPointF(r.topLeft()) * ratio, QSizeF(r.size()) * ratio));
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setClipRect(r);
    };
    if (!scrolls) {
        restore(QRect(QPoint(0, 0), size));
        painter.setClipRect(lines);
        hooks_.drawLines(painter, plot, plot.left() - 1, plot.right() + 1);
        ++lineDraws_;
    } else if (pendingColumns_ > 0 || pendingFromX_ < lines.right() + 1) {
        if (pendingColumns_ > 0) {
            const int n = int(ratio);
            frame_.scroll(-pendingColumns_ * n, 0, QRect(lines.topLeft() * n, lines.size() * n));
        }
        // The columns the changed segments touch, and those at the left edge where a segment
        // left the range.
        // The columns scrolled in are new whatever changed.
        const double changed = std::clamp(pendingFromX_, double(lines.left()),
                                          double(lines.right() + 1 - pendingColumns_));
        const int from = std::max(lines.left(), int(std::floor(changed)) - kSeam);
        for (const QRect& r : {QRect(QPoint(from, lines.top()), lines.bottomRight()),
                               QRect(lines.left(), lines.top(), kSeam, lines.height())}) {
            const QRect strip = r & lines;
            if (strip.isEmpty()) continue;
            restore(strip);
            hooks_.drawLines(painter, plot, strip.left(), strip.right() + 1);
        }
    }
    linesValid_ = true;
    pendingColumns_ = 0;
    pendingFromX_ = std::numeric_limits<double>::infinity();
    const QRect strip = labelStrip();
    restore(strip);
    hooks_.drawLabels(painter, plot);
}

void TrendChartView::resizeEvent(QResizeEvent* event) {
    QChartView::resizeEvent(event);
    layoutLegend();
}

void TrendChartView::changeEvent(QEvent* event) {
    QChartView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange ||
        event->type() == QEvent::StyleChange)
        layoutLegend();
}

void TrendChartView::wheelEvent(QWheelEvent* event) {
    const int steps = event->angleDelta().y();
    if (steps == 0) return;
    const QRectF plot = plotRect();
    const double fraction =
        plot.width() > 0 ? (event->position().x() - plot.left()) / plot.width() : 1.0;
    hooks_.wheel(steps, fraction);
    event->accept();
}

void TrendChartView::mousePressEvent(QMouseEvent* event) {
    pressedOnLegend_ = false;
    for (qsizetype i = 0; i < legendEntries_.size(); ++i) {
        if (event->button() == Qt::LeftButton && legendEntries_[i].contains(event->position())) {
            pressedOnLegend_ = true;
            hooks_.toggled(legendSeries_[i]);
            event->accept();
            return;
        }
    }
    hooks_.pressed();
    QChartView::mousePressEvent(event);
}

// The rubber band (and its right-click zoom-out) zoom the chart on release.
void TrendChartView::mouseReleaseEvent(QMouseEvent* event) {
    if (pressedOnLegend_) {
        pressedOnLegend_ = false;
        event->accept();
        return;
    }
    QChartView::mouseReleaseEvent(event);
    const auto axes = chart()->axes(Qt::Horizontal);
    if (!axes.isEmpty()) hooks_.zoomed(static_cast<QDateTimeAxis*>(axes.first()));
}

void TrendChartView::mouseMoveEvent(QMouseEvent* event) {
    QChartView::mouseMoveEvent(event);
    if (event->buttons() == Qt::NoButton)
        hooks_.hover(chart(), chart()->mapFromScene(mapToScene(event->position().toPoint())));
}

}  // namespace qor::trends
