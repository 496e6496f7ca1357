// The lines build, called with explicit rules.
#include "layout/local/Lines.h"
#include "layout/model/Layout.h"
#include "layout/stored/LayoutRules.h"
#include "tests/layout/AnalysisFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace AnalysisFixtures;

// One table row: name becomes the test's name suffix, blocks go in at the basic-block level inside
// the one section, and lines lists the expected line rectangles in the order the built level holds
// them.
struct LineCase {
    const char* name;
    Rect section;
    std::vector<Piece> blocks;
    std::vector<Rect> lines;
};

class Lines : public ::testing::TestWithParam<LineCase> {};

TEST_P(Lines, GroupsBlocksOfOneSection)
{
    CLayout layout;
    AddSection(layout, GetParam().section);
    // Each piece is added with its own type, so in OtherTypeSplits a graphic only 35 - 30 = 5 from
    // a text block still ends up as a line of its own.
    for (const Piece& p : GetParam().blocks) Add(layout, kLevelBasicBlocks, p.rect, p.type);
    ::BuildLines(layout, NewestRules().lines);
    // The whole list is compared, so both the count and the order matter. In GapBelowMaxgapJoins
    // the second block starts 49 - 30 = 19 from the first, under the maxgap of 20, so there is one
    // line, their union 10,10,59,22. Starting at 50 the gap is 20, and two lines come back.
    EXPECT_EQ(Rects(layout, kLevelLines), GetParam().lines);
    EXPECT_TRUE(LevelIsComplete(layout, kLevelLines));
}

// The section is 100 wide: maxgap 20.
INSTANTIATE_TEST_SUITE_P(
    Cases, Lines,
    ::testing::Values(
        LineCase{"GapBelowMaxgapJoins", {0, 0, 100, 100}, {{{10, 10, 30, 20}}, {{49, 12, 59, 22}}}, {{10, 10, 59, 22}}},
        LineCase{"GapOfMaxgapSplits",
                 {0, 0, 100, 100},
                 {{{10, 10, 30, 20}}, {{50, 12, 60, 22}}},
                 {{10, 10, 30, 20}, {50, 12, 60, 22}}},
        LineCase{"TouchingAlongHorizontalEdgeSplits",
                 {0, 0, 100, 100},
                 {{{10, 10, 30, 20}}, {{10, 20, 30, 30}}},
                 {{10, 10, 30, 20}, {10, 20, 30, 30}}},
        LineCase{"OtherTypeSplits",
                 {0, 0, 100, 100},
                 {{{10, 10, 30, 20}}, {{35, 10, 45, 20}, kBlockGraphic}},
                 {{10, 10, 30, 20}, {35, 10, 45, 20}}},
        LineCase{"VerticalLinesJoinHoweverFarApart",
                 {0, 0, 100, 100},
                 {{{10, 10, 12, 20}, kBlockVerticalLine}, {{11, 80, 13, 90}, kBlockVerticalLine}},
                 {{10, 10, 13, 90}}},
        LineCase{"VerticalLinesTouchingSideBySideSplit",
                 {0, 0, 100, 100},
                 {{{10, 10, 12, 20}, kBlockVerticalLine}, {{12, 80, 14, 90}, kBlockVerticalLine}},
                 {{10, 10, 12, 20}, {12, 80, 14, 90}}},
        LineCase{"NarrowSectionJoinsNothing",
                 {0, 0, 4, 100},
                 {{{0, 10, 1, 20}}, {{2, 10, 3, 20}}},
                 {{0, 10, 1, 20}, {2, 10, 3, 20}}},
        LineCase{"SingleBlock", {0, 0, 100, 100}, {{{5, 5, 50, 9}, kBlockImage}}, {{5, 5, 50, 9}}},
        LineCase{"BlockOutsideTheSectionIsLeftOut",
                 {0, 0, 100, 100},
                 {{{10, 10, 30, 20}}, {{90, 10, 101, 20}}},
                 {{10, 10, 30, 20}}}),
    [](const auto& info) { return info.param.name; });

