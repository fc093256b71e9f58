// `qorbms simulate`: the virtual module alone on a new pseudo-terminal until SIGINT/SIGTERM.
#include <pthread.h>
#include <signal.h>

#include <charconv>
#include <cstring>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "cli/commands.h"
#include "sim/virtual_module.h"

namespace qor::cli {

namespace {

constexpr std::string_view kUsage =
    "usage: qorbms simulate [options]\n"
    "Starts a virtual battery module on a new pseudo-terminal, prints its device path and\n"
    "answers requests until interrupted (SIGINT or SIGTERM).\n"
    "\n"
    "  --link PATH                 also make the symbolic link PATH to the device (removed on "
    "exit)\n"
    "  --address N                 the module's bus address, 0..63 (default 0)\n"
    "  --baud N                    pace the output at N baud, 10 bits per byte; 0 = unpaced\n"
    "                              (default 9600)\n"
    "  --kb-form long|short        calibration values with L = 71 or 63 (default long)\n"
    "  --version-form long|short   version with L = 85 or 15 (default long)\n"
    "  --history N                 history alarm records in the module, 0..65535 (default 12)\n"
    "  --history-form long|short   history frames with L = 433 or 413 (default long)\n"
    "  --auto-records N            auto-saved telemetry records, 0..65535 (default 8)\n"
    "  --stream-gap MS             silence between the frames of a record stream, 110..10000\n"
    "                              (default 200; the host ends a burst after 100 ms of silence)\n"
    "  --message-every N           send a text message (0x94) every N seconds; 0 = never\n"
    "  --fault NAME                put a fault on every answer; may be given more than once:\n"
    "      garbage        a few noise bytes just before each frame\n"
    "      split          each frame cut in two by a pause longer than 100 ms\n"
    "      stream         the frames of a record stream sent back to back, without pauses\n"
    "      bad-checksum   a wrong checksum byte\n"
    "      wrong-address  the frame carries another bus address\n"
    "      status         a non-zero status byte (7, operation error)\n"
    "      silence        no answer at all\n"
    "  --help                      show this text\n";

template <typename T>
std::optional<T> ParseNumber(std::string_view text, T max) {
    unsigned long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || value > max) return std::nullopt;
    return static_cast<T>(value);
}

std::optional<bool> ParseForm(std::string_view text) {
    if (text == "long") return true;
    if (text == "short") return false;
    return std::nullopt;
}

// Fills options from argv[1..]; false with a message in `problem` on a bad option.
bool ParseOptions(int argc, char** argv, sim::SimOptions& options, bool& help,
                  std::string& problem) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::string_view value;
        bool hasValue = false;
        if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasValue = true;
        }
        if (arg == "--help" || arg == "-h") {
            help = true;
            continue;
        }
        const auto next = [&]() -> std::optional<std::string_view> {
            if (hasValue) return value;
            if (i + 1 >= argc) return std::nullopt;
            return std::string_view(argv[++i]);
        };
        const auto bad = [&](std::string_view why) {
            problem = std::string(arg) + ": " + std::string(why);
            return false;
        };

        if (arg == "--link") {
            const auto v = next();
            if (!v || v->empty()) return bad("needs a path");
            options.linkPath = std::string(*v);
        } else if (arg == "--address") {
            const auto v = next();
            const auto n = v ? ParseNumber<std::uint8_t>(*v, 63) : std::nullopt;
            if (!n) return bad("needs a bus address 0..63");
            options.address = *n;
        } else if (arg == "--baud") {
            const auto v = next();
            const auto n = v ? ParseNumber<std::uint32_t>(*v, 4'000'000) : std::nullopt;
            if (!n) return bad("needs a baud rate (0 = unpaced)");
            options.baud = *n;
        } else if (arg == "--kb-form" || arg == "--version-form" || arg == "--history-form") {
            const auto v = next();
            const auto form = v ? ParseForm(*v) : std::nullopt;
            if (!form) return bad("needs long or short");
            if (arg == "--kb-form")
                options.kbLong = *form;
            else if (arg == "--version-form")
                options.versionLong = *form;
            else
                options.historyLong = *form;
        } else if (arg == "--history" || arg == "--auto-records") {
            const auto v = next();
            const auto n = v ? ParseNumber<std::uint16_t>(*v, 65535) : std::nullopt;
            if (!n) return bad("needs a record count 0..65535");
            (arg == "--history" ? options.historyCount : options.autoRecords) = *n;
        } else if (arg == "--stream-gap") {
            const auto v = next();
            const auto n = v ? ParseNumber<std::uint32_t>(*v, 10000) : std::nullopt;
            if (!n || *n < 110) return bad("needs a number of milliseconds 110..10000");
            options.streamGapMs = *n;
        } else if (arg == "--message-every") {
            const auto v = next();
            const auto n = v ? ParseNumber<std::uint32_t>(*v, 86400) : std::nullopt;
            if (!n) return bad("needs a number of seconds 0..86400");
            options.messageEverySeconds = *n;
        } else if (arg == "--fault") {
            const auto v = next();
            const auto fault = v ? sim::ParseFaultName(*v) : std::nullopt;
            if (!fault)
                return bad(
                    "needs one of garbage, split, stream, bad-checksum, wrong-address, status, "
                    "silence");
            options.faults.push_back(*fault);
        } else {
            problem = "unknown option " + std::string(argv[i]);
            return false;
        }
    }
    return true;
}

}  // namespace

int RunSimulate(int argc, char** argv, std::ostream& out, std::ostream& err) {
    sim::SimOptions options;
    bool help = false;
    std::string problem;
    if (!ParseOptions(argc, argv, options, help, problem)) {
        err << "qorbms simulate: " << problem << "\n" << kUsage;
        return 2;
    }
    if (help) {
        out << kUsage << std::flush;
        return 0;
    }

    // SIGINT and SIGTERM are taken with sigwait on this thread; blocking them before the
    // module's thread starts keeps them away from that thread.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &stopSignals, &previous);

    int status = 0;
    {
        sim::VirtualModule module(options);
        std::string error;
        if (!module.start(&error)) {
            err << "qorbms simulate: " << error << "\n";
            status = 1;
        } else {
            out << module.devicePath() << "\n" << std::flush;
            int signal = 0;
            sigwait(&stopSignals, &signal);
            module.stop();
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return status;
}

}  // namespace qor::cli
