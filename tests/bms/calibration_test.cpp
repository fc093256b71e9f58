/*
 * Checks the calibration arithmetic. VoltageK scales a present K by measured over sampled in
 * wrapping 32-bit integers, and FitCurrent fits a current's K and B (and, for the long block, SK
 * and SB) to sampled/measured pairs. In the data shown, a pair with a zero in either column is
 * skipped, K comes out as the slope scaled by 10000, and a discharge fit reports its B negated.
 */
#include "bms/calibration.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace qor::bms {
namespace {

TEST(VoltageK, isMeasuredTimesPresentKOverSampledInThirtyTwoBits) {
    struct Case {
        const char* what;
        std::int32_t measured, presentK, sampled, expected;
    };
    // 3300 × 10000 / 3290 = 10030.39…, truncated to 10030.
    const Case cases[] = {
        {"3300 mV measured, 3290 sampled: truncated", 3300, 10000, 3290, 10030},
        {"negative quotient truncates toward zero", -3300, 10000, 3290, -10030},
        {"exact gain 1", 3300, 10000, 3300, 10000},
        // 60000 × 40000 = 2400000000 wraps to -1894967296 in 32 bits.
        {"product wraps", 60000, 40000, 1, -1894967296},
        {"nothing to divide by", 3300, 10000, 0, 10000},
        {"INT32_MIN over -1 wraps", std::numeric_limits<std::int32_t>::min(), 1, -1,
         std::numeric_limits<std::int32_t>::min()},
    };
    // The zero-sample case expects 10000, the very present K it was given.
    for (const Case& c : cases)
        EXPECT_EQ(VoltageK(c.measured, c.presentK, c.sampled), c.expected) << c.what;
}

// Points lie on measured = 1.25 × sampled + 16. With sign −1 both columns are negated, which gives
// measured = 1.25 × sampled − 16.
std::vector<CalibrationPoint> SixChargePoints(int sign = 1) {
    // measured = 1.25 × sampled + 16
    const std::int32_t sampled[] = {100, 200, 1000, 2000, 5000, 10000};
    const std::int32_t measured[] = {141, 266, 1266, 2516, 6266, 12516};
    std::vector<CalibrationPoint> points;
    for (int i = 0; i < 6; ++i) points.push_back({sign * sampled[i], sign * measured[i]});
    return points;
}

// K is the slope 1.25 scaled by 10000, and B is the offset 16.
TEST(CurrentFit, longBlockSixPointsGiveBothLines) {
    const auto charge = FitCurrent(KbForm::Long, CurrentDirection::Charge, SixChargePoints());
    ASSERT_TRUE(charge);
    EXPECT_EQ(charge->k, 12500);
    EXPECT_EQ(charge->b, 16);
    EXPECT_EQ(charge->sk, 13414) << "first pass over points 1..2, divided by all six";
    EXPECT_EQ(charge->sb, 0) << "0.762 truncated";

    // The discharge column carries negative currents; its B is written negated.
    const auto discharge =
        FitCurrent(KbForm::Long, CurrentDirection::Discharge, SixChargePoints(-1));
    // The negated points fit B −16, which the discharge result reports as 16.
    ASSERT_TRUE(discharge);
    EXPECT_EQ(discharge->k, 12500);
    EXPECT_EQ(discharge->b, 16);
    EXPECT_EQ(discharge->sk, 13414);
    EXPECT_EQ(discharge->sb, 0);
}

TEST(CurrentFit, unusedPointsAreSkippedAndTheOthersKeepTheirOrder) {
    // Two unusable rows between the six: the same fit.
    auto points = SixChargePoints();
    // A sampled value of 0, and then a measured value of 0, each make a row unusable.
    points.insert(points.begin() + 1, {0, 500});
    points.insert(points.begin() + 4, {300, 0});
    const auto fit = FitCurrent(KbForm::Long, CurrentDirection::Charge, points);
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->k, 12500);
    EXPECT_EQ(fit->sk, 13414);
}

TEST(CurrentFit, longBlockFailsBelowFourPointsExceptOne) {
    const auto all = SixChargePoints();
    // n = 1 is left out here because a single point is fitted as a bare gain, tested below.
    for (std::size_t n : {0u, 2u, 3u, 4u}) {
        const std::span<const CalibrationPoint> points(all.data(), n);
        EXPECT_FALSE(FitCurrent(KbForm::Long, CurrentDirection::Charge, points)) << n << " points";
        EXPECT_FALSE(FitCurrent(KbForm::Long, CurrentDirection::Discharge, points))
            << n << " points";
    }
    // Five points: the first pass has one point, which is enough for a determinant.
    EXPECT_TRUE(FitCurrent(KbForm::Long, CurrentDirection::Charge,
                           std::span<const CalibrationPoint>(all.data(), 5)));
}

TEST(CurrentFit, onePointGivesKWithoutOffset) {
    // {0, 7} is skipped, leaving 2516 × 10000 / 2000 = 12580 with no offset, in either form.
    const CalibrationPoint point[] = {{0, 7}, {2000, 2516}};
    for (KbForm form : {KbForm::Short, KbForm::Long}) {
        const auto fit = FitCurrent(form, CurrentDirection::Discharge, point);
        ASSERT_TRUE(fit);
        EXPECT_EQ(fit->k, 12580);
        EXPECT_EQ(fit->b, 0);
        EXPECT_FALSE(fit->sk) << "the segment rows stay as they are";
        EXPECT_FALSE(fit->sb);
    }
}

TEST(CurrentFit, shortBlockIsPlainLeastSquares) {
    // Three exact points on the same line give the same K and B as the long fit.
    const CalibrationPoint points[] = {{1000, 1266}, {2000, 2516}, {5000, 6266}};
    const auto charge = FitCurrent(KbForm::Short, CurrentDirection::Charge, points);
    ASSERT_TRUE(charge);
    EXPECT_EQ(charge->k, 12500);
    EXPECT_EQ(charge->b, 16);
    EXPECT_FALSE(charge->sk);

    const CalibrationPoint noisy[] = {{100, 120}, {200, 260}};  // K 1.4, B -20
    // Slope (260 − 120) / (200 − 100) = 1.4 and offset 120 − 1.4 × 100 = −20; as a discharge fit
    // its B comes back positive.
    const auto discharge = FitCurrent(KbForm::Short, CurrentDirection::Discharge, noisy);
    ASSERT_TRUE(discharge);
    EXPECT_EQ(discharge->k, 14000);
    EXPECT_EQ(discharge->b, 20) << "negated";
}

TEST(CurrentFit, pointsOnOneSampledValueHaveNoDeterminant) {
    // Equal sampled values make the least-squares determinant zero, so there is no fit; an empty
    // list fails too.
    const CalibrationPoint same[] = {{500, 600}, {500, 700}, {500, 650}};
    EXPECT_FALSE(FitCurrent(KbForm::Short, CurrentDirection::Charge, same));
    EXPECT_FALSE(FitCurrent(KbForm::Short, CurrentDirection::Charge, {}));
}

}  // namespace
}  // namespace qor::bms
