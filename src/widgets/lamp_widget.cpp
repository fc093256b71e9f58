/*
 * Draws a status lamp and makes it readable to assistive technology. The constructor installs,
 * once per process, an accessibility factory that wraps every LampWidget in LampAccessible. That
 * interface takes its name from LampCaption and its value from LampColourName. setColour sends a
 * value-change event with that same colour name, so a screen reader hears each new colour.
 */
#include "widgets/lamp_widget.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <limits>

namespace qor::widgets {
namespace {

// An indicator: named by its own accessible name, else by the caption label beside it on
// its line; its value is the colour it shows; its description the hint of the lamp or of the
// group around it (what the colours mean).
class LampAccessible : public QAccessibleWidget {
  public:
    explicit LampAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Indicator) {}

    QString text(QAccessible::Text t) const override {
        const auto* lamp = static_cast<const LampWidget*>(widget());
        switch (t) {
            case QAccessible::Name:
                // An explicit accessible name wins, then the caption's text with its white space
                // collapsed; with neither, the base class answers.
                if (!lamp->accessibleName().isEmpty()) return lamp->accessibleName();
                if (const QLabel* caption = LampCaption(lamp)) return caption->text().simplified();
                break;
            case QAccessible::Value:
                return LampColourName(lamp->colour());
            case QAccessible::Description:
                // Walks up from the lamp and stops before the top-level window, so a hint on an
                // enclosing group box covers all its lamps. At each level a description is
                // preferred to a tooltip.
                for (const QWidget* w = lamp; w && !w->isWindow(); w = w->parentWidget()) {
                    if (!w->accessibleDescription().isEmpty()) return w->accessibleDescription();
                    if (!w->toolTip().isEmpty()) return w->toolTip();
                }
                return {};
            default:
                break;
        }
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* LampFactory(const QString& className, QObject* object) {
    // The class name must match exactly, so a subclass, which has its own class name, is not
    // served here.
    if (className == QLatin1String(LampWidget::staticMetaObject.className()) && object &&
        object->isWidgetType())
        return new LampAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

}  // namespace

const QLabel* LampCaption(const LampWidget* lamp) {
    const QWidget* parent = lamp->parentWidget();
    if (!parent) return nullptr;
    const QRect own = lamp->geometry();
    const QLabel* best = nullptr;
    int bestGap = std::numeric_limits<int>::max();
    for (const QObject* child : parent->children()) {
        const auto* label = qobject_cast<const QLabel*>(child);
        if (!label || label->text().trimmed().isEmpty()) continue;
        // A label whose buddy is this lamp is taken at once, wherever it sits.
        if (label->buddy() == lamp) return label;
        const QRect r = label->geometry();
        const int centre = r.center().y();
        if (centre < own.top() || centre > own.bottom()) continue;
        // The gap is measured to whichever side the label is on. A lamp spanning x 100–115 and a
        // label starting at 120 give 5. An overlapping label gives a negative gap and is skipped,
        // and on equal gaps the earlier child stays.
        const int gap = r.left() > own.right() ? r.left() - own.right() : own.left() - r.right();
        if (gap >= 0 && gap < bestGap) {
            best = label;
            bestGap = gap;
        }
    }
    return best;
}

QString LampColourName(const QColor& colour) {
    const QColor hsv = colour.toHsv();
    const char* name = nullptr;
    // kUnsetColour (192, 192, 192) has saturation 0 and value 192, so an unset lamp is named grey.
    // Red wraps around hue 0.
    if (hsv.hsvSaturation() < 48)
        name = hsv.value() < 64 ? QT_TRANSLATE_NOOP("qorbms", "黑色")
                                : QT_TRANSLATE_NOOP("qorbms", "灰色");
    else if (hsv.hsvHue() < 20 || hsv.hsvHue() >= 330)
        name = QT_TRANSLATE_NOOP("qorbms", "红色");
    else if (hsv.hsvHue() < 70)
        name = QT_TRANSLATE_NOOP("qorbms", "黄色");
    else if (hsv.hsvHue() < 170)
        name = QT_TRANSLATE_NOOP("qorbms", "绿色");
    else if (hsv.hsvHue() < 260)
        name = QT_TRANSLATE_NOOP("qorbms", "蓝色");
    else
        name = QT_TRANSLATE_NOOP("qorbms", "紫色");
    return QCoreApplication::translate("qorbms", name);
}

LampWidget::LampWidget(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A function-local static runs its initializer once, so only the first lamp installs the
    // factory.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&LampFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
}

void LampWidget::setColour(const QColor& colour) {
    if (colour == colour_) return;
    colour_ = colour;
    update();
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, LampColourName(colour_));
        QAccessible::updateAccessibility(&event);
    }
}

void LampWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(colour_);
    // Two pixels under the shorter side leave room for the one-pixel pen. A 16×16 lamp gets a
    // 14-pixel circle at (1, 1).
    const int side = qMin(width(), height()) - 2;
    painter.drawEllipse(QRectF((width() - side) / 2.0, (height() - side) / 2.0, side, side));
}

}  // namespace qor::widgets
