// One chart of the trend page. What moves at every sample (the time grid and its labels, the
// lines) is drawn over a picture of what does not (background, title, value axes and their
// grid, legend), kept until the chart changes: a new sample costs that picture's copy and the
// lines, not the text of the axes and the legend. The legend is the chart's own, flowed into
// as many rows as its entries need below the plot.
#pragma once

#include <QList>
#include <QPixmap>
#include <QRectF>
#include <QtCharts/QChartView>
#include <functional>

class QDateTimeAxis;
class QLineSeries;

namespace qor::trends {

class TrendChartView final : public QChartView {
  public:
    struct Hooks {
        // The wheel turned by `steps` (120 a notch) at `xFraction` of the plot's width.
        std::function<void(double steps, double xFraction)> wheel;
        // The rubber band (or its right-click zoom-out) changed the time axis.
        std::function<void(QDateTimeAxis*)> zoomed;
        // The mouse moved to `at` (chart coordinates) with no button held.
        std::function<void(QChart*, QPointF)> hover;
        // A button went down on the chart outside the legend: the time axis must hold the
        // range shown.
        std::function<void()> pressed;
        // Draws what moves, over the plot area `plot` (viewport coordinates).
        std::function<void(QPainter&, const QRectF& plot)> drawMoving;
        // A legend entry was clicked.
        std::function<void(QLineSeries*)> toggled;
    };

    TrendChartView(QChart* chart, Hooks hooks, QWidget* parent);

    // The series the legend lists, in order.
    void setLegendSeries(QList<QLineSeries*> series);
    // The room below the plot the time labels need (pixels).
    void setTimeLabelHeight(int height);
    // Lays the legend out again (after its names changed).
    void layoutLegend();
    // What does not move is drawn anew at the next paint.
    void invalidateStatic();
    // The legend entries (viewport coordinates), in the order of the series.
    const QList<QRectF>& legendEntries() const { return legendEntries_; }
    // The plot area in viewport coordinates.
    QRectF plotRect() const;
    // How often the unmoving part was drawn (for tests).
    int staticDraws() const { return staticDraws_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    void drawLegend(QPainter& painter) const;

    Hooks hooks_;
    QList<QLineSeries*> legendSeries_;
    QList<QRectF> legendEntries_;
    int timeLabelHeight_ = 0;
    QPixmap static_;
    bool staticValid_ = false;
    int staticDraws_ = 0;
    bool pressedOnLegend_ = false;
};

}  // namespace qor::trends
