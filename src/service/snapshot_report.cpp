/*
 * Reads a snapshot folder into a SnapshotReport. snapshot.json is parsed first and its run values
 * go to the file's own item. Each name of kSnapshotItems is then turned into shown values by
 * ItemValues, which uses ByKey for format 2 and FromFields for format 1, and the telemetry and
 * parameter values are folded back into their records. history.csv and auto-saved.csv go through
 * ReadRecordFile, where snapshot.json's "missing" and "file" entries speak first; trace.txt is
 * only counted by lines. Every file read goes through ReadFolderFile, which keeps reads inside the
 * folder's canonical path and turns each failure into an item state and a Reason that problems()
 * and ProblemLine report.
 */
#include "service/snapshot_report.h"

#include <sys/stat.h>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "bms/adc_readings.h"
#include "bms/device_blocks.h"
#include "bms/kb_block.h"
#include "bms/run_history.h"
#include "bms/system_control_texts.h"
#include "common/tr.h"
#include "common/whole_file.h"
#include "protocol/clock_block.h"
#include "serial_numbers/serial_values.h"
#include "telemetry/telemetry_fields.h"

namespace qor::service {
namespace {

using protocol::Shown;
using protocol::ShownValue;
using protocol::ValueDescription;

// The folder counts as a snapshot when at least one of these four files exists.
constexpr const char* kSnapshotJson = "snapshot.json";
constexpr const char* kHistoryCsv = "history.csv";
constexpr const char* kAutoSavedCsv = "auto-saved.csv";
constexpr const char* kTraceTxt = "trace.txt";

// The run's own values in snapshot.json (context "report").
struct RunValue {
    std::string_view key;
    std::string_view caption;
    std::string_view unit;
};
// ReadRunValues pushes these in this order; a key that is absent from snapshot.json, or is neither
// a number nor a text, is skipped.
constexpr RunValue kRunValues[] = {
    {"tool", QOR_TRANSLATE_NOOP("report", "工具版本"), ""},
    {"host", QOR_TRANSLATE_NOOP("report", "主机"), ""},
    {"port", QOR_TRANSLATE_NOOP("report", "端口"), ""},
    {"baud", QOR_TRANSLATE_NOOP("report", "波特率"), ""},
    {"address", QOR_TRANSLATE_NOOP("report", "地址"), ""},
    {"startedAt", QOR_TRANSLATE_NOOP("report", "快照时间"), ""},
    {"seconds", QOR_TRANSLATE_NOOP("report", "快照用时"), QOR_TRANSLATE_NOOP("report", "s")},
};
// The caption of the clock item's extra "driftSeconds" value, which the clock's description table
// does not hold.
constexpr std::string_view kDriftCaption = QOR_TRANSLATE_NOOP("report", "时钟偏差（模块减主机）");
constexpr std::string_view kSecondsUnit = QOR_TRANSLATE_NOOP("report", "s");

struct ItemName {
    std::string_view name;
    TrText title;
};
// ItemTitle searches this list in order; a name that is not listed gets the title "?".
constexpr ItemName kItemTitles[] = {
    {"telemetry", QOR_TEXT("report", "遥测")},
    {"params", QOR_TEXT("report", "保护参数")},
    {"kb", QOR_TEXT("report", "校准值（K/B）")},
    {"version", QOR_TEXT("report", "版本")},
    {"clock", QOR_TEXT("report", "模块时钟")},
    {"delays", QOR_TEXT("report", "过流保护延时")},
    {"capacity", QOR_TEXT("report", "额定容量")},
    {"adc", QOR_TEXT("report", "ADC 值")},
    {"serial", QOR_TEXT("report", "序列号")},
    {"exit-history", QOR_TEXT("report", "运行历史")},
    {"history", QOR_TEXT("report", "历史告警记录")},
    {"auto-saved", QOR_TEXT("report", "自动保存记录")},
    {"trace", QOR_TEXT("report", "帧记录")},
    {"snapshot.json", QOR_TEXT("report", "快照文件")},
};

// A reader's Reason: plain stays empty, so shown() translates `text` with `args`.
Reason Because(TrText text, QStringList args = {}) {
    return {text, std::move(args), {}};
}

// A JSON number or text as a shown value; nullopt for anything else.
std::optional<Shown> ShownOf(const QJsonValue& v) {
    if (v.isString()) return Shown(v.toString().toStdString());
    if (v.isDouble()) {
        const double d = v.toDouble();
        // A whole number below 9e15 in magnitude becomes an integer, so 42.0 shows as 42 and
        // TelemetryOf/ParametersOf can take it; below 2^53 a double holds every integer exactly.
        // 3.5 or 1e16 become text through QString::number.
        if (std::isfinite(d) && d == std::floor(d) && std::abs(d) < 9.0e15)
            return Shown(static_cast<std::int64_t>(d));
        return Shown(QString::number(d).toStdString());
    }
    return std::nullopt;
}

// Format 2: each described value under its key. False when none is there.
template <typename Record>
bool ByKey(const QJsonObject& o, std::span<const ValueDescription<Record>> rows,
           std::vector<ShownValue>& out) {
    // One key found is enough: keys that are absent or of another JSON type are skipped, so a
    // partial item still counts as present.
    bool any = false;
    for (const ValueDescription<Record>& d : rows) {
        const auto v = ShownOf(o.value(QLatin1String(d.key.data(), qsizetype(d.key.size()))));
        if (!v) continue;
        out.push_back({d.key, d.context, d.caption, d.unit, *v, d.within});
        any = true;
    }
    return any;
}

// Format 1: the raw fields under the field table's names into the record, then shown through
// its descriptions as format 2 would have them; a text the snapshot wrote under a
// description's key (the version's texts, the exit reason) is taken as written. False when
// none of the fields is there.
template <typename Record>
bool FromFields(const QJsonObject& o, std::span<const protocol::Field<Record>> fields,
                std::span<const ValueDescription<Record>> rows, std::vector<ShownValue>& out) {
    // The record starts zeroed, so once any field is found, the fields absent from the object show
    // as zero. Only JSON numbers are taken, truncated to int64 before the field's setter.
    Record record{};
    bool any = false;
    for (const protocol::Field<Record>& f : fields) {
        const QJsonValue v = o.value(QLatin1String(f.name.data(), qsizetype(f.name.size())));
        if (!v.isDouble()) continue;
        f.access.set(record, static_cast<std::int64_t>(v.toDouble()));
        any = true;
    }
    if (!any) return false;
    // Every description yields a row, including those whose fields were absent.
    for (const ValueDescription<Record>& d : rows) {
        Shown shown = d.show(record);
        const QJsonValue text = o.value(QLatin1String(d.key.data(), qsizetype(d.key.size())));
        // A string under the description's own key replaces the value shown from the record.
        if (text.isString()) shown = text.toString().toStdString();
        out.push_back({d.key, d.context, d.caption, d.unit, std::move(shown), d.within});
    }
    return true;
}

template <typename Record>
bool Described(const QJsonObject& o, int format, std::span<const protocol::Field<Record>> fields,
               std::span<const ValueDescription<Record>> rows, std::vector<ShownValue>& out) {
    // Only format 1 reads raw fields; any other number, such as 2 or 3, is read by key.
    return format == 1 ? FromFields(o, fields, rows, out) : ByKey(o, rows, out);
}

// The values of one item; false when the object holds none of them.
bool ItemValues(std::string_view name, const QJsonObject& o, int format,
                std::vector<ShownValue>& out) {
    // The time is pushed before the described values. The size comparison ignores it, so a
    // telemetry object holding only "time" is not present.
    if (name == "telemetry") {
        if (const auto time = ShownOf(o.value(QStringLiteral("time"))))
            out.push_back({"time", "telemetry", telemetry::kRecordTimeCaption, "", *time});
        const std::size_t before = out.size();
        ByKey<telemetry::ModuleTelemetry>(o, telemetry::TelemetryDescriptions(), out);
        return out.size() > before;
    }
    if (name == "params") return ByKey<bms::ParameterValues>(o, bms::ParameterDescriptions(), out);
    if (name == "kb") {
        // The presence of "ChargeSK" alone picks the long K/B form.
        const bms::KbForm form =
            o.contains(QStringLiteral("ChargeSK")) ? bms::KbForm::Long : bms::KbForm::Short;
        return ByKey<bms::KbBlock>(o, bms::KbDescriptions(form), out);
    }
    // Which version descriptions apply depends only on whether the object has "hardware".
    if (name == "version")
        return Described<bms::VersionBlock>(
            o, format, bms::VersionFields(),
            bms::VersionDescriptions(o.contains(QStringLiteral("hardware"))), out);
    if (name == "clock") {
        const bool any = Described<protocol::ClockBlock>(o, format, protocol::ClockBlockFields(),
                                                         bms::ClockDescriptions(), out);
        // The drift is added whenever it is there but does not change the result, so a clock
        // object with only driftSeconds still returns false.
        if (const auto drift = ShownOf(o.value(QStringLiteral("driftSeconds"))))
            out.push_back({"driftSeconds", "report", kDriftCaption, kSecondsUnit, *drift});
        return any;
    }
    if (name == "delays")
        return Described<bms::OverCurrentDelays>(o, format, bms::OverCurrentDelayFields(),
                                                 bms::DelayDescriptions(), out);
    if (name == "capacity")
        return Described<bms::RatedCapacity>(o, format, bms::RatedCapacityFields(),
                                             bms::CapacityDescriptions(), out);
    if (name == "adc")
        return Described<bms::AdcCounts>(o, format, bms::AdcFields(), bms::AdcDescriptions(), out);
    if (name == "serial")
        return ByKey<serial_numbers::SerialField>(o, serial_numbers::SerialNumberDescriptions(),
                                                  out);
    if (name == "exit-history")
        return Described<bms::RunHistory>(o, format, bms::RunHistoryFields(),
                                          bms::RunHistoryDescriptions(), out);
    // An unknown name returns false, and the caller marks that item broken.
    return false;
}

// What a telemetry or parameter item's values give as their record (the descriptions show
// both as they are on the line).
telemetry::ModuleTelemetry TelemetryOf(const std::vector<ShownValue>& values) {
    // Only integer values are set. A text value, or a key whose index is at or past
    // kTelemetryValueCount, is skipped.
    telemetry::ModuleTelemetry t;
    for (const ShownValue& v : values) {
        const std::size_t i = telemetry::FindTelemetryField(v.key);
        if (const auto* n = std::get_if<std::int64_t>(&v.value);
            n && i < telemetry::kTelemetryValueCount)
            telemetry::SetTelemetryValue(t, i, *n);
    }
    return t;
}

// Rows are matched to parameters by their position in ParameterDescriptions, and values are
// narrowed to int32. A text value leaves its slot zero. The caller uses this only when every
// parameter was read.
bms::ParameterValues ParametersOf(const std::vector<ShownValue>& values) {
    bms::ParameterValues p{};
    const auto rows = bms::ParameterDescriptions();
    for (const ShownValue& v : values)
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].key == v.key)
                if (const auto* n = std::get_if<std::int64_t>(&v.value))
                    p[i] = static_cast<std::int32_t>(*n);
    return p;
}

