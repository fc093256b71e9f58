/*
 * Connects three menu actions, found by objectName below the host's control root, to handlers that
 * switch the host's edition or toggle its maintenance view. Each handler first checks whether the
 * automatic query runs. If it does, the handler only shows a status message and returns.
 */
#include "editions/editions_feature.h"

#include "common/tr.h"

#include <QAction>

#include "common/data_paths.h"
#include "common/password.h"
#include "editions/startup_view.h"
#include "widgets/auto_query_guard.h"
#include "widgets/control_names.h"

namespace qor::editions {
namespace {

QString Name(std::string_view name) {
    // The explicit length lets the name come from a string_view that need not end in a null
    // character.
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

// The guard of every menu handler here: nothing changes while the automatic query runs.
bool PollingRuns(widgets::Host& host) {
    if (!widgets::AutoQueryRuns(host)) return false;
    // Returning true tells the caller to stop. The status text is kPollingRunsText translated in
    // the "editions" context.
    host.ShowStatus(false, common::Tr("editions", kPollingRunsText));
    return true;
}

void SelectEdition(widgets::Host& host, qint32 edition) {
    if (PollingRuns(host)) return;
    host.setEdition(edition);
}

void ConnectItem(widgets::Host& host, std::string_view name, void (*handler)(widgets::Host&)) {
    // A missing action gets no connection. The lambda holds host by reference, so host must
    // outlive the action. Because the action is the context object, the connection ends when the
    // action is destroyed.
    if (auto* item = host.controlRoot()->findChild<QAction*>(Name(name)))
        QObject::connect(item, &QAction::triggered, item, [&host, handler] { handler(host); });
}

}  // namespace

void CustomItem2Click(widgets::Host& host) {
    SelectEdition(host, widgets::kEditionStandard3U);
}

void CustomItem3Click(widgets::Host& host) {
    SelectEdition(host, widgets::kEditionDiscrete);
}

void M_ConvertEditionClick(widgets::Host& host) {
    if (PollingRuns(host)) return;
    // The password is not echoed; a wrong, empty or cancelled answer changes and shows nothing.
    const std::optional<QString> answer =
        host.prompts().input(common::Tr(QOR_TEXT("editions", "切换版本")),
                             common::Tr(QOR_TEXT("editions", "请输入切换密码：")), QString(), true);
    if (!answer || answer->isEmpty() ||
        !common::MaintenancePassword::check(common::ParaSetingIniPath(), *answer))
        return;
    // The state is flipped first, and the rule is chosen from the new state, so the controls match
    // the view just set.
    const bool on = !host.MaintenanceView();
    host.setMaintenanceView(on);
    ApplyViewRule(host.controlRoot(), on ? MaintenanceOnRule() : MaintenanceOffRule());
}

widgets::FeaturePages MakeEditionsFeature(widgets::Host& host) {
    ConnectItem(host, widgets::kStandard3UItem.name, &CustomItem2Click);
    ConnectItem(host, widgets::kDiscreteBmsItem.name, &CustomItem3Click);
    ConnectItem(host, widgets::kConvertEditionItem.name, &M_ConvertEditionClick);
    // The feature adds no pages; it acts only through the connections made above.
    return {};
}

}  // namespace qor::editions
