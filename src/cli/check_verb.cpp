// `qorbms check PLAN.toml [--junit FILE.xml] [--json] [--set-clock]`: an end-of-line check of
// one module against a plan. Every step of the plan runs, also after one failed; a read that
// is refused or gets no answer fails its steps with the reason. Exit 0 when every step passed,
// 1 when one failed, 2 for a plan or usage error (nothing sent), 3 when the module answers
// nothing at all, 4 for the port, 5 when the JUnit file cannot be written.
#include <CLI/CLI.hpp>
#include <QDateTime>
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "bms/calibration_files.h"
#include "bms/kb_block.h"
#include "bms/parameter_block.h"
#include "bms/system_control_texts.h"
#include "cli/commands.h"
#include "cli/message.h"
#include "cli/module_verb.h"
#include "cli/verb_parser.h"
#include "common/text_codec.h"
#include "common/whole_file.h"
#include "protocol/clock_block.h"
#include "serial_numbers/serial_field.h"
#include "serial_numbers/serial_values.h"
#include "service/check_plan.h"
#include "service/check_report.h"
#include "service/check_steps.h"
#include "telemetry/module_telemetry.h"

namespace qor::cli {
namespace {

// The parsed command line of one check. An empty junit path means no JUnit file is written.
// setClock makes the clock group run even when the plan has no drift limit.
struct CheckArgs {
    LinkOptions link;
    std::string plan;
    std::string junit;
    bool setClock = false;
};

// One step with its reason as a message (a judged step's marked text, or a read's outcome).
struct Result {
    service::Step step;
    // Left default-constructed when the step carries no reason source; it holds the outcome's
    // message when a read failed.
    Message reason;
};

// Reads what the plan needs from one module and turns each read into step results. While doing so
// it notes whether any request got an answer at all and whether the port was lost, and RunCheck
// uses both to choose the exit code. Call run once per Checker, because it moves the collected
// results out.
class Checker {
  public:
    Checker(ModuleLink& link, const service::CheckPlan& plan) : link_(link), plan_(plan) {}

    // Runs every step of the plan; kExitPortError when the port went away.
    std::vector<Result> run(bool setClock) {
        // Each group runs only when the plan asks for it. A failed read fails only the steps of
        // its own group, so the later groups still run.
        if (plan_.needsTelemetry()) telemetry();
        if (plan_.golden) params();
        if (plan_.kRange) calibration();
        // With --set-clock the clock group runs even when the plan has no drift limit, so the
        // module clock is still set.
        if (plan_.maxDriftS || setClock) clock(setClock);
        if (plan_.serialPattern) serial();
        // The result list is moved out here, so a second run on the same Checker would not see the
        // earlier results.
        return std::move(results_);
    }
    bool anyAnswer() const { return answered_; }
    bool portLost() const { return portLost_; }

  private:
    void add(service::Step step) {
        Message reason;
        // A step without a reason source keeps the empty default message. Otherwise its arguments
        // become messages that are substituted into the reason text.
        if (step.reason.source) {
            std::vector<Message> args(step.reasonArgs.begin(), step.reasonArgs.end());
            reason = Message(step.reason, std::move(args));
        }
        results_.push_back({std::move(step), std::move(reason)});
    }
    // Every step in `names` fails with the outcome's message.
    void unread(const std::vector<std::string>& names, const Outcome& why) {
        // Every named step gets the plan's failing UnreadStep, and all of them share the same
        // outcome message. One refused read therefore accounts for every step it would have fed.
        for (const std::string& name : names)
            results_.push_back({service::UnreadStep(plan_, name), why.message});
    }
    // Whether the outcome has an answer; notes what the run has seen.
    bool note(const Outcome& o) {
        // Only no-answer and lost-port outcomes leave answered_ false; a refusal still counts as
        // an answer. A module that refuses everything therefore ends with the failed-step exit,
        // not exit 3.
        if (o.exit != kExitNoAnswer && o.exit != kExitPortError) answered_ = true;
        if (o.exit == kExitPortError) portLost_ = true;
        return o.ok();
    }
    template <typename Value>
    bool usable(const Reading<Value>& r, const std::vector<std::string>& names) {
        // A reading cannot be judged in two cases: its outcome failed, or its answer decoded only
        // in part. Either way every step it would feed fails with the reason, and the caller skips
        // judging.
        if (!note(r.outcome)) {
            unread(names, r.outcome);
            return false;
        }
        if (!r.decoded.complete()) {
            // The outcome is copied so that its exit code is kept; only the message is replaced.
            Outcome incomplete = r.outcome;
            incomplete.message = Message(QOR_TEXT("cli", "应答不完整"));
            unread(names, incomplete);
            return false;
        }
        return true;
    }
    // The telemetry steps are those the plan names under limits. or status.; the list is rebuilt
    // from StepNames on each call.
    std::vector<std::string> telemetryNames() const {
        std::vector<std::string> names;
        for (const std::string& n : service::StepNames(plan_))
            if (n.starts_with("limits.") || n.starts_with("status.")) names.push_back(n);
        return names;
    }

