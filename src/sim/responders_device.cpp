// Firmware version, charge and discharge switches, buzzer, charge current-limit loop and
// the module clock.
#include "sim/responders.h"
#include "sim/virtual_module.h"

namespace qor::sim {

namespace {

Reply Version(ResponderContext& ctx, const Request& r) {
    const ModuleState& s = ctx.state;
    PayloadWriter w(80);
    w.u16(s.versionMain).u16(s.versionMinor).u16(s.versionRevision).u16(s.buildYear);
    w.u8(s.buildMonth).u8(s.buildDay);
    if (ctx.options.versionLong) w.bytes(s.hardwareVersion).bytes(s.functionVersion);
    return Single(ResponseCode(r), w.take());
}

Reply Switch(ResponderContext& ctx, const Request& r) {
    ModuleState& s = ctx.state;
    switch (r.code) {
        case 0x0A:
            s.chargeSwitchOn = true;
            break;
        case 0x0B:
            s.chargeSwitchOn = false;
            break;
        case 0x0C:
            s.dischargeSwitchOn = true;
            break;
        case 0x0D:
            s.dischargeSwitchOn = false;
            break;
        case 0x23:
            s.buzzerOn = true;
            break;
        case 0x24:
            s.buzzerOn = false;
            break;
        case 0x27:
            s.currentLimitOn = true;
            break;
        case 0x28:
            s.currentLimitOn = false;
            break;
        default:
            break;
    }
    ctx.model.setSwitches(s.chargeSwitchOn, s.dischargeSwitchOn, s.currentLimitOn);
    return Single(ResponseCode(r));
}

Reply ReadClock(ResponderContext& ctx, const Request& r) {
    return Single(ResponseCode(r),
                  PayloadWriter(8).bytes(EncodeClockBlock(ctx.state.clock.now())).take());
}

Reply SetClock(ResponderContext& ctx, const Request& r) {
    ctx.state.clock.set(DecodeClockBlock(r.payload.data()));
    return Single(ResponseCode(r));
}

}  // namespace

void RegisterDeviceResponders(ResponderTable& table) {
    table.add(0x06, {4}, Version);
    for (std::uint8_t code : {0x0A, 0x0B, 0x0C, 0x0D, 0x23, 0x24, 0x27, 0x28})
        table.add(code, {4}, Switch);
    table.add(0x20, {12}, SetClock);
    table.add(0x29, {4}, ReadClock);
}

}  // namespace qor::sim
