// The whole local analysis: the four builds in turn, by the rules of the newest mark.
#include "layout/local/LocalAnalysis.h"
#include "layout/model/Layout.h"
#include "tests/layout/AnalysisFixtures.h"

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

namespace {

// A column of body lines 6 high at a pitch of 10 (x 10-200) over and under a picture
// (rows 100-168) with a one-line caption beside it or set into its box, and lettering of the
// picture between its pieces: the frame2 areas by the rules of `mark`.
struct CaptionCase {
    const char* name;
    std::vector<Rect> picture;  // image pieces
    Rect caption;
    std::vector<Rect> lettering;  // text inside the picture, between its pieces
};

std::vector<Rect> PictureAndCaptionAreas(const CaptionCase& c, int mark)
{
    CLayout layout;
    for (int top = 20; top < 100; top += 10) Add(layout, kLevelBasicBlocks, Rect(10, top, 200, top + 6));
    for (const Rect& piece : c.picture) Add(layout, kLevelBasicBlocks, piece, kBlockImage);
    for (const Rect& letters : c.lettering) Add(layout, kLevelBasicBlocks, letters);
    Add(layout, kLevelBasicBlocks, c.caption);
    for (int top = 180; top < 240; top += 10) Add(layout, kLevelBasicBlocks, Rect(10, top, 200, top + 6));
    const LayoutRules& rules = StoredRules::ForMark(mark);
    GlobalAnalysis(layout, 260, 220, rules.global);
    EXPECT_TRUE(LocalAnalysis(layout, rules).empty());
    for (int level = kLevelLines; level <= kLevelFrame2; ++level) EXPECT_TRUE(LevelIsComplete(layout, level));
    return Rects(layout, kLevelFrame2);
}

}  // namespace

// A caption beside its picture on its row, or set into the box of the picture's pieces under
// or beside them, is an area of its own, and the picture's lettering stays in the picture's
// area. Under the mark before, the caption joined the lettering on its row, or the merge of
// overlapping blocks took it into the picture.
TEST(LocalAnalysis, ACaptionBesideOrInsideItsPicturesBoxIsAnAreaOfItsOwn)
{
    const std::vector<CaptionCase> cases = {
        {"right of the picture, lettering on its row",
         {{50, 100, 150, 128}, {50, 134, 150, 168}},
         {160, 128, 196, 134},
         {{110, 129, 148, 133}}},
        {"left of the picture, lettering on its row",
         {{50, 100, 150, 128}, {50, 134, 150, 168}},
         {16, 128, 46, 134},
         {{52, 129, 90, 133}}},
        {"under the picture, in the box of its pieces", {{50, 100, 90, 168}, {90, 100, 150, 158}}, {96, 160, 146, 166}, {}},
        {"beside the picture, in the box of its pieces",
         {{50, 100, 150, 130}, {50, 130, 110, 168}},
         {116, 150, 170, 156},
         {}},
    };
    for (const CaptionCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Rect> areas = PictureAndCaptionAreas(c, StoredRules::NewestMark());
        EXPECT_NE(std::find(areas.begin(), areas.end(), c.caption), areas.end());
        Rect picture = c.picture.front();
        for (const Rect& r : c.picture) picture = Rect(std::min(picture.left, r.left), std::min(picture.top, r.top),
                                                       std::max(picture.right, r.right),
                                                       std::max(picture.bottom, r.bottom));
        EXPECT_NE(std::find(areas.begin(), areas.end(), picture), areas.end());
        for (const Rect& letters : c.lettering)
            for (const Rect& area : areas)
                if (Rect::Intersects(area, letters)) {
                    EXPECT_EQ(area, picture);
                }

        const std::vector<Rect> before = PictureAndCaptionAreas(c, kCutsMarginInkLeftOut);
        EXPECT_EQ(std::find(before.begin(), before.end(), c.caption), before.end());
    }
}

