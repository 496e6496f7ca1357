#include "layout/ShearScorer.h"

#include "layout/BitCounts.h"

#include <algorithm>
#include <cstdlib>
#include <type_traits>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace {

// counts[k] += end[k] - start[k] for k < n, eight at a time where it can: this is where
// the scoring spends its time. The differences are exact in Count: no count exceeds it.
template <typename Count>
void AddDifferencesEights(Count* __restrict counts, const Count* __restrict end, const Count* __restrict start,
                          std::size_t n)
{
    std::size_t k = 0;
    for (; k + 8 <= n; k += 8)
        for (std::size_t i = 0; i < 8; ++i)
            counts[k + i] = static_cast<Count>(counts[k + i] + (end[k + i] - start[k + i]));
    for (; k < n; ++k) counts[k] = static_cast<Count>(counts[k] + (end[k] - start[k]));
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same on sixteen 16-bit counts at once, for a processor with the unit for them.
__attribute__((target("avx2"))) void AddDifferencesSixteens(std::uint16_t* __restrict counts,
                                                            const std::uint16_t* __restrict end,
                                                            const std::uint16_t* __restrict start, std::size_t n)
{
    std::size_t k = 0;
    for (; k + 16 <= n; k += 16) {
        __m256i* at = reinterpret_cast<__m256i*>(counts + k);
        const __m256i difference = _mm256_sub_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(end + k)),
                                                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(start + k)));
        _mm256_storeu_si256(at, _mm256_add_epi16(_mm256_loadu_si256(at), difference));
    }
    for (; k < n; ++k) counts[k] = static_cast<std::uint16_t>(counts[k] + (end[k] - start[k]));
}
#endif

template <typename Count>
void AddDifferences(Count* __restrict counts, const Count* __restrict end, const Count* __restrict start, std::size_t n)
{
#if defined(__x86_64__) && defined(__GNUC__)
    if constexpr (std::is_same_v<Count, std::uint16_t>) {
        static const bool sixteens = __builtin_cpu_supports("avx2");
        if (sixteens) {
            AddDifferencesSixteens(counts, end, start, n);
            return;
        }
    }
#endif
    AddDifferencesEights(counts, end, start, n);
}

}  // namespace

CShearScorer::CShearScorer(const std::uint8_t* bits, int rows, int bytesPerRow, int firstRow, int lastRow,
                           std::int64_t threshold)
    : m_bytesPerRow(std::max(bytesPerRow, 0)),
      m_threshold(threshold)
{
    firstRow = std::max(firstRow, 0);
    lastRow = std::min(lastRow, rows - 1);
    if (firstRow > lastRow || m_bytesPerRow == 0) return;
    m_firstRow = firstRow;
    m_bandRows = lastRow - firstRow + 1;
    const std::uint8_t* band = bits + static_cast<std::size_t>(firstRow) * static_cast<std::size_t>(m_bytesPerRow);
    if (m_bytesPerRow <= kNarrowBytes)
        Build(m_narrow, band);
    else
        Build(m_wide, band);
}

template <typename Count> void CShearScorer::Build(Tables<Count>& tables, const std::uint8_t* band)
{
    const std::size_t bandRows = static_cast<std::size_t>(m_bandRows);
    const std::size_t d = static_cast<std::size_t>(m_bytesPerRow);
    tables.prefix.assign((d + 1) * bandRows, 0);
    for (std::size_t j = 0; j < d; ++j) {
        const Count* before = tables.prefix.data() + j * bandRows;
        Count* after = tables.prefix.data() + (j + 1) * bandRows;
        for (std::size_t r = 0; r < bandRows; ++r)
            after[r] = static_cast<Count>(before[r] + kBlackPixelsOfByte[band[r * d + j]]);
    }
}

std::int64_t CShearScorer::Score(int shear) const
{
    if (m_bandRows == 0) return 0;
    return m_bytesPerRow <= kNarrowBytes ? ScoreWith(m_narrow, shear) : ScoreWith(m_wide, shear);
}

template <typename Count> std::int64_t CShearScorer::ScoreWith(const Tables<Count>& tables, int shear) const
{
    const int d = m_bytesPerRow;
    const std::int64_t magnitude = std::abs(static_cast<std::int64_t>(shear));
    const std::int64_t direction = shear > 0 ? 1 : -1;
    const std::int64_t firstRow = m_firstRow;
    const std::int64_t lastRow = m_firstRow + m_bandRows - 1;

    // The runs of bytes a line crosses on one row, and how many rows it has moved by then:
    // the line moves one more row at the first byte j with j x |shear| past the next
    // multiple of the row width, and at most one row per byte.
    struct Run {
        int begin;
        int end;
        std::int64_t offset;
    };
    std::vector<Run> runs;
    std::int64_t offset = 0;
    std::int64_t nextStep = d;
    int begin = 0;
    for (int j = 0; j < d; ++j) {
        if (j * magnitude >= nextStep) {
            runs.push_back(Run{begin, j, offset});
            begin = j;
            ++offset;
            nextStep += d;
        }
    }
    runs.push_back(Run{begin, d, offset});

    // Lines start on the rows startFirst..startLast; those that never reach the band count 0
    // and score nothing.
    const std::int64_t startFirst = shear > 0 ? firstRow - magnitude : firstRow;
    const std::int64_t startLast = shear > 0 ? lastRow : lastRow + magnitude;
    const std::int64_t lo = std::max(startFirst, direction > 0 ? firstRow - offset : firstRow);
    const std::int64_t hi = std::min(startLast, direction > 0 ? lastRow : lastRow + offset);
    if (lo > hi) return 0;
    const std::int64_t lines = hi - lo + 1;

    tables.counts.assign(static_cast<std::size_t>(lines), 0);
    Count* counts = tables.counts.data();
    for (const Run& run : runs) {
        // Line i (starting on row lo + i) crosses this run on band row i + shift.
        const std::int64_t shift = lo + direction * run.offset - firstRow;
        const std::int64_t from = std::max<std::int64_t>(0, -shift);
        const std::int64_t to = std::min<std::int64_t>(lines, m_bandRows - shift);
        if (from >= to) continue;
        const std::size_t row = static_cast<std::size_t>(from + shift);
        const Count* end = tables.prefix.data() + static_cast<std::size_t>(run.end) * m_bandRows + row;
        const Count* start = tables.prefix.data() + static_cast<std::size_t>(run.begin) * m_bandRows + row;
        AddDifferences(counts + from, end, start, static_cast<std::size_t>(to - from));
    }

    std::int64_t score = 0;
    for (std::int64_t i = 0; i < lines; ++i)
        if (counts[i] > m_threshold) score += std::int64_t{counts[i]} * counts[i];
    return score;
}
