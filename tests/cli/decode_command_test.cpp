/*
 * Runs `qorbms decode` in process through RunDecode on hex built from frames that
 * protocol::BuildFrame makes, and checks what it prints. For each frame found it prints one line:
 * offset, size, address, code, the module's result and its text, the command name, whether it was
 * dispatched, and then the decoded fields. Each span of bytes that forms no frame gets its own
 * skipped line with a reason. Decode puts the verb name in front of the arguments and captures the
 * status, the output and the errors. Head cuts each line back to its head, so the cases can
 * compare heads without the fields.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <algorithm>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "bms/run_history.h"
#include "cli/commands.h"
#include "common/language.h"
#include "common/tr.h"
#include "protocol/codes.h"
#include "protocol/frame.h"
#include "telemetry/module_telemetry.h"

namespace qor::cli {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Outcome of one RunDecode call: the exit status and everything written to each stream.
struct DecodeRun {
    int status = 0;
    std::string out;
    std::string err;

    // getline drops each newline, and a last line without one is still kept; empty output gives no
    // lines.
    std::vector<std::string> lines() const {
        std::vector<std::string> result;
        std::istringstream stream(out);
        for (std::string line; std::getline(stream, line);) result.push_back(line);
        return result;
    }
};

// args is taken by value so "decode" can be put in front of it. argv then points into those
// strings, which stay alive and unmoved until RunDecode returns. With no hex arguments, the hex is
// read from input (the standard input stream, empty by default).
DecodeRun Decode(std::vector<std::string> args, const std::string& input = {}) {
    args.insert(args.begin(), "decode");
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    DecodeRun run;
    run.status = RunDecode(static_cast<int>(argv.size()), argv.data(), in, out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}

// The frames in these tests are always payload + 8 bytes long: a one-byte payload gives 9, 11
// gives 19, 141 gives 149. BuildFrame's returned length trims the buffer to the frame it wrote.
Bytes Frame(std::uint8_t address, std::uint8_t code, const Bytes& payload) {
    Bytes frame(payload.size() + 8);
    frame.resize(protocol::BuildFrame(frame, address, code, payload));
    return frame;
}

// The values are chosen to test how signs are printed: a negative current and temperature, the top
// alarm bit (printed unsigned as 2147483648) and the largest 32-bit counter. Payload byte 0 is the
// module's status byte; a status of 7 shows as result=7.
Bytes Telemetry(std::uint8_t address, std::uint8_t status = 0) {
    telemetry::ModuleTelemetry t;
    t.PACK = 52000;
    t.I = -1500;
    t.V[0] = 3300;
    t.T[0] = -10;
    t.Alarm = 0x80000000u;
    t.TotalDiscSOC = 4294967295u;
    const auto payload = telemetry::EncodeModuleTelemetry(t);
    Bytes bytes(payload.begin(), payload.end());
    bytes[0] = status;
    return Frame(address, telemetry::kTelemetryResponse, bytes);
}

// The payload is the status byte 0 followed by the raw text bytes; there is no terminator unless
// the caller supplies one.
Bytes Message(std::uint8_t address, const Bytes& text) {
    Bytes payload{0};
    payload.insert(payload.end(), text.begin(), text.end());
    return Frame(address, telemetry::kModuleMessageResponse, payload);
}

// An acknowledgement is a frame whose payload is only the status byte 0, 9 bytes in all.
Bytes Ack(std::uint8_t address, std::uint8_t code) {
    return Frame(address, code, {0});
}
// A 0x86 answer with 11 zero payload bytes, which makes a 19-byte frame.
Bytes Version(std::uint8_t address) {
    return Frame(address, 0x86, Bytes(11, 0));
}
// A 0x95 answer with 141 zero payload bytes, which makes a 149-byte frame.
Bytes Parameters(std::uint8_t address) {
    return Frame(address, 0x95, Bytes(141, 0));
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Lower-case, two digits per byte, no separators; for example {0x55, 0xAA} gives "55aa", the form
// decode takes as an argument.
std::string Hex(const Bytes& bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (const std::uint8_t b : bytes) {
        text += kHex[b >> 4];
        text += kHex[b & 0xF];
    }
    return text;
}

// Everything of a line up to its decoded fields.
std::string Head(const std::string& line) {
    // The head ends at the first space after " dispatched="; for example "... dispatched=yes
    // PACK=51000" becomes "... dispatched=yes". A skipped line has no such key and is kept whole.
    const auto at = line.find(" dispatched=");
    if (at == std::string::npos) return line;  // a skipped span
    const auto end = line.find(' ', at + 1);
    return end == std::string::npos ? line : line.substr(0, end);
}

// decode reports these five bytes as one skipped span of size 5 with reason "no marker", both
// alone and between frames.
const Bytes kGarbage{0x55, 0xAA, 0x13, 0x00, 0x55};

// These cases show the rules decode uses to accept a frame. With no options, a 0x83 answer from
// address 0 is accepted and one from address 5 gets result 9. "--last-code 0" accepts other
// addresses without dispatching them. --logged-out refuses 0x86 with result 8 until a 0x81
// acknowledgement arrives. 0x85 is refused with result 4.
TEST(DecodeCommandTest, oneLinePerFrameFoundWithItsResult) {
    struct Case {
        const char* what;
        std::vector<std::string> options;
        Bytes input;
        std::vector<std::string> heads;
    };
    const Case cases[] = {
        {"telemetry from the module at address 0",
         {},
         Telemetry(0),
         {"offset=0 size=105 address=0 code=0x83 result=0 text=成功！ name=查询SBS数据 "
          "dispatched=yes"}},
        {"another address while the request is outstanding",
         {},
         Telemetry(5),
         {"offset=0 size=105 address=5 code=0x83 result=9 text=失败！地址错误 name=查询SBS数据 "
          "dispatched=no"}},
        {"another address with nothing outstanding passes but is not dispatched",
         {"--last-code", "0"},
         Telemetry(5),
         {"offset=0 size=105 address=5 code=0x83 result=0 text=成功！ name=查询SBS数据 "
          "dispatched=no"}},
        {"0x95 is dispatched from any address",
         {"--last-code", "0x0"},
         Parameters(7),
         {"offset=0 size=149 address=7 code=0x95 result=0 text=成功！ name=查询BMS "
          "dispatched=yes"}},
        {"selected address",
         {"--address", "7"},
         Telemetry(7),
         {"offset=0 size=105 address=7 code=0x83 result=0 text=成功！ name=查询SBS数据 "
          "dispatched=no"}},
        {"module status byte",
         {},
         Telemetry(0, 7),
         {"offset=0 size=105 address=0 code=0x83 result=7 text=失败！操作错误 name=查询SBS数据 "
          "dispatched=no"}},
        {"garbage around and between two frames",
         {},
         Join({kGarbage, Ack(0, 0x8A), kGarbage, Telemetry(0), kGarbage}),
         {"skipped offset=0 size=5 reason=no marker",
          "offset=5 size=9 address=0 code=0x8A result=0 text=成功！ name=打开充电管 dispatched=yes",
          "skipped offset=14 size=5 reason=no marker",
          "offset=19 size=105 address=0 code=0x83 result=0 text=成功！ name=查询SBS数据 "
          "dispatched=yes",
          "skipped offset=124 size=5 reason=no marker"}},
        {"not logged in: only some responses pass",
         {"--logged-out"},
         Join({Version(0), Telemetry(0)}),
         {"offset=0 size=19 address=0 code=0x86 result=8 text=失败！未连接错误 name=查询版本 "
          "dispatched=no",
          "offset=19 size=105 address=0 code=0x83 result=0 text=成功！ name=查询SBS数据 "
          "dispatched=yes"}},
        {"a login acknowledgement logs in for the frames after it",
         {"--logged-out"},
         Join({Ack(0, 0x81), Version(0)}),
         {"offset=0 size=9 address=0 code=0x81 result=0 text=成功！ name=注册 dispatched=yes",
          "offset=9 size=19 address=0 code=0x86 result=0 text=成功！ name=查询版本 "
          "dispatched=yes"}},
        {"the dispatch ends the outstanding request",
         {"--last-code", "3"},
         Join({Telemetry(5), Telemetry(0), Telemetry(5)}),
         {"offset=0 size=105 address=5 code=0x83 result=9 text=失败！地址错误 name=查询SBS数据 "
          "dispatched=no",
          "offset=105 size=105 address=0 code=0x83 result=0 text=成功！ name=查询SBS数据 "
          "dispatched=yes",
          "offset=210 size=105 address=5 code=0x83 result=0 text=成功！ name=查询SBS数据 "
          "dispatched=no"}},
        {"a refused code",
         {},
         Ack(0, 0x85),
         {"offset=0 size=9 address=0 code=0x85 result=4 text=失败！命令号错误 name=查询IO状态 "
          "dispatched=no"}},
        {"a module message has no name",
         {},
         Message(0, {'h', 'i'}),
         {"offset=0 size=11 address=0 code=0x94 result=0 text=成功！ name= dispatched=yes"}},
        {"no frame: the bytes are reported as skipped",
         {},
         kGarbage,
         {"skipped offset=0 size=5 reason=no marker"}},
    };
    // The hex always comes last, after the options. Even input that is all garbage must give
    // status 0 and nothing on the error stream.
    for (const Case& c : cases) {
        std::vector<std::string> args = c.options;
        args.push_back(Hex(c.input));
        const DecodeRun run = Decode(args);
        EXPECT_EQ(run.status, 0) << c.what;
        EXPECT_EQ(run.err, "") << c.what;
        std::vector<std::string> heads;
        for (const std::string& line : run.lines()) heads.push_back(Head(line));
        EXPECT_EQ(heads, c.heads) << c.what;
    }
}

// Telemetry(5) is refused with the address error under the default options, so its line must have
// no fields, while the same frame from address 0 prints them.
TEST(DecodeCommandTest, fieldsOnlyForFramesThatPassed) {
    const DecodeRun ok = Decode({Hex(Telemetry(0))});
    ASSERT_EQ(ok.lines().size(), 1u);
    const std::string line = ok.lines()[0];
    // Field names are 1-based: V1 and T1 are V[0] and T[0] from Telemetry.
    for (const char* field : {" PACK=52000 ", " V1=3300 ", " I=-1500 ", " T1=-10 ",
                              " Alarm=2147483648 ", " TotalDiscSOC=4294967295"})
        EXPECT_NE(line.find(field), std::string::npos) << field << " in " << line;

    const DecodeRun refused = Decode({Hex(Telemetry(5))});
    ASSERT_EQ(refused.lines().size(), 1u);
    EXPECT_EQ(refused.lines()[0].find("PACK="), std::string::npos);
}

// The payload starts at frame offset 7 (the status byte), so frame offset k is payload index k -
// 7. Multi-byte values are little-endian. "--last-code 0" with address 5 checks that 0x95 is
// dispatched with nothing outstanding.
TEST(DecodeCommandTest, parameterAnswerPrintsTheFortyEightValues) {
    Bytes payload(141, 0);
    const Bytes p30{0x80, 0xC7, 0xFE, 0xFF};  // -80000 at frame offsets 108..111
    std::copy(p30.begin(), p30.end(), payload.begin() + (108 - 7));
    payload[132 - 7] = 0xEC;  // -20 at 132..133
    payload[133 - 7] = 0xFF;
    payload[56 - 7] = payload[57 - 7] = 0xFF;  // a cell voltage of 65535
    const DecodeRun run = Decode({"--last-code", "0", Hex(Frame(5, 0x95, payload))});
    ASSERT_EQ(run.lines().size(), 1u);
    const std::string line = run.lines()[0];
    for (const char* field : {" P1=0 ", " P13=65535 ", " P30=-80000 ", " P41=-20 ", " P48=0"})
        EXPECT_NE(line.find(field), std::string::npos) << field << " in " << line;
}

// Little-endian counts: 0x12 at offset 8 and 0x34 at offset 9 give port=0x3412=13330, and 0xD0
// 0x07 gives 0x07D0=2000. "--last-code 4" names the request whose answer uses code 0x84.
TEST(DecodeCommandTest, adcAnswerPrintsTheTwentySevenCounts) {
    Bytes payload(55, 0);
    payload[8 - 7] = 0x12;  // port voltage 0x3412 at frame offsets 8..9
    payload[9 - 7] = 0x34;
    payload[26 - 7] = 0x01;  // cell 9 at 26..27
    payload[44 - 7] = 0xFF;  // discharge current 65535 at 44..45
    payload[45 - 7] = 0xFF;
    payload[60 - 7] = 0xD0;  // temperature 8 = 2000 at 60..61
    payload[61 - 7] = 0x07;
    const DecodeRun run = Decode({"--last-code", "4", Hex(Frame(0, 0x84, payload))});
    ASSERT_EQ(run.lines().size(), 1u);
    const std::string line = run.lines()[0];
    for (const char* field : {" port=13330 ", " V1=0 ", " V9=1 ", " charge=0 ", " discharge=65535 ",
                              " T1=0 ", " T8=2000"})
        EXPECT_NE(line.find(field), std::string::npos) << field << " in " << line;
}

// Payload layout: a status byte, an 8-byte header with T at 1, D at 3 and n at 5, then five slots
// of slotSize bytes. For example, with 84-byte slots the second record's current starts at 1 + 8 +
// 84 + 20 = 113. n=2 must limit the output to two records even though five slots are present.
TEST(DecodeCommandTest, recordAnswersPrintTheirHeaderAndTheRecordsTheyHold) {
    struct Case {
        std::uint8_t code;
        std::size_t slotSize;
        std::size_t currentOffset;  // in the record
    };
    const Case cases[] = {{0x99, 84, 20}, {0x99, 80, 20}, {0xAD, 84, 20}, {0xA1, 76, 12}};
    for (const Case& c : cases) {
        Bytes payload(1 + 8 + 5 * c.slotSize, 0);
        payload[1] = 7;  // T
        payload[3] = 7;  // D
        payload[5] = 2;  // n
        const std::size_t second = 1 + 8 + c.slotSize + c.currentOffset;
        // 0xFFFFCFC7 read as a little-endian signed 32-bit value is -12345.
        const Bytes current{0xC7, 0xCF, 0xFF, 0xFF};  // -12345
        std::copy(current.begin(), current.end(), payload.begin() + static_cast<long>(second));
        const DecodeRun run = Decode({Hex(Frame(0, c.code, payload))});
        ASSERT_EQ(run.lines().size(), 1u) << int{c.code};
        const std::string line = run.lines()[0];
        for (const char* field :
             {" T=7 ", " D=7 ", " n=2 ", " r1.current=0 ", " r2.current=-12345 "})
            EXPECT_NE(line.find(field), std::string::npos) << field << " in " << line;
        EXPECT_EQ(line.find(" r3."), std::string::npos) << "two records only: " << line;
    }
}

TEST(DecodeCommandTest, moduleMessageIsConvertedFromGbk) {
    // "你好" in GBK, then a zero byte that ends the text.
    const DecodeRun run = Decode({Hex(Message(0, {0xC4, 0xE3, 0xBA, 0xC3, 0x00, 'x'}))});
    ASSERT_EQ(run.lines().size(), 1u);
    // Output stops at the zero byte, so the trailing 'x' is not printed; the GBK bytes come out as
    // UTF-8 inside quotes.
    EXPECT_NE(run.lines()[0].find(" message=\"你好\""), std::string::npos) << run.out;
}

// i counts hex digits, two at a time, so a newline comes before every tenth byte and two spaces
// come between the others. fromArgs splits the same hex across two arguments after five bytes. All
// three runs must print the same.
TEST(DecodeCommandTest, hexFromStandardInputWithAnySpacing) {
    std::string spaced;
    const std::string hex = Hex(Telemetry(0));
    for (std::size_t i = 0; i < hex.size(); i += 2)
        spaced += hex.substr(i, 2) + (i % 20 == 0 ? "\n" : "  ");
    const DecodeRun fromStdin = Decode({}, spaced);
    const DecodeRun fromArgs = Decode({hex.substr(0, 10), hex.substr(10)});
    EXPECT_EQ(fromStdin.status, 0);
    ASSERT_EQ(fromStdin.lines().size(), 1u);
    EXPECT_EQ(fromStdin.out, fromArgs.out);
    EXPECT_EQ(fromStdin.out, Decode({hex}).out);
}

// Each case runs with "--lang en" in front, so the messages are matched in English. Bad input
// gives status 2 and prints nothing on the output stream.
TEST(DecodeCommandTest, badInputExitsWithStatusTwo) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {"not hex", {"00 04 zz"}, "not a hex digit"},
        {"odd number of digits", {"000401035"}, "odd number"},
        {"odd across arguments", {"00", "0"}, "odd number"},
        {"unknown option", {"--frobnicate", "00"}, "unknown option"},
        {"address out of range", {"--address", "256", "00"}, "--address"},
        {"last code missing", {"--last-code"}, "--last-code"},
        {"last code not a number", {"--last-code", "0xg1", "00"}, "--last-code"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> english = c.args;
        english.insert(english.begin(), {"--lang", "en"});
        const DecodeRun run = Decode(english);
        EXPECT_EQ(run.status, 2) << c.what;
        EXPECT_EQ(run.out, "") << c.what;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << ": " << run.err;
    }
}

// Standard input without end (`decode < /dev/zero`) is read up to its bound and refused.
TEST(DecodeCommandTest, standardInputIsReadUpToItsBound) {
    // An endless stream of hex digits.
    struct Endless : std::streambuf {
        char buffer[4096];
        // underflow never returns end-of-file: each call refills the 4096-byte buffer with '0' and
        // hands it back, so the stream never ends.
        int_type underflow() override {
            std::fill(std::begin(buffer), std::end(buffer), '0');
            setg(buffer, buffer, std::end(buffer));
            return traits_type::to_int_type(buffer[0]);
        }
    } endless;
    std::istream in(&endless);
    // The argument strings are kept in named locals so their data() pointers stay valid through
    // RunDecode.
    std::string decode = "decode", lang = "--lang", en = "en";
    char* argv[] = {decode.data(), lang.data(), en.data()};
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunDecode(3, argv, in, out, err), 2);
    EXPECT_NE(err.str().find("64 MiB"), std::string::npos) << err.str();
    EXPECT_EQ(out.str(), "");
}

// The human lines tell the result text, the command name and the exit reason in the run's
// language; the JSON lines keep the tool's source texts, whatever the language.
TEST(DecodeCommandTest, humanLinesFollowTheLanguageAndJsonStaysTheSame) {
    // The payload is the status byte 0 then the run-history counters; the last value, 3, is the
    // exit reason whose text is checked.
    Bytes history{0};
    const std::vector<std::uint8_t> counters = bms::EncodeRunHistory({10, 20, 30, 3});
    history.insert(history.end(), counters.begin(), counters.end());
    const std::string hex =
        Hex(Telemetry(0)) + Hex(Telemetry(0, 7)) +
        Hex(Frame(0, protocol::code::Response(protocol::code::kExitHistory), history));
    const DecodeRun chinese = Decode({hex});
    const DecodeRun english = Decode({"--lang", "en", hex});
    ASSERT_EQ(chinese.status, 0) << chinese.err;
    ASSERT_EQ(english.status, 0) << english.err;
    // Read while the language is Chinese, this is the source text that the Chinese lines must
    // carry.
    const std::string reason(bms::ExitReasonText(3));
    EXPECT_NE(chinese.out.find("text=成功！ name=查询SBS数据"), std::string::npos) << chinese.out;
    EXPECT_NE(chinese.out.find("lastExitReasonText=\"" + reason + "\""), std::string::npos);
    // The expected English is looked up by switching the global language. It must be switched back
    // to Chinese before the next check, or the tests after this one would run in English.
    ASSERT_TRUE(common::ApplyLanguage(common::Language::English));
    const std::string englishReason = common::TrUtf8("records", reason);
    const std::string englishHead = "text=" + common::TrUtf8("protocol", "成功！") +
                                    " name=" + common::TrUtf8("protocol", "查询SBS数据");
    common::ApplyLanguage(common::Language::Chinese);
    EXPECT_NE(english.out.find(englishHead), std::string::npos) << english.out;
    EXPECT_NE(english.out.find("lastExitReasonText=\"" + englishReason + "\""), std::string::npos)
        << english.out;
    // 0xE4 to 0xE9 are the UTF-8 lead bytes of the characters U+4000 to U+9FFF, which include the
    // common Chinese characters.
    EXPECT_EQ(english.out.find_first_of("\xE4\xE5\xE6\xE7\xE8\xE9"), std::string::npos)
        << "no Chinese character in the English lines: " << english.out;
    EXPECT_EQ(english.lines().size(), chinese.lines().size());

    // The JSON keeps the source texts, so adding --lang en must not change a single byte of it.
    EXPECT_EQ(Decode({"--json", "--lang", "en", hex}).out, Decode({"--json", hex}).out);
}

// Trace: the head is the frame at 0 followed by 2845 zero bytes, up to 2950. The second frame
// starts at 2950, but the burst ends at 3000, so only 50 of its bytes are in the first burst: bad
// length. The second burst starts with its remaining 55 bytes and 45 zeros, 100 bytes with no
// marker, and the frame at 3100 is whole.
TEST(DecodeCommandTest, longInputIsCutIntoBurstsOf3000Bytes) {
    const Bytes frame = Telemetry(0);
    Bytes input(2950, 0x00);  // the first frame straddles offset 3000 and is lost
    input.insert(input.end(), frame.begin(), frame.end());
    input.resize(3100, 0x00);
    input.insert(input.end(), frame.begin(), frame.end());  // whole inside the second burst
    Bytes head = frame;
    head.resize(2950, 0x00);  // a frame at offset 0 of the first burst

    const DecodeRun run = Decode({Hex(head) + Hex(Bytes(input.begin() + 2950, input.end()))});
    ASSERT_EQ(run.status, 0);
    std::vector<std::string> heads;
    for (const std::string& line : run.lines()) heads.push_back(Head(line));
    EXPECT_EQ(heads, (std::vector<std::string>{"offset=0 size=105 address=0 code=0x83 result=0 "
                                               "text=成功！ name=查询SBS数据 dispatched=yes",
                                               "skipped offset=105 size=2845 reason=no marker",
                                               "skipped offset=2950 size=50 reason=bad length",
                                               "skipped offset=3000 size=100 reason=no marker",
                                               "offset=3100 size=105 address=0 code=0x83 result=0 "
                                               "text=成功！ name=查询SBS数据 dispatched=yes"}));
}

// Bytes that form no frame are reported span by span with the reason; the exit status
// stays 0.
TEST(DecodeCommandTest, everySkippedSpanIsReportedWithItsReason) {
    // Flipping every bit of the last byte leaves the marker and length intact, and decode reports
    // the frame as a bad checksum. Cutting 105-byte telemetry to 50 bytes gives a length that runs
    // past the end of the input.
    Bytes badChecksum = Ack(0, 0x8A);
    badChecksum.back() ^= 0xFF;
    Bytes cut = Telemetry(0);
    cut.resize(50);
    const struct {
        const char* what;
        Bytes input;
        std::vector<std::string> lines;
    } cases[] = {
        {"a wrong checksum", badChecksum, {"skipped offset=0 size=9 reason=bad checksum"}},
        {"a length that runs past the end", cut, {"skipped offset=0 size=50 reason=bad length"}},
        {"noise, a bad frame, then a good one",
         Join({Bytes{1, 2, 3}, badChecksum, Ack(0, 0x8A)}),
         {"skipped offset=0 size=3 reason=no marker", "skipped offset=3 size=9 reason=bad checksum",
          "offset=12 size=9 address=0 code=0x8A result=0 text=成功！ name=打开充电管 "
          "dispatched=yes"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const DecodeRun run = Decode({Hex(c.input)});
        EXPECT_EQ(run.status, 0);
        std::vector<std::string> heads;
        for (const std::string& line : run.lines()) heads.push_back(Head(line));
        EXPECT_EQ(heads, c.lines);
    }

    // With --json each span is its own object.
    const DecodeRun json = Decode({"--json", Hex(Join({Bytes{1, 2, 3}, badChecksum}))});
    ASSERT_EQ(json.lines().size(), 2u) << json.out;
    const QJsonObject first =
        QJsonDocument::fromJson(QByteArray::fromStdString(json.lines()[0])).object();
    const QJsonObject second =
        QJsonDocument::fromJson(QByteArray::fromStdString(json.lines()[1])).object();
    EXPECT_EQ(first.value("skipped").toObject(),
              (QJsonObject{{"offset", 0}, {"size", 3}, {"reason", "no marker"}}));
    EXPECT_EQ(second.value("skipped").toObject(),
              (QJsonObject{{"offset", 3}, {"size", 9}, {"reason", "bad checksum"}}));
}

TEST(DecodeCommandTest, jsonLinesCarryTheKeysAndTypedValues) {
    // A quote, a backslash and the control byte 0x01 check that the JSON escapes them so they
    // parse back unchanged.
    const Bytes quoted{'a', '"', '\\', 0x01, 'b'};
    const DecodeRun run =
        Decode({"--json", Hex(Join({Telemetry(0), Message(0, quoted), Telemetry(5)}))});
    ASSERT_EQ(run.status, 0);
    const auto lines = run.lines();
    ASSERT_EQ(lines.size(), 3u);

    std::vector<QJsonObject> objects;
    for (const std::string& line : lines) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << line;
        ASSERT_TRUE(doc.isObject()) << line;
        objects.push_back(doc.object());
    }
    const QJsonObject& telemetry = objects[0];
    // QJsonObject::keys is sorted, so this checks the set of keys, not the order they were printed
    // in.
    EXPECT_EQ(telemetry.keys(), (QStringList{"address", "code", "dispatched", "fields", "name",
                                             "offset", "result", "size", "text"}));
    EXPECT_EQ(telemetry["offset"].toInteger(), 0);
    EXPECT_EQ(telemetry["size"].toInteger(), 105);
    EXPECT_EQ(telemetry["code"].toInteger(), 0x83);
    EXPECT_EQ(telemetry["result"].toInteger(), 0);
    EXPECT_EQ(telemetry["text"].toString(), QStringLiteral("成功！"));
    EXPECT_EQ(telemetry["name"].toString(), QStringLiteral("查询SBS数据"));
    EXPECT_TRUE(telemetry["dispatched"].isBool());
    EXPECT_TRUE(telemetry["dispatched"].toBool());
    const QJsonObject fields = telemetry["fields"].toObject();
    EXPECT_EQ(fields.size(), 37);
    EXPECT_TRUE(fields["I"].isDouble());
    EXPECT_EQ(fields["I"].toInteger(), -1500);
    EXPECT_EQ(fields["TotalDiscSOC"].toInteger(), 4294967295LL);

    EXPECT_EQ(objects[1]["fields"].toObject()["message"].toString(), QStringLiteral("a\"\\\x01"
                                                                                    "b"));
    // The address-5 frame is refused (result 9), so its fields object is present but empty.
    EXPECT_EQ(objects[2]["result"].toInteger(), 9);
    EXPECT_FALSE(objects[2]["dispatched"].toBool());
    EXPECT_TRUE(objects[2]["fields"].toObject().isEmpty());
}

}  // namespace
}  // namespace qor::cli
