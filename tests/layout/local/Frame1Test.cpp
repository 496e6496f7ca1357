// The frame1 build, called with explicit rules: a table of cases for each mark whose rules
// differ.
#include "layout/local/Frame1.h"
#include "layout/local/LocalAnalysis.h"
#include "layout/model/Layout.h"
#include "layout/stored/LayoutRules.h"
#include "tests/layout/AnalysisFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace AnalysisFixtures;

struct Frame1Case {
    const char* name;
    std::vector<Piece> sets;  // the first is C = (100, 0, 200, 10)
    std::vector<Rect> areas;
};

class Frame1 : public ::testing::TestWithParam<Frame1Case> {};

TEST_P(Frame1, PlacesSetsByTheRules)
{
    CLayout layout;
    Add(layout, kLevelSetsOfLines, {100, 0, 200, 10}, kBlockText, 1);
    for (const Piece& p : GetParam().sets) Add(layout, kLevelSetsOfLines, p.rect, p.type, p.lines);
    ::BuildFrame1(layout, NewestRules().frame1);
    EXPECT_EQ(Rects(layout, kLevelFrame1), GetParam().areas);
    EXPECT_TRUE(LevelIsComplete(layout, kLevelFrame1));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Frame1,
    ::testing::Values(
        Frame1Case{"GapOfSixJoins", {{{100, 16, 200, 20}}}, {{100, 0, 200, 20}}},
        Frame1Case{"GapOfSevenSplits", {{{100, 17, 200, 25}}}, {{100, 0, 200, 10}, {100, 17, 200, 25}}},
        Frame1Case{"OtherTypeSplits", {{{100, 12, 200, 20}, kBlockImage}}, {{100, 0, 200, 10}, {100, 12, 200, 20}}},
        Frame1Case{"Rule1", {{{98, 12, 204, 20}}}, {{98, 0, 204, 20}}},
        Frame1Case{"Rule5", {{{95, 12, 205, 20}}}, {{95, 0, 205, 20}}},
        Frame1Case{"Rule6", {{{105, 12, 205, 20}}}, {{100, 0, 205, 20}}},
        Frame1Case{"Rule7", {{{95, 12, 195, 20}}}, {{95, 0, 200, 20}}},
        Frame1Case{"Rule6NeedsOverlap", {{{200, 12, 300, 20}}}, {{100, 0, 200, 10}, {200, 12, 300, 20}}},
        // rule 8 at the last index joins
        Frame1Case{"Rule8", {{{105, 12, 203, 20}}}, {{100, 0, 203, 20}}},
        // right edge exactly 4 past C with an indent: no rule fits, the set stays free
        // and a later scan may take it
        Frame1Case{"Rule8BoundIsStrict",
                   {{{105, 12, 204, 20}}, {{100, 22, 200, 30}}},
                   {{100, 0, 200, 10}, {100, 12, 204, 30}}},
        Frame1Case{"Rule8JoinsBeforeOneLineSet", {{{105, 12, 203, 20}}, {{100, 22, 200, 30}}}, {{100, 0, 203, 30}}},
        Frame1Case{"LookAheadBOpensAreaWithTwoLineSet",
                   {{{105, 12, 202, 20}}, {{100, 22, 200, 30}, kBlockText, 2}},
                   {{100, 0, 200, 10}, {100, 12, 202, 30}}},
        Frame1Case{"LookAheadAOpensAreaWithThreeLineSet",
                   {{{104, 12, 190, 20}}, {{100, 22, 203, 30}, kBlockText, 3}},
                   {{100, 0, 200, 20}, {100, 22, 203, 30}}},
        Frame1Case{"LookAheadANotWithTwoLines",
                   {{{104, 12, 190, 20}}, {{100, 22, 203, 30}, kBlockText, 2}},
                   {{100, 0, 203, 30}}},
        Frame1Case{"LookAheadARightBoundIsStrict",
                   {{{104, 12, 190, 20}}, {{100, 22, 204, 30}, kBlockText, 3}},
                   {{100, 0, 204, 30}}},
        // left edge 5 in: rule 4, which has no look-ahead
        Frame1Case{
            "Rule4HasNoLookAhead", {{{105, 12, 190, 20}}, {{100, 22, 200, 30}, kBlockText, 3}}, {{100, 0, 200, 30}}}),
    [](const auto& info) { return info.param.name; });

