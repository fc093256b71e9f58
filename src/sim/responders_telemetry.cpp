// Telemetry (0x03 -> 0x83, 97 payload bytes after the header, status first) and raw ADC
// values (0x04 -> 0x84, 27 unsigned 16-bit counts).
#include <iterator>

#include "bms/device_blocks.h"
#include "sim/responders.h"

namespace qor::sim {

namespace code = protocol::code;

namespace {

Reply Telemetry(ResponderContext& ctx, const Request& r) {
    const telemetry::ModuleTelemetry t =
        ctx.fixedTelemetry ? *ctx.fixedTelemetry : ctx.model.sample();
    const auto encoded = telemetry::EncodeModuleTelemetry(t);  // status byte first
    Reply reply;
    reply.frames.push_back(Answer{
        ResponseCode(r), 0, std::vector<std::uint8_t>(std::next(encoded.begin()), encoded.end())});
    return reply;
}

Reply Adc(ResponderContext& ctx, const Request& r) {
    // The counts follow the telemetry the module would report now, a fixed one included.
    const auto counts = ctx.fixedTelemetry ? TelemetryModel::AdcCountsOf(*ctx.fixedTelemetry)
                                           : ctx.model.adcCounts();
    return Single(ResponseCode(r), bms::EncodeAdc(counts));
}

}  // namespace

void RegisterTelemetryResponders(ResponderTable& table) {
    table.add(code::kTelemetry, Telemetry);
    table.add(code::kAdc, Adc);
}

}  // namespace qor::sim
