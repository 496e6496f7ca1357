/*
 * Checks that a new layout starts bare: each level exists, holds no blocks and has the table size
 * listed for it, and there are no sections, columns, corrections or database connection.
 */
#include "layout/Layout.h"

#include <gtest/gtest.h>

TEST(Layout, NewLayoutHasFiveEmptyLevelsOfTheTableSizes)
{
    CLayout layout;
    const int sizes[kLevelCount] = {150, 75, 35, 20, 15};
    for (int level = 0; level < kLevelCount; ++level) {
        ASSERT_NE(layout.GetLevel(level), nullptr);
        EXPECT_EQ(layout.GetBlockCount(level), 0);
        EXPECT_EQ(layout.GetLevel(level)->GetSize(), sizes[level]);
    }
    EXPECT_TRUE(layout.GetSections().empty());
    EXPECT_TRUE(layout.GetColumns().empty());
    EXPECT_TRUE(layout.GetCorrections().isEmpty());
    EXPECT_FALSE(layout.HasDatabaseConnection());
}
