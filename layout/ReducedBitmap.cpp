#include "layout/ReducedBitmap.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace {

constexpr int kReductionFactor = 4;

// Text lines a proposal from the measurements accepts, in points, and the line a proposal
// from the resolution assumes.
constexpr double kSmallestLinePoints = 5;
constexpr double kLargestLinePoints = 40;
constexpr double kUsualLinePoints = 10;
constexpr double kLargestSpreadFactor = 4;
constexpr double kUsualSpreadFactor = 0.5;
constexpr int kUsualResolution = 300;

// Points as rows of the reduced bitmap at `resolution` dpi.
double ReducedRows(double points, int resolution)
{
    return points / 72.0 * resolution / kReductionFactor;
}

int ResolutionOrUsual(int resolution)
{
    return resolution > 0 ? resolution : kUsualResolution;
}

// Block extraction never starts in the first rows and columns or the last rows.
constexpr int kFirstScanRow = 3;
constexpr int kLastRowsSkipped = 10;
constexpr int kFirstScanColumn = 6;

// A line at a page edge this black (numerator / denominator) belongs to the dark surround.
constexpr int kDarkLineNumerator = 9;
constexpr int kDarkLineDenominator = 10;
// Lines this black go on a surround that has begun (numerator / denominator).
constexpr int kMostlyDarkNumerator = 1;
constexpr int kMostlyDarkDenominator = 2;
// The page's dark surround reaches at most this part of the page inward, and the blank
// lines passed over at the very edge at most the edge band below.
constexpr int kDarkMarginDivisor = 4;
// Edge strips lie within this part of the page from an edge and span at least a quarter
// of it.
constexpr int kEdgeBandDivisor = 40;
constexpr int kEdgeStripSpanDivisor = 4;

// How many lines from an edge (in the order of `black`, counts of black pixels per line of
// `length` pixels) form a dark margin; 0 when the edge has none.
int DarkMarginDepth(const std::vector<int>& black, int length)
{
    const int extent = static_cast<int>(black.size());
    const int blankLimit = extent / kEdgeBandDivisor;
    const int darkLimit = extent / kDarkMarginDivisor;
    int i = 0;
    while (i < blankLimit && black[i] == 0) ++i;
    const int firstDark = i;
    while (i < darkLimit && static_cast<long long>(black[i]) * kDarkLineDenominator >=
                                static_cast<long long>(length) * kDarkLineNumerator)
        ++i;
    // Black that goes on past the limit is the page's own content, not its surround.
    if (i == firstDark || i >= darkLimit) return 0;
    // The surround goes on inward through lines that stay mostly black: the striped edges
    // of the leaves of a book, or a surround that the sheet's own edge cuts askew.
    int j = i;
    while (j < darkLimit && static_cast<long long>(black[j]) * kMostlyDarkDenominator >=
                                static_cast<long long>(length) * kMostlyDarkNumerator)
        ++j;
    return j < darkLimit ? j : i;
}

// Table k maps source byte k of a group of four to reduced bits 7 - 2k and 6 - 2k, taking
// source pixels 3 and 7 of the byte (bits 4 and 0).
constexpr std::array<std::array<std::uint8_t, 256>, 4> kReductionTables = [] {
    std::array<std::array<std::uint8_t, 256>, 4> tables{};
    for (int k = 0; k < 4; ++k)
        for (int value = 0; value < 256; ++value) {
            const int high = (value >> 4) & 1;
            const int low = value & 1;
            tables[k][value] = static_cast<std::uint8_t>((high << (7 - 2 * k)) | (low << (6 - 2 * k)));
        }
    return tables;
}();

}  // namespace

