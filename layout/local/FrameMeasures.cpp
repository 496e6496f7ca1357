#include "layout/local/FrameMeasures.h"
#include "layout/local/LocalAnalysisSteps.h"
#include "layout/model/Median.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace LocalAnalysisSteps;
using namespace PageMeasures;

namespace FrameMeasures {

namespace {

// A reader keeps apart text of another type size or line pitch: areas whose line pitches
// differ by more than a quarter (numerator / denominator of the larger over the smaller),
// or a single line this much taller than the lines of the area it would join.
constexpr int kPitchRatioNumerator = 5;
constexpr int kPitchRatioDenominator = 4;
constexpr int kHeadingRatioNumerator = 3;
constexpr int kHeadingRatioDenominator = 2;
// Rows of a paragraph that the reduction sets touching span at most this many pitches (and
// a row height): higher rows are a table's.
constexpr int kMostRowsSetTouching = 3;
// Rows of the page's type set touching, counted in the page's rows: at least two, and at most
// this many, beyond which a single row is rather a table's or a picture's.
constexpr int kMostPageRowsSetTouching = 8;
// A band of rows set touching is at most a row of the page's type and a quarter high.
constexpr int kBandRatioNumerator = 5;
constexpr int kBandRatioDenominator = 4;
// Text of the page's body type at one pitch: pitches within a tenth, row heights within a
// quarter of the page's rows, three rows at least to measure them.
constexpr int kSamePitchNumerator = 11;
constexpr int kSamePitchDenominator = 10;
constexpr int kSameRowHeightNumerator = 5;
constexpr int kSameRowHeightDenominator = 4;
constexpr int kLeastRowsOfAPitch = 3;
// Rows of words are at least this many of their own heights wide.
constexpr int kLeastWordsRowRatio = 4;
// A short word at a line's end (or a dash) is about this many of the page's rows long.
constexpr int kWordRows = 2;

bool Exceeds(int larger, int smaller, int numerator, int denominator)
{
    return static_cast<long long>(larger) * denominator > static_cast<long long>(smaller) * numerator;
}

// Whether rows `a` and `b` high are of one type size: within a quarter of each other.
bool SameTypeSize(int a, int b)
{
    return !Exceeds(std::max(a, b), std::min(a, b), kSameRowHeightNumerator, kSameRowHeightDenominator);
}

// Whether `rows` are centred lines on `axis` (a centre doubled): every row's centre within
// `tolerance` of it, and a single row or rows of different widths (rows as wide as one another
// are a block of justified text).
bool CentredOnAxis(const std::vector<Rect>& rows, int axis, int tolerance)
{
    if (rows.empty()) return false;
    int narrowest = std::numeric_limits<int>::max(), widest = 0;
    for (const Rect& row : rows) {
        if (!Within(row.left + row.right, axis, 2 * tolerance)) return false;
        narrowest = std::min(narrowest, row.Width());
        widest = std::max(widest, row.Width());
    }
    return rows.size() == 1 || widest - narrowest > 2 * tolerance;
}

}  // namespace

std::vector<Rect> TextRows(const CLayout& layout, const Rect& rect, bool touchingLinesOneRow, bool typeOnly)
{
    CAreaBitmap area(rect);
    area.CollectBlocks(*layout.GetLevel(kLevelLines), layout.GetBlockCount(kLevelLines));
    std::vector<Rect> lines;
    for (const CBlock* line : area.GetBlocks())
        if (!typeOnly || HoldsText(*line)) lines.push_back(line->GetRect());
    std::sort(lines.begin(), lines.end(), [](const Rect& a, const Rect& b) { return a.top < b.top; });
    std::vector<Rect> rows;
    for (const Rect& line : lines) {
        if (!rows.empty() && (line.top < rows.back().bottom || (touchingLinesOneRow && line.top == rows.back().bottom)))
            rows.back() = Union(rows.back(), line);
        else
            rows.push_back(line);
    }
    return rows;
}

LineGaps LineGapsIn(const CLayout& layout, const Rect& rect, bool touchingLinesOneRow, int oneRow)
{
    const std::vector<Rect> rows = TextRows(layout, rect, touchingLinesOneRow);
    LineGaps gaps;
    gaps.rows = static_cast<int>(rows.size());
    std::vector<int> heights, pitches;
    long long sum = 0;
    int count = 0;
    for (size_t k = 0; k < rows.size(); ++k) {
        heights.push_back(rows[k].Height());
        if (k == 0) continue;
        pitches.push_back(rows[k].top - rows[k - 1].top);
        sum += rows[k].top - rows[k - 1].bottom;
        ++count;
    }
    gaps.rowHeight = UpperMedian(heights);
    if (rows.size() >= 2) {
        int otherLeft = rows[1].left;
        for (size_t k = 2; k < rows.size(); ++k) otherLeft = std::min(otherLeft, rows[k].left);
        gaps.firstIndent = rows[0].left - otherLeft;
        gaps.shortestEnd = rows[0].right;
        for (size_t k = 1; k + 1 < rows.size(); ++k) gaps.shortestEnd = std::min(gaps.shortestEnd, rows[k].right);
    }
    gaps.pitch = UpperMedian(pitches);
    if (oneRow > 0) {
        std::vector<int> perRow, perRowHeld;
        for (size_t k = 1; k < rows.size(); ++k) {
            const int held = std::max(1, (rows[k - 1].Height() + oneRow / 2) / oneRow);
            const int pitch = (rows[k].top - rows[k - 1].top) / held;
            perRow.push_back(pitch);
            perRowHeld.insert(perRowHeld.end(), static_cast<size_t>(held), pitch);
        }
        gaps.pitchPerRow = UpperMedian(std::move(perRow));
        gaps.pitchPerRowHeld = UpperMedian(std::move(perRowHeld));
    }
    if (count == 0) return gaps;
    gaps.mean = static_cast<int>(sum / count);
    long long squares = 0;
    for (size_t k = 1; k < rows.size(); ++k) {
        const long long d = static_cast<long long>(rows[k].top) - rows[k - 1].bottom - gaps.mean;
        squares += d * d;
    }
    gaps.deviation = static_cast<int>(std::sqrt(static_cast<double>(squares / count)));
    return gaps;
}

bool RowsSetTouching(const LineGaps& row, const Rect& r, const LineGaps& text, const Rect& t)
{
    return row.rows == 1 && text.rows >= 2 && text.pitch > 0 && Within(r.left, t.left, kFrame2EdgeTolerance) &&
           Within(r.right, t.right, kFrame2EdgeTolerance) && r.Height() >= text.pitch + text.rowHeight &&
           r.Height() <= kMostRowsSetTouching * text.pitch + text.rowHeight;
}

bool RowsOfPageTypeSetTouching(const LineGaps& a, const Rect& ra, const LineGaps& b, const Rect& rb,
                               int pageRowHeight, bool raggedEnds, bool endsWithinAWord)
{
    if (pageRowHeight <= 0) return false;
    const auto touching = [pageRowHeight, raggedEnds, endsWithinAWord](const LineGaps& row, const Rect& r,
                                                                       const LineGaps& text, const Rect& t) {
        if (row.rows != 1 || text.rows < 1) return false;
        const int held = (r.Height() + pageRowHeight / 2) / pageRowHeight;
        if (held < 2 || held > kMostPageRowsSetTouching) return false;
        if (Exceeds(text.rowHeight, pageRowHeight, kHeadingRatioNumerator, kHeadingRatioDenominator)) return false;
        if (!Within(t.left, r.left, kFrame2EdgeTolerance)) return false;
        const bool lastLineUnder = text.rows == 1 && r.bottom <= t.top && t.right <= r.right;
        const bool aWordShort = endsWithinAWord && r.right < t.right && t.right - r.right <= kWordRows * pageRowHeight;
        if (Within(t.right, r.right, kFrame2EdgeTolerance) || lastLineUnder || aWordShort) return true;
        if (!raggedEnds) return false;
        if (r.bottom <= t.top) return t.right <= r.right;
        return text.rows >= 2 && t.bottom <= r.top && text.shortestEnd - kFrame2EdgeTolerance <= r.right &&
               r.right <= t.right;
    };
    return touching(a, ra, b, rb) || touching(b, rb, a, ra);
}

namespace {

// See RowsInBandsSetTouching.
bool RowOfTouchingBands(const CLayout& layout, const Rect& row, int pageRowHeight)
{
    const int held = (row.Height() + pageRowHeight / 2) / pageRowHeight;
    if (held < 2 || held > kMostPageRowsSetTouching) return false;
    CAreaBitmap area(row);
    area.CollectBlocks(*layout.GetLevel(kLevelBasicBlocks), layout.GetBlockCount(kLevelBasicBlocks));
    std::vector<Rect> words;
    for (const CBlock* block : area.GetBlocks()) {
        const Rect r = block->GetRect();
        if (block->GetType() == kBlockText && 2 * r.Height() >= pageRowHeight && r.Width() >= pageRowHeight &&
            !Exceeds(r.Height(), pageRowHeight, kBandRatioNumerator, kBandRatioDenominator))
            words.push_back(r);
    }
    for (const Rect& upper : words)
        for (const Rect& lower : words)
            if (upper.bottom <= lower.top) return true;
    return false;
}

int PitchHeld(const LineGaps& g)
{
    return g.pitchPerRowHeld > 0 ? g.pitchPerRowHeld : g.pitch;
}

}  // namespace

bool RowsInBandsSetTouching(const CLayout& layout, const LineGaps& a, const Rect& ra, const LineGaps& b, const Rect& rb,
                            int pageRowHeight)
{
    if (pageRowHeight <= 0) return false;
    const auto touching = [&](const LineGaps& row, const Rect& r, const LineGaps& text) {
        return row.rows == 1 && text.rows >= 1 &&
               !Exceeds(text.rowHeight, pageRowHeight, kHeadingRatioNumerator, kHeadingRatioDenominator) &&
               RowOfTouchingBands(layout, r, pageRowHeight);
    };
    return touching(a, ra, b) || touching(b, rb, a);
}

bool CentredLinesOfOneType(const CLayout& layout, const LineGaps& a, const Rect& ra, const LineGaps& b, const Rect& rb,
                           int tolerance)
{
    if (a.rowHeight <= 0 || b.rowHeight <= 0 ||
        Exceeds(std::max(a.rowHeight, b.rowHeight), std::min(a.rowHeight, b.rowHeight), kHeadingRatioNumerator,
                kHeadingRatioDenominator))
        return false;
    // Centres doubled, so that they stay whole numbers.
    const int axis = ra.left + ra.right;
    if (!Within(rb.left + rb.right, axis, 2 * tolerance)) return false;
    return CentredOnAxis(TextRows(layout, ra), axis, tolerance) && CentredOnAxis(TextRows(layout, rb), axis, tolerance) &&
           !Within(ra.Width(), rb.Width(), 2 * tolerance);
}

bool OneEmptyRowApart(const LineGaps& upper, const Rect& u, const LineGaps& lower, const Rect& l, int pageRowHeight,
                      bool anyTypeSize)
{
    const int pu = PitchHeld(upper);
    const int pl = PitchHeld(lower);
    if (pageRowHeight <= 0 || upper.rows < kLeastRowsOfAPitch || lower.rows < kLeastRowsOfAPitch || pu <= 0 ||
        pl <= 0 || u.bottom > l.top)
        return false;
    // Rows of words run on for several type heights; a strip of letters the scan cut off at the
    // page's edge is no text block, whatever its rows' pitch.
    const auto ofWords = [](const LineGaps& g, const Rect& r) {
        return r.Width() >= kLeastWordsRowRatio * g.rowHeight;
    };
    const bool oneType = anyTypeSize
                             ? SameTypeSize(upper.rowHeight, lower.rowHeight) && ofWords(upper, u) && ofWords(lower, l)
                             : SameTypeSize(upper.rowHeight, pageRowHeight) && SameTypeSize(lower.rowHeight, pageRowHeight);
    if (Exceeds(std::max(pu, pl), std::min(pu, pl), kSamePitchNumerator, kSamePitchDenominator) || !oneType)
        return false;
    return l.top - u.bottom < 2 * std::max(pu, pl);
}

bool DifferentText(const LineGaps& a, const Rect& ra, const LineGaps& b, const Rect& rb, bool rowsSetTouching,
                   bool pitchPerRow, bool pitchPerRowHeld)
{
    const auto pitchOf = [pitchPerRow, pitchPerRowHeld](const LineGaps& g) {
        if (!pitchPerRow) return g.pitch;
        return pitchPerRowHeld ? g.pitchPerRowHeld : g.pitchPerRow;
    };
    const int pa = pitchOf(a);
    const int pb = pitchOf(b);
    if (a.rows >= 3 && b.rows >= 3 && pa > 0 && pb > 0)
        return Exceeds(std::max(pa, pb), std::min(pa, pb), kPitchRatioNumerator, kPitchRatioDenominator);
    if (rowsSetTouching && (RowsSetTouching(a, ra, b, rb) || RowsSetTouching(b, rb, a, ra))) return false;
    if (a.rows == 1 && b.rows >= 2)
        return Exceeds(a.rowHeight, b.rowHeight, kHeadingRatioNumerator, kHeadingRatioDenominator);
    if (b.rows == 1 && a.rows >= 2)
        return Exceeds(b.rowHeight, a.rowHeight, kHeadingRatioNumerator, kHeadingRatioDenominator);
    return false;
}

int PageRowHeight(const CLayout& layout)
{
    std::vector<int> heights;
    for (int i = 0; i < layout.GetBlockCount(kLevelLines); ++i) {
        const CBlock* line = layout.GetBlock(kLevelLines, i);
        if (line && line->GetRect().Height() > kRuleMaxHeight) heights.push_back(line->GetRect().Height());
    }
    return UpperMedian(std::move(heights));
}

bool LargerTypeAlone(const LineGaps& a, const LineGaps& b, int pageRowHeight)
{
    if (a.rows != 1 || b.rows != 1) return false;
    const auto larger = [pageRowHeight](const LineGaps& x, const LineGaps& y) {
        return Exceeds(x.rowHeight, y.rowHeight, kHeadingRatioNumerator, kHeadingRatioDenominator) &&
               Exceeds(x.rowHeight, pageRowHeight, kHeadingRatioNumerator, kHeadingRatioDenominator);
    };
    return larger(a, b) || larger(b, a);
}

bool HoldsText(const CBlock& block)
{
    return block.GetType() == kBlockText || block.GetType() == kBlockMixed;
}

bool EitherText(const CBlock& a, const CBlock& b)
{
    return HoldsText(a) || HoldsText(b);
}

bool SmallLineUnder(const LineGaps& area, const Rect& a, const LineGaps& line, const Rect& l)
{
    return line.rows == 1 && area.rows >= 2 && a.bottom <= l.top && l.left > a.left + kFrame2EdgeTolerance &&
           Exceeds(area.rowHeight, line.rowHeight, kHeadingRatioNumerator, kHeadingRatioDenominator);
}

Rect ColumnRect(const CLayout& layout, int columnNumber)
{
    for (const auto& column : layout.GetColumns())
        if (column->GetNumber() == columnNumber) return column->GetRect();
    constexpr int kAnywhere = std::numeric_limits<int>::max() / 2;
    return Rect(-kAnywhere, -kAnywhere, kAnywhere, kAnywhere);
}

namespace {

// The lines of `column` that are pieces of text rows, top first: rules, pictures, specks and
// dashes left out.
std::vector<Rect> TextPieces(const CLayout& layout, const Rect& column, int pageRowHeight)
{
    const int least = std::max(1, pageRowHeight / 2);
    std::vector<Rect> pieces;
    for (int i = 0; i < layout.GetBlockCount(kLevelLines); ++i) {
        const CBlock* line = layout.GetBlock(kLevelLines, i);
        if (!line || !HoldsText(*line)) continue;
        const Rect l = line->GetRect();
        if (l.Height() >= least && column.ContainsClosed(l)) pieces.push_back(l);
    }
    std::sort(pieces.begin(), pieces.end(), [](const Rect& a, const Rect& b) { return a.top < b.top; });
    return pieces;
}

// The lines of `column` a reader reads as words though the tree typed them other than text:
// from half the page's row height to two of its rows high, rules and dashes left out.
std::vector<Rect> WordsOfOtherTypes(const CLayout& layout, const Rect& column, int pageRowHeight)
{
    constexpr int kMostWordRows = 2;
    const int least = std::max(1, pageRowHeight / 2);
    std::vector<Rect> words;
    for (int i = 0; i < layout.GetBlockCount(kLevelLines); ++i) {
        const CBlock* line = layout.GetBlock(kLevelLines, i);
        if (!line || HoldsText(*line)) continue;
        const Rect l = line->GetRect();
        if (l.Height() > kRuleMaxHeight && l.Height() >= least && l.Height() <= kMostWordRows * pageRowHeight &&
            column.ContainsClosed(l))
            words.push_back(l);
    }
    return words;
}

// The pieces sharing at least half the height of the lower of the two with `row`, leftmost
// first.
std::vector<Rect> OnRow(const std::vector<Rect>& pieces, const Rect& row)
{
    std::vector<Rect> onRow;
    for (const Rect& l : pieces) {
        const int common = std::min(l.bottom, row.bottom) - std::max(l.top, row.top);
        if (2 * common >= std::min(l.Height(), row.Height()) && common > 0) onRow.push_back(l);
    }
    std::sort(onRow.begin(), onRow.end(), [](const Rect& a, const Rect& b) { return a.left < b.left; });
    return onRow;
}

// Whether the pieces on `row` hold two far apart for the type (see FarApartOnOneRow) with
// paper between them: the cells of a table's row, a running head and its page number.
// `fillers` are no cells, but a gap they stand in holds no paper.
bool CellsOnRow(const std::vector<Rect>& pieces, const Rect& row, int pageRowHeight,
                const std::vector<Rect>& fillers = {}, int leastCells = 2)
{
    const std::vector<Rect> onRow = OnRow(pieces, row);
    const std::vector<Rect> filling = OnRow(fillers, row);
    int reach = onRow.empty() ? 0 : onRow.front().right;
    int cells = 1;
    for (size_t k = 1; k < onRow.size(); ++k) {
        for (const Rect& f : filling)
            if (f.left < onRow[k].left && f.right > reach) reach = std::max(reach, f.right);
        const int height = std::max(pageRowHeight, std::min(onRow[k - 1].Height(), onRow[k].Height()));
        if (FarApartOnOneRow(onRow[k].left - reach, height, 0) && ++cells >= leastCells) return true;
        reach = std::max(reach, onRow[k].right);
    }
    return false;
}

// The pieces' rows: pieces that overlap vertically are one row.
std::vector<Rect> RowsOf(const std::vector<Rect>& pieces)
{
    std::vector<Rect> rows;
    for (const Rect& l : pieces) {
        if (!rows.empty() && l.top < rows.back().bottom)
            rows.back() = Union(rows.back(), l);
        else
            rows.push_back(l);
    }
    return rows;
}

// Whether row k of the column's rows is a table's: a row of cells next to another.
bool TableRowAt(const std::vector<Rect>& pieces, const std::vector<Rect>& rows, size_t k, int pageRowHeight,
                const std::vector<Rect>& fillers = {}, int leastCells = 2)
{
    if (!CellsOnRow(pieces, rows[k], pageRowHeight, fillers, leastCells)) return false;
    return (k > 0 && CellsOnRow(pieces, rows[k - 1], pageRowHeight, fillers, leastCells)) ||
           (k + 1 < rows.size() && CellsOnRow(pieces, rows[k + 1], pageRowHeight, fillers, leastCells));
}

}  // namespace

bool MostlyTableRows(const CLayout& layout, const Rect& column, const Rect& area, int pageRowHeight,
                     bool wordsOfOtherTypesFill, int leastCells)
{
    const std::vector<Rect> pieces = TextPieces(layout, column, pageRowHeight);
    const std::vector<Rect> fillers =
        wordsOfOtherTypesFill ? WordsOfOtherTypes(layout, column, pageRowHeight) : std::vector<Rect>{};
    const std::vector<Rect> rows = RowsOf(pieces);
    int inside = 0, ofTables = 0;
    for (size_t k = 0; k < rows.size(); ++k) {
        const Rect& row = rows[k];
        if (row.top < area.top || row.bottom > area.bottom || !OverlapHorizontally(row, area)) continue;
        ++inside;
        ofTables += TableRowAt(pieces, rows, k, pageRowHeight, fillers, leastCells);
    }
    return inside >= 2 && 2 * ofTables > inside;
}

bool FootLineUnderText(const CLayout& layout, const Rect& column, const Rect& upper, const Rect& lower,
                       int pageRowHeight)
{
    if (lower.left <= upper.left + kFrame2EdgeTolerance) return false;
    const std::vector<Rect> above = TextRows(layout, upper);
    const std::vector<Rect> below = TextRows(layout, lower);
    if (above.empty() || below.empty()) return false;
    const std::vector<Rect> pieces = TextPieces(layout, column, pageRowHeight);
    if (CellsOnRow(pieces, above.back(), pageRowHeight)) return false;
    const std::vector<Rect> rows = RowsOf(pieces);
    if (rows.empty() || !OverlapVertically(rows.back(), below.front())) return false;
    return CellsOnRow(pieces, rows.back(), pageRowHeight) && !TableRowAt(pieces, rows, rows.size() - 1, pageRowHeight);
}

bool CentredRowsSetOff(const CLayout& layout, const Rect& column, const LineGaps& a, const Rect& ra, const LineGaps& b,
                       const Rect& rb, int pageRowHeight, int tolerance)
{
    if (a.rows != 1 || b.rows != 1 || ra.bottom > rb.top) return false;
    const int gap = rb.top - ra.bottom;
    if (gap > std::min(ra.Height(), rb.Height()) || !CentredLinesOfOneType(layout, a, ra, b, rb, tolerance))
        return false;
    const Rect both = Union(ra, rb);
    for (const Rect& l : TextPieces(layout, column, pageRowHeight)) {
        if (!OverlapHorizontally(l, both)) continue;
        if (l.bottom <= ra.top && 2 * gap >= ra.top - l.bottom) return false;
        if (l.top >= rb.bottom && 2 * gap >= l.top - rb.bottom) return false;
    }
    return true;
}

bool PrintLineStandingAlone(const CLayout& layout, const LineGaps& upper, const Rect& u, const LineGaps& lower,
                            const Rect& l, int pageRowHeight, int tolerance)
{
    const int gap = l.top - u.bottom;
    if (gap <= 0 || (upper.rows != 1 && lower.rows != 1)) return false;
    // The gap a reader reads on across within the other area.
    const auto ownGap = [&](const Rect& r) {
        const std::vector<Rect> rows = TextRows(layout, r);
        if (rows.size() < 2) return rows.empty() ? 0 : rows.front().Height();
        int widest = 0;
        for (size_t k = 1; k < rows.size(); ++k) widest = std::max(widest, rows[k].top - rows[k - 1].bottom);
        return widest;
    };
    const std::vector<Rect> print = TextPieces(layout, ColumnRect(layout, 0), pageRowHeight);
    const auto noneOver = [&](const Rect& row) {
        return std::none_of(print.begin(), print.end(),
                            [&](const Rect& p) { return p.bottom <= row.top && OverlapHorizontally(p, row); });
    };
    const auto noneUnder = [&](const Rect& row) {
        return std::none_of(print.begin(), print.end(),
                            [&](const Rect& p) { return p.top >= row.bottom && OverlapHorizontally(p, row); });
    };
    // A row under text starting on its left edge reads as its last line; a last row without
    // ascenders stands up to half a row lower than the text's gaps.
    return (upper.rows == 1 && noneOver(u) && gap > ownGap(l)) ||
           (lower.rows == 1 && l.left > u.left + tolerance && noneUnder(l) && gap > ownGap(u) + pageRowHeight / 2);
}

bool RowUnderCentredLines(const CLayout& layout, const LineGaps& upper, const Rect& u, const LineGaps& lower,
                          const Rect& l, int tolerance)
{
    if (upper.rows < 2 || lower.rows != 1 || u.bottom > l.top || lower.rowHeight > upper.rowHeight ||
        2 * lower.rowHeight < upper.rowHeight)
        return false;
    const int axis = u.left + u.right;
    const std::vector<Rect> rows = TextRows(layout, u);
    if (!Within(l.left + l.right, axis, 2 * tolerance) || !CentredOnAxis(rows, axis, tolerance)) return false;
    int widestGap = 0;
    for (size_t k = 1; k < rows.size(); ++k) widestGap = std::max(widestGap, rows[k].top - rows[k - 1].bottom);
    return l.top - u.bottom <= widestGap;
}

bool FullRowAnEmptyRowUnder(const CLayout& layout, const LineGaps& upper, const Rect& u, const LineGaps& lower,
                            const Rect& l, int pageRowHeight, int tolerance)
{
    const int pitch = PitchHeld(upper);
    if (pageRowHeight <= 0 || upper.rows < kLeastRowsOfAPitch || pitch <= 0 || lower.rows != 1 || u.bottom > l.top ||
        !SameTypeSize(upper.rowHeight, pageRowHeight) || !SameTypeSize(lower.rowHeight, pageRowHeight) ||
        !Within(l.left, u.left, tolerance) || 2 * l.Width() < u.Width())
        return false;
    // Counted from the top of the text's last row, as a reader counts rows: a last row
    // without descenders ends higher than the text's rows do.
    const std::vector<Rect> rows = TextRows(layout, u);
    if (rows.empty() || l.top - rows.back().top >= 2 * pitch + upper.rowHeight) return false;
    const Rect around(u.left - tolerance, l.top - l.Height(), u.right + tolerance, l.bottom + l.Height());
    int end = l.right;
    for (const Rect& piece : OnRow(TextPieces(layout, around, pageRowHeight), l)) end = std::max(end, piece.right);
    return Within(end, u.right, tolerance);
}

}  // namespace FrameMeasures
