// `qorbms decode`: runs bytes through the tool's own receive path (scanner, validator,
// result line, dispatch) and prints every frame the scanner finds.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "cli/field_decoders.h"
#include "cli/message.h"
#include "cli/module_verb.h"
#include "cli/verb_parser.h"
#include "common/tr.h"
#include "common/whole_file.h"
#include "protocol/codes.h"
#include "protocol/session.h"
#include "protocol/tables.h"

namespace qor::cli {

namespace {

// hex collects the positional words joined by spaces, or else the whole of standard input, and
// hexGiven records which of the two was used. An empty lastCode means each frame is checked as the
// answer to its own request.
struct DecodeOptions {
    bool json = false;
    std::uint8_t address = 0;
    std::optional<std::uint8_t> lastCode;
    bool loggedOut = false;
    std::string hex;
    bool hexGiven = false;
    std::string lang;
};

// One checked frame as it is printed. offset counts from the start of the whole input, not of the
// burst, and fields is filled only when the result is success.
struct FoundFrame {
    std::size_t offset = 0;
    std::size_t size = 0;
    std::uint8_t address = 0;
    std::uint8_t code = 0;
    std::uint8_t result = 0;
    std::string_view text;
    std::string_view name;
    bool dispatched = false;
    std::vector<DecodedField> fields;
};

// Accepts decimal, or hex after a 0x or 0X prefix that has at least one digit after it; trailing
// characters, signs and values above 255 fail. For example, "0xFF" gives 255, while "256" and "0x"
// both fail.
std::optional<std::uint8_t> ParseByte(std::string_view text) {
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value > 255)
        return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

// Returns the digit's value, or -1 for any character that is not a hex digit.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Hex digits with any white space between them; an error text for anything else.
std::optional<std::string> ParseHex(std::string_view text, std::vector<std::uint8_t>& bytes) {
    // high holds the first digit of a byte still waiting for its second, or -1 when none is
    // pending. White space may fall even between the two digits of a byte, so "4 1" gives 0x41.
    int high = -1;
    std::size_t digits = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') continue;
        const int digit = HexDigit(c);
        if (digit < 0) {
            // The position counts characters from 1, white space included.
            return Say(QOR_TEXT("cli", "第 %1 个字符不是十六进制数字：'%2'"), i + 1,
                       std::string(1, c));
        }
        ++digits;
        if (high < 0) {
            high = digit;
        } else {
            bytes.push_back(static_cast<std::uint8_t>(high * 16 + digit));
            high = -1;
        }
    }
    if (high >= 0) {
        // An odd count leaves high set. The message reports the number of digits, not bytes; the
        // bytes already pushed stay in the vector.
        return Say(QOR_TEXT("cli", "十六进制数字的个数是奇数（%1）"), digits);
    }
    return std::nullopt;
}

// Binds the options; --address and --last-code take decimal or 0x-prefixed hex up to 255.
void ConfigureDecode(CLI::App& app, DecodeOptions& options, std::vector<std::string>& hex) {
    app.description(QOR_TRANSLATE_NOOP(
        "cli",
        "让字节经过本工具的接收路径（扫描、校验、结果行、分发），输出找到的每一帧及其结果和\n"
        "解码字段，以及每段未成帧的字节（skipped offset= size= reason=no marker|bad length|\n"
        "bad checksum）。字段是线上的原始值（延时以 100 ms 计，容量以 mAh 计，时钟为七个数）；\n"
        "`read` 按窗口的方式显示数值。"));
    app.add_option("hex", hex,
                   QOR_TRANSLATE_NOOP("cli", "收到的字节，十六进制，可带空格（默认：标准输入）"));
    app.add_flag(
        "--json", options.json,
        QOR_TRANSLATE_NOOP("cli", "每帧一个 JSON 对象，每段未成帧的字节一个 {\"skipped\": {...}}"));
    // Each byte option arrives as a string and is converted in the callback, so a bad value is
    // reported as a validation error that names the option.
    const auto byteOption = [&app](const char* name, const char* help, auto store) {
        app.add_option_function<std::string>(
               name,
               [name, store](const std::string& text) {
                   const auto byte = ParseByte(text);
                   if (!byte) throw CLI::ValidationError(name, "needs a number from 0 to 255");
                   store(*byte);
               },
               help)
            ->type_name("N");
    };
    byteOption("--address", "the selected bus address (default 0)",
               [&options](std::uint8_t b) { options.address = b; });
    byteOption("--last-code",
               "LastCommandCode before the first frame, decimal or 0x-prefixed hex\n"
               "(default: each frame is checked as the answer to its own request)",
               [&options](std::uint8_t b) { options.lastCode = b; });
    app.add_flag("--logged-out", options.loggedOut,
                 QOR_TRANSLATE_NOOP("cli", "按未注册状态校验（默认：已注册）"));
    AddLangOption(app, options.lang);
}

void JsonString(std::ostream& out, std::string_view text) {
    out << '"';
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out << "\\\"";
                break;
            case '\\':
                out << "\\\\";
                break;
            case '\n':
                out << "\\n";
                break;
            case '\r':
                out << "\\r";
                break;
            case '\t':
                out << "\\t";
                break;
            default:
                if (u < 0x20 || u == 0x7F) {
                    static constexpr char kHex[] = "0123456789abcdef";
                    out << "\\u00" << kHex[u >> 4] << kHex[u & 0xF];
                } else {
                    out << c;
                }
        }
    }
    out << '"';
}

