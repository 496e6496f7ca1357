// The features read run by run must be bit for bit those of the plain pixel-by-pixel
// reading below, the way the stored trees were trained: on random ink, on rectangles the
// bitmap clips, and on every basic block of the real pages.
#include "layout/image/PageImage.h"
#include "layout/image/ReducedBitmap.h"
#include "layout/model/Block.h"
#include "layout/model/LevelLay.h"
#include "layout/segmentation/Segmentation.h"
#include "layout/segmentation/TexturalFeatures.h"
#include "tests/common/TestEnvironment.h"

#include <QFileInfo>
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// The reading pixel by pixel, every length a float counted up one pixel at a time.
TexturalFeatures PixelByPixel(const std::uint8_t* bits, int bytesPerRow, int rows, int left, int top, int right,
                              int bottom)
{
    // Row bytes are read most significant bit first, and a clear bit is ink (0xFF is eight white
    // pixels). Anything outside the bitmap counts as white, so clipped rectangles need no special
    // case.
    constexpr int kColumns = 900;
    const int width = bytesPerRow * 8;
    auto isBlack = [&](int x, int y) {
        if (x < 0 || y < 0 || y >= rows || x >= width) return false;
        return ((bits[static_cast<size_t>(y) * bytesPerRow + x / 8] >> (7 - x % 8)) & 1) == 0;
    };
    // A cell past either end of the flat vector is dropped, not counted. Only the total size is
    // checked, so a column of 900 or more lands in the next row's cells until the last row runs
    // out.
    auto count = [](std::vector<int>& matrix, long long cell) {
        if (cell >= 0 && cell < static_cast<long long>(matrix.size())) ++matrix[static_cast<size_t>(cell)];
    };
    // Triples are kept only when both white runs fall in the same band. For example, 3 and 4 give
    // class 1, while 3 and 6 give 0 and are skipped.
    auto tripleClass = [](float w1, float w2) {
        int k = 0;
        if (w1 >= 1 && w1 <= 4 && w2 >= 1 && w2 <= 4) k = 1;
        if (w1 >= 5 && w1 <= 8 && w2 >= 5 && w2 <= 8) k = 2;
        if (w1 >= 9 && w1 <= 14 && w2 >= 9 && w2 <= 14) k = 3;
        return k;
    };
    std::vector<int> pairs(9 * kColumns, 0);
    std::vector<int> triples(3 * kColumns, 0);
    // w1 is declared outside the row loop, so a white run that ends one row is added to the
    // leading white of the next row.
    float w1 = 0.0f;
    for (int y = top; y <= bottom; ++y) {
        // Ink at the left edge has no white before it, so it forms no pair.
        int x = left;
        while (x < right && isBlack(x, y)) ++x;
        for (; x < right && !isBlack(x, y); ++x) w1 += 1.0f;
        while (x < right) {
            float b = 0.0f, w2 = 0.0f;
            for (; x < right && isBlack(x, y); ++x) b += 1.0f;
            // A pair is a white run followed by a black run. For w1 = 5 and b = 5, e = 10 and p =
            // 5.0, which counts into row 4, column 9. Pairs with under a tenth or over nine tenths
            // black are left out.
            if (w1 > 0 && b > 0) {
                const float e = w1 + b;
                const float p = b / e * 10.0f;
                if (p >= 1 && p <= 9)
                    count(pairs, static_cast<long long>(p - 1) * kColumns + static_cast<long long>(e - 1));
            }
            for (; x < right && !isBlack(x, y); ++x) w2 += 1.0f;
            // w2 is zero when the black run reaches the right edge, and then no triple is counted.
            if (w1 > 0 && b > 0 && w2 > 0) {
                const int k = tripleClass(w1, w2);
                if (k) count(triples, static_cast<long long>(k - 1) * kColumns + static_cast<long long>(b - 1));
            }
            // This white run becomes the leading white of the next pair, or of the next row if the
            // row ends here.
            w1 = w2;
        }
    }
    // The sums run row by row and column by column in float. Float addition does not regroup
    // exactly, so the same order is needed for a bit-for-bit match.
    float n = 0.0f, shortSum = 0.0f, longSum = 0.0f;
    for (int row = 0; row < 9; ++row)
        for (int column = 0; column < kColumns; ++column) {
            const int c = pairs[static_cast<size_t>(row * kColumns + column)];
            n += static_cast<float>(c);
            shortSum += static_cast<float>(c) / static_cast<float>(column + 1);
            longSum += static_cast<float>(c) * static_cast<float>(column + 1);
        }
    float m = 0.0f, runSum = 0.0f;
    for (int row = 0; row < 3; ++row)
        for (int column = 10; column < kColumns; ++column) {
            const int c = triples[static_cast<size_t>(row * kColumns + column)];
            // Only black runs of 11 pixels or more (column 10 and up) add to the third feature,
            // and only when their cell holds more than 20 triples.
            if (c > 20) {
                m += static_cast<float>(c);
                runSum += static_cast<float>(c) * static_cast<float>(column + 1);
            }
        }
    // The +1 keeps an empty rectangle at 0, 0, 0 instead of dividing by zero.
    return {shortSum / (n + 1.0f), longSum / (n + 1.0f), runSum / (m + 1.0f)};
}

