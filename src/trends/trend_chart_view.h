// One chart of the trend page. What moves at every sample (the time grid and its labels, the
// lines) is drawn over a picture of what does not (background, title, value axes and their
// grid, legend), kept until the chart changes. The frame shown is kept too: while the lines
// only scroll (a new sample while following), the plot is moved left by whole pixel columns
// and only the columns the newest segments touch are drawn again, from the picture and the
// lines' hook; the time labels below the plot are drawn anew. The legend is the chart's own,
// flowed into as many rows as its entries need below the plot.
#pragma once

#include <QList>
#include <QPixmap>
#include <QRectF>
#include <QtCharts/QChartView>
#include <functional>
#include <limits>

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
        // Draws the time grid and the lines over the plot area `plot` (viewport coordinates):
        // at least what reaches into fromX..toX (the painter is clipped there).
        std::function<void(QPainter&, const QRectF& plot, double fromX, double toX)> drawLines;
        // Draws the time labels below `plot`.
        std::function<void(QPainter&, const QRectF& plot)> drawLabels;
        // A legend entry was clicked.
        std::function<void(QLineSeries*)> toggled;
    };

    TrendChartView(QChart* chart, Hooks hooks, QWidget* parent);

    // Its own minimum: Qt Charts' preferred size grows with the labels the data brings, and the
    // page's layout would then give one chart's room to another when an answer arrives.
    QSize sizeHint() const override { return minimumSize(); }

    // The series the legend lists, in order.
    void setLegendSeries(QList<QLineSeries*> series);
    // The room below the plot the time labels need (pixels).
    void setTimeLabelHeight(int height);
    // Lays the legend out again (after its names changed).
    void layoutLegend();
    // What does not move is drawn anew at the next paint.
    void invalidateStatic();
    // The lines are drawn anew at the next paint.
    void invalidateLines();
    // The lines moved `columns` whole pixel columns to the left, and what lies right of
    // `changedFromX` (viewport coordinates, after the move) changed: only that is drawn anew.
    void scrollLines(int columns, double changedFromX);
    // The rectangle of whole pixels the lines are drawn in: the plot area less its partly
    // covered pixel columns and rows.
    QRect linesRect() const;
    // The legend entries (viewport coordinates), in the order of the series.
    const QList<QRectF>& legendEntries() const { return legendEntries_; }
    // The plot area in viewport coordinates.
    QRectF plotRect() const;
    // How often the unmoving part, and all the lines, were drawn (for tests).
    int staticDraws() const { return staticDraws_; }
    int lineDraws() const { return lineDraws_; }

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
    // Brings frame_ up to date: the whole of it, or the scrolled plot's new columns.
    void updateFrame();
    // The area below the plot where the time labels go.
    QRect labelStrip() const;

    Hooks hooks_;
    QList<QLineSeries*> legendSeries_;
    QList<QRectF> legendEntries_;
    int timeLabelHeight_ = 0;
    QPixmap static_;
    bool staticValid_ = false;
    int staticDraws_ = 0;
    QPixmap frame_;  // static_ with the lines and time labels drawn over it
    bool linesValid_ = false;
    int pendingColumns_ = 0;  // scrolled since frame_ was drawn
    // changed right of this since frame_ was drawn
    double pendingFromX_ = std::numeric_limits<double>::infinity();
    int lineDraws_ = 0;
    bool pressedOnLegend_ = false;
};

}  // namespace qor::trends
