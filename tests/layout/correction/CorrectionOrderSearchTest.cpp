/*
 * Tests for CCorrectionOrderSearch. Each test builds a page of columns that holds stored
 * correction operations, runs Search on it, and checks three results: the target layout, the
 * accepted orders of operations, and the recorded intermediate states. Source records the
 * operations without applying them, and After replays a list of operations on a copy. SameRegions
 * compares layouts by their column and section names, and ExpectStates checks each state against
 * the source after a given prefix of operations. Together the tests cover an empty input, one
 * operation, independent and dependent pairs, an operation that never applies, trailing operations
 * that are cut, operations that cancel out, and the order in which results are listed.
 */
#include "layout/correction/CorrectionOrderSearch.h"
#include "tests/layout/CorrectionFixtures.h"

#include <gtest/gtest.h>

using namespace CorrectionFixtures;

namespace {

// A page of global-analysis regions that carries the operations, not yet applied.
std::unique_ptr<CLayout> Source(int columns, const QStringList& operations)
{
    auto layout = PageOfColumns(columns);
    // The operations are only recorded, so the regions stay as they were before any correction and
    // the search has something to replay.
    for (const QString& operation : operations) layout->AddCorrection(operation);
    return layout;
}

// The layout after applying the operations to a copy of the source.
std::unique_ptr<CLayout> After(const CLayout& source, const QStringList& operations)
{
    auto layout = std::make_unique<CLayout>();
    // The copy keeps the source unchanged, because tests compare several replays against the same
    // source.
    layout->CopyFrom(source);
    for (const QString& operation : operations)
        layout->ApplyCorrection(1, operation, layout->GetRegionRows(), layout->GetRegionCols());
    return layout;
}

bool SameRegions(const CLayout& a, const CLayout& b)
{
    // Layouts are compared only by the names of their columns and sections, in list order, so two
    // layouts with the same regions in a different order count as different.
    return Names(a.GetColumns()) == Names(b.GetColumns()) && Names(a.GetSections()) == Names(b.GetSections());
}

// The states as (layout after which prefix of `reference`, operations), newest first.
void ExpectStates(const CCorrectionOrderSearch& search, const CLayout& source,
                  const std::vector<std::pair<QStringList, QStringList>>& expected)
{
    const auto& states = search.GetStates();
    ASSERT_EQ(states.size(), expected.size());
    for (size_t i = 0; i < states.size(); ++i) {
        SCOPED_TRACE(i);
        // expected[i].first is the prefix of operations that rebuilds the state's layout from the
        // source, and expected[i].second is what the state must still record.
        EXPECT_TRUE(SameRegions(*states[i].layout, *After(source, expected[i].first)));
        EXPECT_EQ(states[i].operations, expected[i].second);
    }
}

}  // namespace

TEST(CorrectionOrderSearch, LayoutWithoutOperationsGivesNothing)
{
    auto source = Source(1, {});
    CCorrectionOrderSearch search;
    // A layout with nothing to replay yields a count of 0, no target and no states.
    EXPECT_EQ(search.Search(*source), 0);
    EXPECT_EQ(search.GetTarget(), nullptr);
    EXPECT_TRUE(search.GetStates().empty());
}

TEST(CorrectionOrderSearch, OneOperationGivesTheLayoutBeforeIt)
{
    const QString a = SplitLowerSection(0);
    auto source = Source(1, {a});
    const QStringList columns = Names(source->GetColumns());
    const QStringList sections = Names(source->GetSections());

    CCorrectionOrderSearch search;
    ASSERT_EQ(search.Search(*source), 1);
    ASSERT_NE(search.GetTarget(), nullptr);
    EXPECT_TRUE(SameRegions(*search.GetTarget(), *After(*source, {a})));
    EXPECT_EQ(search.GetTarget()->GetCorrections(), QStringList{a});
    EXPECT_EQ(search.GetAcceptedOrders(), (std::vector<QStringList>{{a}}));
    // There is one state: the untouched source (an empty prefix), which still has `a` to apply.
    ExpectStates(search, *source, {{{}, {a}}});

    // The given layout is only read.
    EXPECT_EQ(Names(source->GetColumns()), columns);
    EXPECT_EQ(Names(source->GetSections()), sections);
    EXPECT_EQ(source->GetCorrections(), QStringList{a});
}

TEST(CorrectionOrderSearch, IndependentPairGivesThreeStates)
{
    const QString a = SplitLowerSection(0);
    const QString b = SplitLowerSection(1);
    auto source = Source(2, {a, b});
    CCorrectionOrderSearch search;
    ASSERT_EQ(search.Search(*source), 1);
    EXPECT_EQ(search.GetAcceptedOrders(), (std::vector<QStringList>{{a, b}, {b, a}}));
    // a and b touch different columns, so both orders are accepted. Newest first, the states are:
    // after b with a left, after a with b left, and the source with both left.
    ExpectStates(search, *source, {{{b}, {a}}, {{a}, {b}}, {{}, {a, b}}});
}

