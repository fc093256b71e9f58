// The first check of the handlers that talk to the module while the automatic query may
// run: its box (CB_AutoQuery) ticked means it runs.
#pragma once

#include "widgets/captions.h"

#include <QAbstractButton>
#include <QString>

#include "widgets/control_names.h"
#include "widgets/host.h"

namespace qor::widgets {

inline bool AutoQueryRuns(Host& host) {
    const auto* box = host.controlRoot()->findChild<QAbstractButton*>(QString::fromLatin1(
        kAutoQueryBox.name.data(), static_cast<qsizetype>(kAutoQueryBox.name.size())));
    return box != nullptr && box->isChecked();
}

// True (and "请先关闭自动查询！" on the status line in the failure colour) while it runs.
inline bool RefuseWhileAutoQueryRuns(Host& host) {
    if (!AutoQueryRuns(host)) return false;
    host.ShowStatus(false, Tr(QOR_TEXT("widgets", "请先关闭自动查询！")));
    return true;
}

}  // namespace qor::widgets
