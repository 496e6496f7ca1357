/*
 * Exercises the correction operations on a layout's columns and sections: the text form of split
 * and group operations and the readers that take names back out of it, splitting a region at its
 * widest block gap, grouping two regions into their bounding rectangle, the CanGroup and gap
 * checks, operations that must be refused without effect, and the re-analysis after a correction.
 * Regions are built by hand on an empty page with the helpers below, so each test sets numbers and
 * parent links itself. Each test applies an operation through ApplyCorrection and compares the
 * resulting region lists (rectangles, names, numbers, parents and blocks) with values worked out
 * from the setup. The first argument of ApplyCorrection decides whether the levels from lines to
 * frame2 are rebuilt afterwards.
 */
#include "layout/local/LocalAnalysis.h"
#include "layout/model/CorrectionText.h"
#include "layout/model/Layout.h"
#include "tests/layout/AnalysisFixtures.h"
#include "tests/layout/CorrectionFixtures.h"

#include <gtest/gtest.h>

using namespace AnalysisFixtures;
using namespace CorrectionFixtures;

namespace {

// A layout whose page region is 401 x 401 layout units.
std::unique_ptr<CLayout> EmptyPage()
{
    auto layout = std::make_unique<CLayout>();
    // The tests pass 401 and 401 as region rows and columns to ApplyCorrection to match this page.
    layout->SetImageWidth(1600);
    layout->SetImageLength(1600);
    return layout;
}

// Every column built here hangs under the whole-page region by name, and under parentNumber, which
// defaults to 0.
CColumn* Column(CLayout& layout, const Rect& r, int number, int parentNumber = 0)
{
    CColumn* column = AddColumn(layout, r);
    column->SetNumber(number);
    column->SetParentNumber(parentNumber);
    column->SetParentName(RegionName(Rect(0, 0, 401, 401)));
    // CollectBlocks takes the basic blocks present at this moment, so each test adds its blocks
    // before it builds the regions over them.
    column->CollectBlocks(*layout.GetLevel(kLevelBasicBlocks), layout.GetBlockCount(kLevelBasicBlocks));
    return column;
}

// A null parent leaves the section with parent number 0 and an empty parent name.
CSection* Section(CLayout& layout, const Rect& r, int number, const CColumn* parent)
{
    CSection* section = AddSection(layout, r, number);
    section->SetParentNumber(parent ? parent->GetNumber() : 0);
    section->SetParentName(parent ? parent->GetName() : QString());
    section->CollectBlocks(*layout.GetLevel(kLevelBasicBlocks), layout.GetBlockCount(kLevelBasicBlocks));
    return section;
}

// Lets the unique_ptr entries of the column and section lists be compared by rectangle.
template <typename Region> Rect RectOf(const std::unique_ptr<Region>& region)
{
    return region->GetRect();
}

}  // namespace

// ---- Texts ---------------------------------------------------------------------------

TEST(CorrectionText, SixOperationsWithOneBlankAroundTheOperator)
{
    // A region name is its left, top, right and bottom joined by underscores, with minus signs
    // kept, as the second name shows.
    const QString name = RegionName(Rect(12, 40, 300, 95));
    const QString other = RegionName(Rect(-8, -4, 6, 30));
    // The text puts c or s before the name by region kind, and the flag chooses vertical or
    // horizontal.
    EXPECT_EQ(SplitCorrectionText(kRegionColumns, name, true), "split(c_12_40_300_95) =. vertical");
    EXPECT_EQ(SplitCorrectionText(kRegionColumns, name, false), "split(c_12_40_300_95) =. horizontal");
    EXPECT_EQ(SplitCorrectionText(kRegionSections, name, true), "split(s_12_40_300_95) =. vertical");
    EXPECT_EQ(SplitCorrectionText(kRegionSections, other, false), "split(s_-8_-4_6_30) =. horizontal");
    EXPECT_EQ(GroupCorrectionText(kRegionColumns, name, other), "group(c_12_40_300_95,c_-8_-4_6_30) =. true");
    EXPECT_EQ(GroupCorrectionText(kRegionSections, other, name), "group(s_-8_-4_6_30,s_12_40_300_95) =. true");
}

