// The band scorer must give exactly the score the histogram's byte-by-byte walk gives, for
// every shear the skew search can try and for bands the bitmap clips.
#include "layout/ShearScorer.h"
#include "layout/Histogram.h"
#include "layout/PageImage.h"
#include "tests/common/TestEnvironment.h"

#include <QFileInfo>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

// Rows of random ink: runs of black of random length, denser on some rows, so that sheared
// lines fall on both sides of the threshold.
std::vector<std::uint8_t> RandomInk(int rows, int bytesPerRow, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(rows) * bytesPerRow, 0xFF);
    for (int r = 0; r < rows; ++r) {
        const int density = static_cast<int>(random() % 4);  // 0: a blank row
        for (int x = 0; x < 8 * bytesPerRow; ++x)
            if (density > 0 && static_cast<int>(random() % 8) < density)
                bits[static_cast<std::size_t>(r) * bytesPerRow + x / 8] &=
                    static_cast<std::uint8_t>(~(0x80 >> (x % 8)));
    }
    return bits;
}

::testing::AssertionResult ScoresAgree(const std::uint8_t* bits, int rows, int bytesPerRow, int firstRow, int lastRow,
                                       const std::vector<int>& shears)
{
    const CHistogram histogram(bits, rows, bytesPerRow);
    const CShearScorer scorer(bits, rows, bytesPerRow, firstRow, lastRow, histogram.GetMean() / 4);
    for (const int shear : shears) {
        const std::int64_t expected = histogram.ShearScore(bits, shear, firstRow, lastRow);
        const std::int64_t actual = scorer.Score(shear);
        if (actual != expected)
            return ::testing::AssertionFailure() << "rows " << firstRow << ".." << lastRow << ", shear " << shear
                                                 << ": " << actual << " instead of " << expected;
    }
    return ::testing::AssertionSuccess();
}

// Every shear from -range to range but the three scored from the row counts.
std::vector<int> Shears(int range, int step = 1)
{
    std::vector<int> shears;
    for (int s = -range; s <= range; s += step)
        if (s < -1 || s > 1) shears.push_back(s);
    return shears;
}

}  // namespace

TEST(ShearScorer, ScoresAsTheHistogramOnRandomInkAndClippedBands)
{
    struct Case {
        int rows, bytesPerRow, firstRow, lastRow;
    };
    const Case cases[] = {
        {200, 12, 40, 140},   // inside the bitmap
        {200, 12, -30, 60},   // clipped at the top
        {200, 12, 150, 400},  // clipped at the bottom
        {200, 12, -10, 500},  // the whole bitmap
        {60, 1, 10, 30},      // one byte per row
        {90, 3, 0, 0},        // one row
        {120, 40, 20, 60},    // a band lower than the row is wide
        {50, 8, 70, 90},      // below the bitmap: nothing
        {50, 8, 30, 10},      // empty
    };
    unsigned seed = 1;
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> bits = RandomInk(c.rows, c.bytesPerRow, seed++);
        // Shears beyond the row width too, where the line moves at most a row per byte.
        EXPECT_TRUE(
            ScoresAgree(bits.data(), c.rows, c.bytesPerRow, c.firstRow, c.lastRow, Shears(3 * c.bytesPerRow + 3)))
            << c.rows << " rows of " << c.bytesPerRow << " bytes";
    }
}

// Rows too wide for their black pixels to be counted in 16 bits, at full ink (a line that
// stays in the band counts past 65535) and at random ink.
TEST(ShearScorer, ScoresAsTheHistogramOnRowsTooWideForSixteenBits)
{
    constexpr int kRows = 6;
    constexpr int kBytes = 8200;
    std::vector<std::uint8_t> black(static_cast<std::size_t>(kRows) * kBytes, 0x00);
    std::vector<int> shears = Shears(5);
    for (const int s : {97, -350, 1001}) shears.push_back(s);
    EXPECT_TRUE(ScoresAgree(black.data(), kRows, kBytes, 0, kRows - 1, shears));
    const std::vector<std::uint8_t> ink = RandomInk(kRows, kBytes, 11);
    EXPECT_TRUE(ScoresAgree(ink.data(), kRows, kBytes, 1, 4, shears));
}

TEST(ShearScorer, ScoresAsTheHistogramOnRealPageBands)
{
    const QString path = TestEnvironment::RealPagesDir() + "/leptonica/pageseg1.tif";
    ASSERT_TRUE(QFileInfo::exists(path)) << "missing fixture " << path.toStdString();
    CPageImage page;
    ASSERT_TRUE(page.Load(path).ok());
    const int w = page.GetBytesPerRow();
    // Bands of text lines and pictures, and one the end of the page clips.
    for (const auto& [first, last] : {std::pair{2535, 2855}, std::pair{400, 720}, std::pair{3000, 3400}})
        EXPECT_TRUE(ScoresAgree(page.GetBits(), page.GetHeight(), w, first, last, Shears(w, 5)));
}
