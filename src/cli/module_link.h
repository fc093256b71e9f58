// The command line's link to one module: the window's serial component and protocol session
// (scanner, validator, result texts), driven request by request with a time-out instead of by
// a user. A response ends at its last byte (by the frame's length field) rather than after
// 100 ms of silence; everything else about receiving is the window's path.
#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "cli/message.h"
#include "protocol/answer.h"
#include "protocol/codes.h"
#include "protocol/session.h"
#include "serial/frame_trace.h"

class QEventLoop;

namespace qor::serial {
class SerialComm;
}

namespace qor::cli {

// What a verb exits with; scripts rely on these.
enum ExitCode : int {
    kExitOk = 0,
    kExitRefused = 1,     // the module refused or answered with an error
    kExitUsage = 2,       // bad usage or input
    kExitNoAnswer = 3,    // nothing within the time-out
    kExitPortError = 4,   // the port could not be opened (or went away)
    kExitLocalWrite = 5,  // a local file or database could not be written
};

struct LinkSettings {
    QString port;
    int baud = 9600;
    std::uint8_t address = 0;
    int timeoutMs = 2000;
    QString tracePath;       // when set, every frame is also written there as it goes
    bool keepTrace = false;  // trace() holds every frame (a long transfer's trace is large)
};

// The outcome of one step: kExitOk with the answer's bytes, or an exit code and a message
// that names what failed.
struct Outcome {
    int exit = kExitOk;
    Message message;
    // The answer as the session held it: the receive copy (kRxFrameSize bytes, zeros past
    // the frame) and the frame's size.
    std::vector<std::uint8_t> frame;
    std::size_t size = 0;

    bool ok() const { return exit == kExitOk; }
    // The answer as the decoders take it; only for an ok() outcome.
    protocol::Frame view() const;
};

// An answer and its value, decoded once by the answer's binding.
template <typename Value>
struct Reading {
    Outcome outcome;
    protocol::Decoded<Value> decoded;

    // The module answered and the answer held the whole layout.
    bool ok() const { return outcome.ok() && decoded.complete(); }
    const Value& value() const { return decoded.value; }
};

// The value of an ok() outcome's answer by its binding.
template <typename Value>
protocol::Decoded<Value> DecodeAnswer(const protocol::AnswerBinding<Value>& binding,
                                      const Outcome& answer) {
    return binding.decode(answer.view());
}

class ModuleLink {
  public:
    explicit ModuleLink(LinkSettings settings);
    ~ModuleLink();  // logs out when logged in, then closes the port
    ModuleLink(const ModuleLink&) = delete;
    ModuleLink& operator=(const ModuleLink&) = delete;

    // Opens the port; kExitPortError with the system's reason when it cannot.
    Outcome open();
    // After the port went away: closes what is left of it, forgets the login and opens and
    // logs in again.
    Outcome reopen();
    // Login (0x01 to address 0, answered by 0x81), then the module's address is selected.
    Outcome login();
    // Logout (0x02 to address 0, answered by 0x82).
    Outcome logout();
    // The 8-byte command `code` to the module; waits for its answer (code | 0x80).
    Outcome command(std::uint8_t code);
    // A request with a payload; waits for the answer `code | 0x80`.
    Outcome request(std::uint8_t code, std::span<const std::uint8_t> payload);
    // The next frame of a stream that answers with `responseCode`, without sending anything.
    Outcome next(std::uint8_t responseCode);

    // The request that `binding` answers (its code without bit 7, no payload), its answer
    // decoded; an answer that the module refused or that did not come is in `outcome`.
    template <typename Value>
    Reading<Value> read(const protocol::AnswerBinding<Value>& binding) {
        return decoded(binding, command(protocol::code::RequestOf(binding.response)));
    }
    // The next frame of a stream that answers with the binding's code, decoded.
    template <typename Value>
    Reading<Value> nextValue(const protocol::AnswerBinding<Value>& binding) {
        return decoded(binding, next(binding.response));
    }

    // Whether the port is open (a failed open() or reopen() leaves it closed).
    bool isOpen() const;

    protocol::ProtocolSession& session() { return session_; }
    const LinkSettings& settings() const { return settings_; }
    // Every frame sent and received so far when LinkSettings::keepTrace is set, "tx HEX" /
    // "rx HEX", after the milliseconds since the port was opened ("12.345 ms tx 00 00 04 ...").
    const std::vector<std::string>& trace() const { return traceLines_; }

  private:
    template <typename Value>
    static Reading<Value> decoded(const protocol::AnswerBinding<Value>& binding, Outcome answer) {
        Reading<Value> r;
        if (answer.ok()) r.decoded = DecodeAnswer(binding, answer);
        r.outcome = std::move(answer);
        return r;
    }

    Outcome await(std::uint8_t responseCode, const Message& requestName);

    LinkSettings settings_;
    protocol::ProtocolSession session_;
    std::unique_ptr<serial::SerialComm> comm_;
    std::vector<std::string> traceLines_;
    serial::FrameTrace trace_;
    void addTrace(std::string line);
    bool tracing() const { return trace_.isOpen() || settings_.keepTrace; }
    bool loggedIn_ = false;

    // Every result line since the last step took its answer, with its frame.
    struct Received {
        std::uint8_t code = 0;
        std::uint8_t result = 0;
        Message text;  // command name and result text
        std::vector<std::uint8_t> frame;
        std::size_t size = 0;
    };
    std::deque<Received> inbox_;
    QEventLoop* loop_ = nullptr;  // the wait in progress
    QString lostReason_;
};

// "读取校准值 (0x07)": the request's purpose (the command table's) and code; the code alone
// when it has none.
Message RequestName(std::uint8_t request);

// Whether `bytes` holds at least one whole frame (length and checksum right, the marker in
// place): the response is complete and need not wait for silence.
bool HoldsWholeFrame(std::span<const std::uint8_t> bytes) noexcept;

}  // namespace qor::cli