TEST(CorrectionText, ReadersTakeTheNamesApartAndGiveNothingForAMissingDelimiter)
{
    // Each reader returns the name without its leading c or s.
    CorrectionNames names = ReadGroupNames("group(c_1_2_3_4,c_-5_6_7_8) =. true");
    EXPECT_EQ(names.first, "_1_2_3_4");
    EXPECT_EQ(names.second, "_-5_6_7_8");
    // Without the closing parenthesis the first name is still read, but the second comes back
    // empty.
    names = ReadGroupNames("group(s_1_2_3_4,s_5_6");
    EXPECT_EQ(names.first, "_1_2_3_4");
    EXPECT_EQ(names.second, "");
    // With one name and no comma, neither name is read.
    names = ReadGroupNames("group(c_1_2_3_4) =. true");
    EXPECT_EQ(names.first, "");
    EXPECT_EQ(names.second, "");
    EXPECT_EQ(ReadSplitName("split(c_-8_-4_300_95) =. vertical"), "_-8_-4_300_95");
    // A split with no closing parenthesis, or with no parenthesis at all, gives an empty name.
    EXPECT_EQ(ReadSplitName("split(c_1_2"), "");
    EXPECT_EQ(ReadSplitName("split"), "");
}

// ---- Splits --------------------------------------------------------------------------

// Column 3 (between columns 1 and 7 in the list) has blocks in the column intervals 10-99,
// 110-199 and 240-300; the widest gap, 41, lies between 199 and 240.
TEST(SplitColumn, CutsAtTheWidestGapAndCarriesItsSections)
{
    auto layout = EmptyPage();
    // The blocks give three column intervals, 10-99, 110-199 and 240-300; the gaps are 11 and 41,
    // so the cut falls between 199 and 240.
    const CBlock* a = Add(*layout, kLevelBasicBlocks, {10, 20, 99, 40});
    const CBlock* b = Add(*layout, kLevelBasicBlocks, {110, 20, 199, 40});
    const CBlock* c = Add(*layout, kLevelBasicBlocks, {240, 20, 300, 40});
    const CBlock* d = Add(*layout, kLevelBasicBlocks, {10, 60, 99, 90});
    const CBlock* e = Add(*layout, kLevelBasicBlocks, {240, 60, 300, 90});
    const CColumn* first = Column(*layout, {320, 10, 380, 100}, 1);
    const CColumn* split = Column(*layout, {5, 10, 305, 100}, 3);
    Column(*layout, {320, 110, 380, 200}, 7);
    Section(*layout, {5, 10, 305, 45}, 1, split);    // across the cut
    Section(*layout, {5, 55, 150, 95}, 2, split);    // left of it
    Section(*layout, {240, 55, 305, 95}, 3, split);  // right of it
    Section(*layout, {320, 10, 380, 100}, 4, first);
    const QString firstName = first->GetName();

    // The operation names column 3 by its rectangle, 5-10-305-100.
    const QString operation = "split(c_5_10_305_100) =. vertical";
    ASSERT_EQ(layout->CanApplyCorrection(operation), 1);
    layout->ApplyCorrection(0, operation, 401, 401);

    const CColumnList& columns = layout->GetColumns();
    ASSERT_EQ(columns.size(), 4u);
    // The left part stays at index 1 with number 3, and its right edge moves to 199, the end of
    // its last interval.
    EXPECT_EQ(RectOf(columns[1]), Rect(5, 10, 199, 100));
    EXPECT_EQ(columns[1]->GetNumber(), 3);
    EXPECT_EQ(columns[1]->GetName(), "_5_10_199_100");
    // The right part is appended with number 8, one above the highest number (7) in the list; it
    // starts at block c's left edge, 240, and keeps the column's right edge, 305.
    EXPECT_EQ(RectOf(columns[3]), Rect(240, 10, 305, 100));
    EXPECT_EQ(columns[3]->GetNumber(), 8);
    // Both parts keep the whole-page parent of the column that was split.
    for (size_t i : {1u, 3u}) {
        EXPECT_EQ(columns[i]->GetParentNumber(), 0);
        EXPECT_EQ(columns[i]->GetParentName(), "_0_0_401_401");
    }
    EXPECT_EQ(columns[1]->GetBlocks(),
              (CBlockList{const_cast<CBlock*>(a), const_cast<CBlock*>(b), const_cast<CBlock*>(d)}));
    EXPECT_EQ(columns[3]->GetBlocks(), (CBlockList{const_cast<CBlock*>(c), const_cast<CBlock*>(e)}));
    // Column 1 is untouched, its name included.
    EXPECT_EQ(columns[0]->GetName(), firstName);

    const CSectionList& sections = layout->GetSections();
    ASSERT_EQ(sections.size(), 5u);
    struct Expected {
        Rect rect;
        int number;
        int parentNumber;
        QString parentName;
    };
    // Section 1 crossed the cut, so it keeps number 1 over the left part and a new section 5 is
    // appended over the right part under column 8. Sections 2 and 3 lay wholly on one side and
    // only change parent. Section 4 belongs to column 1 and stays as it was.
    const Expected expected[] = {
        {{5, 10, 199, 45}, 1, 3, "_5_10_199_100"},     {{5, 55, 150, 95}, 2, 3, "_5_10_199_100"},
        {{240, 55, 305, 95}, 3, 8, "_240_10_305_100"}, {{320, 10, 380, 100}, 4, 1, firstName},
        {{240, 10, 305, 45}, 5, 8, "_240_10_305_100"},
    };
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(RectOf(sections[i]), expected[i].rect);
        EXPECT_EQ(sections[i]->GetName(), RegionName(expected[i].rect));
        EXPECT_EQ(sections[i]->GetNumber(), expected[i].number);
        EXPECT_EQ(sections[i]->GetParentNumber(), expected[i].parentNumber);
        EXPECT_EQ(sections[i]->GetParentName(), expected[i].parentName);
    }
    // The blocks of the cut section are divided with it: a and b go left, c goes right.
    EXPECT_EQ(Rects(sections[0]->GetBlocks()), (std::vector<Rect>{a->GetRect(), b->GetRect()}));
    EXPECT_EQ(Rects(sections[4]->GetBlocks()), (std::vector<Rect>{c->GetRect()}));
}

