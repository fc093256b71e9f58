// Controls found by objectName below a root: widgets and actions alike, the root itself
// included. Names without a control are skipped; the names of the features built so far
// are checked by a test of the whole window.
#pragma once

#include <string_view>

class QObject;

namespace qor::widgets {

void SetEnabledByName(QObject* root, std::string_view name, bool enabled);
void SetVisibleByName(QObject* root, std::string_view name, bool visible);
// How many widgets and actions below root (root included) carry that objectName.
int CountNamed(const QObject* root, std::string_view name);

}  // namespace qor::widgets
