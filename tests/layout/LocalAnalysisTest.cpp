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

// ---- A picture and its caption -----------------------------------------------------------

namespace {

const Rect kCaption(50, 164, 122, 170);
const Rect kPicture(50, 100, 150, 160);

// A column of body lines 6 units high at a pitch of 10 (x 10-190), a picture the
// segmentation cut in two pieces one over the other (x 50-150, rows 100-160), a caption line
// under it at the body's line gap of 4, on the picture's left edge, and the body going on
// under it: the areas of the local analysis by the rules of `mark`.
std::vector<Rect> PictureWithCaptionUnderIt(int mark)
{
    CLayout layout;
    for (int top = 20; top < 100; top += 10) Add(layout, kLevelBasicBlocks, Rect(10, top, 190, top + 6));
    Add(layout, kLevelBasicBlocks, Rect(50, 100, 150, 128), kBlockImage);
    Add(layout, kLevelBasicBlocks, Rect(50, 131, 150, 160), kBlockImage);
    Add(layout, kLevelBasicBlocks, kCaption);
    for (int top = 180; top < 240; top += 10) Add(layout, kLevelBasicBlocks, Rect(10, top, 190, top + 6));
    const LayoutRules& rules = StoredRules::ForMark(mark);
    GlobalAnalysis(layout, 260, 200, rules.global);
    LocalAnalysis(layout, rules);
    EXPECT_TRUE(LevelIsComplete(layout, kLevelFrame2));
    return Rects(layout, kLevelFrame2);
}

// A column whose first two lines the tree took for an image (one block, x 10-190, rows
// 100-116), the body going on under it at its line gap.
std::vector<Rect> TextTakenForAPicture(int mark)
{
    CLayout layout;
    Add(layout, kLevelBasicBlocks, Rect(10, 100, 190, 116), kBlockImage);
    for (int top = 120; top < 180; top += 10) Add(layout, kLevelBasicBlocks, Rect(10, top, 190, top + 6));
    const LayoutRules& rules = StoredRules::ForMark(mark);
    GlobalAnalysis(layout, 200, 200, rules.global);
    LocalAnalysis(layout, rules);
    return Rects(layout, kLevelFrame2);
}

}  // namespace

// A caption a reader names apart from its picture: the picture in two pieces has two rows,
// the caption one, so no type size tells them apart, and the frame2 build took the caption in
// under the marks before the one that keeps captions apart. Text the tree took for a picture
// is no picture with a caption: the body under it stays with it.
TEST(LocalAnalysis, ACaptionUnderAPictureIsAnAreaOfItsOwn)
{
    const std::vector<Rect> areas = PictureWithCaptionUnderIt(kCutsCaptionsApart);
    EXPECT_NE(std::find(areas.begin(), areas.end(), kCaption), areas.end());
    EXPECT_NE(std::find(areas.begin(), areas.end(), kPicture), areas.end());
    const std::vector<Rect> before = PictureWithCaptionUnderIt(kCutsPicturesByTheirInk);
    EXPECT_NE(std::find(before.begin(), before.end(), Rect(50, 100, 150, 170)), before.end());
    EXPECT_EQ(std::find(before.begin(), before.end(), kCaption), before.end());

    EXPECT_EQ(TextTakenForAPicture(kCutsCaptionsApart), TextTakenForAPicture(kCutsPicturesByTheirInk));
    EXPECT_EQ(TextTakenForAPicture(kCutsCaptionsApart), std::vector<Rect>{Rect(10, 100, 190, 176)});
}
