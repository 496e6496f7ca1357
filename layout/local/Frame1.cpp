// Sets of lines into frame1 areas by eight placement rules inside one column.
#include "layout/local/Frame1.h"
#include "layout/global/Projection.h"
#include "layout/local/FrameMeasures.h"
#include "layout/local/LocalAnalysisSteps.h"

#include <algorithm>
#include <cmath>
#include <new>

using namespace FrameMeasures;
using namespace LocalAnalysisSteps;
using namespace PageMeasures;

namespace {

// Largest vertical gap, in layout units, between a frame1 area and a set that joins it.
constexpr int kFrame1MaxGap = 6;
constexpr int kFrame1Tolerance = 4;

// A line is centred when its insets from both edges differ by at most a quarter of their sum.
constexpr int kCentredInsetTolerance = 4;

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
    Frame1Scan(CLayout& layout, const Frame1Rules& rules, Candidates& sets, int& n, int columnNumber, int pageRowHeight)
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
        if (m_rules.printLinesAloneApart && HoldsText(area) && HoldsText(s) &&
            PrintLineStandingAlone(m_layout, areaGaps, c, setGaps, r, m_pageRowHeight, kFrame1Tolerance))
            return j + 1;
        if (m_rules.footLinesApart &&
            FootLineUnderText(m_layout, ColumnRect(m_layout, m_column), c, r, m_pageRowHeight))
            return j + 1;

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

}  // namespace

Problems BuildFrame1(CLayout& layout, const Frame1Rules& rules)
{
    Problems problems;
    ClearLevel(layout, kLevelFrame1);
    Candidates sets(layout, kLevelSetsOfLines);
    const int pageRowHeight =
        rules.typeSizesApart || rules.footLinesApart || rules.printLinesAloneApart ? PageRowHeight(layout) : 0;
    int n = 0;
    try {
        for (int i = 0; i < sets.Count(); ++i) {
            if (!sets.free[i]) continue;
            StartComposite(layout, kLevelFrame1, n, *layout.GetBlock(kLevelSetsOfLines, i));
            sets.free[i] = 0;
            Frame1Scan scan(layout, rules, sets, n, sets.column[i], pageRowHeight);
            for (int j = i + 1; j < sets.Count();) j = scan.Examine(j);
            ++n;
        }
    } catch (const std::bad_alloc&) {
        ReportOutOfMemory(problems);
        n = StoredBlocks(layout, kLevelFrame1);
    }
    CloseLevel(layout, kLevelFrame1, n, {rules.captionMaxRows, rules.textRoundPicturesApart});
    return problems;
}
