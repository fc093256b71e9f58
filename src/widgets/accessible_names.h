// Names that assistive technology reads for controls without a caption of their own. A
// button, box or label is named by its text; a field beside a caption label is named by that
// label (its buddy); grids, gauges, logs and the like are named from a table of descriptions,
// which follow the language of the window.
#pragma once

#include <QString>
#include <span>

class QWidget;

namespace qor::widgets {

// One row of the description table. `objectName` ending in '*' matches every name that
// starts with the part before it, and "%1" in the text receives the rest of the name (Bls7 ->
// 7). `text` is the Chinese source text, marked for translation in the context "qorbms".
struct AccessibleDescription {
    const char* objectName;
    const char* text;
};

std::span<const AccessibleDescription> AccessibleDescriptions();

// The description for this objectName, translated; empty when the table has none.
QString AccessibleDescriptionFor(const QString& objectName);

// Gives every widget below `root` (root included) whose objectName has a row its description
// as accessible name, now and again on every language change of `root`.
void InstallAccessibleNames(QWidget* root);
void ApplyAccessibleDescriptions(QWidget* root);

// Makes each caption label below `root` the buddy of the unnamed field (line edit, combo or
// spin box, progress bar, text view) that sits right beside it on the same line: to its
// right, else to its left. Geometry decides, so it runs once `root` is laid out; hidden
// labels and fields are left for a later run.
void LinkCaptionLabels(QWidget* root);

}  // namespace qor::widgets
