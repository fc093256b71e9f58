/*
 * Drives one serial link: requests are built into the shared TxFrame and handed to the writer
 * sink, and each receive event is copied into RxChunk and scanned. A candidate that passes the
 * length and checksum test is copied into RxFrame, validated and reported as a result line; on
 * success it goes to the handler registered for its effective code. LastCommandCode links a sent
 * request to the validation of its answer. The dirty counters limit zero-filling to the bytes an
 * earlier copy touched.
 */
#include "protocol/session.h"

#include <algorithm>
#include <cstring>

#include "protocol/codes.h"
#include "protocol/command_table.h"
#include "protocol/tables.h"

namespace qor::protocol {
namespace {

using code::kLoginAck;
using code::kLogoutAck;
using code::kMessageInDispatch;
using code::kModuleMessage;
constexpr std::uint8_t kFrameCountLimit = 200;
constexpr std::uint8_t kChunkTooLong = 255;
constexpr std::int32_t kReceiveEventWrap = 200;
constexpr std::size_t kShortestFrame = 8;     // L = 4: no status byte below this
constexpr std::size_t kShortestResponse = 9;  // L = 5: the status byte alone

// Sets LastCommandCode to 0 when dispatch ends, also when a handler throws.
class LastCodeReset {
  public:
    explicit LastCodeReset(std::uint8_t& code) noexcept : code_(code) {}
    ~LastCodeReset() { code_ = 0; }
    LastCodeReset(const LastCodeReset&) = delete;
    LastCodeReset& operator=(const LastCodeReset&) = delete;

