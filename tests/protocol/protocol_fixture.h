// Frame builders and a session whose sinks record what they are told.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "protocol/frame.h"
#include "protocol/session.h"

namespace qor::protocol::testing {

using Bytes = std::vector<std::uint8_t>;

// A well-formed frame: L = 4 + payload size, correct marker and checksum.
Bytes MakeFrame(std::uint8_t address, std::uint8_t code, const Bytes& payload);

// A response whose payload is the status byte followed by `extra` bytes of `fill`
// (L = 5 + extra).
Bytes MakeResponse(std::uint8_t address, std::uint8_t code, std::size_t extra = 0,
                   std::uint8_t status = 0, std::uint8_t fill = 0x11);

// Recomputes the checksum after a test changed bytes of a frame.
void Reseal(Bytes& frame);

Bytes Concat(std::initializer_list<Bytes> parts);

struct Recorded {
    std::string name;
    std::string text;
    std::uint8_t responseCode;
    std::uint8_t resultCode;
    bool success;
};

struct Dispatched {
    std::uint8_t effectiveCode;
    std::uint8_t address;
    std::uint8_t lastCommandCode;  // LastCommandCode while the handler ran
    std::size_t size;
};

// A session with every sink recording and a handler on every effective code.
class RecordingSession {
  public:
    RecordingSession();

    ProtocolSession session;
    std::vector<Recorded> results;
    std::vector<Dispatched> dispatched;
    std::vector<Bytes> writes;
    std::vector<std::pair<bool, std::string>> statuses;
    std::vector<bool> logins;

    void receive(const Bytes& bytes) { session.ReceiveData(bytes.data(), bytes.size()); }
};

}  // namespace qor::protocol::testing