TEST(Frame1, SetsOfAnotherColumnAreLeftToTheirOwnScan)
{
    CLayout layout;
    AddColumn(layout, {0, 0, 300, 21});
    AddColumn(layout, {0, 0, 300, 100});
    Add(layout, kLevelSetsOfLines, {100, 0, 200, 10}, kBlockText, 1);
    Add(layout, kLevelSetsOfLines, {102, 12, 190, 20}, kBlockText, 1);  // rule 2
    Add(layout, kLevelSetsOfLines, {100, 22, 200, 30}, kBlockText, 3);  // column 2
    Add(layout, kLevelSetsOfLines, {100, 32, 200, 40}, kBlockText, 1);  // column 2
    ::BuildFrame1(layout, NewestRules().frame1);
    EXPECT_EQ(Rects(layout, kLevelFrame1), (std::vector<Rect>{{100, 0, 200, 20}, {100, 22, 200, 40}}));
    EXPECT_EQ(Members(layout, kLevelFrame1, 1), (std::vector<int>{2, 3}));
}

TEST(Frame1, ASetTakenEarlierIsNotTakenAgainByALookAhead)
{
    CLayout layout;
    Add(layout, kLevelSetsOfLines, {100, 14, 200, 20}, kBlockText, 1);  // takes set 3
    Add(layout, kLevelSetsOfLines, {100, 0, 200, 10}, kBlockText, 1);
    Add(layout, kLevelSetsOfLines, {102, 12, 190, 20}, kBlockText, 1);  // rule 2, look-ahead
    Add(layout, kLevelSetsOfLines, {100, 22, 200, 30}, kBlockText, 3);
    ::BuildFrame1(layout, NewestRules().frame1);
    ASSERT_EQ(layout.GetBlockCount(kLevelFrame1), 1);
    std::vector<int> members = Members(layout, kLevelFrame1, 0);
    std::sort(members.begin(), members.end());
    EXPECT_EQ(members, (std::vector<int>{0, 1, 2, 3}));
}

// A heading line 12 high, 5 over a set of three lines 6 high: wider on both sides (rule 5)
// and near enough, but of another type size; the heading keeps an area of its own.
TEST(Frame1, AHeadingOverItsTextKeepsAnAreaOfItsOwn)
{
    CLayout layout;
    Add(layout, kLevelSetsOfLines, {20, 0, 80, 12}, kBlockText, 1);
    Add(layout, kLevelSetsOfLines, {0, 17, 100, 41}, kBlockText, 3);
    for (const Rect& line : std::vector<Rect>{{20, 0, 80, 12}, {0, 17, 100, 23}, {0, 26, 100, 32}, {0, 35, 100, 41}})
        Add(layout, kLevelLines, line);
    ::BuildFrame1(layout, NewestRules().frame1);
    EXPECT_EQ(Rects(layout, kLevelFrame1), (std::vector<Rect>{{20, 0, 80, 12}, {0, 17, 100, 41}}));

    // Lines of the heading's size make one area with it, as rule 5 says; under the newest
    // mark a line alone at the head of the page's print, farther from them than their own
    // gaps, keeps an area of its own.
    for (const int cuts : {kCutsPrintInsideFrames, kCutsJoinsAcrossEmptyRowsByEvidence}) {
        CLayout same;
        Add(same, kLevelSetsOfLines, {20, 0, 80, 7}, kBlockText, 1);
        Add(same, kLevelSetsOfLines, {0, 12, 100, 36}, kBlockText, 3);
        for (const Rect& line : std::vector<Rect>{{20, 0, 80, 7}, {0, 12, 100, 18}, {0, 21, 100, 27}, {0, 30, 100, 36}})
            Add(same, kLevelLines, line);
        ::BuildFrame1(same, StoredRules::ForMark(cuts).frame1);
        const std::vector<Rect> expected = cuts == kCutsPrintInsideFrames
                                               ? std::vector<Rect>{{0, 0, 100, 36}}
                                               : std::vector<Rect>{{20, 0, 80, 7}, {0, 12, 100, 36}};
        EXPECT_EQ(Rects(same, kLevelFrame1), expected) << "mark " << cuts;
    }
}

