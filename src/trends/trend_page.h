// The trend page "    曲线图显示   ": four charts over the automatic-query samples (cells and
// their spread, current, temperatures, SOC), or over a recorded session opened from a file.
// The page only moves samples into the charts; the series values, the time range with its
// reduction to a few points per pixel column (trend_range.h), replay and export are the
// core's.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QPolygonF>
#include <QRectF>
#include <QStaticText>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <limits>
#include <span>
#include <vector>

#include "common/whole_file.h"
#include "trends/trend_range.h"
#include "trends/trend_replay.h"
#include "trends/trend_series.h"

class QCheckBox;
class QChart;
class QChartView;
class QDateTimeAxis;
class QPainter;
class QLabel;
class QLineSeries;
class QPushButton;
class QTimer;
class QValueAxis;
class QFont;

namespace qor::widgets {
class Prompts;
}

namespace qor::trends {

class TrendChartView;

class TrendPage : public QWidget {
    Q_OBJECT
  public:
    static inline const QString kCaption = QStringLiteral("    曲线图显示   ");
    static constexpr qint64 kDefaultSpanMs = TrendRange::kDefaultSpanMs;
    static constexpr qint64 kShortestSpanMs = TrendRange::kShortestSpanMs;
    // A value axis has at most this many steps between its ticks.
    static constexpr int kMaxValueIntervals = 8;
    // Room a value label needs beyond its text's height, pixels: Qt Charts' padding above and
    // below it and a little air.
    static constexpr double kValueLabelAir = 8;

    // `live` is the automatic-query store (may be null: replay only); `recordDir` is where
    // the open dialog starts.
    TrendPage(widgets::Prompts& prompts, const telemetry::AutoQueryModel* live, QString recordDir,
              QWidget* parent = nullptr);
    ~TrendPage() override;

    // The samples shown: the live store's, or the opened session's.
    std::span<const Sample> samples() const;
    bool replaying() const { return replaying_; }
    // The visible time range, milliseconds since the epoch.
    qint64 rangeFrom() const { return range_.from(); }
    qint64 rangeTo() const { return range_.to(); }
    void setRange(qint64 fromMs, qint64 toMs);  // leaves the follow mode
    bool following() const { return range_.following(); }
    // Zooms the time axis by `factor` (< 1 zooms in) about the time `atMs`; while following,
    // the newest sample stays at the right edge.
    void zoomTime(double factor, qint64 atMs);

    // The points drawn for a series (after the pending redraw ran).
    QList<QPointF> seriesPoints(int series) const;
    QLineSeries* lineSeries(int series) const { return series_[static_cast<std::size_t>(series)]; }
    QChart* chart(TrendChart which) const { return charts_[static_cast<std::size_t>(which)]; }
    QWidget* chartArea() const { return chartArea_; }
    // The legend entries of a chart (its view's coordinates), in the order of its series.
    QList<QRectF> legendEntries(TrendChart which) const;
    QString statusText() const;
    // The tooltip text for the sample of `series` nearest to `timeMs`; empty without samples.
    QString hoverText(int series, qint64 timeMs) const;
    // Runs the pending redraw now.
    void flushRedraw();

    // The actions behind the buttons (also for tests and the benchmark).
    void openRecord();                         // B_TrendOpen, "打开记录..."
    void showLive();                           // B_TrendLive
    void showAll();                            // B_TrendAll
    bool openRecordFile(const QString& path);  // false when nothing could be read
    // Each export goes through the one file writer: a failed write keeps an older file.
    common::FileWriteResult exportPng(const QString& path);
    common::FileWriteResult exportSvg(const QString& path);
    common::FileWriteResult exportCsv(const QString& path);

