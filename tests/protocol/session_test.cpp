/*
 * Checks ProtocolSession's sending, login state and response dispatch through RecordingSession,
 * whose recorders collect each written frame, status message, login notification, result line and
 * handler call so that a test can count and compare them afterwards. Sending is gated by LoggedIn,
 * addressed by SelectedAddress and records the request in LastCommandCode. Dispatch routes the
 * frame in RxFrame by its effective code and address, lets handlers see a LastCommandCode taken
 * from the received code, and clears it to 0 afterwards. Login and logout only take effect when
 * their acknowledgement arrives, so toggleLogin and receive are tested as a pair.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "protocol/answer.h"
#include "protocol/tables.h"
#include "protocol_fixture.h"

namespace qor::protocol {
namespace {

using testing::Bytes;
using testing::MakeResponse;
using testing::RecordingSession;

// Status text a refused login-gated send must emit; it is compared with the recorded string, so it
// has to match the session's text exactly.
const std::string kNotLoggedIn = "尚未注册，请先注册后通讯...";
// Status text toggleLogin is expected to emit while no port is open, paired with a false flag.
const std::string kPortClosed = "串口未打开...";

// Builds the expected fixed command for an address and code, so that tests compare whole written
// frames; the buffer starts at the eight bytes a fixed command occupies.
Bytes Command(std::uint8_t address, std::uint8_t code) {
    Bytes out(8);
    BuildCommand(out, address, code);
    return out;
}

// Puts a frame into RxFrame as the scanner would and dispatches it.
void Dispatch(RecordingSession& r, const Bytes& frame) {
    // RxFrameSize is set along with the bytes because the recorded dispatch carries the frame
    // size; the routing test expects 13 for four bytes after the status byte.
    std::copy(frame.begin(), frame.end(), r.session.state.RxFrame.begin());
    r.session.state.RxFrameSize = frame.size();
    r.session.DispatchResponse();
}

// 0x03 is login-gated in the command table and a fresh session starts logged out, so the call must
// fail before anything is written and leave LastCommandCode as it was.
TEST(SendCommand, refusedBeforeLoginWithTheStatusTextAndNothingSent) {
    RecordingSession r;
    r.session.state.LastCommandCode = 0x00;
    EXPECT_FALSE(r.session.SendCommand(0x03));
    EXPECT_TRUE(r.writes.empty());
    EXPECT_EQ(r.session.state.LastCommandCode, 0x00);
    ASSERT_EQ(r.statuses.size(), 1u);
    EXPECT_FALSE(r.statuses[0].first);
    EXPECT_EQ(r.statuses[0].second, kNotLoggedIn);
}

// The address byte comes from SelectedAddress, and LoggedIn is the only precondition, so a closed
// port does not stop the write.
TEST(SendCommand, writesTheEightBytesForTheSelectedAddressOnceAndRecordsTheCode) {
    RecordingSession r;
    r.session.state.LoggedIn = true;
    r.session.state.PortOpen = false;  // the port state is not looked at
    r.session.state.SelectedAddress = 4;
    EXPECT_TRUE(r.session.SendCommand(0x15));
    ASSERT_EQ(r.writes.size(), 1u);
    EXPECT_EQ(r.writes[0], Command(4, 0x15));
    EXPECT_EQ(r.session.state.LastCommandCode, 0x15);
    // The written bytes must also start TxFrame, so code reading the transmit buffer after a send
    // sees the command that went out.
    EXPECT_TRUE(
        std::equal(r.writes[0].begin(), r.writes[0].end(), r.session.state.TxFrame.begin()));
    EXPECT_TRUE(r.statuses.empty());
}

// Every fixed command of the table, logged out: the row's login gate decides whether it
// goes out and its last-code flag whether LastCommandCode follows; a code without a row
// passes the gate and sets the code.
TEST(SendCommand, gateAndLastCodeFollowTheCommandTableRow) {
    // The expectations are copied from the table itself, so a change to a row's flags changes what
    // the test demands.
    struct Expected {
        std::uint8_t code;
        bool loginCheck;
        bool setsLastCode;
    };
    std::vector<Expected> cases;
    for (const CommandInfo& row : CommandTable())
        cases.push_back({row.request, row.loginCheck, row.setsLastCode});
    // 0x05 has no table row; the case expects it to be gated like a login-checked command and to
    // record its code when sent.
    cases.push_back({0x05, true, true});  // no row
    // An empty table would leave only the 0x05 case and test no row at all.
    ASSERT_GT(cases.size(), 1u);
    for (const Expected& c : cases) {
        for (const bool loggedIn : {false, true}) {
            RecordingSession r;
            r.session.state.LoggedIn = loggedIn;
            r.session.state.SelectedAddress = 9;
            r.session.state.LastCommandCode = 0x42;
            // A command goes out when logged in or when its row skips the login check: 0x01 is
            // sent while logged out, 0x03 is not.
            const bool sent = loggedIn || !c.loginCheck;
            EXPECT_EQ(r.session.SendCommand(c.code), sent) << std::hex << int(c.code);
            ASSERT_EQ(r.writes.size(), sent ? 1u : 0u) << std::hex << int(c.code);
            if (sent) {
                EXPECT_EQ(r.writes[0], Command(9, c.code));
            }
            // 0x42 survives whenever the send is refused or the row does not record its code, as
            // with 0x2D, which is sent logged out but leaves 0x42.
            EXPECT_EQ(r.session.state.LastCommandCode, sent && c.setsLastCode ? c.code : 0x42)
                << std::hex << int(c.code) << (loggedIn ? " logged in" : " logged out");
            // Each refusal yields exactly one status, and a successful send yields none.
            EXPECT_EQ(r.statuses.size(), sent ? 0u : 1u);
        }
    }
}

// The port flag plays no part: open but logged out answers false, closed but logged in answers
// true, and only the false answer emits a status.
TEST(RequireLogin, answersByTheLoginFlagAlone) {
    RecordingSession r;
    r.session.state.PortOpen = true;
    EXPECT_FALSE(r.session.RequireLogin());
    r.session.state.LoggedIn = true;
    r.session.state.PortOpen = false;
    EXPECT_TRUE(r.session.RequireLogin());
    EXPECT_EQ(r.statuses.size(), 1u);
}

// Read from the cases, SendOptions holds the login gate, whether LastCommandCode takes the request
// code, and an optional address that overrides SelectedAddress; default options gate, record the
// code and use the selected address.
TEST(SendRequest, optionsChooseGateLastCodeAndAddress) {
    const Bytes payload{0x05};
    struct Case {
        const char* what;
        bool loggedIn;
        SendOptions options;
        bool sent;
        std::uint8_t lastCodeAfter;
        std::uint8_t address;
    };
    // The last case gives no gate, leaves the code as it was, and addresses the frame to 0
    // although address 2 is selected.
    const Case cases[] = {
        {"gated, logged in", true, {}, true, 0x2D, 2},
        {"gated, logged out", false, {}, false, 0x07, 0},
        {"no gate, logged out", false, {false, true, std::nullopt}, true, 0x2D, 2},
        {"last code left alone", true, {true, false, std::nullopt}, true, 0x07, 2},
        {"history-count dialog", false, {false, false, std::uint8_t{0}}, true, 0x07, 0},
    };
    for (const Case& c : cases) {
        RecordingSession r;
        r.session.state.LoggedIn = c.loggedIn;
        r.session.state.SelectedAddress = 2;
        r.session.state.LastCommandCode = 0x07;
        // sendRequest frames a payload, so the expected bytes come from MakeFrame rather than from
        // the fixed eight-byte command.
        EXPECT_EQ(r.session.sendRequest(0x2D, payload, c.options), c.sent) << c.what;
        EXPECT_EQ(r.session.state.LastCommandCode, c.lastCodeAfter) << c.what;
        ASSERT_EQ(r.writes.size(), c.sent ? 1u : 0u) << c.what;
        if (c.sent) {
            EXPECT_EQ(r.writes[0], testing::MakeFrame(c.address, 0x2D, payload)) << c.what;
        }
    }
}

// A frame is the payload plus eight framing bytes, so a payload of kTxFrameSize - 8 fills the
// transmit buffer exactly; one byte more must be refused with nothing written and LastCommandCode
// untouched.
TEST(SendRequest, aPayloadTooLongForTheTransmitBufferIsNotSent) {
    RecordingSession r;
    r.session.state.LoggedIn = true;
    const Bytes fits(kTxFrameSize - 8, 0x01);
    const Bytes tooLong(kTxFrameSize - 7, 0x01);
    EXPECT_FALSE(r.session.sendRequest(0x09, tooLong));
    EXPECT_EQ(r.session.state.LastCommandCode, 0);
    EXPECT_TRUE(r.writes.empty());
    EXPECT_TRUE(r.session.sendRequest(0x09, fits));
    ASSERT_EQ(r.writes.size(), 1u);
    EXPECT_EQ(r.writes[0].size(), kTxFrameSize);
}

// A fresh session has no open port, so toggling fails at once: no frame is written,
// SelectedAddress stays 3, no code is recorded, and one error status carries the port-closed text.
TEST(ToggleLogin, refusedWhileThePortIsClosed) {
    RecordingSession r;
    r.session.state.SelectedAddress = 3;
    EXPECT_EQ(r.session.toggleLogin(), LoginAction::PortClosed);
    EXPECT_TRUE(r.writes.empty());
    EXPECT_EQ(r.session.state.SelectedAddress, 3);
    EXPECT_EQ(r.session.state.LastCommandCode, 0);
    ASSERT_EQ(r.statuses.size(), 1u);
    EXPECT_EQ(r.statuses[0], std::make_pair(false, kPortClosed));
}

// With the port open, toggling sends 0x01 when logged out and 0x02 when logged in, to address 0,
// and moves SelectedAddress there; LoggedIn keeps its value until the acknowledgement arrives.
TEST(ToggleLogin, sendsLoginOrLogoutToAddressZeroAndWaitsForTheAcknowledgement) {
    struct Case {
        bool loggedIn;
        std::uint8_t code;
        LoginAction action;
    };
    for (const Case c :
         {Case{false, 0x01, LoginAction::LoginSent}, Case{true, 0x02, LoginAction::LogoutSent}}) {
        RecordingSession r;
        r.session.portOpened();
        r.session.state.LoggedIn = c.loggedIn;
        r.session.state.SelectedAddress = 9;
        EXPECT_EQ(r.session.toggleLogin(), c.action);
        EXPECT_EQ(r.session.state.SelectedAddress, 0);
        EXPECT_EQ(r.session.state.LastCommandCode, c.code);
        ASSERT_EQ(r.writes.size(), 1u);
        EXPECT_EQ(r.writes[0], Command(0, c.code));
        EXPECT_EQ(r.session.state.LoggedIn, c.loggedIn);
        EXPECT_TRUE(r.logins.empty());
    }
}

// The sent login leaves 0x01 outstanding at address 0. The 0x81 answer from address 0 then sets
// LoggedIn and notifies once, and its result line is the command name followed by the result text.
TEST(Login, acknowledgementsFromAddressZeroChangeTheLoginState) {
    RecordingSession r;
    r.session.portOpened();
    r.session.toggleLogin();
    r.receive(MakeResponse(0, 0x81, 0));
    EXPECT_TRUE(r.session.state.LoggedIn);
    EXPECT_EQ(r.logins, std::vector<bool>{true});
    ASSERT_EQ(r.results.size(), 1u);
    EXPECT_EQ(r.results[0].name + r.results[0].text, "注册成功！");

    // The logout round trip flips the state back, adds a false notification and leaves
    // LastCommandCode cleared by dispatch.
    r.session.toggleLogin();
    r.receive(MakeResponse(0, 0x82, 0));
    EXPECT_FALSE(r.session.state.LoggedIn);
    EXPECT_EQ(r.logins, (std::vector<bool>{true, false}));
    EXPECT_EQ(r.session.state.LastCommandCode, 0);
}

// With nothing outstanding the validator forgives the foreign address, so the acknowledgement is
// reported as a success, yet only address 0 may change the login state or reach a handler.
TEST(Login, anAcknowledgementFromAnotherAddressIsReportedButDoesNotLogIn) {
    RecordingSession r;
    r.receive(MakeResponse(5, 0x81, 0));  // nothing outstanding: passes validation
    ASSERT_EQ(r.results.size(), 1u);
    EXPECT_TRUE(r.results[0].success);
    EXPECT_FALSE(r.session.state.LoggedIn);
    EXPECT_TRUE(r.logins.empty());
    EXPECT_TRUE(r.dispatched.empty());
}

// Closing while logged out changes nothing observable. Closing while logged in logs out locally
// without sending a logout frame and notifies false once.
TEST(Login, closingThePortLogsOutAndTellsOnlyWhenTheStateChanged) {
    RecordingSession r;
    r.session.portOpened();
    r.session.portClosed();
    EXPECT_FALSE(r.session.state.PortOpen);
    EXPECT_TRUE(r.logins.empty());

    r.session.portOpened();
    r.session.state.LoggedIn = true;
    r.session.portClosed();
    EXPECT_FALSE(r.session.state.LoggedIn);
    EXPECT_FALSE(r.session.state.PortOpen);
    EXPECT_TRUE(r.writes.empty());
    EXPECT_EQ(r.logins, std::vector<bool>{false});
}

// A code with bit 7 clear is routed as its response, so 0x03 reaches the 0x83 handler and 0x7F
// reaches 0xFF. Telemetry and module messages are taken only from address 0, parameters from any
// address. During the call the handler sees the received code byte as LastCommandCode, except for
// a module message, which shows 0x14.
TEST(DispatchResponse, routesByEffectiveCodeAndAddress) {
    struct Case {
        const char* what;
        std::uint8_t address;
        std::uint8_t code;
        int routedTo;  // effective code of the handler called, -1 for none
        std::uint8_t lastCodeDuring;
    };
    const Case cases[] = {
        {"telemetry from address 0", 0, 0x83, 0x83, 0x83},
        {"telemetry from address 3 changes nothing", 3, 0x83, -1, 0},
        {"request code treated as its response", 0, 0x03, 0x83, 0x03},
        {"parameters from address 0", 0, 0x95, 0x95, 0x95},
        {"parameters from any address", 7, 0x95, 0x95, 0x95},
        {"parameters by request code from any address", 63, 0x15, 0x95, 0x15},
        {"module message", 0, 0x94, 0x94, 0x14},
        {"module message from another address", 2, 0x94, -1, 0},
        {"records", 0, 0xAD, 0xAD, 0xAD},
        {"acknowledgement only", 0, 0x8A, 0x8A, 0x8A},
        {"code without bit 7 past the table", 0, 0x7F, 0xFF, 0x7F},
    };
    for (const Case& c : cases) {
        RecordingSession r;
        // Starting at 0x42 makes the clearing visible: every case, routed or not, must leave
        // LastCommandCode at 0.
        r.session.state.LastCommandCode = 0x42;
        Dispatch(r, MakeResponse(c.address, c.code, 4));
        EXPECT_EQ(r.session.state.LastCommandCode, 0) << c.what;
        // The static Dispatches predicate must agree with what DispatchResponse actually did.
        EXPECT_EQ(ProtocolSession::Dispatches(c.address, c.code), c.routedTo >= 0) << c.what;
        if (c.routedTo < 0) {
            EXPECT_TRUE(r.dispatched.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(r.dispatched.size(), 1u) << c.what;
        EXPECT_EQ(r.dispatched[0].effectiveCode, c.routedTo) << c.what;
        EXPECT_EQ(r.dispatched[0].address, c.address) << c.what;
        EXPECT_EQ(r.dispatched[0].lastCommandCode, c.lastCodeDuring) << c.what;
        // Four bytes after the status byte give a length field of 9 and a 13-byte frame.
        EXPECT_EQ(r.dispatched[0].size, 13u) << c.what;
    }
}

// Both the response and the echoed request form of login and logout act, but only from address 0;
// from address 5 the state and the notifications stay untouched.
TEST(DispatchResponse, loginAcknowledgementsActOnlyFromAddressZero) {
    struct Case {
        std::uint8_t address;
        std::uint8_t code;
        bool before;
        bool after;
        std::vector<bool> told;
    };
    const Case cases[] = {
        {0, 0x81, false, true, {true}},  {0, 0x01, false, true, {true}},
        {0, 0x82, true, false, {false}}, {0, 0x02, true, false, {false}},
        {5, 0x81, false, false, {}},     {5, 0x82, true, true, {}},
    };
    for (const Case& c : cases) {
        RecordingSession r;
        r.session.state.LoggedIn = c.before;
        Dispatch(r, MakeResponse(c.address, c.code, 0));
        EXPECT_EQ(r.session.state.LoggedIn, c.after) << int(c.address) << int(c.code);
        EXPECT_EQ(r.logins, c.told) << int(c.address) << int(c.code);
        // A handler registered for the acknowledgement runs after the session's own step.
        EXPECT_EQ(r.dispatched.size(), c.address == 0 ? 1u : 0u);
    }
}

// The handler's exception leaves DispatchResponse, yet LastCommandCode must already be 0, so the
// clearing also has to happen while the stack unwinds.
TEST(DispatchResponse, lastCommandCodeIsZeroEvenWhenAHandlerThrows) {
    ProtocolSession session;
    session.registerHandler(0x86, [](const Frame&) { throw std::runtime_error("decoder"); });
    const Bytes version = MakeResponse(0, 0x86, 80);
    std::copy(version.begin(), version.end(), session.state.RxFrame.begin());
    session.state.LastCommandCode = 0x06;
    EXPECT_THROW(session.DispatchResponse(), std::runtime_error);
    EXPECT_EQ(session.state.LastCommandCode, 0);
}

// Handlers are keyed by code, and a second registration replaces the first instead of adding to
// it.
TEST(DispatchResponse, registeringAgainReplacesTheHandler) {
    ProtocolSession session;
    int first = 0, second = 0;
    session.registerHandler(0x83, [&](const Frame&) { ++first; });
    session.registerHandler(0x83, [&](const Frame&) { ++second; });
    const Bytes telemetry = MakeResponse(0, 0x83, 96);
    std::copy(telemetry.begin(), telemetry.end(), session.state.RxFrame.begin());
    session.DispatchResponse();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

// The name comes from the received code in RxFrame[4], not from the first argument, which is 0x03
// in every case. The sampling flags only rename 0x83: 0x83 with the current flag and result 6
// gives the sampling-current name, the checksum-error text and success false. An unnamed code such
// as 0x8F yields the result text alone, and unlisted results get the default text.
TEST(ShowCommandResult, namesTheReceivedCodeAndChoosesSamplingNamesByTheFlags) {
    struct Case {
        std::uint8_t code;
        bool voltage;
        bool current;
        std::uint8_t result;
        std::string line;
        bool success;
    };
    const Case cases[] = {
        {0x83, false, false, 0, "查询SBS数据成功！", true},
        {0x83, true, false, 0, "采样电压成功！", true},
        {0x83, false, true, 6, "采样电流失败！校验和错误", false},
        {0x80, false, false, 0, "自动上发数据[]成功！", true},
        {0x87, false, false, 2, "查询KB失败！命令长度错误", false},
        {0x9A, false, false, 0, "成功擦除flash所有历史告警记录成功！", true},
        {0x8F, false, false, 0, "成功！", true},
        {0x85, false, false, 42, "查询IO状态失败！default错误", false},
        {0x86, false, false, 255, "查询版本失败！其他未定义错误", false},
    };
    for (const Case& c : cases) {
        RecordingSession r;
        r.session.state.VoltageSampleRequested = c.voltage;
        r.session.state.CurrentSampleRequested = c.current;
        r.session.state.RxFrame[4] = c.code;
        r.session.ShowCommandResult(0x03, c.result);
        ASSERT_EQ(r.results.size(), 1u) << c.line;
        EXPECT_EQ(r.results[0].name + r.results[0].text, c.line);
        EXPECT_EQ(r.results[0].success, c.success) << c.line;
        EXPECT_EQ(r.results[0].responseCode, c.code) << c.line;
        EXPECT_EQ(r.results[0].resultCode, c.result) << c.line;
    }
}

// A first argument of 0x14, the LastCommandCode seen while a module message is dispatched,
// silences the result line whatever the result code.
TEST(ShowCommandResult, writesNothingWhileAModuleMessageIsDispatched) {
    RecordingSession r;
    r.session.state.RxFrame[4] = 0x83;
    r.session.ShowCommandResult(0x14, 0);
    r.session.ShowCommandResult(0x14, 6);
    EXPECT_TRUE(r.results.empty());
}

// The handler passes on the LastCommandCode it sees while 0x94 is dispatched, so the module
// message adds no result line.
TEST(ShowCommandResult, aResultLineRaisedInsideDispatchIsSuppressedForModuleMessages) {
    // A handler that reports while a 0x94 is dispatched sees LastCommandCode 0x14.
    RecordingSession r;
    r.session.registerHandler(0x94, [&r](const Frame&) {
        r.session.ShowCommandResult(r.session.state.LastCommandCode, 0);
    });
    r.receive(MakeResponse(0, 0x94, 10, 0, 'x'));
    EXPECT_TRUE(r.results.empty());
}

// A two-field answer layout behind the status byte: a u16 and a u8.
struct Pair {
    std::uint16_t first = 0;
    std::uint8_t second = 0;
};
// Each row gives the field's name, its offset counted from the byte after the status byte, its
// wire type and the member it fills; offsets 0 and 2 make the layout three bytes long.
constexpr Field<Pair> kPairRows[] = {
    {"first", 0, FieldType::U16, Member<&Pair::first>()},
    {"second", 2, FieldType::U8, Member<&Pair::second>()},
};
// Applies the row table to a frame, giving the decoder that the binding needs.
Decoded<Pair> DecodePair(const Frame& frame) {
    return DecodeAnswerFields<Pair>(kPairRows, frame);
}
// Binds response code 0xA5 to DecodePair, so that onAnswer can register a handler that receives a
// Pair instead of a frame.
constexpr AnswerBinding<Pair> kPairAnswer{0xA5, DecodePair};

// The binding's value reaches the handler, read behind the status byte; a frame that ends
// inside the layout (its checksum byte counts as inside the frame) reaches no handler.
TEST(OnAnswer, handsOverTheDecodedValueAndDropsAFrameShorterThanTheLayout) {
    struct Case {
        const char* name;
        Bytes payload;  // after the status byte
        bool delivered;
    };
    const Case cases[] = {
        {"exact", {0x34, 0x12, 0x56}, true},
        {"longer than the layout", {0x34, 0x12, 0x56, 0xFF}, true},
        {"ends after the first field's low byte", {0x34}, false},
        {"status byte only", {}, false},
    };
    for (const Case& c : cases) {
        ProtocolSession session;
        std::vector<Pair> got;
        session.onAnswer(kPairAnswer, [&got](const Pair& p) { got.push_back(p); });
        // The leading 0x00 is the status byte, and the layout's offsets start after it.
        Bytes payload{0x00};
        payload.insert(payload.end(), c.payload.begin(), c.payload.end());
        // The buffer leaves room for the eight framing bytes around the payload and is then
        // trimmed to the length BuildFrame returns.
        Bytes frame(payload.size() + 8);
        frame.resize(BuildFrame(frame, 0, 0xA5, payload));
        std::copy(frame.begin(), frame.end(), session.state.RxFrame.begin());
        session.state.RxFrameSize = frame.size();
        session.DispatchResponse();
        ASSERT_EQ(got.size(), c.delivered ? 1u : 0u) << c.name;
        if (!c.delivered) continue;
        // The u16 is read little-endian: bytes 0x34 then 0x12 give 0x1234.
        EXPECT_EQ(got[0].first, 0x1234) << c.name;
        EXPECT_EQ(got[0].second, 0x56) << c.name;
    }
}

}  // namespace
}  // namespace qor::protocol
