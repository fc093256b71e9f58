/*
 * Builds well-formed test frames through BuildFrame. It also wires a ProtocolSession so that every
 * sink and handler appends to the public vectors of RecordingSession, in call order.
 */
#include "protocol_fixture.h"

namespace qor::protocol::testing {

Bytes MakeFrame(std::uint8_t address, std::uint8_t code, const Bytes& payload) {
    Bytes out(payload.size() + 8);
    // payload + 8 bytes is exactly L + 4 when L = payload + 4, so the buffer always fits; if
    // BuildFrame refuses a payload too long for the length field, it returns 0 and the frame comes
    // back empty.
    out.resize(BuildFrame(out, address, code, payload));
    return out;
}

Bytes MakeResponse(std::uint8_t address, std::uint8_t code, std::size_t extra, std::uint8_t status,
                   std::uint8_t fill) {
    Bytes payload(1 + extra, fill);
    payload[0] = status;
    return MakeFrame(address, code, payload);
}

void Reseal(Bytes& frame) {
    // Sums bytes 1 to size - 2 into the last byte, as BuildFrame does, so the frame needs at least
    // two bytes.
    frame.back() = FrameChecksum(frame.data() + 1, frame.size() - 2);
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

RecordingSession::RecordingSession() {
    session.setResultSink([this](const ResultLine& line) {
        results.push_back({std::string(line.name), std::string(line.text), line.responseCode,
                           line.resultCode, line.success});
    });
    session.setWriter([this](std::span<const std::uint8_t> bytes) {
        writes.emplace_back(bytes.begin(), bytes.end());
    });
    session.setStatusSink([this](bool success, std::string_view text) {
        statuses.emplace_back(success, std::string(text));
    });
    session.setLoginSink([this](bool loggedIn) { logins.push_back(loggedIn); });
    // The counter is an int because a uint8_t could never pass 0xFF and the loop would not end;
    // each of the 128 codes gets a handler.
    for (int code = 0x80; code <= 0xFF; ++code) {
        const auto effective = static_cast<std::uint8_t>(code);
        session.registerHandler(effective, [this, effective](const Frame& frame) {
            dispatched.push_back(
                {effective, frame.address(), session.state.LastCommandCode, frame.size});
        });
    }
}

}  // namespace qor::protocol::testing
