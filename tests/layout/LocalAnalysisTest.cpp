// The whole local analysis: the four builds in turn, by the rules of the newest mark.
#include "AnalysisFixtures.h"
#include "layout/Layout.h"
#include "layout/LocalAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace AnalysisFixtures;

// ---- The whole local analysis ----------------------------------------------------------

TEST(LocalAnalysis, WithoutSectionsAllUpperLevelsAreEmpty)
{
    CLayout layout;
    Add(layout, kLevelBasicBlocks, {10, 10, 50, 20});
    LocalAnalysis(layout, NewestRules());
    for (int level = kLevelLines; level <= kLevelFrame2; ++level) EXPECT_EQ(layout.GetBlockCount(level), 0) << level;
}

TEST(LocalAnalysis, ReanalysisLeavesNothingOfThePreviousOne)
{
    CLayout layout;
    for (int k = 0; k < 30; ++k) {
        const int x = (k % 3) * 120 + 10;
        const int y = (k / 3) * 15 + 10;
        Add(layout, kLevelBasicBlocks, {x, y, x + 90, y + 8}, k % 7 == 0 ? kBlockImage : kBlockText);
    }
    GlobalAnalysis(layout, 200, 400, NewestRules().global);
    LocalAnalysis(layout, NewestRules());
    const int framesBefore = layout.GetBlockCount(kLevelFrame2);
    ASSERT_GT(framesBefore, 0);

    // Fewer blocks, new regions, a second analysis.
    while (layout.GetBlockCount(kLevelBasicBlocks) > 4) layout.RemoveBlock(kLevelBasicBlocks, 4);
    layout.GetColumns().clear();
    layout.GetSections().clear();
    GlobalAnalysis(layout, 200, 400, NewestRules().global);
    LocalAnalysis(layout, NewestRules());
    for (int level = kLevelLines; level <= kLevelFrame2; ++level) {
        EXPECT_TRUE(LevelIsComplete(layout, level));
        EXPECT_GT(layout.GetBlockCount(level), 0) << level;
    }
    EXPECT_LT(layout.GetBlockCount(kLevelLines), 4 + 1);
}

// ---- Columns that share a section --------------------------------------------------------

// Two columns of eight lines (x 10-90 and 110-190, rows 40-148) under a heading that stands
// apart, so the global analysis leaves them in one section, with a running head over them
// in two pieces, one over each column. Each row of the columns is close enough to be read
// as one line across the gutter, but a reader reads down each column; the two pieces of the
// running head he reads as one.
TEST(LocalAnalysis, ColumnsSharingASectionKeepTheirLinesAndAreasApart)
{
    CLayout layout;
    Add(layout, kLevelBasicBlocks, Rect(10, 2, 190, 10));
    for (int top = 40; top < 150; top += 14) {
        Add(layout, kLevelBasicBlocks, Rect(10, top, 90, top + 10));
        Add(layout, kLevelBasicBlocks, Rect(110, top, 190, top + 10));
    }
    // Last in level order, so no placement rule of frame1 takes a piece into its column.
    Add(layout, kLevelBasicBlocks, Rect(60, 20, 90, 36));
    Add(layout, kLevelBasicBlocks, Rect(110, 20, 140, 36));
    GlobalAnalysis(layout, 250, 200, NewestRules().global);
    ASSERT_EQ(layout.GetSections().size(), 2u);
    EXPECT_EQ(layout.GetSections()[1]->GetRect(), Rect(10, 20, 190, 148));

    EXPECT_TRUE(LocalAnalysis(layout, NewestRules()).empty());
    for (const Rect& r : Rects(layout, kLevelLines))
        EXPECT_FALSE(r.left <= 90 && r.right >= 110 && r != Rect(10, 2, 190, 10))
            << r.left << " " << r.top << " " << r.right << " " << r.bottom;
    std::vector<Rect> areas = Rects(layout, kLevelFrame2);
    std::sort(areas.begin(), areas.end(),
              [](const Rect& a, const Rect& b) { return std::pair(a.top, a.left) < std::pair(b.top, b.left); });
    EXPECT_EQ(areas, (std::vector<Rect>{Rect(10, 2, 190, 10), Rect(60, 20, 140, 36), Rect(10, 40, 90, 148),
                                        Rect(110, 40, 190, 148)}));
}
