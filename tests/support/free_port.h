// A free TCP port for a server a test starts on the loopback address.
#pragma once

namespace qor::test {

// A free TCP port on 127.0.0.1 (bound and released); 0 when none could be had.
int FreeLocalPort();

}  // namespace qor::test