// A line of the text's size, at most half its width and centred over or under it, is a
// heading that rules 5 and 4 would take in; a short line set off to one side is not.
TEST(Frame1, ACentredHeadingLineKeepsAnAreaOfItsOwn)
{
    struct Case {
        const char* name;
        Rect first;
        Rect second;
        std::vector<Rect> areas;
    };
    const std::vector<Case> cases{
        {"over its text", {30, 0, 70, 6}, {0, 9, 100, 15}, {{30, 0, 70, 6}, {0, 9, 100, 15}}},
        {"under its text", {0, 0, 100, 6}, {32, 9, 72, 15}, {{0, 0, 100, 6}, {32, 9, 72, 15}}},
        {"off to the right", {0, 0, 100, 6}, {50, 9, 95, 15}, {{0, 0, 100, 15}}},
        {"wider than half", {0, 0, 100, 6}, {20, 9, 80, 15}, {{0, 0, 100, 15}}},
    };
    for (const Case& c : cases) {
        CLayout layout;
        for (const Rect& r : {c.first, c.second}) {
            Add(layout, kLevelSetsOfLines, r, kBlockText, 1);
            Add(layout, kLevelLines, r);
        }
        ::BuildFrame1(layout, NewestRules().frame1);
        EXPECT_EQ(Rects(layout, kLevelFrame1), c.areas) << c.name;
    }
}

TEST(Frame1, EmptyLevelGivesEmptyLevel)
{
    CLayout layout;
    ::BuildFrame1(layout, NewestRules().frame1);
    EXPECT_EQ(layout.GetBlockCount(kLevelFrame1), 0);
}

// A heading line 17 high over a line 7 high (the page's other lines are 7 high too), 5 under
// it and wider on both sides: larger type than the line's and the page's, so the two stay
// apart. A line 7 high over the last line of its paragraph, 3 high (no ascenders nor
// descenders), is not larger than the page's type, and they join, as the heading and its
// line joined under the earlier mark. Two pieces of one rule down the page, 10 and 108 high,
// have no type: they join.
TEST(Frame1, ALineOfLargerTypeThanThePagesStaysApartFromALineBesideIt)
{
    struct Case {
        const char* name;
        Rect first;
        Rect second;
        int cuts;
        std::vector<Rect> areas;
        int type = kBlockText;
    };
    const Rect heading(30, 0, 130, 17);
    const Rect line(10, 22, 150, 29);
    const std::vector<Case> cases{
        {"heading", heading, line, kCutsKeepingRules, {heading, line}},
        {"last line", line, Rect(10, 34, 60, 37), kCutsKeepingRules, {Rect(10, 22, 150, 37)}},
        {"earlier cuts", heading, line, kCutsBesideInsets, {Rect(10, 0, 150, 29)}},
        {"rule", Rect(100, 0, 102, 10), Rect(100, 12, 102, 120), kCutsKeepingRules,
         {Rect(100, 0, 102, 120)}, kBlockVerticalLine},
    };
    for (const Case& c : cases) {
        CLayout layout;
        layout.SetRegionCuts(c.cuts);
        Add(layout, kLevelSetsOfLines, c.first, c.type, 1);
        Add(layout, kLevelSetsOfLines, c.second, c.type, 1);
        for (const Rect& r : {c.first, c.second}) Add(layout, kLevelLines, r);
        for (int top = 200; top < 260; top += 12) Add(layout, kLevelLines, Rect(10, top, 150, top + 7));
        ::BuildFrame1(layout, StoredRules::ForMark(c.cuts).frame1);
        EXPECT_EQ(Rects(layout, kLevelFrame1), c.areas) << c.name;
    }
}