CReducedBitmap::CReducedBitmap(const std::uint8_t* sourceBits, int sourceRows, int sourceWidth,
                               int sourceUsedBytesPerRow, int sourceBytesPerRow, int factor)
    : m_factor(factor)
{
    if (factor != kReductionFactor) throw std::invalid_argument("the reduced bitmap only reduces by 4");
    sourceRows = std::max(sourceRows, 0);
    sourceBytesPerRow = std::max(sourceBytesPerRow, 0);
    m_rows = sourceRows / kReductionFactor;
    m_bytesPerRow = (sourceBytesPerRow + 3) / kReductionFactor;
    m_usedBytesPerRow = std::min(std::max(sourceUsedBytesPerRow, 0) / kReductionFactor, m_bytesPerRow);
    // A width beyond the rows' bytes would make passes read the next row.
    m_cols = std::min(std::max(sourceWidth, 0) / kReductionFactor, 8 * m_bytesPerRow);
    m_bits.assign(static_cast<std::size_t>(m_rows) * static_cast<std::size_t>(m_bytesPerRow), 0);

    for (int y = 0; y < m_rows; ++y) {
        const std::uint8_t* source = sourceBits + static_cast<std::size_t>(kReductionFactor * y) * sourceBytesPerRow;
        std::uint8_t* target = m_bits.data() + static_cast<std::size_t>(y) * m_bytesPerRow;
        for (int i = 0; i < m_usedBytesPerRow; ++i) {
            const std::uint8_t* group = source + 4 * i;
            target[i] = kReductionTables[0][group[0]] | kReductionTables[1][group[1]] | kReductionTables[2][group[2]] |
                        kReductionTables[3][group[3]];
        }
        std::memset(target + m_usedBytesPerRow, 0xFF, static_cast<std::size_t>(m_bytesPerRow - m_usedBytesPerRow));
    }
}

PixelPlane CReducedBitmap::ToPlane() const
{
    return PixelPlane::FromBitmap(m_bits.data(), m_rows, m_cols, m_bytesPerRow);
}

void CReducedBitmap::SmoothVertically(PixelPlane& work, int cv)
{
    // In each column, two black pixels at most Cv rows apart are joined, the top edge and the
    // row below the last counting as black. Visited row by row, so that the plane is read
    // along its rows; a join paints the rows just visited.
    const int rows = work.Rows();
    const int cols = work.Cols();
    const int reach = std::max(cv, 0);
    std::vector<int> lastBlack(static_cast<std::size_t>(cols), 0);  // the top edge first
    auto join = [&](int x, int y) {
        int& last = lastBlack[static_cast<std::size_t>(x)];
        if (y - last <= reach)
            for (int r = last; r < y; ++r) work.Set(x, r, true);
        last = y;
    };
    for (int y = 1; y < rows; ++y) {
        // A join paints rows above this one only, so the pixels read here stay as they were.
        const std::uint8_t* row = work.Row(y);
        int x = 0;
        if constexpr (std::endian::native == std::endian::little) {
            // Eight pixels (bytes 0 and 1) at a time, each black one found by its set bit.
            for (; x + 8 <= cols; x += 8) {
                std::uint64_t pixels = 0;
                std::memcpy(&pixels, row + x, 8);
                for (; pixels; pixels &= pixels - 1) join(x + std::countr_zero(pixels) / 8, y);
            }
        }
        for (; x < cols; ++x)
            if (row[x]) join(x, y);
    }
    for (int x = 0; x < cols; ++x) {
        const int last = lastBlack[static_cast<std::size_t>(x)];
        if (rows - last <= reach)
            for (int r = last; r < rows; ++r) work.Set(x, r, true);
    }
}

void CReducedBitmap::SmoothHorizontally(const PixelPlane& reduced, PixelPlane& work, int ch, int ca)
{
    const int cols = reduced.Cols();
    for (int y = 0; y < reduced.Rows(); ++y) {
        const int first = reduced.FindBlack(y, 0, cols);
        if (first == cols) {
            work.Fill(y, 0, cols, false);
            continue;
        }
        work.Fill(y, 0, first, false);
        int x = first;
        while (true) {
            const int gapBegin = reduced.FindWhite(y, x, cols);
            if (gapBegin == cols) break;
            const int gapEnd = reduced.FindBlack(y, gapBegin, cols);  // one past the white run
            if (gapEnd == cols) {
                work.Fill(y, gapBegin, cols, false);
                break;
            }
            const int length = gapEnd - gapBegin;
            if (length > ch) {
                work.Fill(y, gapBegin, gapEnd, false);
            } else if (length <= ca) {
                work.Fill(y, gapBegin, gapEnd, true);
            } else {
                // Medium gaps close only where the vertical pass left them short.
                int from = gapBegin;
                while (from < gapEnd) {
                    const int whiteBegin = work.FindWhite(y, from, gapEnd);
                    if (whiteBegin == gapEnd) break;
                    const int whiteEnd = work.FindBlack(y, whiteBegin, gapEnd);
                    if (whiteEnd - whiteBegin <= ca) work.Fill(y, whiteBegin, whiteEnd, true);
                    from = whiteEnd;
                }
            }
            x = gapEnd;
        }
    }
}