// The run's values of snapshot.json, each under its caption.
void ReadRunValues(const QJsonObject& o, ReportItem& file) {
    for (const RunValue& r : kRunValues)
        if (const auto v = ShownOf(o.value(QLatin1String(r.key.data(), qsizetype(r.key.size())))))
            file.values.push_back({r.key, "report", r.caption, r.unit, *v});
}

// A file of the snapshot folder, or why it is not there: missing, outside the folder or not a
// regular file, or unreadable with the reason.
struct FolderFile {
    std::optional<QByteArray> bytes;
    ItemState state = ItemState::Missing;
    Reason reason;
};

// True when a component of `path` below `root` (both absolute, `path` inside) is a
// symbolic link.
bool PassesALink(const QString& root, const QString& path) {
    // Walks the components below root one at a time; for root /a and path /a/b/c, it checks /a/b
    // and then /a/b/c.
    QString at = root;
    for (const QString& part : path.mid(root.size()).split(u'/', Qt::SkipEmptyParts)) {
        at += u'/' + part;
        struct stat st {};
        // lstat, unlike stat, reports the link itself. A component that does not exist ends the
        // walk with false, since nothing below it can be a link.
        if (::lstat(QFile::encodeName(at).constData(), &st) != 0) return false;
        if (S_ISLNK(st.st_mode)) return true;
    }
    return false;
}

