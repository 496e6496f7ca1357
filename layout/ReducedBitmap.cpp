#include "layout/ReducedBitmap.h"

#include "layout/BitCounts.h"
#include "layout/BlockSeparation.h"
#include "layout/GutterChannels.h"
#include "layout/PackedPlane.h"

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
    // Groups of four source bytes wholly inside a source row; a group the row's end cuts
    // reads its missing bytes as paper in the cell plane.
    const int wholeGroups = std::min(m_usedBytesPerRow, sourceBytesPerRow / kReductionFactor);

    for (int y = 0; y < m_rows; ++y) {
        const std::uint8_t* source = sourceBits + static_cast<std::size_t>(kReductionFactor * y) * sourceBytesPerRow;
        const std::uint8_t* second = source + sourceBytesPerRow;
        const std::uint8_t* third = second + sourceBytesPerRow;
        const std::uint8_t* fourth = third + sourceBytesPerRow;
        const std::size_t start = static_cast<std::size_t>(y) * m_bytesPerRow;
        std::uint8_t* target = m_bits.data() + start;
        std::uint8_t* anyInk = m_anyInkBits.data() + start;
        std::uint8_t* anyInkCell = m_anyInkCellBits.data() + start;
        for (int i = 0; i < m_usedBytesPerRow; ++i) {
            const std::uint8_t* group = source + 4 * i;
            target[i] = kReductionTables[0][group[0]] | kReductionTables[1][group[1]] | kReductionTables[2][group[2]] |
                        kReductionTables[3][group[3]];
            anyInk[i] = kAnyInkTables[0][group[0]] | kAnyInkTables[1][group[1]] | kAnyInkTables[2][group[2]] |
                        kAnyInkTables[3][group[3]];
            // Black is 0: a pixel of the cell's four rows is white only where it is white in
            // all of them.
            std::uint8_t cell[4] = {0xFF, 0xFF, 0xFF, 0xFF};
            if (i < wholeGroups) {
                std::uint32_t rows[4];
                std::memcpy(&rows[0], group, 4);
                std::memcpy(&rows[1], second + 4 * i, 4);
                std::memcpy(&rows[2], third + 4 * i, 4);
                std::memcpy(&rows[3], fourth + 4 * i, 4);
                const std::uint32_t white = rows[0] & rows[1] & rows[2] & rows[3];
                std::memcpy(cell, &white, 4);
            } else {
                for (int k = 0; 4 * i + k < sourceBytesPerRow && k < 4; ++k)
                    cell[k] = group[k] & second[4 * i + k] & third[4 * i + k] & fourth[4 * i + k];
            }
            anyInkCell[i] = kAnyInkTables[0][cell[0]] | kAnyInkTables[1][cell[1]] | kAnyInkTables[2][cell[2]] |
                            kAnyInkTables[3][cell[3]];
        }
        const auto rest = static_cast<std::size_t>(m_bytesPerRow - m_usedBytesPerRow);
        std::memset(target + m_usedBytesPerRow, 0xFF, rest);
        std::memset(anyInk + m_usedBytesPerRow, 0xFF, rest);
        std::memset(anyInkCell + m_usedBytesPerRow, 0xFF, rest);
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

namespace {

// The pixels of a packed row of `cols` pixels where its black runs begin and end, in turn:
// run k is [edges[2k], edges[2k + 1]).
void RunEdges(const std::uint64_t* row, int cols, std::vector<int>& edges)
{
    edges.clear();
    std::uint64_t carry = 0;  // the last pixel of the word before
    for (int w = 0; 64 * w < cols; ++w) {
        for (std::uint64_t changes = row[w] ^ ((row[w] << 1) | carry); changes; changes &= changes - 1)
            edges.push_back(64 * w + std::countr_zero(changes));
        carry = row[w] >> 63;
    }
    if (edges.size() % 2 != 0) edges.push_back(cols);
}

PackedPlane SmoothedVertically(const PackedPlane& black, int cv)
{
    // In each column, two black pixels at most Cv rows apart are joined, the top edge (row 0,
    // black or not) and the row below the last counting as black. A pixel is painted when a
    // black pixel lies i >= 0 rows above it or on it and another j >= 1 rows below it with
    // i + j <= Cv.
    const int rows = black.rows;
    const int words = black.words;
    const int reach = std::min(std::max(cv, 0), rows);  // no pair lies further apart
    constexpr std::uint64_t kAll = ~std::uint64_t{0};
    const std::vector<std::uint64_t> edge(static_cast<std::size_t>(words), kAll);
    const auto above = [&](int y) { return y == 0 ? edge.data() : black.Row(y); };
    const auto below = [&](int y) { return y == rows ? edge.data() : black.Row(y); };
    // The edges' black stops at the last column.
    const std::uint64_t lastWord = black.cols % 64 == 0 ? kAll : (std::uint64_t{1} << (black.cols % 64)) - 1;
    PackedPlane smoothed(rows, black.cols);
    // A row's words side by side: black within j rows below, j = 1, 2, ..., and what it joins.
    std::vector<std::uint64_t> within(static_cast<std::size_t>(words));
    std::vector<std::uint64_t> joined(static_cast<std::size_t>(words));
    for (int y = 0; y < rows; ++y) {
        std::fill(within.begin(), within.end(), 0);
        std::fill(joined.begin(), joined.end(), 0);
        for (int j = 1; j <= reach; ++j) {
            if (y + j <= rows) {
                const std::uint64_t* lower = below(y + j);
                for (int w = 0; w < words; ++w) within[w] |= lower[w];
            }
            if (const int i = reach - j; y - i >= 0) {
                const std::uint64_t* upper = above(y - i);
                for (int w = 0; w < words; ++w) joined[w] |= upper[w] & within[w];
            }
        }
        const std::uint64_t* row = black.Row(y);
        std::uint64_t* painted = smoothed.Row(y);
        for (int w = 0; w < words; ++w) painted[w] = row[w] | joined[w];
        if (words > 0) painted[words - 1] &= lastWord;
    }
    return smoothed;
}

PackedPlane SmoothedHorizontally(const PackedPlane& reduced, const PackedPlane& work, int ch, int ca)
{
    // Gaps of `reduced` longer than Ch, and the paper before its first black pixel and after
    // its last, are opened; in the others, the white runs of `work` no longer than Ca are
    // closed (in a gap of at most Ca pixels, all of them). A white run of `work` is taken
    // inside the gap it lies in: `reduced`'s black ends it.
    const int cols = reduced.cols;
    const int words = reduced.words;
    PackedPlane smoothed(reduced.rows, cols);
    std::vector<std::uint64_t> opened(static_cast<std::size_t>(words));
    std::vector<std::uint64_t> closed(static_cast<std::size_t>(words));
    std::vector<std::uint64_t> ends(static_cast<std::size_t>(words));
    std::vector<int> edges;
    edges.reserve(static_cast<std::size_t>(cols) + 1);
    for (int y = 0; y < reduced.rows; ++y) {
        const std::uint64_t* black = reduced.Row(y);
        const std::uint64_t* joined = work.Row(y);
        RunEdges(black, cols, edges);
        if (edges.empty()) continue;
        std::fill(opened.begin(), opened.end(), 0);
        std::fill(closed.begin(), closed.end(), 0);
        SetRowBits(opened.data(), 0, edges.front());
        SetRowBits(opened.data(), edges.back(), cols);
        for (std::size_t i = 1; i + 1 < edges.size(); i += 2)
            if (edges[i + 1] - edges[i] > ch) SetRowBits(opened.data(), edges[i], edges[i + 1]);
        for (int w = 0; w < words; ++w) ends[w] = joined[w] | black[w];
        RunEdges(ends.data(), cols, edges);
        for (std::size_t i = 1; i + 1 < edges.size(); i += 2)
            if (edges[i + 1] - edges[i] <= ca) SetRowBits(closed.data(), edges[i], edges[i + 1]);
        std::uint64_t* row = smoothed.Row(y);
        for (int w = 0; w < words; ++w) row[w] = (joined[w] | closed[w]) & ~opened[w];
    }
    return smoothed;
}

}  // namespace

void CReducedBitmap::SmoothVertically(PixelPlane& work, int cv)
{
    work.SetPackedWords(SmoothedVertically(PackedPlane(work), cv).bits);
}

void CReducedBitmap::SmoothHorizontally(const PixelPlane& reduced, PixelPlane& work, int ch, int ca)
{
    work.SetPackedWords(SmoothedHorizontally(PackedPlane(reduced), PackedPlane(work), ch, ca).bits);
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
    // neighbour is 0. Each byte of a word of sums adds up its lane of pixels for up to 255
    // words.
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr int kWordsPerSum = 255;
    blackPixels = 0;
    transitions = 0;
    const int left = std::max(rect.left, 0);
    const int right = std::min(rect.right, reduced.Cols());
    const int top = std::max(rect.top, 0);
    const int bottom = std::min(rect.bottom, reduced.Rows());
    for (int y = top; y < bottom; ++y) {
        const std::uint8_t* row = reduced.Row(y);
        int x = left;
        while (x + 8 < right) {
            std::uint64_t black = 0;
            std::uint64_t changes = 0;
            for (int words = 0; words < kWordsPerSum && x + 8 < right; ++words, x += 8) {
                std::uint64_t pixels = 0, next = 0;
                std::memcpy(&pixels, row + x, 8);
                std::memcpy(&next, row + x + 1, 8);
                pixels &= kOnes;
                black += pixels;
                changes += pixels & ~next;
            }
            blackPixels += SumOfBytes(black);
            transitions += SumOfBytes(changes);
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
    for (const Rect& r : paper) smoothed.Whiten(r);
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
    const PackedPlane packedReduced(reduced);
    const int strokeHeight = PageStrokeHeight(packedReduced);
    VerticalRuleSearch vertical = FindVerticalRulesAndFrameSides(anyInk, reduced, ch, strokeHeight);
    std::vector<Rect> downRules = std::move(vertical.rules);
    // A rule across the page is taken out before the smoothing, which would join the lines
    // above and below to it, and parts them where it lies; so are the boxes such rules make
    // with rules down the page.
    const PixelPlane cells = AnyInkCellPlane();
    const std::vector<Rect> sideCandidates = std::move(vertical.sideCandidates);
    const std::vector<Rect> acrossRules = FindHorizontalRules(cells, reduced, {}, sideCandidates, strokeHeight);
    const std::vector<Rect> sides = FrameSides(sideCandidates, acrossRules);
    downRules.insert(downRules.end(), sides.begin(), sides.end());
    std::vector<Rect> takenOut = acrossRules;
    takenOut.insert(takenOut.end(), sides.begin(), sides.end());
    const PackedPlane unruled = takenOut.empty() ? PackedPlane(0, 0) : PackedPlane(WithoutRules(reduced, takenOut));
    const PackedPlane& packed = takenOut.empty() ? packedReduced : unruled;
    PixelPlane work(reduced.Rows(), reduced.Cols());
    work.SetPackedWords(SmoothedHorizontally(packed, SmoothedVertically(packed, cv), ch, ca).bits);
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
