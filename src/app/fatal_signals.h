// A crash leaves a trace an engineer can send: on SIGSEGV, SIGBUS, SIGFPE, SIGILL or SIGABRT
// (the C library's heap checks end in abort) the handler writes one line naming the signal
// and the call stack (module and offset of each frame, for addr2line) to standard error, then
// the process dies of the same signal, so a core dump or a parent's wait sees the real cause.
// Sanitizer builds keep the sanitizer's own report.
#pragma once

namespace qor::app {

// Installs the handlers (once; later calls do nothing).
void ReportFatalSignals();

}  // namespace qor::app