// `name` (as snapshot.json or the reader names it) inside the folder whose real path is
// `root`, read up to `limit` bytes. A name that leaves the folder, as written or after its
// symbolic links are followed, and a link that leads nowhere are refused with one message,
// so the refusal never tells whether a file outside the folder exists.
FolderFile ReadFolderFile(const QString& root, const QString& name, qint64 limit) {
    // Every refusal and failure leaves `bytes` empty; only a successful read sets Present.
    FolderFile out;
    const QString clean = QDir::cleanPath(name);
    const auto outside = [&out, &name] {
        out.state = ItemState::Broken;
        out.reason = Because(QOR_TEXT("report", "%1 不是快照文件夹中的普通文件"), {name});
        return out;
    };
    // Refused before touching the file system. cleanPath folds "a/../../x" to "../x", so an escape
    // hidden inside a path is caught here as well.
    if (name.isEmpty() || QDir::isAbsolutePath(clean) || clean == QLatin1String("..") ||
        clean.startsWith(QLatin1String("../")) || clean == QLatin1String("."))
        return outside();
    // The trailing slash keeps a sibling such as /snap2 from passing as inside /snap.
    const QString prefix = root.endsWith(u'/') ? root : root + u'/';
    const QString path = prefix + clean;
    // realpath follows every link; with a null buffer it allocates the result, which is freed once
    // decoded.
    char* resolved = ::realpath(QFile::encodeName(path).constData(), nullptr);
    if (!resolved) {
        // errno is saved because PassesALink's lstat calls may overwrite it.
        const int e = errno;
        // A link that leads nowhere fails like a missing file. Checking for a link first gives it
        // the "outside" message, whatever its target.
        if (PassesALink(root, path)) return outside();
        // A plain missing file keeps the default Missing state.
        if (e == ENOENT || e == ENOTDIR) {
            out.reason = Because(QOR_TEXT("report", "文件 %1 不在快照文件夹中"), {name});
            return out;
        }
        out.state = ItemState::Broken;
        out.reason = Because(QOR_TEXT("report", "无法读取 %1：%2"),
                             {name, QString::fromLocal8Bit(std::strerror(e))});
        return out;
    }
    const QString real = QFile::decodeName(resolved);
    std::free(resolved);
    // A link that resolves outside the folder is refused here with the same message.
    if (!real.startsWith(prefix)) return outside();
    // A file over `limit` bytes comes back as a read error, which marks it Broken.
    common::FileRead read = common::ReadFileBounded(real, limit, common::FileOrigin::Found);
    if (!read) {
        out.state = ItemState::Broken;
        out.reason = Because(QOR_TEXT("report", "无法读取 %1：%2"), {name, read.error});
        return out;
    }
    out.bytes = std::move(read.bytes);
    out.state = ItemState::Present;
    return out;
}

