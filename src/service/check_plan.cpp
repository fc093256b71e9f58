/*
 * Turns the text of a TOML plan into a CheckPlan, or into a PlanError that points at the node at
 * fault. ParseCheckPlan parses the text with toml++ and hands the root table to a PlanReader. The
 * reader walks each top-level key, sends each section to its own helper and checks every value
 * through small typed readers. The first problem anywhere throws a Rejected, which ParseCheckPlan
 * turns into a file, line, column and marked text. ReadCheckPlan first reads the file up to a size
 * bound, and the golden parameter file is read during parsing, relative to the plan's folder.
 */
#include "service/check_plan.h"

#include <toml++/toml.h>
#include <filesystem>
#include <iterator>

#include "bms/calibration_files.h"
#include "common/whole_file.h"
#include "service/serial_pattern.h"
#include "telemetry/status_bits.h"

namespace qor::service {
namespace {

// A plan error found while reading one node; thrown up to ParseCheckPlan.
struct Rejected {
    // Where the node sits in the plan; its begin line and column become the PlanError's position.
    toml::source_region where;
    TrText text;
    std::vector<std::string> args;
};

// Throwing ends the whole read at the first bad node, so a plan error reports exactly one problem.
// The typed readers below dereference the node straight after calling this, so it must never
// return.
[[noreturn]] void Reject(const toml::source_region& where, TrText text,
                         std::vector<std::string> args = {}) {
    throw Rejected{where, text, std::move(args)};
}

// Comma-separated ids for an error message: {"a", "b"} gives "a, b", and an empty span gives an
// empty string.
std::string Joined(std::span<const std::string_view> ids) {
    std::string text;
    for (std::string_view id : ids) {
        if (!text.empty()) text += ", ";
        text += id;
    }
    return text;
}

// The file's text up to `limit` bytes, or the reason it cannot be read.
struct TextRead {
    std::optional<std::string> text;
    std::string error;
};
// Reads at most `limit` bytes through the bounded reader; the origin decides which kinds of file
// it accepts (Named for the plan, Found for the golden file).
TextRead ReadText(const std::filesystem::path& path, qint64 limit, common::FileOrigin origin) {
    const common::FileRead read =
        common::ReadFileBounded(QString::fromStdString(path.string()), limit, origin);
    // A failure carries no text, only the reader's error, which each caller puts into its own
    // message.
    if (!read) return {std::nullopt, read.error.toStdString()};
    return {read.bytes->toStdString(), {}};
}

class PlanReader {
  public:
    // folder_ is the plan's own folder; params.golden paths are joined onto it.
    PlanReader(std::filesystem::path folder) : folder_(std::move(folder)) {}

    // Visits the root's keys in the table's iteration order. Each key sets only its own fields, so
    // the order changes only which error is reported when more than one key is bad. Keys missing
    // from the file leave the CheckPlan defaults: samples 1 and every optional empty.
    CheckPlan read(const toml::table& root) {
        CheckPlan plan;
        for (auto&& [key, node] : root) {
            const std::string name(key.str());
            if (name == "title") {
                plan.title = text(node, name);
            } else if (name == "samples") {
                // The range check runs on the 64-bit value before narrowing, so samples =
                // 5000000000 is rejected rather than wrapped by the int cast.
                const std::int64_t n = integer(node, name);
                if (n < 1 || n > kMaxSamples)
                    Reject(node.source(), QOR_TEXT("cli", "%1 应在 %2..%3 之间"),
                           {name, "1", std::to_string(kMaxSamples)});
                plan.samples = static_cast<int>(n);
            } else if (name == "limits") {
                limits(section(node, name), plan);
            } else if (name == "status") {
                status(section(node, name), plan);
            } else if (name == "params") {
                params(section(node, name), plan);
            } else if (name == "calibration") {
                // Single-key sections go through eachKey with a one-element known list, so any
                // other key under the section is rejected with its full dotted name.
                eachKey(section(node, name), name, {"k_range"},
                        [&](std::string_view, const toml::node& v, const std::string& full) {
                            plan.kRange = range(v, full);
                        });
            } else if (name == "clock") {
                eachKey(section(node, name), name, {"max_drift_s"},
                        [&](std::string_view, const toml::node& v, const std::string& full) {
                            const std::int64_t s = integer(v, full);
                            if (s < 0) Reject(v.source(), QOR_TEXT("cli", "%1 不能为负数"), {full});
                            plan.maxDriftS = s;
                        });
            } else if (name == "serial") {
                eachKey(section(node, name), name, {"pattern"},
                        [&](std::string_view, const toml::node& v, const std::string& full) {
                            plan.serialPattern = pattern(v, full);
                        });
            } else {
                // Any other top-level key, including a misspelt section name, is an error placed
                // at the key itself.
                Reject(key.source(), QOR_TEXT("cli", "未知的键 %1"), {name});
            }
        }
        return plan;
    }

