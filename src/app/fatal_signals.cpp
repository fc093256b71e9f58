#include "app/fatal_signals.h"

#include <execinfo.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cstring>

namespace qor::app {
namespace {

constexpr std::array<int, 5> kFatalSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Room for the handler when the stack itself overflowed.
alignas(16) char g_alternateStack[64 * 1024];

void Write(const char* text) {
    const std::size_t size = std::strlen(text);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(STDERR_FILENO, text + done, size - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

const char* SignalName(int signal) {
    switch (signal) {
        case SIGSEGV:
            return "SIGSEGV";
        case SIGBUS:
            return "SIGBUS";
        case SIGFPE:
            return "SIGFPE";
        case SIGILL:
            return "SIGILL";
        case SIGABRT:
            return "SIGABRT";
        default:
            return "a fatal signal";
    }
}

// Only async-signal-safe calls: write, backtrace (loaded before any signal, see below),
// backtrace_symbols_fd (no allocation) and raise.
extern "C" void OnFatalSignal(int signal) {
    Write("qorbms: ");
    Write(SignalName(signal));
    Write(", call stack:\n");
    void* frames[64];
    const int count = ::backtrace(frames, static_cast<int>(std::size(frames)));
    ::backtrace_symbols_fd(frames, count, STDERR_FILENO);
    // SA_RESETHAND has put back the default action: the process ends of this signal.
    ::raise(signal);
}

}  // namespace

void ReportFatalSignals() {
    static bool installed = false;
    if (!kReportsFatalSignals || installed) return;
    installed = true;
    // The first backtrace loads the unwinder, which allocates: done here, not in the handler.
    void* frame = nullptr;
    ::backtrace(&frame, 1);
    stack_t alternate{};
    alternate.ss_sp = g_alternateStack;
    alternate.ss_size = sizeof g_alternateStack;
    ::sigaltstack(&alternate, nullptr);
    struct sigaction action {};
    action.sa_handler = OnFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_ONSTACK | SA_NODEFER;
    for (const int signal : kFatalSignals) ::sigaction(signal, &action, nullptr);
}

}  // namespace qor::app
