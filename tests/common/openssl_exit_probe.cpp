// A process that uses OpenSSL and then ends, and tells whether OpenSSL's exit-time clean-up
// ran: a handler registered before OpenSSL's runs after it, and OpenSSL cannot be initialised
// again once it was cleaned up. Exit 0: no clean-up ran; 7: it ran; 3: no OpenSSL at all.
//   openssl_exit_probe            with the tool's set-up (main's first call)
//   openssl_exit_probe --default  without it, as OpenSSL behaves by default
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "common/openssl_exit.h"

namespace {

extern "C" void AfterOpenSslExit() {
    _exit(OPENSSL_init_crypto(0, nullptr) == 1 ? 0 : 7);
}

}  // namespace

int main(int argc, char** argv) {
    std::atexit(AfterOpenSslExit);
    const bool setUp = !(argc > 1 && std::strcmp(argv[1], "--default") == 0);
    if (setUp && !qor::common::KeepOpenSslOutOfExit()) return 3;
    // The first use initialises OpenSSL (and, by default, registers its clean-up).
    ERR_clear_error();
    if (OPENSSL_init_crypto(0, nullptr) != 1) return 3;
    return 0;
}