  private:
    // Checks each key of `table` against `known` before calling `each`, so `each` only ever sees
    // known keys. `full` is the dotted name used in messages, e.g. "limits.cell_mv".
    template <typename Each>
    void eachKey(const toml::table& table, const std::string& section,
                 std::initializer_list<std::string_view> known, Each each) {
        for (auto&& [key, node] : table) {
            const std::string full = section + "." + std::string(key.str());
            bool isKnown = false;
            for (std::string_view k : known) isKnown = isKnown || k == key.str();
            if (!isKnown) Reject(key.source(), QOR_TEXT("cli", "未知的键 %1"), {full});
            each(key.str(), node, full);
        }
    }

    // Maps each limit key to the CheckPlan member it fills through a pointer-to-member table. A
    // key in the known list below that has no row here would be accepted but set nothing, so the
    // two lists must change together.
    void limits(const toml::table& table, CheckPlan& plan) {
        const struct {
            std::string_view key;
            std::optional<Range> CheckPlan::*member;
        } rows[] = {
            {"cell_mv", &CheckPlan::cellMv},
            {"spread_mv", &CheckPlan::spreadMv},
            {"pack_mv", &CheckPlan::packMv},
            {"current_ma", &CheckPlan::currentMa},
            {"temperature_c", &CheckPlan::temperatureC},
            {"soc_percent", &CheckPlan::socPercent},
        };
        eachKey(table, "limits",
                {"cell_mv", "spread_mv", "pack_mv", "current_ma", "temperature_c", "soc_percent"},
                [&](std::string_view key, const toml::node& v, const std::string& full) {
                    for (const auto& row : rows)
                        if (row.key == key) plan.*row.member = range(v, full);
                });
    }

    // Alarms and protections share one id table and faults use another. The final else stands for
    // faults only because eachKey has already rejected every other key.
    void status(const toml::table& table, CheckPlan& plan) {
        eachKey(table, "status", {"alarms", "protections", "faults"},
                [&](std::string_view key, const toml::node& v, const std::string& full) {
                    if (key == "alarms")
                        plan.alarms = bits(v, full, telemetry::AlarmProtectionIds());
                    else if (key == "protections")
                        plan.protections = bits(v, full, telemetry::AlarmProtectionIds());
                    else
                        plan.faults = bits(v, full, telemetry::FailIds());
                });
    }

    void params(const toml::table& table, CheckPlan& plan) {
        eachKey(table, "params", {"golden"},
                [&](std::string_view, const toml::node& v, const std::string& full) {
                    // goldenPath keeps the text as the plan writes it, for reports; only the
                    // joined path is opened.
                    plan.goldenPath = text(v, full);
                    // Under std::filesystem's operator/, an absolute path in the plan replaces
                    // folder_ instead of being appended.
                    const std::filesystem::path file = folder_ / plan.goldenPath;
                    // Found through the plan: a regular file only.
                    const TextRead read =
                        ReadText(file, bms::kCalibrationFileLimit, common::FileOrigin::Found);
                    if (!read.text)
                        Reject(v.source(), QOR_TEXT("cli", "无法读取 %1：%2"),
                               {file.string(), read.error});
                    // A file that can be read but does not parse as a parameter file gets its own
                    // error, separate from an unreadable one.
                    plan.golden = bms::ParseBmsFile(*read.text);
                    if (!plan.golden)
                        Reject(v.source(), QOR_TEXT("cli", "%1 不是参数文件（48 个整数）"),
                               {file.string()});
                });
    }

    // Type guards: each one rejects at the node's own position when the type is wrong, then
    // returns the value. The message uses the dotted name, e.g. "limits" or "params.golden".
    static const toml::table& section(const toml::node& node, const std::string& name) {
        if (!node.is_table()) Reject(node.source(), QOR_TEXT("cli", "%1 应为一节（[%1]）"), {name});
        return *node.as_table();
    }

    static std::string text(const toml::node& node, const std::string& name) {
        if (!node.is_string()) Reject(node.source(), QOR_TEXT("cli", "%1 应为文本"), {name});
        return node.as_string()->get();
    }

    static std::int64_t integer(const toml::node& node, const std::string& name) {
        if (!node.is_integer()) Reject(node.source(), QOR_TEXT("cli", "%1 应为整数"), {name});
        return node.as_integer()->get();
    }

