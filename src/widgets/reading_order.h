// Tab follows the layout: the focusable controls of a page in reading order, top to bottom
// and then left to right, each group box (or other container) taken as a whole at its place.
#pragma once

#include <QList>

class QWidget;

namespace qor::widgets {

// The controls below `page` that Tab can reach (explicitly hidden ones and their children
// left out, disabled ones kept: they take part again once enabled), in reading order by
// their current geometry. A control that takes focus is one stop; its inner parts (the
// line edit of a combo box, the viewport of a grid) are not stops of their own.
QList<QWidget*> ReadingOrder(QWidget* page);

// Chains the tab order of `page`'s controls in ReadingOrder.
void OrderTabsByLayout(QWidget* page);

// Whenever `page` is shown or its layout changes (once the events in hand are handled): its
// caption labels name the fields beside them (LinkCaptionLabels) and its tab order follows
// the layout. Applied once at once as well.
void FollowLayout(QWidget* page);

}  // namespace qor::widgets