  private:
    std::uint8_t& code_;
};

}  // namespace

void ProtocolSession::registerHandler(std::uint8_t effectiveCode, Handler h) {
    // Only the low 7 bits index the table, so 0x95 goes to slot 0x15, and a code without bit 7
    // such as 0x15 would share that slot.
    handlers_[effectiveCode & 0x7F] = std::move(h);
}

bool ProtocolSession::RequireLogin() {
    if (state.LoggedIn) return true;
    if (status_) status_(false, kNotLoggedInText);
    return false;
}

bool ProtocolSession::SendCommand(std::uint8_t code) {
    const CommandRow* row = FindCommandRow(code);
    const bool checkLogin = row == nullptr || row->loginCheck;
    const bool setLastCode = row == nullptr || row->setsLastCode;
    if (checkLogin && !RequireLogin()) return false;
    if (setLastCode) state.LastCommandCode = code;
    write(BuildCommand(state.TxFrame, state.SelectedAddress, code));
    return true;
}

bool ProtocolSession::sendRequest(std::uint8_t code, std::span<const std::uint8_t> payload,
                                  const SendOptions& options) {
    if (options.checkLogin && !RequireLogin()) return false;
    const std::uint8_t address = options.address.value_or(state.SelectedAddress);
    const std::size_t size = BuildFrame(state.TxFrame, address, code, payload);
    // A payload too large for TxFrame or the length field is refused here, before LastCommandCode
    // changes, so no answer is awaited for a request that was never sent.
    if (size == 0) return false;
    if (options.setLastCode) state.LastCommandCode = code;
    write(size);
    return true;
}

LoginAction ProtocolSession::toggleLogin() {
    if (!state.PortOpen) {
        if (status_) status_(false, kPortClosedText);
        return LoginAction::PortClosed;
    }
    const bool logout = state.LoggedIn;
    // Their table rows pass no login gate and set LastCommandCode.
    state.SelectedAddress = 0;
    SendCommand(logout ? code::kLogout : code::kLogin);
    return logout ? LoginAction::LogoutSent : LoginAction::LoginSent;
}

void ProtocolSession::portClosed() {
    state.PortOpen = false;
    const bool wasLoggedIn = state.LoggedIn;
    state.LoggedIn = false;
    // LoginSink hears only of a real change; closing the port while logged out stays silent.
    if (wasLoggedIn && login_) login_(false);
}

void ProtocolSession::ReceiveData(const std::uint8_t* data, std::size_t length) {
    // The event's length is a 16-bit count; bytes past the 3000-byte chunk are dropped.
    std::size_t n = std::min<std::size_t>(static_cast<std::uint16_t>(length), kRxChunkSize);
    if (data == nullptr) n = 0;
    if (n > 0) std::memmove(state.RxChunk.data(), data, n);
    // Only the tail left by a longer previous event is zeroed: after 500 bytes and then 200, bytes
    // 200..499 are cleared.
    if (rxChunkDirty_ > n) std::memset(state.RxChunk.data() + n, 0, rxChunkDirty_ - n);
    rxChunkDirty_ = n;

    // The count runs from 0 to 199, and at 199 it goes back to 0.
    if (state.ReceiveEventCount >= kReceiveEventWrap - 1) {
        state.ReceiveEventCount = 0;
    } else {
        ++state.ReceiveEventCount;
    }
    if (n > 0) FrameScanner(state.RxChunk.data(), n);
}

std::uint8_t ProtocolSession::FrameScanner(const std::uint8_t* data, std::size_t n) {
    // The size test comes before the null test, so an oversized chunk reports 255 even when data
    // is null.
    if (n > kRxFrameSize) return kChunkTooLong;
    std::uint8_t count = 0;
    if (n == 0 || data == nullptr) return 0;

    // Scanning starts at the first possible marker offset, so pos - kMarkerOffset never
    // underflows.
    std::size_t pos = kMarkerOffset;
    while (pos + 1 < n) {
        // The search stops one byte short of n so that data[pos + 1] stays inside the chunk.
        const void* hit = std::memchr(data + pos, kMarkerHigh, n - 1 - pos);
        if (hit == nullptr) break;
        pos = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - data);
        std::size_t size = 0;
        if (data[pos + 1] != kMarkerLow) {
            ++pos;
            continue;
        }
        if (!CheckFrameCandidate(data, n, pos - kMarkerOffset, size)) {
            if (scanObserver_.refused) {
                const std::size_t start = pos - kMarkerOffset;
                const bool badLength =
                    n - start < 3 || std::size_t{FrameLengthField(data + start)} + 4 > n - start;
                scanObserver_.refused(start, badLength);
            }
            ++pos;
            continue;
        }

        // Decoders read fixed offsets past a short frame and must see zeros there: only the
        // bytes the previous frame left behind need clearing.
        std::uint8_t* frame = state.RxFrame.data();
        std::memmove(frame, data + pos - kMarkerOffset, size);
        // RxFrameSize is public state, so it also bounds the clearing, capped at the buffer size.
        // Example: a 40-byte frame followed by a 12-byte one clears bytes 12..39.
        const std::size_t dirty =
            std::max(rxFrameDirty_, std::min(state.RxFrameSize, kRxFrameSize));
        if (dirty > size) std::memset(frame + size, 0, dirty - size);
        rxFrameDirty_ = size;
        state.RxFrameSize = size;

        const std::size_t start = pos - kMarkerOffset;
        if (scanObserver_.found) scanObserver_.found(start);
        const std::uint8_t result = ResponseValidator(frame, size);
        if (scanObserver_.checked) scanObserver_.checked(start, result);
        // Unsolicited module messages get no result line.
        if (ReadFrameHeader(frame).code != kModuleMessage)
            ShowCommandResult(state.LastCommandCode, result);
        // Validation sees the LastCommandCode of the request, which DispatchResponse then
        // overwrites and clears.
        if (result == result::kSuccess) DispatchResponse();

        // pos is this frame's marker, so pos + size is where the marker of a frame starting right
        // after it would sit.
        pos += size;
        if (count < kFrameCountLimit) ++count;
    }
    return count;
}

bool ProtocolSession::CheckFrameCandidate(const std::uint8_t* data, std::size_t n,
                                          std::size_t start, std::size_t& size) noexcept {
    // At least three bytes are needed to read the address and both length bytes.
    if (data == nullptr || start >= n || n - start < 3) return false;
    const std::size_t length = FrameLengthField(data + start);
    const std::size_t candidate = length + 4;
    // A length that claims more bytes than the chunk holds is no frame.
    if (candidate > n - start) return false;
    // The checksum byte is the frame's last byte, at start + L + 3. For L = 4, the sum covers
    // bytes 1..6 and is compared with byte 7.
    if (FrameChecksum(data + start + 1, length + 2) != data[start + length + 3]) return false;
    size = candidate;
    return true;
}

