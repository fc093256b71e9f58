/*
 * Checks ResponseValidator, which takes a raw received frame and returns 0 to accept it or the
 * result code of the first test that fails. A frame under eight bytes fails first, and a nonzero
 * status byte comes next; address, length, board-type, login, response-code, accepted-length,
 * marker and checksum checks follow. The outcome depends on LoggedIn, LastCommandCode and
 * SelectedAddress, which Validate sets before each call; with LastCommandCode 0 (nothing
 * outstanding) only the size and status checks still apply. As a side effect the validator records
 * in KbFormatLong and HistoryLongForm whether calibration and history answers use their long or
 * short layout.
 */
#include <gtest/gtest.h>

#include <memory>

#include "protocol/session.h"
#include "protocol_fixture.h"

namespace qor::protocol {
namespace {

using testing::Bytes;
using testing::MakeResponse;

// A response with length field L (L >= 5: status byte plus L - 5 further bytes).
Bytes Resp(std::uint8_t address, std::uint8_t code, std::uint16_t length, std::uint8_t status = 0) {
    return MakeResponse(address, code, length - 5u, status);
}

// Changes one byte; the checksum is recomputed unless the test is about the checksum.
Bytes With(Bytes frame, std::size_t offset, std::uint8_t value, bool reseal = true) {
    frame[offset] = value;
    if (reseal) testing::Reseal(frame);
    return frame;
}

// The defaults describe a logged-in session waiting on request 0x03 from address 0.
struct Setting {
    bool loggedIn = true;
    std::uint8_t lastCode = 0x03;
    std::uint8_t selected = 0;
};

struct ValidatorCase {
    const char* what;
    Bytes frame;
    Setting setting;
    std::uint8_t expected;
};

// All three fields are rewritten on every call because most tests reuse one session across cases;
// the layout flags are not reset and carry over.
std::uint8_t Validate(const Bytes& frame, const Setting& setting, ProtocolSession& session) {
    session.state.LoggedIn = setting.loggedIn;
    session.state.LastCommandCode = setting.lastCode;
    session.state.SelectedAddress = setting.selected;
    return session.ResponseValidator(frame.data(), frame.size());
}

// kNothingOutstanding has LastCommandCode 0, which relaxes the validator; kLoggedOut keeps a
// request outstanding so that the login test is reached.
constexpr Setting kOutstanding{true, 0x03, 0};
constexpr Setting kNothingOutstanding{true, 0x00, 0};
constexpr Setting kLoggedOut{false, 0x03, 0};

TEST(ResponseValidator, testsInOrderAndGivesTheFirstFailure) {
    const Bytes telemetry = Resp(0, 0x83, 101);
    // The host's own eight-byte command read back: its last byte 0x07 sits where a response
    // carries its status, so it is returned as status 7 before anything else is tested.
    const Bytes echo{0x00, 0x00, 0x04, 0x01, 0x03, 0x55, 0xAA, 0x07};
    // With status 0, eight bytes are one short of the smallest response (length 5, nine bytes), so
    // the frame fails with 1.
    const Bytes eightZero{0x00, 0x00, 0x04, 0x01, 0x83, 0x55, 0xAA, 0x00};
    // Address errors (9) count only while a request is outstanding and are judged against
    // SelectedAddress. The login test (8) comes before the response-code test (4) and spares
    // telemetry, parameters, the login and logout acknowledgements and module messages.
    const ValidatorCase cases[] = {
        {"well-formed telemetry", telemetry, kOutstanding, 0},
        {"status byte is the result", Resp(0, 0x83, 101, 0x07), kOutstanding, 7},
        {"status 255 is the result", Resp(0, 0x95, 145, 0xFF), kOutstanding, 255},
        {"status wins over a wrong address", Resp(5, 0x83, 101, 0x07), kOutstanding, 7},
        {"status wins with nothing outstanding", Resp(5, 0x83, 101, 0x02), kNothingOutstanding, 2},
        {"wrong address while a request is outstanding", Resp(5, 0x83, 101), kOutstanding, 9},
        {"right address when another is selected", Resp(5, 0x83, 101), {true, 0x03, 5}, 0},
        {"own request echoed: checksum read as status", echo, kOutstanding, 7},
        {"eight bytes with a zero last byte", eightZero, kOutstanding, 1},
        {"length field not matching the size", With(telemetry, 2, 100), kOutstanding, 1},
        {"board type", With(telemetry, 3, 0x02), kOutstanding, 3},
        {"not logged in: version", Resp(0, 0x86, 85), kLoggedOut, 8},
        {"not logged in: calibration values", Resp(0, 0x87, 71), kLoggedOut, 8},
        {"not logged in: telemetry passes", telemetry, kLoggedOut, 0},
        {"not logged in: parameters pass", Resp(0, 0x95, 145), kLoggedOut, 0},
        {"not logged in: login ack passes", Resp(0, 0x81, 5), kLoggedOut, 0},
        {"not logged in: logout ack passes", Resp(0, 0x82, 5), kLoggedOut, 0},
        {"not logged in: module message passes", Resp(0, 0x94, 20), kLoggedOut, 0},
        {"not logged in wins over an unknown code", Resp(0, 0x85, 5), kLoggedOut, 8},
        {"refused code 0x85", Resp(0, 0x85, 5), kOutstanding, 4},
        {"refused code 0x96", Resp(0, 0x96, 5), kOutstanding, 4},
        {"refused code 0xB4", Resp(0, 0xB4, 5), kOutstanding, 4},
        {"request code without bit 7", Resp(0, 0x03, 101), kOutstanding, 4},
        {"code 0x80", Resp(0, 0x80, 5), kOutstanding, 4},
        {"code past the table", Resp(0, 0xB6, 5), kOutstanding, 4},
        {"code 0xFF", Resp(0, 0xFF, 5), kOutstanding, 4},
        {"length not accepted for telemetry", Resp(0, 0x83, 100), kOutstanding, 2},
        {"long version", Resp(0, 0x86, 85), kOutstanding, 0},
        {"short version", Resp(0, 0x86, 15), kOutstanding, 0},
        {"version of another length", Resp(0, 0x86, 50), kOutstanding, 2},
        {"broken marker", With(telemetry, 6, 0xAB), kOutstanding, 5},
        {"broken checksum", With(telemetry, 104, 0x00, false), kOutstanding, 6},
        {"payload changed after sealing", With(telemetry, 50, 0x99, false), kOutstanding, 6},
    };
    // One session can serve every case because Validate rewrites the login, last-code and address
    // fields each time.
    ProtocolSession session;
    for (const ValidatorCase& c : cases) {
        EXPECT_EQ(Validate(c.frame, c.setting, session), c.expected) << c.what;
    }
}

// With nothing outstanding, the validator stops after the status byte: a foreign address, a bad
// board type, marker or checksum, a refused code and a length field that disagrees with the size
// all pass, logged in or not.
TEST(ResponseValidator, nothingOutstandingForgivesAddressAndLengthAndSkipsTheRest) {
    Bytes otherAddress = Resp(7, 0x86, 85);
    otherAddress[3] = 0x09;              // board type
    otherAddress[6] = 0x00;              // marker
    otherAddress[88] ^= 1;               // checksum
    Bytes badLength = Resp(0, 0x85, 5);  // refused code ...
    badLength[2] = 0x09;                 // ... behind a length that does not match the size
    const Bytes eightZero{0x00, 0x00, 0x04, 0x01, 0x83, 0x55, 0xAA, 0x00};
    const ValidatorCase cases[] = {
        {"any address passes", otherAddress, kNothingOutstanding, 0},
        {"before login too", otherAddress, {false, 0, 0}, 0},
        {"any length passes", badLength, kNothingOutstanding, 0},
        {"eight bytes pass", eightZero, kNothingOutstanding, 0},
    };
    ProtocolSession session;
    for (const ValidatorCase& c : cases) {
        EXPECT_EQ(Validate(c.frame, c.setting, session), c.expected) << c.what;
    }
}

// Sizes 0 to 7 must all give 1, with or without an outstanding request, and the status byte at
// offset 7 must not be read because it lies past the buffer.
TEST(ResponseValidator, framesShorterThanEightBytesAreRefusedWithoutReadingAStatusByte) {
    ProtocolSession session;
    for (std::uint8_t lastCode : {0x00, 0x03}) {
        session.state.LastCommandCode = lastCode;
        for (std::size_t size = 0; size < 8; ++size) {
            // An exact-size heap block: a read of byte 7 shows up under the sanitizers.
            auto frame = std::make_unique<std::uint8_t[]>(size + (size == 0));
            // Zeroed bytes, so that no stray status or length value can cause a different result.
            for (std::size_t i = 0; i < size; ++i) frame[i] = 0;
            EXPECT_EQ(session.ResponseValidator(frame.get(), size), 1)
                << "size " << size << " last code " << int(lastCode);
        }
    }
}

// The write acknowledgements accept only length 5, while the erase answers accept any length from
// 5 upward; a failed erase still reports its status byte.
TEST(ResponseValidator, eraseAndWriteAcknowledgementsAreAccepted) {
    const ValidatorCase cases[] = {
        {"delay write ack", Resp(0, 0xA6, 5), kOutstanding, 0},
        {"capacity write ack", Resp(0, 0xB2, 5), kOutstanding, 0},
        {"delay write ack too long", Resp(0, 0xA6, 6), kOutstanding, 2},
        {"alarm erase, status only", Resp(0, 0x9A, 5), kOutstanding, 0},
        {"alarm erase, longer", Resp(0, 0x9A, 200), kOutstanding, 0},
        {"record erase, status only", Resp(0, 0xA2, 5), kOutstanding, 0},
        {"record erase, longer", Resp(0, 0xA2, 1000), kOutstanding, 0},
        {"erase failure keeps its status", Resp(0, 0x9A, 5, 0x07), kOutstanding, 7},
    };
    ProtocolSession session;
    for (const ValidatorCase& c : cases) {
        EXPECT_EQ(Validate(c.frame, c.setting, session), c.expected) << c.what;
    }
}

// Module messages 0x94 and 0x98 accept any length field, from 5 (a nine-byte frame) up to 4996;
// 0x94 is tried logged out because the login test spares it.
TEST(ResponseValidator, moduleMessagesOfAnySizeFromNineBytesPass) {
    ProtocolSession session;
    for (std::uint16_t length : {5, 6, 40, 433, 4996}) {
        for (std::uint8_t code : {0x94, 0x98}) {
            const Setting setting{code == 0x94 ? false : true, 0x03, 0};
            EXPECT_EQ(Validate(Resp(0, code, length), setting, session), 0)
                << std::hex << int(code) << std::dec << " L " << length;
        }
    }
}

// The values of KbFormatLong and HistoryLongForm before and after one validation.
struct FlagCase {
    const char* what;
    Bytes frame;
    Setting setting;
    std::uint8_t expectedResult;
    std::uint32_t kbBefore, kbAfter, historyBefore, historyAfter;
};

// For 0x87, length 71 sets KbFormatLong to 1 and 63 sets it to 0; for 0x99 or 0xAD, length 433
// sets HistoryLongForm to 1 and 413 sets it to 0. The flags change once the accepted-length test
// passes, even if the marker or checksum then fails. They stay put after an earlier failure, an
// unaccepted length, a forgiven address, or for other codes.
TEST(ResponseValidator, layoutFlagsFollowOnlyTheirExactLengthsOnceTheEarlierTestsPass) {
    const FlagCase cases[] = {
        {"calibration long", Resp(0, 0x87, 71), kOutstanding, 0, 0, 1, 1, 1},
        {"calibration short", Resp(0, 0x87, 63), kOutstanding, 0, 1, 0, 1, 1},
        {"calibration other length", Resp(0, 0x87, 70), kOutstanding, 2, 1, 1, 1, 1},
        {"calibration other length keeps 0", Resp(0, 0x87, 70), kOutstanding, 2, 0, 0, 1, 1},
        {"history long", Resp(0, 0x99, 433), kOutstanding, 0, 1, 1, 0, 1},
        {"history short", Resp(0, 0x99, 413), kOutstanding, 0, 1, 1, 1, 0},
        {"recent history long", Resp(0, 0xAD, 433), kOutstanding, 0, 1, 1, 0, 1},
        {"recent history short", Resp(0, 0xAD, 413), kOutstanding, 0, 1, 1, 1, 0},
        {"history other length", Resp(0, 0x99, 420), kOutstanding, 2, 1, 1, 0, 0},
        {"short calibration with a bad checksum still sets the flag",
         With(Resp(0, 0x87, 63), 66, 0x00, false), kOutstanding, 6, 1, 0, 1, 1},
        {"short calibration with a bad marker still sets the flag",
         With(Resp(0, 0x87, 63), 5, 0x00), kOutstanding, 5, 1, 0, 1, 1},
        {"board type fails first", With(Resp(0, 0x87, 63), 3, 0x02), kOutstanding, 3, 1, 1, 1, 1},
        {"login fails first", Resp(0, 0x87, 63), kLoggedOut, 8, 1, 1, 1, 1},
        {"status fails first", Resp(0, 0x99, 413, 0x07), kOutstanding, 7, 1, 1, 1, 1},
        {"forgiven address skips the flags", Resp(3, 0x87, 63), kNothingOutstanding, 0, 1, 1, 1, 1},
        {"telemetry leaves both", Resp(0, 0x83, 101), kOutstanding, 0, 0, 0, 0, 0},
    };
    for (const FlagCase& c : cases) {
        // A fresh session per case, so each starts from its own flag values.
        ProtocolSession session;
        session.state.KbFormatLong = c.kbBefore;
        session.state.HistoryLongForm = c.historyBefore;
        EXPECT_EQ(Validate(c.frame, c.setting, session), c.expectedResult) << c.what;
        EXPECT_EQ(session.state.KbFormatLong, c.kbAfter) << c.what;
        EXPECT_EQ(session.state.HistoryLongForm, c.historyAfter) << c.what;
    }
}

// Even the login and logout acknowledgements leave LoggedIn and LastCommandCode as they were; in
// the session tests those changes come from DispatchResponse.
TEST(ResponseValidator, leavesLastCommandCodeAndLoginAlone) {
    ProtocolSession session;
    for (const Bytes& frame : {Resp(0, 0x81, 5), Resp(0, 0x82, 5), Resp(4, 0x83, 101)}) {
        session.state.LastCommandCode = 0x01;
        session.state.LoggedIn = false;
        session.ResponseValidator(frame.data(), frame.size());
        EXPECT_EQ(session.state.LastCommandCode, 0x01);
        EXPECT_FALSE(session.state.LoggedIn);
    }
}

}  // namespace
}  // namespace qor::protocol
