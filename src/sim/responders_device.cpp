// Firmware version, charge and discharge switches, buzzer, charge current-limit loop and
// the module clock.
#include "sim/responders.h"
#include "sim/virtual_module.h"

namespace qor::sim {

namespace code = protocol::code;

namespace {

// The long or short version form follows ModuleState::versionLong, which tests can switch between
// requests.
Reply Version(ResponderContext& ctx, const Request& r) {
    return Single(ResponseCode(r), bms::EncodeVersion(ctx.state.version, ctx.state.versionLong));
}

// One responder serves all eight switch codes and tells them apart by the request code.
Reply Switch(ResponderContext& ctx, const Request& r) {
    ModuleState& s = ctx.state;
    switch (r.code) {
        case code::kChargeOn:
            s.chargeSwitchOn = true;
            break;
        case code::kChargeOff:
            s.chargeSwitchOn = false;
            break;
        case code::kDischargeOn:
            s.dischargeSwitchOn = true;
            break;
        case code::kDischargeOff:
            s.dischargeSwitchOn = false;
            break;
        case code::kBuzzerOn:
            s.buzzerOn = true;
            break;
        case code::kBuzzerOff:
            s.buzzerOn = false;
            break;
        case code::kCurrentLimitOn:
            s.currentLimitOn = true;
            break;
        case code::kCurrentLimitOff:
            s.currentLimitOn = false;
            break;
        // Only the eight codes registered below reach this responder, so nothing else changes
        // state.
        default:
            break;
    }
    // Runs after every switch request, so the model recomputes its current at once and the next
    // telemetry answer shows it; the buzzer does not affect the model.
    ctx.model.setSwitches(s.chargeSwitchOn, s.dischargeSwitchOn, s.currentLimitOn);
    return Single(ResponseCode(r));
}

// The clock ticks on from the last value set, so two reads a second apart differ.
Reply ReadClock(ResponderContext& ctx, const Request& r) {
    const auto block = protocol::EncodeClockBlock(ctx.state.clock.now());
    return Single(ResponseCode(r), {block.begin(), block.end()});
}

// The values are stored without range checks; ModuleClock keeps an impossible time as given until
// it ticks past.
Reply SetClock(ResponderContext& ctx, const Request& r) {
    // The accepted request length holds the whole block.
    ctx.state.clock.set(protocol::DecodeClockBlock(r.payload).value);
    return Single(ResponseCode(r));
}

}  // namespace

void RegisterDeviceResponders(ResponderTable& table) {
    table.add(code::kVersion, Version);
    // All eight codes share the single Switch responder.
    for (std::uint8_t c :
         {code::kChargeOn, code::kChargeOff, code::kDischargeOn, code::kDischargeOff,
          code::kBuzzerOn, code::kBuzzerOff, code::kCurrentLimitOn, code::kCurrentLimitOff})
        table.add(c, Switch);
    table.add(code::kSetClock, SetClock);
    table.add(code::kReadClock, ReadClock);
}

}  // namespace qor::sim