// A record file: what snapshot.json says of it, then the file itself.
template <typename Summary, typename Summarize>
void ReadRecordFile(const QDir& dir, const QString& root, const QJsonObject* json,
                    const char* fileName, ReportItem& item, Summary& summary, Summarize summarize) {
    const QString path = dir.filePath(QLatin1String(fileName));
    QString file = QLatin1String(fileName);
    if (json) {
        const QJsonObject said = json->value(QString::fromStdString(item.name)).toObject();
        // "missing" is believed only while the file is really absent; a file that exists anyway is
        // read.
        if (said.contains(QStringLiteral("missing")) && !QFileInfo::exists(path)) {
            item.state = ItemState::Missing;
            item.reason.plain = said.value(QStringLiteral("missing")).toString();
            return;
        }
        // A "file" entry renames the file, and ReadFolderFile checks that name like any other.
        if (said.value(QStringLiteral("file")).isString())
            file = said.value(QStringLiteral("file")).toString();
    }
    const FolderFile found = ReadFolderFile(root, file, kSnapshotRecordFileLimit);
    const std::optional<QByteArray>& bytes = found.bytes;
    if (!bytes) {
        item.state = found.state;
        item.reason = found.reason;
        return;
    }
    // A nullopt from `summarize` is reported as a file whose first line is not its header.
    std::optional<Summary> read = summarize(*bytes);
    if (!read) {
        item.state = ItemState::Broken;
        item.reason = Because(QOR_TEXT("report", "%1 不是记录文件（第一行不是它的表头）"), {file});
        return;
    }
    summary = std::move(*read);
    item.state = ItemState::Present;
    // Unreadable lines keep the item Present but give it a reason, so problems() still lists it.
    if (summary.badLines > 0) {
        item.reason = Because(QOR_TEXT("report", "%1 中有 %2 行无法读取"),
                              {file, QString::number(summary.badLines)});
    }
}

}  // namespace