// One split case: its test name, the kind of region split, and whether the cut runs vertically.
struct EqualGapCase {
    const char* name;
    int kind;
    bool vertical;
};

class SplitEqualGaps : public ::testing::TestWithParam<EqualGapCase> {};

// Blocks in three intervals 10-20, 30-40 and 50-60 across or down the region: the first of
// the two equal gaps wins.
TEST_P(SplitEqualGaps, TheFirstWidestGapWins)
{
    // The intervals 10-20, 30-40 and 50-60 leave two gaps of 10, 20-30 and 40-50; the first wins,
    // so the near part ends at 20 and the far part starts at 30, and the outer edges stay the
    // region's own.
    const auto& param = GetParam();
    auto layout = EmptyPage();
    for (int start : {10, 30, 50}) {
        if (param.vertical)
            Add(*layout, kLevelBasicBlocks, {start, 100, start + 10, 120});
        else
            Add(*layout, kLevelBasicBlocks, {100, start, 120, start + 10});
    }
    const Rect region(0, 0, 200, 200);
    const CColumn* column = Column(*layout, region, 2);
    // A second column and section away from the blocks keep the split region from being alone in
    // its list; the section goes in first, which puts the section that is split at index 1.
    Column(*layout, {300, 300, 350, 350}, 4);
    Section(*layout, {300, 300, 350, 350}, 6, nullptr);
    Section(*layout, region, 3, param.kind == kRegionColumns ? nullptr : column);
    const Rect nearRect = param.vertical ? Rect(0, 0, 20, 200) : Rect(0, 0, 200, 20);
    const Rect farRect = param.vertical ? Rect(30, 0, 200, 200) : Rect(0, 30, 200, 200);

    layout->ApplyCorrection(0, SplitCorrectionText(param.kind, RegionName(region), param.vertical), 401, 401);

    // In the column case the new column gets number 5, one above the other column's 4, and takes
    // the two blocks past the cut.
    if (param.kind == kRegionColumns) {
        const CColumnList& columns = layout->GetColumns();
        ASSERT_EQ(columns.size(), 3u);
        EXPECT_EQ(RectOf(columns[0]), nearRect);
        EXPECT_EQ(columns[0]->GetNumber(), 2);
        EXPECT_EQ(RectOf(columns[2]), farRect);
        EXPECT_EQ(columns[2]->GetNumber(), 5);
        EXPECT_EQ(columns[2]->GetBlocks().size(), 2u);
    } else {
        const CSectionList& sections = layout->GetSections();
        ASSERT_EQ(sections.size(), 3u);
        EXPECT_EQ(RectOf(sections[1]), nearRect);
        EXPECT_EQ(sections[1]->GetNumber(), 3);
        EXPECT_EQ(RectOf(sections[2]), farRect);
        EXPECT_EQ(sections[2]->GetNumber(), 4);
        EXPECT_EQ(sections[2]->GetParentNumber(), 2);
        EXPECT_EQ(sections[2]->GetParentName(), RegionName(region));
        EXPECT_EQ(layout->GetColumns().size(), 2u);
    }
}

