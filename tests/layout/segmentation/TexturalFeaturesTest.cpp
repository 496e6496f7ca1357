#include "layout/segmentation/TexturalFeatures.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A bitmap from rows of '#' (black) and '.' (white), eight bytes per row.
struct Bitmap {
    explicit Bitmap(const std::vector<std::string>& rows) : rows(static_cast<int>(rows.size()))
    {
        bits.assign(rows.size() * kBytesPerRow, 0xFF);
        for (size_t y = 0; y < rows.size(); ++y)
            for (size_t x = 0; x < rows[y].size(); ++x)
                if (rows[y][x] == '#') bits[y * kBytesPerRow + x / 8] &= static_cast<uint8_t>(~(0x80 >> (x % 8)));
    }
    TexturalFeatures Features(int left, int top, int right, int bottom) const
    {
        return ComputeTexturalFeatures(bits.data(), kBytesPerRow, rows, left, top, right, bottom);
    }
    static constexpr int kBytesPerRow = 8;
    std::vector<uint8_t> bits;
    int rows;
};

}  // namespace

TEST(TexturalFeaturesTest, OnePairAndOneTriple)
{
    const Bitmap b({"....######...."});
    const TexturalFeatures f = b.Features(0, 0, 14, 0);
    EXPECT_FLOAT_EQ(f.f1, 0.05f);
    EXPECT_FLOAT_EQ(f.f2, 5.0f);
    EXPECT_FLOAT_EQ(f.f3, 0.0f);
}

TEST(TexturalFeaturesTest, UniformBlocksHaveNoTexture)
{
    const Bitmap white({"..........", ".........."});
    const Bitmap black({"##########", "##########"});
    for (const Bitmap* b : {&white, &black}) {
        const TexturalFeatures f = b->Features(0, 0, 10, 1);
        EXPECT_EQ(f.f1, 0.0f);
        EXPECT_EQ(f.f2, 0.0f);
        EXPECT_EQ(f.f3, 0.0f);
    }
}

TEST(TexturalFeaturesTest, WhiteRunEndingARowCarriesIntoTheNextRow)
{
    // Row 0 ends in 3 white pixels; row 1 starts with 1 more white, then 6 black: one pair
    // of length 10 (p = 6) counted across the rows, plus row 0's own pair of length 4 (p = 2.5).
    const Bitmap b({"#..#...", ".######"});
    const TexturalFeatures f = b.Features(0, 0, 7, 1);
    EXPECT_FLOAT_EQ(f.f1, (1.0f / 3.0f + 1.0f / 10.0f) / 3.0f);
    EXPECT_FLOAT_EQ(f.f2, (3.0f + 10.0f) / 3.0f);
}

TEST(TexturalFeaturesTest, LongRegularBlackRunsMakeF3)
{
    // 21 rows of 4 white, 12 black, 4 white, 12 black: each row holds one triple of class 1
    // with a black run of 12 (the row's end is black, so nothing is carried).
    const Bitmap b(std::vector<std::string>(21, "....############....############"));
    const TexturalFeatures f = b.Features(0, 0, 32, 20);
    EXPECT_FLOAT_EQ(f.f3, 21.0f * 12.0f / 22.0f);
}
