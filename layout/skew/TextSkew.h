// The skew of the text lines of a band of rows, measured on all of them at once.
//
// The page is cut into vertical strips eight bytes wide and the black pixels of every strip
// row are counted once (solid ink counted as paper). A shear moves each strip up or down by the rows its middle lies
// from the page's middle at that shear, so the histogram of the sheared rows is a sum of
// strip columns taken at offsets: cheap enough to score every text row of the page, where
// the byte-by-byte walk of one band would afford a few lines only. The shear stays the
// integer of rows over the full row width, and the search over it is the row histogram's
// (coarse, fine, parabolic), then walked to the nearest best shear. The score is the sum of
// the squared differences of lines a stroke's height apart: the edges of text lines, which
// a picture's even tone or a dark border's flat ink do not give.
#pragma once

#include <cstdint>
#include <vector>

// What the rows hold at the shear found.
enum class TextSkewVerdict {
    kText,     // lines of text: the shear is measured
    kNoShear,  // no shear scores above 0 (a blank band)
    kPicture,  // no shear stands out, or the ink is taller than lines: a picture, a tint
    kRule,     // the rows hold a rule, solid ink or fewer than two lines of text
};

struct TextSkewResult {
    TextSkewVerdict verdict = TextSkewVerdict::kNoShear;
    int shear = 0;  // rows over the full row width; 0 unless the verdict is kText
    int lines = 0;  // text lines found at that shear
};

class CTextSkew {
public:
    // `bits` holds `rows` rows of `bytesPerRow` bytes (bit 0 = black); counts the strips.
    CTextSkew(const std::uint8_t* bits, int rows, int bytesPerRow);

    // The skew of the lines whose middle lies on rows first..last (inclusive, clipped to
    // the bitmap); their pixels are read wherever the shear takes them within the band's
    // height above and below it. Line heights are given for a resolution scale of 1 and
    // divided by `scale`.
    TextSkewResult Measure(int firstRow, int lastRow, float scale) const;

private:
    // The strips of the rows one measurement reads, and the lines' counts at a shear.
    class Band;
    // The runs of inked rows among the lines' counts: of a text line's height, and taller.
    struct Runs {
        int lines = 0;
        int tall = 0;
    };
    static Runs CountRuns(const std::vector<std::uint16_t>& counts, int lines, float scale);

    std::vector<std::uint8_t> m_cells;       // strip k, row r at k * m_rows + r
    std::vector<std::uint8_t> m_solidInRow;  // 1 where a row holds solid ink
    std::vector<int> m_stripMiddles;         // twice the middle of each strip, in bytes
    int m_rows = 0;
    int m_bytesPerRow = 0;
};
