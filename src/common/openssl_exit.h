// OpenSSL (loaded with libpq, libmosquitto and Qt's network code) frees its global state,
// including every thread's own state, from an atexit handler. A thread that ends just before
// the process exits (the database forwarder: QThread::wait returns before the thread's
// thread-local destructors have run) then frees its state a second time, and the heap is
// corrupt. The process leaves OpenSSL's state to the system at exit instead; each thread
// still frees its own when it ends.
#pragma once

namespace qor::common {

// Call first thing in main, before anything loads or uses OpenSSL. False when OpenSSL could
// not be initialised (the tool goes on; only its encrypted connections could fail).
bool KeepOpenSslOutOfExit();

}  // namespace qor::common
