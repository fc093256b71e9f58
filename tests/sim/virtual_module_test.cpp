/*
 * Drives a VirtualModule over its pseudo-terminal the way a host would, either through LineClient
 * or through the real protocol session. ModuleOnLine starts the module with the given SimOptions
 * and opens a client on its device path. Its helper ask returns the single answer frame to a
 * request, and silentAfter checks that nothing comes back within 300 ms. SessionOnLine layers a
 * ProtocolSession on top, sending through the client and feeding it each delivered burst. The
 * tests cover addressing, malformed input, answer lengths from the host's command table, fixed
 * telemetry, write-then-read, switches, line lifetime, dropping of unread output and baud-rate
 * pacing.
 */
#include "sim/virtual_module.h"

#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <numeric>
#include <thread>

#include "bms/device_blocks.h"
#include "bms/kb_block.h"
#include "bms/parameter_block.h"
#include "line_client.h"
#include "protocol/codes.h"
#include "protocol/session.h"
#include "protocol/tables.h"
#include "sim/telemetry_model.h"
#include "support/test_dirs.h"
#include "telemetry/module_telemetry.h"

namespace qor::sim::test {
namespace {

class ModuleOnLine : public ::testing::Test {
  protected:
    // start must succeed before the client opens devicePath, which is empty once the module stops;
    // the fixture owns both objects, so they are destroyed with it.
    void startModule(SimOptions options = FastOptions()) {
        module = std::make_unique<VirtualModule>(std::move(options));
        std::string error;
        ASSERT_TRUE(module->start(&error)) << error;
        client = std::make_unique<LineClient>(module->devicePath());
        ASSERT_TRUE(client->isOpen()) << module->devicePath();
    }

    // The one frame of the answer to a fixed command.
    SeenFrame ask(std::uint8_t address, std::uint8_t code, const Bytes& payload = {}) {
        // Returns an empty SeenFrame when nothing arrived, so the caller's checks fail on its
        // fields instead of reading from an empty vector.
        client->sendRequest(address, code, payload);
        const auto frames = FramesIn(client->readBurst().bytes);
        EXPECT_EQ(frames.size(), 1u) << "code " << int(code);
        return frames.empty() ? SeenFrame{} : frames.front();
    }

    bool silentAfter(std::uint8_t address, std::uint8_t code, const Bytes& payload = {}) {
        // True only when no byte at all arrives within 300 ms of the request.
        client->sendRequest(address, code, payload);
        return client->readBurst(milliseconds(300)).bytes.empty();
    }

