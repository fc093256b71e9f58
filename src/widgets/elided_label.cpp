/*
 * Paints a plain one-line label shortened with "…" to its present width, while text() keeps the
 * whole string. isElided compares the painted text with text(), so painting and the tip switch
 * together.
 */
#include "widgets/elided_label.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>
#include <algorithm>

namespace qor::widgets {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QString ElidedLabel::shownText() const {
    // Room is the contents width less both margins and any positive indent, and never below zero.
    const int room = contentsRect().width() - 2 * margin() - std::max(indent(), 0);
    return fontMetrics().elidedText(text(), Qt::ElideRight, std::max(room, 0));
}

QString ElidedLabel::fullTip() const {
    if (!isElided()) return toolTip();
    return toolTip().isEmpty() ? text() : text() + u'\n' + toolTip();
}

QSize ElidedLabel::minimumSizeHint() const {
    const QSize full = QLabel::minimumSizeHint();
    // The frame width is derived from the outer width minus the contents width.
    const int frame = width() - contentsRect().width();
    const int few = fontMetrics().horizontalAdvance(QStringLiteral("MMMM…"));
    // The smaller of the full hint and four wide characters plus "…", frame and margins, so a
    // layout can squeeze the label.
    return {std::min(full.width(), few + frame + 2 * margin()), full.height()};
}

bool ElidedLabel::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const QString tip = fullTip();
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), tip, this);
        // The event is consumed in both cases, so QLabel shows no tip of its own.
        return true;
    }
    return QLabel::event(event);
}

void ElidedLabel::paintEvent(QPaintEvent* event) {
    if (!isElided()) {
        QLabel::paintEvent(event);
        return;
    }
    // When elided, QFrame draws only the frame, and the shortened text is drawn into the contents
    // shrunk by the margin.
    QFrame::paintEvent(event);  // the panel's frame
    QPainter painter(this);
    const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    style()->drawItemText(&painter, room, int(alignment()), palette(), isEnabled(), shownText(),
                          foregroundRole());
}

}  // namespace qor::widgets
