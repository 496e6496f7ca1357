#include "layout/TextSkew.h"

#include "layout/BitCounts.h"
#include "layout/Histogram.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

constexpr int kStripBytes = 8;
constexpr int kMaxBytesPerRow = 65535 / 8 / kStripBytes * kStripBytes;
// A strip row with at least this many black pixels of 64 is solid ink, not text: a
// scanner's dark border, a book's edge, a black picture. It counts as paper, so that the
// long straight edges such ink makes do not pass for lines.
constexpr int kSolidInkPixels = 40;

// Rows for a resolution scale of 1: the lag of the score (about a stroke's height), and
// the heights a text line may have at the shear found (the upper one the row histogram's
// image band).
constexpr double kLagRows = 4;
constexpr double kMinLineRows = 6;
constexpr double kMaxLineRows = 125;
// How far around the search's answer the middle of its peak is sought, in shear steps: a
// shear error of one step blurs the lines by one row, whatever the page's width.
constexpr int kPeakReach = 40;
// How far the best score must stand above the usual score of the coarse search for the
// rows to hold lines: a picture's rows score alike at every shear.
constexpr double kMinPeakContrast = 1.3;

// At least one row.
int RowsAtScale(double rows, float scale)
{
    return std::max(1, ScaledRows(rows, scale));
}

}  // namespace

CTextSkew::CTextSkew(const std::uint8_t* bits, int rows, int bytesPerRow)
    : m_rows(std::max(rows, 0)),
      m_bytesPerRow(std::max(bytesPerRow, 0))
{
    // A line's black pixels are counted in 16 bits: the first kMaxBytesPerRow bytes of a
    // row are measured, all of any page the header can describe.
    const int measured = std::min(m_bytesPerRow, kMaxBytesPerRow);
    const int strips = (measured + kStripBytes - 1) / kStripBytes;
    m_cells.assign(static_cast<std::size_t>(strips) * static_cast<std::size_t>(m_rows), 0);
    m_solidInRow.assign(static_cast<std::size_t>(m_rows), 0);
    for (int k = 0; k < strips; ++k) {
        const int begin = k * kStripBytes;
        m_stripMiddles.push_back(begin + std::min(begin + kStripBytes, measured));
    }
    for (int r = 0; r < m_rows; ++r) {
        const std::uint8_t* row = bits + static_cast<std::size_t>(r) * static_cast<std::size_t>(m_bytesPerRow);
        for (int k = 0; k < strips; ++k) {
            const int begin = k * kStripBytes;
            const int bytes = std::min(kStripBytes, measured - begin);
            int black = 0;
            if (bytes == kStripBytes) {
                std::uint64_t white = 0;
                std::memcpy(&white, row + begin, kStripBytes);
                black = 64 - CountOnes(white);
            } else {
                black = static_cast<int>(CountBlackPixels(row + begin, static_cast<std::size_t>(bytes)));
            }
            const bool solid = black * 64 >= kSolidInkPixels * 8 * bytes;
            m_cells[static_cast<std::size_t>(k) * m_rows + r] = static_cast<std::uint8_t>(solid ? 0 : black);
            m_solidInRow[static_cast<std::size_t>(r)] |= solid;
        }
    }
}

// Aligned, its inner loop runs alike wherever the linker places it: at some placements it
// ran a third slower, the skew search with it.
__attribute__((aligned(64))) void CTextSkew::ShearedCounts(int shear, int firstRow, int lastRow,
                                                         std::vector<std::uint16_t>& counts) const
{
    const int lines = lastRow - firstRow + 1;
    counts.assign(static_cast<std::size_t>(std::max(lines, 0)), 0);
    if (lines <= 0 || m_bytesPerRow == 0) return;
    const double perByte = static_cast<double>(shear) / m_bytesPerRow;
    for (std::size_t k = 0; k < m_stripMiddles.size(); ++k) {
        // Rows the strip's middle lies below the page's middle at this shear (the middles
        // are kept doubled).
        const int offset = static_cast<int>(std::lround((m_stripMiddles[k] - m_bytesPerRow) * 0.5 * perByte));
        // Line i reads strip row firstRow + i + offset, within the band's own height above
        // and below it: a narrow band's lines may leave it, but what lies far off is other
        // lines.
        const int from = std::max(0, std::max(firstRow - lines, 0) - (firstRow + offset));
        const int to = std::min(lines, std::min(lastRow + 1 + lines, m_rows) - (firstRow + offset));
        if (from >= to) continue;
        const std::uint8_t* cells = m_cells.data() + k * static_cast<std::size_t>(m_rows) + (firstRow + offset + from);
        std::uint16_t* out = counts.data() + from;
        for (int i = 0; i < to - from; ++i) out[i] = static_cast<std::uint16_t>(out[i] + cells[i]);
    }
}

