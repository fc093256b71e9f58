/*
 * Shows, hides, enables and disables widgets below a window by objectName, following a ViewRule
 * made of name lists. It also shows or hides tabs of the tab control "PC_All". The three rules are
 * built once from the name tables in widgets/control_names.h and kept as function statics.
 * ApplyViewRule works through the lists in a fixed order, so a name listed twice ends in the state
 * of the later list.
 */
#include "editions/startup_view.h"

#include <QTabWidget>
#include <QWidget>

#include "widgets/control_names.h"
#include "widgets/page_scroller.h"

namespace qor::editions {
namespace {

QTabWidget* PageControl(QWidget* window) {
    // findChild searches all descendants, so the tab control may sit at any depth below the
    // window.
    return window->findChild<QTabWidget*>(QStringLiteral("PC_All"));
}

int PageIndex(QTabWidget* pages, const QString& name) {
    for (int i = 0; i < pages->count(); ++i)
        if (widgets::PageAt(pages, i)->objectName() == name) return i;
    // -1 stands for "no page of that name". Both callers test for it before using the index.
    return -1;
}

template <std::size_t N>
QStringList Names(const std::array<widgets::ControlName, N>& controls) {
    QStringList names;
    for (const widgets::ControlName& c : controls)
        names << QString::fromLatin1(c.name.data(), static_cast<qsizetype>(c.name.size()));
    return names;
}

template <std::size_t N>
QStringList Names(const std::array<std::string_view, N>& pages) {
    QStringList names;
    for (const std::string_view page : pages)
        names << QString::fromLatin1(page.data(), static_cast<qsizetype>(page.size()));
    return names;
}

template <typename F>
void ForEachNamed(QWidget* window, const QStringList& names, F f) {
    for (const QString& name : names)
        for (QWidget* w : window->findChildren<QWidget*>(name)) f(w);
}

}  // namespace

const ViewRule& StartupViewRule() {
    // The rule is built on the first call and reused afterwards, so the name tables are read only
    // once.
    static const ViewRule rule{
        .shown = Names(widgets::kStartupShown),
        .hidden = Names(widgets::kStartupHidden),
        .shownPages = Names(widgets::kStartupShownPages),
        .hiddenPages = Names(widgets::kStartupHiddenPages),
        .enabled = Names(widgets::kStartupEnabled),
        .disabled = Names(widgets::kStartupDisabled),
    };
    return rule;
}

const ViewRule& MaintenanceOnRule() {
    // The empty hiddenPages and disabled lists mean that switching the view on only shows and
    // enables.
    static const ViewRule rule{
        .shown = Names(widgets::kMaintenanceOnShown),
        .hidden = Names(widgets::kMaintenanceOnHidden),
        .shownPages = Names(widgets::kMaintenanceOnShownPages),
        .hiddenPages = {},
        .enabled = Names(widgets::kMaintenanceOnEnabled),
        .disabled = {},
    };
    return rule;
}

const ViewRule& MaintenanceOffRule() {
    static const ViewRule rule{
        .shown = Names(widgets::kMaintenanceOffShown),
        .hidden = Names(widgets::kMaintenanceOffHidden),
        .shownPages = Names(widgets::kMaintenanceOffShownPages),
        .hiddenPages = Names(widgets::kMaintenanceOffHiddenPages),
        .enabled = Names(widgets::kMaintenanceOffEnabled),
        .disabled = Names(widgets::kMaintenanceOffDisabled),
    };
    return rule;
}

bool SetPageShown(QWidget* window, const QString& pageName, bool shown) {
    QTabWidget* pages = PageControl(window);
    if (!pages) return false;
    const int index = PageIndex(pages, pageName);
    if (index < 0) return false;
    pages->setTabVisible(index, shown);
    return true;
}

bool IsPageShown(QWidget* window, const QString& pageName) {
    QTabWidget* pages = PageControl(window);
    if (!pages) return false;
    const int index = PageIndex(pages, pageName);
    // A missing tab control or page reads as hidden.
    return index >= 0 && pages->isTabVisible(index);
}

void ApplyViewRule(QWidget* window, const ViewRule& rule) {
    // Hidden runs after shown and disabled after enabled, so a name in both lists of a pair ends
    // hidden or disabled.
    ForEachNamed(window, rule.shown, [](QWidget* w) { w->setVisible(true); });
    ForEachNamed(window, rule.hidden, [](QWidget* w) { w->setVisible(false); });
    // The result of SetPageShown is ignored, so a page that PC_All lacks is skipped without
    // notice.
    for (const QString& name : rule.shownPages) SetPageShown(window, name, true);
    for (const QString& name : rule.hiddenPages) SetPageShown(window, name, false);
    ForEachNamed(window, rule.enabled, [](QWidget* w) { w->setEnabled(true); });
    ForEachNamed(window, rule.disabled, [](QWidget* w) { w->setEnabled(false); });
}

void ApplyStartupView(QWidget* window) {
    ApplyViewRule(window, StartupViewRule());
}

}  // namespace qor::editions
