// Serial number: a 20-byte field read with 0x10 and written with 0x11.
#include <algorithm>

#include "sim/responders.h"

namespace qor::sim {

namespace code = protocol::code;

namespace {

Reply ReadSerial(ResponderContext& ctx, const Request& r) {
    return Single(ResponseCode(r),
                  PayloadWriter(kSerialNumberSize).bytes(ctx.state.serialNumber).take());
}

Reply WriteSerial(ResponderContext& ctx, const Request& r) {
    std::copy_n(r.payload.begin(), kSerialNumberSize, ctx.state.serialNumber.begin());
    return Single(ResponseCode(r));
}

}  // namespace

void RegisterSerialResponders(ResponderTable& table) {
    table.add(code::kReadSerial, ReadSerial);
    table.add(code::kWriteSerial, WriteSerial);
}

}  // namespace qor::sim
