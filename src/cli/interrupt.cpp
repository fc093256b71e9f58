/*
 * Turns SIGINT, SIGTERM and SIGHUP into a global flag plus a byte on a non-blocking pipe, so long
 * waits can end early. The constructor clears the flag, creates the pipe once per process,
 * installs OnSignal and saves the previous handlers. The destructor restores those handlers and
 * then drains the pipe. sleep polls the pipe, wait runs a Qt event loop woken by a socket notifier
 * on it, and wakeFd hands the read end to code with its own loop.
 */
#include "cli/interrupt.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <memory>

namespace qor::cli {
namespace {

volatile std::sig_atomic_t g_signal = 0;
int g_pipe[2] = {-1, -1};
constexpr std::array<int, 3> kSignals = {SIGINT, SIGTERM, SIGHUP};
std::array<struct sigaction, kSignals.size()> g_previous{};

extern "C" void OnSignal(int signal) {
    // On a second signal the default action is restored and the signal raised again, so the
    // process ends as it would without a handler.
    if (g_signal != 0) {
        // A second signal: the user insists.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    g_signal = signal;
    // write may change errno, and the interrupted code may still read it.
    const int saved = errno;
    const char byte = 1;
    // The pipe is non-blocking, so a full pipe or a -1 fd makes this fail quietly; the flag is
    // already set.
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

InterruptSignals::InterruptSignals() {
    g_signal = 0;
    // The pipe outlives each instance; if pipe2 fails both ends stay -1 and waits fall back to
    // their timers.
    if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) g_pipe[0] = g_pipe[1] = -1;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART restarts interrupted system calls, so early wake-ups come from the pipe rather
    // than from EINTR.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &action, &g_previous[i]);
}

InterruptSignals::~InterruptSignals() {
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
    // Drain the wake-ups, so a later run starts quiet.
    char bytes[16];
    while (g_pipe[0] >= 0 && ::read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
}

int InterruptSignals::received() {
    return g_signal;
}

bool InterruptSignals::sleep(int ms) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (g_signal != 0) return false;
        // The remaining time is recomputed on each pass, so early wake-ups do not lengthen the
        // wait, e.g. ms 500 with 120 elapsed polls for 380.
        const qint64 left = ms - clock.elapsed();
        if (left <= 0) return true;
        // With no pipe, poll is given zero descriptors and acts as a plain timeout.
        pollfd fd{g_pipe[0], POLLIN, 0};
        ::poll(&fd, g_pipe[0] >= 0 ? 1 : 0, static_cast<int>(left));
    }
}

bool InterruptSignals::wait(int ms) {
    if (g_signal != 0) return false;
    QEventLoop loop;
    QTimer due;
    due.setSingleShot(true);
    QObject::connect(&due, &QTimer::timeout, &loop, &QEventLoop::quit);
    std::unique_ptr<QSocketNotifier> wake;
    if (g_pipe[0] >= 0) {
        wake = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
        QObject::connect(wake.get(), &QSocketNotifier::activated, &loop, &QEventLoop::quit);
    }
    // The loop ends when the timer fires or a signal comes, and the notifier quits it at once on
    // the pipe's byte.
    due.start(ms);
    while (g_signal == 0 && due.isActive()) loop.exec();
    return g_signal == 0;
}

int InterruptSignals::wakeFd() {
    return g_pipe[0];
}

int InterruptSignals::endWait(int ms) {
    // E.g. endWait(5000) gives 1000 once a signal has come, and 5000 before.
    return g_signal != 0 ? std::min(ms, kAfterSignalMs) : ms;
}

std::string SignalName(int signal) {
    switch (signal) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        case SIGHUP:
            return "SIGHUP";
        default:
            return "signal " + std::to_string(signal);
    }
}

}  // namespace qor::cli
