// Login and logout: the module acknowledges with status 0 and remembers the state. It does
// not refuse other requests before login; the host keeps that gate.
#include "sim/responders.h"

namespace qor::sim {

namespace code = protocol::code;

namespace {

Reply Login(ResponderContext& ctx, const Request& r) {
    ctx.state.loggedIn = true;
    return Single(ResponseCode(r));
}

Reply Logout(ResponderContext& ctx, const Request& r) {
    ctx.state.loggedIn = false;
    return Single(ResponseCode(r));
}

}  // namespace

void RegisterLinkResponders(ResponderTable& table) {
    table.add(code::kLogin, Login);
    table.add(code::kLogout, Logout);
}

}  // namespace qor::sim
