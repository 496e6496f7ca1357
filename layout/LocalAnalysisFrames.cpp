// Local analysis, last two builds: sets of lines into frame1 areas by eight placement
// rules inside one column, and frame1 areas into frame2 areas by the gap statistics of
// their lines, then (with several columns) by each column's own gap statistics.
#include "layout/LayoutRules.h"
#include "layout/LocalAnalysisSteps.h"
#include "layout/Projection.h"

#include <algorithm>
#include <cmath>
#include <new>

using namespace LocalAnalysisSteps;

namespace {

// Largest vertical gap, in layout units, between a frame1 area and a set that joins it.
constexpr int kFrame1MaxGap = 6;
constexpr int kFrame1Tolerance = 4;
// Edges of frame2 areas agree within this many units, inclusive.
constexpr int kFrame2EdgeTolerance = 6;
// Added to the mean gap plus deviation of the lines to admit a vertical gap in frame2.
constexpr int kFrame2GapAllowance = 5;

// A reader keeps apart text of another type size or line pitch: areas whose line pitches
// differ by more than a quarter (numerator / denominator of the larger over the smaller),
// or a single line this much taller than the lines of the area it would join.
constexpr int kPitchRatioNumerator = 5;
constexpr int kPitchRatioDenominator = 4;
constexpr int kHeadingRatioNumerator = 3;
constexpr int kHeadingRatioDenominator = 2;
// A rule between areas is at most this many layout units high, at least this many long and
// this many times as long as it is high, whatever type the classifier gave it; a dash is
// shorter.
constexpr int kRuleMaxHeight = 2;
constexpr int kRuleMinLength = 24;
constexpr int kRuleMinLengthRatio = 8;
// A first line indented by at least half a line's height (and this many units) from the
// lines after it starts a paragraph.
constexpr int kLeastParagraphIndent = 2;
// A line is centred when its insets from both edges differ by at most a quarter of their sum.
constexpr int kCentredInsetTolerance = 4;
// Pieces of one line lie at most this many line heights apart, and are at most this many
// times as high as the page's lines.
constexpr int kPieceGapRatio = 3;
constexpr int kPieceMaxRowRatio = 2;
// Rows of a paragraph that the reduction sets touching span at most this many pitches (and
// a row height): higher rows are a table's.
constexpr int kMostRowsSetTouching = 3;

bool Within(int value, int reference, int tolerance)
{
    return reference - tolerance <= value && value <= reference + tolerance;
}

bool EdgesAgreeForFrame2(const Rect& a, const Rect& b)
{
    return Within(b.left, a.left, kFrame2EdgeTolerance) || Within(b.right, a.right, kFrame2EdgeTolerance);
}

// Free entries and column numbers of the blocks of the level below, in level order.
struct Candidates {
    std::vector<char> free;
    std::vector<int> column;

