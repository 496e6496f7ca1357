#include "layout/skew/TextSkew.h"

#include "layout/image/BitCounts.h"
#include "layout/skew/ShearSearch.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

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

// The cells of one row's strips from strip `from` on, strip k's at cells[k * step]: their
// black pixels, 0 where they are solid ink; true when any of them is. The row ends in
// `partialBytes` bytes after its `whole` whole strips.
bool StripCellsOfRow(const std::uint8_t* row, int from, int whole, int partialBytes, std::uint8_t* cells,
                     std::size_t step)
{
    bool solid = false;
    for (int k = from; k < whole; ++k) {
        std::uint64_t white = 0;
        std::memcpy(&white, row + k * kStripBytes, kStripBytes);
        const int black = 64 - CountOnes(white);
        const bool solidHere = black >= kSolidInkPixels;
        cells[static_cast<std::size_t>(k) * step] = static_cast<std::uint8_t>(solidHere ? 0 : black);
        solid = solid || solidHere;
    }
    if (partialBytes > 0) {
        const int black =
            static_cast<int>(CountBlackPixels(row + whole * kStripBytes, static_cast<std::size_t>(partialBytes)));
        const bool solidHere = black * 64 >= kSolidInkPixels * 8 * partialBytes;
        cells[static_cast<std::size_t>(whole) * step] = static_cast<std::uint8_t>(solidHere ? 0 : black);
        solid = solid || solidHere;
    }
    return solid;
}

#if defined(__x86_64__) && defined(__GNUC__)
// The cells of eight rows' `whole` whole strips (at least four), four strips a step (the
// last four strips ending the last step): each strip's eight bytes' 1 bits summed, and the
// eight rows' cells of a strip gathered into one word, which is its column's next eight
// bytes (strip k's at cells[k * step]).
// Bit i of the result is set when row i holds solid ink in these strips.
__attribute__((target("avx2"))) unsigned EightRowsOfCellsWide(const std::uint8_t* bits, std::size_t bytesPerRow,
                                                              int whole, std::uint8_t* cells, std::size_t step)
{
    const __m256i pixels = _mm256_set1_epi64x(64);
    const __m256i mostText = _mm256_set1_epi64x(kSolidInkPixels - 1);
    const __m256i lowByte = _mm256_set1_epi64x(0xFF);
    __m256i solidRows = _mm256_setzero_si256();
    for (int next = 0; next < whole; next += 4) {
        const int first = std::min(next, whole - 4);
        __m256i eight = _mm256_setzero_si256();
#pragma GCC unroll 8
        for (int i = 0; i < 8; ++i) {
            const std::uint8_t* at = bits + static_cast<std::size_t>(i) * bytesPerRow + first * kStripBytes;
            const __m256i ones = OnesOfBytes(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)));
            const __m256i black = _mm256_sub_epi64(pixels, _mm256_sad_epu8(ones, _mm256_setzero_si256()));
            const __m256i solid = _mm256_cmpgt_epi64(black, mostText);
            eight = _mm256_or_si256(eight, _mm256_slli_epi64(_mm256_andnot_si256(solid, black), 8 * i));
            solidRows = _mm256_or_si256(solidRows, _mm256_slli_epi64(_mm256_and_si256(solid, lowByte), 8 * i));
        }
        alignas(32) std::uint64_t columns[4];
        _mm256_store_si256(reinterpret_cast<__m256i*>(columns), eight);
        for (int j = 0; j < 4; ++j)
            std::memcpy(cells + static_cast<std::size_t>(first + j) * step, &columns[j], sizeof columns[j]);
    }
    alignas(32) std::uint64_t lanes[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), solidRows);
    const std::uint64_t any = lanes[0] | lanes[1] | lanes[2] | lanes[3];
    unsigned rows = 0;
    for (int i = 0; i < 8; ++i)
        if ((any >> (8 * i)) & 0xFF) rows |= 1u << i;
    return rows;
}
#endif

