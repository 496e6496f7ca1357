// The page image at a quarter of its width and length (one pixel per layout unit), which the
// segmentation (Segmentation.h) cuts into basic blocks.
//
// Reduced pixel (x, y) is page pixel (4x + 3, 4y) as it is; rows and pixel sense are those
// of the page bitmap (top first, MSB first, bit 0 = black), rows following each other
// without padding.
#pragma once

#include "layout/image/PixelPlane.h"
#include "platform/Rect.h"

#include <cstdint>
#include <vector>

// The page is reduced by this factor both ways.
inline constexpr int kReductionFactor = 4;

class CReducedBitmap {
public:
    // Reduces `sourceRows` rows of `sourceBytesPerRow` bytes each. The only factor is 4.
    // Either completes or throws (std::bad_alloc when memory is short, std::invalid_argument
    // for another factor): no object ever exists without its pixels.
    CReducedBitmap(const std::uint8_t* sourceBits, int sourceRows, int sourceWidth, int sourceUsedBytesPerRow,
                   int sourceBytesPerRow, int factor = 4);
    virtual ~CReducedBitmap() = default;
    CReducedBitmap(const CReducedBitmap&) = delete;
    CReducedBitmap& operator=(const CReducedBitmap&) = delete;

    const std::uint8_t* GetBits() const { return m_bits.data(); }
    int GetRows() const { return m_rows; }
    int GetCols() const { return m_cols; }
    int GetUsedBytesPerRow() const { return m_usedBytesPerRow; }
    int GetBytesPerRow() const { return m_bytesPerRow; }
    int GetSize() const { return static_cast<int>(m_bits.size()); }
    int GetFactor() const { return m_factor; }

    PixelPlane ToPlane() const;
    // The page at the same scale, each pixel black when any of page pixels 4x to 4x + 3 of
    // row 4y is: a rule thinner than four pixels shows in it down its whole length, where
    // the bitmap's one pixel in four may miss it. Paper wherever the bitmap's ink was made
    // paper.
    PixelPlane AnyInkPlane() const;
    // The page at the same scale, each pixel black when any of the sixteen page pixels of its
    // cell (columns 4x to 4x + 3 of rows 4y to 4y + 3) is: a rule across the page thinner
    // than four rows shows in it along its whole length, where the bitmap's one row in four
    // keeps it only in pieces, or not at all. Paper wherever the bitmap's ink was made paper.
    PixelPlane AnyInkCellPlane() const;
    // Takes the pixels of `plane`, which has the bitmap's rows and cols (else
    // std::invalid_argument): how the page analysis makes the page's borders paper.
    // Pixels it makes paper become paper in the any-ink planes too.
    void SetPixels(const PixelPlane& plane);

private:
    std::vector<std::uint8_t> m_bits;
    std::vector<std::uint8_t> m_anyInkBits;
    std::vector<std::uint8_t> m_anyInkCellBits;
    int m_factor = 4;
    int m_rows = 0;
    int m_cols = 0;
    int m_usedBytesPerRow = 0;
    int m_bytesPerRow = 0;
};
