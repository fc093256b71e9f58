// `qorbms watch`: telemetry queried periodically, one JSON line or the window's CSV row per
// answer; with --record also the window's NoModule.csv and Data.db, and a shared database.
#include <CLI/CLI.hpp>
#include <QDateTime>
#include <csignal>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/interrupt.h"
#include "cli/module_verb.h"
#include "cli/verb_parser.h"
#include "common/data_paths.h"
#include "protocol/codes.h"
#include "store/forwarder.h"
#include "telemetry/module_telemetry.h"
#include "telemetry/telemetry_fields.h"
#include "telemetry/telemetry_record_store.h"
#include "telemetry/telemetry_service.h"

namespace qor::cli {
namespace {

struct WatchArgs {
    LinkOptions link;
    double every = 1.0;
    int count = 0;
    bool record = false;
    bool csv = false;
    std::string database;
};

void ConfigureWatch(CLI::App& app, WatchArgs& a) {
    app.description(
        "Queries telemetry periodically and prints one JSON line (or CSV row) per answer.");
    app.add_option("--every", a.every, "seconds between queries")->check(CLI::Range(0.05, 86400.0));
    app.add_option("--count", a.count,
                   "stop after N answers (default: until interrupted; SIGTERM is a normal end, "
                   "exit 0)")
        ->check(CLI::Range(0, 1000000000));
    app.add_flag("--record", a.record,
                 "also write DataAccess/NoModule.csv and Data.db in the data folder, as the "
                 "window's automatic query does");
    app.add_flag("--csv", a.csv, "the window's NoModule.csv rows instead of JSON lines");
    app.add_option("--database", a.database,
                   "with --record, also send the rows to this shared PostgreSQL database, "
                   "postgresql://user@host:port/dbname (default: [Database] url= of "
                   "ParaSeting.ini; the password goes in ~/.pgpass or PGPASSFILE)");
    AddLinkOptions(app, a.link);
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
    UseLanguage(a.link.lang, a.link.dataDir);
    const LinkOptions& o = a.link;
    const double every = a.every;
    const int count = a.count;
    const bool record = a.record;
    const bool csv = a.csv;

    if (!record && !a.database.empty()) {
        err << "qorbms watch: " << Say(QOR_TEXT("cli", "--database 须与 --record 同用")) << "\n";
        return kExitUsage;
    }
    // After ResolveLink: it sets the data folder of --data-dir.
    ModuleLink link(ResolveLink(o));
    std::unique_ptr<store::Forwarder> forwarder;
    if (record) {
        std::optional<int> exit;
        forwarder = MakeForwarder(a.database, err, exit);
        if (exit) return *exit;
    }
    std::unique_ptr<telemetry::TelemetryService> recorder;
    if (const auto status = Connect(link, err)) return *status;
    // A CSV line or a Data.db row that could not be written (the writer tries a busy database
    // again first) is told and ends the run with its own exit code.
    bool storeFailed = false;
    if (record) {
        telemetry::TelemetryService::Sinks sinks;
        sinks.showStatus = [&err, &storeFailed](bool success, const QString& text) {
            if (success) return;
            storeFailed = true;
            err << "qorbms: " << text.toStdString() << "\n";
        };
        recorder = std::make_unique<telemetry::TelemetryService>(link.session(), common::DataDir(),
                                                                 std::move(sinks));
        if (forwarder) {
            const QString port = link.settings().port;
            recorder->setForwarder(forwarder.get(), [port] { return store::OutboxTags{port, {}}; });
            forwarder->start();
        }
    }
    // Whatever the server has not taken when the run ends waits in Data.db for the next run.
    const auto flushForwarder = [&forwarder, &err] {
        if (forwarder && !forwarder->flush(10000))
            err << "qorbms: "
                << Say(QOR_TEXT("cli", "数据库：%1 行在 Data.db 中等待下次运行"),
                       forwarder->state().pending)
                << "\n";
    };
    // The CSV is the window's NoModule.csv, byte for byte (GBK, CR LF).
    if (csv) out << telemetry::TelemetryCsvHeader().toStdString();
    // A signal ends the run between two answers: the line being written is finished first.
    const InterruptSignals interrupts;
    int answers = 0;
    for (int n = 0; count == 0 || n < count; ++n) {
        if (n > 0 && !InterruptSignals::sleep(static_cast<int>(every * 1000))) break;
        if (InterruptSignals::received() != 0) break;
        const Outcome answer = link.command(protocol::code::kTelemetry);
        if (!answer.ok()) {
            if (InterruptSignals::received() != 0) break;
            const int exit = Fail(err, answer);
            flushForwarder();
            return exit;
        }
        if (csv) {
            out << telemetry::TelemetryCsvLine(telemetry::RecordTimeNow(),
                                               telemetry::DecodeModuleTelemetry(answer.view()))
                       .toStdString();
        } else {
            // The time first, then the values in the grid's order, as `read telemetry --json`.
            common::OrderedJson json;
            json.insert(QStringLiteral("time"),
                        QDateTime::currentDateTime().toString(Qt::ISODateWithMs));
            json.insert(protocol::ShowAll(telemetry::TelemetryDescriptions(),
                                          telemetry::DecodeModuleTelemetry(answer.view())));
            PrintJson(out, json);
        }
        out.flush();
        ++answers;
    }
    recorder.reset();  // NoModule.csv and Data.db closed
    flushForwarder();
    if (const int signal = InterruptSignals::received(); signal != 0) {
        err << "qorbms watch: "
            << (answers == 1 ? Say(QOR_TEXT("cli", "收到一个应答后被 %1 停止"), SignalName(signal))
                             : Say(QOR_TEXT("cli", "收到 %2 个应答后被 %1 停止"),
                                   SignalName(signal), answers));
        if (record) {
            const QString csvPath = telemetry::TelemetryCsvPath(common::DataDir());
            err << (storeFailed
                        ? Say(QOR_TEXT("cli", "；并非每个应答都能保存在 %1 和 Data.db 中"), csvPath)
                        : Say(QOR_TEXT("cli", "；每个应答都在 %1 和 Data.db 中"), csvPath));
        }
        err << "\n";
        if (storeFailed) return kExitLocalWrite;
        // A requested stop is the normal end of a service; Ctrl+C is an interruption.
        return signal == SIGTERM ? kExitOk : InterruptedExit(signal);
    }
    return storeFailed ? kExitLocalWrite : kExitOk;
}

}  // namespace qor::cli
