// A snapshot folder (`qorbms snapshot -o DIR`) read into what the service report shows, with
// no module and no widgets: snapshot.json of either format (format 2 holds the described
// values under their keys; a snapshot without "format" holds the raw wire fields of each
// answer under the field tables' names), history.csv, auto-saved.csv and trace.txt. Every
// item is present, missing (with the snapshot's or the reader's reason) or broken (a file
// that is not what it should be); the report shows what is there and says what is not.
#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bms/parameter_block.h"
#include "protocol/tr_text.h"
#include "protocol/value_description.h"
#include "service/record_summary.h"
#include "telemetry/module_telemetry.h"

namespace qor::service {

enum class ItemState { Present, Missing, Broken };

// Why an item is not (wholly) there: a marked text of the reader with its arguments, or the
// words the snapshot itself wrote (Chinese source texts of the command line).
struct Reason {
    TrText text{nullptr, nullptr};
    QStringList args;
    QString plain;

    bool empty() const { return text.source == nullptr && plain.isEmpty(); }
    // In the current language.
    QString shown() const;
};

struct ReportItem {
    std::string name;  // "telemetry", "params", ..., "history", "auto-saved", "trace"
    ItemState state = ItemState::Missing;
    Reason reason;
    std::vector<protocol::ShownValue> values;

    bool present() const { return state == ItemState::Present; }
};

// The values snapshot.json holds, one row per item `qorbms snapshot` reads, in its order.
inline constexpr std::string_view kSnapshotItems[] = {
    "telemetry", "params",   "kb",  "version", "clock",
    "delays",    "capacity", "adc", "serial",  "exit-history"};

// The caption of an item (context "report").
TrText ItemTitle(std::string_view name);

struct SnapshotReport {
    QString folder;
    int format = 0;                 // 1 or 2; 0 when snapshot.json is missing or broken
    ReportItem snapshotFile;        // snapshot.json itself: the run's tool, host, port, times
    std::vector<ReportItem> items;  // kSnapshotItems, in that order
    std::optional<telemetry::ModuleTelemetry> telemetry;
    std::optional<bms::ParameterValues> parameters;
    ReportItem history;
    HistorySummary historySummary;
    ReportItem autoSaved;
    TrendSamples trends;
    ReportItem trace;
    std::size_t traceLines = 0;

    const ReportItem* item(std::string_view name) const;
    // The first value of `key` in item `name`, or nullptr.
    const protocol::ShownValue* value(std::string_view name, std::string_view key) const;
    // Every item that is missing or broken, files and values, in the report's order.
    std::vector<const ReportItem*> problems() const;
};

// The largest files of a snapshot folder read; a larger one is marked unreadable. snapshot.json
// holds some kilobytes of values; a record file at most 65,535 records of a few hundred bytes;
// trace.txt a line per frame of the run.
inline constexpr qint64 kSnapshotJsonLimit = 16 * 1024 * 1024;
inline constexpr qint64 kSnapshotRecordFileLimit = 64 * 1024 * 1024;
inline constexpr qint64 kSnapshotTraceLimit = 256 * 1024 * 1024;

// Reads the folder. nullopt when it does not exist or holds none of the snapshot's files.
// Every file read must be a regular file inside the folder, also after its symbolic links
// are followed (snapshot.json's "file" of an item too); anything else is marked as such,
// without looking at whether a file outside the folder exists.
std::optional<SnapshotReport> ReadSnapshotFolder(const QString& folder);

// "<item>: <reason>", the warning line of a missing or broken item, in the current language.
QString ProblemLine(const ReportItem& item);

}  // namespace qor::service
