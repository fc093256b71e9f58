// The virtual module: a pretend battery module with its own BMS board on a pseudo-terminal.
//
// It runs on its own thread (standard library and POSIX only, no Qt), reads requests from
// the master side of a pseudo-terminal and answers them as a module on the bus would. Any
// serial program talks to it by opening devicePath() (a /dev/pts/N slave) in raw mode.
//
//   qor::sim::SimOptions options;
//   options.baud = 115200;
//   qor::sim::VirtualModule module(options);
//   std::string error;
//   if (!module.start(&error)) ...;
//   open(module.devicePath().c_str(), O_RDWR | O_NOCTTY) ...
//   module.injectFault(qor::sim::Fault::BadChecksum);  // the next answer frame is corrupt
//   module.stop();  // a client still holding the slave open now reads EIO / hang-up
//
// Behaviour on the line:
// - Requests are found in the byte stream by their shape (address, L, board type 0x01,
//   code, marker 0x55 0xAA, checksum); garbage is skipped, a request split over several
//   reads is put together, an incomplete request is dropped after 500 ms of silence.
//   A request with a wrong checksum, an unknown code or a length that does not belong to
//   its code gets no answer.
// - The login (0x01) and logout (0x02) requests are answered when sent to address 0 (answer
//   from address 0) or to the module's own address; every other request only when sent to
//   the module's own address. The response code is the request code | 0x80 with status 0.
// - Record streams (0x19, 0x2D, 0x21) go out as frames of up to five records each, with at
//   least SimOptions::streamGapMs of silence between frames so each is its own burst.
// - Output is paced at SimOptions::baud with 10 bits per byte (0 = unpaced).
// - Closing and reopening the slave by a client does not disturb the module: the module
//   keeps its own slave descriptor open while it runs. What it sends while no client reads
//   is dropped after SimOptions::unreadDropMs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/module_state.h"
#include "telemetry/module_telemetry.h"

namespace qor::sim {

// Faults the module can put on the line. A fault from SimOptions::faults applies to every
// answer; one from VirtualModule::injectFault applies to the next `count` answers.
// Garbage, Split, BadChecksum, WrongAddress and Status count answer frames (each frame of a
// record stream is one); Silence counts answered requests; Stream counts record streams;
// IgnoreWrites counts write requests.
enum class Fault : std::uint8_t {
    Garbage,       // a few bytes of noise just before the frame, in the same burst
    Split,         // the frame is cut in two with SimOptions::splitPauseMs of silence between
    Stream,        // the frames of a record stream go out back to back, without pauses
    BadChecksum,   // the checksum byte is off by one
    WrongAddress,  // the frame carries another bus address (own address + 1, modulo 64)
    Status,        // the status byte is SimOptions::faultStatus (checksum still correct)
    Silence,       // the request is not answered at all
    IgnoreWrites,  // a write (a request that sets a value) is acknowledged and not applied
};
inline constexpr std::size_t kFaultCount = 8;

// Command-line names: "garbage", "split", "stream", "bad-checksum", "wrong-address",
// "status", "silence", "ignore-writes".
std::string_view FaultName(Fault fault) noexcept;
std::optional<Fault> ParseFaultName(std::string_view name) noexcept;

struct SimOptions {
    std::uint8_t address = 0;          // the module's own bus address (0..63)
    std::uint32_t baud = 9600;         // pacing of the output, 10 bits per byte; 0 = unpaced
    bool kbLong = true;                // 0x87 answered with L = 71 (true) or 63
    bool versionLong = true;           // 0x86 answered with L = 85 (true) or 15
    bool historyLong = true;           // 0x99 / 0xAD answered with L = 433 (true) or 413
    std::uint16_t historyCount = 12;   // records in the history alarm log
    std::uint16_t autoRecords = 8;     // auto-saved telemetry records
    std::vector<Fault> faults;         // applied to every answer
    std::uint8_t faultStatus = 7;      // status byte that Fault::Status puts into a frame
    std::uint32_t streamGapMs = 200;   // silence between the frames of a record stream (>= 150)
    std::uint32_t splitPauseMs = 250;  // silence inside a frame split by Fault::Split (> 100)
    // Output that nobody reads for this long is thrown away, as on a line without a listener,
    // so a client that opens the device later does not get old answers.
    std::uint32_t unreadDropMs = 3000;
    // Simulated seconds per real second for the telemetry model (charge and discharge
    // phases of 40 simulated minutes each, so a cycle takes 90 s at the default).
    double timeScale = 60.0;
    std::uint32_t messageEverySeconds = 0;  // an unsolicited 0x94 text now and then; 0 = never
    std::uint32_t seed = 1;                 // seeds the telemetry noise
    std::string linkPath;  // when set, a symbolic link to the device made on start, removed on stop
};

// Counts of what the module has done since start; for tests and the demo.
struct SimCounters {
    std::uint64_t requestsAnswered = 0;
    std::uint64_t requestsIgnored = 0;   // valid requests to another address
    std::uint64_t requestsRejected = 0;  // bad checksum, unknown code or wrong length
    std::uint64_t framesSent = 0;
    std::uint64_t bytesSent = 0;
};

class VirtualModule {
  public:
    explicit VirtualModule(SimOptions options = {});
    ~VirtualModule();  // stops the module
    VirtualModule(const VirtualModule&) = delete;
    VirtualModule& operator=(const VirtualModule&) = delete;

    // Opens the pseudo-terminal (raw mode), makes the link when asked and starts the thread.
    // False with a reason in *error (when error is not null) if anything fails. Starting a
    // running module does nothing and returns true.
    bool start(std::string* error = nullptr);
    // Stops the thread and closes both sides of the pseudo-terminal, so a client holding the
    // slave open gets EIO / hang-up. Removes the link. Safe to call more than once.
    void stop();
    bool running() const noexcept;

    // "/dev/pts/N" while running (empty before start).
    std::string devicePath() const;
    const SimOptions& options() const noexcept { return options_; }

    // Thread-safe test interface.
    void injectFault(Fault fault, std::uint32_t count = 1);
    void clearFaults();  // pending injections only; SimOptions::faults stay
    // Requests with this code go unanswered while set, as on a firmware without the command.
    void setUnanswered(std::uint8_t requestCode, bool unanswered = true);
    // Queues an unsolicited 0x94 frame from the module's own address with these bytes
    // (GBK text, normally ending in a zero byte) after status 0. It goes out after the
    // answer being sent, if any.
    void sendModuleMessage(std::string gbkBytes);
    // Queues any frame, unsolicited and untouched by faults: address, code and the payload
    // after the marker (for a response, the status byte first). For tests that need frames
    // no request produces, e.g. a telemetry frame from another bus address.
    void sendFrame(std::uint8_t address, std::uint8_t code, std::vector<std::uint8_t> payload);
    // While set, every 0x03 answer carries exactly this record; nullopt returns to the
    // moving model.
    void setFixedTelemetry(std::optional<telemetry::ModuleTelemetry> fixed);
    // What the next 0x03 answer would carry if it were asked now.
    telemetry::ModuleTelemetry telemetry();
    // Reads or changes the module's state under its lock (parameters, calibration block,
    // switches, clock ...). Do not call other members of this object inside f.
    void withState(const std::function<void(ModuleState&)>& f);
    ModuleState stateSnapshot();
    SimCounters counters() const;

  private:
    struct Impl;
    SimOptions options_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace qor::sim
