// The pages of a page control sit each in a scroll area of their own: a page keeps its own
// minimum size and, where the window gives it less room, shows scroll bars instead of
// squeezing or cutting its controls. The functions below see through those scroll areas, so
// callers name and find pages, never their scroll areas.
#pragma once

#include <QScrollArea>

class QTabWidget;

namespace qor::widgets {

// A frameless scroll area that holds `page` at the page's minimum size or larger; it is
// named after the page ("<page>_Scroller"), takes no focus itself and brings a control that
// gets the focus into view.
QScrollArea* MakePageScroller(QWidget* page);

// The page shown by tab `index` (the scroll area's page, or the tab's widget when it holds
// none); nullptr when there is no such tab.
QWidget* PageAt(const QTabWidget* tabs, int index);
// The tab that shows `page`, or -1.
int PageIndex(const QTabWidget* tabs, const QWidget* page);
// The page of the tab in front; nullptr without tabs.
QWidget* CurrentPage(const QTabWidget* tabs);
// Brings the tab of `page` to the front; false when no tab shows it.
bool ShowPage(QTabWidget* tabs, QWidget* page);

}  // namespace qor::widgets