void CReducedBitmap::GrowBlock(PixelPlane& work, Rect& rect, int row, int begin, int end)
{
    // The recursion of the growth as an explicit stack, in the same visiting order: a frame
    // is a run of its row whose further runs under the span above are grown first.
    struct Frame {
        int row;
        int runBegin;  // the run overlapping the span above, [runBegin, runEnd)
        int runEnd;
        int spanEnd;  // further runs must start before this
        int scan;     // where the search for the next further run goes on
    };
    const int rows = work.Rows();
    const int cols = work.Cols();
    std::vector<Frame> stack;

    auto enter = [&](int y, int a, int b) {
        if (y >= rows) {
            rect.bottom = std::max(rect.bottom, y);
            return;
        }
        int runBegin;
        if (a < cols && work.IsBlack(a, y)) {
            runBegin = a;
            while (runBegin > 0 && work.IsBlack(runBegin - 1, y)) --runBegin;
        } else {
            const int limit = std::min(b, cols);
            runBegin = work.FindBlack(y, a + 1, limit);
            if (runBegin >= limit) {
                rect.bottom = std::max(rect.bottom, y);
                return;
            }
        }
        const int runEnd = work.FindWhite(y, runBegin, cols);
        stack.push_back(Frame{y, runBegin, runEnd, b, runEnd});
    };

    enter(row, begin, end);
    while (!stack.empty()) {
        Frame& top = stack.back();
        const int limit = std::min(top.spanEnd, cols);
        const int further = work.FindBlack(top.row, top.scan, limit);
        if (further < limit) {
            const int furtherEnd = work.FindWhite(top.row, further, cols);
            work.Fill(top.row, further, furtherEnd, false);
            rect.left = std::min(rect.left, further);
            rect.right = std::max(rect.right, furtherEnd);
            top.scan = furtherEnd;
            const int y = top.row;  // `top` dies with the push below
            enter(y + 1, further, furtherEnd);
            continue;
        }
        const Frame done = top;
        stack.pop_back();
        work.Fill(done.row, done.runBegin, done.runEnd, false);
        rect.left = std::min(rect.left, done.runBegin);
        rect.right = std::max(rect.right, done.runEnd);
        rect.bottom = std::max(rect.bottom, done.row);
        enter(done.row + 1, done.runBegin, done.runEnd);
    }
}

void CReducedBitmap::CountPixels(const PixelPlane& reduced, const Rect& rect, int& blackPixels, int& transitions)
{
    // Pixels are the bytes 0 and 1: eight at a time, a transition is a 1 whose right
    // neighbour is 0, and the bytes of a word sum in its top byte when multiplied by ones.
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    auto sum = [](std::uint64_t bytes) { return static_cast<int>((bytes * kOnes) >> 56); };
    blackPixels = 0;
    transitions = 0;
    const int left = std::max(rect.left, 0);
    const int right = std::min(rect.right, reduced.Cols());
    const int top = std::max(rect.top, 0);
    const int bottom = std::min(rect.bottom, reduced.Rows());
    for (int y = top; y < bottom; ++y) {
        const std::uint8_t* row = reduced.Row(y);
        int x = left;
        for (; x + 8 < right; x += 8) {
            std::uint64_t pixels = 0, next = 0;
            std::memcpy(&pixels, row + x, 8);
            std::memcpy(&next, row + x + 1, 8);
            pixels &= kOnes;
            blackPixels += sum(pixels);
            transitions += sum(pixels & ~next & kOnes);
        }
        for (; x < right; ++x) {
            blackPixels += row[x];
            if (x + 1 < right && row[x] && !row[x + 1]) ++transitions;
        }
    }
}

