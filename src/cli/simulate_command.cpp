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
#include "cli/module_verb.h"
#include "cli/verb_parser.h"
#include "protocol/tr_text.h"
#include "sim/virtual_module.h"

namespace qor::cli {

namespace {

// Lists the name of every fault, indexes 0 to kFaultCount − 1, as FaultName spells it. The
// `--fault` check accepts only these names.
std::vector<std::string> FaultNames() {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < sim::kFaultCount; ++i)
        names.emplace_back(sim::FaultName(static_cast<sim::Fault>(i)));
    return names;
}

// Maps the form words onto the bool options: "long" → true, "short" → false. CheckedTransformer
// rejects any other word.
const std::map<std::string, bool> kForms{{"long", true}, {"short", false}};

// Binds the options to `options`; the fault names come from the module's own table.
void ConfigureSimulate(CLI::App& app, sim::SimOptions& options, int& address,
                       std::vector<std::string>& faultNames, std::string& lang) {
    app.description(QOR_TRANSLATE_NOOP("cli",
                                       "在新的伪终端上启动一个虚拟电池模块，输出其设备路径，并应答"
                                       "请求直到被中断（SIGINT 或 SIGTERM）。"));
    app.add_option("--link", options.linkPath,
                   QOR_TRANSLATE_NOOP("cli", "另建指向设备的符号链接 PATH（退出时删除）"));
    // Parsed into an int, range-checked to 0..63, and narrowed to uint8_t after parsing, so the
    // cast keeps the value.
    app.add_option("--address", address,
                   QOR_TRANSLATE_NOOP("cli", "模块的总线地址，0..63（默认 0）"))
        ->check(CLI::Range(0, 63));
    // At 10 bits a byte, 9600 baud paces the output to about 960 bytes a second; 0 sends without
    // pacing.
    app.add_option(
           "--baud", options.baud,
           QOR_TRANSLATE_NOOP("cli", "按 N 波特的速度输出，每字节 10 位；0 = 不限速（默认 9600）"))
        ->check(CLI::Range(0, 4000000));
    app.add_option(
           "--kb-form", options.kbLong,
           QOR_TRANSLATE_NOOP("cli", "校准值的 L = 71（长格式）或 63（短格式）；默认长格式"))
        ->transform(CLI::CheckedTransformer(kForms));
    app.add_option("--version-form", options.versionLong,
                   QOR_TRANSLATE_NOOP("cli", "版本的 L = 85（长格式）或 15（短格式）；默认长格式"))
        ->transform(CLI::CheckedTransformer(kForms));
    app.add_option("--history", options.historyCount,
                   QOR_TRANSLATE_NOOP("cli", "模块中的历史告警记录数，0..65535（默认 12）"))
        ->check(CLI::Range(0, 65535));
    app.add_option(
           "--history-form", options.historyLong,
           QOR_TRANSLATE_NOOP("cli", "历史记录帧的 L = 433（长格式）或 413（短格式）；默认长格式"))
        ->transform(CLI::CheckedTransformer(kForms));
    app.add_option("--auto-records", options.autoRecords,
                   QOR_TRANSLATE_NOOP("cli", "自动保存的遥测记录数，0..65535（默认 8）"))
        ->check(CLI::Range(0, 65535));
    // The lower bound of 110 ms stays above the host's 100 ms end-of-block silence, so each stream
    // frame reaches the host as its own block.
    app.add_option("--stream-gap", options.streamGapMs,
                   QOR_TRANSLATE_NOOP("cli",
                                      "记录流各帧之间的静默（毫秒），110..10000（默认 200；\n"
                                      "主机在静默 100 ms 后结束一个数据块）"))
        ->check(CLI::Range(110, 10000));
    app.add_option("--message-every", options.messageEverySeconds,
                   QOR_TRANSLATE_NOOP("cli", "每 N 秒发送一条文字消息（0x94）；0 = 从不"))
        ->check(CLI::Range(0, 86400));
    // The option may repeat; each name is appended to `faultNames` and checked against
    // FaultNames().
    app.add_option("--fault", faultNames,
                   QOR_TRANSLATE_NOOP("cli",
                                      "在每个应答上加一种故障；可给多次：\n"
                                      "  garbage        每帧前加几个噪声字节\n"
                                      "  split          每帧被超过 100 ms 的停顿切成两段\n"
                                      "  stream         记录流的各帧紧接着发送\n"
                                      "  bad-checksum   错误的校验字节\n"
                                      "  wrong-address  帧带另一个总线地址\n"
                                      "  status         非零状态字节（7，操作错误）\n"
                                      "  silence        完全不应答\n"
                                      "  ignore-writes  确认写入（时钟、序列号、延时、K/B ……）\n"
                                      "                 但保留旧值"))
        ->check(CLI::IsMember(FaultNames()));
    AddLangOption(app, lang);
}

}  // namespace

// Static for the same reason as the other verbs: CLI11 holds references to them, and they only
// serve the help text.
void DescribeSimulate(CLI::App& app) {
    static sim::SimOptions options;
    static std::vector<std::string> faults;
    static int address = 0;
    static std::string lang;
    ConfigureSimulate(app, options, address, faults, lang);
}

int RunSimulate(int argc, char** argv, std::ostream& out, std::ostream& err) {
    sim::SimOptions options;
    std::vector<std::string> faultNames;
    int address = 0;
    std::string lang;  // applied before parsing, by the verb table
    CLI::App app{"", "simulate"};
    ConfigureSimulate(app, options, address, faultNames, lang);
    if (const auto status = ParseVerb(app, argc, argv, out, err)) {
        out << std::flush;
        return *status;
    }
    options.address = static_cast<std::uint8_t>(address);
    // Each name has passed the IsMember check against the names FaultName produces, so the parsed
    // optional is dereferenced directly.
    for (const std::string& name : faultNames) options.faults.push_back(*sim::ParseFaultName(name));

    // SIGINT and SIGTERM are taken with sigwait on this thread; blocking them before the
    // module's thread starts keeps them away from that thread.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigset_t previous;
    // The previous mask is kept and restored at the end, after the module is destroyed.
    pthread_sigmask(SIG_BLOCK, &stopSignals, &previous);

    int status = 0;
    {
        // The inner scope makes the module's destructor run before the signal mask is restored, so
        // the stop signals stay blocked for as long as the module exists.
        sim::VirtualModule module(options);
        std::string error;
        // On failure the error text from start goes to standard error and the verb returns 1;
        // otherwise it returns 0 after a signal.
        if (!module.start(&error)) {
            err << "qorbms simulate: " << error << "\n";
            status = 1;
        } else {
            // The device path is flushed at once, so a caller reading standard output can open the
            // pseudo-terminal while the module is running.
            out << module.devicePath() << "\n" << std::flush;
            int signal = 0;
            // Blocks until SIGINT or SIGTERM is pending. Which of the two arrived is not used;
            // either one stops the module.
            sigwait(&stopSignals, &signal);
            module.stop();
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return status;
}

}  // namespace qor::cli
