// A vertical bar gauge: progress from the bottom in the fore colour over the back colour,
// optionally the percentage in red text across the middle.
#pragma once

#include <QColor>
#include <QWidget>

namespace qor::widgets {

class Gauge : public QWidget {
    Q_OBJECT
  public:
    explicit Gauge(QWidget* parent = nullptr);

    int minValue() const { return min_; }
    int maxValue() const { return max_; }
    void setRange(int minValue, int maxValue);
    int progress() const { return progress_; }
    // Values outside the range are clamped into it.
    void setProgress(int value);
    QColor foreColour() const { return fore_; }
    void setForeColour(const QColor& colour);
    QColor backColour() const { return back_; }
    void setBackColour(const QColor& colour);
    bool showText() const { return showText_; }
    void setShowText(bool show);
    // The whole percentage of the range that progress covers.
    int percentDone() const;

    QSize sizeHint() const override { return {40, 120}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int min_ = 0;
    int max_ = 100;
    int progress_ = 0;
    QColor fore_{Qt::black};
    QColor back_{Qt::white};
    bool showText_ = true;
};

}  // namespace qor::widgets
