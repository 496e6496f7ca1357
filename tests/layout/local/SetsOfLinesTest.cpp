// The sets-of-lines build, called with explicit rules.
#include "layout/local/SetsOfLines.h"
#include "layout/model/Layout.h"
#include "layout/stored/LayoutRules.h"
#include "tests/layout/AnalysisFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace AnalysisFixtures;

// One row: the lines are added straight at the lines level, with no lines build, and sets lists
// the expected set rectangles in level order.
struct SetCase {
    const char* name;
    std::vector<Piece> lines;
    std::vector<Rect> sets;
};

class SetsOfLines : public ::testing::TestWithParam<SetCase> {};

TEST_P(SetsOfLines, GroupsAlignedLinesOfOneSection)
{
    CLayout layout;
    AddSection(layout, {0, 0, 200, 200});
    for (const Piece& p : GetParam().lines) Add(layout, kLevelLines, p.rect, p.type);
    ::BuildSetsOfLines(layout, NewestRules().setsOfLines);
    EXPECT_EQ(Rects(layout, kLevelSetsOfLines), GetParam().sets);
    EXPECT_TRUE(LevelIsComplete(layout, kLevelSetsOfLines));
}

// Edges may differ by up to 4. Left edges 10 and 14 join into 10,10,100,40, 10 and 15 split, and a
// left edge of 6 widens the set to start at 6. In NoLineIsSkipped the middle line, 50-80, breaks
// the run, so the third line forms a set of its own although it lines up with the first.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetsOfLines,
    ::testing::Values(
        SetCase{"LeftEdgesFourApartJoin", {{{10, 10, 100, 20}}, {{14, 30, 100, 40}}}, {{10, 10, 100, 40}}},
        SetCase{"LeftEdgesFiveApartSplit",
                {{{10, 10, 100, 20}}, {{15, 30, 100, 40}}},
                {{10, 10, 100, 20}, {15, 30, 100, 40}}},
        SetCase{"LeftEdgeFourOutsideWidens", {{{10, 10, 100, 20}}, {{6, 30, 100, 40}}}, {{6, 10, 100, 40}}},
        SetCase{"RightEdgesFourApartJoin", {{{10, 10, 100, 20}}, {{10, 30, 104, 40}}}, {{10, 10, 104, 40}}},
        SetCase{"RightEdgesFiveApartSplit",
                {{{10, 10, 100, 20}}, {{10, 30, 95, 40}}},
                {{10, 10, 100, 20}, {10, 30, 95, 40}}},
        SetCase{"StartingOnTheBottomEdgeJoins", {{{10, 10, 100, 20}}, {{10, 20, 100, 30}}}, {{10, 10, 100, 30}}},
        SetCase{"AnyVerticalDistanceJoins", {{{10, 10, 100, 20}}, {{10, 150, 100, 160}}}, {{10, 10, 100, 160}}},
        SetCase{"OtherTypeSplits",
                {{{10, 10, 100, 20}}, {{10, 30, 100, 40}, kBlockImage}},
                {{10, 10, 100, 20}, {10, 30, 100, 40}}},
        SetCase{"NoLineIsSkipped",
                {{{10, 10, 100, 20}}, {{50, 30, 80, 40}}, {{10, 50, 100, 60}}},
                {{10, 10, 100, 20}, {50, 30, 80, 40}, {10, 50, 100, 60}}}),
    [](const auto& info) { return info.param.name; });

// Both builds run in turn, so the sets are built over real lines; the test then checks what the
// sections hold afterwards.
TEST(SetsOfLines, SectionsGetTheirBasicBlocksBackInLevelOrder)
{
    CLayout layout;
    AddSection(layout, {0, 0, 200, 50});
    AddSection(layout, {0, 60, 200, 120});
    Add(layout, kLevelBasicBlocks, {60, 10, 80, 20});
    Add(layout, kLevelBasicBlocks, {10, 10, 50, 20});
    Add(layout, kLevelBasicBlocks, {10, 70, 50, 80});
    ::BuildLines(layout, NewestRules().lines);
    ::BuildSetsOfLines(layout, NewestRules().setsOfLines);

    // The first section holds its basic blocks in the order they were added, 60 before 10, not in
    // the left-to-right order the line gave them.
    EXPECT_EQ(Rects(layout.GetSections()[0]->GetBlocks()), (std::vector<Rect>{{60, 10, 80, 20}, {10, 10, 50, 20}}));
    EXPECT_EQ(Rects(layout, kLevelSetsOfLines), (std::vector<Rect>{{10, 10, 80, 20}, {10, 70, 50, 80}}));
    EXPECT_EQ(Members(layout, kLevelSetsOfLines, 1), (std::vector<int>{1}));
}