    std::unique_ptr<VirtualModule> module;
    std::unique_ptr<LineClient> client;
};

TEST_F(ModuleOnLine, deviceIsAPseudoTerminalSlave) {
    startModule();
    EXPECT_TRUE(module->devicePath().starts_with("/dev/pts/"));
    EXPECT_TRUE(module->running());
    module->stop();
    EXPECT_FALSE(module->running());
    EXPECT_TRUE(module->devicePath().empty());
}

class LoginAtAddress : public ModuleOnLine, public ::testing::WithParamInterface<std::uint8_t> {};

// Login 0x01 and logout 0x02 sent to address 0 must be answered from address 0 at module addresses
// 0, 5 and 63. Each answer has code 0x81 or 0x82, L 5, status 0 and a good checksum, and loggedIn
// must follow each command.
TEST_P(LoginAtAddress, loginAndLogoutToAddressZeroAreAnsweredFromAddressZero) {
    SimOptions o = FastOptions();
    o.address = GetParam();
    startModule(o);
    for (auto [code, loggedIn] : {std::pair{0x01, true}, std::pair{0x02, false}}) {
        const SeenFrame ack = ask(0, static_cast<std::uint8_t>(code));
        EXPECT_EQ(ack.address, 0);
        EXPECT_EQ(ack.code, code | 0x80);
        EXPECT_EQ(ack.length, 5);
        EXPECT_EQ(ack.status, 0);
        EXPECT_TRUE(ack.checksumOk);
        EXPECT_EQ(module->stateSnapshot().loggedIn, loggedIn);
    }
}

INSTANTIATE_TEST_SUITE_P(Addresses, LoginAtAddress, ::testing::Values(0, 5, 63));

// Module 5 must ignore telemetry sent to 0 and to 6, and even a login sent to 7, counting three
// ignored requests, yet still answer its own address.
TEST_F(ModuleOnLine, requestsToAnotherAddressGetNoAnswer) {
    SimOptions o = FastOptions();
    o.address = 5;
    startModule(o);
    EXPECT_TRUE(silentAfter(0, 0x03)) << "telemetry to address 0 is not for module 5";
    EXPECT_TRUE(silentAfter(6, 0x03));
    EXPECT_TRUE(silentAfter(7, 0x01)) << "a login to a third address";
    EXPECT_EQ(module->counters().requestsIgnored, 3u);
    const SeenFrame t = ask(5, 0x03);
    EXPECT_EQ(t.address, 5);
    EXPECT_EQ(t.code, 0x83);
}

struct Malformed {
    const char* name;
    Bytes bytes;
};

// The last byte is set to the sum of bytes 2 to 6 plus one, so it is off by one from that sum.
Bytes WithBadChecksum(std::uint8_t code) {
    Bytes f{0x00, 0x00, 0x04, 0x01, code, 0x55, 0xAA, 0x00};
    f[7] = static_cast<std::uint8_t>(0x04 + 0x01 + code + 0x55 + 0xAA + 1);
    return f;
}

Bytes Built(std::uint8_t code, const Bytes& payload) {
    // Room for the payload plus 8 framing bytes; the vector is cut to the length BuildFrame
    // reports.
    Bytes f(payload.size() + 8);
    f.resize(protocol::BuildFrame(f, 0, code, payload));
    return f;
}

TEST_F(ModuleOnLine, malformedRequestsGetNoAnswerAndTheModuleStaysInStep) {
    startModule();
    // Each case is wrong in exactly one way: a bad checksum, a payload of the wrong size for its
    // code, an unknown code, or a response code sent as a request.
    const Malformed cases[] = {
        {"wrong checksum", WithBadChecksum(0x03)},
        {"telemetry with a payload byte", Built(0x03, {0x00})},
        {"recent history without its count", Built(0x2D, {})},
        {"clock set one byte short", Built(0x20, Bytes(7, 1))},
        {"code the module does not know", Built(0x05, {})},
        {"response code sent as a request", Built(0x83, {})},
    };
    for (const Malformed& m : cases) {
        client->send(m.bytes);
        EXPECT_TRUE(client->readBurst(milliseconds(300)).bytes.empty()) << m.name;
    }
    // Every bad frame must be counted as rejected, and the next valid telemetry request must still
    // get 0x83, showing the module stays in step after garbage.
    EXPECT_EQ(module->counters().requestsRejected, std::size(cases));
    EXPECT_EQ(ask(0, 0x03).code, 0x83);
}

struct LengthCase {
    std::uint8_t code;
    std::size_t payload;    // request payload bytes
    std::uint16_t length;   // L of the (first) answer frame
    bool longForms = true;  // kbLong, versionLong and historyLong
};

void PrintTo(const LengthCase& c, std::ostream* os) {
    *os << "code " << int(c.code) << " L " << c.length;
}

// Whether the host takes an answer of this L for this response code.
bool HostAccepts(std::uint8_t response, std::uint16_t length) {
    // Refused takes no length, AtLeast takes any L from accepted[0] up, and OneOf takes only the
    // first count entries; e.g. AtLeast with accepted[0] 5 takes 5 and 200 but not 4.
    const protocol::ResponseLengths host = protocol::LookupResponseLengths(response);
    switch (host.rule) {
        case protocol::LengthRule::Refused:
            return false;
        case protocol::LengthRule::AtLeast:
            return length >= host.accepted[0];
        case protocol::LengthRule::OneOf:
            break;
    }
    return std::find(host.accepted.begin(), host.accepted.begin() + host.count, length) !=
           host.accepted.begin() + host.count;
}

// Every request of the host's command table, each request form, each answer form, with the
// L the host expects: the long form's first, the short form's second, the status byte alone
// where the host takes any length (the erasures).
std::vector<LengthCase> CommandTableCases() {
    std::vector<LengthCase> cases;
    // For AtLeast responses any length from the minimum up is valid, so only the status-only
    // answer is expected.
    const auto add = [&cases](std::uint8_t request, std::size_t payload) {
        const protocol::ResponseLengths host =
            protocol::LookupResponseLengths(protocol::code::Response(request));
        if (host.rule == protocol::LengthRule::AtLeast) {
            cases.push_back({request, payload, protocol::length::kStatusOnly});
            return;
        }
        cases.push_back({request, payload, host.accepted[0]});
        // A second accepted length belongs to the short form, so that case runs with the long
        // options turned off.
        if (host.count == 2) cases.push_back({request, payload, host.accepted[1], false});
    };
    for (const protocol::CommandInfo& row : protocol::CommandTable()) {
        // The calibration write is tested with both block sizes, long and short.
        if (row.request == protocol::code::kWriteKb) {
            add(row.request, bms::kKbBlockLongSize);
            add(row.request, bms::kKbBlockShortSize);
        } else {
            // requestLength is 4 more than the payload, e.g. a requestLength of 12 means 8 payload
            // bytes.
            add(row.request, row.requestLength - 4u);
        }
    }
    // The module also takes the parameter write, which the host's table does not list yet.
    add(protocol::code::kWriteParameters, bms::kParameterBlockSize);
    return cases;
}

class AnswerLengths : public ModuleOnLine, public ::testing::WithParamInterface<LengthCase> {};

// Each case starts a fresh module with long or short answer forms and sends a zero-filled payload
// of the given size. It waits up to a second for exactly one frame whose L is the expected one and
// is also accepted by the host.
TEST_P(AnswerLengths, everyCommandIsAnsweredWithItsCodeAndLength) {
    const LengthCase& c = GetParam();
    SimOptions o = FastOptions();
    o.kbLong = o.versionLong = o.historyLong = c.longForms;
    startModule(o);
    client->sendRequest(0, c.code, Bytes(c.payload, 0));
    const auto frames = FramesIn(client->readBurst(milliseconds(1000), milliseconds(60)).bytes);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].code, c.code | 0x80);
    EXPECT_EQ(frames[0].length, c.length);
    EXPECT_TRUE(HostAccepts(frames[0].code, frames[0].length));
    EXPECT_EQ(frames[0].status, 0);
    EXPECT_TRUE(frames[0].checksumOk);
}

