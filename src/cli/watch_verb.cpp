// `qorbms watch`: telemetry queried periodically, one JSON line or the window's CSV row per
// answer; with --record also the window's NoModule.csv and Data.db, and a shared database;
// with --settings, --keep-going and --quiet the same as a service (qorbms-watch@.service).
#include <CLI/CLI.hpp>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryFile>
#include <csignal>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/interrupt.h"
#include "cli/message.h"
#include "cli/module_verb.h"
#include "cli/option_rules.h"
#include "cli/verb_parser.h"
#include "cli/watch_monitors.h"
#include "cli/watch_run.h"
#include "cli/watch_settings.h"
#include "common/data_paths.h"
#include "common/ini_file.h"
#include "common/whole_file.h"
#include "monitoring/telemetry_sink.h"
#include "store/forwarder.h"
#include "telemetry/telemetry_record_store.h"
#include "telemetry/telemetry_service.h"
#include "telemetry/telemetry_writer.h"

namespace qor::cli {
namespace {

// How long records may fail to be kept before a run without --keep-going ends (exit 5).
constexpr int kRecordFailureLimitMs = 30000;

struct WatchArgs {
    LinkOptions link;
    double every = 1.0;
    int count = 0;
    bool record = false;
    bool csv = false;
    std::string database;
    std::string settings;
    bool quiet = false;
    bool keepGoing = false;
    MonitorArgs monitors;
};

void ConfigureWatch(CLI::App& app, WatchArgs& a) {
    app.description(
        QOR_TRANSLATE_NOOP("cli", "定时查询遥测，每个应答输出一行 JSON（或一行 CSV）。"));
    app.add_option("--every", a.every, QOR_TRANSLATE_NOOP("cli", "两次查询之间的秒数"))
        ->check(NumberValidator(kEveryRule));
    app.add_option("--count", a.count,
                   QOR_TRANSLATE_NOOP(
                       "cli", "N 个应答后停止（默认：直到被中断；SIGTERM 为正常结束，退出码 0）"))
        ->check(CLI::Range(0, 1000000000));
    app.add_flag("--record", a.record,
                 Say(QOR_TEXT("cli",
                              "同窗口的自动查询一样，另写数据文件夹中的 DataAccess/NoModule.csv 和 "
                              "Data.db；数据文件夹无法使用时立即结束运行，记录连续 %1 秒无法保存时"
                              "也结束（退出码 5），除非给了 --keep-going；遇到其他程序锁住 Data.db "
                              "的行会等待（最多 %2 行），锁解除后写入"),
                     kRecordFailureLimitMs / 1000, telemetry::kHeldRowsMax));
    app.add_flag("--csv", a.csv,
                 QOR_TRANSLATE_NOOP("cli", "输出窗口的 NoModule.csv 行而不是 JSON 行"));
    app.add_option(
        "--database", a.database,
        QOR_TRANSLATE_NOOP("cli",
                           "与 --record 同用时，另把各行发送到此共享 PostgreSQL "
                           "数据库，postgresql://user@host:port/dbname（默认：ParaSeting.ini 的 "
                           "[Database] url=；密码放在 ~/.pgpass 或 PGPASSFILE）"));
    app.add_option("--settings", a.settings,
                   Say(QOR_TEXT("cli",
                                "INI 设置文件：[Watch] port、baud、address、interval、"
                                "timeout、data_dir、record、lang；[Database] url；[Mqtt] "
                                "url、ca、credentials、discovery_prefix、discovery；[Metrics] "
                                "listen（命令行给出的选项优先；每个值按其选项检查；GBK，"
                                "或带字节顺序标记的 UTF-8；最大 %1）"),
                       common::SizeLimitText(common::kIniFileLimit)));
    app.add_flag("--quiet", a.quiet, QOR_TRANSLATE_NOOP("cli", "不按应答输出行"));
    app.add_flag("--keep-going", a.keepGoing,
                 QOR_TRANSLATE_NOOP("cli",
                                    "计数应答错误而不结束运行，端口丢失时每 3 秒重新打开（同服务的"
                                    "运行方式）；与 --record 同用时，记录无法保存也继续运行（说明"
                                    "一次，计入 qorbms_record_errors_total）"));
    AddMonitorOptions(app, a.monitors);
    AddLinkOptions(app, a.link);
}

// Fills what the command line left open from the settings file; false after telling why.
bool ApplySettings(const CLI::App& app, WatchArgs& a, std::ostream& err) {
    if (a.settings.empty()) {
        if (a.link.dataDir.empty()) a.link.dataDir = ServiceStateDirectory().toStdString();
        return true;
    }
    const WatchSettingsRead read = ReadWatchSettings(QString::fromStdString(a.settings));
    if (!read.error.isEmpty()) {
        err << "qorbms watch: " << read.error.toStdString() << "\n";
        return false;
    }
    const WatchSettings& s = read.settings;
    const auto unset = [&app](const char* option) { return app.count(option) == 0; };
    const auto take = [&](const char* option, std::string& target, const QString& value) {
        if (unset(option) && !value.isEmpty()) target = value.toStdString();
    };
    take("--port", a.link.port, s.port);
    take("--lang", a.link.lang, s.lang);
    take("--data-dir", a.link.dataDir, s.dataDir);
    take("--database", a.database, s.databaseUrl);
    if (unset("--baud") && s.baud) a.link.baud = *s.baud;
    if (unset("--address") && s.address) a.link.address = *s.address;
    if (unset("--timeout") && s.timeoutMs) a.link.timeoutMs = *s.timeoutMs;
    if (unset("--every") && s.intervalSeconds) a.every = *s.intervalSeconds;
    // A service records unless its settings say otherwise.
    if (unset("--record")) a.record = s.record.value_or(true);
    ApplyMonitorSettings(app, s, a.monitors);
    if (a.link.dataDir.empty()) a.link.dataDir = ServiceStateDirectory().toStdString();
    return true;
}

// Why the data folder cannot hold the records at all (DataAccess cannot be made or holds no
// new file: a file or a device where the folder should be, /proc), or empty.
QString DataFolderUnusable(const QString& dataDir) {
    const QString folder = QDir(dataDir).filePath(QStringLiteral("DataAccess"));
    std::error_code error;
    std::filesystem::create_directories(QFile::encodeName(folder).toStdString(), error);
    if (error)
        return QString::fromStdString(
            Say(QOR_TEXT("cli", "无法使用数据文件夹 %1：%2"), folder, error.message()));
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".qorbms-probe-XXXXXX")));
    if (!probe.open())
        return QString::fromStdString(
            Say(QOR_TEXT("cli", "无法使用数据文件夹 %1：%2"), folder, probe.errorString()));
    return {};
}

}  // namespace

