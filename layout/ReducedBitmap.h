// The page image at a quarter of its width and length (one pixel per layout unit) and its
// segmentation into basic blocks by run-length smoothing.
//
// Reduced pixel (x, y) is page pixel (4x + 3, 4y) as it is; rows and pixel sense are those
// of the page bitmap (top first, MSB first, bit 0 = black), rows following each other
// without padding.
#pragma once

#include "layout/PixelPlane.h"
#include "platform/Problem.h"
#include "platform/Rect.h"

#include <cstdint>
#include <vector>

class CLevelLay;

// The smoothing thresholds proposed for a page from the reduced bitmap's columns, the
// page's spread factor and the mean text-line height measured on the reduced bitmap:
// Ch = cols / 15; Cv = 20 - (1 - sf) x c, rounded, at least 1; Ca = the smaller of
// 20 - c (sf + 1) / 10 and c x sf, rounded, at least 4.
struct SmoothingThresholds {
    int ch = 2;
    int cv = 1;
    int ca = 1;
    friend bool operator==(const SmoothingThresholds&, const SmoothingThresholds&) = default;
};
SmoothingThresholds EstimateSmoothingThresholds(int cols, double spreadFactor, int bandHeight);

// Whether a measured mean text-line height (reduced rows) and spread factor are what text
// lines look like on a page of `resolution` dpi: lines of 5 to 40 points, gaps between
// lines of at most four line heights. A page with no band, or whose bands are pictures,
// fails. A resolution of 0 or below counts as 300 dpi.
bool PlausibleTextLines(double spreadFactor, int bandHeight, int resolution);

// The thresholds proposed for a page: EstimateSmoothingThresholds when the measurements
// are plausible for text lines at `resolution` dpi, else the same rule on the lines of
// 10-point text at that resolution (spread factor 0.5), so a page whose measurement failed
// still gets thresholds of its scale.
SmoothingThresholds ProposeSmoothingThresholds(int cols, double spreadFactor, int bandHeight, int resolution);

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

    // Fills the empty `level` with the basic blocks found with thresholds Ch (horizontal),
    // Cv (vertical) and Ca (short horizontal gaps). Succeeds when a block was kept; fails
    // with "No block segmentation detected" or "Out of memory.". The bitmap is not changed.
    Status SegmentBlocks(CLevelLay& level, int ch, int cv, int ca) const;

    // The steps of the segmentation, on planes of the reduced bitmap.
    // Joins black pixels of a column at most Cv rows apart; the top edge and the row below
    // the last count as black.
    static void SmoothVertically(PixelPlane& work, int cv);
    // Opens or closes the white runs of `reduced` in `work` by their length against Ch, Ca.
    static void SmoothHorizontally(const PixelPlane& reduced, PixelPlane& work, int ch, int ca);
    // Consumes from `work` every run below row - 1 connected to span [begin, end) of the
    // row above, downwards only, widening `rect` (right and bottom exclusive).
    static void GrowBlock(PixelPlane& work, Rect& rect, int row, int begin, int end);
    // Black pixels and black-to-white transitions of `reduced` inside `rect`.
    static void CountPixels(const PixelPlane& reduced, const Rect& rect, int& blackPixels, int& transitions);

    // A block found by the extraction, before the merge of overlapping blocks.
    struct Candidate {
        Rect rect;
        int blackPixels = 0;
        int transitions = 0;
    };
    // Smooths a copy of the bitmap and cuts it into candidate blocks, in scan order.
    std::vector<Candidate> ExtractCandidates(int ch, int cv, int ca) const;
    // The same on `reduced`, a plane of the bitmap's size standing in for its pixels.
    std::vector<Candidate> ExtractCandidates(const PixelPlane& reduced, int ch, int cv, int ca) const;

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
    // Whether a candidate passes the block filter and is no strip along the page's edge.
    bool Admitted(const Candidate& candidate) const;
    // Consumes `work` (the smoothed page) into candidate blocks, in scan order, counted on
    // `reduced`.
    std::vector<Candidate> TakeCandidates(PixelPlane& work, const PixelPlane& reduced) const;
    // The same, with the blocks parted at the gutters that the smoothing closed
    // (FindGutterChannels).
    std::vector<Candidate> PartAtGutters(PixelPlane& work, const PixelPlane& reduced, const PixelPlane& anyInk,
                                         int ch) const;
    // Gives each speck too small to pass the filter that lies over or under an admitted
    // candidate, across it and at most one row away, to that candidate (counted again on
    // `reduced`): a stroke of its glyph that the reduction parted from the rest.
    void AttachPartedStrokes(std::vector<Candidate>& candidates, const PixelPlane& reduced) const;

    std::vector<std::uint8_t> m_bits;
    std::vector<std::uint8_t> m_anyInkBits;
    std::vector<std::uint8_t> m_anyInkCellBits;
    int m_factor = 4;
    int m_rows = 0;
    int m_cols = 0;
    int m_usedBytesPerRow = 0;
    int m_bytesPerRow = 0;
};