std::int64_t CTextSkew::Score(int shear, int firstRow, int lastRow, int lag) const
{
    firstRow = std::max(firstRow, 0);
    lastRow = std::min(lastRow, m_rows - 1);
    if (firstRow > lastRow) return 0;
    ShearedCounts(shear, firstRow, lastRow, m_counts);
    std::int64_t score = 0;
    const std::size_t k = static_cast<std::size_t>(std::max(lag, 1));
    for (std::size_t i = k; i < m_counts.size(); ++i) {
        const std::int64_t step = std::int64_t{m_counts[i]} - m_counts[i - k];
        score += step * step;
    }
    return score;
}

CTextSkew::Runs CTextSkew::CountRuns(int shear, int firstRow, int lastRow, float scale) const
{
    std::vector<std::uint16_t> counts;
    ShearedCounts(shear, firstRow, lastRow, counts);
    Runs runs;
    if (counts.empty()) return runs;
    // A line is a run of rows a quarter of the way from the paper between lines (the tenth
    // of the rows with least ink) to the lines' ink (the tenth with most).
    std::vector<std::uint16_t> sorted = counts;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 10, sorted.end());
    const int low = sorted[sorted.size() / 10];
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() * 9 / 10, sorted.end());
    const int high = sorted[sorted.size() * 9 / 10];
    const int threshold = low + (high - low) / 4;
    const int minLine = RowsAtScale(kMinLineRows, scale);
    const int maxLine = RowsAtScale(kMaxLineRows, scale);
    int run = 0;
    for (std::size_t i = 0; i <= counts.size(); ++i) {
        if (i < counts.size() && counts[i] > threshold) {
            ++run;
            continue;
        }
        if (run >= maxLine)
            ++runs.tall;
        else if (run >= minLine)
            ++runs.lines;
        run = 0;
    }
    return runs;
}

TextSkewResult CTextSkew::Measure(int firstRow, int lastRow, float scale) const
{
    firstRow = std::max(firstRow, 0);
    lastRow = std::min(lastRow, m_rows - 1);
    TextSkewResult result;
    if (firstRow > lastRow || m_bytesPerRow == 0) return result;

    const int w = m_bytesPerRow;
    const int lag = RowsAtScale(kLagRows, scale);
    std::map<int, std::int64_t> scores;
    auto score = [&](int shear) {
        const auto found = scores.find(shear);
        if (found != scores.end()) return found->second;
        return scores.emplace(shear, Score(shear, firstRow, lastRow, lag)).first->second;
    };
    int shear = SearchShearPeak(w, score);
    if (score(shear) <= 0) {
        // Nothing but paper and solid ink: a rule, or a band of black.
        const auto solid = m_solidInRow.begin();
        if (std::any_of(solid + firstRow, solid + lastRow + 1, [](std::uint8_t s) { return s != 0; }))
            result.verdict = TextSkewVerdict::kRule;
        return result;
    }
    // The search ends on the peak's highest point it met. A peak flattened by lines not
    // quite straight, or topped by a spike (the straight edges of a scan turned within its
    // frame, rows repeated by enlarging a scan), is taken at its middle: the run of shears
    // around it, every other one within reach, scoring above half way from the lowest to
    // the highest score, weighted by how far each stands above half way.
    std::vector<int> around;
    for (int s = shear - kPeakReach; s <= shear + kPeakReach; s += 2)
        if (std::abs(s) <= w) around.push_back(s);
    std::size_t top = 0;
    std::int64_t lowest = score(shear);
    for (std::size_t i = 0; i < around.size(); ++i) {
        if (score(around[i]) > score(around[top])) top = i;
        lowest = std::min(lowest, score(around[i]));
    }
    const std::int64_t highest = std::max(score(around[top]), score(shear));
    const std::int64_t half = lowest + (score(around[top]) - lowest) / 2;
    std::size_t left = top, right = top;
    while (left > 0 && score(around[left - 1]) >= half) --left;
    while (right + 1 < around.size() && score(around[right + 1]) >= half) ++right;
    double weighted = 0, weights = 0;
    for (std::size_t i = left; i <= right; ++i) {
        const double above = static_cast<double>(score(around[i]) - half);
        weighted += above * around[i];
        weights += above;
    }
    if (weights > 0) shear = static_cast<int>(std::lround(weighted / weights));

    std::vector<std::int64_t> coarse;
    for (int s = -w; s <= w; s += kShearCoarseStep) coarse.push_back(score(s));
    std::nth_element(coarse.begin(), coarse.begin() + coarse.size() / 2, coarse.end());
    const std::int64_t usual = coarse[coarse.size() / 2];
    if (static_cast<double>(highest) < kMinPeakContrast * static_cast<double>(usual)) {
        result.verdict = TextSkewVerdict::kPicture;
        return result;
    }
    const Runs runs = CountRuns(shear, firstRow, lastRow, scale);
    result.lines = runs.lines;
    if (runs.lines < 2) {
        // Ink taller than a line is a picture; else a rule or a line alone.
        result.verdict = runs.tall > 0 ? TextSkewVerdict::kPicture : TextSkewVerdict::kRule;
        return result;
    }
    result.verdict = TextSkewVerdict::kText;
    result.shear = shear;
    return result;
}