// The lambda turns each case's name field into the test name.
INSTANTIATE_TEST_SUITE_P(Cases, SplitEqualGaps,
                         ::testing::Values(EqualGapCase{"ColumnVertically", kRegionColumns, true},
                                           EqualGapCase{"ColumnHorizontally", kRegionColumns, false},
                                           EqualGapCase{"SectionVertically", kRegionSections, true},
                                           EqualGapCase{"SectionHorizontally", kRegionSections, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The name keeps the minus signs, and the reader must give them back intact: the gap between 50
// and 80 cuts the column into -8 to 50 and 80 to 150.
TEST(SplitColumn, NegativeCoordinatesAreNamedParsedAndSplit)
{
    auto layout = EmptyPage();
    Add(*layout, kLevelBasicBlocks, {10, 10, 50, 20});
    Add(*layout, kLevelBasicBlocks, {80, 10, 120, 20});
    Column(*layout, {-8, -4, 150, 30}, 1);
    const QString operation = SplitCorrectionText(kRegionColumns, layout->GetColumns()[0]->GetName(), true);
    ASSERT_EQ(operation, "split(c_-8_-4_150_30) =. vertical");
    ASSERT_EQ(layout->CanApplyCorrection(operation), 1);
    layout->ApplyCorrection(0, operation, 401, 401);
    EXPECT_EQ(Names(layout->GetColumns()), (QStringList{"_-8_-4_50_30", "_80_-4_150_30"}));
}

// ---- Groups --------------------------------------------------------------------------

TEST(GroupColumns, BoundingColumnTakesTheFirstPlaceAndEveryBlockInside)
{
    auto layout = EmptyPage();
    Add(*layout, kLevelBasicBlocks, {10, 20, 90, 30});
    // This block lies between the two columns; the grouped column takes it because it falls inside
    // the bounding rectangle.
    Add(*layout, kLevelBasicBlocks, {110, 50, 140, 60});  // in neither column
    Add(*layout, kLevelBasicBlocks, {160, 20, 240, 30});
    Add(*layout, kLevelBasicBlocks, {310, 20, 390, 30});
    const CColumn* third = Column(*layout, {300, 10, 400, 200}, 1, 0);
    const CColumn* left = Column(*layout, {-10, -5, 100, 200}, 2, 7);
    const CColumn* right = Column(*layout, {150, 10, 250, 220}, 3, 0);
    Section(*layout, {-10, 10, 100, 40}, 1, left);
    Section(*layout, {150, 10, 250, 40}, 2, right);
    Section(*layout, {300, 10, 400, 40}, 3, third);
    const QString thirdName = third->GetName();

    const QString operation = GroupCorrectionText(kRegionColumns, left->GetName(), right->GetName());
    ASSERT_EQ(operation, "group(c_-10_-5_100_200,c_150_10_250_220) =. true");
    ASSERT_EQ(layout->CanApplyCorrection(operation), 1);
    // The bounds of the two columns, -10-(-5)-100-200 and 150-10-250-220, give -10-(-5)-250-220.
    layout->ApplyCorrection(0, operation, 401, 401);

    const CColumnList& columns = layout->GetColumns();
    ASSERT_EQ(columns.size(), 2u);
    // The grouped column stays at the first-named column's index 1, and the second-named is
    // removed, leaving two columns.
    const CColumn& grouped = *columns[1];
    EXPECT_EQ(grouped.GetRect(), Rect(-10, -5, 250, 220));
    EXPECT_EQ(grouped.GetName(), "_-10_-5_250_220");
    // Number 2 and parent number 7 come from the first-named column.
    EXPECT_EQ(grouped.GetNumber(), 2);
    EXPECT_EQ(grouped.GetParentNumber(), 7);
    EXPECT_EQ(Rects(grouped.GetBlocks()),
              (std::vector<Rect>{{10, 20, 90, 30}, {110, 50, 140, 60}, {160, 20, 240, 30}}));
    const CSectionList& sections = layout->GetSections();
    // The sections of both grouped columns now name the new column as parent; the third column's
    // section keeps its parent.
    for (int i : {0, 1}) {
        EXPECT_EQ(sections[i]->GetParentNumber(), 2);
        EXPECT_EQ(sections[i]->GetParentName(), "_-10_-5_250_220");
    }
    EXPECT_EQ(sections[2]->GetParentNumber(), 1);
    EXPECT_EQ(sections[2]->GetParentName(), thirdName);
}

TEST(GroupSections, SecondSectionLeavesAndColumnsStay)
{
    auto layout = EmptyPage();
    Add(*layout, kLevelBasicBlocks, {10, 10, 90, 20});
    Add(*layout, kLevelBasicBlocks, {10, 60, 90, 70});
    const CColumn* column = Column(*layout, {0, 0, 100, 200}, 1);
    Section(*layout, {0, 100, 100, 150}, 1, column);
    Section(*layout, {0, 50, 100, 80}, 2, column);
    Section(*layout, {0, 5, 100, 25}, 3, column);
    // Section 3 is named first and section 2 second: the grouped section keeps number 3, section 2
    // is removed, and the bounds 0-5-100-80 cover both blocks.
    layout->ApplyCorrection(0, "group(s_0_5_100_25,s_0_50_100_80) =. true", 401, 401);
    EXPECT_EQ(Names(layout->GetSections()), (QStringList{"_0_100_100_150", "_0_5_100_80"}));
    EXPECT_EQ(layout->GetSections()[1]->GetNumber(), 3);
    EXPECT_EQ(layout->GetSections()[1]->GetBlocks().size(), 2u);
    EXPECT_EQ(Names(layout->GetColumns()), (QStringList{"_0_0_100_200"}));
}

// One CanGroup case: its test name, the rectangle of the third column, and the answer expected
// from CanGroup.
struct CanGroupCase {
    const char* name;
    Rect third;
    int expected;
};

class CanGroup : public ::testing::TestWithParam<CanGroupCase> {};

// Columns (0, 0, 100, 200) and (150, 0, 250, 200) with a third column somewhere.
TEST_P(CanGroup, OnlyAThirdRegionOverlappingTheBoundsRefuses)
{
    // The bounds of a and b are 0-0-250-200; a third column refuses the group only where it
    // overlaps them with positive area.
    auto layout = EmptyPage();
    const Rect a(0, 0, 100, 200);
    const Rect b(150, 0, 250, 200);
    Column(*layout, a, 1);
    Column(*layout, b, 2);
    Column(*layout, GetParam().third, 3);
    // The layout holds no sections, so asking about sections returns 1 whatever the third column
    // is.
    EXPECT_EQ(layout->CanGroup(kRegionColumns, a, b), GetParam().expected);
    // Sections of the same rectangles are not asked.
    EXPECT_EQ(layout->CanGroup(kRegionSections, a, b), 1);
}

// Edges that touch at 250 or at 200 do not refuse, while one unit of overlap does; a column in the
// gap refuses even though it meets neither column; a copy of the first column's rectangle does not
// refuse.
INSTANTIATE_TEST_SUITE_P(Cases, CanGroup,
                         ::testing::Values(CanGroupCase{"TouchingOnTheRight", {250, 0, 300, 200}, 1},
                                           CanGroupCase{"OverlappingByOneUnit", {249, 0, 300, 200}, 0},
                                           CanGroupCase{"TouchingBelow", {0, 200, 250, 300}, 1},
                                           CanGroupCase{"InTheGapBetween", {110, 50, 140, 60}, 0},
                                           CanGroupCase{"SameRectangleAsTheFirst", {0, 0, 100, 200}, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Gap tests -----------------------------------------------------------------------

struct GapCase {
    // One gap case: onTop picks IsGapFreeOnTop over IsGapFreeToRight; a and b bound the gap, and
    // other is the region that may block it.
    const char* name;
    bool onTop;
    Rect a;
    Rect b;
    Rect other;
    int expected;
};

class GapTests : public ::testing::TestWithParam<GapCase> {};

// The three rectangles are added as sections only, so the same question about columns finds
// nothing and always returns 1.
TEST_P(GapTests, OtherRegionsInTheGapCount)
{
    const auto& param = GetParam();
    auto layout = EmptyPage();
    AddSection(*layout, param.a);
    AddSection(*layout, param.b);
    AddSection(*layout, param.other);
    const int result = param.onTop ? layout->IsGapFreeOnTop(kRegionSections, param.a, param.b)
                                   : layout->IsGapFreeToRight(kRegionSections, param.a, param.b);
    EXPECT_EQ(result, param.expected);
    const int columns = param.onTop ? layout->IsGapFreeOnTop(kRegionColumns, param.a, param.b)
                                    : layout->IsGapFreeToRight(kRegionColumns, param.a, param.b);
    EXPECT_EQ(columns, 1);
}

// The gap is the common range of a and b between their facing edges. A region inside it gives 0. A
// region beside the range, one that only touches the gap, and regions with no common range or no
// space between them all give 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, GapTests,
    ::testing::Values(
        // Gap (50, 50, 100, 80) between (10, 10, 100, 50) above and (50, 80, 200, 120).
        GapCase{"OnTopRegionInGap", true, {10, 10, 100, 50}, {50, 80, 200, 120}, {60, 55, 90, 75}, 0},
        GapCase{"OnTopRegionBesideTheCommonRange", true, {10, 10, 100, 50}, {50, 80, 200, 120}, {0, 55, 45, 75}, 1},
        GapCase{"OnTopRegionTouchingTheGap", true, {10, 10, 100, 50}, {50, 80, 200, 120}, {100, 50, 150, 80}, 1},
        GapCase{"OnTopTouchingRegionsHaveNoGap", true, {10, 10, 100, 50}, {50, 50, 200, 120}, {0, 0, 400, 400}, 1},
        GapCase{"OnTopRangesApart", true, {10, 10, 40, 50}, {60, 80, 100, 120}, {30, 40, 70, 90}, 1},
        // Gap (100, 50, 200, 100) between (200, 10, 300, 100) on the right and (10, 50, 100, 150).
        GapCase{"ToRightRegionInGap", false, {200, 10, 300, 100}, {10, 50, 100, 150}, {120, 60, 180, 90}, 0},
        GapCase{
            "ToRightRegionAboveTheCommonRange", false, {200, 10, 300, 100}, {10, 50, 100, 150}, {120, 10, 180, 50}, 1},
        GapCase{"ToRightRangesApart", false, {200, 10, 300, 40}, {10, 60, 100, 150}, {90, 30, 210, 70}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Operations that do nothing --------------------------------------------------------

TEST(Corrections, OperationsThatDoNotFitAreNotApplicableAndChangeNothing)
{
    // Each operation must be refused by CanApplyCorrection and, when applied anyway with no
    // re-analysis, leave the names of every column and section as they were.
    auto layout = PageOfColumns(2);
    const QStringList columnsBefore = Names(layout->GetColumns());
    const QStringList sectionsBefore = Names(layout->GetSections());
    // A section name used twice in one group.
    const QString upper = RegionName(Rect(ColumnLeft(0), 10, ColumnLeft(0) + 180, 20));
    const QString operations[] = {
        // One interval across the column.
        SplitCorrectionText(kRegionColumns, ColumnName(0), true),
        // One run down the section.
        SplitCorrectionText(kRegionSections, LowerSectionName(0), false),
        // Regions of another analysis.
        "split(c_12_40_300_95) =. vertical",
        GroupCorrectionText(kRegionColumns, ColumnName(0), "_1_2_3_4"),
        // The same region twice.
        GroupCorrectionText(kRegionSections, upper, upper),
        GroupCorrectionText(kRegionColumns, ColumnName(1), ColumnName(1)),
        // Neither a group nor a split.
        "merge(c" + ColumnName(0) + ",c" + ColumnName(1) + ") =. true",
        "split(s" + LowerSectionName(0) + ") =. diagonal",
        "",
    };
    for (const QString& operation : operations) {
        SCOPED_TRACE(operation.toStdString());
        EXPECT_EQ(layout->CanApplyCorrection(operation), 0);
        layout->ApplyCorrection(0, operation, layout->GetRegionRows(), layout->GetRegionCols());
        EXPECT_EQ(Names(layout->GetColumns()), columnsBefore);
        EXPECT_EQ(Names(layout->GetSections()), sectionsBefore);
    }
}

// ---- Re-analysis -----------------------------------------------------------------------

TEST(Corrections, ReanalysisRebuildsTheUpperLevelsFromTheNewRegions)
{
    // The local analysis has run on this page, so the levels from lines to frame2 are filled
    // before any correction.
    auto layout = PageOfColumns(1);
    // The two blocks of the lower section make one line until the section is split.
    ASSERT_EQ(layout->GetBlockCount(kLevelLines), 2);
    const auto levelsBefore = [&] {
        std::vector<std::vector<Rect>> levels;
        for (int level = kLevelLines; level <= kLevelFrame2; ++level) levels.push_back(Rects(*layout, level));
        return levels;
    };
    const auto before = levelsBefore();

    // With 0 the split is applied (three sections now), but the levels keep what the earlier
    // analysis built.
    layout->ApplyCorrection(0, SplitLowerSection(0), layout->GetRegionRows(), layout->GetRegionCols());
    EXPECT_EQ(layout->GetSections().size(), 3u);
    EXPECT_EQ(levelsBefore(), before) << "without re-analysis the levels stay";

    // With 1 the levels are rebuilt from the current regions: the lower section's two blocks now
    // come out as separate lines, 10-90 and 110-190.
    layout->ApplyCorrection(1, "split(c_1_2_3_4) =. vertical", layout->GetRegionRows(), layout->GetRegionCols());
    EXPECT_EQ(Rects(*layout, kLevelLines),
              (std::vector<Rect>{{10, 10, 190, 20}, {10, 100, 90, 110}, {110, 100, 190, 110}}));
    for (int level = kLevelLines; level <= kLevelFrame2; ++level) {
        EXPECT_TRUE(LevelIsComplete(*layout, level));
        EXPECT_GT(layout->GetBlockCount(level), 0) << level;
    }
    // A copy analysed afresh with the layout's stored rules must give the same rectangles on every
    // level, so the rebuild inside ApplyCorrection matches a plain local analysis.
    CLayout again;
    again.CopyFrom(*layout);
    LocalAnalysis(again, StoredRules::OfLayout(again));
    for (int level = kLevelLines; level <= kLevelFrame2; ++level)
        EXPECT_EQ(Rects(again, level), Rects(*layout, level)) << level;
}