INSTANTIATE_TEST_SUITE_P(
    CommandTable, AnswerLengths, ::testing::ValuesIn(CommandTableCases()), [](const auto& tpi) {
        // Names are built from the hex code and L; the _shortBlock suffix keeps the two
        // calibration-write cases, which can share code and L, from getting the same name.
        char name[32];
        std::snprintf(name, sizeof name, "code%02X_L%u", tpi.param.code, tpi.param.length);
        return std::string(name) +
               (tpi.param.payload == bms::kKbBlockShortSize ? "_shortBlock" : "");
    });

TEST_F(ModuleOnLine, requestTrickledByteByByteIsAnswered) {
    startModule();
    const Bytes f = Built(0x01, {});
    // Each byte of a login is sent alone, 20 ms apart, so the module must build one frame across
    // many reads.
    for (std::uint8_t b : f) {
        client->send({b});
        std::this_thread::sleep_for(milliseconds(20));
    }
    const auto frames = FramesIn(client->readBurst().bytes);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].code, 0x81);
}

// The host side as the tool runs it: the real session scanning what the line delivers.
class SessionOnLine : public ModuleOnLine {
  protected:
    void connect() {
        // The writer is installed before toggleLogin, which sends the login through it.
        session.setWriter([this](std::span<const std::uint8_t> bytes) {
            client->send(Bytes(bytes.begin(), bytes.end()));
        });
        // Only telemetry responses (0x83) are decoded and collected.
        session.registerHandler(0x83, [this](const protocol::Frame& f) {
            received.push_back(telemetry::DecodeModuleTelemetry(f));
        });
        session.portOpened();
        session.toggleLogin();
        // One burst must carry the login answer for LoggedIn to be set.
        deliver();
        ASSERT_TRUE(session.state.LoggedIn);
    }

    void deliver(milliseconds wait = milliseconds(1000)) {
        const Burst b = client->readBurst(wait);
        // Everything one burst brought is handed to the session in a single call.
        session.ReceiveData(b.bytes.data(), b.bytes.size());
    }

    telemetry::ModuleTelemetry query() {
        const std::size_t before = received.size();
        // Expects exactly one decoded telemetry frame per query, and returns a default value when
        // none came.
        EXPECT_TRUE(session.SendCommand(0x03));
        deliver();
        EXPECT_EQ(received.size(), before + 1) << "one telemetry frame decoded";
        return received.empty() ? telemetry::ModuleTelemetry{} : received.back();
    }

