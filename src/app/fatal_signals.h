// A crash leaves a trace an engineer can send: on SIGSEGV, SIGBUS, SIGFPE, SIGILL or SIGABRT
// (the C library's heap checks end in abort) the handler writes one line naming the signal
// and the call stack (module and offset of each frame, for addr2line) to standard error, then
// the process dies of the same signal, so a core dump or a parent's wait sees the real cause.
// Sanitizer builds keep the sanitizer's own report.
#pragma once

namespace qor::app {

// False in sanitizer builds, where ReportFatalSignals installs nothing.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kReportsFatalSignals = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kReportsFatalSignals = false;
#else
inline constexpr bool kReportsFatalSignals = true;
#endif
#else
inline constexpr bool kReportsFatalSignals = true;
#endif

// Installs the handlers (once; later calls do nothing).
void ReportFatalSignals();

}  // namespace qor::app
