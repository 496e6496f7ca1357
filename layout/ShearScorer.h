// The sharpness score of one band of rows at many shears, as CHistogram::ShearScore gives
// it, without walking the band byte by byte for every shear.
//
// A sheared line of the band crosses the rows in runs of whole bytes whose positions
// depend only on the shear, never on the row the line starts at. With the black pixels of
// every row summed over its leading bytes, the count of a run is one subtraction, and the
// counts of all lines grow together run by run, along contiguous memory.
#pragma once

#include <cstdint>
#include <vector>

class CShearScorer {
public:
    // Rows firstRow..lastRow (clipped to the bitmap) of `rows` rows of `bytesPerRow` bytes
    // (bit 0 = black); a sheared line counts when it holds more than `threshold` pixels.
    CShearScorer(const std::uint8_t* bits, int rows, int bytesPerRow, int firstRow, int lastRow,
                 std::int64_t threshold);

    // The score of `shear` (any value); equal to CHistogram::ShearScore of the same band
    // for every shear but -1, 0 and 1, which that scores from the row counts alone.
    std::int64_t Score(int shear) const;

private:
    // Black pixels of band row r in its bytes [0, j) at prefix[j * m_bandRows + r], and the
    // lines' counts, reused between shears. A row of at most kNarrowBytes bytes holds no
    // more black pixels than 16 bits count: half the memory to walk.
    template <typename Count> struct Tables {
        std::vector<Count> prefix;
        mutable std::vector<Count> counts;
    };
    static constexpr int kNarrowBytes = 65535 / 8;
    template <typename Count> void Build(Tables<Count>& tables, const std::uint8_t* band);
    template <typename Count> std::int64_t ScoreWith(const Tables<Count>& tables, int shear) const;

    Tables<std::uint16_t> m_narrow;
    Tables<std::uint32_t> m_wide;
    int m_bytesPerRow = 0;
    int m_firstRow = 0;
    int m_bandRows = 0;  // 0: no row of the band lies in the bitmap
    std::int64_t m_threshold = 0;
};
