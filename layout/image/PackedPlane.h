// A plane's pixels 64 a word, as PixelPlane::PackedWords lays them out (pixel x of a row is
// bit x % 64 of its word x / 64, 1 for black): passes that take a whole row or strip at once
// read a word where the plane has sixty-four bytes.
#pragma once

#include "layout/image/BitCounts.h"
#include "layout/image/PixelPlane.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

// The bits of a packed row's word w that stand for columns [from, to).
inline std::uint64_t ColumnBitsOfWord(int w, int from, int to)
{
    const int low = std::max(from - 64 * w, 0);
    const int high = std::min(to - 64 * w, 64);
    if (low >= high) return 0;
    // 0 <= low < high <= 64: both shifts stay within the word.
    constexpr std::uint64_t kAll = ~std::uint64_t{0};
    return (kAll << low) & (kAll >> (64 - high));
}

// Makes pixels [from, to) of a packed row black, 0 <= from: the words between its first and
// last whole.
inline void SetRowBits(std::uint64_t* row, int from, int to)
{
    if (from >= to) return;
    const int first = from / 64;
    const int last = (to - 1) / 64;
    row[first] |= ColumnBitsOfWord(first, from, to);
    if (first == last) return;
    for (int w = first + 1; w < last; ++w) row[w] = ~std::uint64_t{0};
    row[last] |= ColumnBitsOfWord(last, from, to);
}

struct PackedPlane {
    int rows = 0;
    int cols = 0;
    int words = 0;
    std::vector<std::uint64_t> bits;

    explicit PackedPlane(const PixelPlane& plane)
        : rows(plane.Rows()),
          cols(plane.Cols()),
          words(plane.WordsPerRow()),
          bits(plane.PackedWords())
    {
    }
    // An all-white plane.
    PackedPlane(int rowCount, int colCount)
        : rows(rowCount),
          cols(colCount),
          words((colCount + 63) / 64),
          bits(static_cast<std::size_t>(rowCount) * static_cast<std::size_t>(words), 0)
    {
    }
    std::uint64_t* Row(int y) { return bits.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(words); }
    const std::uint64_t* Row(int y) const
    {
        return bits.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(words);
    }

    // Black pixels of row y in [from, to).
    int CountBlack(int y, int from, int to) const
    {
        const std::uint64_t* row = Row(y);
        int count = 0;
        for (int w = from / 64; to > from && w <= (to - 1) / 64; ++w)
            count += CountOnes(row[w] & ColumnBitsOfWord(w, from, to));
        return count;
    }
    // The first black pixel of row y in [from, to), or `to`.
    int FirstBlack(int y, int from, int to) const
    {
        const std::uint64_t* row = Row(y);
        for (int w = from / 64; to > from && w <= (to - 1) / 64; ++w)
            if (const std::uint64_t black = row[w] & ColumnBitsOfWord(w, from, to))
                return 64 * w + std::countr_zero(black);
        return to;
    }
    // Makes pixels [from, to) of row y black.
    void SetBlack(int y, int from, int to) { SetRowBits(Row(y), from, to); }
    // The last black pixel of row y in [from, to), or -1.
    int LastBlack(int y, int from, int to) const
    {
        const std::uint64_t* row = Row(y);
        for (int w = (to - 1) / 64; to > from && w >= from / 64; --w)
            if (const std::uint64_t black = row[w] & ColumnBitsOfWord(w, from, to))
                return 64 * w + 63 - std::countl_zero(black);
        return -1;
    }
};
