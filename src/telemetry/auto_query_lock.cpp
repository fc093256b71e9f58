#include "telemetry/auto_query_lock.h"

#include <QAction>
#include <QObject>
#include <QWidget>
#include <array>

namespace qor::telemetry {
namespace {

constexpr std::array<std::string_view, 24> kLocked{"CB_AutoQueryInterval",
                                                   "B_Query",
                                                   "B_ReadKB",
                                                   "B_WriteKB",
                                                   "B_SampleV",
                                                   "B_SampleC",
                                                   "B_CalcVK",
                                                   "B_CalcCKB",
                                                   "B_OpenChg",
                                                   "B_CloseChg",
                                                   "B_OpenDis",
                                                   "B_CloseDis",
                                                   "B_Setdistime",
                                                   "Openchlimit",
                                                   "Closechlimit",
                                                   "B_ReadADC",
                                                   "CB_AutoReadADC",
                                                   "CB_AutoReadADCInterval",
                                                   "TB_COMSwitch",
                                                   "TB_LOG",
                                                   "TB_Load",
                                                   "TB_Save",
                                                   "E_TempK",
                                                   "B_SetHistory"};

void SetEnabledByName(QObject* root, std::string_view name, bool enabled) {
    const QString objectName =
        QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
    if (root->objectName() == objectName) {
        if (auto* widget = qobject_cast<QWidget*>(root)) widget->setEnabled(enabled);
    }
    for (QWidget* widget : root->findChildren<QWidget*>(objectName)) widget->setEnabled(enabled);
    for (QAction* action : root->findChildren<QAction*>(objectName)) action->setEnabled(enabled);
}

}  // namespace

std::span<const std::string_view> AutoQueryLockedControls() noexcept {
    return kLocked;
}

void ApplyAutoQueryLock(QObject* root, bool running) {
    if (!root) return;
    for (const std::string_view name : kLocked) SetEnabledByName(root, name, !running);
    if (!running) SetEnabledByName(root, kAutoQueryStopEnables, true);
}

}  // namespace qor::telemetry
