#include "widgets/gauge.h"

#include <QPainter>
#include <algorithm>

namespace qor::widgets {

Gauge::Gauge(QWidget* parent) : QWidget(parent) {}

void Gauge::setRange(int minValue, int maxValue) {
    min_ = minValue;
    max_ = std::max(minValue, maxValue);
    setProgress(progress_);
    update();
}

void Gauge::setProgress(int value) {
    value = std::clamp(value, min_, max_);
    if (value == progress_) return;
    progress_ = value;
    update();
}

void Gauge::setForeColour(const QColor& colour) {
    if (colour == fore_) return;
    fore_ = colour;
    update();
}

void Gauge::setBackColour(const QColor& colour) {
    if (colour == back_) return;
    back_ = colour;
    update();
}

void Gauge::setShowText(bool show) {
    if (show == showText_) return;
    showText_ = show;
    update();
}

int Gauge::percentDone() const {
    if (max_ == min_) return 0;
    return static_cast<int>((static_cast<long long>(progress_) - min_) * 100 / (max_ - min_));
}

void Gauge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect frame = rect().adjusted(0, 0, -1, -1);
    painter.fillRect(frame, back_);
    const QRect inner = frame.adjusted(1, 1, 0, 0);
    const int filled = inner.height() * percentDone() / 100;
    if (filled > 0)
        painter.fillRect(QRect(inner.left(), inner.bottom() - filled + 1, inner.width(), filled),
                         fore_);
    painter.setPen(Qt::black);
    painter.drawRect(frame);
    if (showText_) {
        painter.setPen(Qt::red);
        painter.drawText(frame, Qt::AlignCenter, QStringLiteral("%1%").arg(percentDone()));
    }
}

}  // namespace qor::widgets
