// Areas of rectangles and of their overlaps, worked out by hand.
#include "platform/Rect.h"

#include <gtest/gtest.h>

TEST(RectArea, AreasAndOverlapsInWideArithmetic)
{
    EXPECT_EQ(Rect(0, 0, 10, 4).Area(), 40);
    EXPECT_EQ(Rect(5, 5, 5, 9).Area(), 0);    // no width
    EXPECT_EQ(Rect(9, 9, 3, 3).Area(), 0);    // turned inside out
    EXPECT_EQ(Rect(0, 0, 100000, 100000).Area(), 10000000000LL);

    struct Case {
        Rect a, b;
        long long shared;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, {20, 20, 30, 30}, 0},  // apart
        {{0, 0, 10, 10}, {10, 0, 20, 10}, 0},   // sharing an edge only
        {{0, 0, 10, 10}, {5, 6, 15, 16}, 20},   // 5 wide, 4 high
        {{0, 0, 10, 10}, {2, 3, 4, 8}, 10},     // one inside the other
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Rect::OverlapArea(c.a, c.b), c.shared);
        EXPECT_EQ(Rect::OverlapArea(c.b, c.a), c.shared);
    }
}
