// The sections a gutter's spanning blocks cut a column into: each band of them a section of
// its own, the runs between them cut into columns where lines lie on both sides, a line apart
// at the head or the foot of a run kept whole, and a line or two beside columns carried on
// with them.
#include "layout/global/GutterSections.h"
#include "layout/model/Block.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace GlobalCuts {

// A line at the top or the foot of a stretch stands apart from it across a gap more than
// this many times the stretch's usual line gap.
constexpr int kApartGapRatio = 2;

// The lines of both sides of the gutter within rows [top, bottom], counted side by side.
int SideLines(const CBlockList& blocks, const Gutter& gutter, int top, int bottom)
{
    CBlockList left;
    CBlockList right;
    for (CBlock* b : blocks) {
        if (b->GetRight() < gutter.stripLeft) left.push_back(b);
        if (b->GetLeft() > gutter.stripRight) right.push_back(b);
    }
    return LinesWithin(left, top, bottom) + LinesWithin(right, top, bottom);
}

// The sorted gaps between the lines of each side of the gutter.
std::vector<int> SideLineGaps(const CBlockList& blocks, const Gutter& gutter)
{
    std::vector<int> gaps;
    for (int side = 0; side < 2; ++side) {
        CBlockList sideBlocks;
        for (CBlock* b : blocks)
            if (side == 0 ? b->GetRight() < gutter.stripLeft : b->GetLeft() > gutter.stripRight)
                sideBlocks.push_back(b);
        const auto lines = LineRows(sideBlocks, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        for (size_t k = 1; k < lines.size(); ++k) gaps.push_back(lines[k].first - lines[k - 1].second);
    }
    std::sort(gaps.begin(), gaps.end());
    return gaps;
}

// The gap between two lines of the sides of the gutter past which they stand apart: this many
// times the sides' usual line gap; 0 where the sides hold fewer than two lines.
int ApartLineGap(const CBlockList& blocks, const Gutter& gutter)
{
    const std::vector<int> gaps = SideLineGaps(blocks, gutter);
    return gaps.empty() ? 0 : kApartGapRatio * std::max(gaps[gaps.size() / 2], 1);
}

// The first (or the last) line of blocks lying within [top, bottom]: the blocks that start
// by the end of the topmost one (end after the start of the lowest one), and the gap to the
// blocks after (before) it; no gap when a block reaches across.
struct LineApart {
    int top = 0;
    int bottom = 0;
    int gap = 0;
};

LineApart FirstLine(const CBlockList& blocks, int top, int bottom, bool fromFoot)
{
    const CBlock* edge = nullptr;
    for (const CBlock* b : blocks)
        if (!edge || (fromFoot ? b->GetBottom() > edge->GetBottom() : b->GetTop() < edge->GetTop())) edge = b;
    LineApart line{edge->GetTop(), edge->GetBottom(), 0};
    int next = fromFoot ? top : bottom;
    bool any = false;
    for (const CBlock* b : blocks) {
        const bool inLine = fromFoot ? b->GetBottom() >= edge->GetTop() : b->GetTop() <= edge->GetBottom();
        if (inLine) {
            line.top = std::min(line.top, b->GetTop());
            line.bottom = std::max(line.bottom, b->GetBottom());
        }
    }
    for (const CBlock* b : blocks) {
        if (b->GetTop() >= line.top && b->GetBottom() <= line.bottom) continue;
        if (fromFoot ? b->GetBottom() >= line.top : b->GetTop() <= line.bottom) return {line.top, line.bottom, 0};
        next = fromFoot ? (any ? std::max(next, b->GetBottom()) : b->GetBottom())
                        : (any ? std::min(next, b->GetTop()) : b->GetTop());
        any = true;
    }
    if (!any) return {line.top, line.bottom, 0};
    line.gap = fromFoot ? line.top - next : next - line.bottom;
    return line;
}

// The merged runs split where blocks cross the gutter: each band of spanning blocks (grown
// by the blocks beside it, so no block is cut) is a section of its own.
std::vector<SectionRows> SplitAtSpanningBands(const CIntervalList& merged, const CBlockList& blocks,
                                              const Gutter& gutter, bool columnsCarryOn)
{
    const std::vector<std::pair<int, int>>& bands = gutter.bands;

    // Rows of the blocks of one piece, which holds blocks on both sides of the gutter when
    // it holds no spanning block. A single line across the gutter (a running head, a
    // heading) stays whole, also at the top or the foot of the piece when a wider gap than
    // the piece's own line gaps parts it from the lines there.
    const auto piece = [&](int start, int end, bool band, bool flanked, std::vector<SectionRows>& out) {
        CBlockList inside;
        for (CBlock* b : blocks)
            if (b->GetTop() >= start && b->GetBottom() <= end) inside.push_back(b);
        if (inside.empty()) return;
        int top = inside.front()->GetTop();
        int bottom = inside.front()->GetBottom();
        for (const CBlock* b : inside) {
            top = std::min(top, b->GetTop());
            bottom = std::max(bottom, b->GetBottom());
        }
        if (band) {
            out.push_back({top, bottom, false, false, flanked});
            return;
        }
        const std::vector<int> gaps = SideLineGaps(inside, gutter);
        const int usual = gaps.empty() ? 0 : std::max(gaps[gaps.size() / 2], 1);
        const LineApart head = FirstLine(inside, top, bottom, false);
        const LineApart foot = FirstLine(inside, top, bottom, true);
        const auto apart = [&](const LineApart& line) {
            return usual > 0 && line.gap > kApartGapRatio * usual &&
                   OnBothSides(inside, {line.top, line.bottom}, gutter.stripLeft, gutter.stripRight);
        };
        const bool headApart = apart(head);
        const bool footApart = apart(foot) && (!headApart || foot.top > head.bottom);
        const int from = headApart ? head.bottom + head.gap : top;
        const int to = footApart ? foot.top - foot.gap : bottom;
        if (headApart) out.push_back({head.top, head.bottom, false});
        if (from <= to) {
            const bool across = SideLines(inside, gutter, from, to) > 2;
            const bool fewLines =
                !across && OnBothSides(inside, {from, to}, gutter.stripLeft, gutter.stripRight);
            out.push_back({from, to, across, false, false, fewLines});
        }
        if (footApart) out.push_back({foot.top, foot.bottom, false});
    };

    std::vector<SectionRows> sections;
    for (int i = 0; i <= merged.GetCount(); ++i) {
        int from = static_cast<int>(merged.GetStarts()[i]);
        const int to = static_cast<int>(merged.GetEnds()[i]);
        // Where no spanning block interrupts the gutter between stretches of columns, but
        // a heading or a picture only stands over or under them, a run that no band enters
        // (the columns, with the heading apart) or that one band fills (the heading alone)
        // is the section the plain cuts make, and the plain recut finds its columns where the
        // plain cuts would: a user's split of such a section, and the learnt rules that make
        // it, keep their meaning.
        const bool crossed = gutter.interrupted || std::any_of(bands.begin(), bands.end(), [&](const auto& band) {
            return band.second >= from && band.first <= to && !(band.first <= from && band.second >= to);
        });
        if (!crossed) {
            sections.push_back({from, to, false, true});
            continue;
        }
        for (size_t k = 0; k < bands.size(); ++k) {
            const auto [bandTop, bandBottom] = bands[k];
            if (bandBottom < from || bandTop > to) continue;
            if (bandTop > from) piece(from, bandTop - 1, false, false, sections);
            piece(std::max(from, bandTop), std::min(to, bandBottom), true, gutter.flanked[k] != 0, sections);
            from = bandBottom + 1;
        }
        if (from <= to) piece(from, to, false, false, sections);
    }
    if (!columnsCarryOn) return sections;
    // A line or two of both columns next to rows cut into columns, at the columns' own
    // spacing, is where those columns go on, not a line across them.
    const int apartGap = ApartLineGap(blocks, gutter);
    if (apartGap == 0) return sections;
    const auto cutIntoColumns = [](const SectionRows& s) { return s.acrossGutter || s.flanked; };
    for (size_t k = 0; k < sections.size(); ++k) {
        if (!sections[k].fewLines) continue;
        const bool afterColumns = k > 0 && cutIntoColumns(sections[k - 1]) &&
                                  sections[k].start - sections[k - 1].end <= apartGap;
        const bool beforeColumns = k + 1 < sections.size() && cutIntoColumns(sections[k + 1]) &&
                                   sections[k + 1].start - sections[k].end <= apartGap;
        sections[k].acrossGutter = afterColumns || beforeColumns;
    }
    return sections;
}

}  // namespace GlobalCuts
