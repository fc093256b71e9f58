#include "telemetry/telemetry_feature.h"

#include "store/forwarder.h"
#include "telemetry/auto_query_model.h"
#include "telemetry/auto_query_page.h"
#include "telemetry/telemetry_controller.h"
#include "telemetry/telemetry_page.h"
#include "telemetry/telemetry_service.h"

namespace qor::telemetry {

widgets::FeaturePages MakeTelemetryFeature(widgets::Host& host) {
    auto* page = new TelemetryPage;
    auto* autoQueryPage = new AutoQueryPage;

    TelemetryService::Sinks sinks;
    sinks.showStatus = [&host](bool success, const QString& text) {
        host.ShowStatus(success, text);
    };
    sinks.addResultLine = [&host](const common::LogLine& line, const QColor& colour) {
        host.appendResultLog(line, colour);
    };
    // Both live as long as the telemetry page.
    auto* service = new TelemetryService(host.session(), host.dataDir(), std::move(sinks), page);
    auto* controller =
        new TelemetryController(*service, *page, *autoQueryPage, host.controlRoot(), page);

    // A shared database is configured: the app offers the forwarder before the features.
    if (auto* forwarder = host.find<store::Forwarder>())
        service->setForwarder(forwarder, [&host] {
            return store::OutboxTags{host.portName(), host.moduleSerial()};
        });
    host.provide(*service);
    // The sample store the trend charts draw from, beside the automatic-query grid.
    host.provide(*autoQueryPage->model());
    host.addPortLostHook([controller] { controller->stopAutoQuery(); });
    QObject::connect(
        autoQueryPage, &AutoQueryPage::nonDigitRefused, controller,
        [&host](const QString& text) { host.prompts().message(text, widgets::Wait::No); });
    return {{page, autoQueryPage}};
}

}  // namespace qor::telemetry
