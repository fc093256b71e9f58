/*
 * Builds the report's listing of the BMS parameters from the shared parameter tables.
 * ParameterGroups walks the group grid table in its order, gathers the indexes of the parameters
 * whose group matches each grid, orders them by their row, then adds one group of those whose
 * group is None. ParameterCaption compares the word sets of the group and full captions so that a
 * caption is never printed twice. GoldenDifferences passes both value sets straight to the
 * parameter diff.
 */
#include "service/parameter_groups.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

#include "common/value_description.h"
#include "protocol/tr_text.h"

namespace qor::service {
namespace {

// The words of a caption: each ideograph on its own, each run of Latin letters or digits in
// lower case ("PACk" and "Pack" are one word).
QSet<QString> Words(const QString& caption) {
    QSet<QString> words;
    QString run;
    // Lower-cases and stores the pending run of letters or digits. It is called at every
    // ideograph, at every separator and once after the loop, so a run at the very end is kept too.
    const auto flush = [&] {
        if (!run.isEmpty()) words.insert(run.toLower());
        run.clear();
    };
    for (const QChar c : caption) {
        // Ideographs also count as letters, so the script test comes first; otherwise an ideograph
        // would join the Latin run before or after it.
        if (c.script() == QChar::Script_Han) {
            flush();
            words.insert(QString(c));
        } else if (c.isLetterOrNumber()) {
            run += c;
        } else {
            flush();
        }
    }
    flush();
    return words;
}

}  // namespace

QString ParameterCaption(std::size_t index) {
    const bms::BmsParameter& p = bms::kBmsParameterSet[index];
    const QString full = common::CaptionText("bms", p.caption);
    if (p.groupCaption.empty()) return full;
    const QString group = common::CaptionText("bms", p.groupCaption);
    // True when every word of the full caption is already among the group caption's words, in any
    // order or case. For example, "PACK v" and "Pack V" give the same two words, so only the group
    // caption is shown.
    if (Words(group).contains(Words(full))) return group;
    return group + QStringLiteral(" (") + full + u')';
}

std::vector<ParameterGroup> ParameterGroups() {
    std::vector<ParameterGroup> groups;
    for (const bms::GroupGridInfo& grid : bms::kGroupGrids) {
        ParameterGroup g{grid.boxCaption, "bms", {}};
        for (std::size_t i = 0; i < bms::kParameterCount; ++i)
            if (bms::kBmsParameterSet[i].group == grid.grid) g.rows.push_back(i);
        // The sort is stable, so parameters with the same groupRow keep their index order.
        std::ranges::stable_sort(g.rows, [](std::size_t a, std::size_t b) {
            return bms::kBmsParameterSet[a].groupRow < bms::kBmsParameterSet[b].groupRow;
        });
        groups.push_back(std::move(g));
    }
    // The caption is only marked for translation here; the group's context field tells the caller
    // which context to look it up in.
    ParameterGroup other{QOR_TRANSLATE_NOOP("report", "其他参数"), "report", {}};
    for (std::size_t i = 0; i < bms::kParameterCount; ++i)
        if (bms::kBmsParameterSet[i].group == bms::GroupGrid::None) other.rows.push_back(i);
    groups.push_back(std::move(other));
    return groups;
}

std::vector<bms::ValueDifference> GoldenDifferences(const bms::ParameterValues& module,
                                                    const bms::ParameterValues& golden) {
    return bms::DiffParameters(module, golden);
}

}  // namespace qor::service
