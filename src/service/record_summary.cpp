/*
 * Reads the window's two CSV record files from their raw GBK bytes. ForEachLine checks the first
 * line against the GBK-encoded header, skips rows made only of commas and passes each other line,
 * split by Fields, to a callback for that file. SummarizeHistoryCsv splits each alarm-type text
 * into kinds with AlarmKindsOf, which matches the KnownNames list longest first, counts the kinds,
 * keeps the dated episodes and finally reorders the kinds by frequency. SummarizeAutoSavedCsv
 * parses whole numbers with Number and keeps one trend sample for each dated record. StampSeconds
 * turns the window's stamp text into seconds.
 */
#include "service/record_summary.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QTime>
#include <algorithm>
#include <charconv>
#include <span>
#include <unordered_map>

#include "common/text_codec.h"
#include "records/record_texts.h"
#include "telemetry/status_bits.h"

namespace qor::service {
namespace {

constexpr std::string_view kShutDown = "关机";
constexpr std::string_view kUndefinedBit = "未定义位";

// Only spaces are removed; tabs and other whitespace are kept.
std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    return s;
}

// The names of the protection and fault tables, longest first, so that "充电短路保护" is
// taken whole before "短路保护" could match inside it.
const std::vector<std::string_view>& KnownNames() {
    // Built once, on the first call. A name that appears in both tables is stored once, and the
    // shut-down word is added so that it also matches as one whole word.
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> all;
        using Table = std::span<const telemetry::NameRow>;
        for (const Table table :
             {Table(telemetry::ProtectionNameTable), Table(telemetry::FaultNameTable)})
            for (const telemetry::NameRow& row : table) {
                const std::string_view name = Trimmed(row.name);
                if (!name.empty() && std::ranges::find(all, name) == all.end()) all.push_back(name);
            }
        all.push_back(kShutDown);
        // Lengths are byte counts of the UTF-8 text. The sort is stable, so names of equal length
        // keep their table order.
        std::ranges::stable_sort(
            all, [](std::string_view a, std::string_view b) { return a.size() > b.size(); });
        return all;
    }();
    return names;
}

// The fields of one CSV line (every field followed by a comma), without the line end.
std::vector<std::string_view> Fields(std::string_view line) {
    // Because every field ends with a comma, the loop stops right after the last comma and no
    // empty field follows it: "a,b," gives {"a","b"}, while "a,,b" gives {"a","","b"}. An empty
    // line gives no fields at all.
    std::vector<std::string_view> fields;
    std::size_t from = 0;
    while (from < line.size()) {
        const std::size_t comma = line.find(',', from);
        if (comma == std::string_view::npos) {
            fields.push_back(line.substr(from));
            break;
        }
        fields.push_back(line.substr(from, comma - from));
        from = comma + 1;
    }
    return fields;
}

// The whole trimmed text must be one number: " 12 " gives 12, while "12x" and an empty field give
// nullopt. from_chars takes a leading '-' but not a '+'.
template <typename T>
std::optional<T> Number(std::string_view text) {
    text = Trimmed(text);
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Calls `line` for every line after the header; false when the first line is not `header`.
template <std::size_t N, typename Line>
bool ForEachLine(const QByteArray& bytes, const std::array<std::string_view, N>& header,
                 Line line) {
    // The expected header is the captions joined by commas, with a trailing comma, in GBK. This
    // allows a byte-for-byte comparison with the file's first line.
    QStringList captions;
    for (std::string_view c : header) captions << QString::fromUtf8(c.data(), qsizetype(c.size()));
    const QByteArray expected = common::ToGbk(captions.join(u',') + u',');
    const std::string_view all(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    std::size_t from = 0;
    bool first = true;
    while (from < all.size()) {
        // Lines are split at LF and a CR before it is dropped, so both CR LF and LF files are
        // read. After the last line, from passes the end and the loop stops.
        std::size_t end = all.find('\n', from);
        if (end == std::string_view::npos) end = all.size();
        std::string_view text = all.substr(from, end - from);
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        from = end + 1;
        if (first) {
            if (text != std::string_view(expected.constData(), std::size_t(expected.size())))
                return false;
            first = false;
            continue;
        }
        // A row no record reached is a line of commas.
        if (text.find_first_not_of(", ") == std::string_view::npos) continue;
        line(Fields(text));
    }
    // False for empty bytes, since no header line was ever seen; the callers then return nullopt.
    return !first;
}

}  // namespace

// Scans left to right and skips spaces. At each position it takes the longest known name starting
// there; failing that, the undefined-bit prefix and the digits after it; failing that, everything
// up to the next space. Repeated kinds are dropped, so the first appearance is kept: with A known,
// "A B A" gives {A, B}.
std::vector<std::string> AlarmKindsOf(std::string_view text) {
    std::vector<std::string> kinds;
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == ' ') {
            ++at;
            continue;
        }
        const std::string_view rest = text.substr(at);
        std::size_t taken = 0;
        for (std::string_view name : KnownNames())
            if (rest.starts_with(name)) {
                taken = name.size();
                break;
            }
        if (taken == 0 && rest.starts_with(kUndefinedBit)) {
            taken = kUndefinedBit.size();
            while (taken < rest.size() && rest[taken] >= '0' && rest[taken] <= '9') ++taken;
        }
        // find returns npos when no space follows, so min takes the rest of the text. rest never
        // starts with a space, so taken is at least 1 and the scan always moves on.
        if (taken == 0) taken = std::min(rest.find(' '), rest.size());
        std::string kind(rest.substr(0, taken));
        if (std::ranges::find(kinds, kind) == kinds.end()) kinds.push_back(std::move(kind));
        at += taken;
    }
    return kinds;
}

