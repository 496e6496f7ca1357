// Local analysis, last two builds: sets of lines into frame1 areas by eight placement
// rules inside one column, and frame1 areas into frame2 areas by the gap statistics of
// their lines, then (with several columns) by each column's own gap statistics.
#include "layout/LocalAnalysisSteps.h"

#include <algorithm>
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

// One scan of the frame1 build: the area under construction (index n of level 3) and the
// sets it may take in.
class Frame1Scan {
public:
    Frame1Scan(CLayout& layout, Candidates& sets, int& n, int columnNumber)
        : m_layout(layout),
          m_sets(sets),
          m_n(n),
          m_column(columnNumber)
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
    Candidates& m_sets;
    int& m_n;
    const int m_column;
};

struct LineGaps {
    int mean = 0;
    int deviation = 0;
};

// Gap statistics of the lines lying wholly inside `rect`.
LineGaps LineGapsIn(const CLayout& layout, const Rect& rect)
{
    CAreaBitmap area(rect);
    area.CollectBlocks(*layout.GetLevel(kLevelLines), layout.GetBlockCount(kLevelLines));
    LineGaps gaps;
    gaps.mean = area.GetMeanGap();
    gaps.deviation = area.GetGapDeviation(gaps.mean);
    return gaps;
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

}  // namespace

Problems CLayout::BuildFrame1()
{
    Problems problems;
    ClearLevel(*this, kLevelFrame1);
    Candidates sets(*this, kLevelSetsOfLines);
    int n = 0;
    try {
        for (int i = 0; i < sets.Count(); ++i) {
            if (!sets.free[i]) continue;
            StartComposite(*this, kLevelFrame1, n, *GetBlock(kLevelSetsOfLines, i));
            sets.free[i] = 0;
            Frame1Scan scan(*this, sets, n, sets.column[i]);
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
    Problems problems;
    ClearLevel(*this, kLevelFrame2);
    Candidates frames(*this, kLevelFrame1);
    int n = 0;
    try {
        for (int i = 0; i < frames.Count(); ++i) {
            if (!frames.free[i]) continue;
            StartComposite(*this, kLevelFrame2, n, *GetBlock(kLevelFrame1, i))->SetLabel(kUndefinedLabel);
            frames.free[i] = 0;
            const int column = frames.column[i];
            LineGaps own = LineGapsIn(*this, GetBlock(kLevelFrame2, n)->GetRect());

            for (int j = i + 1; j < frames.Count(); ++j) {
                if (!frames.IsFreeIn(j, column)) continue;
                const CBlock& g = *GetBlock(kLevelFrame1, j);
                const CBlock& area = *GetBlock(kLevelFrame2, n);
                const Rect a = area.GetRect();
                const Rect r = g.GetRect();
                const LineGaps gaps = Combine(own, LineGapsIn(*this, r));
                const bool joins = r.top - a.bottom <= gaps.mean + gaps.deviation + kFrame2GapAllowance &&
                                   a.bottom <= r.top && EdgesAgreeForFrame2(a, r) &&
                                   area.GetType() != kBlockHorizontalLine && g.GetType() != kBlockHorizontalLine;
                if (!joins) continue;
                const Rect grown(std::min(a.left, r.left), a.top, std::max(a.right, r.right), r.bottom);
                JoinFrame2(*this, n, grown, g.GetType(), {g.GetNumber()});
                frames.free[j] = 0;
                own = LineGapsIn(*this, grown);
            }
            ++n;
        }
    } catch (const std::bad_alloc&) {
        ReportOutOfMemory(problems);
        n = StoredBlocks(*this, kLevelFrame2);
    }
    CloseLevel(*this, kLevelFrame2, n);

    if (m_columns.size() <= 1) return problems;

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
                    const bool aligned = c.bottom <= r.top && gap <= meanGap && gap < maxGap &&
                                         EdgesAgreeForFrame2(c, r) && b->GetType() != kBlockHorizontalLine;
                    const bool sideBySide = OverlapVertically(c, r) && HorizontalGap(c, r) < maxHorizontalGap;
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
    return problems;
}
