/*
 * Counts the black pixels of each row of a packed bitmap once and derives skew measures from those
 * counts. Bands are runs of rows above a quarter of the mean count. The skew region is one such
 * band or all rows between the margins, and the spread factor compares the gaps between bands with
 * their heights. A sharpness score sums the squared ink along sheared lines. The counts and their
 * mean, set by the constructors, are the state every method reads. Sharpness and EstimateSkew also
 * reread the bitmap, which must be the one the counts came from, with the same bytes per row.
 */
#include "layout/skew/Histogram.h"

#include "layout/image/BitCounts.h"
#include "layout/skew/TextSkew.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <utility>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace {

#if defined(__x86_64__) && defined(__GNUC__)
// CountBlackPixels 32 bytes a step, for a processor with the unit for it: the bytes'
// counts summed in 64-bit lanes.
__attribute__((target("avx2"))) std::uint32_t CountBlackPixelsWide(const std::uint8_t* bytes, std::size_t count)
{
    __m256i sums = _mm256_setzero_si256();
    std::size_t i = 0;
    for (; i + 32 <= count; i += 32) {
        // OnesOfBytes gives each byte's set bits, counted here as white; sad against zero adds
        // eight such counts into each 64-bit lane.
        const __m256i ones = OnesOfBytes(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i)));
        sums = _mm256_add_epi64(sums, _mm256_sad_epu8(ones, _mm256_setzero_si256()));
    }
    alignas(32) std::uint64_t lanes[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), sums);
    const std::uint64_t whites = lanes[0] + lanes[1] + lanes[2] + lanes[3];
    // Each byte holds 8 pixels, so the blacks of the first i bytes are 8i less the whites; the
    // tail of fewer than 32 bytes goes to CountBlackPixels.
    return static_cast<std::uint32_t>(8 * i - whites) + CountBlackPixels(bytes + i, count - i);
}
#endif

// The black pixels of each row of a bitmap, as CountBlackPixels counts them.
void CountRows(const std::uint8_t* bits, int rows, int bytesPerRow, std::vector<std::uint32_t>& counts)
{
    const auto row = [&](int r) { return bits + static_cast<std::size_t>(r) * static_cast<std::size_t>(bytesPerRow); };
#if defined(__x86_64__) && defined(__GNUC__)
    // The processor check runs once; `counts` must already hold `rows` entries.
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide) {
        for (int r = 0; r < rows; ++r) counts[r] = CountBlackPixelsWide(row(r), static_cast<std::size_t>(bytesPerRow));
        return;
    }
#endif
    for (int r = 0; r < rows; ++r) counts[r] = CountBlackPixels(row(r), static_cast<std::size_t>(bytesPerRow));
}

// Row distances for a resolution scale of 1.
constexpr double kThinRows = 24;
// These values become rows through ScaledRows, using the scale each method is given.
constexpr double kLargeRows = 125;
constexpr double kSkewMarginRows = 50;
constexpr double kSpreadMarginRows = 200;

}  // namespace

CHistogram::CHistogram(const std::uint8_t* bits, int rows, int bytesPerRow) : m_bytesPerRow(std::max(bytesPerRow, 0))
{
    // Negative sizes count as an empty bitmap; the 64-bit total keeps the sum from overflowing,
    // and the mean is truncated.
    rows = std::max(rows, 0);
    m_counts.resize(static_cast<std::size_t>(rows));
    CountRows(bits, rows, m_bytesPerRow, m_counts);
    std::uint64_t total = 0;
    for (const std::uint32_t count : m_counts) total += count;
    m_mean = rows > 0 ? static_cast<int>(total / static_cast<std::uint64_t>(rows)) : 0;
}

CHistogram::CHistogram(std::vector<std::uint32_t> counts, int bytesPerRow)
    : m_counts(std::move(counts)),
      m_bytesPerRow(std::max(bytesPerRow, 0))
{
    std::uint64_t total = 0;
    for (const std::uint32_t count : m_counts) total += count;
    m_mean = m_counts.empty() ? 0 : static_cast<int>(total / static_cast<std::uint64_t>(m_counts.size()));
}

std::vector<CHistogram::Band> CHistogram::FindBands(int margin, int thin) const
{
    const int rows = GetRows();
    // A band opens on a row above a quarter of the mean and stays open while rows are at least
    // that, so a row exactly at the threshold extends a band but cannot start one. Example: mean
    // 40, threshold 10, rows 5, 11, 10, 30, 9 give a band of rows 1 to 3, height 3, average 51 / 3
    // = 17.
    const std::uint32_t threshold = static_cast<std::uint32_t>(m_mean / 4);
    std::vector<Band> bands;
    bool open = false;
    int start = 0;
    std::uint64_t sum = 0;
    // Only rows between the margins are scanned; a band still open at the last scanned row is not
    // reported.
    for (int r = std::max(margin, 0); r <= rows - margin - 1; ++r) {
        const std::uint32_t count = m_counts[r];
        if (!open) {
            if (count > threshold) {
                open = true;
                start = r;
                sum = count;
            }
            continue;
        }
        if (count >= threshold) {
            sum += count;
            continue;
        }
        open = false;
        const int height = r - start;
        const int average = static_cast<int>(sum / static_cast<std::uint64_t>(height));
        // A thin band is kept only when its rows average at least the page mean.
        if (height < thin && average < m_mean) continue;
        bands.push_back(Band{start, r - 1, height, average});
    }
    return bands;
}

