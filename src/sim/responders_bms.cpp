// Parameters, calibration block, over-current delays, rated capacity and the life and
// run-history counters. Writes are stored and acknowledged with a status-only frame.

#include "sim/responders.h"
#include "sim/virtual_module.h"

namespace qor::sim {

namespace code = protocol::code;

namespace {

// Answers the stored calibration values in the long or short form, as SimOptions::kbLong chooses.
Reply ReadKb(ResponderContext& ctx, const Request& r) {
    return Single(ResponseCode(r),
                  bms::EncodeKbBlock(ctx.state.kbBlock,
                                     ctx.options.kbLong ? bms::KbForm::Long : bms::KbForm::Short));
}

// The merge updates kbBlock in place, so fields a short block does not carry keep their stored
// values.
Reply WriteKb(ResponderContext& ctx, const Request& r) {
    // The accepted request lengths leave only the two block sizes.
    bms::MergeKbBlock(r.payload, ctx.state.kbBlock);
    return Single(ResponseCode(r));
}

Reply ReadParameters(ResponderContext& ctx, const Request& r) {
    const auto block = bms::EncodeParameters(ctx.state.parameters);
    return Single(ResponseCode(r), {block.begin(), block.end()});
}

// Replaces all the parameters at once with the decoded numbers.
Reply WriteParameters(ResponderContext& ctx, const Request& r) {
    // The accepted request length holds the whole block.
    ctx.state.parameters = bms::DecodeParameters(r.payload).value;
    return Single(ResponseCode(r));
}

Reply ReadDelays(ResponderContext& ctx, const Request& r) {
    return Single(ResponseCode(r), bms::EncodeOverCurrentDelays(ctx.state.overCurrentDelays));
}

Reply WriteDelays(ResponderContext& ctx, const Request& r) {
    // Stored as decoded, in units of 100 ms; a later 0x read answers them the same way.
    ctx.state.overCurrentDelays = bms::DecodeOverCurrentDelays(r.payload).value;
    return Single(ResponseCode(r));
}

Reply ReadCapacity(ResponderContext& ctx, const Request& r) {
    return Single(ResponseCode(r), bms::EncodeRatedCapacity({ctx.state.ratedCapacityMah}));
}

Reply WriteCapacity(ResponderContext& ctx, const Request& r) {
    // Only the capacity held in ModuleState changes.
    ctx.state.ratedCapacityMah = bms::DecodeRatedCapacity(r.payload).value.mah;
    return Single(ResponseCode(r));
}

// A negative remaining capacity counts as 0.
Reply WriteLife(ResponderContext& ctx, const Request& r) {
    // Life counters are not kept in ModuleState; they go to the telemetry model, which reports
    // them in later telemetry samples.
    const bms::LifeCounters life = bms::DecodeLifeCounters(r.payload).value;
    const std::int16_t soc = life.remainingCapacity;
    // Example: remaining capacity -5 becomes 0; the model then clamps it to at most 100, so 150
    // becomes 100.
    ctx.model.setLife(static_cast<std::uint16_t>(soc < 0 ? 0 : soc), life.retention,
                      life.discharges, life.totalDischarged);
    return Single(ResponseCode(r));
}

Reply WriteRunHistory(ResponderContext& ctx, const Request& r) {
    ctx.state.runHistory = bms::DecodeRunHistory(r.payload).value;
    return Single(ResponseCode(r));
}

}  // namespace

// Order is free, since every code has its own slot in the table.
void RegisterBmsResponders(ResponderTable& table) {
    table.add(code::kReadKb, ReadKb);
    table.add(code::kWriteKb, WriteKb);
    table.add(code::kWriteParameters, WriteParameters);
    table.add(code::kWriteRunHistory, WriteRunHistory);
    table.add(code::kWriteLife, WriteLife);
    table.add(code::kReadParameters, ReadParameters);
    table.add(code::kReadDelays, ReadDelays);
    table.add(code::kWriteDelays, WriteDelays);
    table.add(code::kWriteRatedCapacity, WriteCapacity);
    table.add(code::kReadRatedCapacity, ReadCapacity);
}

}  // namespace qor::sim
