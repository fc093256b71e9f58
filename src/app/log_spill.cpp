/*
 * Saves a LogView's text to dated log files through a DatedLogSink. Write failures are reported to
 * the lcApp log and to the failure callback. Until setFolder is called, the sink is built with an
 * empty folder.
 */
#include "app/log_spill.h"

#include "app/app_log.h"
#include "widgets/captions.h"
#include "widgets/log_view.h"

namespace qor::app {

LogSpill::LogSpill(std::function<void(const QString& text)> failure)
    : sink_(QString()), failure_(std::move(failure)) {}

void LogSpill::setFolder(const QString& infoDir) {
    sink_ = common::DatedLogSink(infoDir);
}

bool LogSpill::save(const widgets::LogView& view, QStringView suffix) {
    // An empty view counts as saved, so nothing is written and saveAndClear has nothing to clear.
    if (view.isEmpty()) return true;
    const common::DatedLogSink::Outcome outcome = sink_.save(suffix, view.logText());
    // A failure is reported only when the sink's outcome asks for it; either way the return value
    // is false.
    if (!outcome.written && outcome.reportFailure) {
        qCWarning(lcApp) << "cannot write" << outcome.path << outcome.error;
        failure_(widgets::Tr(QOR_TEXT("app", "日志文件写入失败：%1 %2"))
                     .arg(outcome.path, outcome.error));
    }
    return outcome.written;
}

void LogSpill::saveAndClear(widgets::LogView& view, QStringView suffix) {
    // The view is cleared only after a successful write, so a failed save keeps its text on
    // screen.
    if (save(view, suffix)) view.clear();
}

void LogSpill::appendResult(widgets::LogView& view, const common::LogLine& line,
                            const QColor& colour) {
    view.appendLine(line, colour);
    // Past kResultLogMaxLines, the whole view is written out with the result suffix and cleared;
    // if the write fails, the view keeps every line and the next append tries again.
    if (view.lineCount() > common::kResultLogMaxLines && save(view, common::kResultSpillSuffix))
        view.clear();
}

}  // namespace qor::app
