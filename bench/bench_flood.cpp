// The window under a flood: unrequested telemetry answers written to its port (a
// pseudo-terminal) as fast as the line takes them, while a 10 ms timer on the window's event
// loop measures how late the loop answers. Prints the figures; no pass or fail.
//
//   bench_flood [seconds=10]
//
// Every answer is decoded, shown, appended to NoModule.csv and inserted into Data.db, as in
// the window of a service engineer; the data folder is a fresh temporary folder.
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "app/main_window.h"
#include "bench_support.h"
#include "common/data_paths.h"
#include "protocol/frame.h"
#include "protocol/session.h"
#include "serial/serial_comm.h"
#include "telemetry/module_telemetry.h"
#include "widgets/prompts.h"

namespace {

std::vector<std::uint8_t> TelemetryAnswer() {
    qor::telemetry::ModuleTelemetry t;
    t.PACK = 52000;
    t.BATT = 51990;
    t.V.fill(3250);
    t.SOC = 80;
    const auto payload = qor::telemetry::EncodeModuleTelemetry(t);
    std::vector<std::uint8_t> frame(128);
    frame.resize(qor::protocol::BuildFrame(frame, 0, 0x83, payload));
    return frame;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    QTemporaryDir dir;
    qor::common::SetDataDir(dir.path());

    int master = -1;
    int slave = -1;
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        std::perror("openpty");
        return 1;
    }

    qor::bench::BenchPrompts prompts(qor::widgets::Answer::No);
    qor::app::MainFormOptions options;
    options.recordFolder = dir.path();
    qor::app::TMainForm window(prompts, options);
    window.start();
    window.comm().setCommName(QString::fromLocal8Bit(name));
    window.comm().setBaudRate(115200);
    window.TB_COMSwitchClick();
    if (!window.session().state.PortOpen) {
        std::fprintf(stderr, "the port did not open\n");
        return 1;
    }
    const double rssBefore = qor::bench::RssMb();

    std::atomic<bool> stop{false};
    std::atomic<long long> bytesWritten{0};
    std::thread flood([&] {
        std::vector<std::uint8_t> chunk;
        const std::vector<std::uint8_t> frame = TelemetryAnswer();
        for (int i = 0; i < 64; ++i) chunk.insert(chunk.end(), frame.begin(), frame.end());
        ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
        while (!stop.load()) {
            const ssize_t n = ::write(master, chunk.data(), chunk.size());
            if (n > 0)
                bytesWritten += n;
            else
                std::this_thread::sleep_for(std::chrono::microseconds(200));  // the line is full
            // The window's writes (none here) would pile up in the master's input otherwise.
            std::uint8_t sink[4096];
            while (::read(master, sink, sizeof sink) > 0) {
            }
        }
    });

    qor::bench::LatenessProbe lateness;
    lateness.start();
    double rssPeak = rssBefore;
    QTimer memory;
    memory.setInterval(250);
    QObject::connect(&memory, &QTimer::timeout,
                     [&] { rssPeak = std::max(rssPeak, qor::bench::RssMb()); });
    memory.start();
    QTimer::singleShot(seconds * 1000, &app, [&] { app.quit(); });
    app.exec();
    stop = true;
    flood.join();

    const qint64 csvBytes = QFileInfo(dir.path() + "/DataAccess/NoModule.csv").size();
    std::printf(
        "flood %d s: %lld bytes written to the line (%.0f answers/s), NoModule.csv %lld bytes\n",
        seconds, bytesWritten.load(), static_cast<double>(bytesWritten.load()) / 105.0 / seconds,
        static_cast<long long>(csvBytes));
    lateness.print();
    std::printf("RSS: %.1f MB before the flood, peak %.1f MB\n", rssBefore, rssPeak);
    window.FormClose();
    ::close(slave);
    ::close(master);
    return 0;
}
