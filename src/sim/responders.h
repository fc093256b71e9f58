// The virtual module's answers, one responder per request code, kept in one table. Each
// group of commands registers its responders from its own source file:
//   responders_link.cpp       login, logout
//   responders_telemetry.cpp  telemetry, ADC values
//   responders_bms.cpp        parameters, calibration block, protection delays, capacity,
//                             life and run-history counters
//   responders_device.cpp     version, switches, buzzer, current-limit loop, clock
//   responders_serials.cpp    serial number
//   responders_records.cpp    history alarm records, auto-saved records, exit history,
//                             erasures
// A responder sees the request and the module's state (under the module's lock) and returns
// the frames to send; the engine adds address, header, status byte and checksum, and applies
// faults and pacing.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

#include "protocol/codes.h"
#include "protocol/command_table.h"
#include "protocol/frame.h"
#include "protocol/payload.h"
#include "sim/module_state.h"
#include "sim/request_reader.h"
#include "sim/telemetry_model.h"
#include "telemetry/module_telemetry.h"

namespace qor::sim {

struct SimOptions;

// One response frame: its code and the payload after the status byte.
struct Answer {
    std::uint8_t code = 0;
    std::uint8_t status = 0;
    std::vector<std::uint8_t> payload;
};

struct Reply {
    std::vector<Answer> frames;
    // A record stream: frames go out as separate bursts (SimOptions::streamGapMs apart).
    bool stream = false;
};

struct ResponderContext {
    ModuleState& state;
    TelemetryModel& model;
    const SimOptions& options;
    // Set by the test interface: every telemetry answer carries this record.
    const std::optional<telemetry::ModuleTelemetry>& fixedTelemetry;
};

using Responder = Reply (*)(ResponderContext&, const Request&);

// A responder answers the request L values of its command-table row.
struct ResponderEntry {
    Responder respond = nullptr;
    const protocol::CommandRow* row = nullptr;

    bool accepts(std::uint16_t length) const noexcept {
        return respond != nullptr && row != nullptr && row->takesLength(length);
    }
};

class ResponderTable {
  public:
    // Registers `respond` for a request code; its command row must give its request lengths.
    void add(std::uint8_t code, Responder respond);
    const ResponderEntry* find(std::uint8_t code, std::uint16_t length) const noexcept;
    bool knows(std::uint8_t code) const noexcept { return entries_[code].respond != nullptr; }

  private:
    std::array<ResponderEntry, 256> entries_{};
};

// The full table of the module.
const ResponderTable& ModuleResponders();

void RegisterLinkResponders(ResponderTable& table);
void RegisterTelemetryResponders(ResponderTable& table);
void RegisterBmsResponders(ResponderTable& table);
void RegisterDeviceResponders(ResponderTable& table);
void RegisterSerialResponders(ResponderTable& table);
void RegisterRecordResponders(ResponderTable& table);

// Helpers for responders.
Reply Single(std::uint8_t code, std::vector<std::uint8_t> payload = {});
inline std::uint8_t ResponseCode(const Request& r) {
    return protocol::code::Response(r.code);
}

using protocol::PayloadWriter;

// The request's payload through the bounds-checked reader. Only requests whose L the
// responder accepts reach it, so its reads stay inside; one outside would read 0.
inline protocol::FrameReader PayloadOf(const Request& r) {
    return protocol::FrameReader(r.payload, r.payload.size());
}

}  // namespace qor::sim