    protocol::ProtocolSession session;
    std::vector<telemetry::ModuleTelemetry> received;
};

TEST_F(SessionOnLine, telemetryDecodesIntoAPlausiblePackThatMovesOverTime) {
    SimOptions o = FastOptions();
    o.timeScale = 3600;  // an hour of pack life per second
    startModule(o);
    connect();
    const telemetry::ModuleTelemetry first = query();
    EXPECT_EQ(first.BATT, std::accumulate(first.V.begin(), first.V.end(), 0));
    EXPECT_LE(std::abs(first.PACK - first.BATT), 300);
    for (std::uint16_t v : first.V) {
        EXPECT_GE(v, 3150);
        EXPECT_LE(v, 3420);
    }
    EXPECT_LE(first.SOC, 100);
    // A freshly started module reports a SOCHealth of 98.
    EXPECT_EQ(first.SOCHealth, 98u);

    // 500 ms at scale 3600 is 1800 simulated seconds, enough to change the SOC and the cell
    // voltages.
    std::this_thread::sleep_for(milliseconds(500));
    const telemetry::ModuleTelemetry later = query();
    EXPECT_NE(later.SOC, first.SOC) << "half an hour of charge or discharge moves the SOC";
    EXPECT_NE(later.V, first.V);
}

TEST_F(SessionOnLine, fixedTelemetryIsAnsweredExactlyUntilReleased) {
    startModule();
    connect();
    telemetry::ModuleTelemetry t;
    // These values break the model's invariants (BATT is not the cell sum, a cell reads 0xFFFF,
    // temperatures are extreme, an alarm bit is at the top), so getting them back exactly shows
    // fixed telemetry is sent as given.
    t.PACK = 52001;
    t.BATT = 52010;
    for (std::size_t k = 0; k < 16; ++k) t.V[k] = static_cast<std::uint16_t>(3200 + k);
    t.V[15] = 0xFFFF;
    t.I = -1500;
    t.T = {-10, 0, 1, 2, 3, 4, 5, 127};
    t.Alarm = 0x80000000u;
    t.Balance = 0x0003;
    t.BattState = 2;
    t.SOC = 42;
    t.SOCHealth = 97;
    t.DiscTimes = 123456;
    t.TotalDiscSOC = 4000000000u;
    module->setFixedTelemetry(t);
    EXPECT_EQ(module->telemetry(), t);
    EXPECT_EQ(query(), t);
    EXPECT_EQ(query(), t);
    // Releasing with nullopt hands the answers back to the model, so the next query must differ.
    module->setFixedTelemetry(std::nullopt);
    EXPECT_NE(query(), t);
}

TEST_F(ModuleOnLine, adcCountsFollowTheTelemetryTheModuleReports) {
    startModule();
    telemetry::ModuleTelemetry t;
    t.PACK = 52000;
    t.V.fill(3300);
    t.I = 15000;
    t.T.fill(30);
    const auto readCounts = [&] {
        // The ADC answer has L 59, that is 4 + a status byte + 54 bytes, room for 27 two-byte
        // counts, decoded from index 8 on.
        const SeenFrame answer = ask(0, 0x04);
        EXPECT_EQ(answer.code, 0x84);
        EXPECT_EQ(answer.length, 59);
        return bms::DecodeAdc(answer.bytes, 8);
    };
    module->setFixedTelemetry(t);
    const auto charging = readCounts();
    ASSERT_TRUE(charging.complete());
    // The counts must equal AdcCountsOf the fixed telemetry, so the module derives them from what
    // it reports.
    EXPECT_EQ(charging.value, TelemetryModel::AdcCountsOf(t));

    t.I = -15000;
    t.V[4] = 3400;
    module->setFixedTelemetry(t);
    const auto discharging = readCounts();
    EXPECT_EQ(discharging.value, TelemetryModel::AdcCountsOf(t));
    EXPECT_NE(discharging.value, charging.value);
}