// Lines are summed in blocks of this many, 16-bit counts in eight 256-bit words.
constexpr int kBlockRows = 128;
// No strip row counts more than kSolidInkPixels - 1 pixels: this many strips add up in 8 bits.
constexpr int kStripsPerByteSum = 255 / (kSolidInkPixels - 1);

// counts[i] = the sum over strips k of starts[k][i], for i below blocks x kBlockRows.
void SumStrips(const std::vector<const std::uint8_t*>& starts, int blocks, std::uint16_t* counts)
{
    const std::size_t strips = starts.size();
    for (int b = 0; b < blocks; ++b) {
        const std::size_t at = static_cast<std::size_t>(b) * kBlockRows;
        std::uint16_t sums[kBlockRows] = {};
        for (std::size_t k = 0; k < strips; ++k) {
            const std::uint8_t* cells = starts[k] + at;
            for (int i = 0; i < kBlockRows; ++i) sums[i] = static_cast<std::uint16_t>(sums[i] + cells[i]);
        }
        std::memcpy(counts + at, sums, sizeof sums);
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same, kStripsPerByteSum strips summed in bytes before they widen to 16 bits.
__attribute__((target("avx2"))) void SumStripsWide(const std::vector<const std::uint8_t*>& starts, int blocks,
                                                   std::uint16_t* counts)
{
    const std::size_t strips = starts.size();
    for (int b = 0; b < blocks; ++b) {
        const std::size_t at = static_cast<std::size_t>(b) * kBlockRows;
        constexpr int kWords = kBlockRows / 32;
        __m256i sums[2 * kWords];
        for (__m256i& sum : sums) sum = _mm256_setzero_si256();
        for (std::size_t k = 0; k < strips; k += kStripsPerByteSum) {
            __m256i bytes[kWords];
            for (__m256i& word : bytes) word = _mm256_setzero_si256();
            const std::size_t end = std::min(strips, k + kStripsPerByteSum);
            for (std::size_t j = k; j < end; ++j) {
                const std::uint8_t* cells = starts[j] + at;
#pragma GCC unroll 4
                for (int q = 0; q < kWords; ++q)
                    bytes[q] =
                        _mm256_add_epi8(bytes[q], _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells + 32 * q)));
            }
#pragma GCC unroll 4
            for (int q = 0; q < kWords; ++q) {
                sums[2 * q] = _mm256_add_epi16(sums[2 * q], _mm256_cvtepu8_epi16(_mm256_castsi256_si128(bytes[q])));
                sums[2 * q + 1] =
                    _mm256_add_epi16(sums[2 * q + 1], _mm256_cvtepu8_epi16(_mm256_extracti128_si256(bytes[q], 1)));
            }
        }
#pragma GCC unroll 8
        for (int q = 0; q < 2 * kWords; ++q)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(counts + at + 16 * q), sums[q]);
    }
}
#endif

// The sum over i from lag to n - 1 of (counts[i] - counts[i - lag]) squared.
std::int64_t SquaredSteps(const std::uint16_t* counts, std::size_t n, std::size_t lag)
{
    std::int64_t score = 0;
    for (std::size_t i = lag; i < n; ++i) {
        const std::int64_t step = std::int64_t{counts[i]} - counts[i - lag];
        score += step * step;
    }
    return score;
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same, eight steps at a time: a step's square fits 32 bits unsigned, sums add in 64.
__attribute__((target("avx2"))) std::int64_t SquaredStepsWide(const std::uint16_t* counts, std::size_t n,
                                                              std::size_t lag)
{
    __m256i sums = _mm256_setzero_si256();
    std::size_t i = lag;
    for (; i + 8 <= n; i += 8) {
        const __m256i now = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(counts + i)));
        const __m256i before =
            _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(counts + i - lag)));
        const __m256i step = _mm256_sub_epi32(now, before);
        const __m256i square = _mm256_mullo_epi32(step, step);
        sums = _mm256_add_epi64(sums, _mm256_cvtepu32_epi64(_mm256_castsi256_si128(square)));
        sums = _mm256_add_epi64(sums, _mm256_cvtepu32_epi64(_mm256_extracti128_si256(square, 1)));
    }
    alignas(32) std::uint64_t lanes[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), sums);
    const std::uint64_t wide = lanes[0] + lanes[1] + lanes[2] + lanes[3];
    std::int64_t score = static_cast<std::int64_t>(wide);
    for (; i < n; ++i) {
        const std::int64_t step = std::int64_t{counts[i]} - counts[i - lag];
        score += step * step;
    }
    return score;
}
#endif

}  // namespace

