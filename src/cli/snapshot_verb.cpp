// `qorbms snapshot -o DIR`: everything the module tells, into one folder for a service ticket.
#include <CLI/CLI.hpp>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QSysInfo>
#include <algorithm>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "cli/module_verb.h"
#include "cli/read_items.h"
#include "cli/record_transfer.h"
#include "cli/verb_parser.h"
#include "common/ordered_json.h"
#include "common/whole_file.h"
#include "service/snapshot_report.h"

namespace qor::cli {
namespace {

struct SnapshotArgs {
    LinkOptions link;
    std::string dir;
};

void ConfigureSnapshot(CLI::App& app, SnapshotArgs& a) {
    app.description(QOR_TRANSLATE_NOOP(
        "cli",
        "读取模块能告知的一切，写入一个文件夹供服务工单使用：snapshot.json、历史告警记录和\n"
        "自动保存记录（history.csv、auto-saved.csv）以及本次会话的帧记录（trace.txt）。\n"
        "模块拒绝或未应答的项目在文件夹中标为缺失，并在标准错误输出中逐行说明；此时退出码为 1。\n"
        "额定容量例外：标准 3U 模块没有额定容量，缺少它只作说明，退出码仍为 0。"));
    app.add_option("-o,--output", a.dir, QOR_TRANSLATE_NOOP("cli", "文件夹（不存在时创建）"))
        ->required();
    AddLinkOptions(app, a.link);
}

constexpr int kSnapshotFormat = 2;

// Items a healthy module may lack: a standard 3U module has no rated capacity (the window
// offers it for the discrete BMS only), and the module does not tell its edition. Their
// absence is told like any other but does not fail the run.
constexpr std::string_view kItemsAModuleMayLack[] = {"capacity"};

struct MissingItem {
    std::string name;
    Message reason;
};

bool MayLack(std::string_view name) {
    return std::find(std::begin(kItemsAModuleMayLack), std::end(kItemsAModuleMayLack), name) !=
           std::end(kItemsAModuleMayLack);
}

// Writes one file of the snapshot; false after telling why on `err`.
bool WriteText(const QString& path, const QByteArray& bytes, std::ostream& err) {
    const common::FileWriteResult written = common::ReplaceFileContents(path, bytes);
    if (!written.ok) {
        err << "qorbms snapshot: " << Say(QOR_TEXT("cli", "无法写入 %1：%2"), path, written.error)
            << "\n";
    }
    return written.ok;
}

}  // namespace

void DescribeSnapshot(CLI::App& app) {
    static SnapshotArgs values;
    ConfigureSnapshot(app, values);
}

int RunSnapshot(int argc, char** argv, std::istream&, std::ostream& out, std::ostream& err) {
    CLI::App app{"", "snapshot"};
    SnapshotArgs a;
    ConfigureSnapshot(app, a);
    if (const auto status = ParseVerb(app, argc, argv, out, err)) return *status;
    UseLanguage(a.link.lang, a.link.dataDir);
    const QString dir = QString::fromStdString(a.dir);
    if (!QDir().mkpath(dir)) {
        err << "qorbms snapshot: " << Say(QOR_TEXT("cli", "无法建立文件夹 %1"), a.dir) << "\n";
        return kExitLocalWrite;
    }
    QElapsedTimer taken;
    taken.start();
    LinkSettings settings = ResolveLink(a.link);
    settings.keepTrace = true;  // trace.txt
    // Keys in the order things happen; "format" 2: values under their described keys (delays
    // in ms, capacity in Ah, the version's build date, the clock's time text).
    common::OrderedJson snapshot;
    snapshot.insert(QStringLiteral("format"), kSnapshotFormat);
    snapshot.insert(QStringLiteral("tool"), QStringLiteral("qorbms " QORBMS_VERSION));
    snapshot.insert(QStringLiteral("host"), QSysInfo::machineHostName());
    snapshot.insert(QStringLiteral("port"), settings.port);
    snapshot.insert(QStringLiteral("baud"), settings.baud);
    snapshot.insert(QStringLiteral("address"), settings.address);
    snapshot.insert(QStringLiteral("startedAt"),
                    QDateTime::currentDateTime().toString(Qt::ISODateWithMs));

    int status = kExitOk;
    std::vector<MissingItem> missing;
    {
        ModuleLink link(settings);
        if (const auto failed = Connect(link, err)) return *failed;
        QString lostReason;
        Message lost;  // the same, for standard error
        for (const ReadItem& item : kReadItems) {
            const QString name = QString::fromLatin1(item.name);
            if (!lostReason.isEmpty()) {
                snapshot.insert(name, QJsonObject{{QStringLiteral("missing"), lostReason}});
                missing.push_back({item.name, lost});
                continue;
            }
            const ItemRead r = ReadOne(link, item);
            if (r.answer.ok()) {
                snapshot.insert(name, r.json);
                continue;
            }
            // The item is missing; the snapshot goes on with the next one. The file gets the
            // reason in Chinese whatever the run's language.
            const QString reason = QString::fromStdString(r.answer.message.source());
            snapshot.insert(name, QJsonObject{{QStringLiteral("missing"), reason}});
            missing.push_back({item.name, r.answer.message});
            if (r.answer.exit == kExitPortError) {
                lostReason = reason;
                lost = r.answer.message;
                status = kExitPortError;
            }
        }
        // The two record logs as the window saves them.
        for (const auto& [name, autoSaved] :
             {std::pair{"history", false}, std::pair{"auto-saved", true}}) {
            const QString key = QString::fromLatin1(name);
            if (!lostReason.isEmpty()) {
                snapshot.insert(key, QJsonObject{{QStringLiteral("missing"), lostReason}});
                missing.push_back({name, lost});
                continue;
            }
            const QString file = key + QStringLiteral(".csv");
            std::ostringstream quiet;  // no progress line inside a snapshot
            const TransferResult r = RecordsToCsv(link, autoSaved, 0, dir + '/' + file, quiet);
            if (r.complete) {
                snapshot.insert(key, QJsonObject{{QStringLiteral("file"), file},
                                                 {QStringLiteral("records"), qint64(r.records)}});
            } else {
                const QString reason = QString::fromStdString(r.outcome.message.source());
                snapshot.insert(key, QJsonObject{{QStringLiteral("missing"), reason}});
                missing.push_back({name, r.outcome.message});
                if (r.outcome.exit == kExitPortError) {
                    lostReason = reason;
                    lost = r.outcome.message;
                    status = kExitPortError;
                }
                if (r.outcome.exit == kExitLocalWrite && status == kExitOk)
                    status = kExitLocalWrite;
            }
        }
        if (lostReason.isEmpty()) link.logout();
        QByteArray trace;
        for (const std::string& line : link.trace())
            trace += QByteArray::fromStdString(line) + '\n';
        if (!WriteText(dir + QStringLiteral("/trace.txt"), trace, err)) return kExitLocalWrite;
    }
    snapshot.insert(QStringLiteral("seconds"), static_cast<double>(taken.elapsed()) / 1000.0);
    const QString file = dir + QStringLiteral("/snapshot.json");
    if (!WriteText(file, snapshot.indented(), err)) return kExitLocalWrite;
    // One line per missing item, as `report` tells them; the folder stays as it is.
    bool lacking = false;
    for (const MissingItem& m : missing) {
        service::ReportItem item;
        item.name = m.name;
        item.reason.plain = QString::fromStdString(m.reason.shown());
        err << "qorbms snapshot: " << service::ProblemLine(item).toStdString() << "\n";
        lacking = lacking || !MayLack(m.name);
    }
    out << file.toStdString() << "\n";
    if (status == kExitOk && lacking) return kExitRefused;
    return status;
}

}  // namespace qor::cli