TEST_F(SessionOnLine, moduleMessageArrivesAsItsOwnFrameAndIsDispatched) {
    SimOptions o = FastOptions();
    o.address = 0;
    startModule(o);
    connect();
    std::string text;
    session.registerHandler(0x94, [&text](const protocol::Frame& f) {
        // A frame is L + 4 bytes long with its checksum at index L + 3, so text is read from index
        // 8, just after the status, up to the checksum or the first zero byte.
        const std::size_t length = f.length();
        for (std::size_t i = 8; i < length + 3 && f.bytes[i] != 0; ++i)
            text.push_back(static_cast<char>(f.bytes[i]));
    });
    const std::string gbk("\xC4\xA3\xBF\xE9\xB9\xCA\xD5\xCF\x00", 9);  // "模块故障"
    module->sendModuleMessage(gbk);
    const Burst b = client->readBurst();
    const auto frames = FramesIn(b.bytes);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].code, 0x94);
    // L is 5 plus the text including its trailing zero; the handler keeps only the 8 bytes before
    // that zero.
    EXPECT_EQ(frames[0].length, 5 + gbk.size());
    session.ReceiveData(b.bytes.data(), b.bytes.size());
    EXPECT_EQ(text, gbk.substr(0, 8));
}

TEST_F(ModuleOnLine, unsolicitedFrameGoesOutAsGiven) {
    startModule();
    // Even with the wrong-address fault active, sendFrame must send the given address, code and
    // payload unchanged, with a valid checksum.
    module->injectFault(Fault::WrongAddress);
    const Bytes payload{0x00, 1, 2, 3, 4};
    module->sendFrame(5, 0x83, payload);
    const auto frames = FramesIn(client->readBurst().bytes);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].address, 5);
    EXPECT_EQ(frames[0].code, 0x83);
    EXPECT_EQ(frames[0].length, 4 + payload.size());
    EXPECT_TRUE(frames[0].checksumOk);
    // The payload spans from index 7 up to, but not including, the checksum byte at the end.
    EXPECT_EQ(Bytes(frames[0].bytes.begin() + 7, frames[0].bytes.end() - 1), payload);
}

struct WriteThenRead {
    const char* name;
    std::uint8_t writeCode;
    Bytes written;
    std::uint8_t readCode;
    std::size_t readOffset;  // where the written bytes reappear in the answer's payload
};

TEST_F(ModuleOnLine, valuesWrittenByTheHostAreReadBack) {
    startModule();
    // A distinct byte pattern in each field makes a misplaced or partial write show up.
    Bytes kb(66);
    for (std::size_t i = 0; i < kb.size(); ++i) kb[i] = static_cast<std::uint8_t>(i * 3);
    Bytes parameters(140);
    for (std::size_t i = 0; i < parameters.size(); ++i)
        parameters[i] = static_cast<std::uint8_t>(255 - i);
    Bytes serial(20, 0);
    const std::string sn = "SN-2024-0815";
    std::copy(sn.begin(), sn.end(), serial.begin());
    // Each case writes with one code and expects a status-only ack (L 5), then reads with another
    // code and finds the bytes at readOffset after the status byte.
    const WriteThenRead cases[] = {
        {"clock", 0x20, {0xDF, 0x07, 3, 1, 9, 14, 5, 30}, 0x29, 0},
        {"serial number", 0x11, serial, 0x10, 0},
        {"over-current delays", 0x26, {1, 0, 2, 0, 3, 0, 0x10, 0x27}, 0x25, 0},
        {"rated capacity", 0x32, {0xA0, 0x86, 0x01, 0x00}, 0x33, 0},
        {"calibration block", 0x08, kb, 0x07, 0},
        {"parameters", 0x09, parameters, 0x15, 0},
        {"run history", 0x0F, Bytes{1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 8, 0, 0, 0}, 0x0E, 0},
    };
    for (const WriteThenRead& c : cases) {
        const SeenFrame ack = ask(0, c.writeCode, c.written);
        EXPECT_EQ(ack.code, c.writeCode | 0x80) << c.name;
        EXPECT_EQ(ack.length, 5) << c.name;
        const SeenFrame read = ask(0, c.readCode);
        // Index 8 is the first payload byte after the status.
        ASSERT_GE(read.bytes.size(), 8 + c.readOffset + c.written.size()) << c.name;
        const Bytes back(
            read.bytes.begin() + 8 + static_cast<std::ptrdiff_t>(c.readOffset),
            read.bytes.begin() + 8 + static_cast<std::ptrdiff_t>(c.readOffset + c.written.size()));
        if (c.writeCode == 0x20) {
            // The clock may tick one second between the two requests.
            EXPECT_EQ(Bytes(back.begin(), back.end() - 1),
                      Bytes(c.written.begin(), c.written.end() - 1));
            EXPECT_LE(back.back() - c.written.back(), 1);
        } else {
            EXPECT_EQ(back, c.written) << c.name;
        }
    }
}

