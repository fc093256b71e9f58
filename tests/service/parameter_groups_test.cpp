// The parameters as the report lists them: every parameter in one group, and each caption once
// on its line in both languages: the group grid's caption, the full grid's caption beside it
// only when it adds a word.
#include "service/parameter_groups.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/language.h"

namespace qor::service {
namespace {

TEST(ParameterGroupsTest, everyParameterStandsInOneGroup) {
    std::multiset<std::size_t> seen;
    for (const ParameterGroup& g : ParameterGroups()) seen.insert(g.rows.begin(), g.rows.end());
    ASSERT_EQ(seen.size(), bms::kParameterCount);
    for (std::size_t i = 0; i < bms::kParameterCount; ++i) EXPECT_EQ(seen.count(i), 1u) << i;
}

TEST(ParameterGroupsTest, aCaptionStandsOnceOnItsLineInEitherLanguage) {
    const struct {
        common::Language language;
        std::size_t number;  // P1..P48
        const char* caption;
    } cases[] = {
        // Both grids' captions the same: once.
        {common::Language::Chinese, 32, "充电过温告警恢复值"},
        {common::Language::English, 32, "Chg alarm reset"},
        {common::Language::English, 46, "Dis prot. reset"},
        // The full grid's caption has no word the group's lacks: the group's alone.
        {common::Language::Chinese, 34, "充电过温度保护恢复值"},
        // It adds words: beside the group's, which the window shows.
        {common::Language::Chinese, 5, "PACk过压告警值 (Pack 过充告警极限值)"},
        {common::Language::English, 5, "Pack alarm (Pack overcharge alarm limit)"},
        // No group grid shows it: the full grid's caption.
        {common::Language::Chinese, 1, "充电切换电压值"},
        {common::Language::English, 1, "Charge switch-over voltage"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        ASSERT_TRUE(common::ApplyLanguage(c.language));
        EXPECT_EQ(ParameterCaption(c.number - 1).toStdString(), c.caption);
    }
    for (const common::Language language : {common::Language::Chinese, common::Language::English}) {
        ASSERT_TRUE(common::ApplyLanguage(language));
        for (std::size_t i = 0; i < bms::kParameterCount; ++i) {
            const QString caption = ParameterCaption(i);
            const qsizetype open = caption.indexOf(QStringLiteral(" ("));
            if (open < 0) continue;
            EXPECT_NE(caption.left(open), caption.mid(open + 2).chopped(1))
                << caption.toStdString();
        }
    }
    common::ApplyLanguage(common::Language::Chinese);
}

}  // namespace
}  // namespace qor::service
