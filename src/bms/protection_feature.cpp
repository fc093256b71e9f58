#include "bms/protection_feature.h"

#include "common/tr.h"

#include "widgets/control_names.h"
#include "widgets/named_controls.h"

namespace qor::bms {

widgets::FeaturePages MakeProtectionFeature(widgets::Host& host) {
    // Boxes raised while a frame is handled run no event loop of their own, so the next
    // burst is never handled inside this one.
    host.session().registerHandler(0xA7, [&host](const protocol::Frame&) {
        host.prompts().message(common::Tr(QOR_TEXT("bms", "限流回路开启!")), widgets::Wait::No);
    });
    host.session().registerHandler(0xA8, [&host](const protocol::Frame&) {
        host.prompts().message(common::Tr(QOR_TEXT("bms", "限流回路关闭!")), widgets::Wait::No);
    });
    host.addEditionHook([&host](qint32 edition) {
        widgets::SetVisibleByName(host.controlRoot(), widgets::kRatedCapacityGroup.name,
                                  edition == widgets::kEditionDiscrete);
    });
    return {};
}

}  // namespace qor::bms
