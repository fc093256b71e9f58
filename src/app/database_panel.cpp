#include "app/database_panel.h"

#include <QCoreApplication>
#include <QLabel>
#include <QStatusBar>

#include "records/record_store.h"
#include "store/database_url.h"
#include "store/forwarder.h"
#include "telemetry/telemetry_record_store.h"
#include "widgets/captions.h"
#include "widgets/elided_label.h"

namespace qor::app {
namespace {

// "数据库：已同步", "数据库：N 条待上传" or the server's error; empty before the first pass.
QString DatabasePanelText(const store::ForwarderState& state) {
    if (!state.error.isEmpty()) return state.error;
    if (state.pending > 0)
        return QCoreApplication::translate("TMainForm", "数据库：%1 条待上传").arg(state.pending);
    if (state.pending == 0) return QCoreApplication::translate("TMainForm", "数据库：已同步");
    return {};
}

}  // namespace

DatabasePanel::DatabasePanel(QStatusBar* bar, const QString& url, const QString& dataDir) {
    label_ = new widgets::ElidedLabel(bar);
    label_->setObjectName(QStringLiteral("StatusBar1_Panel3"));
    label_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    bar->addPermanentWidget(label_);
    store::MadeForwarder made = store::MakeForwarder(
        url, dataDir,
        {telemetry::NoModuleTable(), records::HistoryRecordTable(), records::AutoRecordTable()});
    if (!made.forwarder) {
        // Recording goes on in Data.db alone; the panel says why nothing is forwarded.
        label_->setText(made.error);
        label_->setToolTip(made.error);
        return;
    }
    forwarder_ = std::move(made.forwarder);
    connect(forwarder_.get(), &store::Forwarder::stateChanged, this, &DatabasePanel::show);
}

DatabasePanel::~DatabasePanel() = default;

void DatabasePanel::show(const store::ForwarderState& state) {
    // Bound like a caption, so the panel follows a language change before the next state.
    widgets::BindCaption(label_, QStringLiteral("state"), [this, state] {
        label_->setText(DatabasePanelText(state));
        label_->setToolTip(state.error.isEmpty() || state.pending <= 0
                               ? store::DatabaseUrl(forwarder_->options().server)
                               : QCoreApplication::translate("TMainForm", "数据库：%1 条待上传")
                                     .arg(state.pending));
    });
}

}  // namespace qor::app
