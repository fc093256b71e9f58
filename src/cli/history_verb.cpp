// `qorbms history -o FILE.csv`: the alarm history (or the auto-saved telemetry) into the
// window's CSV file, optionally kept in Data.db, sent to a shared database and erased in the
// module.
#include <CLI/CLI.hpp>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "cli/commands.h"
#include "cli/interrupt.h"
#include "cli/module_verb.h"
#include "cli/record_transfer.h"
#include "cli/verb_parser.h"
#include "common/data_paths.h"
#include "protocol/codes.h"
#include "records/record_store.h"
#include "store/forwarder.h"
#include "store/sql_table_writer.h"

namespace qor::cli {
namespace {

struct HistoryArgs {
    LinkOptions link;
    bool autoSaved = false;
    int last = 0;  // 0: the whole alarm history
    std::string file;
    bool erase = false;
    std::string database;
};

void ConfigureHistory(CLI::App& app, HistoryArgs& a) {
    app.description(QOR_TRANSLATE_NOOP(
        "cli",
        "把模块的历史告警记录（或自动保存的遥测记录）读入窗口格式的 CSV 文件，记录到达即写入。\n"
        "读取期间文件名为 NAME.partial.csv；传输完整后改名为 NAME.csv。"));
    app.add_flag("--auto-saved", a.autoSaved,
                 QOR_TRANSLATE_NOOP("cli", "改为读取自动保存的遥测记录"));
    app.add_option("--last", a.last, QOR_TRANSLATE_NOOP("cli", "只读最新的 N 条告警记录（1..256）"))
        ->check(CLI::Range(1, 256));
    app.add_option("-o,--output", a.file, QOR_TRANSLATE_NOOP("cli", "CSV 文件"))->required();
    app.add_flag("--erase", a.erase, QOR_TRANSLATE_NOOP("cli", "传输完整并核对后擦除模块中的记录"));
    app.add_option("--database", a.database,
                   QOR_TRANSLATE_NOOP("cli",
                                      "完整传输的记录也存入 Data.db 并发送到此共享 PostgreSQL "
                                      "数据库，postgresql://user@host:port/"
                                      "dbname（默认：ParaSeting.ini 的 [Database] url=）"));
    AddLinkOptions(app, a.link);
}

}  // namespace

void DescribeHistory(CLI::App& app) {
    static HistoryArgs values;
    ConfigureHistory(app, values);
}

int RunHistory(int argc, char** argv, std::istream&, std::ostream& out, std::ostream& err) {
    CLI::App app{"", "history"};
    HistoryArgs a;
    ConfigureHistory(app, a);
    if (const auto status = ParseVerb(app, argc, argv, out, err)) return *status;
    UseLanguage(a.link.lang, a.link.dataDir);
    if (a.autoSaved && a.last > 0) {
        err << "qorbms history: " << Say(QOR_TEXT("cli", "--last 只用于告警历史")) << "\n";
        return kExitUsage;
    }
    ModuleLink link(ResolveLink(a.link));
    std::optional<int> exit;
    const std::unique_ptr<store::Forwarder> forwarder = MakeForwarder(a.database, err, exit);
    if (exit) return *exit;
    if (const auto status = Connect(link, err)) return *status;
    QList<QVariantList> tableRows;
    // Ctrl+C or SIGTERM ends the transfer after the frame being written; the partial file
    // keeps what arrived and the exit status is 128 + the signal.
    const InterruptSignals interrupts;
    const TransferResult r = RecordsToCsv(link, a.autoSaved, a.last, QString::fromStdString(a.file),
                                          err, forwarder ? &tableRows : nullptr);
    if (!r.complete) return Fail(err, r.outcome);
    if (forwarder) {
        // The transfer's records in one transaction with their outbox rows, then sent.
        store::SqlTableWriter writer(
            store::DataDbConnection(common::DataDir()),
            a.autoSaved ? records::AutoRecordTable() : records::HistoryRecordTable());
        writer.enableOutbox({link.settings().port, {}});
        const QString error = writer.insertRows(tableRows);
        if (!error.isEmpty()) {
            // The CSV file holds the records; the module keeps them too.
            err << "qorbms: Data.db: " << error.toStdString() << "\n";
            if (a.erase)
                err << "qorbms history: " << Say(QOR_TEXT("cli", "什么也没有擦除")) << "\n";
            return kExitLocalWrite;
        }
        forwarder->start();
        FlushForwarder(*forwarder, err);
    }
    if (a.erase) {
        // Only a transfer that delivered every record it announced is erased.
        if (r.records != r.total) {
            err << "qorbms history: "
                << Say(QOR_TEXT("cli", "%2 条记录中到达 %1 条；什么也没有擦除"), r.records, r.total)
                << "\n";
            return kExitRefused;
        }
        namespace c = protocol::code;
        const Outcome erased = link.command(a.autoSaved ? c::kEraseAutoRecords : c::kEraseHistory);
        if (!erased.ok()) return Fail(err, erased);
    }
    out << (a.erase ? Say(QOR_TEXT("cli", "%1 条记录在 %2 中，已在模块中擦除"), r.records, a.file)
                    : Say(QOR_TEXT("cli", "%1 条记录在 %2 中"), r.records, a.file))
        << "\n";
    return kExitOk;
}

}  // namespace qor::cli
