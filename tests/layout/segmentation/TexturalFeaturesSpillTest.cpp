// Pair lengths of 900 and more spill into the next row of the pair matrix, as the stored
// trees were trained with; a cell past the matrix's end is not counted.
#include "layout/segmentation/TexturalFeatures.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// One row of 1024 pixels: `white` white, `black` black, then white to the end.
TexturalFeatures OneRun(int white, int black)
{
    std::vector<std::uint8_t> row(128, 0xFF);
    for (int x = white; x < white + black; ++x) row[x / 8] &= static_cast<std::uint8_t>(~(0x80 >> (x % 8)));
    return ComputeTexturalFeatures(row.data(), 128, 1, 0, 0, 1024, 0);
}

}  // namespace

TEST(TexturalFeaturesSpill, LongPairsCountInTheNextMatrixRow)
{
    // e = 1000, p = 2: row 1, column 999, which is cell 1899 = row 2, column 99.
    const TexturalFeatures spilled = OneRun(800, 200);
    EXPECT_FLOAT_EQ(spilled.f1, (1.0f / 100) / 2);
    EXPECT_FLOAT_EQ(spilled.f2, 100.0f / 2);
    EXPECT_FLOAT_EQ(spilled.f3, 0.0f);

    // e = 1000, p = 9: row 8, column 999 lies beyond the last cell (8099).
    const TexturalFeatures lost = OneRun(100, 900);
    EXPECT_FLOAT_EQ(lost.f1, 0.0f);
    EXPECT_FLOAT_EQ(lost.f2, 0.0f);

    // Below 900 nothing moves: e = 10, p = 6 gives 0.05 and 5.
    std::vector<std::uint8_t> row(4, 0xFF);
    for (int x = 4; x < 10; ++x) row[0 + x / 8] &= static_cast<std::uint8_t>(~(0x80 >> (x % 8)));
    const TexturalFeatures small = ComputeTexturalFeatures(row.data(), 4, 1, 0, 0, 14, 0);
    EXPECT_FLOAT_EQ(small.f1, 0.05f);
    EXPECT_FLOAT_EQ(small.f2, 5.0f);
}

TEST(TexturalFeaturesSpill, ReadsStayInsideTheBitmap)
{
    // A rectangle reaching past the bitmap on every side reads only the bitmap's pixels.
    std::vector<std::uint8_t> bits(2 * 4, 0xFF);
    bits[0] = 0x0F;  // row 0: 4 black then white
    const TexturalFeatures f = ComputeTexturalFeatures(bits.data(), 4, 2, -50, -3, 500, 40);
    EXPECT_GE(f.f1, 0.0f);
    EXPECT_GE(f.f2, 0.0f);
}
