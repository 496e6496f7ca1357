#include "layout/global/Projection.h"
#include "layout/local/LocalAnalysis.h"
#include "layout/model/Layout.h"
#include "layout/stored/LayoutRules.h"
#include "platform/Errors.h"
#include "tests/layout/AnalysisFixtures.h"

#include <gtest/gtest.h>
#include <initializer_list>

using namespace AnalysisFixtures;

namespace {

using Interval = std::pair<int, int>;

std::vector<Interval> Intervals(const CIntervalList& list, int count)
{
    std::vector<Interval> result;
    for (int i = 0; i < count; ++i)
        result.emplace_back(static_cast<int>(list.GetStarts()[i]), static_cast<int>(list.GetEnds()[i]));
    return result;
}

// Blocks owned by the test, listed as an area would list them.
struct Blocks {
    std::vector<std::unique_ptr<CBlock>> owned;
    CBlockList list;
    void Add(const Rect& r)
    {
        owned.push_back(std::make_unique<CBlock>(0, r.left, r.top, r.right, r.bottom, kBlockText));
        list.push_back(owned.back().get());
    }
};

// One line of each of two columns (x 10-90 and 110-190) at each of `tops`, ten units high.
void AddTwoColumnLines(CLayout& layout, std::initializer_list<int> tops)
{
    for (int top : tops) {
        Add(layout, kLevelBasicBlocks, Rect(10, top, 90, top + 10));
        Add(layout, kLevelBasicBlocks, Rect(110, top, 190, top + 10));
    }
}

// The rectangles of a layout's sections, columns or any list of its regions, in order.
template <typename Regions>
std::vector<Rect> RegionRects(const Regions& regions)
{
    std::vector<Rect> result;
    for (const auto& r : regions) result.push_back(r->GetRect());
    return result;
}

// The columns that a layout built by `build` gets when it carries the cuts made before the
// gutter search measured the strip beside what crosses it.
template <typename Build>
std::vector<Rect> ColumnsUnderEarlierCuts(const Build& build)
{
    CLayout stored;
    build(stored);
    stored.SetRegionCuts(kCutsAcrossGutters);
    GlobalAnalysis(stored, 250, 200, StoredRules::ForMark(kCutsAcrossGutters).global);
    return RegionRects(stored.GetColumns());
}

}  // namespace

struct ColumnIntervalCase {
    const char* name;
    std::vector<Interval> blockColumns;  // left, right of blocks 10 rows high
    std::vector<Interval> expected;
};

class ColumnIntervals : public ::testing::TestWithParam<ColumnIntervalCase> {};

