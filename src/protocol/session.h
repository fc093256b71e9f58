// The protocol session: the shared protocol state, the request senders with the login
// gate, the receive path (scanner, validator, result line) and the dispatch of valid
// responses to the handlers that pages register. Standard library only; the window wires
// its sinks to the status line, the result log, the tool-bar buttons and the serial port.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "protocol/answer.h"
#include "protocol/frame.h"
#include "protocol/tr_text.h"

namespace qor::protocol {

// Shared protocol state; names are those the rest of the tool uses.
struct ProtocolState {
    std::uint8_t LastCommandCode = 0;  // request last sent; 0 = none outstanding
    bool LoggedIn = false;
    bool PortOpen = false;
    std::uint8_t SelectedAddress = 0;  // the selection of the hidden address list
    std::array<std::uint8_t, kTxFrameSize> TxFrame{};
    std::array<std::uint8_t, kRxChunkSize> RxChunk{};
    std::array<std::uint8_t, kRxFrameSize> RxFrame{};
    std::size_t RxFrameSize = 0;         // size of the frame now in RxFrame
    std::int32_t ReceiveEventCount = 0;  // wraps from 200 to 0
    std::uint32_t KbFormatLong = 1;      // 0x87 arrived with L = 71 (1) or 63 (0)
    std::uint32_t HistoryLongForm = 1;   // 0x99/0xAD arrived with L = 433 (1) or 413 (0)
    bool VoltageSampleRequested = false;
    bool CurrentSampleRequested = false;
};

// One result line: the command name of the received code followed by the result text.
struct ResultLine {
    std::string_view name;  // CommandName of the response code
    std::string_view text;  // ResultText of the result code
    std::uint8_t responseCode = 0;
    std::uint8_t resultCode = 0;
    bool success = false;
};

struct SendOptions {
    bool checkLogin = true;               // pass RequireLogin first
    bool setLastCode = true;              // LastCommandCode = code
    std::optional<std::uint8_t> address;  // default: SelectedAddress
};

enum class LoginAction { PortClosed, LoginSent, LogoutSent };

class ProtocolSession {
  public:
    using Writer = std::function<void(std::span<const std::uint8_t>)>;
    // A status-line message: success colour when `success`, failure colour otherwise.
    using StatusSink = std::function<void(bool success, std::string_view text)>;
    using ResultSink = std::function<void(const ResultLine&)>;
    using LoginSink = std::function<void(bool loggedIn)>;
    using Handler = std::function<void(const Frame&)>;

    static constexpr std::string_view kNotLoggedInText =
        QOR_TRANSLATE_NOOP("protocol", "尚未注册，请先注册后通讯...");
    static constexpr std::string_view kPortClosedText =
        QOR_TRANSLATE_NOOP("protocol", "串口未打开...");

    ProtocolState state;

    void setWriter(Writer w) { writer_ = std::move(w); }
    void setStatusSink(StatusSink s) { status_ = std::move(s); }
    void setResultSink(ResultSink s) { result_ = std::move(s); }
    void setLoginSink(LoginSink s) { login_ = std::move(s); }

    // Watches the scanner (used by `qorbms decode`): `found` runs when a frame has been
    // copied into RxFrame, before validation (it may set LastCommandCode for that frame);
    // `checked` runs with its result, before the result line and the dispatch. `start` is
    // the frame's offset in the scanned data.
    // `refused` runs for a marker whose candidate is no frame: its length field claims more
    // bytes than remain (badLength false: the checksum does not match).
    struct ScanObserver {
        std::function<void(std::size_t start)> found;
        std::function<void(std::size_t start, std::uint8_t result)> checked;
        std::function<void(std::size_t start, bool badLength)> refused;
    };
    void setScanObserver(ScanObserver o) { scanObserver_ = std::move(o); }

    // Routes valid responses with this effective code (bit 7 set) to h. 0x81 and 0x82 are
    // handled by the session itself (login state, LoginSink); a handler registered for
    // them is called afterwards. Registering again replaces the handler.
    void registerHandler(std::uint8_t effectiveCode, Handler h);