// Reads six unpadded integers, with '-', '-', ' ', ':', ':' between them and nothing after the
// sixth: "2014-3-5 9:7:0 " trims to 2014,3,5,9,7,0. QDate and QTime reject impossible values such
// as month 13. UTC is used so that the module's clock values pass through without any zone shift.
std::optional<std::int64_t> StampSeconds(std::string_view text) {
    // "Y-M-D h:m:s "
    int v[6] = {};
    std::size_t at = 0;
    text = Trimmed(text);
    for (int i = 0; i < 6; ++i) {
        const char* begin = text.data() + at;
        const auto [end, error] = std::from_chars(begin, text.data() + text.size(), v[i]);
        if (error != std::errc()) return std::nullopt;
        at = static_cast<std::size_t>(end - text.data());
        // This is the separator that follows number i: after the first two comes '-', after the
        // third a space, and after the fourth and fifth ':'. No separator follows the sixth.
        const char separator = i < 2 ? '-' : i == 2 ? ' ' : ':';
        if (i < 5) {
            if (at >= text.size() || text[at] != separator) return std::nullopt;
            ++at;
        }
    }
    if (at != text.size()) return std::nullopt;
    const QDate date(v[0], v[1], v[2]);
    const QTime time(v[3], v[4], v[5]);
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    return QDateTime(date, time, Qt::UTC).toSecsSinceEpoch();
}