    Candidates(const CLayout& layout, int level)
    {
        const int count = layout.GetBlockCount(level);
        free.assign(static_cast<size_t>(count), 0);
        column.assign(static_cast<size_t>(count), 0);
        for (int i = 0; i < count; ++i) {
            if (const CBlock* block = layout.GetBlock(level, i)) {
                free[i] = 1;
                column[i] = ColumnNumberOf(layout, *block);
            }
        }
    }
    int Count() const { return static_cast<int>(free.size()); }
    bool IsFreeIn(int index, int columnNumber) const { return free[index] && column[index] == columnNumber; }
};

struct LineGaps {
    int mean = 0;
    int deviation = 0;
    // The text rows of the area: its lines lying wholly inside it, those that overlap
    // vertically taken as one row (the pieces of a line that the lines build kept apart).
    int rows = 0;
    int rowHeight = 0;  // the median height of the rows
    int pitch = 0;      // the median distance from the top of a row to the top of the next
    // The pitch with each row as high as two or three of the page's rows (rows the page's
    // reduction set touching) counted as that many rows.
    int pitchPerRow = 0;
    int firstIndent = 0;  // how far the first row starts right of the area's other rows
};

int Median(std::vector<int> values)
{
    if (values.empty()) return 0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// The text rows of the lines lying wholly inside `rect`, top first: lines that overlap
// vertically are one row. With `touchingLinesOneRow`, lines that touch with no empty row
// between them are one row too (a stroke of a figure that the page's reduction parted from
// the rest).
std::vector<Rect> TextRows(const CLayout& layout, const Rect& rect, bool touchingLinesOneRow = false)
{
    CAreaBitmap area(rect);
    area.CollectBlocks(*layout.GetLevel(kLevelLines), layout.GetBlockCount(kLevelLines));
    std::vector<Rect> lines;
    for (const CBlock* line : area.GetBlocks()) lines.push_back(line->GetRect());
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

// Gap statistics of the text rows lying wholly inside `rect`. The gaps are those between
// rows, not between lines in level order: two pieces of one row would give a negative gap
// and a deviation that admits any gap. With `oneRow`, the height of one row of the page's
// type, the pitch per row is measured too.
LineGaps LineGapsIn(const CLayout& layout, const Rect& rect, bool touchingLinesOneRow = false, int oneRow = 0)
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
    gaps.rowHeight = Median(heights);
    if (rows.size() >= 2) {
        int otherLeft = rows[1].left;
        for (size_t k = 2; k < rows.size(); ++k) otherLeft = std::min(otherLeft, rows[k].left);
        gaps.firstIndent = rows[0].left - otherLeft;
    }
    gaps.pitch = Median(pitches);
    if (oneRow > 0) {
        std::vector<int> perRow;
        for (size_t k = 1; k < rows.size(); ++k)
            perRow.push_back((rows[k].top - rows[k - 1].top) /
                             std::max(1, (rows[k - 1].Height() + oneRow / 2) / oneRow));
        gaps.pitchPerRow = Median(std::move(perRow));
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

bool Exceeds(int larger, int smaller, int numerator, int denominator)
{
    return static_cast<long long>(larger) * denominator > static_cast<long long>(smaller) * numerator;
}

// Whether `row`, a single row of height `r`, is rows of the text `text` (of rectangle `t`)
// beside it that the page's reduction set touching: as wide as the text, edge to edge, and as
// high as two to four of its rows at its pitch. A heading is set in from an edge of the text
// below it, or stands apart from it by more than the text's own line gaps (which the callers
// measure); the rows of a paragraph run from edge to edge. Higher rows are a table's.
bool RowsSetTouching(const LineGaps& row, const Rect& r, const LineGaps& text, const Rect& t)
{
    return row.rows == 1 && text.rows >= 2 && text.pitch > 0 && Within(r.left, t.left, kFrame2EdgeTolerance) &&
           Within(r.right, t.right, kFrame2EdgeTolerance) && r.Height() >= text.pitch + text.rowHeight &&
           r.Height() <= kMostRowsSetTouching * text.pitch + text.rowHeight;
}

// Whether the text of two areas differs as a reader sees it: both with two or more pitches
// that differ by more than a quarter, or one a single row much taller than the other's rows
// (a heading over its text). With `rowsSetTouching`, a tall single row that is rows of the
// other's text set touching is no heading.
bool DifferentText(const LineGaps& a, const Rect& ra, const LineGaps& b, const Rect& rb, bool rowsSetTouching,
                   bool pitchPerRow = false)
{
    const int pa = pitchPerRow ? a.pitchPerRow : a.pitch;
    const int pb = pitchPerRow ? b.pitchPerRow : b.pitch;
    if (a.rows >= 3 && b.rows >= 3 && pa > 0 && pb > 0)
        return Exceeds(std::max(pa, pb), std::min(pa, pb), kPitchRatioNumerator, kPitchRatioDenominator);
    if (rowsSetTouching && (RowsSetTouching(a, ra, b, rb) || RowsSetTouching(b, rb, a, ra))) return false;
    if (a.rows == 1 && b.rows >= 2) return Exceeds(a.rowHeight, b.rowHeight, kHeadingRatioNumerator, kHeadingRatioDenominator);
    if (b.rows == 1 && a.rows >= 2) return Exceeds(b.rowHeight, a.rowHeight, kHeadingRatioNumerator, kHeadingRatioDenominator);
    return false;
}

// The median height of the page's lines, rules and dashes left out: the height of its body
// type.
int PageRowHeight(const CLayout& layout)
{
    std::vector<int> heights;
    for (int i = 0; i < layout.GetBlockCount(kLevelLines); ++i) {
        const CBlock* line = layout.GetBlock(kLevelLines, i);
        if (line && line->GetRect().Height() > kRuleMaxHeight) heights.push_back(line->GetRect().Height());
    }
    return Median(std::move(heights));
}

// Whether of two single rows one is set in type larger than the other's and than the page's
// body type, both by half: a heading over or under a line of text. Single rows differ in
// height by their ascenders and descenders alone, so the page's type is the measure too.
bool LargerTypeAlone(const LineGaps& a, const LineGaps& b, int pageRowHeight)
{
    if (a.rows != 1 || b.rows != 1) return false;
    const auto larger = [pageRowHeight](const LineGaps& x, const LineGaps& y) {
        return Exceeds(x.rowHeight, y.rowHeight, kHeadingRatioNumerator, kHeadingRatioDenominator) &&
               Exceeds(x.rowHeight, pageRowHeight, kHeadingRatioNumerator, kHeadingRatioDenominator);
    };
    return larger(a, b) || larger(b, a);
}

// Whether either block holds text, whose rows are lines of type. Two pieces of one rule or
// one picture have no type size to compare, but a picture beside a line of text (its caption)
// is as much apart as a heading is.
bool EitherText(const CBlock& a, const CBlock& b)
{
    const auto text = [](const CBlock& x) { return x.GetType() == kBlockText || x.GetType() == kBlockMixed; };
    return text(a) || text(b);
}

// Whether a single row `line` under the text `area` is set in smaller type and stands away
// from its left edge (a signature mark, a figure at the foot of the page): a reader never
// reads it as the text's last line, which starts at the text's left edge.
bool SmallLineUnder(const LineGaps& area, const Rect& a, const LineGaps& line, const Rect& l)
{
    return line.rows == 1 && area.rows >= 2 && a.bottom <= l.top && l.left > a.left + kFrame2EdgeTolerance &&
           Exceeds(area.rowHeight, line.rowHeight, kHeadingRatioNumerator, kHeadingRatioDenominator);
}

// Whether the area's first row is indented from the rows after it by half a line's height or
// more: a paragraph begins there, which a reader keeps apart from the text above it.
bool StartsParagraph(const LineGaps& gaps)
{
    return gaps.rows >= 2 && gaps.firstIndent >= std::max(kLeastParagraphIndent, gaps.rowHeight / 2);
}

// A horizontal rule between areas: of type 2, or thin and long whatever its type.
bool IsRule(const CBlock& block)
{
    const Rect r = block.GetRect();
    return block.GetType() == kBlockHorizontalLine ||
           (r.Height() <= kRuleMaxHeight && r.Width() >= kRuleMinLength &&
            r.Width() >= kRuleMinLengthRatio * std::max(r.Height(), 1));
}

// Whether a rule of the level lies between `upper` and `lower`, under the one and over the
// other and across both: a reader never reads on over it (the rule over the footnotes).
bool RuleBetween(const CLayout& layout, int level, const Rect& upper, const Rect& lower)
{
    for (int i = 0; i < layout.GetBlockCount(level); ++i) {
        const CBlock* block = layout.GetBlock(level, i);
        if (!block || !IsRule(*block)) continue;
        const Rect r = block->GetRect();
        if (upper.bottom <= r.top && r.bottom <= lower.top && OverlapHorizontally(r, upper) &&
            OverlapHorizontally(r, lower))
            return true;
    }
    return false;
}

// The size of a piece's type: its height, or for a dash, which is far lower than the type
// it stands among, its length (a dash is about as long as the type is high, whereas the
// figures of a page number are only as high as the type's capitals).
int TypeScale(const Rect& piece, bool dashesByLength)
{
    return dashesByLength && piece.Height() <= kRuleMaxHeight ? std::max(piece.Width(), piece.Height())
                                                              : piece.Height();
}

// Two single rows on one line with no more than three times their type's size between them
// (the spaced dashes around a page number are that far apart): the pieces
// of one line of text (a page number between dashes, a running head cut by the lines
// build), which a reader reads as one.
bool PiecesOfOneLine(const CBlock& first, const LineGaps& ga, const CBlock& second, const LineGaps& gb,
                     bool dashesByLength)
{
    // A picture is one row of its own, but no piece of a line of text.
    if (ga.rows != 1 || gb.rows != 1 || first.GetType() == kBlockImage || second.GetType() == kBlockImage)
        return false;
    const Rect a = first.GetRect();
    const Rect b = second.GetRect();
    const int overlap = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    const int lower = std::min(a.Height(), b.Height());
    return overlap > 0 && 2 * overlap >= lower &&
           HorizontalGap(a, b) <= kPieceGapRatio * std::max(TypeScale(a, dashesByLength), TypeScale(b, dashesByLength));
}

// A single row at most half as wide as the text under or over it and centred on it: a
// heading, which the alignment rules would take in with the text.
bool CentredHeading(const CLayout& layout, const Rect& line, const Rect& text)
{
    if (2 * line.Width() > text.Width() || LineGapsIn(layout, line).rows != 1) return false;
    const int leftInset = line.left - text.left;
    const int rightInset = text.right - line.right;
    return leftInset > 0 && rightInset > 0 &&
           kCentredInsetTolerance * std::abs(leftInset - rightInset) <= leftInset + rightInset;
}

// One scan of the frame1 build: the area under construction (index n of level 3) and the
// sets it may take in.
class Frame1Scan {
public:
    Frame1Scan(CLayout& layout, const Frame1Rules& rules, Candidates& sets, int& n, int columnNumber,
               int pageRowHeight)
        : m_layout(layout),
          m_rules(rules),
          m_sets(sets),
          m_n(n),
          m_column(columnNumber),
          m_pageRowHeight(pageRowHeight)
    {
    }

    // Examines set j; answers the index at which the scan goes on.
    int Examine(int j)
    {
        if (!m_sets.IsFreeIn(j, m_column)) return j + 1;
        const CBlock& s = *Set(j);
        const CBlock& area = *Area();
        const Rect c = area.GetRect();
        const Rect r = s.GetRect();
        if (s.GetType() != area.GetType() || c.bottom > r.top || r.top - c.bottom > kFrame1MaxGap) return j + 1;
        // A heading over its text, or text of another line pitch, starts an area of its own.
        const int oneRow = m_rules.pitchPerRow ? m_pageRowHeight : 0;
        const LineGaps areaGaps = LineGapsIn(m_layout, c, false, oneRow);
        const LineGaps setGaps = LineGapsIn(m_layout, r, false, oneRow);
        if (DifferentText(areaGaps, c, setGaps, r, m_rules.rowsSetTouching, m_rules.pitchPerRow)) return j + 1;
        if (m_rules.typeSizesApart && EitherText(area, s) &&
            (SmallLineUnder(areaGaps, c, setGaps, r) || LargerTypeAlone(areaGaps, setGaps, m_pageRowHeight)))
            return j + 1;
        if (CentredHeading(m_layout, c, r) || CentredHeading(m_layout, r, c)) return j + 1;

        const bool leftAligned = Within(r.left, c.left, kFrame1Tolerance);
        const bool rightAligned = Within(r.right, c.right, kFrame1Tolerance);
        const bool indented = c.left + 5 <= r.left;
        const bool outdented = r.left <= c.left - 5;
        const bool shorter = r.right <= c.right - 5;
        const bool longer = c.right + 5 <= r.right;
        const Rect spanning(std::min(c.left, r.left), c.top, std::max(c.right, r.right), r.bottom);

        if (r.left < c.left && rightAligned) {  // rule 1
            Join(j, Rect(r.left, c.top, std::max(c.right, r.right), r.bottom));
            return j + 1;
        }
        if (leftAligned && shorter) {  // rule 2
            Join(j, spanning);
            return LookAheadA(j, c, r);
        }
        if (leftAligned) {  // rule 3
            Join(j, spanning);
            return j + 1;
        }
        if (indented && shorter) {  // rule 4
            Join(j, Rect(c.left, c.top, c.right, r.bottom));
            return j + 1;
        }
        if (outdented && longer) {  // rule 5
            Join(j, Rect(r.left, c.top, r.right, r.bottom));
            return j + 1;
        }
        if (indented && longer && r.left < c.right) {  // rule 6
            Join(j, Rect(c.left, c.top, r.right, r.bottom));
            return j + 1;
        }
        if (outdented && shorter && c.left < r.right) {  // rule 7
            Join(j, Rect(r.left, c.top, c.right, r.bottom));
            return j + 1;
        }
        if (indented && c.right - 4 <= r.right && r.right < c.right + 4)  // rule 8
            return LookAheadB(j, c, r);
        return j + 1;
    }

private:
    const CBlock* Set(int j) const { return m_layout.GetBlock(kLevelSetsOfLines, j); }
    const CBlock* Area() const { return m_layout.GetBlock(kLevelFrame1, m_n); }

    void Join(int j, const Rect& rect)
    {
        const CBlock& s = *Set(j);
        JoinComposite(m_layout, kLevelFrame1, m_n, rect, s.GetType(), {s.GetNumber()});
        m_sets.free[j] = 0;
    }

    // The set after s (index j) continues the alignment of the area as it was before s:
    // its left edge within 4, its right edge within 4 (the upper bound strict), starting 0
    // to 6 units below s, of s's type, with at least `minLines` lines. A set already taken
    // or lying in another column never qualifies.
    bool NextSetContinues(int j, const Rect& c, const Rect& r, size_t minLines) const
    {
        const int t = j + 1;
        if (t >= m_sets.Count() || !m_sets.IsFreeIn(t, m_column)) return false;
        const CBlock& next = *Set(t);
        const Rect l = next.GetRect();
        return next.GetType() == Set(j)->GetType() && Within(l.left, c.left, kFrame1Tolerance) &&
               c.right - kFrame1Tolerance <= l.right && l.right < c.right + kFrame1Tolerance && r.bottom <= l.top &&
               l.top - r.bottom <= kFrame1MaxGap && next.GetSubBlocks().size() >= minLines;
    }

    // After rule 2: a following aligned set of three or more lines opens a new area.
    int LookAheadA(int j, const Rect& c, const Rect& r)
    {
        if (!NextSetContinues(j, c, r, 3)) return j + 1;
        ++m_n;
        StartComposite(m_layout, kLevelFrame1, m_n, *Set(j + 1));
        m_sets.free[j + 1] = 0;
        return j + 2;
    }

    // Rule 8: an indented set followed by an aligned set of two or more lines opens a new
    // area holding both; otherwise it joins the current area.
    int LookAheadB(int j, const Rect& c, const Rect& r)
    {
        if (!NextSetContinues(j, c, r, 2)) {
            Join(j, Rect(c.left, c.top, std::max(c.right, r.right), r.bottom));
            return j + 1;
        }
        const CBlock& s = *Set(j);
        const CBlock& next = *Set(j + 1);
        const Rect l = next.GetRect();
        ++m_n;
        auto area = std::make_unique<CBlock>(m_n, std::min(r.left, l.left), r.top, std::max(r.right, l.right), l.bottom,
                                             s.GetType());
        area->AddSubBlock(s.GetNumber());
        area->AddSubBlock(next.GetNumber());
        m_layout.SetBlock(kLevelFrame1, m_n, std::move(area));
        m_sets.free[j] = 0;
        m_sets.free[j + 1] = 0;
        return j + 2;
    }

    CLayout& m_layout;
    const Frame1Rules& m_rules;
    Candidates& m_sets;
    int& m_n;
    const int m_column;
    const int m_pageRowHeight;  // 0 where the page's type is not measured
};

// The gutters between columns that share a section (the plain cuts leave two columns
// under a heading in one), each with the section's rows.
struct SectionGutter {
    Rect section;
    std::pair<int, int> strip;
};

// `measured`: the strips of each section in turn, when the lines were built from the same
// sections; measured here otherwise.
std::vector<SectionGutter> SectionGutters(const CLayout& layout, const GutterRules& rules,
                                         const CLayout::SectionGutterStrips& measured)
{
    const auto& sections = layout.GetSections();
    const bool reuse = measured.size() == sections.size();
    std::vector<SectionGutter> gutters;
    for (size_t i = 0; i < sections.size(); ++i)
        for (const auto& strip : reuse ? measured[i] : ColumnGutters(sections[i]->GetBlocks(), rules))
            gutters.push_back({sections[i]->GetRect(), strip});
    return gutters;
}

// Whether a gutter of a section both areas reach into lies between them: a reader reads
// down one column, never on across the gutter into the other. With `edgeRowsAcross`, a
// gutter is not between two areas on the section's first or last row that together take
// at most half its width (the pieces of a running head over the columns, of a line under
// them), unlike the first or last lines of the columns themselves.
bool GutterBetween(const std::vector<SectionGutter>& gutters, const Rect& a, const Rect& b, bool edgeRowsAcross = false)
{
    const Rect& first = a.left <= b.left ? a : b;
    const Rect& second = a.left <= b.left ? b : a;
    const int height = std::max(a.Height(), b.Height());
    return std::any_of(gutters.begin(), gutters.end(), [&](const SectionGutter& g) {
        const auto reaches = [&g](const Rect& r) { return r.top <= g.section.bottom && r.bottom >= g.section.top; };
        if (first.right >= g.strip.first || second.left <= g.strip.second || !reaches(first) || !reaches(second))
            return false;
        const bool edgeRow = (std::max(a.top, b.top) <= g.section.top + height ||
                              std::min(a.bottom, b.bottom) >= g.section.bottom - height) &&
                             2 * (second.right - first.left) <= g.section.Width();
        return !(edgeRowsAcross && edgeRow);
    });
}

// Statistics of two areas together: the mean of the non-zero means, and their deviations.
LineGaps Combine(const LineGaps& a, const LineGaps& b)
{
    if (a.mean != 0 && b.mean != 0) return {(a.mean + b.mean) / 2, (a.deviation + b.deviation) / 2};
    if (a.mean != 0) return a;
    if (b.mean != 0) return b;
    return {};
}

int JoinedType(int currentType, int memberType)
{
    return memberType == currentType ? memberType : static_cast<int>(kBlockMixed);
}

// Replaces frame2 area n by its union with a member; the result carries only "undefined".
void JoinFrame2(CLayout& layout, int n, const Rect& rect, int memberType, const std::vector<int>& memberSubBlocks)
{
    const int type = JoinedType(layout.GetBlock(kLevelFrame2, n)->GetType(), memberType);
    JoinComposite(layout, kLevelFrame2, n, rect, type, memberSubBlocks)->SetLabel(kUndefinedLabel);
}

int IndexInLevel(const CLayout& layout, int level, const CBlock* block)
{
    for (int i = 0; i < layout.GetBlockCount(level); ++i) {
        if (layout.GetBlock(level, i) == block) return i;
    }
    return -1;
}

// Whether every row of `narrow` shares rows with a row of `other`: the cells of a table's
// column stand on the rows of the column beside them.
bool RowsLineUp(const std::vector<Rect>& narrow, const std::vector<Rect>& other)
{
    return std::all_of(narrow.begin(), narrow.end(), [&other](const Rect& row) {
        return std::any_of(other.begin(), other.end(), [&row](const Rect& o) { return OverlapVertically(row, o); });
    });
}

// Whether two areas side by side are columns of one table: both text, each with two rows or
// more, every row of the narrower one on a row of the other, and a gap between them wider
// than the narrower one. Words are never set so far apart, nor columns of text so narrow
// beside their gutter; a reader reads such cells as one table, where the cuts parted them
// at the paper between its columns.
bool ColumnsOfOneTable(const CBlock& a, const std::vector<Rect>& rowsA, const CBlock& b,
                       const std::vector<Rect>& rowsB)
{
    const auto text = [](const CBlock& x) { return x.GetType() == kBlockText || x.GetType() == kBlockMixed; };
    if (!text(a) || !text(b) || IsRule(a) || IsRule(b)) return false;
    const Rect ra = a.GetRect();
    const Rect rb = b.GetRect();
    if (!OverlapVertically(ra, rb) || OverlapHorizontally(ra, rb)) return false;
    if (rowsA.size() < 2 || rowsB.size() < 2) return false;
    const bool aNarrower = ra.Width() <= rb.Width();
    const Rect& narrow = aNarrower ? ra : rb;
    if (HorizontalGap(ra, rb) <= narrow.Width()) return false;
    return aNarrower ? RowsLineUp(rowsA, rowsB) : RowsLineUp(rowsB, rowsA);
}

// Whether only paper lies between areas `a` and `b` of the level, side by side, over the rows
// they share, and every other area either lies wholly inside `rect`, their union, or keeps
// clear of it: a table's rectangle takes in no part of the text around it.
bool PaperBetweenAndAround(const CLayout& layout, int a, int b, const Rect& rect)
{
    const Rect ra = layout.GetBlock(kLevelFrame2, a)->GetRect();
    const Rect rb = layout.GetBlock(kLevelFrame2, b)->GetRect();
    const Rect between(std::min(ra.right, rb.right), std::max(ra.top, rb.top), std::max(ra.left, rb.left),
                       std::min(ra.bottom, rb.bottom));
    for (int k = 0; k < layout.GetBlockCount(kLevelFrame2); ++k) {
        if (k == a || k == b) continue;
        const Rect r = layout.GetBlock(kLevelFrame2, k)->GetRect();
        if (OverlapHorizontally(r, between) && OverlapVertically(r, between)) return false;
        if (!rect.ContainsClosed(r) && OverlapHorizontally(r, rect) && OverlapVertically(r, rect)) return false;
    }
    return true;
}

void JoinColumnsOfTables(CLayout& layout, const std::vector<SectionGutter>& gutters)
{
    // Each join may line a further column up with the grown table: go on until none joins.
    for (bool joined = true; joined;) {
        joined = false;
        const int count = layout.GetBlockCount(kLevelFrame2);
        std::vector<std::vector<Rect>> rows;
        for (int k = 0; k < count; ++k) rows.push_back(TextRows(layout, layout.GetBlock(kLevelFrame2, k)->GetRect()));
        for (int i = 0; i < count && !joined; ++i) {
            for (int j = i + 1; j < count && !joined; ++j) {
                const CBlock& a = *layout.GetBlock(kLevelFrame2, i);
                const CBlock& b = *layout.GetBlock(kLevelFrame2, j);
                const Rect grown = Union(a.GetRect(), b.GetRect());
                if (!ColumnsOfOneTable(a, rows[i], b, rows[j]) || GutterBetween(gutters, a.GetRect(), b.GetRect()) ||
                    !PaperBetweenAndAround(layout, i, j, grown))
                    continue;
                JoinFrame2(layout, i, grown, b.GetType(), b.GetSubBlocks());
                layout.RemoveBlock(kLevelFrame2, j);
                layout.SetBlockCount(kLevelFrame2, layout.GetLevel(kLevelFrame2)->MergeOverlapping(1));
                joined = true;
            }
        }
    }
}

}  // namespace

Problems CLayout::BuildFrame1()
{
    Problems problems;
    ClearLevel(*this, kLevelFrame1);
    Candidates sets(*this, kLevelSetsOfLines);
    const Frame1Rules& rules = StoredRules::ForMark(m_regionCuts).frame1;
    const int pageRowHeight = rules.typeSizesApart ? PageRowHeight(*this) : 0;
    int n = 0;
    try {
        for (int i = 0; i < sets.Count(); ++i) {
            if (!sets.free[i]) continue;
            StartComposite(*this, kLevelFrame1, n, *GetBlock(kLevelSetsOfLines, i));
            sets.free[i] = 0;
            Frame1Scan scan(*this, rules, sets, n, sets.column[i], pageRowHeight);
            for (int j = i + 1; j < sets.Count();) j = scan.Examine(j);
            ++n;
        }
    } catch (const std::bad_alloc&) {
        ReportOutOfMemory(problems);
        n = StoredBlocks(*this, kLevelFrame1);
    }
    CloseLevel(*this, kLevelFrame1, n);
    return problems;
}

Problems CLayout::BuildFrame2()
{
    return BuildFrame2(SectionGutterStrips{});
}

Problems CLayout::BuildFrame2(const SectionGutterStrips& sectionGutters)
{
    Problems problems;
    ClearLevel(*this, kLevelFrame2);
    Candidates frames(*this, kLevelFrame1);
    const Frame2Rules& rules = StoredRules::ForMark(m_regionCuts).frame2;
    const std::vector<SectionGutter> gutters = SectionGutters(*this, rules.gutters, sectionGutters);
    const bool rowsSetTouching = rules.rowsSetTouching;
    const int pageRowHeight = rules.typeSizesApart || rules.dashesJoinPageNumbers ? PageRowHeight(*this) : 0;
    const int oneRow = rules.pitchPerRow ? pageRowHeight : 0;
    int n = 0;
    try {
        for (int i = 0; i < frames.Count(); ++i) {
            if (!frames.free[i]) continue;
            StartComposite(*this, kLevelFrame2, n, *GetBlock(kLevelFrame1, i))->SetLabel(kUndefinedLabel);
            frames.free[i] = 0;
            const int column = frames.column[i];
            LineGaps own = LineGapsIn(*this, GetBlock(kLevelFrame2, n)->GetRect(), false, oneRow);

            for (int j = i + 1; j < frames.Count(); ++j) {
                if (!frames.IsFreeIn(j, column)) continue;
                const CBlock& g = *GetBlock(kLevelFrame1, j);
                const CBlock& area = *GetBlock(kLevelFrame2, n);
                const Rect a = area.GetRect();
                const Rect r = g.GetRect();
                const LineGaps theirs = LineGapsIn(*this, r, false, oneRow);
                const LineGaps gaps = Combine(own, theirs);
                if (IsRule(area) || IsRule(g)) continue;
                const bool below =
                    !GutterBetween(gutters, a, r) &&
                    r.top - a.bottom <= gaps.mean + gaps.deviation + kFrame2GapAllowance && a.bottom <= r.top &&
                    EdgesAgreeForFrame2(a, r) && !DifferentText(own, a, theirs, r, rowsSetTouching, rules.pitchPerRow) &&
                    !(rules.typeSizesApart && EitherText(area, g) &&
                      (SmallLineUnder(own, a, theirs, r) || LargerTypeAlone(own, theirs, pageRowHeight))) &&
                    !RuleBetween(*this, kLevelFrame1, a, r) &&
                    (rules.paragraphsWhole || !StartsParagraph(theirs));
                // Taking touching lines for one row, an area of many lines set close (a
                // picture's pieces, a table) would be one row too: a piece of a line of text
                // is no taller than twice the page's lines.
                const auto pieces = [&] {
                    if (!rules.dashesJoinPageNumbers) return PiecesOfOneLine(area, own, g, theirs, false);
                    if (pageRowHeight > 0 && std::max(a.Height(), r.Height()) > kPieceMaxRowRatio * pageRowHeight)
                        return false;
                    return PiecesOfOneLine(area, LineGapsIn(*this, a, true), g, LineGapsIn(*this, r, true), true);
                };
                if (!below && !(pieces() && !GutterBetween(gutters, a, r, true))) continue;
                const Rect grown = Union(a, r);
                JoinFrame2(*this, n, grown, g.GetType(), {g.GetNumber()});
                frames.free[j] = 0;
                own = LineGapsIn(*this, grown, false, oneRow);
            }
            ++n;
        }
    } catch (const std::bad_alloc&) {
        ReportOutOfMemory(problems);
        n = StoredBlocks(*this, kLevelFrame2);
    }
    CloseLevel(*this, kLevelFrame2, n);

    if (m_columns.size() <= 1) {
        if (rules.joinTableColumns) JoinColumnsOfTables(*this, gutters);
        return problems;
    }

    try {
        for (const auto& column : m_columns) {
            column->CollectBlocks(*GetLevel(kLevelFrame2), GetBlockCount(kLevelFrame2));
            const int meanGap = column->GetMeanGap();
            const int maxGap = column->GetMaxGap();
            const int maxHorizontalGap = column->GetMaxHorizontalGap();
            // Handles of the blocks still to examine; the column's own list would keep
            // pointers to the blocks this pass releases.
            const CBlockList blocks = column->GetBlocks();
            column->GetBlocks().clear();
            const int countBefore = GetBlockCount(kLevelFrame2);
            int removed = 0;

            if (!blocks.empty()) {
                int current = IndexInLevel(*this, kLevelFrame2, blocks.front());
                for (size_t k = 1; k < blocks.size(); ++k) {
                    CBlock* b = blocks[k];
                    const Rect c = GetBlock(kLevelFrame2, current)->GetRect();
                    const Rect r = b->GetRect();
                    const int gap = r.top - c.bottom;
                    // The column's statistics admit what the two areas' own lines do not: a
                    // running head over its text, a footnote under it, two marginal notes.
                    // Areas without lines (none of the level below) have only the column's.
                    const LineGaps own = LineGapsIn(*this, c, false, oneRow);
                    const LineGaps theirs = LineGapsIn(*this, r, false, oneRow);
                    const LineGaps both = Combine(own, theirs);
                    const bool measured = own.rows > 0 || theirs.rows > 0;
                    const bool apart =
                        IsRule(*b) || DifferentText(own, c, theirs, r, rowsSetTouching, rules.pitchPerRow) ||
                        GutterBetween(gutters, c, r) ||
                        (rules.typeSizesApart && EitherText(*GetBlock(kLevelFrame2, current), *b) &&
                         (SmallLineUnder(own, c, theirs, r) || LargerTypeAlone(own, theirs, pageRowHeight))) ||
                        (c.bottom <= r.top && RuleBetween(*this, kLevelFrame2, c, r));
                    const bool aligned = !apart && (rules.paragraphsWhole || !StartsParagraph(theirs)) &&
                                         c.bottom <= r.top &&
                                         gap <= meanGap && gap < maxGap &&
                                         (!measured || gap <= both.mean + both.deviation + kFrame2GapAllowance) &&
                                         EdgesAgreeForFrame2(c, r);
                    const bool farOnOneRow = rules.farPiecesApart && own.rows == 1 && theirs.rows == 1 &&
                                             FarApartOnOneRow(HorizontalGap(c, r), std::max(c.Height(), r.Height()), 0);
                    const bool sideBySide = !apart && !farOnOneRow && OverlapVertically(c, r) &&
                                            HorizontalGap(c, r) < maxHorizontalGap;
                    if (!aligned && !sideBySide) {
                        current = IndexInLevel(*this, kLevelFrame2, b);
                        continue;
                    }
                    const std::vector<int> memberSubBlocks = b->GetSubBlocks();
                    JoinFrame2(*this, current, Union(c, r), b->GetType(), memberSubBlocks);
                    RemoveBlock(kLevelFrame2, IndexInLevel(*this, kLevelFrame2, b));
                    ++removed;
                }
            }
            SetBlockCount(kLevelFrame2, countBefore - removed);
            column->CollectBlocks(*GetLevel(kLevelBasicBlocks), GetBlockCount(kLevelBasicBlocks));
        }
    } catch (const std::bad_alloc&) {
        ReportOutOfMemory(problems);
        for (const auto& column : m_columns)
            column->CollectBlocks(*GetLevel(kLevelBasicBlocks), GetBlockCount(kLevelBasicBlocks));
    }
    SetBlockCount(kLevelFrame2, GetLevel(kLevelFrame2)->MergeOverlapping(1));
    if (rules.joinTableColumns) JoinColumnsOfTables(*this, gutters);
    return problems;
}