// An initial set into the first rows of a paragraph, its box reaching into theirs or the rows
// beside it set clear of it: the rows beside it are of the paragraph, no caption of the
// initial nor text set round a picture (the initial lies in the paragraph's box), under every
// mark.
TEST(LocalAnalysis, TheRowsBesideAnInitialStayWithTheirParagraph)
{
    for (const int mark : {static_cast<int>(kCutsMarginInkLeftOut), StoredRules::NewestMark()}) {
        for (const int besideLeft : {32, 37}) {
            SCOPED_TRACE(testing::Message() << "mark " << mark << ", rows beside from x " << besideLeft);
            CLayout layout;
            Add(layout, kLevelBasicBlocks, Rect(10, 18, 34, 46), kBlockImage);
            for (int top = 20; top < 50; top += 10) Add(layout, kLevelBasicBlocks, Rect(besideLeft, top, 200, top + 6));
            for (int top = 50; top < 120; top += 10) Add(layout, kLevelBasicBlocks, Rect(10, top, 200, top + 6));
            const LayoutRules& rules = StoredRules::ForMark(mark);
            GlobalAnalysis(layout, 140, 220, rules.global);
            EXPECT_TRUE(LocalAnalysis(layout, rules).empty());
            const std::vector<Rect> areas = Rects(layout, kLevelFrame2);
            EXPECT_NE(std::find(areas.begin(), areas.end(), Rect(10, 18, 200, 116)), areas.end());
        }
    }
}

// ---- Ink a reader sees nothing in ----------------------------------------------------------

// A page of ten rows of words 8 high (x 60-240, y 70-168) under a running head with a rule
// under it and a page number at the outer margin, with a marginal note of short words beside
// the text, a picture right of it, a signature mark and a short rule centred under it. A speck
// of 3 by 3, a bar down the left margin and a bar across the head margin and past the text's
// sides (a book's edge, a scanner's border) make no area and belong to no line; everything
// else keeps an area. Layouts cut under the earlier mark keep an area for each.
TEST(LocalAnalysis, SpecksAndBarsInTheMarginMakeNoArea)
{
    struct Piece {
        const char* name;
        Rect rect;
        int type;
        bool seen;  // a reader sees it: it keeps an area
    };
    const std::vector<Piece> pieces = {
        {"running head", {100, 50, 200, 58}, kBlockText, true},
        {"rule under the running head", {60, 61, 240, 62}, kBlockHorizontalLine, true},
        {"page number", {262, 50, 272, 57}, kBlockText, true},
        {"marginal note", {30, 90, 52, 97}, kBlockText, true},
        {"its second line", {30, 100, 50, 107}, kBlockText, true},
        {"picture", {250, 90, 290, 150}, kBlockImage, true},
        {"signature mark", {200, 180, 204, 187}, kBlockText, true},
        {"closing rule", {115, 210, 185, 212}, kBlockHorizontalLine, true},
        {"speck", {20, 190, 23, 193}, kBlockText, false},
        {"bar down the margin", {6, 20, 10, 230}, kBlockGraphic, false},
        {"bar across the head margin", {40, 4, 295, 8}, kBlockGraphic, false},
    };
    for (const int cuts : {static_cast<int>(kCutsMarginInkLeftOut), static_cast<int>(kCutsLetterSpacedRows)}) {
        SCOPED_TRACE(cuts);
        CLayout layout;
        for (int top = 70; top < 170; top += 10) {
            const int space = 120 + (top / 10 % 3) * 30;
            Add(layout, kLevelBasicBlocks, {60, top, space, top + 8});
            Add(layout, kLevelBasicBlocks, {space + 6, top, 240, top + 8});
        }
        for (const Piece& p : pieces) Add(layout, kLevelBasicBlocks, p.rect, p.type);
        AddColumn(layout, {0, 0, 300, 250});
        AddSection(layout, {0, 0, 300, 250});
        EXPECT_TRUE(LocalAnalysis(layout, StoredRules::ForMark(cuts)).empty());

        const std::vector<Rect> areas = Rects(layout, kLevelFrame2);
        const std::vector<Rect> lines = Rects(layout, kLevelLines);
        const auto holds = [](const std::vector<Rect>& rects, const Rect& r) {
            return std::any_of(rects.begin(), rects.end(), [&r](const Rect& a) { return a.ContainsClosed(r); });
        };
        EXPECT_TRUE(holds(areas, {60, 70, 240, 168}));
        for (const Piece& p : pieces) {
            SCOPED_TRACE(p.name);
            const bool seen = p.seen || cuts < kCutsMarginInkLeftOut;
            EXPECT_EQ(holds(areas, p.rect), seen);
            EXPECT_EQ(holds(lines, p.rect), seen);
        }
        for (int level = kLevelLines; level <= kLevelFrame2; ++level) EXPECT_TRUE(LevelIsComplete(layout, level));
    }
}