std::uint8_t ProtocolSession::ResponseValidator(const std::uint8_t* frame, std::size_t size) {
    // Below 8 bytes there is no status byte to read; no forgiving exit passes such a frame.
    if (frame == nullptr || size < kShortestFrame) return result::kReceiveLength;

    const std::uint8_t status = frame[kStatusOffset];
    // A non-zero module status is returned as the result itself, ahead of every other test.
    if (status != 0) return status;

    const FrameHeader header = ReadFrameHeader(frame);
    const bool outstanding = state.LastCommandCode != 0;
    // With nothing outstanding, a frame from another address passes as success rather than as an
    // address error.
    if (header.address != state.SelectedAddress) return outstanding ? result::kAddress : 0;

    const std::uint16_t length = header.length;
    // A size below 9, or one that differs from L + 4, counts as a length error only while a
    // request is outstanding.
    if (size < kShortestResponse || header.size() != size) {
        return outstanding ? result::kReceiveLength : 0;
    }

    if (header.boardType != kBoardType) return result::kBoardType;

    const std::uint8_t code = header.code;
    const CommandRow* row = FindResponseRow(code);
    // While logged out, only rows marked answerBeforeLogin get past this test.
    if (!state.LoggedIn && (row == nullptr || !row->answerBeforeLogin)) return result::kNotLoggedIn;

    if (row == nullptr || row->answer.rule == LengthRule::Refused) return result::kCommandNumber;
    // The side flags follow the layout the module announces, whether or not L is accepted.
    if (code == code::kKbAck) {
        if (length == length::kKbLong) state.KbFormatLong = 1;
        if (length == length::kKbShort) state.KbFormatLong = 0;
    } else if (code == code::kHistoryAck || code == code::kRecentHistoryAck) {
        if (length == length::kHistoryLong) state.HistoryLongForm = 1;
        if (length == length::kHistoryShort) state.HistoryLongForm = 0;
    }
    if (!AnswerAccepts(row->answer, length)) return result::kCommandLength;

    // Marker and checksum are tested last, so a frame failing both reports the handshake error.
    if (!header.marker) return result::kHandshake;
    if (FrameChecksum(frame + 1, size - 2) != frame[size - 1]) return result::kChecksum;
    return result::kSuccess;
}

void ProtocolSession::ShowCommandResult(std::uint8_t lastCode, std::uint8_t resultCode) {
    // kMessageInDispatch in lastCode suppresses the line, and without a result sink nothing is
    // built.
    if (lastCode == kMessageInDispatch || !result_) return;
    const std::uint8_t code = rxFrame().code();
    ResultLine line;
    // The name follows the response code in RxFrame, not lastCode. For the telemetry answer, it
    // also depends on which sample was requested.
    line.name = CommandName(code, state.VoltageSampleRequested, state.CurrentSampleRequested);
    line.text = ResultText(resultCode);
    line.responseCode = code;
    line.resultCode = resultCode;
    line.success = resultCode == result::kSuccess;
    result_(line);
}

bool ProtocolSession::Dispatches(std::uint8_t address, std::uint8_t code) noexcept {
    return address == 0 || code::Effective(code) == code::kParametersAck;
}

void ProtocolSession::DispatchResponse() {
    const std::uint8_t code = rxFrame().code();
    const std::uint8_t address = rxFrame().address();
    // Handlers see the response code as LastCommandCode, or kMessageInDispatch for a module
    // message, so any result line shown with it during dispatch is suppressed.
    state.LastCommandCode = code == kModuleMessage ? kMessageInDispatch : code;
    // The guard is built after the assignment, so the reset also covers the early return below.
    LastCodeReset reset(state.LastCommandCode);

    if (!Dispatches(address, code)) return;
    const std::uint8_t effective = code::Effective(code);
    if (address == 0) {
        // The login state changes before the handler runs, so a handler registered for these codes
        // already sees the new state.
        if (effective == kLoginAck) setLoggedIn(true);
        if (effective == kLogoutAck) setLoggedIn(false);
    }
    const Handler& handler = handlers_[effective & 0x7F];
    if (handler) handler(rxFrame());
}

void ProtocolSession::write(std::size_t size) {
    if (size == 0 || !writer_) return;
    writer_(std::span<const std::uint8_t>(state.TxFrame.data(), size));
}

void ProtocolSession::setLoggedIn(bool loggedIn) {
    state.LoggedIn = loggedIn;
    if (login_) login_(loggedIn);
}

}  // namespace qor::protocol
