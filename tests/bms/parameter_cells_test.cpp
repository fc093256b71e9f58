/*
 * Checks that ParameterTexts and ReadParameterTexts turn values into cell texts and back.
 * ReadParameterTexts must reject any text that is not a whole integer and report its 1-based
 * parameter number. A set of texts must also come back unchanged after a .bms save and load.
 */
#include "bms/parameter_cells.h"

#include <gtest/gtest.h>

#include "bms/calibration_files.h"

namespace qor::bms {
namespace {

TEST(ParameterCells, textsRoundTripAndABadCellNamesItsParameter) {
    ParameterValues v{};
    // i*7-20 makes the first values negative, for example -20, -13 and -6.
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<std::int32_t>(i) * 7 - 20;
    v[29] = -80000;
    v[12] = 65535;
    auto texts = ParameterTexts(v);
    EXPECT_EQ(texts[29], QStringLiteral("-80000"));
    EXPECT_EQ(texts[12], QStringLiteral("65535"));
    const ParameterTextsRead read = ReadParameterTexts(texts);
    ASSERT_TRUE(read.values);
    EXPECT_EQ(*read.values, v);

    struct Case {
        std::size_t index;
        const char* text;
    };
    // Empty, fractional, trailing-space and letter texts all fail, and firstBadNumber is the index
    // plus one.
    for (const Case c : {Case{0, ""}, Case{47, "3.5"}, Case{20, "12 "}, Case{33, "abc"}}) {
        auto bad = texts;
        bad[c.index] = QString::fromUtf8(c.text);
        const ParameterTextsRead r = ReadParameterTexts(bad);
        EXPECT_FALSE(r.values) << c.text;
        EXPECT_EQ(r.firstBadNumber, c.index + 1) << c.text;
    }
}

// The .bms save reads the cells and writes the file; the load gives the cells back.
TEST(ParameterCells, aSavedSetLoadsBackIntoTheSameTexts) {
    std::array<QString, kParameterCount> texts;
    // 3000+i gives every cell a distinct text, so a value loaded into the wrong cell is caught.
    for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = QString::number(3000 + i);
    texts[40] = QStringLiteral("-20");
    const ParameterTextsRead read = ReadParameterTexts(texts);
    ASSERT_TRUE(read.values);
    // EncodeBmsFile and ParseBmsFile are chained directly, with no file on disk in between.
    const auto loaded = ParseBmsFile(EncodeBmsFile(*read.values));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(ParameterTexts(*loaded), texts);
}

}  // namespace
}  // namespace qor::bms
