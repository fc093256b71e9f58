// Screenshots of the trend page for review (not a test): the window against the virtual
// module with the automatic query running, then a recorded session of two simulated hours
// opened on the page. Run under a display, e.g.
//   xvfb-run -s "-screen 0 1600x1000x24" trend_shots live.png replay.png [seconds]
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <cstdio>
#include <string_view>

#include "app/language.h"
#include "app/main_window.h"
#include "common/data_paths.h"
#include "serial/serial_comm.h"
#include "sim/telemetry_model.h"
#include "sim/virtual_module.h"
#include "support/scripted_prompts.h"
#include "telemetry/telemetry_page.h"
#include "telemetry/telemetry_record_store.h"
#include "trends/trend_export.h"
#include "trends/trend_page.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: trend_shots LIVE.png REPLAY.png [seconds [en]]\n");
        return 2;
    }
    const int seconds = argc > 3 ? std::atoi(argv[3]) : 40;
    if (argc > 4 && std::string_view(argv[4]) == "en")
        qor::app::ApplyLanguage(qor::app::Language::English);
    QTemporaryDir dir;
    qor::common::SetDataDir(dir.path());
    qor::test::ScriptedPrompts prompts;

    qor::sim::SimOptions options;
    options.baud = 115200;
    qor::sim::VirtualModule module(options);
    std::string error;
    if (!module.start(&error)) {
        std::fprintf(stderr, "virtual module: %s\n", error.c_str());
        return 1;
    }
    qor::app::MainFormOptions windowOptions;
    windowOptions.demoPort = QString::fromStdString(module.devicePath());
    windowOptions.recordFolder = dir.path();
    qor::app::TMainForm window(prompts, windowOptions);
    window.start();
    window.comm().setBaudRate(115200);
    window.resize(1600, 1000);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return 1;

    const auto click = [&](const char* name) {
        if (auto* b = window.findChild<QToolButton*>(name)) b->click();
    };
    click("TB_COMSwitch");
    click("TB_LOG");
    if (!QTest::qWaitFor([&] { return window.session().state.LoggedIn; }, 3000)) {
        std::fprintf(stderr, "no login\n");
        return 1;
    }
    auto* telemetry = window.findChild<qor::telemetry::TelemetryPage*>("TS_TSBS");
    auto* trend = window.findChild<qor::trends::TrendPage*>("TS_Trend");
    telemetry->intervalBox()->setEditText("1");
    telemetry->autoQueryBox()->click();
    window.showPage(trend);
    // Thirty seconds of the whole span, so the curve grows across the charts.
    trend->zoomTime(double(seconds) * 1000.0 / double(qor::trends::TrendPage::kDefaultSpanMs), 0);
    QTest::qWait(seconds * 1000);
    window.grab().save(QString::fromLocal8Bit(argv[1]));
    telemetry->autoQueryBox()->click();

    // Two simulated hours at one record a second, with two broken lines.
    qor::sim::TelemetryModel pack(7, 1.0, qor::sim::TelemetryModel::Clock::now());
    QByteArray bytes = qor::telemetry::TelemetryCsvHeader();
    const QDateTime start = QDateTime::currentDateTime().addSecs(-7200);
    for (int n = 0; n < 7200; ++n) {
        pack.advanceSeconds(1.0);
        const QByteArray time = start.addSecs(n).toString("yyyy-MM-dd HH-mm-ss").toLatin1();
        bytes += qor::telemetry::TelemetryCsvLine(time.toStdString(), pack.sample());
        if (n == 1000 || n == 5000) bytes += "2024-01-01 00-00-00,1,2,3\r\n";
    }
    const QString path = dir.filePath("NoModule-2h.csv");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return 1;
    file.close();
    trend->openRecordFile(path);
    trend->flushRedraw();
    QTest::qWait(300);
    window.grab().save(QString::fromLocal8Bit(argv[2]));
    std::printf("%s\n", trend->statusText().toLocal8Bit().constData());
    return 0;
}
