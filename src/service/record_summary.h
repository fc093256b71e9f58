// The two record files of a snapshot as the service report draws them: the alarm history
// (history.csv) as episodes on a time line, counted by kind, and the auto-saved telemetry
// (auto-saved.csv) as samples of a few trends. Both files are the window's CSV files (GBK,
// CR LF, every field followed by a comma); only the columns the report shows are kept, so
// 65,535 records cost a few megabytes.
#pragma once

#include <QByteArray>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qor::service {

// The kinds a history record's alarm-type text names, in the order they appear: the names of
// the protection and fault tables (without their trailing blanks), "关机" for a record
// whose words were both 0, "未定义位N" for a bit without a name, and any other word as it is.
std::vector<std::string> AlarmKindsOf(std::string_view statusText);

struct AlarmKind {
    std::string name;  // Chinese source text, context "status" ("关机": "records")
    std::size_t count = 0;
};

struct HistoryEpisode {
    std::int64_t start = 0;       // seconds since the epoch, local time as the module keeps it
    std::uint32_t firstKind = 0;  // into HistorySummary::episodeKinds
    std::uint16_t kindCount = 0;
};

struct HistorySummary {
    std::size_t records = 0;       // data lines read
    std::size_t undated = 0;       // records whose start is no date (counted, not on the line)
    std::size_t badLines = 0;      // lines that are not a record of the file's layout
    std::vector<AlarmKind> kinds;  // most frequent first
    std::vector<HistoryEpisode> episodes;     // dated ones, in the file's order
    std::vector<std::uint16_t> episodeKinds;  // indexes into `kinds`
    std::int64_t first = 0;  // earliest and latest start, when any episode is dated
    std::int64_t last = 0;
};

// The trends of the auto-saved records, one sample per dated record.
struct TrendSamples {
    std::size_t records = 0;
    std::size_t undated = 0;
    std::size_t badLines = 0;
    std::vector<double> time;                        // seconds since the epoch
    std::vector<float> voltage;                      // pack, V
    std::vector<float> current;                      // A, positive = charging
    std::vector<float> cellMin;                      // mV
    std::vector<float> cellMax;                      // mV
    std::array<std::vector<float>, 5> temperatures;  // ambient, then cells 1..4, ℃
};

// Reads the file's bytes; nullopt when the first line is not the file's header.
std::optional<HistorySummary> SummarizeHistoryCsv(const QByteArray& bytes);
std::optional<TrendSamples> SummarizeAutoSavedCsv(const QByteArray& bytes);

// "2014-3-5 9:7:0 " (records::StampText) as seconds since the epoch; nullopt for no date.
std::optional<std::int64_t> StampSeconds(std::string_view text);

}  // namespace qor::service