    void telemetry() {
        std::vector<telemetry::ModuleTelemetry> samples;
        // The plan's samples count of reads is taken in turn. If one read is unusable, every
        // telemetry step fails and the samples already read are dropped, so limits are only judged
        // on a full set.
        for (int i = 0; i < plan_.samples; ++i) {
            const Reading<telemetry::ModuleTelemetry> r = link_.read(telemetry::kTelemetryAnswer);
            if (!usable(r, telemetryNames())) return;
            samples.push_back(r.value());
        }
        for (service::Step& step : service::TelemetrySteps(plan_, samples)) add(std::move(step));
    }
    void params() {
        const Reading<bms::ParameterValues> r = link_.read(bms::kParametersAnswer);
        // One parameter read feeds the single params.golden step.
        if (usable(r, {"params.golden"})) add(service::ParameterStep(plan_, r.value()));
    }
    void calibration() {
        const Reading<bms::KbReading> r = link_.read(bms::kKbAnswer);
        // This group runs only when plan_.kRange is set, so the dereference always has a value.
        if (usable(r, {"calibration.k_range"}))
            add(service::CalibrationStep(*plan_.kRange, r.value()));
    }
    void clock(bool setClock) {
        // Without a [clock] step a refused setting is a step of its own.
        const std::vector<std::string> names{plan_.maxDriftS ? "clock.max_drift_s" : "clock.set"};
        // The clock is set before it is read, so the measured drift is that of the freshly set
        // clock. A failed set skips the read and fails the named step instead.
        if (setClock) {
            const Outcome set = link_.request(
                protocol::code::kSetClock,
                protocol::EncodeClockBlock(bms::ClockOf(QDateTime::currentDateTime())));
            if (!note(set)) {
                unread(names, set);
                return;
            }
        }
        // With --set-clock but no drift limit, a successful set adds no step at all.
        if (!plan_.maxDriftS) return;
        const Reading<protocol::ClockBlock> r = link_.read(protocol::kClockAnswer);
        if (!usable(r, names)) return;
        const QDateTime module = TimeOf(r.value());
        // When the clock fields do not form a date, the step fails with the raw clock text instead
        // of a drift.
        if (!module.isValid()) {
            Outcome bad = r.outcome;
            bad.message =
                Message(QOR_TEXT("cli", "模块的时钟不是日期：%1"), {bms::ClockTimeText(r.value())});
            unread(names, bad);
            return;
        }
        // The drift is module time minus local time in seconds, positive when the module runs
        // ahead. For example, module 10:00:05 against local 10:00:00 gives 5.
        add(service::ClockStep(*plan_.maxDriftS, QDateTime::currentDateTime().secsTo(module)));
    }
    void serial() {
        const Reading<serial_numbers::SerialField> r =
            link_.read(serial_numbers::kSerialNumberAnswer);
        if (!usable(r, {"serial.pattern"})) return;
        // The serial field is rendered as text first, and that text is what the plan's pattern is
        // matched against.
        const std::string text = serial_numbers::SerialNumberText(r.value()).toStdString();
        add(service::SerialStep(*plan_.serialPattern, text));
    }

