/*
 * Turns a block of a 1-bit image, where a clear bit is black, into three texture features from its
 * horizontal runs. Each row is walked as alternating white and black runs. A white run and the
 * black run after it fill a pair histogram by black share and length. A black run between two
 * white runs of like length fills a triple histogram by the black run's length. Averages over both
 * histograms give the features that the bitmap-and-block overload stores on the block.
 */
#include "layout/TexturalFeatures.h"

#include "layout/Block.h"
#include "layout/ReducedBitmap.h"

#include <vector>

namespace {

constexpr int kColumns = 900;
constexpr int kPairRows = 9;
constexpr int kTripleRows = 3;

void Count(std::vector<int>& matrix, long long cell)
{
    // Cells beyond the histogram, such as pairs longer than kColumns pixels, are dropped rather
    // than counted.
    if (cell >= 0 && cell < static_cast<long long>(matrix.size())) ++matrix[static_cast<size_t>(cell)];
}

// Class of a white-black-white triple by its two white runs; 0 for none (later tests win).
int TripleClass(float w1, float w2)
{
    int k = 0;
    if (w1 >= 1 && w1 <= 4 && w2 >= 1 && w2 <= 4) k = 1;
    if (w1 >= 5 && w1 <= 8 && w2 >= 5 && w2 <= 8) k = 2;
    if (w1 >= 9 && w1 <= 14 && w2 >= 9 && w2 <= 14) k = 3;
    return k;
}

}  // namespace

TexturalFeatures ComputeTexturalFeatures(const std::uint8_t* bits, int bytesPerRow, int rows, int left, int top,
                                         int right, int bottom)
{
    const int width = bytesPerRow * 8;
    // Pixels outside the image read as white; the leftmost pixel of a byte is its highest bit.
    auto isBlack = [&](int x, int y) {
        if (x < 0 || y < 0 || y >= rows || x >= width) return false;
        return ((bits[static_cast<size_t>(y) * static_cast<size_t>(bytesPerRow) + static_cast<size_t>(x / 8)] >>
                 (7 - x % 8)) &
                1) == 0;
    };

    std::vector<int> pairs(kPairRows * kColumns, 0);
    std::vector<int> triples(kTripleRows * kColumns, 0);
    float w1 = 0.0f;
    for (int y = top; y <= bottom; ++y) {
        int x = left;
        while (x < right && isBlack(x, y)) ++x;
        for (; x < right && !isBlack(x, y); ++x) w1 += 1.0f;
        while (x < right) {
            float b = 0.0f;
            float w2 = 0.0f;
            for (; x < right && isBlack(x, y); ++x) b += 1.0f;
            if (w1 > 0 && b > 0) {
                const float e = w1 + b;
                // The black share in tenths, truncated to a row: w1 = 6 and b = 2 give e = 8 and p
                // = 2.5, so row 1, column 7.
                const float p = b / e * 10.0f;
                if (p >= 1 && p <= 9)
                    Count(pairs, static_cast<long long>(p - 1) * kColumns + static_cast<long long>(e - 1));
            }
            for (; x < right && !isBlack(x, y); ++x) w2 += 1.0f;
            if (w1 > 0 && b > 0 && w2 > 0) {
                const int k = TripleClass(w1, w2);
                if (k) Count(triples, static_cast<long long>(k - 1) * kColumns + static_cast<long long>(b - 1));
            }
            w1 = w2;
        }
    }

    // f1 weights each pair by the inverse of its length and f2 by its length; the added 1 gives 0,
    // not a division by zero, when nothing was counted.
    float n = 0.0f, shortSum = 0.0f, longSum = 0.0f;
    for (int row = 0; row < kPairRows; ++row)
        for (int column = 0; column < kColumns; ++column) {
            const int count = pairs[static_cast<size_t>(row * kColumns + column)];
            n += static_cast<float>(count);
            shortSum += static_cast<float>(count) / static_cast<float>(column + 1);
            longSum += static_cast<float>(count) * static_cast<float>(column + 1);
        }
    float m = 0.0f, runSum = 0.0f;
    for (int row = 0; row < kTripleRows; ++row)
        for (int column = 10; column < kColumns; ++column) {
            const int count = triples[static_cast<size_t>(row * kColumns + column)];
            if (count > 20) {
                m += static_cast<float>(count);
                runSum += static_cast<float>(count) * static_cast<float>(column + 1);
            }
        }
    return {shortSum / (n + 1.0f), longSum / (n + 1.0f), runSum / (m + 1.0f)};
}

void ComputeTexturalFeatures(const CReducedBitmap& reduced, CBlock& block)
{
    const TexturalFeatures f =
        ComputeTexturalFeatures(reduced.GetBits(), reduced.GetBytesPerRow(), reduced.GetRows(), block.GetLeft(),
                                block.GetTop(), block.GetRight(), block.GetBottom());
    block.SetF1(f.f1);
    block.SetF2(f.f2);
    block.SetF3(f.f3);
}