Status CHistogram::FindSkewRegion(SkewRegion& region, float scale) const
{
    const int thin = ScaledRows(kThinRows, scale);
    const int large = ScaledRows(kLargeRows, scale);
    const int margin = ScaledRows(kSkewMarginRows, scale);

    region = SkewRegion{};
    bool found = false;
    bool haveText = false;
    for (const Band& band : FindBands(margin, thin)) {
        int type = kSkewRegionImage;
        // Bands under `thin` rows are lines, bands under `large` rows are text, and taller ones
        // are images.
        if (band.height < thin)
            type = kSkewRegionHorizontalLine;
        else if (band.height < large)
            type = kSkewRegionText;

        // A text band beats any line or image; among equals the first greatest average wins.
        bool take = false;
        if (type == kSkewRegionText)
            take = !haveText || band.average > region.mean;
        else if (!haveText)
            take = !found || band.average > region.mean;
        if (!take) continue;
        region = SkewRegion{band.first, band.last, band.average, type};
        found = true;
        haveText = haveText || type == kSkewRegionText;
    }

    if (!found) {
        // The region is reset, so the failure comes with an empty region.
        region = SkewRegion{};
        return Status::Failed(QStringLiteral("No histogram peak detected"));
    }

    region = NarrowImage(region, large);
    return Status::Ok();
}

SkewRegion CHistogram::NarrowImage(SkewRegion region, int large) const
{
    const int w = m_bytesPerRow;
    // An image band more than w rows tall, w being the bytes per row, is narrowed to the window of
    // w + 1 rows with the most ink; windows step by w and share their edge row. Example: w 100 and
    // a band of rows 0 to 350 try windows starting at 0, 100 and 200.
    if (region.type == kSkewRegionImage && w > 0 && region.lastRow - region.firstRow > w) {
        const int divisor = std::max(large, 1);
        const int bandLast = region.lastRow;
        std::int64_t bestScore = 0;
        for (int start = region.firstRow; start + w <= bandLast; start += w) {
            std::int64_t sum = 0;
            for (int r = start; r <= start + w; ++r) sum += m_counts[r];
            // The narrowed region's mean holds the window's sum divided by `large`, not a per-row
            // average; when no window scores above 0, the whole band is kept.
            const std::int64_t score = sum / divisor;
            if (score > bestScore) {
                bestScore = score;
                region = SkewRegion{start, start + w, static_cast<int>(std::min<std::int64_t>(score, INT_MAX)),
                                    kSkewRegionImage};
            }
        }
    }
    return region;
}

Status CHistogram::FindPageSkew(const CTextSkew& text, float scale, SkewRegion& region, TextSkewResult& skew) const
{
    skew = TextSkewResult{};
    region = SkewRegion{};
    const int margin = std::max(ScaledRows(kSkewMarginRows, scale), 0);
    const int first = margin;
    const int last = GetRows() - margin - 1;
    // When the margins meet, no row lies between them and only the band search runs.
    if (first > last) return FindSkewRegion(region, scale);
    // Every row of the page between the margins is measured, whatever bands a turned
    // page's lines blur into: one band of a few lines, a rule or a picture tells little.
    skew = text.Measure(first, last, scale);
    if (skew.verdict == TextSkewVerdict::kText) {
        std::uint64_t sum = 0;
        for (int r = first; r <= last; ++r) sum += m_counts[r];
        // The region spans every row between the margins and holds their mean ink; on the fallback
        // path below, `skew` keeps what Measure returned.
        region = SkewRegion{first, last, static_cast<int>(sum / static_cast<std::uint64_t>(last - first + 1)),
                            kSkewRegionText};
        return Status::Ok();
    }
    return FindSkewRegion(region, scale);
}

int CHistogram::EstimateSkew(const std::uint8_t* bits, int firstRow, int lastRow) const
{
    // The search asks for a shear's score several times.
    std::map<int, std::int64_t> scores;
    return SearchShearPeak(m_bytesPerRow, [&](int shear) {
        // try_emplace inserts 0 only for an unseen shear, which is then scored once; later asks
        // for that shear read the map.
        const auto [at, fresh] = scores.try_emplace(shear, 0);
        if (fresh) at->second = Sharpness(bits, shear, firstRow, lastRow);
        return at->second;
    });
}