CTextSkew::CTextSkew(const std::uint8_t* bits, int rows, int bytesPerRow)
    : m_rows(std::max(rows, 0)),
      m_bytesPerRow(std::max(bytesPerRow, 0))
{
    // A line's black pixels are counted in 16 bits: the first kMaxBytesPerRow bytes of a
    // row are measured, all of any page the header can describe.
    const int measured = std::min(m_bytesPerRow, kMaxBytesPerRow);
    const int strips = (measured + kStripBytes - 1) / kStripBytes;
    const int whole = measured / kStripBytes;
    m_cells.assign(static_cast<std::size_t>(strips) * static_cast<std::size_t>(m_rows), 0);
    m_solidInRow.assign(static_cast<std::size_t>(m_rows), 0);
    for (int k = 0; k < strips; ++k) {
        const int begin = k * kStripBytes;
        m_stripMiddles.push_back(begin + std::min(begin + kStripBytes, measured));
    }
    const int partialBytes = measured - whole * kStripBytes;
    const std::size_t stride = static_cast<std::size_t>(m_bytesPerRow);
    const auto rowAt = [&](int r) { return bits + static_cast<std::size_t>(r) * stride; };
    int top = 0;
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide && whole >= 4) {
        // Eight rows at a time, so that each strip's column takes eight bytes at once.
        for (; top + 8 <= m_rows; top += 8) {
            const unsigned solid = EightRowsOfCellsWide(rowAt(top), stride, whole, m_cells.data() + top, m_rows);
            for (int i = 0; i < 8; ++i) {
                const bool rest = partialBytes > 0 && StripCellsOfRow(rowAt(top + i), whole, whole, partialBytes,
                                                                      m_cells.data() + top + i, m_rows);
                m_solidInRow[static_cast<std::size_t>(top + i)] = rest || ((solid >> i) & 1u);
            }
        }
    }
#endif
    for (; top < m_rows; ++top)
        m_solidInRow[static_cast<std::size_t>(top)] =
            StripCellsOfRow(rowAt(top), 0, whole, partialBytes, m_cells.data() + top, m_rows);
}

class CTextSkew::Band {
public:
    // Line i of the band lies on row firstRow + i; it reads strip rows within the band's
    // own height above and below it: a narrow band's lines may leave it, but what lies far
    // off is other lines.
    Band(const CTextSkew& skew, int firstRow, int lastRow)
        : m_skew(skew),
          m_firstRow(firstRow),
          m_lines(lastRow - firstRow + 1),
          m_readFrom(std::max(firstRow - m_lines, 0)),
          m_readTo(std::min(lastRow + 1 + m_lines, skew.m_rows)),
          m_starts(skew.m_stripMiddles.size()),
          m_counts(static_cast<std::size_t>((m_lines + kBlockRows - 1) / kBlockRows * kBlockRows))
    {
    }

    int Lines() const { return m_lines; }