// Always exactly two uppercase digits; for example, 10 gives 0x0A.
std::string Hex2(std::uint8_t value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    return std::string("0x") + kHex[value >> 4] + kHex[value & 0xF];
}

void PrintJson(std::ostream& out, const FoundFrame& f) {
    // Each object goes on a line of its own. The uint8_t members are widened to unsigned so they
    // print as numbers rather than characters.
    out << "{\"offset\":" << f.offset << ",\"size\":" << f.size
        << ",\"address\":" << unsigned{f.address} << ",\"code\":" << unsigned{f.code}
        << ",\"result\":" << unsigned{f.result} << ",\"text\":";
    JsonString(out, f.text);
    out << ",\"name\":";
    JsonString(out, f.name);
    out << ",\"dispatched\":" << (f.dispatched ? "true" : "false") << ",\"fields\":{";
    bool first = true;
    for (const DecodedField& field : f.fields) {
        if (!first) out << ',';
        first = false;
        JsonString(out, field.name);
        out << ':';
        // A field's value is either a signed 64-bit number or a string.
        if (const auto* number = std::get_if<std::int64_t>(&field.value))
            out << *number;
        else
            JsonString(out, std::get<std::string>(field.value));
    }
    out << "}}\n";
}

// key=value pairs; string field values JSON-quoted so blanks and quotes stay readable. The
// result text, the command name and the exit reason in the run's language (JSON keeps them
// as the tool's source texts).
void PrintText(std::ostream& out, const FoundFrame& f) {
    out << "offset=" << f.offset << " size=" << f.size << " address=" << unsigned{f.address}
        << " code=" << Hex2(f.code) << " result=" << unsigned{f.result}
        << " text=" << common::TrUtf8("protocol", f.text)
        << " name=" << (f.name.empty() ? std::string() : common::TrUtf8("protocol", f.name))
        << " dispatched=" << (f.dispatched ? "yes" : "no");
    for (const DecodedField& field : f.fields) {
        out << ' ' << field.name << '=';
        if (const auto* number = std::get_if<std::int64_t>(&field.value))
            out << *number;
        else if (field.name == "lastExitReasonText")
            JsonString(out, common::TrUtf8("records", std::get<std::string>(field.value)));
        else
            JsonString(out, std::get<std::string>(field.value));
    }
    out << '\n';
}

// A span of input that formed no frame: why it was skipped.
struct SkippedSpan {
    std::size_t offset = 0;
    std::size_t size = 0;
    std::string_view reason;
};

void PrintSkipped(std::ostream& out, const SkippedSpan& s, bool json) {
    if (json) {
        out << "{\"skipped\":{\"offset\":" << s.offset << ",\"size\":" << s.size << ",\"reason\":";
        JsonString(out, s.reason);
        out << "}}\n";
    } else {
        out << "skipped offset=" << s.offset << " size=" << s.size << " reason=" << s.reason
            << '\n';
    }
}

// Collects what the scanner passes over in one burst: the bytes between frames, cut at each
// refused frame candidate so every span carries its own reason.
class SkipReport {
  public:
    SkipReport(std::ostream& out, bool json) : out_(out), json_(json) {}

    void startBurst(std::size_t base) {
        base_ = base;
        covered_ = 0;
        refused_.clear();
    }
    void refused(std::size_t start, bool badLength) {
        // Only the candidate's start is stored. Its span runs to the next candidate, the next
        // frame, or the end of the burst.
        refused_.push_back({start, badLength ? "bad length" : "bad checksum"});
    }
    // A frame at [start, start + size) of the burst: the gap before it is reported first.
    void frame(std::size_t start, std::size_t size) {
        reportUpTo(start);
        covered_ = start + size;
    }
    void endBurst(std::size_t size) { reportUpTo(size); }

  private:
    void reportUpTo(std::size_t end) {
        // Walks the refused candidates between covered_ and end. Bytes before the first candidate
        // count as "no marker", and each candidate's span runs to the next one with that
        // candidate's reason. For example, with covered_ 0, a bad checksum at 5 and end 12, it
        // prints offset 0 size 5 no marker, then offset 5 size 7 bad checksum.
        std::size_t from = covered_;
        std::string_view reason = "no marker";
        for (const auto& [start, why] : refused_) {
            // A candidate inside a frame or an earlier gap lies before from and is ignored, so the
            // list need not be pruned between calls.
            if (start < from || start >= end) continue;
            if (start > from) PrintSkipped(out_, {base_ + from, start - from, reason}, json_);
            from = start;
            reason = why;
        }
        if (end > from) PrintSkipped(out_, {base_ + from, end - from, reason}, json_);
        covered_ = end;
    }

