/*
 * Builds the trend page for the host from the automatic-query sample store, the host's prompts and
 * the DataAccess folder under the data directory, and forwards the page's status messages to the
 * host.
 */
#include "trends/trends_feature.h"

#include <QDir>

#include "telemetry/auto_query_model.h"
#include "trends/trend_page.h"

namespace qor::trends {

widgets::FeaturePages MakeTrendsFeature(widgets::Host& host) {
    const auto* samples = host.find<telemetry::AutoQueryModel>();
    auto* page = new TrendPage(host.prompts(), samples,
                               QDir(host.dataDir()).filePath(QStringLiteral("DataAccess")));
    QObject::connect(
        page, &TrendPage::statusChanged, page,
        [&host](bool success, const QString& text) { host.ShowStatus(success, text); });
    return {{page}};
}

}  // namespace qor::trends
