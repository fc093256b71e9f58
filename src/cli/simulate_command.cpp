// `qorbms simulate`: the virtual module alone on a new pseudo-terminal until SIGINT/SIGTERM.
#include <pthread.h>
#include <signal.h>

#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "cli/commands.h"
#include "cli/verb_parser.h"
#include "sim/virtual_module.h"

namespace qor::cli {

namespace {

std::vector<std::string> FaultNames() {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < sim::kFaultCount; ++i)
        names.emplace_back(sim::FaultName(static_cast<sim::Fault>(i)));
    return names;
}

const std::map<std::string, bool> kForms{{"long", true}, {"short", false}};

// Binds the options to `options`; the fault names come from the module's own table.
void ConfigureSimulate(CLI::App& app, sim::SimOptions& options, int& address,
                       std::vector<std::string>& faultNames) {
    app.description(
        "Starts a virtual battery module on a new pseudo-terminal, prints its device path and\n"
        "answers requests until interrupted (SIGINT or SIGTERM).");
    app.add_option("--link", options.linkPath,
                   "also make the symbolic link PATH to the device (removed on exit)");
    app.add_option("--address", address, "the module's bus address, 0..63 (default 0)")
        ->check(CLI::Range(0, 63));
    app.add_option("--baud", options.baud,
                   "pace the output at N baud, 10 bits per byte; 0 = unpaced (default 9600)")
        ->check(CLI::Range(0, 4000000));
    app.add_option("--kb-form", options.kbLong,
                   "calibration values with L = 71 (long) or 63 (short); default long")
        ->transform(CLI::CheckedTransformer(kForms));
    app.add_option("--version-form", options.versionLong,
                   "version with L = 85 (long) or 15 (short); default long")
        ->transform(CLI::CheckedTransformer(kForms));
    app.add_option("--history", options.historyCount,
                   "history alarm records in the module, 0..65535 (default 12)")
        ->check(CLI::Range(0, 65535));
    app.add_option("--history-form", options.historyLong,
                   "history frames with L = 433 (long) or 413 (short); default long")
        ->transform(CLI::CheckedTransformer(kForms));
    app.add_option("--auto-records", options.autoRecords,
                   "auto-saved telemetry records, 0..65535 (default 8)")
        ->check(CLI::Range(0, 65535));
    app.add_option("--stream-gap", options.streamGapMs,
                   "silence between the frames of a record stream in ms, 110..10000 (default 200;\n"
                   "the host ends a burst after 100 ms of silence)")
        ->check(CLI::Range(110, 10000));
    app.add_option("--message-every", options.messageEverySeconds,
                   "send a text message (0x94) every N seconds; 0 = never")
        ->check(CLI::Range(0, 86400));
    app.add_option("--fault", faultNames,
                   "put a fault on every answer; may be given more than once:\n"
                   "  garbage        a few noise bytes just before each frame\n"
                   "  split          each frame cut in two by a pause longer than 100 ms\n"
                   "  stream         the frames of a record stream sent back to back\n"
                   "  bad-checksum   a wrong checksum byte\n"
                   "  wrong-address  the frame carries another bus address\n"
                   "  status         a non-zero status byte (7, operation error)\n"
                   "  silence        no answer at all\n"
                   "  ignore-writes  acknowledge writes (clock, serial number, delays, K/B ...)\n"
                   "                 and keep the old values")
        ->check(CLI::IsMember(FaultNames()));
}

}  // namespace

void DescribeSimulate(CLI::App& app) {
    static sim::SimOptions options;
    static std::vector<std::string> faults;
    static int address = 0;
    ConfigureSimulate(app, options, address, faults);
}

int RunSimulate(int argc, char** argv, std::ostream& out, std::ostream& err) {
    sim::SimOptions options;
    std::vector<std::string> faultNames;
    int address = 0;
    CLI::App app{"", "simulate"};
    ConfigureSimulate(app, options, address, faultNames);
    if (const auto status = ParseVerb(app, argc, argv, out, err)) {
        out << std::flush;
        return *status;
    }
    options.address = static_cast<std::uint8_t>(address);
    for (const std::string& name : faultNames) options.faults.push_back(*sim::ParseFaultName(name));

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