void DescribeWatch(CLI::App& app) {
    static WatchArgs values;
    ConfigureWatch(app, values);
}

int RunWatch(int argc, char** argv, std::istream&, std::ostream& out, std::ostream& err) {
    CLI::App app{"", "watch"};
    WatchArgs a;
    ConfigureWatch(app, a);
    if (const auto status = ParseVerb(app, argc, argv, out, err)) return *status;
    if (!ApplySettings(app, a, err)) return kExitUsage;
    UseLanguage(a.link.lang, a.link.dataDir);
    const bool record = a.record;

    if (!record && !a.database.empty()) {
        err << "qorbms watch: " << Say(QOR_TEXT("cli", "--database 须与 --record 同用")) << "\n";
        return kExitUsage;
    }
    // After ResolveLink: it sets the data folder of --data-dir.
    ModuleLink link(ResolveLink(a.link));
    std::unique_ptr<store::Forwarder> forwarder;
    if (record) {
        if (const QString unusable = DataFolderUnusable(common::DataDir()); !unusable.isEmpty()) {
            err << "qorbms watch: " << unusable.toStdString() << "\n";
            return kExitLocalWrite;
        }
        std::optional<int> exit;
        forwarder = MakeForwarder(a.database, err, exit);
        if (exit) return *exit;
    }
    // The monitors start before the module is reached: a broker or a scraper sees the tool
    // (and, with keep-going, that the module is away) while the port is still closed.
    Monitors monitors;
    if (const auto status = StartMonitors(a.monitors, monitors, err)) return *status;

    WatchPlan plan;
    plan.everyMs = static_cast<int>(a.every * 1000);
    plan.count = a.count;
    plan.csv = a.csv;
    plan.quiet = a.quiet;
    plan.keepGoing = a.keepGoing;
    std::unique_ptr<telemetry::TelemetryService> recorder;
    // A CSV line or a Data.db row that could not be written (the writer tries a busy database
    // again first) is told and ends the run with its own exit code.
    bool storeFailed = false;
    // Since when no record could be kept; invalid while they are.
    QElapsedTimer failingSince;
    bool failingTold = false;
    // Records that cannot be kept for kRecordFailureLimitMs end the run, unless --keep-going.
    plan.mustEnd = [&]() -> std::optional<int> {
        if (!failingSince.isValid() || failingSince.elapsed() < kRecordFailureLimitMs)
            return std::nullopt;
        if (a.keepGoing) {
            if (!failingTold)
                err << "qorbms watch: "
                    << Say(QOR_TEXT("cli", "%1 s 以来没有记录能保存；继续查询（--keep-going）"),
                           kRecordFailureLimitMs / 1000)
                    << "\n";
            failingTold = true;
            return std::nullopt;
        }
        err << "qorbms watch: "
            << Say(QOR_TEXT("cli", "%1 s 以来没有记录能保存；结束运行"),
                   kRecordFailureLimitMs / 1000)
            << "\n";
        return kExitLocalWrite;
    };
    WatchRun run(link, plan, out, err);
    for (monitoring::TelemetrySink* sink : monitors.sinks()) run.addSink(sink);
    run.onIdentity([&monitors] { monitors.identityRead(); });

    if (record) {
        telemetry::TelemetryService::Sinks sinks;
        sinks.showStatus = [&err, &storeFailed](bool success, const QString& text) {
            if (success) return;
            storeFailed = true;
            err << "qorbms: " << text.toStdString() << "\n";
        };
        sinks.stored = [&](const telemetry::StoreReport& r) {
            for (monitoring::TelemetrySink* sink : monitors.sinks()) {
                if (r.csvFailed > 0)
                    sink->recordErrors(monitoring::record_error::kCsv, r.csvFailed);
                if (r.rowsFailed > 0)
                    sink->recordErrors(monitoring::record_error::kDatabase, r.rowsFailed);
            }
            if (r.csvFailed > 0 || r.rowsFailed > 0) {
                if (!failingSince.isValid()) failingSince.start();
            } else if (r.csvLines > 0 || r.rows > 0) {
                failingSince.invalidate();
                failingTold = false;
            }
        };
        recorder = std::make_unique<telemetry::TelemetryService>(link.session(), common::DataDir(),
                                                                 std::move(sinks));
        if (forwarder) {
            // Each row carries the port and the serial number read at the last login.
            recorder->setForwarder(forwarder.get(), [&run] {
                const monitoring::ModuleIdentity& id = run.identity();
                return store::OutboxTags{id.portPath, id.serialNumber};
            });
            forwarder->start();
        }
    }
    // A signal ends the run between two answers: the line being written is finished first.
    const InterruptSignals interrupts;
    const WatchEnd end = run.exec();

    monitors.stop();   // "offline" said where it is said
    recorder.reset();  // NoModule.csv and Data.db closed
    // Whatever the server has not taken when the run ends waits in Data.db for the next run.
    if (forwarder) FlushForwarder(*forwarder, err);
    if (end.exit != kExitOk) return end.exit;
    if (a.keepGoing && end.errors > 0)
        err << "qorbms watch: "
            << SayCount(QOR_TEXT_N("cli", "%1 个应答，%n 次查询或连接失败"), end.errors,
                        end.answers)
            << "\n";
    if (end.signal != 0) {
        err << "qorbms watch: "
            << (end.answers == 1
                    ? Say(QOR_TEXT("cli", "收到一个应答后被 %1 停止"), SignalName(end.signal))
                    : Say(QOR_TEXT("cli", "收到 %2 个应答后被 %1 停止"), SignalName(end.signal),
                          end.answers));
        if (record) {
            const QString csvPath = telemetry::TelemetryCsvPath(common::DataDir());
            err << (storeFailed
                        ? Say(QOR_TEXT("cli", "；并非每个应答都能保存在 %1 和 Data.db 中"), csvPath)
                        : Say(QOR_TEXT("cli", "；每个应答都在 %1 和 Data.db 中"), csvPath));
        }
        err << "\n";
        if (storeFailed) return kExitLocalWrite;
        // A requested stop is the normal end of a service; Ctrl+C is an interruption.
        return end.signal == SIGTERM ? kExitOk : InterruptedExit(end.signal);
    }
    return storeFailed ? kExitLocalWrite : kExitOk;
}

}  // namespace qor::cli
