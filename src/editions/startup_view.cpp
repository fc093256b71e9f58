#include "editions/startup_view.h"

#include <QTabWidget>
#include <QWidget>

namespace qor::editions {
namespace {

QTabWidget* PageControl(QWidget* window) {
    return window->findChild<QTabWidget*>(QStringLiteral("PC_All"));
}

int PageIndex(QTabWidget* pages, const QString& name) {
    for (int i = 0; i < pages->count(); ++i)
        if (pages->widget(i)->objectName() == name) return i;
    return -1;
}

template <typename F>
void ForEachNamed(QWidget* window, const QStringList& names, F f) {
    for (const QString& name : names)
        for (QWidget* w : window->findChildren<QWidget*>(name)) f(w);
}

}  // namespace

const ViewRule& StartupViewRule() {
    static const ViewRule rule{
        .shown = {"TB_LOG", "TB_Load", "TB_Save", "B_Query", "TeGroupBox15"},
        .hidden = {"TeScrollingLabel2", "CB_ModuleAddr", "Detailinfo", "B_SetHistory",
                   "TeEffectGroupBox5", "TeEffectGroupBox3"},
        .shownPages = {"TS_TSBS", "TS_TBMS", "TS_AutoQuery", "TS_HisAlarm", "TS_AutoTSBSData"},
        .hiddenPages = {"TS_Adjust", "TS_Info", "TS_TADC", "TS_Monitor"},
        .enabled = {"B_Checkdistime"},
        .disabled = {"B_OpenChg", "B_CloseChg", "B_OpenDis", "B_CloseDis", "B_Setdistime",
                     "Openchlimit", "Closechlimit"},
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
    return index >= 0 && pages->isTabVisible(index);
}

void ApplyViewRule(QWidget* window, const ViewRule& rule) {
    ForEachNamed(window, rule.shown, [](QWidget* w) { w->setVisible(true); });
    ForEachNamed(window, rule.hidden, [](QWidget* w) { w->setVisible(false); });
    for (const QString& name : rule.shownPages) SetPageShown(window, name, true);
    for (const QString& name : rule.hiddenPages) SetPageShown(window, name, false);
    ForEachNamed(window, rule.enabled, [](QWidget* w) { w->setEnabled(true); });
    ForEachNamed(window, rule.disabled, [](QWidget* w) { w->setEnabled(false); });
}

void ApplyStartupView(QWidget* window) {
    ApplyViewRule(window, StartupViewRule());
}

}  // namespace qor::editions