// index maps a kind name to its position in s.kinds before the final reordering. byText keeps the
// kind ids for each distinct raw status text, so a text that repeats is decoded and split only
// once.
std::optional<HistorySummary> SummarizeHistoryCsv(const QByteArray& bytes) {
    HistorySummary s;
    std::unordered_map<std::string, std::uint16_t> index;
    QHash<QByteArray, std::vector<std::uint16_t>> byText;  // the same text, the same kinds
    const bool read = ForEachLine(bytes, records::kHistoryCsvHeader, [&](const auto& fields) {
        // A short line is counted as bad and adds nothing else, so the field indexes used below
        // are read only on full-length lines.
        if (fields.size() < static_cast<std::size_t>(records::kHistoryColumns)) {
            ++s.badLines;
            return;
        }
        ++s.records;
        // Field 7 holds the alarm-type text and field 1 the start stamp. Since AlarmKindsOf drops
        // repeats, each kind counts at most once per record.
        const QByteArray status(fields[7].data(), static_cast<qsizetype>(fields[7].size()));
        auto known = byText.find(status);
        if (known == byText.end()) {
            std::vector<std::uint16_t> ids;
            for (std::string& kind : AlarmKindsOf(common::FromGbk(status).toStdString())) {
                auto [it, added] = index.try_emplace(kind, std::uint16_t(s.kinds.size()));
                if (added) s.kinds.push_back({std::move(kind), 0});
                ids.push_back(it->second);
            }
            known = byText.insert(status, std::move(ids));
        }
        // Kinds are counted before the date check, so the counts include undated records while the
        // episodes do not.
        for (std::uint16_t id : *known) ++s.kinds[id].count;
        const std::optional<std::int64_t> start = StampSeconds(fields[1]);
        if (!start) {
            ++s.undated;
            return;
        }
        // The episode's kinds are the slice of episodeKinds that starts at its current size and is
        // kindCount long.
        s.episodes.push_back({*start, static_cast<std::uint32_t>(s.episodeKinds.size()),
                              static_cast<std::uint16_t>(known->size())});
        s.episodeKinds.insert(s.episodeKinds.end(), known->begin(), known->end());
        // first starts at 0, so the first dated episode sets it directly instead of taking the
        // minimum with 0.
        s.first = s.episodes.size() == 1 ? *start : std::min(s.first, *start);
        s.last = std::max(s.last, *start);
    });
    if (!read) return std::nullopt;
    // Most frequent first; the episodes follow the new order.
    std::vector<std::uint16_t> order(s.kinds.size());
    // order lists the kind indexes by falling count; the sort is stable, so ties keep the order of
    // first appearance. rank is its inverse and renumbers the stored ids. Counts {2,5,5} give
    // order {1,2,0} and rank {2,0,1}.
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint16_t>(i);
    std::ranges::stable_sort(order, [&](std::uint16_t a, std::uint16_t b) {
        return s.kinds[a].count > s.kinds[b].count;
    });
    std::vector<std::uint16_t> rank(order.size());
    std::vector<AlarmKind> sorted;
    for (std::size_t i = 0; i < order.size(); ++i) {
        rank[order[i]] = static_cast<std::uint16_t>(i);
        sorted.push_back(std::move(s.kinds[order[i]]));
    }
    s.kinds = std::move(sorted);
    for (std::uint16_t& id : s.episodeKinds) id = rank[id];
    return s;
}

// Uses field 1 for the stamp, 3 for current, 4 for voltage, 7 to 11 for the five temperatures and
// 12 to 27 for the sixteen cells. A line where any of these is not a whole number counts as bad,
// not as a record.
std::optional<TrendSamples> SummarizeAutoSavedCsv(const QByteArray& bytes) {
    TrendSamples s;
    const bool read = ForEachLine(bytes, records::kAutoCsvHeader, [&](const auto& fields) {
        if (fields.size() < static_cast<std::size_t>(records::kAutoColumns)) {
            ++s.badLines;
            return;
        }
        const auto current = Number<std::int64_t>(fields[3]);
        const auto voltage = Number<std::int64_t>(fields[4]);
        std::array<std::optional<int>, 5> temperatures;
        for (std::size_t i = 0; i < temperatures.size(); ++i)
            temperatures[i] = Number<int>(fields[7 + i]);
        int low = 0;
        int high = 0;
        bool cellsRead = true;
        // The first cell seeds both low and high, and a cell that fails to parse stops the scan.
        for (std::size_t i = 0; i < 16; ++i) {
            const auto cell = Number<int>(fields[12 + i]);
            if (!cell) {
                cellsRead = false;
                break;
            }
            low = i == 0 ? *cell : std::min(low, *cell);
            high = i == 0 ? *cell : std::max(high, *cell);
        }
        if (!current || !voltage || !cellsRead ||
            std::ranges::any_of(temperatures, [](const auto& t) { return !t; })) {
            ++s.badLines;
            return;
        }
        ++s.records;
        const std::optional<std::int64_t> stamp = StampSeconds(fields[1]);
        if (!stamp) {
            ++s.undated;
            return;
        }
        // All sample vectors grow together, so index i means the same record in each of them.
        s.time.push_back(static_cast<double>(*stamp));
        // Current and voltage are divided by 1000 for the A and V that TrendSamples holds, so
        // 52340 becomes 52.34.
        s.current.push_back(static_cast<float>(*current) / 1000.0f);
        s.voltage.push_back(static_cast<float>(*voltage) / 1000.0f);
        s.cellMin.push_back(static_cast<float>(low));
        s.cellMax.push_back(static_cast<float>(high));
        for (std::size_t i = 0; i < temperatures.size(); ++i)
            s.temperatures[i].push_back(static_cast<float>(*temperatures[i]));
    });
    if (!read) return std::nullopt;
    return s;
}

}  // namespace qor::service