TEST_F(ModuleOnLine, shortCalibrationWriteKeepsTheSmallCurrentSegment) {
    startModule();
    const auto before = module->stateSnapshot().kbBlock;
    // 58 bytes is 8 fewer than the 66-byte long block. Those 8 bytes are the four 16-bit
    // small-current values sk and sb, which must keep their old values while k, b and the
    // temperature factors become 0x1111.
    const Bytes shortBlock(58, 0x11);
    EXPECT_EQ(ask(0, 0x08, shortBlock).length, 5);
    const auto after = module->stateSnapshot().kbBlock;
    EXPECT_EQ(after.charge.k, 0x1111);
    EXPECT_EQ(after.discharge.b, 0x1111);
    EXPECT_EQ(after.temperatureK.back(), 0x1111);
    EXPECT_EQ(after.charge.sk, before.charge.sk);
    EXPECT_EQ(after.charge.sb, before.charge.sb);
    EXPECT_EQ(after.discharge.sk, before.discharge.sk);
    EXPECT_EQ(after.discharge.sb, before.discharge.sb);
}

struct SwitchCase {
    std::uint8_t code;
    // Pointer to the ModuleState flag that the command sets.
    bool ModuleState::*flag;
    bool value;
};

TEST_F(ModuleOnLine, switchCommandsChangeTheModuleState) {
    startModule();
    // Each flag is set one way and then the other, so both commands of each pair are seen to act
    // whatever the starting value.
    const SwitchCase cases[] = {
        {0x0B, &ModuleState::chargeSwitchOn, false},
        {0x0A, &ModuleState::chargeSwitchOn, true},
        {0x0D, &ModuleState::dischargeSwitchOn, false},
        {0x0C, &ModuleState::dischargeSwitchOn, true},
        {0x23, &ModuleState::buzzerOn, true},
        {0x24, &ModuleState::buzzerOn, false},
        {0x27, &ModuleState::currentLimitOn, true},
        {0x28, &ModuleState::currentLimitOn, false},
    };
    for (const SwitchCase& c : cases) {
        EXPECT_EQ(ask(0, c.code).length, 5);
        EXPECT_EQ(module->stateSnapshot().*c.flag, c.value) << "code " << int(c.code);
    }
}

TEST_F(ModuleOnLine, stateChangedThroughTheTestInterfaceIsAnswered) {
    startModule();
    // withState edits the state directly; the next 0x33 answer carries the capacity in three
    // little-endian bytes starting at index 8.
    module->withState([](ModuleState& s) { s.ratedCapacityMah = 150000; });
    const SeenFrame f = ask(0, 0x33);
    EXPECT_EQ(f.bytes[8] | (f.bytes[9] << 8) | (f.bytes[10] << 16), 150000);
}

TEST_F(ModuleOnLine, stoppingHangsUpAClientThatHoldsTheLineOpen) {
    startModule();
    EXPECT_EQ(ask(0, 0x01).code, 0x81);
    // Stopping must hang up an open client: poll wakes within a second with POLLHUP or POLLERR,
    // and read then returns 0 or fails with EIO.
    module->stop();
    pollfd p{client->fd(), POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 1000), 1) << "the client is woken, not left waiting";
    EXPECT_NE(p.revents & (POLLHUP | POLLERR), 0);
    std::uint8_t byte;
    errno = 0;
    const ssize_t n = ::read(client->fd(), &byte, 1);
    EXPECT_TRUE(n == 0 || (n < 0 && errno == EIO)) << "read gave " << n << " errno " << errno;
}

TEST_F(ModuleOnLine, clientMayCloseAndReopenTheLine) {
    startModule();
    EXPECT_EQ(ask(0, 0x01).code, 0x81);
    const std::string path = module->devicePath();
    // A new client opened on the same path 50 ms after close must be served.
    client->close();
    std::this_thread::sleep_for(milliseconds(50));
    client = std::make_unique<LineClient>(path);
    ASSERT_TRUE(client->isOpen());
    EXPECT_EQ(ask(0, 0x03).code, 0x83);
}

