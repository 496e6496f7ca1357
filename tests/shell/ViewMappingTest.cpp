/*
 * Tests the pure helpers that map a page between image, layout and view pixels. It checks the base
 * and zoomed page sizes per zoom level, the order of the zoom steps, image-to-view scaling and its
 * inverse, how points are rescaled on a zoom step, and how a one-bit page becomes an image. Each
 * test calls the helpers directly with fixed numbers; no widget is involved.
 */
#include "shell/ViewMapping.h"

#include <gtest/gtest.h>
#include <set>

TEST(ViewMapping, BaseAndZoomedSizes)
{
    // A client height of 1000 gives a 707 x 1000 base page; each zoomed size in the table below is
    // derived from it.
    const QSize base = BaseSizeForClientHeight(1000);
    EXPECT_EQ(base, QSize(707, 1000));
    struct Case {
        int level;
        QSize zoomed;
    } cases[] = {{3, {2121, 3000}}, {2, {1414, 2000}}, {1, {707, 1000}}, {-1, {707, 1000}}, {-2, {353, 500}}};
    for (const Case& c : cases) EXPECT_EQ(ZoomedSizeFor(base, c.level), c.zoomed) << c.level;
}

TEST(ViewMapping, ZoomStepsRunHalfOneTwoThreeBothWays)
{
    // In: -2 -> -1 -> 2 -> 3 (stays); out: 3 -> 2 -> 1 -> -2 (stays); -1 out also gives -2.
    EXPECT_EQ(ZoomLevelIn(-2), -1);
    EXPECT_EQ(ZoomLevelIn(-1), 2);
    // Level 1 steps in the same way as -1, since both show the page at base size.
    EXPECT_EQ(ZoomLevelIn(1), 2);
    EXPECT_EQ(ZoomLevelIn(2), 3);
    EXPECT_EQ(ZoomLevelIn(3), 3);
    EXPECT_EQ(ZoomLevelOut(3), 2);
    EXPECT_EQ(ZoomLevelOut(2), 1);
    EXPECT_EQ(ZoomLevelOut(1), -2);
    EXPECT_EQ(ZoomLevelOut(-1), -2);
    EXPECT_EQ(ZoomLevelOut(-2), -2);
}

TEST(ViewMapping, ImageCoordinatesMapOntoTheNominalPage)
{
    const QSize level1(707, 1000), level2(1414, 2000);
    // 2300 x 3400 image pixels land exactly on the zoomed page's right and bottom edges at any
    // level, so the whole nominal page fills the view.
    EXPECT_EQ(ScaleXToZoom(2300, level1), 707);
    EXPECT_EQ(ScaleXToZoom(2300, level2), 1414);
    EXPECT_EQ(ScaleYToZoom(3400, level1), 1000);
    // 21 x 1700 / 3400 = 10.5 rounds down, 10.51 up.
    EXPECT_EQ(ScaleYToZoom(21, QSize(0, 1700)), 10);
    EXPECT_EQ(ScaleXToZoom(1051, QSize(23, 0)), 11);  // 10.51
    // Layout units are four image pixels.
    EXPECT_EQ(ScaleLayoutRectToZoom(Rect(0, 0, 575, 850), level1), Rect(0, 0, 707, 1000));
}

TEST(ViewMapping, ViewRowsMapBackToRowsThatDrawThere)
{
    // 500 and 3000 rows are fewer than the nominal image rows, while 4000 is more, so some view
    // rows there get no image row of their own.
    for (const QSize zoomed : {QSize(353, 500), QSize(707, 1000), QSize(2121, 3000), QSize(400, 4000)}) {
        // Rows that draw somewhere map back exactly; when the page is magnified beyond one
        // view row per image row, a row in between maps to a neighbour.
        std::set<int> drawn;
        // Records every view row that some image row from 0 to kNominalPageHeight lands on.
        for (int r = 0; r <= kNominalPageHeight; ++r) drawn.insert(ScaleYToZoom(r, zoomed));
        // Only every seventh view row is sampled, which keeps the loop short while still crossing
        // each size.
        for (int y = 0; y <= zoomed.height(); y += 7) {
            const int back = ScaleYToZoom(ViewYToImageRow(y, zoomed), zoomed);
            if (drawn.count(y))
                EXPECT_EQ(back, y) << zoomed.height() << " " << y;
            else
                EXPECT_LE(std::abs(back - y), 1) << zoomed.height() << " " << y;
        }
    }
}

TEST(ViewMapping, PointsFollowAZoomStep)
{
    struct Case {
        int newLevel;
        bool in;
        int c, expected;
    } cases[] = {
        {2, true, 101, 202},   // 1 or -1 -> 2
        {3, true, 101, 150},   // 2 -> 3: 3 x (101 / 2)
        {-1, true, 51, 102},   // -2 -> -1
        {-2, false, 101, 50},  // 1 -> -2
        {2, false, 301, 200},  // 3 -> 2: (301 / 3) x 2
        {1, false, 201, 100},  // 2 -> 1
    };
    for (const Case& c : cases) {
        int x = c.c, y = c.c;
        // The point is divided by the old factor before being multiplied by the new one. From 2 to
        // 3, 101 / 2 = 50, then 50 x 3 = 150; from 3 to 2, 301 / 3 = 100, then 100 x 2 = 200.
        RescalePointForZoom(x, y, c.newLevel, c.in);
        EXPECT_EQ(x, c.expected) << c.newLevel;
        EXPECT_EQ(y, c.expected);
    }
}

TEST(ViewMapping, MonoPageShowsZeroBitsBlack)
{
    const std::uint8_t bits[8] = {0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE};
    // Eight bytes give two rows of 32 pixels, which is why pixel (31, 1) can be read.
    const QImage image = MonoPageImage(bits, 32, 2, 4);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(1, 0), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(31, 1), qRgb(0, 0, 0));
    // Without bits there is no image, rather than a blank page.
    EXPECT_TRUE(MonoPageImage(nullptr, 32, 2, 4).isNull());
}
