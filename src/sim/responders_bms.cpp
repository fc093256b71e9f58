// Parameters, calibration block, over-current delays, rated capacity and the life and
// run-history counters. Writes are stored and acknowledged with a status-only frame.

#include "sim/responders.h"
#include "sim/virtual_module.h"

namespace qor::sim {

namespace code = protocol::code;

namespace {

Reply ReadKb(ResponderContext& ctx, const Request& r) {
    return Single(ResponseCode(r), bms::EncodeKbBlock(ctx.state.kbBlock, ctx.options.kbLong));
}

Reply WriteKb(ResponderContext& ctx, const Request& r) {
    // The accepted request lengths leave only the two block sizes.
    bms::MergeKbBlock(r.payload, ctx.state.kbBlock);
    return Single(ResponseCode(r));
}

Reply ReadParameters(ResponderContext& ctx, const Request& r) {
    PayloadWriter w(bms::kParameterBlockSize);
    w.bytes(bms::EncodeParameters(ctx.state.parameters));
    return Single(ResponseCode(r), w.take());
}

Reply WriteParameters(ResponderContext& ctx, const Request& r) {
    // The accepted request length holds the whole block.
    ctx.state.parameters = bms::DecodeParameters(r.payload).value;
    return Single(ResponseCode(r));
}

Reply ReadDelays(ResponderContext& ctx, const Request& r) {
    PayloadWriter w(8);
    for (std::uint16_t d : ctx.state.overCurrentDelays) w.u16(d);
    return Single(ResponseCode(r), w.take());
}

Reply WriteDelays(ResponderContext& ctx, const Request& r) {
    protocol::FrameReader in = PayloadOf(r);
    for (std::size_t i = 0; i < 4; ++i) ctx.state.overCurrentDelays[i] = in.u16(2 * i);
    return Single(ResponseCode(r));
}

Reply ReadCapacity(ResponderContext& ctx, const Request& r) {
    return Single(ResponseCode(r), PayloadWriter(4).i32(ctx.state.ratedCapacityMah).take());
}

Reply WriteCapacity(ResponderContext& ctx, const Request& r) {
    ctx.state.ratedCapacityMah = PayloadOf(r).i32(0);
    return Single(ResponseCode(r));
}

// Remaining capacity (int16, then two padding bytes), capacity retention, discharges and
// total discharged capacity (int32 each).
Reply WriteLife(ResponderContext& ctx, const Request& r) {
    protocol::FrameReader in = PayloadOf(r);
    const std::int16_t soc = in.i16(0);
    ctx.model.setLife(static_cast<std::uint16_t>(soc < 0 ? 0 : soc), in.u32(4), in.u32(8),
                      in.u32(12));
    return Single(ResponseCode(r));
}

Reply WriteRunHistory(ResponderContext& ctx, const Request& r) {
    protocol::FrameReader in = PayloadOf(r);
    for (std::size_t i = 0; i < 4; ++i) ctx.state.runHistory[i] = in.i32(4 * i);
    return Single(ResponseCode(r));
}

}  // namespace

void RegisterBmsResponders(ResponderTable& table) {
    table.add(code::kReadKb, {4}, ReadKb);
    table.add(code::kWriteKb, {4 + bms::kKbBlockLongSize, 4 + bms::kKbBlockShortSize}, WriteKb);
    table.add(code::kWriteParameters, {4 + bms::kParameterBlockSize}, WriteParameters);
    table.add(code::kWriteRunHistory, {20}, WriteRunHistory);
    table.add(code::kWriteLife, {20}, WriteLife);
    table.add(code::kReadParameters, {4}, ReadParameters);
    table.add(code::kReadDelays, {4}, ReadDelays);
    table.add(code::kWriteDelays, {12}, WriteDelays);
    table.add(code::kWriteRatedCapacity, {8}, WriteCapacity);
    table.add(code::kReadRatedCapacity, {4}, ReadCapacity);
}

}  // namespace qor::sim