// A running head and its page number on one row of a section 100 wide, which joins pieces
// up to 19 apart: apart from four times the row's height (4) and its word space on. Layouts
// cut under the earlier mark join them as the section's width has it.
TEST(Lines, PiecesFarApartForTheirRowAreLinesOfTheirOwn)
{
    // Each case gives its blocks, the mark they are cut under and the expected lines in level
    // order.
    struct Case {
        const char* name;
        std::vector<Rect> blocks;
        int cuts;
        std::vector<Rect> lines;
    };
    // The head is 4 high, so four times its height is 16. A page number at 76 is 16 past the
    // head's right edge of 60 and stands apart under kCutsTextBlocks. One at 75 is 15 away and
    // joins.
    const Rect head(10, 0, 60, 4);
    // lone and number are both 6 high, and number starts 75 - 60 = 15 past lone's right edge; text
    // lies under them at rows 20-26, inside the section's height of 40.
    const Rect lone(10, 0, 60, 6), number(75, 0, 81, 6), text(10, 20, 90, 26);
    // Four words 10 wide with gaps of 5 end at 55. A number at 74 is 19 away, under four word
    // spaces of 20, and joins. One at 75 is 20 away, the section's maxgap, and splits.
    const std::vector<Rect> spacedHead = {{0, 0, 10, 4}, {15, 0, 25, 4}, {30, 0, 40, 4}, {45, 0, 55, 4}};
    for (const Case& c : {
             Case{"page number 16 away", {head, {76, 0, 80, 4}}, kCutsTextBlocks, {head, {76, 0, 80, 4}}},
             Case{"earlier cuts", {head, {76, 0, 80, 4}}, kCutsJoiningTouchingRows, {{10, 0, 80, 4}}},
             Case{"page number 15 away", {head, {75, 0, 79, 4}}, kCutsTextBlocks, {{10, 0, 79, 4}}},
             // Words 5 apart: the page number 19 away is less than four word spaces off.
             Case{"head of spaced words",
                  {spacedHead[0], spacedHead[1], spacedHead[2], spacedHead[3], {74, 0, 78, 4}},
                  kCutsTextBlocks,
                  {{0, 0, 78, 4}}},
             Case{"head of spaced words 20 away",
                  {spacedHead[0], spacedHead[1], spacedHead[2], spacedHead[3], {75, 0, 79, 4}},
                  kCutsTextBlocks,
                  {{0, 0, 55, 4}, {75, 0, 79, 4}}},
             // Rows 6 high alone in the section: a short piece twice the row's height and three
             // word spaces from the rest is apart; text under the row in its section, two long
             // pieces (a head whose spaced dash the reduction lost), the words of a justified row
             // or a dash beside the page number keep the row one line.
             Case{"alone: page number 15 away", {lone, number}, kCutsHeadAndFootLines, {lone, number}},
             Case{"alone: earlier cuts", {lone, number}, kCutsCaptionsApart, {{10, 0, 81, 6}}},
             Case{"alone: text under the row", {lone, number, text}, kCutsHeadAndFootLines, {{10, 0, 81, 6}, text}},
             Case{"alone: two long pieces", {{10, 0, 40, 6}, {55, 0, 90, 6}}, kCutsHeadAndFootLines, {{10, 0, 90, 6}}},
             Case{"alone: justified words",
                  {{0, 0, 10, 6}, {23, 0, 33, 6}, {46, 0, 56, 6}, {69, 0, 79, 6}},
                  kCutsHeadAndFootLines,
                  {{0, 0, 79, 6}}},
             Case{"alone: a dash beside the number",
                  {{40, 0, 46, 6}, {60, 2, 68, 4}},
                  kCutsHeadAndFootLines,
                  {{40, 0, 68, 6}}},
         }) {
        // Every case runs inside one test, so the trace names the case that failed.
        SCOPED_TRACE(c.name);
        CLayout layout;
        // The layout carries the same mark whose stored rules drive the build below.
        layout.SetRegionCuts(c.cuts);
        // The section is 100 wide, the width the file ties to a maxgap of 20, and 40 high, so the
        // text row at 20-26 falls inside it.
        AddSection(layout, {0, 0, 100, 40});
        for (const Rect& r : c.blocks) Add(layout, kLevelBasicBlocks, r);
        ::BuildLines(layout, StoredRules::ForMark(c.cuts).lines);
        EXPECT_EQ(Rects(layout, kLevelLines), c.lines);
        EXPECT_TRUE(LevelIsComplete(layout, kLevelLines));
    }
}

