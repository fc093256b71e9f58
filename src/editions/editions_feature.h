// The editions feature: the edition menu items "标准3U" and "分立式BMS" and the password-
// protected maintenance view ("切换版本(&C)"). None of them acts while the automatic query runs.
#pragma once

#include "protocol/tr_text.h"

#include "widgets/host.h"

namespace qor::editions {

inline constexpr char kPollingRunsText[] = QOR_TRANSLATE_NOOP("editions", "请先断开所有轮询！");

widgets::FeaturePages MakeEditionsFeature(widgets::Host& host);

// The menu handlers, for the feature's connections and for tests.
void CustomItem2Click(widgets::Host& host);
void CustomItem3Click(widgets::Host& host);
void M_ConvertEditionClick(widgets::Host& host);

}  // namespace qor::editions
