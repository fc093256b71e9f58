// The window through a history transfer from the virtual module: the module streams its
// log over a pseudo-terminal at the pace of the line, the window shows it on the page
// "历史告警", and a 10 ms timer on the window's event loop measures how late the loop
// answers. Prints the figures; no pass or fail.
//
//   bench_records_transfer [records=5000] [gap-ms=200] [baud=115200]
//
// The full count (65,535 records) takes over 8 minutes of line time at 115200 baud, more
// with the pause between frames (at least 110 ms, so each frame ends its own burst).
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QStringList>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/main_window.h"
#include "bench_support.h"
#include "common/data_paths.h"
#include "protocol/session.h"
#include "records/record_model.h"
#include "serial/serial_comm.h"
#include "sim/virtual_module.h"
#include "widgets/prompts.h"

namespace {

using Clock = std::chrono::steady_clock;

const QString kDone = QStringLiteral("历史告警记录查询成功!");

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int records = argc > 1 ? std::clamp(std::atoi(argv[1]), 0, 65535) : 5000;
    const int gapMs = argc > 2 ? std::max(110, std::atoi(argv[2])) : 200;
    const int baud = argc > 3 ? std::max(0, std::atoi(argv[3])) : 115200;
    QTemporaryDir dir;
    qor::common::SetDataDir(dir.path());

    qor::sim::SimOptions simOptions;
    simOptions.baud = static_cast<std::uint32_t>(baud);
    simOptions.historyCount = static_cast<std::uint16_t>(records);
    simOptions.streamGapMs = static_cast<std::uint32_t>(gapMs);
    qor::sim::VirtualModule module(simOptions);
    std::string error;
    if (!module.start(&error)) {
        std::fprintf(stderr, "the virtual module did not start: %s\n", error.c_str());
        return 1;
    }

    qor::bench::BenchPrompts prompts(qor::widgets::Answer::Yes);
    qor::app::MainFormOptions options;
    options.recordFolder = dir.path();
    options.demoPort = QString::fromStdString(module.devicePath());
    qor::app::TMainForm window(prompts, options);
    window.start();
    window.comm().setBaudRate(baud == 0 ? 115200 : baud);
    window.TB_COMSwitchClick();
    if (!window.session().state.PortOpen) {
        std::fprintf(stderr, "the port did not open\n");
        return 1;
    }
    window.session().toggleLogin();
    const Clock::time_point loginBy = Clock::now() + std::chrono::seconds(3);
    while (!window.session().state.LoggedIn && Clock::now() < loginBy)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!window.session().state.LoggedIn) {
        std::fprintf(stderr, "no login answer\n");
        return 1;
    }
    auto* page = window.findChild<QWidget*>(QStringLiteral("TS_HisAlarm"));
    window.findChild<QTabWidget*>(QStringLiteral("PC_All"))->setCurrentWidget(page);
    window.show();
    QApplication::processEvents();
    const double rssBefore = qor::bench::RssMb();

    qor::bench::LatenessProbe lateness;
    double rssPeak = rssBefore;
    QTimer watch;
    watch.setInterval(250);
    // Line time, pauses and burst ends, with room to spare.
    const double expectedS =
        (records / 5 + 1) * ((baud == 0 ? 0.0 : 437.0 * 10 / baud) + gapMs / 1000.0 + 0.1);
    const Clock::time_point began = Clock::now();
    const Clock::time_point giveUp =
        began + std::chrono::milliseconds(static_cast<long long>(expectedS * 1500 + 5000));
    QObject::connect(&watch, &QTimer::timeout, [&] {
        rssPeak = std::max(rssPeak, qor::bench::RssMb());
        if (prompts.messages.contains(kDone) || Clock::now() > giveUp) app.quit();
    });
    lateness.start();
    watch.start();
    window.findChild<QPushButton*>(QStringLiteral("GetHisAlarm"))->click();
    app.exec();
    const double seconds = std::chrono::duration<double>(Clock::now() - began).count();

    auto* grid = qobject_cast<qor::records::RecordGridModel*>(
        window.findChild<QTableView*>(QStringLiteral("SG_HisAlarm"))->model());
    int filled = 0;
    QStringList missing;  // the first rows no record reached
    for (int row = 1; row < grid->gridRowCount(); ++row) {
        if (!grid->cellText(row, 0).isEmpty())
            ++filled;
        else if (missing.size() < 8)
            missing << QString::number(row);
    }

    std::printf(
        "history of %d records at %d baud, %d ms between frames: %s after %.1f s, "
        "%d rows filled of %d\n",
        records, baud, gapMs, prompts.messages.contains(kDone) ? "complete" : "NOT complete",
        seconds, filled, grid->gridRowCount() - 1);
    if (!missing.isEmpty())
        std::printf("first rows missing: %s\n",
                    missing.join(QLatin1Char(' ')).toLatin1().constData());
    lateness.print();
    std::printf("RSS: %.1f MB before the transfer, peak %.1f MB\n", rssBefore, rssPeak);
    window.FormClose();
    module.stop();
    return prompts.messages.contains(kDone) ? 0 : 1;
}