// The two vertical lines are 60 apart and still join, as in VerticalLinesJoinHoweverFarApart,
// while the image stays alone. Each line takes its members' type and lists each basic-block index
// once.
TEST(Lines, LineCarriesTypeAndMembersOnce)
{
    CLayout layout;
    AddSection(layout, {0, 0, 100, 100});
    Add(layout, kLevelBasicBlocks, {10, 10, 12, 20}, kBlockVerticalLine);
    Add(layout, kLevelBasicBlocks, {11, 80, 13, 90}, kBlockVerticalLine);
    Add(layout, kLevelBasicBlocks, {40, 80, 60, 90}, kBlockImage);
    ::BuildLines(layout, NewestRules().lines);
    // ASSERT rather than EXPECT, so a wrong count stops the test before GetBlock is asked for
    // index 1.
    ASSERT_EQ(layout.GetBlockCount(kLevelLines), 2);
    EXPECT_EQ(layout.GetBlock(kLevelLines, 0)->GetType(), kBlockVerticalLine);
    EXPECT_EQ(Members(layout, kLevelLines, 0), (std::vector<int>{0, 1}));
    EXPECT_EQ(layout.GetBlock(kLevelLines, 1)->GetType(), kBlockImage);
    EXPECT_EQ(Members(layout, kLevelLines, 1), (std::vector<int>{2}));
    // A freshly built line carries no labels.
    EXPECT_TRUE(layout.GetBlock(kLevelLines, 0)->GetLabelList().isEmpty());
}

// The text block and the horizontal line overlap on x 25-30 and y 12-20. So, unlike
// OtherTypeSplits, they merge into one line typed kBlockMixed, whose rect is their union
// 10,10,40,22.
TEST(Lines, IntersectingLinesOfTwoTypesMergeIntoMixed)
{
    CLayout layout;
    AddSection(layout, {0, 0, 100, 100});
    Add(layout, kLevelBasicBlocks, {10, 10, 30, 20}, kBlockText);
    Add(layout, kLevelBasicBlocks, {25, 12, 40, 22}, kBlockHorizontalLine);
    ::BuildLines(layout, NewestRules().lines);
    ASSERT_EQ(layout.GetBlockCount(kLevelLines), 1);
    EXPECT_EQ(layout.GetBlock(kLevelLines, 0)->GetType(), kBlockMixed);
    EXPECT_EQ(layout.GetBlock(kLevelLines, 0)->GetRect(), Rect(10, 10, 40, 22));
    EXPECT_EQ(Members(layout, kLevelLines, 0), (std::vector<int>{0, 1}));
}

// The blocks are added out of reading order, so the check shows that lines are numbered section by
// section and not in the order the blocks came in.
TEST(Lines, LinesAreNumberedAcrossSectionsInReadingOrder)
{
    CLayout layout;
    AddSection(layout, {0, 0, 200, 50});
    AddSection(layout, {0, 50, 200, 60});  // holds no block
    AddSection(layout, {0, 60, 200, 120});
    Add(layout, kLevelBasicBlocks, {100, 70, 120, 80});  // 0
    Add(layout, kLevelBasicBlocks, {60, 10, 80, 20});    // 1
    Add(layout, kLevelBasicBlocks, {10, 10, 50, 20});    // 2, left of 1 on its line
    Add(layout, kLevelBasicBlocks, {10, 72, 30, 82});    // 3
    ::BuildLines(layout, NewestRules().lines);

    // The empty middle section yields no line. In the third section block 3 comes before block 0
    // although 0 starts higher (70 against 72), and the gap from x 30 to x 100 keeps them apart.
    EXPECT_EQ(Rects(layout, kLevelLines), (std::vector<Rect>{{10, 10, 80, 20}, {10, 72, 30, 82}, {100, 70, 120, 80}}));
    // Block 2 at x 10 is listed before block 1 at x 60: members follow their position on the line,
    // not the order they were added in.
    EXPECT_EQ(Members(layout, kLevelLines, 0), (std::vector<int>{2, 1}));
    EXPECT_EQ(Members(layout, kLevelLines, 1), (std::vector<int>{3}));
    EXPECT_EQ(Members(layout, kLevelLines, 2), (std::vector<int>{0}));
}
