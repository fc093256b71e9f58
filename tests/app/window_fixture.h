// A main window started in fresh folders, with scripted prompts.
#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QDate>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QString>
#include <QTest>
#include <memory>

#include "app/main_window.h"
#include "common/data_paths.h"
#include "common/dated_log.h"
#include "support/scripted_prompts.h"
#include "support/test_dirs.h"

namespace qor::test {

// A new empty directory from FreshDir, given as a QString path.
inline QString FreshFolder(const char* hint) {
    return QString::fromStdString(FreshDir(hint).string());
}

class WindowFixture : public testing::Test {
  protected:
    // Each test gets its own data folder, set as the process-wide data directory, and a separate
    // folder for records.
    void SetUp() override {
        dataDir = FreshFolder("data");
        recordDir = FreshFolder("cwd");
        common::SetDataDir(dataDir);
    }
    void TearDown() override {
        // The window is destroyed before the data directory is reset to an empty path.
        window.reset();
        common::SetDataDir(QString());
    }

    // Builds the window; start() runs the start-up sequence.
    app::TMainForm& make(app::MainFormOptions options = {}) {
        // The fixture's record folder always replaces whatever folder the caller passed.
        options.recordFolder = recordDir;
        window = std::make_unique<app::TMainForm>(prompts, options);
        return *window;
    }
    app::TMainForm& start(app::MainFormOptions options = {}) {
        make(std::move(options)).start();
        return *window;
    }

    // Path of today's dated log under the data folder's Info prefix, with the given suffix.
    QString infoFile(QStringView suffix) const {
        return common::DatedLogPath(dataDir + QStringLiteral("/Info"), QDate::currentDate(),
                                    suffix);
    }
    QString statusText() const { return window->statusLine()->text(); }
    // The colour the status line fills its background with.
    QColor statusColour() const {
        const QLabel* line = window->statusLine();
        // Without auto-fill the label paints no background of its own, and an invalid QColor is
        // returned.
        if (!line->autoFillBackground()) return {};
        return line->palette().color(line->backgroundRole());
    }

    QString dataDir;
    QString recordDir;
    ScriptedPrompts prompts;
    std::unique_ptr<app::TMainForm> window;
};

}  // namespace qor::test
