/*
 * Checks the pure skew helpers from pipeline/SkewValues.h against fixed inputs: smoothing
 * thresholds, the spread-factor limit, conversions between skew and angle, decimal truncation, and
 * the region, type and page-object texts. Each test passes literal values and compares them with
 * expected results, so no shared state or call order is involved.
 */
#include "pipeline/SkewValues.h"

#include <cmath>
#include <gtest/gtest.h>

TEST(SkewValues, ThresholdsFromColumnsSpreadFactorAndBandHeight)
{
    // Each row holds a column count, a spread factor and a band height, with the three thresholds
    // expected back; the second row shows the lower clamps at work.
    struct Case {
        int columns;
        double sf;
        int c;
        SmoothingThresholds expected;
    } cases[] = {
        {620, 0.5, 10, {41, 15, 5}},  // A = 18.5, B = 5
        {620, -3.0, 10, {41, 1, 4}},  // Cv below 1 clamps to 1, Ca below 4 to 4
        {620, 0.0, 0, {41, 20, 4}},   // no bands
        {900, 2.0, 4, {60, 24, 8}},   // A = 18.8, B = 8
    };
    // The streamed column count and spread factor name the failing row in the message.
    for (const Case& c : cases) EXPECT_EQ(ComputeThresholds(c.columns, c.sf, c.c), c.expected) << c.columns << c.sf;
}

TEST(SkewValues, MaxSpreadFactorNeverDividesByZero)
{
    // A band height of zero still gives a finite factor, 801 for 820 columns, where a height of 10
    // gives 81.
    EXPECT_DOUBLE_EQ(MaxSpreadFactor(820, 10), 81.0);
    EXPECT_DOUBLE_EQ(MaxSpreadFactor(820, 0), 801.0);
    EXPECT_TRUE(std::isfinite(MaxSpreadFactor(10, 0)));
}

TEST(SkewValues, AngleAndSkewConversions)
{
    EXPECT_EQ(SkewAngleRadians(0, 2304), 0.0L);
    EXPECT_NEAR(static_cast<double>(SkewAngleRadians(23, 2304)), std::atan(23.0 / 2304), 1e-15);
    // A zero width yields an angle of 0 and no division.
    EXPECT_EQ(SkewAngleRadians(5, 0), 0.0L);
    // Halves round away from zero: sin(a) x W = +-2.5 exactly.
    const long double half = std::asin(2.5L / 1000);
    // sin(half) x 1000 is exactly 2.5, so this checks rounding at the midpoint: +2.5 gives 3, -2.5
    // gives -3, and 2.4 gives 2.
    EXPECT_EQ(SkewFromAngle(half, 1000), 3);
    EXPECT_EQ(SkewFromAngle(-half, 1000), -3);
    EXPECT_EQ(SkewFromAngle(std::asin(2.4L / 1000), 1000), 2);
    // The width is a 16-bit signed value, as the page header holds it.
    EXPECT_EQ(SkewAngleRadians(10, 65536 + 1000), SkewAngleRadians(10, 1000));

    // Truncation cuts toward zero, so -1.23456789 keeps -1.234 and does not round to -1.235.
    EXPECT_DOUBLE_EQ(TruncateDecimals(1.23456789, 4), 1.2345);
    EXPECT_DOUBLE_EQ(TruncateDecimals(-1.23456789, 3), -1.234);
    EXPECT_NEAR(SkewAngleDegrees(40, 2304), std::atan(40.0 / 2304) * 90 / 1.5708, 1e-12);
}

TEST(SkewValues, Texts)
{
    EXPECT_EQ(SkewRegionText(1, 20), "[1-20]");
    const char* types[] = {"Unrecognized", "Text", "Horizontal Line", "Image", "Unrecognized"};
    // Type numbers 0 and 4 both give "Unrecognized", so a number beyond the named types falls back
    // to the same text as 0.
    for (int t = 0; t <= 4; ++t) EXPECT_EQ(SkewRegionTypeText(t), types[t]);
    EXPECT_EQ(PageObjectName("report", 2, 3), "report_2-3");
    // When both numbers are 1 the bare name is returned; otherwise an underscore and the two
    // numbers joined by a hyphen follow it, even when the name is empty.
    EXPECT_EQ(PageObjectName("report", 1, 1), "report");
    EXPECT_EQ(PageObjectName("", 0, 0), "_0-0");
}