    // Routes the answer of `binding` to h as its decoded value: the payload is decoded once,
    // at the binding's layout; a frame that ends before the layout does reaches no handler.
    // Replaces any handler of that code, as registerHandler does.
    template <typename Value, typename F>
    void onAnswer(const AnswerBinding<Value>& binding, F h) {
        registerHandler(binding.response,
                        [decode = binding.decode, h = std::move(h)](const Frame& frame) {
                            const Decoded<Value> decoded = decode(frame);
                            if (decoded.complete()) h(decoded.value);
                        });
    }

    // True when logged in; otherwise the failure status "尚未注册，请先注册后通讯..." and false.
    bool RequireLogin();

    // The fixed 8-byte command for the selected address, built into TxFrame, one write. The
    // command table row of `code` says whether it passes the login gate first and whether it
    // sets LastCommandCode (CommandInfo::loginCheck, setsLastCode); a code without a row
    // does both. False when refused.
    bool SendCommand(std::uint8_t code);

    // A request with payload built in TxFrame; the caller chooses gate, last code and
    // address (see SendOptions), whatever the command table says. False when refused or when
    // the payload does not fit.
    bool sendRequest(std::uint8_t code, std::span<const std::uint8_t> payload,
                     const SendOptions& options = {});

    // The login/logout toggle: refuses with "串口未打开..." while the port is closed;
    // otherwise selects address 0 and sends 0x02 when logged in, 0x01 when not. The login
    // state changes only when the acknowledgement arrives.
    LoginAction toggleLogin();

    // The port was closed (by the user or because the device went away): PortOpen and
    // LoggedIn become false; LoginSink is told when the login state changed.
    void portClosed();
    void portOpened() { state.PortOpen = true; }
    // The port is closed to be opened again at once (new settings) or at shut-down: the
    // login stays as it is, so a re-opened port talks on without logging in again.
    void portClosedKeepingLogin() { state.PortOpen = false; }
    // The selection of the hidden address list: where the next request goes.
    void selectAddress(std::uint8_t address) { state.SelectedAddress = address; }

    // The serial receive event: zero RxChunk, copy at most 3000 bytes, count the event
    // (wraps at 200), scan.
    void ReceiveData(const std::uint8_t* data, std::size_t length);

    // Finds, validates, reports and dispatches every frame in data[0..n). Returns the number
    // of frames found (held at 200), or 255 when n > 5000.
    std::uint8_t FrameScanner(const std::uint8_t* data, std::size_t n);

    // Length and checksum test of a candidate starting at `start` inside data[0..n). A
    // candidate whose length claims more bytes than remain is refused. On success `size`
    // is L + 4.
    static bool CheckFrameCandidate(const std::uint8_t* data, std::size_t n, std::size_t start,
                                    std::size_t& size) noexcept;

    // The ordered tests on a frame; may change KbFormatLong and HistoryLongForm.
    std::uint8_t ResponseValidator(const std::uint8_t* frame, std::size_t size);

    // Result line for the frame in RxFrame (nothing while lastCode is 0x14).
    void ShowCommandResult(std::uint8_t lastCode, std::uint8_t resultCode);

    // Whether a valid frame from `address` with this code reaches a handler: every frame
    // from address 0, and the parameters (effective code 0x95) from any address.
    static bool Dispatches(std::uint8_t address, std::uint8_t code) noexcept;

    // Routes the valid frame in RxFrame; LastCommandCode is 0 afterwards.
    void DispatchResponse();

    Frame rxFrame() const noexcept {
        return Frame{std::span<const std::uint8_t, kRxFrameSize>(state.RxFrame), state.RxFrameSize};
    }

  private:
    void write(std::size_t size);
    void setLoggedIn(bool loggedIn);

    Writer writer_;
    StatusSink status_;
    ResultSink result_;
    LoginSink login_;
    ScanObserver scanObserver_;
    std::array<Handler, 128> handlers_{};  // by effective code - 0x80
    // Bytes of RxFrame and RxChunk that may be non-zero: only these are cleared before the
    // next copy, which keeps "copy followed by zeros" without clearing the whole buffer.
    std::size_t rxFrameDirty_ = 0;
    std::size_t rxChunkDirty_ = 0;
};

}  // namespace qor::protocol
