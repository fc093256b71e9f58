#include "trends/trend_chart_view.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QtCharts/QChart>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <algorithm>
#include <cmath>
#include <vector>

#include "trends/trend_axes.h"

namespace qor::trends {

namespace {

constexpr int kMargin = 4;
constexpr double kLegendGap = 4;
constexpr double kSwatch = 14;  // the line sample before a legend entry's name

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
    viewport()->update();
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
        // Drawn for a vector file (SVG): everything as vectors, nothing from the picture.
        painter.end();
        QChartView::paintEvent(event);
        painter.begin(viewport());
        painter.setRenderHints(renderHints());
        drawLegend(painter);
        hooks_.drawMoving(painter, plotRect());
        return;
    }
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
        ++staticDraws_;
    }
    painter.drawPixmap(0, 0, static_);
    painter.setRenderHints(renderHints());
    hooks_.drawMoving(painter, plotRect());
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
