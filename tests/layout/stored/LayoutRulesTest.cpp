// The table of stored versions of the analysis rules.
#include "layout/stored/LayoutRules.h"
#include "layout/model/Layout.h"

#include <gtest/gtest.h>

// Oldest first, each row a change: a row that changes no rule would give two marks to one
// version, and a fresh layout takes the last.
TEST(LayoutRules, EachMarkChangesTheRulesOfTheOneBefore)
{
    const auto versions = StoredRules::Versions();
    ASSERT_FALSE(versions.empty());
    EXPECT_EQ(versions.front().mark, kCutsPlain);
    for (size_t i = 1; i < versions.size(); ++i) {
        EXPECT_GT(versions[i].mark, versions[i - 1].mark);
        EXPECT_FALSE(versions[i].rules == versions[i - 1].rules) << versions[i].mark;
        EXPECT_STRNE(versions[i].changed, "") << versions[i].mark;
    }
    EXPECT_EQ(StoredRules::NewestMark(), versions.back().mark);
    EXPECT_EQ(CLayout().GetRegionCuts(), StoredRules::NewestMark());
    for (const StoredRulesVersion& version : versions) {
        EXPECT_TRUE(StoredRules::IsKnownMark(version.mark));
        EXPECT_EQ(StoredRules::ForMark(version.mark), version.rules);
        EXPECT_EQ(StoredRules::MarkOfStored(version.mark), version.mark);
    }
}

// A mark no row has, read from a damaged store or one a later program wrote, runs the plain
// cuts, whose regions every layout stored without a mark names.
TEST(LayoutRules, UnknownMarksRunThePlainCuts)
{
    for (const qint64 unknown : {qint64{0}, qint64{-1}, qint64{StoredRules::NewestMark()} + 1, qint64{1} << 40}) {
        EXPECT_FALSE(StoredRules::IsKnownMark(unknown)) << unknown;
        EXPECT_EQ(StoredRules::MarkOfStored(unknown), kCutsPlain) << unknown;
    }
    EXPECT_EQ(StoredRules::ForMark(StoredRules::NewestMark() + 1), StoredRules::ForMark(kCutsPlain));
}