    // The black pixels of each line at `shear` (the first Lines() of them).
    const std::vector<std::uint16_t>& Counts(int shear)
    {
        const int w = m_skew.m_bytesPerRow;
        const double perByte = static_cast<double>(shear) / w;
        int reach = 0;
        std::vector<int>& offsets = m_offsets;
        offsets.resize(m_starts.size());
        for (std::size_t k = 0; k < m_starts.size(); ++k) {
            // Rows the strip's middle lies below the page's middle at this shear (the
            // middles are kept doubled).
            offsets[k] = static_cast<int>(std::lround((m_skew.m_stripMiddles[k] - w) * 0.5 * perByte));
            reach = std::max(reach, std::abs(offsets[k]));
        }
        if (reach > m_pad) Pad(reach);
        for (std::size_t k = 0; k < m_starts.size(); ++k)
            m_starts[k] = m_columns.data() + k * m_stride + (m_pad + m_firstRow - m_readFrom + offsets[k]);
        const int blocks = static_cast<int>(m_counts.size()) / kBlockRows;
#if defined(__x86_64__) && defined(__GNUC__)
        static const bool wide = __builtin_cpu_supports("avx2");
        if (wide) {
            SumStripsWide(m_starts, blocks, m_counts.data());
            return m_counts;
        }
#endif
        SumStrips(m_starts, blocks, m_counts.data());
        return m_counts;
    }

    // The sum of the squared differences of the black pixels of lines `lag` apart.
    std::int64_t Score(int shear, int lag)
    {
        const std::uint16_t* counts = Counts(shear).data();
        const std::size_t n = static_cast<std::size_t>(m_lines);
        const std::size_t k = static_cast<std::size_t>(std::max(lag, 1));
#if defined(__x86_64__) && defined(__GNUC__)
        static const bool wide = __builtin_cpu_supports("avx2");
        if (wide) return SquaredStepsWide(counts, n, k);
#endif
        return SquaredSteps(counts, n, k);
    }

private:
    // Copies the strip rows the lines may read into columns with `reach` rows of paper
    // above and `reach` plus a block's rows below, so every strip is read at its offset
    // without a bound to check.
    void Pad(int reach)
    {
        m_pad = reach;
        const std::size_t rows = static_cast<std::size_t>(m_readTo - m_readFrom);
        m_stride = rows + 2 * static_cast<std::size_t>(reach) + kBlockRows;
        m_columns.assign(m_starts.size() * m_stride, 0);
        for (std::size_t k = 0; k < m_starts.size(); ++k)
            std::memcpy(m_columns.data() + k * m_stride + reach,
                        m_skew.m_cells.data() + k * static_cast<std::size_t>(m_skew.m_rows) + m_readFrom, rows);
    }

    const CTextSkew& m_skew;
    int m_firstRow;
    int m_lines;
    int m_readFrom;  // rows m_readFrom..m_readTo - 1 of the bitmap may be read
    int m_readTo;
    int m_pad = -1;
    std::size_t m_stride = 0;
    std::vector<std::uint8_t> m_columns;  // strip k's row m_readFrom + r at k * m_stride + m_pad + r
    std::vector<int> m_offsets;
    std::vector<const std::uint8_t*> m_starts;  // where line 0 reads each strip at the shear
    std::vector<std::uint16_t> m_counts;
};

CTextSkew::Runs CTextSkew::CountRuns(const std::vector<std::uint16_t>& all, int lines, float scale)
{
    Runs runs;
    if (lines <= 0) return runs;
    const std::vector<std::uint16_t> counts(all.begin(), all.begin() + lines);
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
    Band band(*this, firstRow, lastRow);
    // Each shear is scored once: the searches read the shears near -w..w (their steps start
    // up to a few fine steps beyond it), any other is scored whenever asked.
    const int reach = std::max(w, kPeakReach) + 64;
    std::vector<std::int64_t> scores(2 * static_cast<std::size_t>(reach) + 1);
    std::vector<char> scored(scores.size(), 0);
    auto score = [&](int shear) {
        if (shear < -reach || shear > reach) return band.Score(shear, lag);
        const auto at = static_cast<std::size_t>(shear + reach);
        if (!scored[at]) {
            scores[at] = band.Score(shear, lag);
            scored[at] = 1;
        }
        return scores[at];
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
    const Runs runs = CountRuns(band.Counts(shear), band.Lines(), scale);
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