TEST(CorrectionOrderSearch, DependentPairKeepsOnlyItsOrder)
{
    // The lower half of column 0 becomes a column of its own, which then splits vertically.
    const QString a = SplitCorrectionText(kRegionColumns, ColumnName(0), false);
    const QString b = SplitCorrectionText(kRegionColumns, RegionName(Rect(10, 100, 190, kPageRows)), true);
    auto source = Source(1, {a, b});
    // b names a region that exists only after a has run, so b cannot apply to the source directly.
    // This is why only the order a, b survives.
    ASSERT_EQ(source->CanApplyCorrection(b), 0);
    CCorrectionOrderSearch search;
    ASSERT_EQ(search.Search(*source), 1);
    EXPECT_EQ(search.GetAcceptedOrders(), (std::vector<QStringList>{{a, b}}));
    // Because b cannot come first, the states are only after-a with b left and the source with a
    // left.
    ExpectStates(search, *source, {{{a}, {b}}, {{}, {a}}});
}

TEST(CorrectionOrderSearch, OperationThatNeverAppliesLeavesNoState)
{
    const QString a = SplitLowerSection(0);
    const QString never = "split(c_1_2_3_4) =. vertical";
    auto source = Source(1, {a, never});
    CCorrectionOrderSearch search;
    ASSERT_EQ(search.Search(*source), 1);
    // No order applies both operations, so nothing is accepted and no states are kept. The target
    // is the layout after a alone.
    EXPECT_TRUE(search.GetAcceptedOrders().empty());
    EXPECT_TRUE(search.GetStates().empty());
    EXPECT_TRUE(SameRegions(*search.GetTarget(), *After(*source, {a})));
}

TEST(CorrectionOrderSearch, OperationsAfterTheTargetIsReachedAreCut)
{
    // Splitting column 1's lower section and grouping its halves again changes nothing.
    const QString a = SplitLowerSection(0);
    const QString b = SplitLowerSection(1);
    const QString undo = GroupCorrectionText(kRegionSections, RegionName(Rect(210, 100, 290, 110)),
                                             RegionName(Rect(310, 100, 390, 110)));
    auto source = Source(2, {a, b, undo});
    // This precondition makes the layout after all three operations identical to the layout after
    // a alone.
    ASSERT_TRUE(SameRegions(*After(*source, {a, b, undo}), *After(*source, {a})));
    CCorrectionOrderSearch search;
    ASSERT_EQ(search.Search(*source), 1);
    // Once the regions match the target after a, the operations b and undo are dropped.
    EXPECT_EQ(search.GetOperations(), QStringList{a});
    EXPECT_EQ(search.GetAcceptedOrders(), (std::vector<QStringList>{{a}}));
    ExpectStates(search, *source, {{{}, {a}}});
}

TEST(CorrectionOrderSearch, OperationsThatUndoEachOtherLeaveOneEmptyOrder)
{
    const QString a = SplitLowerSection(0);
    const QString undo =
        GroupCorrectionText(kRegionSections, RegionName(Rect(10, 100, 90, 110)), RegionName(Rect(110, 100, 190, 110)));
    auto source = Source(1, {a, undo});
    CCorrectionOrderSearch search;
    ASSERT_EQ(search.Search(*source), 1);
    EXPECT_TRUE(search.GetOperations().isEmpty());
    // Exactly one accepted order exists and it is empty, because the target already equals the
    // source. No intermediate states are recorded.
    EXPECT_EQ(search.GetAcceptedOrders(), (std::vector<QStringList>{{}}));
    EXPECT_TRUE(search.GetStates().empty());
    EXPECT_TRUE(SameRegions(*search.GetTarget(), *source));
}

TEST(CorrectionOrderSearch, EightOperationsTryOnlyTheStoredOrder)
{
    QStringList operations;
    // k counts down, so the stored order splits column 7 first and column 0 last.
    for (int k = 7; k >= 0; --k) operations.append(SplitLowerSection(k));
    auto source = Source(8, operations);
    CCorrectionOrderSearch search;
    ASSERT_EQ(search.Search(*source), 1);
    // Every one of the 8! orders would do; only the stored one was tried.
    EXPECT_EQ(search.GetAcceptedOrders(), (std::vector<QStringList>{operations}));
    ASSERT_EQ(search.GetStates().size(), 8u);
    // The newest state is one step from the target and holds only the last stored operation. The
    // oldest state is the source itself.
    EXPECT_EQ(search.GetStates().front().operations, QStringList{operations.back()});
    EXPECT_TRUE(SameRegions(*search.GetStates().back().layout, *source));
    EXPECT_TRUE(SameRegions(*search.GetTarget(), *After(*source, operations)));
}

TEST(CorrectionOrderSearch, OrdersComeInLexicographicOrderOfPositions)
{
    const QString a = SplitLowerSection(0);
    const QString b = SplitLowerSection(1);
    const QString c = SplitLowerSection(2);
    auto source = Source(3, {a, b, c});
    CCorrectionOrderSearch search;
    ASSERT_EQ(search.Search(*source), 1);
    EXPECT_EQ(search.GetAcceptedOrders(),
              (std::vector<QStringList>{{a, b, c}, {a, c, b}, {b, a, c}, {b, c, a}, {c, a, b}, {c, b, a}}));
    // The initial layout and one state after each set of applied operations.
    EXPECT_EQ(search.GetStates().size(), 1u + 3u + 3u);
}
