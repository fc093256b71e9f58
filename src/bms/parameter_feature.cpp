#include "bms/parameter_feature.h"

#include <QAction>
#include <QPushButton>

#include "bms/bms_defaults.h"
#include "bms/parameter_page.h"
#include "common/data_paths.h"
#include "protocol/codes.h"

namespace qor::bms {

widgets::FeaturePages MakeParametersFeature(widgets::Host& host) {
    auto* page = new ParameterPage;
    // B_ReadBMSClick: through the login gate, to the selected address.
    QObject::connect(page->readButton(), &QPushButton::clicked, page,
                     [&host] { host.session().SendCommand(protocol::code::kReadParameters); });
    // The one answer the session hands over from any bus address.
    host.session().registerHandler(protocol::code::kParametersAck,
                                   [page](const protocol::Frame& frame) {
                                       const auto decoded = DecodeParameterReadResponse(frame);
                                       if (decoded.complete()) page->showValues(decoded.value);
                                   });
    QObject::connect(page->loadDefaultsAction(), &QAction::triggered, page, [&host, page] {
        const bool standard3U = host.Edition() == widgets::kEditionStandard3U;
        page->showValues(LoadParameterDefaults(standard3U, common::BmsAdjustIniPath()));
    });
    QObject::connect(page->clearAction(), &QAction::triggered, page,
                     [page] { page->clearValues(); });
    return {{page}};
}

}  // namespace qor::bms