    std::ostream& out_;
    bool json_;
    std::size_t base_ = 0;
    std::size_t covered_ = 0;  // the burst's bytes up to here are reported or a frame
    std::vector<std::pair<std::size_t, std::string_view>> refused_;
};

}  // namespace

void DescribeDecode(CLI::App& app) {
    static DecodeOptions options;
    static std::vector<std::string> hex;
    ConfigureDecode(app, options, hex);
}

int RunDecode(int argc, char** argv, std::istream& in, std::ostream& out, std::ostream& err) {
    DecodeOptions options;
    std::vector<std::string> hex;
    CLI::App app{"", "decode"};
    ConfigureDecode(app, options, hex);
    if (const auto status = ParseVerb(app, argc, argv, out, err)) return *status;
    UseLanguage(options.lang);
    // The words are joined with a space, which ParseHex skips, so splitting the digits over
    // several words changes nothing.
    for (const std::string& part : hex) options.hex += part + ' ';
    options.hexGiven = !hex.empty();
    if (!options.hexGiven) {
        // Standard input is read up to a bound: a capture of hours, not a stream without end.
        constexpr std::size_t kDecodeInputLimit = 64 * 1024 * 1024;
        std::vector<char> chunk(64 * 1024);
        // The loop also runs after a short last read while gcount is positive, so the final
        // partial chunk is kept. Input of exactly the limit passes; one byte more exits 2.
        while (in.read(chunk.data(), std::streamsize(chunk.size())) || in.gcount() > 0) {
            options.hex.append(chunk.data(), std::size_t(in.gcount()));
            if (options.hex.size() > kDecodeInputLimit) {
                err << "decode: "
                    << Say(QOR_TEXT("cli", "标准输入超过 %1"),
                           common::SizeLimitText(kDecodeInputLimit))
                    << '\n';
                return 2;
            }
        }
    }

    std::vector<std::uint8_t> bytes;
    if (const auto error = ParseHex(options.hex, bytes)) {
        err << "decode: " << *error << '\n';
        return 2;
    }

    protocol::ProtocolSession session;
    // The session is set to the state the options describe: an open port, logged in unless
    // --logged-out, the given bus address and, when given, the last command code.
    session.state.SelectedAddress = options.address;
    session.state.LoggedIn = !options.loggedOut;
    session.state.PortOpen = true;
    if (options.lastCode) session.state.LastCommandCode = *options.lastCode;

    std::size_t base = 0;  // offset of the current burst in the input
    protocol::ProtocolSession::ScanObserver observer;
    if (!options.lastCode) {
        // Each frame is checked as the answer to its own request.
        observer.found = [&session](std::size_t) {
            const std::uint8_t code = session.rxFrame().code();
            session.state.LastCommandCode = code == protocol::code::kModuleMessage
                                                ? protocol::code::kMessageInDispatch
                                                : protocol::code::RequestOf(code);
        };
    }
    SkipReport skipped(out, options.json);
    observer.refused = [&skipped](std::size_t start, bool badLength) {
        skipped.refused(start, badLength);
    };
    // Reports the gap before the frame first and then the frame itself. Fields are decoded only
    // when the result is success.
    observer.checked = [&](std::size_t start, std::uint8_t result) {
        const protocol::Frame frame = session.rxFrame();
        skipped.frame(start, frame.size);
        FoundFrame f;
        f.offset = base + start;
        f.size = frame.size;
        f.address = frame.address();
        f.code = frame.code();
        f.result = result;
        f.text = protocol::ResultText(result);
        f.name = protocol::CommandName(f.code, session.state.VoltageSampleRequested,
                                       session.state.CurrentSampleRequested);
        if (result == protocol::result::kSuccess) {
            f.dispatched = protocol::ProtocolSession::Dispatches(f.address, f.code);
            DecodeFields(frame, f.fields);
        }
        if (options.json)
            PrintJson(out, f);
        else
            PrintText(out, f);
    };
    session.setScanObserver(std::move(observer));

    // The receive event cuts the line into bursts of at most 3000 bytes; a frame across a
    // cut is lost, as it would be on the line.
    for (base = 0; base < bytes.size(); base += protocol::kRxChunkSize) {
        const std::size_t n = std::min(protocol::kRxChunkSize, bytes.size() - base);
        skipped.startBurst(base);
        session.ReceiveData(bytes.data() + base, n);
        // The burst's bytes after its last frame are reported before the next burst starts. A
        // frame cut by the boundary therefore shows up as skipped bytes on both sides of the cut.
        skipped.endBurst(n);
    }
    out.flush();
    // Exits 0 once the input has parsed, whatever the frames' results and even when none were
    // found.
    return 0;
}

}  // namespace qor::cli
