// The row histogram of a one-bit bitmap (rows top first, MSB first, bit 0 = black) and the
// measurements resting on it: the skew region, the page skew, and the
// spread factor (mean distance between text lines over mean text-line height).
//
// Row distances are given for a resolution scale s of 1 and divided by s. A scale of 0 or
// below (the integer quotient of an image whose vertical resolution exceeds its horizontal
// one) is taken as 1, so no distance is ever divided by zero.
#pragma once

#include "layout/skew/ShearSearch.h"
#include "layout/skew/TextSkew.h"
#include "platform/Problem.h"

#include <cstdint>
#include <functional>
#include <vector>

// Type of a skew region; the document shows them as "Text", "Horizontal Line", "Image",
// "Unrecognized".
enum SkewRegionType : int {
    kSkewRegionNone = 0,
    kSkewRegionText = 1,
    kSkewRegionHorizontalLine = 2,
    kSkewRegionImage = 3,
};

// The band of rows on which the skew is measured; rows inclusive.
struct SkewRegion {
    int firstRow = 0;
    int lastRow = 0;
    int mean = 0;  // mean black count per row of the region (or the window score of an image)
    int type = kSkewRegionNone;

    friend bool operator==(const SkewRegion&, const SkewRegion&) = default;
};

class CHistogram {
public:
    // Counts the black pixels of every row; padding bits count as pixels.
    // `bits` must hold rows * bytesPerRow bytes.
    CHistogram(const std::uint8_t* bits, int rows, int bytesPerRow);
    // A histogram of rows already counted, one count a row, of a bitmap of `bytesPerRow`.
    CHistogram(std::vector<std::uint32_t> counts, int bytesPerRow);
    virtual ~CHistogram() = default;

    int GetRows() const { return static_cast<int>(m_counts.size()); }
    int GetBytesPerRow() const { return m_bytesPerRow; }
    // Sum of all counts divided by the rows (0 for no rows).
    int GetMean() const { return m_mean; }
    const std::vector<std::uint32_t>& GetCounts() const { return m_counts; }

    // Fills `region`; with no band zeroes the region and fails with "No histogram peak
    // detected".
    Status FindSkewRegion(SkewRegion& region, float scale) const;

    // The skew of the page's text, measured by `text` (made on the bitmap this histogram
    // counted) on every row between the margins of the skew region. Succeeds with those
    // rows as the region (type text) when text lines were found; otherwise `skew` says what
    // the rows hold and the region and the status are FindSkewRegion's.
    Status FindPageSkew(const CTextSkew& text, float scale, SkewRegion& region, TextSkewResult& skew) const;

    // The shear of rows first..last of `bits` (the bitmap this histogram counted) whose
    // sheared row histogram is sharpest, as SearchShearPeak finds it over -W..W (W the bytes
    // per row); 0 when no shear scores above 0. A picture's unsheared rows outweigh the
    // sheared lines of text beside them, so the skew of text is CTextSkew's to measure.
    int EstimateSkew(const std::uint8_t* bits, int firstRow, int lastRow) const;
    // The sharpness of rows first..last at `shear` (rows outside the bitmap clipped), capped
    // to 32 bits: for shears -1, 0 and 1 the sum of the rows' squared counts; otherwise the
    // sum of the squared counts of the lines sheared across the row width, each line holding
    // more than mean / 4 black pixels of the band.
    std::int32_t ShearScore(const std::uint8_t* bits, int shear, int firstRow, int lastRow) const;

    // Mean gap between text lines divided by the mean line height, truncated to 6 decimals;
    // sets `bandHeight` to the mean line height. 0 (and height 0) when there is no band.
    double GetSpreadFactor(int& bandHeight, float scale) const;

private:
    struct Band {
        int first;  // rows inclusive
        int last;
        int height;
        int average;
    };
    // Accepted bands of rows margin .. rows - margin - 1, top first.
    std::vector<Band> FindBands(int margin, int thin) const;
    // A tall image band narrowed to its densest window of W + 1 rows.
    SkewRegion NarrowImage(SkewRegion region, int large) const;
    // ShearScore in 64 bits: the squared counts of a large band overflow 32.
    std::int64_t Sharpness(const std::uint8_t* bits, int shear, int firstRow, int lastRow) const;

    std::vector<std::uint32_t> m_counts;
    int m_bytesPerRow = 0;
    int m_mean = 0;
};

// A shear of `shear` rows over `widthPixels` as an angle in degrees (0 for no width).
double ShearToDegrees(int shear, int widthPixels);
// Degrees as radians with the constant the page rotation expects (degrees x 1.5708 / 90).
double DegreesToRadians(double degrees);
// The value truncated toward zero to 3 decimals, as the rotation dialog is filled.
double TruncateTo3Decimals(double value);
