// Ctrl+C, SIGTERM and SIGHUP during a long verb (watch, history): the handler only notes the
// signal and wakes a waiting verb through a pipe; the verb finishes the line it is writing,
// closes its files, says what was kept and returns. A second signal ends the process at once.
#pragma once

#include <string>

namespace qor::cli {

class InterruptSignals {
  public:
    // Installs the handlers; the destructor puts the previous ones back.
    InterruptSignals();
    ~InterruptSignals();
    InterruptSignals(const InterruptSignals&) = delete;
    InterruptSignals& operator=(const InterruptSignals&) = delete;

    // The first signal that came, or 0.
    static int received();
    // Waits `ms` milliseconds or until a signal comes; false when a signal came.
    static bool sleep(int ms);
    // The same while the event loop runs (the serial port, the monitors' sockets and
    // timers): a timer ends the wait, or a signal, which it wakes for at once.
    static bool wait(int ms);
    // The read end of the wake-up pipe (or -1): readable from the first signal on, for waits
    // that run their own event loop or poll (an answer, the server, the broker).
    static int wakeFd();
    // How long a wait at the end of a run may take: `ms`, or at most kAfterSignalMs once a
    // signal came, so the broker and the server still get a moment for a clean end.
    static int endWait(int ms);
};

inline constexpr int kAfterSignalMs = 1000;

// "SIGTERM", "SIGINT", "SIGHUP", or "signal N".
std::string SignalName(int signal);

// The exit status of a verb ended by `signal`: 128 + its number, as a shell reports it.
inline int InterruptedExit(int signal) {
    return 128 + signal;
}

}  // namespace qor::cli