    ModuleLink& link_;
    const service::CheckPlan& plan_;
    std::vector<Result> results_;
    // Stays false only when every request ended with no answer or a lost port.
    bool answered_ = false;
    bool portLost_ = false;
};

// The steps with their reasons in the run's language: the table, the JSON and the JUnit file
// tell the same words.
std::vector<service::ReportedStep> Reported(const std::vector<Result>& results) {
    std::vector<service::ReportedStep> steps;
    for (const Result& r : results)
        steps.push_back(
            {r.step.name, r.step.expected, r.step.measured, r.step.passed, r.reason.shown()});
    return steps;
}

// The table of steps: step, expected, measured, result, and the reason of a failed one.
void PrintTable(std::ostream& out, const std::string& title,
                const std::vector<service::ReportedStep>& steps) {
    const std::string head[] = {Say(QOR_TEXT("cli", "步骤")), Say(QOR_TEXT("cli", "期望")),
                                Say(QOR_TEXT("cli", "实测")), Say(QOR_TEXT("cli", "结果"))};
    const std::string pass = Say(QOR_TEXT("cli", "通过"));
    const std::string fail = Say(QOR_TEXT("cli", "失败"));
    // Row 0 is the header, so the column widths computed below also fit the captions.
    std::vector<std::array<std::string, 4>> rows;
    rows.push_back({head[0], head[1], head[2], head[3]});
    for (const service::ReportedStep& s : steps)
        rows.push_back({s.name, s.expected, s.measured,
                        s.passed ? pass : fail + (s.reason.empty() ? "" : ": " + s.reason)});
    // Widths by characters, not bytes (the captions may be Chinese, units hold "°").
    const auto width = [](const std::string& t) { return QString::fromStdString(t).size(); };
    // Only the first three columns are padded; the result column comes last and is written
    // unpadded.
    std::array<qsizetype, 3> widths{};
    for (const auto& row : rows)
        for (std::size_t c = 0; c < widths.size(); ++c)
            widths[c] = std::max(widths[c], width(row[c]));
    if (!title.empty()) out << title << "\n";
    for (const auto& row : rows) {
        for (std::size_t c = 0; c < widths.size(); ++c)
            out << row[c]
                << std::string(static_cast<std::size_t>(widths[c] - width(row[c]) + 2), ' ');
        out << row[3] << "\n";
    }
    const auto failed =
        std::count_if(steps.begin(), steps.end(), [](const auto& s) { return !s.passed; });
    // The closing summary counts all steps and the failed ones.
    out << Say(QOR_TEXT("cli", "%1 步，%2 步失败"), steps.size(), failed) << "\n";
}

// Shared by DescribeCheck and RunCheck, so the help, the completion script and a real run all see
// the same options.
void ConfigureCheck(CLI::App& app, CheckArgs& a) {
    app.description(QOR_TRANSLATE_NOOP(
        "cli",
        "按检查计划（TOML）检查一个模块：遥测的限值、状态位、参数与标准 .bms 文件的比较、每个校准 "
        "K 的范围、时钟偏差和序列号的模式。退出码 0 每步通过，1 有步骤失败，2 "
        "计划或用法错误（未发送任何请求），3 完全没有应答，4 端口，5 无法写入 JUnit 文件。"));
    app.add_option("plan", a.plan,
                   Say(QOR_TEXT("cli",
                                "PLAN.toml，最大 %1（也可以是管道）；其标准文件须是最大 "
                                "%2 的普通文件"),
                       common::SizeLimitText(service::kPlanFileLimit),
                       common::SizeLimitText(bms::kCalibrationFileLimit)))
        ->required();
    app.add_option("--junit", a.junit, QOR_TRANSLATE_NOOP("cli", "把各步骤写入 JUnit XML 文件"));
    app.add_flag("--set-clock", a.setClock,
                 QOR_TRANSLATE_NOOP("cli", "检查时钟前把模块时钟设为本机时间"));
    AddLinkOptions(app, a.link);
}

}  // namespace

void DescribeCheck(CLI::App& app) {
    // Static because the parser binds its options to these variables and keeps them beyond this
    // call; their values are never read.
    static CheckArgs values;
    ConfigureCheck(app, values);
}

int RunCheck(int argc, char** argv, std::istream&, std::ostream& out, std::ostream& err) {
    CLI::App app{"", "check"};
    CheckArgs a;
    ConfigureCheck(app, a);
    if (const auto status = ParseVerb(app, argc, argv, out, err)) return *status;
    // The language is chosen before the plan is read, so plan errors are already shown in it.
    UseLanguage(a.link.lang, a.link.dataDir);

    const service::ParsedPlan parsed = service::ReadCheckPlan(a.plan);
    // A plan error is printed as file[:line:column]: text and ends the run before the port is
    // opened.
    if (!parsed.plan) {
        const service::PlanError& e = parsed.error;
        std::vector<Message> args(e.args.begin(), e.args.end());
        err << "qorbms check: " << e.file;
        // Line and column are printed only when the error has a nonzero line.
        if (e.line) err << ":" << e.line << ":" << e.column;
        err << ": " << Message(e.text, std::move(args)).shown() << "\n";
        return kExitUsage;
    }
    const service::CheckPlan& plan = *parsed.plan;

    ModuleLink link(ResolveLink(a.link));
    if (const auto status = Connect(link, err)) return *status;
    Checker checker(link, plan);
    const std::vector<Result> results = checker.run(a.setClock);
    // A lost port outranks everything else: no table and no JUnit file are written, not even for
    // the steps already judged.
    if (checker.portLost()) {
        err << "qorbms check: " << Say(QOR_TEXT("cli", "端口已断开")) << "\n";
        return kExitPortError;
    }
    // When no request got any answer, the first step's reason stands for the whole run. An empty
    // result list falls through to the table and exits 0.
    if (!checker.anyAnswer() && !results.empty()) {
        err << "qorbms check: " << results.front().reason.shown() << "\n";
        return kExitNoAnswer;
    }

    const std::vector<service::ReportedStep> shown = Reported(results);
    if (a.link.json)
        out << service::CheckJson(plan.title, shown).toStdString() << "\n";
    else
        PrintTable(out, plan.title, shown);
    // The JUnit file is written after the table, so a failed write still leaves the output
    // printed. It turns the exit into the local-write status even when every step passed.
    if (!a.junit.empty()) {
        const common::FileWriteResult written = common::ReplaceFileContents(
            QString::fromStdString(a.junit), service::JUnitXml(plan.title, shown));
        if (!written) {
            err << "qorbms check: "
                << Say(QOR_TEXT("cli", "无法写入 %1：%2"), a.junit, written.error) << "\n";
            return kExitLocalWrite;
        }
    }
    const bool passed =
        std::all_of(results.begin(), results.end(), [](const Result& r) { return r.step.passed; });
    return passed ? kExitOk : kExitRefused;
}

}  // namespace qor::cli
