#include "common/openssl_exit.h"

#include <openssl/crypto.h>

namespace qor::common {

bool KeepOpenSslOutOfExit() {
    // The first initialisation decides whether the atexit handler is registered; later ones
    // (libpq's, libmosquitto's) do not add it.
    return OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr) == 1;
}

}  // namespace qor::common