  signals:
    // A line for the window's status line.
    void statusChanged(bool success, const QString& text);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void retranslate();
    void onSampleAppended(int index);
    void onFollowToggled(bool on);
    void onAxisRangeChanged(const QDateTime& min, const QDateTime& max);
    void scheduleRedraw(bool full);
    void redraw();
    // Puts the range shown on the (hidden) time axes, for the rubber band.
    void syncTimeAxes();
    void fitValueAxes();
    void toggleSeries(QLineSeries* series);
    QValueAxis* axisOf(int series) const;
    // The most steps `axis` can have with every label whole at its chart's plot height.
    int valueIntervals(const QValueAxis* axis) const;
    // Where a time goes on a plot: whole pixel columns hang on the epoch, so a range that
    // scrolls moves every point by the same whole number of columns.
    struct XMap {
        double left = 0;
        double scale = 0;  // pixels per millisecond
        double shift = 0;  // whole pixels: ceil(from * scale)
        double x(double timeMs) const { return left + timeMs * scale - shift; }
        double time(double x) const { return (x - left + shift) / scale; }
    };
    XMap xMap(const QRectF& plot) const;
    // What the lines of a chart were drawn with: while it stays, they only scroll.
    struct LinesKey {
        qint64 span = 0;
        QRectF plot;
        double gap = 0;
        qint64 utcOffsetMs = 0;
        QString timeFormat;
        std::vector<double> scales;  // per series: visible, axis low, axis high
        bool operator==(const LinesKey&) const = default;
    };
    LinesKey linesKey(TrendChart which) const;
    // Tells each chart whether its lines only scrolled (and from where they changed) or must
    // be drawn anew.
    void showLines();
    // What moves at every sample: the time grid and the lines (what reaches into
    // fromX..toX), the time labels below the plot.
    void drawLines(TrendChart which, QPainter& painter, const QRectF& plot, double fromX,
                   double toX);
    void drawLabels(TrendChart which, QPainter& painter, const QRectF& plot);
    std::vector<qint64> timeTicks(TrendChart which, const QRectF& plot) const;
    const QStaticText& timeLabel(qint64 timeMs, const QFont& font);
    void hover(QChart* chart, QPointF at);
    void setStatus(bool success, std::function<QString()> text);
    double pixelWidth() const;
    // The follow box shows the range's follow mode (without running its toggle handler).
    void showFollowing();
    void exportImage(bool svg);
    void exportVisibleCsv();

    widgets::Prompts& prompts_;
    const telemetry::AutoQueryModel* live_;
    QString recordDir_;
    std::vector<Sample> replay_;
    bool replaying_ = false;

    TrendRange range_;
    std::array<QLineSeries*, kSeriesCount> series_{};
    std::array<QChart*, kChartCount> charts_{};
    std::array<TrendChartView*, kChartCount> views_{};
    std::array<QDateTimeAxis*, kChartCount> timeAxes_{};
    std::array<QValueAxis*, kChartCount> valueAxes_{};
    QValueAxis* spreadAxis_ = nullptr;       // the spread's own scale on the cell chart
    QPolygonF polyline_;                     // drawing buffer
    QString timeFormat_;                     // of the time labels, for the range shown
    qint64 utcOffsetMs_ = 0;                 // local time at the range's start
    QString labelFormat_;                    // the format of labelTexts_
    QHash<qint64, QStaticText> labelTexts_;  // time labels already laid out
    // Since the last redraw, the points changed from this time on (ms; +inf: none changed,
    // -inf: all did).
    double changedFromMs_ = -std::numeric_limits<double>::infinity();
    struct Drawn {
        LinesKey key;
        double shift = 0;
    };
    std::array<Drawn, kChartCount> drawn_{};
    bool dirty_ = false;     // reducers changed since the charts were last drawn
    double builtWidth_ = 0;  // pixelWidth() of the last rebuild
    bool needFull_ = true;   // the reducers must be rebuilt from the samples
    QTimer* redrawTimer_ = nullptr;

    QWidget* chartArea_ = nullptr;
    QCheckBox* followBox_ = nullptr;
    QPushButton* allButton_ = nullptr;
    QPushButton* openButton_ = nullptr;
    QPushButton* liveButton_ = nullptr;
    QPushButton* pngButton_ = nullptr;
    QPushButton* svgButton_ = nullptr;
    QPushButton* csvButton_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    // Makes the status text in the current language, so a language change redoes it.
    std::function<QString()> status_;
};

}  // namespace qor::trends