TEST_F(ModuleOnLine, whatNobodyReadsIsDroppedBeforeTheNextClientOpens) {
    SimOptions o = FastOptions();
    // Frames produced while no client reads are dropped after 300 ms; the 700 ms wait passes that
    // limit, so the next client sees none of them, and login still works.
    o.unreadDropMs = 300;
    startModule(o);
    const std::string path = module->devicePath();
    client->close();
    module->sendModuleMessage(std::string("old\0", 4));
    module->sendModuleMessage(std::string("older\0", 6));
    std::this_thread::sleep_for(milliseconds(700));
    client = std::make_unique<LineClient>(path);
    ASSERT_TRUE(client->isOpen());
    const auto frames = FramesIn(client->readBurst(milliseconds(200)).bytes);
    EXPECT_TRUE(frames.empty()) << frames.size() << " stale frames";
    EXPECT_EQ(ask(0, 0x01).code, 0x81);
}

TEST_F(ModuleOnLine, aSlowButPresentReaderLosesNothing) {
    // At 19200 baud a byte takes about 0.52 ms, so one 437-byte frame takes about 228 ms; three
    // frames plus two 150 ms gaps run well past the 300 ms drop limit.
    SimOptions o = FastOptions();
    o.unreadDropMs = 300;
    o.baud = 19200;
    o.historyCount = 15;
    o.streamGapMs = 150;
    startModule(o);
    // Three 437-byte frames at 19200 baud take longer than the drop limit; the reader takes
    // them bit by bit, which is enough.
    client->sendCommand(0, 0x19);
    Bytes all;
    const Clock::time_point end = Clock::now() + milliseconds(5000);
    // Reads in short bursts until three frames are parsed or 5 s pass; as long as bytes keep being
    // taken, none may be dropped.
    while (Clock::now() < end && FramesIn(all).size() < 3) {
        const Burst b = client->readBurst(milliseconds(50), milliseconds(20));
        all.insert(all.end(), b.bytes.begin(), b.bytes.end());
    }
    EXPECT_EQ(FramesIn(all).size(), 3u);
}

TEST_F(ModuleOnLine, linkPointsToTheDeviceWhileTheModuleRuns) {
    const std::filesystem::path link = qor::test::FreshDir("link") / "bms0";
    SimOptions o = FastOptions();
    o.linkPath = link.string();
    startModule(o);
    // The link must point at the device while the module runs and be removed by stop.
    EXPECT_EQ(std::filesystem::read_symlink(link).string(), module->devicePath());
    LineClient viaLink(link.string());
    ASSERT_TRUE(viaLink.isOpen());
    viaLink.sendCommand(0, 0x01);
    EXPECT_EQ(FramesIn(viaLink.readBurst().bytes).size(), 1u);
    module->stop();
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
}

TEST(ModuleStart, refusesToReplaceAFileWithItsLink) {
    const std::filesystem::path dir = qor::test::FreshDir("occupied");
    SimOptions o = FastOptions();
    o.linkPath = dir.string();  // a folder where the link would go
    VirtualModule module(o);
    std::string error;
    // start must fail, name the path in its error, leave the module not running and leave the
    // directory in place.
    EXPECT_FALSE(module.start(&error));
    EXPECT_NE(error.find(dir.string()), std::string::npos) << error;
    EXPECT_FALSE(module.running());
    EXPECT_TRUE(std::filesystem::is_directory(dir));
}

TEST(ModuleStart, refusesAnAddressOutsideTheBus) {
    SimOptions o = FastOptions();
    // Address 64 is refused while 63 is accepted above, so the bus ends at 63.
    o.address = 64;
    VirtualModule module(o);
    std::string error;
    EXPECT_FALSE(module.start(&error));
    EXPECT_FALSE(error.empty());
}

TEST_F(ModuleOnLine, outputIsPacedAtTheBaudRateAsOneBurst) {
    SimOptions o = FastOptions();
    o.baud = 9600;
    startModule(o);
    const Clock::time_point sent = Clock::now();
    client->sendCommand(0, 0x15);  // 149-byte answer: about 155 ms at 9600 baud
    const Burst b = client->readBurst();
    ASSERT_EQ(b.bytes.size(), 149u);
    // 149 bytes at about 10 bits each need about 155 ms at 9600 baud, so the last byte may not
    // come before 140 ms, and the burst must span at least 100 ms.
    EXPECT_GE(b.last - sent, milliseconds(140));
    EXPECT_GE(b.last - b.first, milliseconds(100)) << "bytes trickle in, not all at once";
}

}  // namespace
}  // namespace qor::sim::test