::testing::AssertionResult SameFeatures(const std::uint8_t* bits, int bytesPerRow, int rows, int left, int top,
                                        int right, int bottom)
{
    const TexturalFeatures expected = PixelByPixel(bits, bytesPerRow, rows, left, top, right, bottom);
    const TexturalFeatures actual = ComputeTexturalFeatures(bits, bytesPerRow, rows, left, top, right, bottom);
    // Equality is by bit pattern, so any rounding difference fails, and so would +0 against -0.
    const auto same = [](float a, float b) {
        return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
    };
    if (same(actual.f1, expected.f1) && same(actual.f2, expected.f2) && same(actual.f3, expected.f3))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rectangle " << left << "," << top << "," << right << "," << bottom << ": "
                                         << actual.f1 << " " << actual.f2 << " " << actual.f3 << " instead of "
                                         << expected.f1 << " " << expected.f2 << " " << expected.f3;
}

}  // namespace

TEST(TexturalFeaturesRuns, AgreeWithPixelByPixelOnRandomInkAndClippedRectangles)
{
    // A fixed seed makes every run repeat the same ink and rectangles.
    std::mt19937 random(7);
    constexpr int kRows = 70;
    // Rows of 8 to 1280 pixels; the longest runs make pairs past the matrix's 900 columns.
    for (const auto& [bytesPerRow, longest] :
         {std::pair{1, 40}, std::pair{5, 40}, std::pair{16, 40}, std::pair{160, 900}}) {
        // Runs of random lengths, short and long, so that pairs, triples and long runs occur.
        std::vector<std::uint8_t> bits(static_cast<size_t>(kRows) * bytesPerRow, 0xFF);
        const int width = 8 * bytesPerRow;
        bool black = false;
        // Runs alternate, starting white, and run straight across row ends. One length in four is
        // drawn up to `longest`, and the rest are 1 to 6.
        for (int pixel = 0; pixel < kRows * width;) {
            const int length = 1 + static_cast<int>(random() % (random() % 4 == 0 ? longest : 6));
            for (int i = 0; i < length && pixel < kRows * width; ++i, ++pixel)
                if (black) bits[static_cast<size_t>(pixel / 8)] &= static_cast<std::uint8_t>(~(0x80 >> (pixel % 8)));
            black = !black;
        }
        for (int trial = 0; trial < 200; ++trial) {
            // Corners up to 10 pixels outside the bitmap; some rectangles empty or reversed.
            const int left = static_cast<int>(random() % (width + 20)) - 10;
            const int right = static_cast<int>(random() % (width + 20)) - 10;
            const int top = static_cast<int>(random() % (kRows + 20)) - 10;
            const int bottom = static_cast<int>(random() % (kRows + 20)) - 10;
            // Left is held to at most three pixels past right, so reversed rectangles stay narrow.
            // Top and bottom may be reversed by any amount.
            EXPECT_TRUE(SameFeatures(bits.data(), bytesPerRow, kRows, std::min(left, right + 3), top, right, bottom));
        }
        // The whole bitmap is taken with a five-pixel margin on every side. Right is exclusive and
        // bottom inclusive, so both overshoot.
        EXPECT_TRUE(SameFeatures(bits.data(), bytesPerRow, kRows, -5, -5, width + 5, kRows + 5));
    }
}

TEST(TexturalFeaturesRuns, AgreeWithPixelByPixelOnTheRealPagesBlocks)
{
    for (const char* name : {"leptonica/pageseg1.tif", "leptonica/feyn.tif", "unlv/8087_054.3B.tif"}) {
        const QString path = TestEnvironment::RealPagesDir() + "/" + name;
        // A missing page stops this test instead of letting it pass with no blocks.
        ASSERT_TRUE(QFileInfo::exists(path)) << "missing fixture " << path.toStdString();
        CPageImage page;
        ASSERT_TRUE(page.Load(path).ok());
        auto reduced = std::make_unique<CReducedBitmap>(page.GetBits(), page.GetHeight(), page.GetWidth(),
                                                        page.GetBytesPerRow(), page.GetBytesPerRow());
        auto blocks = std::make_unique<CLevelLay>();
        // The dialog's first thresholds: many small blocks.
        const SmoothingThresholds t;
        // Default-constructed thresholds are used.
        ASSERT_TRUE(SegmentPage(*reduced, SegmentationRules::WithThresholds(t), *blocks).ok());
        for (int i = 0; i < blocks->GetCount(); ++i) {
            const CBlock& b = *blocks->GetAt(i);
            // Each block's own edges are passed unchanged as the rectangle.
            EXPECT_TRUE(SameFeatures(reduced->GetBits(), reduced->GetBytesPerRow(), reduced->GetRows(), b.GetLeft(),
                                     b.GetTop(), b.GetRight(), b.GetBottom()))
                << name << " block " << i;
        }
        // The whole page as one block.
        EXPECT_TRUE(SameFeatures(reduced->GetBits(), reduced->GetBytesPerRow(), reduced->GetRows(), 0, 0,
                                 reduced->GetCols(), reduced->GetRows() - 1))
            << name;
    }
}