    // Accepts only a two-element array of integers, e.g. [2800, 3650]. Equal ends such as [5, 5]
    // are allowed; [3650, 2800] is rejected as reversed.
    static Range range(const toml::node& node, const std::string& name) {
        const toml::array* pair = node.as_array();
        if (!pair || pair->size() != 2 || !(*pair)[0].is_integer() || !(*pair)[1].is_integer())
            Reject(node.source(), QOR_TEXT("cli", "%1 应为 [最小值, 最大值]（两个整数）"), {name});
        const Range r{(*pair)[0].as_integer()->get(), (*pair)[1].as_integer()->get()};
        if (r.min > r.max)
            Reject(node.source(), QOR_TEXT("cli", "%1 的范围颠倒：%2 大于 %3"),
                   {name, std::to_string(r.min), std::to_string(r.max)});
        return r;
    }

    // Takes either the string "none", which gives an empty mask and list, or an array of bit names
    // looked up in `ids`. Each name sets its bit: a name at index 3 adds 0x8. A repeated name sets
    // the same bit again but appears twice in ids. An empty array gives the same result as "none".
    static AllowedBits bits(const toml::node& node, const std::string& name,
                            std::span<const std::string_view> ids) {
        AllowedBits allowed;
        if (const toml::value<std::string>* word = node.as_string()) {
            if (word->get() != "none")
                Reject(node.source(), QOR_TEXT("cli", "%1 应为 \"none\" 或位名称的列表"), {name});
            return allowed;
        }
        const toml::array* list = node.as_array();
        if (!list)
            Reject(node.source(), QOR_TEXT("cli", "%1 应为 \"none\" 或位名称的列表"), {name});
        for (const toml::node& item : *list) {
            if (!item.is_string())
                Reject(item.source(), QOR_TEXT("cli", "%1 应为 \"none\" 或位名称的列表"), {name});
            const std::string id = item.as_string()->get();
            // BitOfId gives a negative value for an unknown name, and the error then lists every
            // valid id.
            const int bit = telemetry::BitOfId(ids, id);
            if (bit < 0)
                Reject(item.source(), QOR_TEXT("cli", "未知的位 %1（可用：%2）"),
                       {id, Joined(ids)});
            allowed.mask |= std::uint32_t{1} << bit;
            allowed.ids.push_back(id);
        }
        return allowed;
    }

    // Checking the expression here makes a bad pattern fail when the plan loads, at its own
    // position, rather than during the check.
    static std::string pattern(const toml::node& node, const std::string& name) {
        std::string p = text(node, name);
        if (const std::optional<std::string> error = SerialPatternError(p))
            Reject(node.source(), QOR_TEXT("cli", "%1 不是有效的正则表达式：%2"), {name, *error});
        return p;
    }

    std::filesystem::path folder_;
};

}  // namespace

// Every outcome starts with error.file set to `path`. On success, plan holds the result and error
// keeps its other defaults; on failure, plan stays empty.
ParsedPlan ParseCheckPlan(std::string_view text, const std::string& path) {
    ParsedPlan parsed;
    parsed.error.file = path;
    try {
        // toml::parse throws parse_error on a syntax error, with `path` as the source name used in
        // its position.
        const toml::table root = toml::parse(text, path);
        // The parent_path of a bare file name such as "plan.toml" is empty, so golden paths then
        // resolve against the current directory.
        parsed.plan = PlanReader(std::filesystem::path(path).parent_path()).read(root);
    } catch (const toml::parse_error& e) {
        parsed.error.line = static_cast<std::uint32_t>(e.source().begin.line);
        parsed.error.column = static_cast<std::uint32_t>(e.source().begin.column);
        parsed.error.text = QOR_TEXT("cli", "TOML 语法错误：%1");
        parsed.error.args = {std::string(e.description())};
    } catch (const Rejected& r) {
        parsed.error.line = static_cast<std::uint32_t>(r.where.begin.line);
        parsed.error.column = static_cast<std::uint32_t>(r.where.begin.column);
        parsed.error.text = r.text;
        parsed.error.args = r.args;
    }
    return parsed;
}

ParsedPlan ReadCheckPlan(const std::string& path) {
    // Named on the command line: a pipe is read too, up to the same bound.
    const TextRead read = ReadText(path, kPlanFileLimit, common::FileOrigin::Named);
    if (!read.text) {
        ParsedPlan parsed;
        parsed.error.file = path;
        parsed.error.text = QOR_TEXT("cli", "无法读取 %1：%2");
        parsed.error.args = {path, read.error};
        return parsed;
    }
    return ParseCheckPlan(*read.text, path);
}

}  // namespace qor::service