namespace {

// Stretches each edge is cut into for the surround that covers only part of it.
constexpr int kEdgeStretches = 8;

// The surround along part of one edge: the edge is cut into stretches, each measured as a
// whole edge is; the stretches with a dark margin that follow each other from a corner of
// the page are the scanner's background where the sheet does not cover it (a sheet smaller
// than the scan, a curled or askew page, a book edge on part of the page). A dark area
// touching the edge away from the corners is left: a picture bled off the page.
// `at(d, l)` gives the pixel at depth d from the edge and position l along it.
template <typename Pixel>
void ClearPartialMargin(int depthExtent, int length, Pixel at)
{
    if (depthExtent <= 0 || length < kEdgeStretches) return;
    std::vector<int> depth(kEdgeStretches, 0);
    std::vector<int> black(static_cast<std::size_t>(depthExtent), 0);
    const int reach = depthExtent / kDarkMarginDivisor + 1;
    for (int s = 0; s < kEdgeStretches; ++s) {
        const int from = s * length / kEdgeStretches, to = (s + 1) * length / kEdgeStretches;
        std::fill(black.begin(), black.end(), 0);
        for (int d = 0; d < std::min(reach, depthExtent); ++d)
            for (int l = from; l < to; ++l) black[d] += at(d, l) != 0;
        depth[s] = DarkMarginDepth(black, to - from);
    }
    std::vector<char> clear(kEdgeStretches, 0);
    for (int s = 0; s < kEdgeStretches && depth[s] > 0; ++s) clear[s] = 1;
    for (int s = kEdgeStretches - 1; s >= 0 && depth[s] > 0; --s) clear[s] = 1;
    const int slack = depthExtent / kEdgeBandDivisor;
    for (int s = 0; s < kEdgeStretches; ++s) {
        if (!clear[s]) continue;
        const int from = s * length / kEdgeStretches, to = (s + 1) * length / kEdgeStretches;
        for (int l = from; l < to; ++l) {
            int d = 0;
            for (; d < depth[s]; ++d) at(d, l) = 0;
            for (; d < std::min(depth[s] + slack, depthExtent) && at(d, l); ++d) at(d, l) = 0;
        }
    }
}

}  // namespace

void CReducedBitmap::ClearDarkMargins(PixelPlane& plane)
{
    const int rows = plane.Rows();
    const int cols = plane.Cols();
    if (rows == 0 || cols == 0) return;
    // Rows first; the columns are then measured between the dark rows, which would
    // otherwise darken every column they cross.
    std::vector<int> rowBlack(static_cast<std::size_t>(rows), 0);
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* row = plane.Row(y);
        rowBlack[y] = static_cast<int>(std::count(row, row + cols, std::uint8_t{1}));
    }
    const int top = DarkMarginDepth(rowBlack, cols);
    std::reverse(rowBlack.begin(), rowBlack.end());
    const int bottom = DarkMarginDepth(rowBlack, cols);

    std::vector<int> columnBlack(static_cast<std::size_t>(cols), 0);
    for (int y = top; y < rows - bottom; ++y) {
        const std::uint8_t* row = plane.Row(y);
        for (int x = 0; x < cols; ++x) columnBlack[x] += row[x];
    }
    const int length = rows - top - bottom;
    const int left = DarkMarginDepth(columnBlack, length);
    std::reverse(columnBlack.begin(), columnBlack.end());
    const int right = DarkMarginDepth(columnBlack, length);

    // A sheet scanned askew leaves the surround's inner edge ragged: each line across the
    // margin is cleared on through the black it meets, up to the edge band further in.
    const int rowSlack = rows / kEdgeBandDivisor;
    const int columnSlack = cols / kEdgeBandDivisor;
    if (top || bottom) {
        for (int x = 0; x < cols; ++x) {
            if (top) {
                int y = 0;
                for (; y < top; ++y) plane.Set(x, y, false);
                for (; y < std::min(top + rowSlack, rows) && plane.IsBlack(x, y); ++y) plane.Set(x, y, false);
            }
            if (bottom) {
                int y = rows - 1;
                for (; y >= rows - bottom; --y) plane.Set(x, y, false);
                for (; y >= std::max(rows - bottom - rowSlack, 0) && plane.IsBlack(x, y); --y) plane.Set(x, y, false);
            }
        }
    }
    if (left || right) {
        for (int y = 0; y < rows; ++y) {
            if (left) {
                plane.Fill(y, 0, left, false);
                const int end = plane.FindWhite(y, left, std::min(left + columnSlack, cols));
                plane.Fill(y, left, end, false);
            }
            if (right) {
                plane.Fill(y, cols - right, cols, false);
                int x = cols - right - 1;
                while (x >= std::max(cols - right - columnSlack, 0) && plane.IsBlack(x, y)) --x;
                plane.Fill(y, x + 1, cols - right, false);
            }
        }
    }

    auto pixel = [&plane](int x, int y) -> std::uint8_t& { return plane.Row(y)[x]; };
    ClearPartialMargin(cols, rows, [&](int d, int l) -> std::uint8_t& { return pixel(d, l); });
    ClearPartialMargin(cols, rows, [&](int d, int l) -> std::uint8_t& { return pixel(cols - 1 - d, l); });
    ClearPartialMargin(rows, cols, [&](int d, int l) -> std::uint8_t& { return pixel(l, d); });
    ClearPartialMargin(rows, cols, [&](int d, int l) -> std::uint8_t& { return pixel(l, rows - 1 - d); });
}

