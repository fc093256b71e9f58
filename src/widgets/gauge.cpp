/*
 * Draws a bar filled from the bottom in proportion to progress within the range, and presents it
 * to assistive technology as a progress bar through an interface that a factory builds. The
 * factory is installed on the first Gauge construction. Every setter repaints only when the value
 * changes, and progress changes notify assistive technology only while it is active.
 */
#include "widgets/gauge.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QPainter>
#include <algorithm>

namespace qor::widgets {
namespace {

// A progress bar to assistive technology: its value is the progress, its text the
// percentage.
class GaugeAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
  public:
    explicit GaugeAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::ProgressBar) {}

    // Hands out the value interface so a screen reader can read the progress and the range.
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return QStringLiteral("%1%").arg(gauge()->percentDone());
        return QAccessibleWidget::text(t);
    }
    QVariant currentValue() const override { return gauge()->progress(); }
    // The minimum step of 0 and the ignored setter make the value read-only to assistive
    // technology.
    void setCurrentValue(const QVariant&) override {}  // shows a value, takes none
    QVariant maximumValue() const override { return gauge()->maxValue(); }
    QVariant minimumValue() const override { return gauge()->minValue(); }
    QVariant minimumStepSize() const override { return 0; }

  private:
    const Gauge* gauge() const { return static_cast<const Gauge*>(widget()); }
};

// Returns null for every other class so that the other installed factories are asked.
QAccessibleInterface* GaugeFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(Gauge::staticMetaObject.className()) && object &&
        object->isWidgetType())
        return new GaugeAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

}  // namespace

Gauge::Gauge(QWidget* parent) : QWidget(parent) {
    // The static lambda runs once per process, so the factory is installed once however many
    // gauges exist.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&GaugeFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
}

void Gauge::setRange(int minValue, int maxValue) {
    min_ = minValue;
    // A maximum below the minimum is raised to it: setRange(50, 10) gives 50..50. Progress is then
    // clamped into the new range.
    max_ = std::max(minValue, maxValue);
    setProgress(progress_);
    update();
}

void Gauge::setProgress(int value) {
    value = std::clamp(value, min_, max_);
    // An unchanged clamped value causes neither a repaint nor an accessibility event.
    if (value == progress_) return;
    progress_ = value;
    update();
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, progress_);
        QAccessible::updateAccessibility(&event);
    }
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
    // An empty range gives 0 instead of dividing by zero. long long keeps the product with 100
    // from overflowing int. Example: range 0..200 with progress 50 gives 25.
    if (max_ == min_) return 0;
    return static_cast<int>((static_cast<long long>(progress_) - min_) * 100 / (max_ - min_));
}

void Gauge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Example: on a 40 by 120 gauge the frame is 39 by 119 so its outline fits, the inner area is
    // 118 high, and 25% fills 118 * 25 / 100 = 29 rows up from the bottom.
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
