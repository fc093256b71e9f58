// Which pages and controls the window shows and enables at start-up (the maintenance view
// off). Controls are found by objectName below `window`; a control that does not exist
// (yet) is skipped.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace qor::editions {

struct ViewRule {
    QStringList shown;
    QStringList hidden;
    QStringList shownPages;   // pages of PC_All
    QStringList hiddenPages;  // pages of PC_All
    QStringList enabled;
    QStringList disabled;
};

// The start-up view.
const ViewRule& StartupViewRule();

// Applies a rule to the widgets below window (pages through the tab control "PC_All").
void ApplyViewRule(QWidget* window, const ViewRule& rule);

// The maintenance view switched on and off (controls not listed keep their state).
const ViewRule& MaintenanceOnRule();
const ViewRule& MaintenanceOffRule();

// ApplyViewRule(window, StartupViewRule()).
void ApplyStartupView(QWidget* window);

// Shows or hides the page of PC_All with that objectName; false when there is none.
bool SetPageShown(QWidget* window, const QString& pageName, bool shown);
// Whether the page of PC_All with that objectName is shown (false when there is none).
bool IsPageShown(QWidget* window, const QString& pageName);

}  // namespace qor::editions