TEST_P(ColumnIntervals, RunsOfTwoOrMoreColumnsBetweenEmptyColumns)
{
    constexpr int n = 100;
    Blocks blocks;
    for (const auto& [left, right] : GetParam().blockColumns) blocks.Add(Rect(left, 0, right, 10));
    CVerticalProjection profile(blocks.list, n);
    CIntervalList list(n);
    profile.GetIntervals(list, n);
    EXPECT_EQ(Intervals(list, list.GetCount()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ColumnIntervals,
    ::testing::Values(ColumnIntervalCase{"OneEmptyColumnSeparates", {{10, 20}, {22, 30}}, {{10, 20}, {22, 30}}},
                      ColumnIntervalCase{"TwoColumnsWide", {{10, 11}}, {{10, 11}}},
                      ColumnIntervalCase{"BlockOfWidthZero", {{10, 10}}, {}},
                      // The page edges count as empty columns.
                      ColumnIntervalCase{"RunFromEntryZero", {{0, 20}, {40, 50}}, {{0, 20}, {40, 50}}},
                      ColumnIntervalCase{"RunToLastEntry", {{50, 99}}, {{50, 99}}},
                      ColumnIntervalCase{"WholeWidth", {{0, 99}}, {{0, 99}}},
                      ColumnIntervalCase{"OneColumnAtTheEdge", {{0, 0}, {99, 99}}, {}},
                      ColumnIntervalCase{
                          "BlockBeyondTheProfileIsCutOff", {{10, 20}, {50, 100}, {90, 130}}, {{10, 20}, {50, 99}}},
                      ColumnIntervalCase{"NoBlocks", {}, {}}),
    [](const auto& info) { return info.param.name; });

TEST(ColumnIntervals, ProfileSumsHeightsOverClosedRanges)
{
    Blocks blocks;
    blocks.Add(Rect(2, 0, 4, 7));
    blocks.Add(Rect(4, 3, 5, 5));
    blocks.Add(Rect(-3, 0, 0, 1));  // partly left of the page
    CVerticalProjection profile(blocks.list, 8);
    EXPECT_EQ(profile.Profile(), (std::vector<uint32_t>{1, 0, 7, 7, 9, 2, 0, 0}));
}

// A profile read over fewer entries than it was made with ends at the last entry read, which
// then counts as the page's edge; past it nothing is cut.
TEST(ColumnIntervals, FewerEntriesReadEndAtTheLastOfThem)
{
    Blocks blocks;
    blocks.Add(Rect(10, 0, 20, 10));
    blocks.Add(Rect(60, 0, 80, 10));
    const CVerticalProjection columns(blocks.list, 100);
    CIntervalList list(0);
    columns.GetIntervals(list, 70);
    EXPECT_EQ(Intervals(list, list.GetCount()), (std::vector<Interval>{{10, 20}, {60, 69}}));
    columns.GetIntervals(list, 5);
    EXPECT_EQ(list.GetCount(), 0);

    Blocks rows;
    rows.Add(Rect(0, 40, 10, 50));
    rows.Add(Rect(0, 56, 10, 90));
    const CHorizontalProjection profile(rows.list, 100);
    std::vector<uint32_t> expected(100, 0);
    for (int y = 40; y <= 50; ++y) expected[static_cast<size_t>(y)] = 10;
    for (int y = 56; y <= 90; ++y) expected[static_cast<size_t>(y)] = 10;
    EXPECT_EQ(profile.Profile(), expected);
    CIntervalList runs(0);
    profile.GetIntervals(runs, 60);
    EXPECT_EQ(Intervals(runs, runs.GetCount()), (std::vector<Interval>{{40, 50}, {56, 59}}));
}

struct MergedRunCase {
    const char* name;
    std::vector<Interval> runs;  // rows of blocks, inclusive
    std::vector<Interval> expected;
};

class MergedRuns : public ::testing::TestWithParam<MergedRunCase> {};

TEST_P(MergedRuns, RunsJoinUnlessTheUsualGapIsExceeded)
{
    constexpr int n = 120;
    Blocks blocks;
    for (const auto& [top, bottom] : GetParam().runs) blocks.Add(Rect(10, top, 20, bottom));
    CHorizontalProjection profile(blocks.list, n);

    CIntervalList plain(n);
    profile.GetIntervals(plain, n);
    EXPECT_EQ(Intervals(plain, plain.GetCount()), GetParam().runs);

    CIntervalList merged(n);
    profile.GetMergedIntervals(merged, n);
    // The count of merged runs is the index of the last one.
    EXPECT_EQ(Intervals(merged, merged.GetCount() + 1), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MergedRuns,
    ::testing::Values(
        // gaps 5, 5, 5, 20: usual gap 5, threshold 8
        MergedRunCase{"Gaps5_5_5_20", {{5, 9}, {15, 19}, {25, 29}, {50, 54}}, {{5, 29}, {50, 54}}},
        // usual gap 12, threshold 16: 15 empty rows join, 16 part
        MergedRunCase{"UsualGap12With15EmptyRows", {{12, 13}, {26, 27}, {40, 41}, {57, 58}}, {{12, 58}}},
        MergedRunCase{"UsualGap12With16EmptyRows", {{12, 13}, {26, 27}, {40, 41}, {58, 59}}, {{12, 41}, {58, 59}}},
        // gaps 4, 4, 9, 9: the tie goes to 4, threshold 7
        MergedRunCase{"TieTakesTheSmallerGap", {{4, 5}, {10, 11}, {21, 22}, {32, 33}}, {{4, 11}, {21, 22}, {32, 33}}},
        MergedRunCase{"NoRunGivesTheEmptyInterval", {}, {{0, 0}}}),
    [](const auto& info) { return info.param.name; });

TEST(MergedRuns, BlocksOfWidthZeroLeaveTheProfileEmpty)
{
    Blocks blocks;
    blocks.Add(Rect(10, 5, 10, 30));
    CHorizontalProjection profile(blocks.list, 50);
    CIntervalList merged(50);
    profile.GetMergedIntervals(merged, 50);
    EXPECT_EQ(merged.GetCount(), 0);
    EXPECT_EQ(Intervals(merged, 1), (std::vector<Interval>{{0, 0}}));
}

TEST(GlobalAnalysis, PageWithoutBlocksYieldsNoRegion)
{
    CLayout layout;
    GlobalAnalysis(layout, 100, 100, NewestRules().global);
    EXPECT_TRUE(layout.GetColumns().empty());
    EXPECT_TRUE(layout.GetSections().empty());
}

TEST(GlobalAnalysis, SingleIntervalStillMakesAColumnWithItsSections)
{
    CLayout layout;
    Add(layout, kLevelBasicBlocks, Rect(10, 10, 90, 20));
    Add(layout, kLevelBasicBlocks, Rect(10, 30, 90, 40));
    Add(layout, kLevelBasicBlocks, Rect(10, 80, 90, 90));
    GlobalAnalysis(layout, 120, 100, NewestRules().global);

    ASSERT_EQ(layout.GetColumns().size(), 1u);
    const CColumn& column = *layout.GetColumns()[0];
    EXPECT_EQ(column.GetRect(), Rect(10, 0, 90, 120));
    EXPECT_EQ(column.GetNumber(), 1);
    EXPECT_EQ(column.GetName(), "_10_0_90_120");
    EXPECT_EQ(column.GetParentNumber(), 0);
    EXPECT_EQ(column.GetParentName(), "_0_0_100_120");
    EXPECT_EQ(column.GetBlocks().size(), 3u);

    // gaps 10, 9, 39: usual gap 9, threshold 12
    ASSERT_EQ(layout.GetSections().size(), 2u);
    const CSection& first = *layout.GetSections()[0];
    EXPECT_EQ(first.GetRect(), Rect(10, 10, 90, 40));
    EXPECT_EQ(first.GetNumber(), 1);
    EXPECT_EQ(first.GetParentNumber(), 1);
    EXPECT_EQ(first.GetParentName(), "_10_0_90_120");
    EXPECT_EQ(first.GetBlocks().size(), 2u);
    EXPECT_EQ(layout.GetSections()[1]->GetRect(), Rect(10, 80, 90, 90));
    EXPECT_EQ(layout.GetSections()[1]->GetNumber(), 2);
}

TEST(GlobalAnalysis, InkReachingThePageEdgeStillGetsColumns)
{
    CLayout layout;
    Add(layout, kLevelBasicBlocks, Rect(10, 10, 99, 90));
    Add(layout, kLevelBasicBlocks, Rect(0, 0, 5, 99));
    GlobalAnalysis(layout, 100, 100, NewestRules().global);
    // Both runs reach an edge of the page, which counts as empty.
    ASSERT_EQ(layout.GetColumns().size(), 2u);
    EXPECT_EQ(layout.GetColumns()[0]->GetRect(), Rect(0, 0, 5, 100));
    EXPECT_EQ(layout.GetColumns()[1]->GetRect(), Rect(10, 0, 99, 100));
    ASSERT_EQ(layout.GetSections().size(), 2u);
    for (const auto& section : layout.GetSections()) EXPECT_EQ(section->GetBlocks().size(), 1u);

    // One block over the whole width is one column with its section.
    CLayout wide;
    Add(wide, kLevelBasicBlocks, Rect(0, 10, 99, 20));
    GlobalAnalysis(wide, 40, 100, NewestRules().global);
    ASSERT_EQ(wide.GetColumns().size(), 1u);
    EXPECT_EQ(wide.GetColumns()[0]->GetRect(), Rect(0, 0, 99, 40));
    ASSERT_EQ(wide.GetSections().size(), 1u);
}

TEST(GlobalAnalysis, RegionSizeIsChecked)
{
    CLayout layout;
    Add(layout, kLevelBasicBlocks, Rect(10, 10, 20, 20));
    for (auto [rows, cols] : {std::pair{0, 100}, {100, 0}, {32768, 100}, {100, 32768}, {-5, -5}})
        EXPECT_THROW(GlobalAnalysis(layout, rows, cols, NewestRules().global), VeltraError) << rows << " x " << cols;
    EXPECT_TRUE(layout.GetColumns().empty());
    EXPECT_NO_THROW(GlobalAnalysis(layout, 1, 32767, NewestRules().global));
}

// Column 1 holds one block; column 2 holds a title, a band of four two-block lines whose
// halves stand apart, and a footer. The band's section is 200 wide and 100 or 101 high.
struct RecutCase {
    const char* name;
    int bandBottom;
    std::vector<int> columnNumbers;
    std::vector<int> sectionNumbers;
    std::vector<int> sectionParents;
};

class SectionRecut : public ::testing::TestWithParam<RecutCase> {};

TEST_P(SectionRecut, LargeComplexSectionIsCutIntoColumnsThatReplaceItsColumn)
{
    CLayout layout;
    Add(layout, kLevelBasicBlocks, Rect(10, 10, 50, 300));
    Add(layout, kLevelBasicBlocks, Rect(100, 10, 300, 20));
    for (int top : {70, 100, 130, 160}) {
        const int bottom = top == 160 ? GetParam().bandBottom : top + 10;
        Add(layout, kLevelBasicBlocks, Rect(100, top, 180, bottom));
        Add(layout, kLevelBasicBlocks, Rect(220, top, 300, bottom));
    }
    Add(layout, kLevelBasicBlocks, Rect(100, 300, 300, 310));
    GlobalAnalysis(layout, 400, 400, NewestRules().global);

    std::vector<int> columns, sections, parents;
    for (const auto& c : layout.GetColumns()) columns.push_back(c->GetNumber());
    for (const auto& s : layout.GetSections()) {
        sections.push_back(s->GetNumber());
        parents.push_back(s->GetParentNumber());
    }
    EXPECT_EQ(columns, GetParam().columnNumbers);
    EXPECT_EQ(sections, GetParam().sectionNumbers);
    EXPECT_EQ(parents, GetParam().sectionParents);
}

INSTANTIATE_TEST_SUITE_P(Cases, SectionRecut,
                         ::testing::Values(
                             // area exactly 20000: never recut
                             RecutCase{"Area20000", 170, {1, 2}, {1, 2, 3, 4}, {1, 2, 2, 2}},
                             // area 20200: columns 3 and 4 replace column 2; the footer's parent is 0
                             RecutCase{"Area20200", 171, {1, 3, 4}, {1, 2, 4, 5, 6}, {1, 2, 3, 4, 0}}),
                         [](const auto& info) { return info.param.name; });

TEST(SectionRecut, SubColumnsAndSectionsCarryTheirParents)
{
    CLayout layout;
    Add(layout, kLevelBasicBlocks, Rect(10, 10, 50, 300));
    Add(layout, kLevelBasicBlocks, Rect(100, 10, 300, 20));
    for (int top : {70, 100, 130, 160}) {
        Add(layout, kLevelBasicBlocks, Rect(100, top, 180, top + 11));
        Add(layout, kLevelBasicBlocks, Rect(220, top, 300, top + 11));
    }
    Add(layout, kLevelBasicBlocks, Rect(100, 300, 300, 310));
    GlobalAnalysis(layout, 400, 400, NewestRules().global);

    ASSERT_EQ(layout.GetColumns().size(), 3u);
    const CColumn& sub = *layout.GetColumns()[1];
    EXPECT_EQ(sub.GetRect(), Rect(100, 70, 180, 171));
    EXPECT_EQ(sub.GetParentNumber(), 3);
    EXPECT_EQ(sub.GetParentName(), "_100_70_300_171");
    EXPECT_EQ(sub.GetBlocks().size(), 4u);

    ASSERT_EQ(layout.GetSections().size(), 5u);
    // The title was made while column 2 was listed; the footer after it was replaced.
    EXPECT_EQ(layout.GetSections()[1]->GetParentName(), "_100_0_300_400");
    EXPECT_EQ(layout.GetSections()[4]->GetParentName(), "_100_0_300_400");
    EXPECT_EQ(layout.GetSections()[2]->GetParentName(), "_100_70_180_171");
    EXPECT_EQ(layout.GetSections()[2]->GetRect(), Rect(100, 70, 180, 171));
}

TEST(SectionRecut, OnlyColumnsWithThreeOrMoreSectionsAreRecut)
{
    CLayout layout;
    for (int top : {70, 100, 130, 160}) {
        Add(layout, kLevelBasicBlocks, Rect(100, top, 180, top + 11));
        Add(layout, kLevelBasicBlocks, Rect(220, top, 300, top + 11));
    }
    Add(layout, kLevelBasicBlocks, Rect(100, 300, 300, 310));
    GlobalAnalysis(layout, 400, 400, NewestRules().global);
    EXPECT_EQ(layout.GetColumns().size(), 1u);
    EXPECT_EQ(layout.GetSections().size(), 2u);
}

// Two columns of lines (x 10-90 and 110-190, 10 rows high at a pitch of 14) under a heading
// across both, with a picture or a rule across the gutter between their upper and lower
// halves. Under the plain cuts the heading and the spanning element join the two columns
// into one; across gutters each half is cut into its two columns and the heading and the
// spanning element keep sections of their own.
struct GutterCase {
    const char* name;
    Rect across;  // the element across the gutter between the halves
    int type;
};

class InterruptedGutter : public ::testing::TestWithParam<GutterCase> {
protected:
    static void Build(CLayout& layout)
    {
        Add(layout, kLevelBasicBlocks, Rect(10, 10, 190, 25));
        AddTwoColumnLines(layout, {40, 54, 68, 82, 175, 189, 203, 217});
        Add(layout, kLevelBasicBlocks, GetParam().across, GetParam().type);
    }
    static std::vector<Rect> SectionRects(const CLayout& layout) { return RegionRects(layout.GetSections()); }
};

TEST_P(InterruptedGutter, ColumnsAreCutAcrossItWhileSpanningBlocksKeepTheirOwnSections)
{
    const Rect across = GetParam().across;
    CLayout layout;
    Build(layout);
    GlobalAnalysis(layout, 250, 200, NewestRules().global);

    const Rect middle(10, across.top, 190, across.bottom);
    EXPECT_EQ(SectionRects(layout), (std::vector<Rect>{Rect(10, 10, 190, 25), Rect(10, 40, 90, 92),
                                                       Rect(110, 40, 190, 92), middle, Rect(10, 175, 90, 227),
                                                       Rect(110, 175, 190, 227)}));
    std::vector<Rect> columns;
    for (const auto& c : layout.GetColumns()) columns.push_back(c->GetRect());
    EXPECT_EQ(columns, (std::vector<Rect>{Rect(10, 40, 90, 92), Rect(110, 40, 190, 92), Rect(10, 175, 90, 227),
                                          Rect(110, 175, 190, 227)}));
    // Every block lies in exactly one section.
    std::vector<int> owners(static_cast<size_t>(layout.GetBlockCount(kLevelBasicBlocks)), 0);
    for (const auto& s : layout.GetSections())
        for (const CBlock* b : s->GetBlocks()) ++owners[static_cast<size_t>(b->GetNumber())];
    for (int n : owners) EXPECT_EQ(n, 1);

    // No line, set of lines or frame area but the heading and the spanning element crosses
    // the gutter.
    EXPECT_TRUE(LocalAnalysis(layout, NewestRules()).empty());
    for (int level = kLevelLines; level <= kLevelFrame2; ++level) {
        EXPECT_TRUE(LevelIsComplete(layout, level)) << level;
        for (const Rect& r : Rects(layout, level)) {
            if (r.left <= 90 && r.right >= 110) {
                EXPECT_TRUE(r == Rect(10, 10, 190, 25) || r == across)
                    << level << ": " << r.left << " " << r.top << " " << r.right << " " << r.bottom;
            }
        }
    }

    // A layout stored under the plain cuts keeps them: one column over both.
    CLayout plain;
    Build(plain);
    plain.SetRegionCuts(kCutsPlain);
    GlobalAnalysis(plain, 250, 200, StoredRules::ForMark(kCutsPlain).global);
    ASSERT_EQ(plain.GetColumns().size(), 1u);
    EXPECT_EQ(plain.GetColumns()[0]->GetRect(), Rect(10, 0, 190, 250));
    EXPECT_EQ(SectionRects(plain), (std::vector<Rect>{Rect(10, 10, 190, 25), Rect(10, 40, 190, 92), middle,
                                                      Rect(10, 175, 190, 227)}));
}

INSTANTIATE_TEST_SUITE_P(Cases, InterruptedGutter,
                         ::testing::Values(GutterCase{"Picture", Rect(30, 100, 170, 160), kBlockImage},
                                           GutterCase{"Rule", Rect(10, 100, 190, 101), kBlockHorizontalLine}),
                         [](const auto& info) { return info.param.name; });

// What a gutter is not: the words of one column standing apart in three of its ten lines,
// and a column beside the page numbers of its entries.
TEST(InterruptedGutter, GapsWithinOneColumnAreNoGutter)
{
    CLayout words;
    for (int top = 10; top < 150; top += 14) {
        const bool apart = top == 38 || top == 52 || top == 66;
        Add(words, kLevelBasicBlocks, Rect(10, top, apart ? 90 : 190, top + 10));
        if (apart) Add(words, kLevelBasicBlocks, Rect(100, top, 190, top + 10));
    }
    GlobalAnalysis(words, 200, 200, NewestRules().global);
    EXPECT_EQ(words.GetColumns().size(), 1u);

    CLayout index;
    Add(index, kLevelBasicBlocks, Rect(10, 10, 190, 25));
    for (int top = 40; top < 200; top += 14) {
        Add(index, kLevelBasicBlocks, Rect(10, top, 150, top + 10));
        Add(index, kLevelBasicBlocks, Rect(170, top, 190, top + 10));
    }
    Add(index, kLevelBasicBlocks, Rect(10, 210, 190, 212), kBlockHorizontalLine);
    GlobalAnalysis(index, 250, 200, NewestRules().global);
    EXPECT_EQ(index.GetColumns().size(), 1u);
}

// Two columns of eight lines (x 10-90 and 110-190, rows 40-148) with the gutter unbroken
// between them, and one line across both over or under them. Where the plain cuts give that
// line a section of its own, the columns stay the one section the plain cuts leave them (the
// section a user splits by hand, and the learnt rules split); where it lies as close to them
// as their own lines lie to each other, the plain cuts would leave it in one section with
// both columns, and the columns are cut apart under it.
TEST(InterruptedGutter, AHeadingApartFromTheColumnsLeavesThemOneSection)
{
    struct Case {
        const char* name;
        Rect across;
        std::vector<Rect> sections;
        std::vector<Rect> columns;
    };
    const Rect page(10, 0, 190, 250);
    const std::vector<Case> cases{
        {"heading over them", Rect(10, 10, 190, 25), {Rect(10, 10, 190, 25), Rect(10, 40, 190, 148)}, {page}},
        {"line under them", Rect(10, 163, 190, 170), {Rect(10, 40, 190, 148), Rect(10, 163, 190, 170)}, {page}},
        {"heading at their line gap",
         Rect(10, 26, 190, 36),
         {Rect(10, 26, 190, 36), Rect(10, 40, 90, 148), Rect(110, 40, 190, 148)},
         {Rect(10, 40, 90, 148), Rect(110, 40, 190, 148)}},
    };
    for (const Case& c : cases) {
        CLayout layout;
        Add(layout, kLevelBasicBlocks, c.across);
        for (int top = 40; top < 150; top += 14) {
            Add(layout, kLevelBasicBlocks, Rect(10, top, 90, top + 10));
            Add(layout, kLevelBasicBlocks, Rect(110, top, 190, top + 10));
        }
        GlobalAnalysis(layout, 250, 200, NewestRules().global);
        std::vector<Rect> sections;
        for (const auto& s : layout.GetSections()) sections.push_back(s->GetRect());
        EXPECT_EQ(sections, c.sections) << c.name;
        std::vector<Rect> columns;
        for (const auto& col : layout.GetColumns()) columns.push_back(col->GetRect());
        EXPECT_EQ(columns, c.columns) << c.name;
    }
}

// Two columns (x 10-90 and 110-190) of four lines over and four under a picture set into the
// gutter (x 60-140, rows 70-130), with the text wrapped round it: four short lines beside it
// on each side. The gutter runs on beside the picture, so the lines beside it are columns of
// their own and the picture is a region between them, not one section with both.
TEST(InterruptedGutter, TextWrappedRoundAPictureInTheGutterKeepsItsColumns)
{
    CLayout layout;
    AddTwoColumnLines(layout, {10, 24, 38, 52, 140, 154, 168, 182});
    for (int top : {70, 84, 98, 112}) {
        Add(layout, kLevelBasicBlocks, Rect(10, top, 50, top + 10));
        Add(layout, kLevelBasicBlocks, Rect(150, top, 190, top + 10));
    }
    Add(layout, kLevelBasicBlocks, Rect(60, 70, 140, 130), kBlockImage);
    GlobalAnalysis(layout, 250, 200, NewestRules().global);

    std::vector<Rect> sections;
    for (const auto& s : layout.GetSections()) sections.push_back(s->GetRect());
    EXPECT_EQ(sections, (std::vector<Rect>{Rect(10, 10, 90, 62), Rect(110, 10, 190, 62), Rect(10, 70, 50, 122),
                                           Rect(60, 70, 140, 130), Rect(150, 70, 190, 122), Rect(10, 140, 90, 192),
                                           Rect(110, 140, 190, 192)}));
    std::vector<int> owners(static_cast<size_t>(layout.GetBlockCount(kLevelBasicBlocks)), 0);
    for (const auto& s : layout.GetSections())
        for (const CBlock* b : s->GetBlocks()) ++owners[static_cast<size_t>(b->GetNumber())];
    for (int n : owners) EXPECT_EQ(n, 1);
}

// Two columns (x 10-90 and 110-190) of four lines over and four under a caption set into the
// gutter: two words that meet in the middle of it (x 40-99 and 100-160, rows 100-108), so
// that whatever position the gutter is sought at, a word ends inside the strip between the
// columns. The columns are found past the caption, which keeps a section of its own; a
// layout stored with the earlier mark keeps the one column its cuts made.
TEST(InterruptedGutter, ACaptionWhoseWordsMeetInTheGutterStillLeavesTheColumns)
{
    const auto build = [](CLayout& layout) {
        AddTwoColumnLines(layout, {40, 54, 68, 82, 120, 134, 148, 162});
        Add(layout, kLevelBasicBlocks, Rect(40, 100, 99, 108));
        Add(layout, kLevelBasicBlocks, Rect(100, 100, 160, 108));
    };
    CLayout layout;
    build(layout);
    GlobalAnalysis(layout, 250, 200, NewestRules().global);
    EXPECT_EQ(RegionRects(layout.GetSections()),
              (std::vector<Rect>{Rect(10, 40, 90, 92), Rect(110, 40, 190, 92), Rect(10, 100, 190, 108),
                                 Rect(10, 120, 90, 172), Rect(110, 120, 190, 172)}));
    std::vector<int> owners(static_cast<size_t>(layout.GetBlockCount(kLevelBasicBlocks)), 0);
    for (const auto& s : layout.GetSections())
        for (const CBlock* b : s->GetBlocks()) ++owners[static_cast<size_t>(b->GetNumber())];
    for (int n : owners) EXPECT_EQ(n, 1);

    EXPECT_EQ(ColumnsUnderEarlierCuts(build), (std::vector<Rect>{Rect(10, 0, 190, 250)}));
}

// Two columns (x 10-90 and 110-190) of four lines over a picture across both (rows 96-240),
// as close to them as their lines lie to each other, that takes more than half of the
// column's rows. The columns over it are cut apart and the picture keeps a section of its
// own; under the earlier mark the column stays whole.
TEST(InterruptedGutter, ColumnsOverAPictureTakingMostOfTheColumnAreCut)
{
    const auto build = [](CLayout& layout) {
        AddTwoColumnLines(layout, {40, 54, 68, 82});
        Add(layout, kLevelBasicBlocks, Rect(10, 96, 190, 240), kBlockImage);
    };
    CLayout layout;
    build(layout);
    GlobalAnalysis(layout, 250, 200, NewestRules().global);
    EXPECT_EQ(RegionRects(layout.GetSections()),
              (std::vector<Rect>{Rect(10, 40, 90, 92), Rect(110, 40, 190, 92), Rect(10, 96, 190, 240)}));
    EXPECT_TRUE(LocalAnalysis(layout, NewestRules()).empty());
    for (const Rect& r : Rects(layout, kLevelFrame2)) EXPECT_TRUE(r.right <= 90 || r.left >= 110 || r.top >= 96);

    EXPECT_EQ(ColumnsUnderEarlierCuts(build), (std::vector<Rect>{Rect(10, 0, 190, 250)}));
}

// Two columns (x 10-90 and 110-190) of four lines over and four under a caption of four
// lines set into the gutter (x 70-130), with one short line of each column beside each of
// its lines (x 10-60 and 140-190). No line of the caption has enough lines beside it to be
// told from a heading, but together they have four on each side: the caption and the lines
// beside it are one band, cut into its three columns, not four sections across the gutter.
TEST(InterruptedGutter, TheLinesOfACaptionInTheGutterAreOneBandBesideTheColumns)
{
    CLayout layout;
    AddTwoColumnLines(layout, {10, 24, 38, 52, 122, 136, 150, 164});
    for (int top : {66, 80, 94, 108}) {
        Add(layout, kLevelBasicBlocks, Rect(10, top, 60, top + 10));
        Add(layout, kLevelBasicBlocks, Rect(70, top, 130, top + 10));
        Add(layout, kLevelBasicBlocks, Rect(140, top, 190, top + 10));
    }
    GlobalAnalysis(layout, 250, 200, NewestRules().global);
    std::vector<Rect> sections;
    for (const auto& s : layout.GetSections()) sections.push_back(s->GetRect());
    EXPECT_EQ(sections, (std::vector<Rect>{Rect(10, 10, 90, 62), Rect(110, 10, 190, 62), Rect(10, 66, 60, 118),
                                           Rect(70, 66, 130, 118), Rect(140, 66, 190, 118), Rect(10, 122, 90, 174),
                                           Rect(110, 122, 190, 174)}));
    EXPECT_TRUE(LocalAnalysis(layout, NewestRules()).empty());
    for (const Rect& r : Rects(layout, kLevelFrame2))
        EXPECT_TRUE(r.right <= 90 || r.left >= 110 || (r.left >= 70 && r.right <= 130))
            << r.left << " " << r.top << " " << r.right << " " << r.bottom;
}

namespace {

// The frame2 areas of a layout built by `build`, cut and analysed under the mark.
template <typename Build>
std::vector<Rect> Frame2UnderMark(const Build& build, int mark, std::vector<Rect>* columns = nullptr)
{
    CLayout layout;
    build(layout);
    layout.SetRegionCuts(mark);
    GlobalAnalysis(layout, 250, 200, StoredRules::ForMark(mark).global);
    if (columns) *columns = RegionRects(layout.GetColumns());
    EXPECT_TRUE(LocalAnalysis(layout, StoredRules::ForMark(mark)).empty());
    EXPECT_TRUE(LevelIsComplete(layout, kLevelFrame2));
    return Rects(layout, kLevelFrame2);
}

}  // namespace

// Under a heading, two columns set close: lines eight rows high at a pitch of nine, the left
// column's words reaching to x 88 and the right column's starting at x 91. Beside three lines
// a brace of the left column (x 80-89) reaches into that narrow gutter, and one last line of
// each column follows. The columns go on past the brace: each is one column, its text one
// frame2 area, and no line runs across the gutter. Under the mark before, the brace's rows and
// the last line were cut out of the columns: three areas a column, the last line one across
// both.
TEST(InterruptedGutter, ColumnsGoOnPastAFewWordsReachingIntoANarrowGutter)
{
    const auto build = [](CLayout& layout) {
        Add(layout, kLevelBasicBlocks, Rect(10, 4, 190, 12));
        // The word spaces of the left column's lines, no two lines alike; beside the brace the
        // lines end where it starts, or under it.
        const int spaces[] = {30, 50, 40};
        const int endsBesideBrace[] = {82, 78, 79};
        int line = 0;
        for (int top = 22; top <= 121; top += 9, ++line) {
            const bool besideBrace = top >= 94 && top < 121;
            const int space = spaces[line % 3];
            Add(layout, kLevelBasicBlocks, Rect(10, top, space, top + 8));
            Add(layout, kLevelBasicBlocks, Rect(space + 5, top, besideBrace ? endsBesideBrace[line % 3] : 88, top + 8));
            Add(layout, kLevelBasicBlocks, Rect(91, top, 190, top + 8));
        }
        Add(layout, kLevelBasicBlocks, Rect(80, 94, 89, 120));
    };
    const Rect leftColumn(10, 22, 89, 129);
    const Rect rightColumn(91, 22, 190, 129);
    for (const auto& [mark, carriedOn] : {std::pair{static_cast<int>(kCutsPitchOverRowsHeld), false},
                                          std::pair{static_cast<int>(kCutsColumnsCarryOn), true}}) {
        SCOPED_TRACE(mark);
        std::vector<Rect> columns;
        const std::vector<Rect> areas = Frame2UnderMark(build, mark, &columns);
        for (const Rect& column : {leftColumn, rightColumn}) {
            EXPECT_EQ(std::count(columns.begin(), columns.end(), column), carriedOn ? 1 : 0);
            EXPECT_EQ(std::count(areas.begin(), areas.end(), column), carriedOn ? 1 : 0);
        }
        const bool anyAcross = std::any_of(areas.begin(), areas.end(), [](const Rect& r) {
            return r.left <= 89 && r.right >= 91 && r.top > 12;
        });
        EXPECT_EQ(anyAcross, !carriedOn);
    }
}

// Two columns (x 10-90 and 110-190) of four lines, then a picture set into the gutter (x 70-130,
// rows 66-118) with four short lines of each column beside it, and one last line of each
// column under it at their own spacing. That line is where the columns go on, one line of each:
// no line or area runs across the gutter there. Under the mark before, the two were one line
// across both columns.
TEST(InterruptedGutter, ALastLineOfBothColumnsUnderAPictureInTheGutterIsCutAtIt)
{
    const auto build = [](CLayout& layout) {
        AddTwoColumnLines(layout, {10, 24, 38, 52, 122});
        for (int top : {66, 80, 94, 108}) {
            Add(layout, kLevelBasicBlocks, Rect(10, top, 60, top + 10));
            Add(layout, kLevelBasicBlocks, Rect(140, top, 190, top + 10));
        }
        Add(layout, kLevelBasicBlocks, Rect(70, 66, 130, 118), kBlockImage);
    };
    for (const auto& [mark, across] : {std::pair{static_cast<int>(kCutsPitchOverRowsHeld), true},
                                       std::pair{static_cast<int>(kCutsColumnsCarryOn), false}}) {
        SCOPED_TRACE(mark);
        const std::vector<Rect> areas = Frame2UnderMark(build, mark);
        const bool anyAcross = std::any_of(areas.begin(), areas.end(), [](const Rect& r) {
            return r.left <= 90 && r.right >= 110 && !(r.left >= 70 && r.right <= 130);
        });
        EXPECT_EQ(anyAcross, across);
    }
}

// Two columns (x 10-90 and 110-190) of four lines over and four under a picture of the left
// column (x 20-125, rows 66-118) whose right part juts into the right column's box, with four
// lines of the right column beside it set back from its box. The right column's lines under
// the picture start inside the picture's box, under it. Where the lines beside the picture keep
// clear of its box, the right column goes on past the picture: its text is one column and one
// frame2 area, and the picture an area of its own, though the text's box takes in a corner of
// the picture's. Lines beside it that reach into its box (x 120) are lettering or text the
// picture stands in: that column stays cut at the picture, as under the mark before, which cut
// it either way.
TEST(InterruptedGutter, AColumnGoesOnPastAPictureJuttingIntoItWithTheTextSetRoundIt)
{
    const Rect picture(20, 66, 125, 118);
    const Rect rightColumn(110, 10, 190, 174);
    for (const auto& [besideLeft, clear] : {std::pair{140, true}, std::pair{120, false}}) {
        const auto build = [besideLeft](CLayout& layout) {
            AddTwoColumnLines(layout, {10, 24, 38, 52, 122, 136, 150, 164});
            for (int top : {66, 80, 94, 108}) Add(layout, kLevelBasicBlocks, Rect(besideLeft, top, 190, top + 10));
            Add(layout, kLevelBasicBlocks, Rect(20, 66, 125, 118), kBlockImage);
        };
        for (const auto& [mark, carriedOn] : {std::pair{static_cast<int>(kCutsLineLabelsInTheirColumn), false},
                                              std::pair{static_cast<int>(kCutsTextRoundPictures), clear}}) {
            SCOPED_TRACE(testing::Message() << "lines beside from x " << besideLeft << ", mark " << mark);
            std::vector<Rect> columns;
            const std::vector<Rect> areas = Frame2UnderMark(build, mark, &columns);
            EXPECT_EQ(std::count(columns.begin(), columns.end(), rightColumn), carriedOn ? 1 : 0);
            EXPECT_EQ(std::count(areas.begin(), areas.end(), rightColumn), carriedOn ? 1 : 0);
            if (clear) EXPECT_EQ(std::count(areas.begin(), areas.end(), picture), 1);
        }
    }
}

// Two columns (x 10-90 and 110-190) of four lines over and four under an element across the
// gutter, under a heading, with a rule down the gutter: down both stretches and through a
// picture across it, or down the upper stretch only, over a rule across the gutter, and so
// shorter than the rules down a whole column. The rule lies in neither column nor across
// them: it keeps a column and a section of its own, and a frame2 area of its own after the
// local analysis. Under the earlier mark the long rule lay in no section, and the short one
// joined the columns into one.
TEST(InterruptedGutter, ARuleDownTheGutterKeepsASectionOfItsOwn)
{
    struct Case {
        const char* name;
        Rect rule;
        Rect across;
        int acrossType;
        std::vector<Rect> earlierColumns;
    };
    const std::vector<Rect> halves{Rect(10, 40, 90, 92), Rect(110, 40, 190, 92), Rect(10, 175, 90, 227),
                                   Rect(110, 175, 190, 227)};
    const std::vector<Case> cases{
        {"down both stretches", Rect(100, 40, 100, 227), Rect(30, 100, 170, 160), kBlockImage, halves},
        {"down one stretch", Rect(99, 40, 101, 92), Rect(10, 100, 190, 101), kBlockHorizontalLine,
         {Rect(10, 0, 190, 250)}},
    };
    for (const Case& c : cases) {
        const auto build = [&c](CLayout& layout) {
            Add(layout, kLevelBasicBlocks, Rect(10, 10, 190, 25));
            AddTwoColumnLines(layout, {40, 54, 68, 82, 175, 189, 203, 217});
            Add(layout, kLevelBasicBlocks, c.across, c.acrossType);
            Add(layout, kLevelBasicBlocks, c.rule, kBlockVerticalLine);
        };
        CLayout layout;
        build(layout);
        GlobalAnalysis(layout, 250, 200, NewestRules().global);
        const Rect band(10, c.across.top, 190, c.across.bottom);
        EXPECT_EQ(RegionRects(layout.GetSections()),
                  (std::vector<Rect>{Rect(10, 10, 190, 25), halves[0], halves[1], band, halves[2], halves[3], c.rule}))
            << c.name;
        std::vector<Rect> columns = halves;
        columns.push_back(c.rule);
        EXPECT_EQ(RegionRects(layout.GetColumns()), columns) << c.name;
        std::vector<int> owners(static_cast<size_t>(layout.GetBlockCount(kLevelBasicBlocks)), 0);
        for (const auto& s : layout.GetSections())
            for (const CBlock* b : s->GetBlocks()) ++owners[static_cast<size_t>(b->GetNumber())];
        for (int n : owners) EXPECT_EQ(n, 1) << c.name;

        EXPECT_TRUE(LocalAnalysis(layout, NewestRules()).empty());
        const std::vector<Rect> areas = Rects(layout, kLevelFrame2);
        EXPECT_EQ(std::count(areas.begin(), areas.end(), c.rule), 1) << c.name;

        CLayout earlier;
        build(earlier);
        earlier.SetRegionCuts(kCutsBesideInsets);
        GlobalAnalysis(earlier, 250, 200, StoredRules::ForMark(kCutsBesideInsets).global);
        EXPECT_EQ(RegionRects(earlier.GetColumns()), c.earlierColumns) << c.name;
    }
}

// A justified paragraph (x 10-190, twelve lines 12 rows apart) whose word spaces happen to line
// up at x 100-101 on four of its lines, while on the other eight a word with a descender (one
// row into the next line) crosses there between words of its own line. The words crossing
// chain those lines into bands with lines on both sides, so a channel two units wide runs
// through every band; but most lines run on across it, and the paragraph is one column and
// one section. Two real columns (x 10-99 and 102-190) under a heading, their lines side by side
// at a word space's distance, keep their narrow gutter: no line runs on across it. Under the
// earlier mark the paragraph keeps the sections its cuts made.
TEST(InterruptedGutter, WordSpacesLinedUpInAJustifiedParagraphAreNoGutter)
{
    using Words = std::vector<std::pair<int, int>>;
    const std::vector<Words> lines{
        {{10, 37}, {42, 66}, {71, 93}, {98, 121}, {126, 158}, {163, 190}},
        {{10, 29}, {34, 61}, {66, 89}, {94, 110}, {115, 147}, {152, 190}},
        {{10, 45}, {50, 72}, {77, 105}, {110, 131}, {136, 166}, {171, 190}},
        {{10, 24}, {29, 55}, {60, 85}, {90, 118}, {123, 150}, {155, 190}},
        {{10, 31}, {36, 64}, {69, 99}, {103, 127}, {132, 160}, {165, 190}},
        {{10, 48}, {53, 80}, {85, 112}, {117, 139}, {144, 170}, {175, 190}},
        {{10, 33}, {38, 70}, {75, 104}, {109, 137}, {142, 166}, {171, 190}},
        {{10, 40}, {45, 73}, {78, 98}, {102, 135}, {140, 168}, {173, 190}},
        {{10, 26}, {31, 59}, {64, 92}, {97, 125}, {130, 161}, {166, 190}},
        {{10, 42}, {47, 79}, {84, 108}, {113, 144}, {149, 177}, {182, 190}},
        {{10, 27}, {32, 58}, {63, 97}, {102, 124}, {129, 155}, {160, 190}},
        {{10, 36}, {41, 69}, {74, 99}, {104, 138}, {143, 171}, {176, 190}},
    };
    const auto paragraph = [&lines](CLayout& layout) {
        for (size_t i = 0; i < lines.size(); ++i) {
            const int top = 20 + 12 * static_cast<int>(i);
            for (const auto& [left, right] : lines[i]) {
                const bool across = left < 100 && right > 101;
                Add(layout, kLevelBasicBlocks, Rect(left, top, right, top + (across ? 12 : 9)));
            }
        }
    };
    CLayout words;
    paragraph(words);
    GlobalAnalysis(words, 250, 200, NewestRules().global);
    EXPECT_EQ(RegionRects(words.GetColumns()), (std::vector<Rect>{Rect(10, 0, 190, 250)}));
    EXPECT_EQ(RegionRects(words.GetSections()), (std::vector<Rect>{Rect(10, 20, 190, 161)}));
    // Nor does the local analysis keep the words of a line apart at the channel.
    EXPECT_TRUE(LocalAnalysis(words, NewestRules()).empty());
    for (const Rect& r : Rects(words, kLevelLines))
        EXPECT_TRUE(r.left == 10 && r.right == 190) << r.left << " " << r.top;

    CLayout earlier;
    paragraph(earlier);
    earlier.SetRegionCuts(kCutsJoiningTables);
    GlobalAnalysis(earlier, 250, 200, StoredRules::ForMark(kCutsJoiningTables).global);
    EXPECT_GT(earlier.GetSections().size(), 1u);

    // The same words set in two justified columns: each line's words end at x 99 on the left
    // and start at x 102 on the right, a word across the channel parted there.
    CLayout columns;
    Add(columns, kLevelBasicBlocks, Rect(40, 8, 160, 17));
    for (size_t i = 0; i < lines.size(); ++i) {
        const int top = 20 + 12 * static_cast<int>(i);
        const Words& line = lines[i];
        for (size_t k = 0; k < line.size(); ++k) {
            const bool lastLeft = line[k].first < 100 && (k + 1 == line.size() || line[k + 1].first >= 100);
            const bool firstRight = line[k].second > 101 && (k == 0 || line[k - 1].second <= 101);
            if (line[k].first < 100)
                Add(columns, kLevelBasicBlocks, Rect(line[k].first, top, lastLeft ? 99 : line[k].second, top + 9));
            if (line[k].second > 101)
                Add(columns, kLevelBasicBlocks, Rect(firstRight ? 102 : line[k].first, top, line[k].second, top + 9));
        }
    }
    GlobalAnalysis(columns, 250, 200, NewestRules().global);
    EXPECT_EQ(RegionRects(columns.GetSections()),
              (std::vector<Rect>{Rect(10, 8, 190, 17), Rect(10, 20, 99, 161), Rect(102, 20, 190, 161)}));
}

// Six lines of a paragraph (x 10-190, 12 rows apart) of four words each, five units apart
// but for the space in the middle of each line, around x 100; every line has that space over
// x 100-101, so the plain cut finds an empty strip two units wide there.
struct ChannelCase {
    const char* name;
    std::vector<std::pair<int, int>> around;  // each line's word ends before the space, and the next word's start
    int rightRowsOffset = 0;                   // the words right of the space lowered by these rows
    bool ruleAlong = false;                    // a rule down the right of the strip
    size_t columns;                            // columns the cut makes
};

class WordSpaceChannel : public ::testing::TestWithParam<ChannelCase> {};

namespace {

// Where each line's other space (five units) begins, left and right of the channel.
const std::pair<int, int> kOtherSpaces[] = {{30, 130}, {45, 145}, {60, 160}, {38, 120}, {52, 138}, {25, 170}};

void AddChannelParagraph(CLayout& layout, const ChannelCase& c)
{
    for (size_t i = 0; i < c.around.size(); ++i) {
        const int top = 20 + 12 * static_cast<int>(i);
        const auto [end, next] = c.around[i];
        const int leftSpace = kOtherSpaces[i].first;
        const int rightSpace = kOtherSpaces[i].second;
        Add(layout, kLevelBasicBlocks, Rect(10, top, leftSpace, top + 9));
        Add(layout, kLevelBasicBlocks, Rect(leftSpace + 6, top, end, top + 9));
        const int lowered = top + c.rightRowsOffset;
        Add(layout, kLevelBasicBlocks, Rect(next, lowered, rightSpace, lowered + 9));
        Add(layout, kLevelBasicBlocks, Rect(rightSpace + 6, lowered, 190, lowered + 9));
    }
    if (c.ruleAlong) Add(layout, kLevelBasicBlocks, Rect(102, 20, 103, 90), kBlockVerticalLine);
}

const std::vector<std::pair<int, int>> kRaggedSpaces{{99, 105}, {96, 102}, {96, 105},
                                                      {98, 105}, {97, 103}, {96, 105}};

}  // namespace

// The strip is no wider than the lines' word spaces (five units), each line has words on
// both sides of it, and the lines end and start beside it where their words happen to: a
// channel through the word spaces, which the cut leaves whole. A strip wider than the word
// spaces, a column's straight edge beside it, a rule down it, or lines of the two sides on
// rows of their own keep the cut. Without the rule every case is cut.
TEST_P(WordSpaceChannel, ThePlainCutMakesNoColumnsAtIt)
{
    GlobalAnalysisRules rules;
    rules.wordSpaceChannelsUncut = true;
    CLayout layout;
    AddChannelParagraph(layout, GetParam());
    GlobalAnalysis(layout, 250, 200, rules);
    EXPECT_EQ(layout.GetColumns().size(), GetParam().columns);

    CLayout plain;
    AddChannelParagraph(plain, GetParam());
    GlobalAnalysis(plain, 250, 200, GlobalAnalysisRules{});
    EXPECT_EQ(plain.GetColumns().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WordSpaceChannel,
    ::testing::Values(ChannelCase{"Channel", kRaggedSpaces, 0, false, 1},
                      ChannelCase{"WiderThanTheWordSpaces",
                                  {{99, 111}, {96, 108}, {96, 111}, {98, 111}, {97, 109}, {96, 111}},
                                  0,
                                  false,
                                  2},
                      ChannelCase{"StraightEdgeOnTheLeft",
                                  {{99, 105}, {99, 105}, {98, 105}, {99, 103}, {97, 103}, {96, 105}},
                                  0,
                                  false,
                                  2},
                      ChannelCase{"RuleAlongIt", kRaggedSpaces, 0, true, 2},
                      ChannelCase{"SidesOnRowsOfTheirOwn", kRaggedSpaces, 6, false, 2}),
    [](const auto& info) { return info.param.name; });

// The gutters the lines and the frame2 build keep their lines and areas from running across:
// under the newest mark the channel is none, under the mark before it was one.
TEST(WordSpaceChannel, IsNoGutterOfTheLocalAnalysis)
{
    CLayout layout;
    AddChannelParagraph(layout, ChannelCase{"Channel", kRaggedSpaces, 0, false, 1});
    CBlockList blocks;
    for (int i = 0; i < layout.GetBlockCount(kLevelBasicBlocks); ++i)
        blocks.push_back(layout.GetBlock(kLevelBasicBlocks, i));
    using Strips = std::vector<std::pair<int, int>>;
    EXPECT_EQ(ColumnGutters(blocks, NewestRules().lines.gutters), Strips{});
    EXPECT_EQ(ColumnGutters(blocks, NewestRules().frame2.gutters), Strips{});
    EXPECT_EQ(ColumnGutters(blocks, StoredRules::ForMark(kCutsRaggedTextWhole).lines.gutters),
              (Strips{{100, 101}}));
}

// A column of a heading, a list and a footer far apart (three sections); the list's eight
// lines (x 60-300, ten rows high at a pitch of 12) have a label beside the first, the fourth
// and the seventh. The list's section is large and complex, so it is cut again: the plain
// cut makes the labels a column of their own; a strip of labels, narrow and close for the
// lines' type and each label in one line with one of them, is taken into the lines' column.
struct LabelCase {
    const char* name;
    Rect label;  // the first label; the others stand 36 and 72 rows lower
    int type;
    std::vector<Rect> columns;  // under the newest mark
};

class LabelStrip : public ::testing::TestWithParam<LabelCase> {};

TEST_P(LabelStrip, TheLabelsOfAListsLinesAreNoColumnOfTheirOwn)
{
    const LabelCase& c = GetParam();
    const auto build = [&](CLayout& layout) {
        Add(layout, kLevelBasicBlocks, Rect(c.label.left, 10, 300, 20));
        for (int line = 0; line < 8; ++line) {
            const int top = 70 + 12 * line;
            Add(layout, kLevelBasicBlocks, Rect(std::max(60, c.label.right + 10), top, 300, top + 9));
        }
        for (int shift : {0, 36, 72})
            Add(layout, kLevelBasicBlocks,
                Rect(c.label.left, c.label.top + shift, c.label.right, c.label.bottom + shift), c.type);
        Add(layout, kLevelBasicBlocks, Rect(c.label.left, 300, 300, 310));
    };
    CLayout layout;
    build(layout);
    GlobalAnalysis(layout, 400, 400, StoredRules::ForMark(kCutsLineLabelsInTheirColumn).global);
    EXPECT_EQ(RegionRects(layout.GetColumns()), c.columns);
    size_t held = 0;
    for (const auto& s : layout.GetSections()) held += s->GetBlocks().size();
    EXPECT_EQ(held, static_cast<size_t>(layout.GetBlockCount(kLevelBasicBlocks)));

    CLayout earlier;
    build(earlier);
    GlobalAnalysis(earlier, 400, 400, StoredRules::ForMark(kCutsTextBlockJoinsInAColumn).global);
    EXPECT_EQ(earlier.GetColumns().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LabelStrip,
    ::testing::Values(LabelCase{"Labels", Rect(40, 70, 47, 79), kBlockText, {Rect(40, 70, 300, 163)}},
                      // wider than two of the lines' rows
                      LabelCase{"WiderThanTwoRows",
                                Rect(20, 70, 45, 79),
                                kBlockText,
                                {Rect(20, 70, 45, 163), Rect(60, 70, 300, 163)}},
                      // further from the lines than two rows
                      LabelCase{"FarFromTheLines",
                                Rect(10, 70, 17, 79),
                                kBlockText,
                                {Rect(10, 70, 17, 163), Rect(60, 70, 300, 163)}},
                      // sharing less than half its rows with any line
                      LabelCase{"BetweenTheLines",
                                Rect(40, 76, 47, 85),
                                kBlockText,
                                {Rect(40, 70, 47, 163), Rect(60, 70, 300, 163)}},
                      LabelCase{"NoText",
                                Rect(40, 70, 47, 79),
                                kBlockImage,
                                {Rect(40, 70, 47, 163), Rect(60, 70, 300, 163)}}),
    [](const auto& info) { return info.param.name; });

// A block inside out (a damaged stored layout), its right edge left of every left edge or its
// left edge right of every right edge, among two columns of lines: the gutter search stays
// within what it measured and finds the gutter between the columns all the same.
TEST(InterruptedGutter, ABlockInsideOutStaysWithinTheSearch)
{
    for (const Rect& insideOut : {Rect(150, 120, 2, 125), Rect(198, 120, 60, 125)}) {
        CLayout layout;
        Add(layout, kLevelBasicBlocks, Rect(10, 10, 190, 25));
        AddTwoColumnLines(layout, {40, 54, 68, 82, 96, 110});
        Add(layout, kLevelBasicBlocks, insideOut);
        CBlockList blocks;
        for (int i = 0; i < layout.GetBlockCount(kLevelBasicBlocks); ++i)
            blocks.push_back(layout.GetBlock(kLevelBasicBlocks, i));
        using Strips = std::vector<std::pair<int, int>>;
        EXPECT_EQ(ColumnGutters(blocks, NewestRules().global.gutters), (Strips{{91, 109}})) << insideOut.left;
        GlobalAnalysis(layout, 250, 200, NewestRules().global);
        EXPECT_FALSE(layout.GetColumns().empty());
    }
}
