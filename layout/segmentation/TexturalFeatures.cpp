#include "layout/segmentation/TexturalFeatures.h"

#include "layout/image/ReducedBitmap.h"
#include "layout/model/Block.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace {

constexpr int kColumns = 900;
constexpr int kPairRows = 9;
constexpr int kTripleRows = 3;

// Run lengths are counted as integers. Counted one pixel at a time in a float, a length
// stops growing at 2^24, so that is where the float of an integer count stops too.
constexpr std::int64_t kLargestCountedFloat = std::int64_t{1} << 24;
float CountedFloat(std::int64_t pixels)
{
    return static_cast<float>(std::min(pixels, kLargestCountedFloat));
}

// A matrix of counts that remembers, row by row, the last column it counted in, so the
// sums skip the empty tail of each row (adding nothing leaves a float sum as it is) and the
// matrix is emptied again for the next block by clearing only what was counted.
template <int Rows> struct CountMatrix {
    std::array<int, Rows * kColumns> cells{};
    std::array<int, Rows> lastColumn;

    CountMatrix() { lastColumn.fill(-1); }
    void Count(long long cell)
    {
        if (cell < 0 || cell >= static_cast<long long>(cells.size())) return;
        ++cells[static_cast<std::size_t>(cell)];
        const int row = static_cast<int>(cell / kColumns);
        lastColumn[row] = std::max(lastColumn[row], static_cast<int>(cell % kColumns));
    }
    int At(int row, int column) const { return cells[static_cast<std::size_t>(row * kColumns + column)]; }
    void Clear()
    {
        for (int row = 0; row < Rows; ++row) {
            std::fill_n(cells.begin() + row * kColumns, lastColumn[row] + 1, 0);
            lastColumn[row] = -1;
        }
    }
};

// Class of a white-black-white triple by its two white runs; 0 for none (later tests win).
int TripleClass(float w1, float w2)
{
    int k = 0;
    if (w1 >= 1 && w1 <= 4 && w2 >= 1 && w2 <= 4) k = 1;
    if (w1 >= 5 && w1 <= 8 && w2 >= 5 && w2 <= 8) k = 2;
    if (w1 >= 9 && w1 <= 14 && w2 >= 9 && w2 <= 14) k = 3;
    return k;
}

// Eight bytes of a packed row as one word, the first pixel in the top bit.
std::uint64_t FirstPixelHigh(const std::uint8_t* bytes)
{
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
    return word;
}

// One row of the rectangle, columns [left, right); pixels outside the bitmap are white.
class RowRuns {
public:
    RowRuns(const std::uint8_t* row, int width, int right) : m_row(row), m_width(width), m_right(right) {}

    // The first black (white) pixel at or after x, or `right` when there is none.
    int NextBlack(int x) const
    {
        if (!m_row) return m_right;
        const int end = std::min(m_right, m_width);
        const int found = Find(std::max(x, 0), end, true);
        return found < end ? found : m_right;
    }
    int NextWhite(int x) const
    {
        if (!m_row || x < 0 || x >= m_width) return std::min(x, m_right);
        return Find(x, std::min(m_right, m_width), false);  // the end, if any, is white
    }

private:
    // The first pixel of [x, end) of the colour, or `end`: 64 pixels a step while a whole
    // word of the row lies ahead, a byte a step at its end.
    int Find(int x, int end, bool black) const
    {
        const int rowBytes = m_width / 8;
        while (x < end) {
            const int at = x >> 3;
            if (at + 8 <= rowBytes) {
                const std::uint64_t word = FirstPixelHigh(m_row + at);
                const std::uint64_t pixels = (black ? ~word : word) & (~std::uint64_t{0} >> (x & 7));  // from x on
                if (pixels) return std::min(8 * at + std::countl_zero(pixels), end);
                x = 8 * at + 64;
                continue;
            }
            const std::uint8_t byte = m_row[at];
            const auto pixels = static_cast<std::uint8_t>((black ? ~byte : byte) & (0xFFu >> (x & 7)));  // from x on
            if (pixels) return std::min(8 * at + std::countl_zero(pixels), end);
            x = 8 * at + 8;
        }
        return end;
    }

    const std::uint8_t* m_row;
    int m_width;
    int m_right;
};

}  // namespace

TexturalFeatures ComputeTexturalFeatures(const std::uint8_t* bits, int bytesPerRow, int rows, int left, int top,
                                         int right, int bottom)
{
    const int width = bytesPerRow * 8;
    thread_local CountMatrix<kPairRows> pairs;
    thread_local CountMatrix<kTripleRows> triples;

    std::int64_t w1 = 0;
    for (int y = top; y <= bottom; ++y) {
        const bool inside = y >= 0 && y < rows && bytesPerRow > 0;
        const RowRuns row(inside ? bits + static_cast<std::size_t>(y) * static_cast<std::size_t>(bytesPerRow) : nullptr,
                          width, right);
        // Black at the row's start is skipped; the white after it lengthens the carried run.
        int x = left < right ? row.NextWhite(left) : left;
        if (x < right) {
            const int black = row.NextBlack(x);
            w1 += black - x;
            x = black;
        }
        while (x < right) {
            const int blackEnd = row.NextWhite(x);
            const int whiteEnd = blackEnd < right ? row.NextBlack(blackEnd) : blackEnd;
            const float fw1 = CountedFloat(w1);
            const float b = CountedFloat(blackEnd - x);
            const float w2 = CountedFloat(whiteEnd - blackEnd);
            if (fw1 > 0 && b > 0) {
                const float e = fw1 + b;
                const float p = b / e * 10.0f;
                if (p >= 1 && p <= 9)
                    pairs.Count(static_cast<long long>(p - 1) * kColumns + static_cast<long long>(e - 1));
            }
            if (fw1 > 0 && b > 0 && w2 > 0) {
                const int k = TripleClass(fw1, w2);
                if (k) triples.Count(static_cast<long long>(k - 1) * kColumns + static_cast<long long>(b - 1));
            }
            w1 = whiteEnd - blackEnd;
            x = whiteEnd;
        }
    }

    float n = 0.0f, shortSum = 0.0f, longSum = 0.0f;
    for (int row = 0; row < kPairRows; ++row)
        for (int column = 0; column <= pairs.lastColumn[row]; ++column) {
            const int count = pairs.At(row, column);
            n += static_cast<float>(count);
            shortSum += static_cast<float>(count) / static_cast<float>(column + 1);
            longSum += static_cast<float>(count) * static_cast<float>(column + 1);
        }
    float m = 0.0f, runSum = 0.0f;
    for (int row = 0; row < kTripleRows; ++row)
        for (int column = 10; column <= triples.lastColumn[row]; ++column) {
            const int count = triples.At(row, column);
            if (count > 20) {
                m += static_cast<float>(count);
                runSum += static_cast<float>(count) * static_cast<float>(column + 1);
            }
        }
    pairs.Clear();
    triples.Clear();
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