// Text rows 6 high at a pitch of 9, from 0 to 100, and on the next row, alone at the foot of
// the column, a signature mark (40 to 48) and a catchword (80 to 100), 32 apart: a foot line,
// which stays apart from the text. A last line that starts at the text's left edge, however
// far its last word stands, goes on with it; so does the foot line under the earlier mark.
TEST(Frame1, AFootLineUnderTheTextIsNoLineOfIt)
{
    struct Case {
        const char* name;
        std::vector<Rect> foot;
        int cuts;
        std::vector<Rect> areas;
    };
    const Rect text(0, 0, 100, 24), signature(40, 27, 48, 33), catchword(80, 27, 100, 33);
    for (const Case& c : {
             Case{"foot line", {signature, catchword}, kCutsHeadAndFootLines, {text, signature, catchword}},
             Case{"earlier cuts", {signature, catchword}, kCutsCaptionsApart, {{0, 0, 100, 33}}},
             Case{"last line", {{0, 27, 20, 33}, catchword}, kCutsHeadAndFootLines, {{0, 0, 100, 33}}},
         }) {
        SCOPED_TRACE(c.name);
        CLayout layout;
        layout.SetRegionCuts(c.cuts);
        Add(layout, kLevelSetsOfLines, text, kBlockText, 3);
        for (const Rect& r : c.foot) Add(layout, kLevelSetsOfLines, r, kBlockText, 1);
        for (const Rect& r : std::vector<Rect>{{0, 0, 100, 6}, {0, 9, 100, 15}, {0, 18, 100, 24}})
            Add(layout, kLevelLines, r);
        for (const Rect& r : c.foot) Add(layout, kLevelLines, r);
        ::BuildFrame1(layout, StoredRules::ForMark(c.cuts).frame1);
        std::vector<Rect> areas = Rects(layout, kLevelFrame1);
        std::sort(areas.begin(), areas.end(), Rect::InScanOrder);
        EXPECT_EQ(areas, c.areas);
    }
}

// Text of three rows 8 high at a pitch of 9 (gaps of 1) with a single row over or under it:
// a running head 5 over it, the first row of the page's print, and a page number set in 6
// under it, off the centre, the last, stand alone and keep areas of their own under the
// newest mark. A row at the text's own gap, a row with print over it, and a last line on the
// text's left edge go on with the text; the mark before joins every one.
TEST(Frame1, ARowStandingAloneAtTheHeadOrFootOfThePrintKeepsAnAreaOfItsOwn)
{
    struct Case {
        const char* name;
        Rect text;
        Rect row;
        std::vector<Rect> printOver;
        bool apart;
    };
    const Rect body(0, 20, 100, 46);
    const std::vector<Case> cases{
        {"a running head", body, {0, 7, 100, 15}, {}, true},
        {"a row at the text's gap", body, {0, 11, 100, 19}, {}, false},
        {"a row under other print", body, {0, 7, 100, 15}, {{0, -20, 100, -12}}, false},
        {"a page number", body, {60, 52, 80, 60}, {}, true},
        {"a last line on the left edge", body, {0, 52, 40, 60}, {}, false},
    };
    for (const Case& c : cases) {
        for (const int cuts : {kCutsJoinsAcrossEmptyRowsByEvidence, kCutsPrintInsideFrames}) {
            SCOPED_TRACE(std::string(c.name) + ", mark " + std::to_string(cuts));
            CLayout layout;
            for (const Rect& r : c.printOver) {
                Add(layout, kLevelSetsOfLines, r, kBlockText, 1);
                Add(layout, kLevelLines, r);
            }
            const bool over = c.row.bottom <= c.text.top;
            if (over) Add(layout, kLevelSetsOfLines, c.row, kBlockText, 1);
            Add(layout, kLevelSetsOfLines, c.text, kBlockText, 3);
            if (!over) Add(layout, kLevelSetsOfLines, c.row, kBlockText, 1);
            for (int top = c.text.top; top < c.text.bottom; top += 9)
                Add(layout, kLevelLines, Rect(c.text.left, top, c.text.right, top + 8));
            Add(layout, kLevelLines, c.row);
            ::BuildFrame1(layout, StoredRules::ForMark(cuts).frame1);
            std::vector<Rect> areas = Rects(layout, kLevelFrame1);
            std::sort(areas.begin(), areas.end(), Rect::InScanOrder);
            std::vector<Rect> expected = c.printOver;
            if (c.apart && cuts == kCutsJoinsAcrossEmptyRowsByEvidence) {
                expected.push_back(over ? c.row : c.text);
                expected.push_back(over ? c.text : c.row);
            } else {
                Rect both;
                both.Union(c.text, c.row);
                expected.push_back(both);
            }
            EXPECT_EQ(areas, expected);
            EXPECT_TRUE(LevelIsComplete(layout, kLevelFrame1));
        }
    }
}