QString Reason::shown() const {
    // A non-null source marks the reader's own text. Otherwise the snapshot's words are looked up
    // in the "cli" context.
    if (text.source) return common::Tr(text, args);
    // The snapshot's reason: a marked text of the command line when it is one alone.
    return common::Tr("cli", plain);
}

TrText ItemTitle(std::string_view name) {
    for (const ItemName& i : kItemTitles)
        if (i.name == name) return i.title;
    return {"report", "?"};
}

const ReportItem* SnapshotReport::item(std::string_view name) const {
    // The four file items are searched before the value items.
    for (const ReportItem* i : {&snapshotFile, &history, &autoSaved, &trace})
        if (i->name == name) return i;
    for (const ReportItem& i : items)
        if (i.name == name) return &i;
    return nullptr;
}

const ShownValue* SnapshotReport::value(std::string_view name, std::string_view key) const {
    const ReportItem* i = item(name);
    if (!i) return nullptr;
    for (const ShownValue& v : i->values)
        if (v.key == key) return &v;
    return nullptr;
}

// The order is snapshot.json, then the value items, then history, auto-saved and trace. An item is
// added when it is not present or when it is present with a reason.
std::vector<const ReportItem*> SnapshotReport::problems() const {
    std::vector<const ReportItem*> out;
    const auto add = [&out](const ReportItem& i) {
        if (!i.present() || !i.reason.empty()) out.push_back(&i);
    };
    add(snapshotFile);
    // Without a readable snapshot.json, every value item would only repeat that fact, so they are
    // left out.
    if (snapshotFile.present())
        for (const ReportItem& i : items) add(i);
    add(history);
    add(autoSaved);
    add(trace);
    return out;
}

QString ProblemLine(const ReportItem& item) {
    const QString title = common::Tr(ItemTitle(item.name));
    // Missing and Broken have their own words; the remaining case is a present item that has a
    // reason.
    const QString state = item.state == ItemState::Missing ? common::Tr(QOR_TEXT("report", "缺少"))
                          : item.state == ItemState::Broken
                              ? common::Tr(QOR_TEXT("report", "已损坏"))
                              : common::Tr(QOR_TEXT("report", "不完整"));
    return common::Tr(QOR_TEXT("report", "%1（%2）：%3"), {title, state, item.reason.shown()});
}

