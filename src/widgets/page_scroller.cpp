/*
 * Wraps each page in a marked scroll area and maps between tab indices and pages through that
 * wrapper. The mark is a dynamic property, so a page that is itself a QScrollArea is not taken for
 * a wrapper.
 */
#include "widgets/page_scroller.h"

#include <QTabWidget>

namespace qor::widgets {
namespace {

constexpr char kScrollerMark[] = "qorPageScroller";

}  // namespace

QScrollArea* MakePageScroller(QWidget* page) {
    auto* scroller = new QScrollArea;
    scroller->setObjectName(page->objectName() + QStringLiteral("_Scroller"));
    scroller->setProperty(kScrollerMark, true);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setBackgroundRole(QPalette::Window);
    // Tab moves through the page's controls, not through the scroll area.
    scroller->setFocusPolicy(Qt::NoFocus);
    // Resizable, so the page is stretched to fill the viewport, and scroll bars appear only below
    // its minimum size.
    scroller->setWidgetResizable(true);
    scroller->setWidget(page);
    return scroller;
}

QWidget* PageAt(const QTabWidget* tabs, int index) {
    QWidget* tab = tabs->widget(index);
    if (const auto* scroller = qobject_cast<const QScrollArea*>(tab);
        scroller && scroller->property(kScrollerMark).toBool())
        return scroller->widget();
    return tab;
}

int PageIndex(const QTabWidget* tabs, const QWidget* page) {
    if (!page) return -1;
    for (int i = 0; i < tabs->count(); ++i)
        if (PageAt(tabs, i) == page) return i;
    return -1;
}

QWidget* CurrentPage(const QTabWidget* tabs) {
    // Without tabs currentIndex is -1, for which widget() gives nullptr.
    return PageAt(tabs, tabs->currentIndex());
}

bool ShowPage(QTabWidget* tabs, QWidget* page) {
    const int index = PageIndex(tabs, page);
    if (index < 0) return false;
    tabs->setCurrentIndex(index);
    return true;
}

}  // namespace qor::widgets
