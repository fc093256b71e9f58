// Value ticks on round numbers, as the trend page and the service report's charts draw them:
// steps of 1, 2 or 5 times 10^n, ticks on multiples of the step, each label its exact value
// (no "-0", no label rounded from an uneven step).
#include "common/nice_scale.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <cmath>
#include <string>

namespace qor::common {
namespace {

// Formats each tick with the scale's own decimals, in fixed notation, for ticks 0 to ticks-1.
QStringList TickLabels(const NiceScale& s) {
    QStringList labels;
    for (int i = 0; i < s.ticks; ++i) labels << QString::number(s.tick(i), 'f', s.decimals);
    return labels;
}

std::string Labels(const NiceScale& s) {
    return TickLabels(s).join(QStringLiteral(", ")).toStdString();
}

// Each case allows at most 8 intervals. For 3345.5..3357.6 a step of 1 would need 3345..3358,
// which is 13 intervals. The expected labels instead use step 2 from 3344 to 3358, which is 7
// intervals.
TEST(NiceTicks, roundStepsOnMultiplesOfTheStep) {
    const struct {
        const char* name;
        double low;
        double high;
        double minStep;
        const char* labels;
    } cases[] = {
        {"typical cell voltages", 3345.5, 3357.6, 1,
         "3344, 3346, 3348, 3350, 3352, 3354, 3356, 3358"},
        {"cell voltages a little wider: the next step", 3345.5, 3361.2, 1,
         "3345, 3350, 3355, 3360, 3365"},
        {"cells over a wide range", 2790, 3651, 1, "2600, 2800, 3000, 3200, 3400, 3600, 3800"},
        {"a spread of tens of mV", 4.2, 37.9, 1, "0, 5, 10, 15, 20, 25, 30, 35, 40"},
        {"a spread of a hundred mV", 4.2, 97.9, 1, "0, 20, 40, 60, 80, 100"},
        {"a tiny range stays on whole units", 3300.2, 3300.9, 1, "3300, 3301"},
        {"a tiny range with fractions allowed", 0.12, 0.47, 0.01,
         "0.10, 0.15, 0.20, 0.25, 0.30, 0.35, 0.40, 0.45, 0.50"},
        {"a flat series: one step each side", 3300, 3300, 1, "3299, 3300, 3301"},
        {"an empty chart (0..1 with its margin)", -1, 2, 1, "-1, 0, 1, 2"},
        {"negative currents", -18050, -2040, 1, "-20000, -15000, -10000, -5000, 0"},
        {"a small negative current", -2625, -2375, 1,
         "-2650, -2600, -2550, -2500, -2450, -2400, -2350"},
        {"currents across zero", -2600, 2500, 1, "-3000, -2000, -1000, 0, 1000, 2000, 3000"},
        {"a fraction across zero never shows -0", -0.3, 0.3, 0.01,
         "-0.3, -0.2, -0.1, 0.0, 0.1, 0.2, 0.3"},
        {"SOC with its margin", -5, 105, 1, "-20, 0, 20, 40, 60, 80, 100, 120"},
        {"swapped ends", 10, 0, 1, "0, 2, 4, 6, 8, 10"},
    };
    for (const auto& c : cases) {
        const NiceScale s = NiceTicks(c.low, c.high, 8, c.minStep);
        EXPECT_EQ(Labels(s), c.labels) << c.name;
        // The scale must cover both input ends even when they are swapped. Its first and last
        // ticks must equal low and high exactly, with no drift from adding the step.
        EXPECT_LE(s.low, std::min(c.low, c.high)) << c.name;
        EXPECT_GE(s.high, std::max(c.low, c.high)) << c.name;
        EXPECT_EQ(s.tick(0), s.low) << c.name;
        EXPECT_EQ(s.tick(s.ticks - 1), s.high) << c.name;
        // Rejects "-0", "-0.0" and the like: a zero tick must print without a sign.
        for (const QString& label : TickLabels(s))
            EXPECT_FALSE(QRegularExpression(QStringLiteral("^-0(\\.0*)?$")).match(label).hasMatch())
                << c.name;
    }
}

// Sweeps spans from below one to a million against three interval limits, all starting at 1000.
TEST(NiceTicks, theStepIsOneTwoOrFiveTimesAPowerOfTenWithinTheIntervals) {
    for (const double span : {0.7, 3.0, 11.0, 47.0, 130.0, 999.0, 12345.0, 1e6}) {
        for (const int most : {3, 6, 10}) {
            const NiceScale s = NiceTicks(1000, 1000 + span, most, 1);
            // Dividing the step by its power of ten leaves the leading digit, so a step of 20
            // gives 20 / 10 = 2.
            const double mantissa = s.step / std::pow(10.0, std::floor(std::log10(s.step)));
            EXPECT_TRUE(mantissa == 1 || mantissa == 2 || mantissa == 5) << span << " " << most;
            EXPECT_LE(s.ticks - 1, most) << span << " " << most;
            // A minimum step of 1 keeps the step at 1 or more even for the 0.7 span.
            EXPECT_GE(s.step, 1);
            // Ticks start on a multiple of the step.
            EXPECT_EQ(std::fmod(s.low, s.step), 0) << span;
        }
    }
}

// The ranges the service report's charts get (the values widened by their margin, at most six
// intervals on a chart a few centimetres high): every label is the exact value of its line,
// where evenly split ranges gave "23, 25, 28, 30, 32" for lines at 22.5, 25, 27.5 ...
TEST(NiceTicks, reportChartRangesGetExactLabels) {
    const struct {
        const char* name;
        double low;
        double high;
        double minStep;
        const char* labels;
    } cases[] = {
        {"temperatures", 21.5, 33.4, 1, "20, 25, 30, 35"},
        {"temperatures a little narrower", 22.0, 33.0, 1, "22, 24, 26, 28, 30, 32, 34"},
        {"lowest and highest cell", 3312, 3378, 1, "3300, 3320, 3340, 3360, 3380"},
        {"the cells' bars", 3280, 3490, 1, "3250, 3300, 3350, 3400, 3450, 3500"},
        {"pack voltage in V", 50.96, 53.34, 0.1, "50.5, 51.0, 51.5, 52.0, 52.5, 53.0, 53.5"},
        {"current in A through zero", -25.3, 12.1, 0.1, "-30, -20, -10, 0, 10, 20"},
    };
    // The report charts allow six intervals. The decimals follow the chosen step, not minStep: the
    // current case allows 0.1 but gets a step of 10 and whole-number labels.
    for (const auto& c : cases) {
        const NiceScale s = NiceTicks(c.low, c.high, 6, c.minStep);
        EXPECT_EQ(Labels(s), c.labels) << c.name;
        EXPECT_LE(s.ticks - 1, 6) << c.name;
        EXPECT_LE(s.low, c.low) << c.name;
        EXPECT_GE(s.high, c.high) << c.name;
    }
}

}  // namespace
}  // namespace qor::common
