#include "layout/ReducedBitmap.h"

#include "layout/BlockSeparation.h"
#include "layout/GutterChannels.h"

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

// Table k maps source byte k of a group of four to reduced bits 7 - 2k and 6 - 2k, each
// black when any of the four pixels of its half of the byte is.
constexpr std::array<std::array<std::uint8_t, 256>, 4> kAnyInkTables = [] {
    std::array<std::array<std::uint8_t, 256>, 4> tables{};
    for (int k = 0; k < 4; ++k)
        for (int value = 0; value < 256; ++value) {
            const int high = (value >> 4) == 0xF ? 1 : 0;
            const int low = (value & 0xF) == 0xF ? 1 : 0;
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
    m_anyInkBits.assign(m_bits.size(), 0);
    m_anyInkCellBits.assign(m_bits.size(), 0);
    std::vector<std::uint8_t> cellRows(static_cast<std::size_t>(m_usedBytesPerRow) * kReductionFactor);

    for (int y = 0; y < m_rows; ++y) {
        const std::uint8_t* source = sourceBits + static_cast<std::size_t>(kReductionFactor * y) * sourceBytesPerRow;
        const std::size_t start = static_cast<std::size_t>(y) * m_bytesPerRow;
        std::uint8_t* target = m_bits.data() + start;
        std::uint8_t* anyInk = m_anyInkBits.data() + start;
        for (int i = 0; i < m_usedBytesPerRow; ++i) {
            const std::uint8_t* group = source + 4 * i;
            target[i] = kReductionTables[0][group[0]] | kReductionTables[1][group[1]] | kReductionTables[2][group[2]] |
                        kReductionTables[3][group[3]];
            anyInk[i] = kAnyInkTables[0][group[0]] | kAnyInkTables[1][group[1]] | kAnyInkTables[2][group[2]] |
                        kAnyInkTables[3][group[3]];
        }
        const auto rest = static_cast<std::size_t>(m_bytesPerRow - m_usedBytesPerRow);
        std::memset(target + m_usedBytesPerRow, 0xFF, rest);
        std::memset(anyInk + m_usedBytesPerRow, 0xFF, rest);
        ReduceCellRow(source, sourceBytesPerRow, cellRows, m_anyInkCellBits.data() + start);
        std::memset(m_anyInkCellBits.data() + start + m_usedBytesPerRow, 0xFF, rest);
    }
}

void CReducedBitmap::ReduceCellRow(const std::uint8_t* source, int sourceBytesPerRow,
                                   std::vector<std::uint8_t>& cellRows, std::uint8_t* target) const
{
    // Black is 0: a pixel of the four rows is white only where it is white in all of them.
    // Bytes past the source row's end, where its width is no multiple of four bytes, are
    // paper.
    const std::size_t used = std::min(cellRows.size(), static_cast<std::size_t>(sourceBytesPerRow));
    std::fill(cellRows.begin(), cellRows.end(), std::uint8_t{0xFF});
    std::memcpy(cellRows.data(), source, used);
    for (int k = 1; k < kReductionFactor; ++k) {
        const std::uint8_t* row = source + static_cast<std::size_t>(k) * sourceBytesPerRow;
        for (std::size_t i = 0; i < used; ++i) cellRows[i] &= row[i];
    }
    for (int i = 0; i < m_usedBytesPerRow; ++i) {
        const std::uint8_t* group = cellRows.data() + 4 * i;
        target[i] = kAnyInkTables[0][group[0]] | kAnyInkTables[1][group[1]] | kAnyInkTables[2][group[2]] |
                    kAnyInkTables[3][group[3]];
    }
}

PixelPlane CReducedBitmap::ToPlane() const
{
    return PixelPlane::FromBitmap(m_bits.data(), m_rows, m_cols, m_bytesPerRow);
}

PixelPlane CReducedBitmap::AnyInkPlane() const
{
    return PixelPlane::FromBitmap(m_anyInkBits.data(), m_rows, m_cols, m_bytesPerRow);
}

PixelPlane CReducedBitmap::AnyInkCellPlane() const
{
    return PixelPlane::FromBitmap(m_anyInkCellBits.data(), m_rows, m_cols, m_bytesPerRow);
}

void CReducedBitmap::SetPixels(const PixelPlane& plane)
{
    if (plane.Rows() != m_rows || plane.Cols() != m_cols)
        throw std::invalid_argument("the plane is not the page's size");
    for (int y = 0; y < m_rows; ++y) {
        const std::uint8_t* source = plane.Row(y);
        const std::size_t start = static_cast<std::size_t>(y) * m_bytesPerRow;
        std::uint8_t* target = m_bits.data() + start;
        std::uint8_t* anyInk = m_anyInkBits.data() + start;
        std::uint8_t* anyInkCell = m_anyInkCellBits.data() + start;
        const int whole = m_cols / 8;
        const int rest = m_cols - 8 * whole;
        for (int i = 0; i < whole + (rest > 0 ? 1 : 0); ++i) {
            std::uint8_t byte = target[i];
            if (i < whole) {
                byte = plane.PackedByte(y, 8 * i);
            } else {
                // The pixels of the byte beyond the last column keep their bits.
                for (int k = 0; k < rest; ++k) {
                    const auto bit = static_cast<std::uint8_t>(0x80 >> k);
                    byte = source[8 * whole + k] ? static_cast<std::uint8_t>(byte & ~bit)
                                                 : static_cast<std::uint8_t>(byte | bit);
                }
            }
            // Ink taken for paper here is paper for every pixel it stood for.
            anyInk[i] |= static_cast<std::uint8_t>(~target[i] & byte);
            anyInkCell[i] |= static_cast<std::uint8_t>(~target[i] & byte);
            target[i] = byte;
        }
    }
}

void CReducedBitmap::SmoothVertically(PixelPlane& work, int cv)
{
    // In each column, two black pixels at most Cv rows apart are joined, the top edge (row 0,
    // black or not) and the row below the last counting as black. A pixel is painted when a
    // black pixel lies i >= 0 rows above it or on it and another j >= 1 rows below it with
    // i + j <= Cv: sixty-four columns of a row at once, one in each bit of a word.
    const int rows = work.Rows();
    const int cols = work.Cols();
    const int reach = std::min(std::max(cv, 0), rows);  // no pair lies further apart
    const int words = work.WordsPerRow();
    const std::vector<std::uint64_t> black = work.PackedWords();
    constexpr std::uint64_t kAll = ~std::uint64_t{0};
    const auto above = [&](int y, int w) { return y == 0 ? kAll : black[static_cast<std::size_t>(y) * words + w]; };
    const auto below = [&](int y, int w) { return y == rows ? kAll : black[static_cast<std::size_t>(y) * words + w]; };
    for (int y = 0; y < rows; ++y) {
        std::uint8_t* row = work.Row(y);
        for (int w = 0; w < words; ++w) {
            std::uint64_t within = 0;  // black within j rows below, j = 1, 2, ...
            std::uint64_t joined = 0;
            for (int j = 1; j <= reach; ++j) {
                if (y + j <= rows) within |= below(y + j, w);
                if (const int i = reach - j; y - i >= 0) joined |= above(y - i, w) & within;
            }
            for (std::uint64_t paint = joined & ~black[static_cast<std::size_t>(y) * words + w]; paint;
                 paint &= paint - 1) {
                const int x = 64 * w + std::countr_zero(paint);
                if (x < cols) row[x] = 1;
            }
        }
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

std::vector<CReducedBitmap::Candidate> CReducedBitmap::TakeCandidates(PixelPlane& work, const PixelPlane& reduced) const
{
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

std::vector<CReducedBitmap::Candidate> CReducedBitmap::PartAtGutters(PixelPlane& work, const PixelPlane& reduced,
                                                                     const PixelPlane& anyInk, int ch) const
{
    // The blocks as the smoothing joined them show where a gutter runs through one; only
    // then is the page taken again with the gutters cleared.
    PixelPlane smoothed = work;
    std::vector<Candidate> candidates = TakeCandidates(work, reduced);
    std::vector<Rect> rects;
    rects.reserve(candidates.size());
    for (const Candidate& candidate : candidates) rects.push_back(candidate.rect);
    const std::vector<Rect> paper = FindGutterChannels(anyInk, reduced, rects, ch);
    if (paper.empty()) return candidates;
    CutAtGutters(smoothed, paper);
    return TakeCandidates(smoothed, reduced);
}

std::vector<CReducedBitmap::Candidate> CReducedBitmap::ExtractCandidates(int ch, int cv, int ca) const
{
    return ExtractCandidates(ToPlane(), ch, cv, ca);
}

std::vector<CReducedBitmap::Candidate> CReducedBitmap::ExtractCandidates(const PixelPlane& reduced, int ch, int cv,
                                                                         int ca) const
{
    // A rule down the page stops the blocks on either side of it and is a block of its own.
    const PixelPlane anyInk = AnyInkPlane();
    const int strokeHeight = PageStrokeHeight(reduced);
    std::vector<Rect> downRules = FindVerticalRules(anyInk, reduced, ch, {}, strokeHeight);
    // A rule across the page is taken out before the smoothing, which would join the lines
    // above and below to it, and parts them where it lies; so are the boxes such rules make
    // with rules down the page.
    const PixelPlane cells = AnyInkCellPlane();
    const std::vector<Rect> sideCandidates = FrameSideCandidates(anyInk, reduced, ch, downRules, strokeHeight);
    const std::vector<Rect> acrossRules = FindHorizontalRules(cells, reduced, {}, sideCandidates, strokeHeight);
    const std::vector<Rect> sides = FrameSides(sideCandidates, acrossRules);
    downRules.insert(downRules.end(), sides.begin(), sides.end());
    std::vector<Rect> takenOut = acrossRules;
    takenOut.insert(takenOut.end(), sides.begin(), sides.end());
    const PixelPlane unruled = takenOut.empty() ? PixelPlane() : WithoutRules(reduced, takenOut);
    const PixelPlane& smoothed = takenOut.empty() ? reduced : unruled;
    PixelPlane work = smoothed;
    SmoothVertically(work, cv);
    SmoothHorizontally(smoothed, work, ch, ca);
    CutAtRules(work, downRules);
    CutAcrossRules(work, acrossRules);
    std::vector<Rect> rules = PartedAtCrossings(downRules, acrossRules);
    rules.insert(rules.end(), acrossRules.begin(), acrossRules.end());
    std::sort(rules.begin(), rules.end(), Rect::InScanOrder);

    std::vector<Candidate> candidates = PartAtGutters(work, reduced, anyInk, ch);
    for (const Rect& rule : rules) {
        Candidate candidate;
        candidate.rect = rule;
        CountPixels(reduced, rule, candidate.blackPixels, candidate.transitions);
        // Where the scan would have met it.
        const auto at = std::find_if(candidates.begin(), candidates.end(),
                                     [&rule](const Candidate& c) { return Rect::InScanOrder(rule, c.rect); });
        candidates.insert(at, candidate);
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
