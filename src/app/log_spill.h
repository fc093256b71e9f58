// The window's text logs and the dated files of the Info folder they are saved into. A save
// appends the view's whole text to the file of its suffix; the result log spills into
// "Information.txt" when it holds more than 20 lines. A view is cleared only after its text
// was written; a failure is reported once, and again only after a later write succeeded.
#pragma once

#include <QColor>
#include <QString>
#include <QStringView>
#include <functional>

#include "common/dated_log.h"

namespace qor::widgets {
class LogView;
}

namespace qor::app {

class LogSpill {
  public:
    // `failure` gets the text for the status line when a log file cannot be written.
    explicit LogSpill(std::function<void(const QString& text)> failure);

    // The Info folder the files are written into.
    void setFolder(const QString& infoDir);

    // Appends the view's text to the dated file with that suffix. True when written or when
    // there was nothing to write; the view keeps its text either way.
    bool save(const widgets::LogView& view, QStringView suffix);
    // "保存并清空": the view is cleared once its text was written.
    void saveAndClear(widgets::LogView& view, QStringView suffix);
    // One line at the end of the result log; past kResultLogMaxLines lines the log is saved
    // into its spill file and cleared.
    void appendResult(widgets::LogView& view, const common::LogLine& line, const QColor& colour);

  private:
    common::DatedLogSink sink_;
    std::function<void(const QString&)> failure_;
};

}  // namespace qor::app