bool CReducedBitmap::IsEdgeStrip(const Rect& rect, int rows, int cols)
{
    const int bandWidth = cols / kEdgeBandDivisor;
    const int bandHeight = rows / kEdgeBandDivisor;
    const bool tall = rect.Height() >= rows / kEdgeStripSpanDivisor;
    const bool wide = rect.Width() >= cols / kEdgeStripSpanDivisor;
    return (tall && (rect.right <= bandWidth || rect.left >= cols - bandWidth)) ||
           (wide && (rect.bottom <= bandHeight || rect.top >= rows - bandHeight));
}

std::vector<CReducedBitmap::Candidate> CReducedBitmap::ExtractCandidates(int ch, int cv, int ca) const
{
    // The dark surround of a scanned sheet is paper to the segmentation: left in, it joins
    // the content that touches it into one block.
    PixelPlane reduced = ToPlane();
    ClearDarkMargins(reduced);
    PixelPlane work = reduced;
    SmoothVertically(work, cv);
    SmoothHorizontally(reduced, work, ch, ca);

    std::vector<Candidate> candidates;
    const int cols = work.Cols();
    for (int y = kFirstScanRow; y <= m_rows - kLastRowsSkipped - 1; ++y) {
        int x = kFirstScanColumn;
        while (true) {
            const int runBegin = work.FindBlack(y, x, cols);
            if (runBegin >= cols) break;
            const int runEnd = work.FindWhite(y, runBegin, cols);
            Candidate candidate;
            candidate.rect = Rect(runBegin, y, runEnd, y + 1);
            work.Fill(y, runBegin, runEnd, false);
            GrowBlock(work, candidate.rect, y + 1, runBegin, runEnd);
            CountPixels(reduced, candidate.rect, candidate.blackPixels, candidate.transitions);
            candidates.push_back(candidate);
            x = runEnd;
        }
    }
    return candidates;
}

SmoothingThresholds EstimateSmoothingThresholds(int cols, double spreadFactor, int bandHeight)
{
    // Rounded by adding 0.5 and truncating, as the thresholds always were.
    auto rounded = [](double value) {
        return std::isnan(value) ? 0 : static_cast<int>(std::clamp(value + 0.5, -1e9, 1e9));
    };
    const double c = bandHeight;
    SmoothingThresholds thresholds;
    thresholds.ch = cols / 15;
    thresholds.cv = std::max(rounded(20 - (1 - spreadFactor) * c), 1);
    thresholds.ca = std::max(rounded(std::min(20 - c * (spreadFactor + 1) / 10, c * spreadFactor)), 4);
    return thresholds;
}

bool PlausibleTextLines(double spreadFactor, int bandHeight, int resolution)
{
    resolution = ResolutionOrUsual(resolution);
    if (!(spreadFactor > 0.0) || spreadFactor > kLargestSpreadFactor) return false;
    return bandHeight >= ReducedRows(kSmallestLinePoints, resolution) &&
           bandHeight <= ReducedRows(kLargestLinePoints, resolution);
}

SmoothingThresholds ProposeSmoothingThresholds(int cols, double spreadFactor, int bandHeight, int resolution)
{
    if (PlausibleTextLines(spreadFactor, bandHeight, resolution))
        return EstimateSmoothingThresholds(cols, spreadFactor, bandHeight);
    const int usualHeight = static_cast<int>(std::lround(ReducedRows(kUsualLinePoints, ResolutionOrUsual(resolution))));
    return EstimateSmoothingThresholds(cols, kUsualSpreadFactor, usualHeight);
}