std::optional<SnapshotReport> ReadSnapshotFolder(const QString& folder) {
    const QDir dir(folder);
    if (!QFileInfo(folder).isDir()) return std::nullopt;
    // Every file read lies inside this path, symbolic links followed.
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty()) return std::nullopt;
    bool anyFile = false;
    // Only existence is checked here; whether the files can be read is decided later.
    for (const char* name : {kSnapshotJson, kHistoryCsv, kAutoSavedCsv, kTraceTxt})
        anyFile = anyFile || QFileInfo::exists(dir.filePath(QLatin1String(name)));
    if (!anyFile) return std::nullopt;

    SnapshotReport r;
    r.folder = folder;
    // These names match kItemTitles, so ProblemLine finds their titles.
    r.snapshotFile.name = kSnapshotJson;
    r.history.name = "history";
    r.autoSaved.name = "auto-saved";
    r.trace.name = "trace";

    QJsonObject json;
    bool haveJson = false;
    const FolderFile jsonFile =
        ReadFolderFile(root, QLatin1String(kSnapshotJson), kSnapshotJsonLimit);
    if (const std::optional<QByteArray>& bytes = jsonFile.bytes; !bytes) {
        r.snapshotFile.state = jsonFile.state;
        r.snapshotFile.reason = jsonFile.reason;
    } else {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(*bytes, &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject()) {
            r.snapshotFile.state = ItemState::Broken;
            r.snapshotFile.reason =
                error.error != QJsonParseError::NoError
                    ? Because(QOR_TEXT("report", "%1 不是 JSON：%2（第 %3 个字节）"),
                              {QLatin1String(kSnapshotJson), error.errorString(),
                               QString::number(error.offset)})
                    : Because(QOR_TEXT("report", "%1 不是 JSON 对象"),
                              {QLatin1String(kSnapshotJson)});
        } else {
            json = doc.object();
            haveJson = true;
            // A missing or non-numeric "format" reads as 1. A failed snapshot.json leaves format
            // at 0.
            r.format = json.value(QStringLiteral("format")).toInt(1);
            r.snapshotFile.state = ItemState::Present;
            ReadRunValues(json, r.snapshotFile);
        }
    }

    for (std::string_view name : kSnapshotItems) {
        ReportItem item;
        item.name = std::string(name);
        const QString key = QString::fromLatin1(name.data(), qsizetype(name.size()));
        // Without JSON, `json` is empty and every value is undefined, which is why haveJson is
        // tested first.
        const QJsonValue value = json.value(key);
        if (!haveJson) {
            // State stays Missing for each of the first three branches.
            item.reason = Because(QOR_TEXT("report", "快照文件缺少或已损坏"));
        } else if (value.isUndefined()) {
            item.reason = Because(QOR_TEXT("report", "快照文件中没有这一项"));
        } else if (value.toObject().contains(QStringLiteral("missing"))) {
            item.reason.plain = value.toObject().value(QStringLiteral("missing")).toString();
        } else if (!value.isObject() ||
                   !ItemValues(name, value.toObject(), r.format, item.values)) {
            item.state = ItemState::Broken;
            // ItemValues may already have pushed values before returning false, such as a
            // telemetry time or a clock drift.
            item.values.clear();
            item.reason = Because(QOR_TEXT("report", "快照文件中的这一项没有可读的值"));
        } else {
            item.state = ItemState::Present;
        }
        if (item.present() && name == "telemetry") r.telemetry = TelemetryOf(item.values);
        if (item.present() && name == "params") {
            // A partial parameter set stays present but gets a reason such as "only 40
            // parameters", and r.parameters stays nullopt.
            if (item.values.size() == bms::kParameterCount) {
                r.parameters = ParametersOf(item.values);
            } else {
                item.reason = Because(QOR_TEXT("report", "只有 %1 个参数"),
                                      {QString::number(item.values.size())});
            }
        }
        r.items.push_back(std::move(item));
    }

    // With nullptr, ReadRecordFile uses the fixed file name and ignores "missing".
    const QJsonObject* said = haveJson ? &json : nullptr;
    ReadRecordFile(dir, root, said, kHistoryCsv, r.history, r.historySummary, SummarizeHistoryCsv);
    ReadRecordFile(dir, root, said, kAutoSavedCsv, r.autoSaved, r.trends, SummarizeAutoSavedCsv);

    // trace.txt is read only to count its newlines. "a\nb" counts 1, and an unreadable trace
    // leaves traceLines at 0.
    const FolderFile trace = ReadFolderFile(root, QLatin1String(kTraceTxt), kSnapshotTraceLimit);
    r.trace.state = trace.state;
    r.trace.reason = trace.reason;
    if (trace.bytes) r.traceLines = static_cast<std::size_t>(trace.bytes->count('\n'));
    return r;
}

}  // namespace qor::service