std::int32_t CHistogram::ShearScore(const std::uint8_t* bits, int shear, int firstRow, int lastRow) const
{
    const std::int64_t score = Sharpness(bits, shear, firstRow, lastRow);
    // Scores beyond the int32 range are clamped to its largest value.
    return static_cast<std::int32_t>(std::min<std::int64_t>(score, std::numeric_limits<std::int32_t>::max()));
}

std::int64_t CHistogram::Sharpness(const std::uint8_t* bits, int shear, int firstRow, int lastRow) const
{
    firstRow = std::max(firstRow, 0);
    lastRow = std::min(lastRow, GetRows() - 1);
    if (firstRow > lastRow) return 0;

    std::int64_t score = 0;
    // Shears of -1, 0 and 1 are scored as no shear: the sum of squared row counts, read from the
    // stored counts.
    if (shear >= -1 && shear <= 1) {
        for (int r = firstRow; r <= lastRow; ++r) score += std::int64_t{m_counts[r]} * m_counts[r];
        return score;
    }

    // Lines that descend (or rise) one row at each byte where j x |shear| reaches the next
    // multiple of the row width; only their bytes within the band count.
    const int d = m_bytesPerRow;
    const std::int64_t magnitude = std::abs(static_cast<std::int64_t>(shear));
    const int direction = shear > 0 ? 1 : -1;
    const std::int64_t threshold = m_mean / 4;
    // For a positive shear, lines start up to |shear| rows above the band so that lines descending
    // into it are counted; for a negative shear, they start up to |shear| rows below it.
    const std::int64_t startFirst = shear > 0 ? std::int64_t{firstRow} - magnitude : firstRow;
    const std::int64_t startLast = shear > 0 ? std::int64_t{lastRow} : std::int64_t{lastRow} + magnitude;
    for (std::int64_t start = startFirst; start <= startLast; ++start) {
        std::int64_t row = start;
        std::int64_t nextStep = d;
        std::int64_t count = 0;
        for (int j = 0; j < d; ++j) {
            // The line moves one row when j x |shear| reaches the next multiple of d. Example:
            // with d 100 and shear 3, it steps at bytes 34 and 67, so it moves two rows across the
            // width.
            if (j * magnitude >= nextStep) {
                row += direction;
                nextStep += d;
            }
            if (row >= firstRow && row <= lastRow)
                count += kBlackPixelsOfByte[bits[static_cast<std::size_t>(row) * static_cast<std::size_t>(d) + j]];
        }
        // Lines holding no more than a quarter of the mean row ink add nothing; squaring the rest
        // favours a shear that gathers the ink into few full lines.
        if (count > threshold) score += count * count;
    }
    return score;
}

double CHistogram::GetSpreadFactor(int& bandHeight, float scale) const
{
    const std::vector<Band> bands = FindBands(ScaledRows(kSpreadMarginRows, scale), ScaledRows(kThinRows, scale));
    bandHeight = 0;
    const std::int64_t k = static_cast<std::int64_t>(bands.size());
    if (k == 0) return 0.0;

    std::int64_t gapSum = 0;
    std::int64_t heightSum = 0;
    for (std::size_t i = 0; i < bands.size(); ++i) {
        heightSum += bands[i].height;
        if (i > 0) gapSum += bands[i].first - bands[i - 1].last;
    }
    // Each distance runs from one band's last row to the next band's first, so adjacent bands give
    // 1; a single distance needs no division.
    if (k > 2) gapSum /= k - 1;
    if (k > 1) heightSum /= k;
    bandHeight = static_cast<int>(std::min<std::int64_t>(heightSum, INT_MAX));

    // heightSum is at least 1, since every band is at least one row high. Example: bands at rows
    // 100-119, 150-171 and 200-223 give distances 31 and 29 (mean 30) and mean height 22, so 30 /
    // 22 is truncated to 1.363636. One band gives 0.
    const double quotient = static_cast<double>(gapSum) / static_cast<double>(heightSum);
    return static_cast<double>(static_cast<std::int64_t>(quotient * 1000000.0)) / 1000000.0;
}

double ShearToDegrees(int shear, int widthPixels)
{
    if (widthPixels == 0) return 0.0;
    // 1.5708 stands for π/2, so the result is close to degrees but not exact.
    return std::atan(static_cast<double>(shear) / widthPixels) * 90.0 / 1.5708;
}

double DegreesToRadians(double degrees)
{
    // DegreesToRadians uses the same constant as ShearToDegrees, so it inverts that function's
    // scaling exactly.
    return degrees * 1.5708 / 90.0;
}

double TruncateTo3Decimals(double value)
{
    // Truncates toward zero: 1.2349 gives 1.234 and -1.2349 gives -1.234.
    return std::trunc(value * 1000.0) / 1000.0;
}
