// The gutter search of the global analysis: the gutter between columns that runs through
// most of a column's rows, past the blocks that span it (a heading, a picture, a rule) and the
// words of a caption set into it, and no channel through the word spaces of justified lines;
// and the strips of a plain cut that make no column (such a channel, a list's labels).
#include "layout/global/GutterSearch.h"
#include "layout/global/GlobalAnalysis.h"
#include "layout/global/Projection.h"
#include "layout/model/Layout.h"
#include "layout/model/Median.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace GlobalCuts {

// A gutter is at least this wide (layout units: about a millimetre at 300 dpi).
constexpr int kMinGutterWidth = 2;
// Each side of a gutter holds at least this many blocks over this share of the column's
// height, and the blocks across it cover at most this share of the height.
constexpr size_t kMinBlocksBesideGutter = 3;
constexpr double kMinSideExtent = 0.3;
constexpr double kMaxSpannedShare = 0.5;
// Stretches of the gutter count when at least this many lines lie on each side of them, and
// together they run through at least this share of the column's height.
constexpr int kMinLinesBesideGutter = 3;
constexpr double kMinOpenShare = 0.5;
// Each side is at least this share of the column's width.
constexpr double kMinSideWidth = 0.25;

// Closed row ranges joined where they share a row, top first.
std::vector<std::pair<int, int>> JoinOverlapping(std::vector<std::pair<int, int>> ranges)
{
    // The sides of a gutter come sorted by rows, at every position tried.
    if (!std::is_sorted(ranges.begin(), ranges.end())) std::sort(ranges.begin(), ranges.end());
    std::vector<std::pair<int, int>> joined;
    for (const auto& range : ranges) {
        if (!joined.empty() && range.first <= joined.back().second)
            joined.back().second = std::max(joined.back().second, range.second);
        else
            joined.push_back(range);
    }
    return joined;
}

// Rows of a union of row ranges, each closed; sorts `ranges`.
int RowsCovered(std::vector<std::pair<int, int>>& ranges)
{
    if (!std::is_sorted(ranges.begin(), ranges.end())) std::sort(ranges.begin(), ranges.end());
    int rows = 0;
    for (std::size_t i = 0; i < ranges.size();) {
        const int top = ranges[i].first;
        int bottom = ranges[i].second;
        for (++i; i < ranges.size() && ranges[i].first <= bottom; ++i) bottom = std::max(bottom, ranges[i].second);
        rows += bottom - top + 1;
    }
    return rows;
}

// Rows of the column's blocks.
struct RowSpan {
    int top = 0;
    int bottom = 0;
    int Height() const { return bottom - top + 1; }
};

// Row bands of the spanning blocks, grown by every block beside them that reaches out of
// them, so a section boundary at a band's edge cuts no block. A band grows by every block
// sharing a row with it, then by the blocks sharing a row with those, and so on: it is the
// rows of a run of row ranges, sorted by their tops, each sharing a row with the run so far,
// that holds a spanning block. Top first, into `bands`.
// The ranges are those of `blocks` (sorted by their tops) that `counts`; `spans` tells the
// spanning ones. The order of ranges with the same top makes no difference.
template <typename Counts, typename Spans>
void SpanningBands(const CBlockList& blocks, Counts counts, Spans spans, std::vector<std::pair<int, int>>& bands)
{
    bands.clear();
    const std::size_t n = blocks.size();
    std::size_t i = 0;
    const auto nextCounted = [&](std::size_t from) {
        while (from < n && !counts(blocks[from])) ++from;
        return from;
    };
    for (i = nextCounted(0); i < n;) {
        const int top = blocks[i]->GetTop();
        int bottom = blocks[i]->GetBottom();
        bool spanned = spans(blocks[i]);
        std::size_t j = nextCounted(i + 1);
        for (; j < n && blocks[j]->GetTop() <= bottom; j = nextCounted(j + 1)) {
            bottom = std::max(bottom, blocks[j]->GetBottom());
            spanned = spanned || spans(blocks[j]);
        }
        if (spanned) bands.emplace_back(top, bottom);
        i = j;
    }
}

// The rows of the lines (runs of rows joined by overlapping blocks) of the blocks lying
// within rows [top, bottom], top first.
std::vector<std::pair<int, int>> LineRows(const CBlockList& blocks, int top, int bottom)
{
    std::vector<std::pair<int, int>> ranges;
    for (const CBlock* b : blocks)
        if (b->GetTop() >= top && b->GetBottom() <= bottom) ranges.emplace_back(b->GetTop(), b->GetBottom());
    return JoinOverlapping(std::move(ranges));
}

int LinesWithin(const CBlockList& side, int top, int bottom)
{
    return static_cast<int>(LineRows(side, top, bottom).size());
}

// The blocks of a gutter's sides come sorted by (top, bottom), at every position tried; the
// measures below walk them in that order and allocate nothing.

// Whether the blocks of `side` lying within rows [top, bottom] make at least `wanted` lines,
// as LineRows joins them. Those blocks start at the first top at or below `top`, and none
// starts below `bottom`.
bool HasLinesWithin(const CBlockList& side, int top, int bottom, int wanted)
{
    if (wanted <= 0) return true;
    auto it = std::lower_bound(side.begin(), side.end(), top,
                               [](const CBlock* b, int row) { return b->GetTop() < row; });
    int lines = 0;
    int lineBottom = 0;
    for (; it != side.end() && (*it)->GetTop() <= bottom; ++it) {
        const CBlock* b = *it;
        if (b->GetBottom() > bottom) continue;
        if (lines > 0 && b->GetTop() <= lineBottom) {
            lineBottom = std::max(lineBottom, b->GetBottom());
            continue;
        }
        if (++lines >= wanted) return true;
        lineBottom = b->GetBottom();
    }
    return false;
}

// RowsCovered of row ranges given by their tops.
class SortedRowCover {
public:
    void Add(int top, int bottom)
    {
        if (m_open && top <= m_last) {
            m_last = std::max(m_last, bottom);
            return;
        }
        if (m_open) m_rows += m_last - m_first + 1;
        m_first = top;
        m_last = bottom;
        m_open = true;
    }
    int Rows() const { return m_open ? m_rows + m_last - m_first + 1 : m_rows; }

private:
    int m_rows = 0;
    int m_first = 0;
    int m_last = 0;
    bool m_open = false;
};

// Whether two closed row ranges are those of one line: they share more than half the rows
// of the taller.
bool InOneLine(const std::pair<int, int>& a, const std::pair<int, int>& b)
{
    const int shared = std::min(a.second, b.second) - std::max(a.first, b.first) + 1;
    return 2 * shared > std::max(a.second - a.first + 1, b.second - b.first + 1);
}

std::pair<int, int> RowsOf(const CBlock& b)
{
    return {b.GetTop(), b.GetBottom()};
}
std::pair<int, int> RowsOf(const CBlock* b)
{
    return RowsOf(*b);
}
const std::pair<int, int>& RowsOf(const std::pair<int, int>& rows)
{
    return rows;
}

// The lines of blocks or row ranges sorted by their tops: each takes the ones after it that
// share most of its rows, so a word with a descender reaching into the next line's rows
// stays a word of its own line.
// `take(item, opensLine)` is called for each item in turn; the number of lines is returned.
template <typename Sorted, typename Take> int WalkLines(const Sorted& sorted, Take take)
{
    int lines = 0;
    std::pair<int, int> line;
    for (const auto& item : sorted) {
        const std::pair<int, int> rows = RowsOf(item);
        const bool opensLine = lines == 0 || !InOneLine(line, rows);
        if (opensLine) {
            ++lines;
            line = rows;
        } else {
            line.second = std::max(line.second, rows.second);
        }
        take(item, opensLine);
    }
    return lines;
}

template <typename Sorted> int LinesOf(const Sorted& sorted)
{
    return WalkLines(sorted, [](const auto&, bool) {});
}

// The blocks of a side sorted by their tops, with the lowest bottom reached by each block and
// those before it: a block shares no row with any block before the first whose running
// bottom reaches its top.
struct SideRows {
    const CBlockList* side = nullptr;
    std::vector<int> reached;

    void Take(const CBlockList& blocks)
    {
        side = &blocks;
        reached.clear();
        for (const CBlock* s : blocks) reached.push_back(reached.empty() ? s->GetBottom()
                                                                         : std::max(reached.back(), s->GetBottom()));
    }

    // Whether a block of the side stands in one line with `b`: only those sharing a row with
    // it can, and they start at or below the first whose running bottom reaches its top.
    bool LineGoesOn(const CBlock& b) const
    {
        const auto first = std::lower_bound(reached.begin(), reached.end(), b.GetTop());
        for (auto s = side->begin() + (first - reached.begin()); s != side->end(); ++s) {
            if ((*s)->GetTop() > b.GetBottom()) break;
            if (InOneLine(RowsOf(**s), RowsOf(b))) return true;
        }
        return false;
    }
};

// The lines of the blocks of `across` that stand in one line with a block on each side:
// lines that run on across the strip. `ranges`, `leftRows` and `rightRows` are scratch.
int LinesRunningAcross(const CBlockList& across, const CBlockList& left, const CBlockList& right,
                       std::vector<std::pair<int, int>>& ranges, SideRows& leftRows, SideRows& rightRows)
{
    ranges.clear();
    leftRows.Take(left);
    rightRows.Take(right);
    for (const CBlock* b : across)
        if (leftRows.LineGoesOn(*b) && rightRows.LineGoesOn(*b)) ranges.push_back(RowsOf(*b));
    std::sort(ranges.begin(), ranges.end());
    return LinesOf(ranges);
}

bool FlankedSorted(const CBlockList& left, const CBlockList& right, int top, int bottom)
{
    return HasLinesWithin(left, top, bottom, kMinLinesBesideGutter) &&
           HasLinesWithin(right, top, bottom, kMinLinesBesideGutter);
}

// Whether the blocks of one line lie on both sides of the strip.
bool OnBothSides(const CBlockList& blocks, const std::pair<int, int>& line, int stripLeft, int stripRight)
{
    bool left = false;
    bool right = false;
    for (const CBlock* b : blocks) {
        if (b->GetTop() < line.first || b->GetBottom() > line.second) continue;
        left = left || b->GetRight() < stripLeft;
        right = right || b->GetLeft() > stripRight;
    }
    return left && right;
}

// A rule down the gutter is part of it, not a block across it.
bool IsRuleAlong(const CBlock& b, int x, const RowSpan& rows)
{
    return b.GetType() == kBlockVerticalLine && b.GetLeft() <= x && x <= b.GetRight() &&
           b.GetBottom() - b.GetTop() + 1 >= kMinSideExtent * rows.Height();
}

bool IsVerticalLineAt(const CBlock& b, int x)
{
    return b.GetType() == kBlockVerticalLine && b.GetLeft() <= x && x <= b.GetRight();
}

// Sorts pairs as std::sort does, counting them out member by member where their values lie
// close together, as a column's edges do.
void SortPairs(std::vector<std::pair<int, int>>& pairs)
{
    if (pairs.empty()) return;
    // A stable pass by one member; false where its values spread too wide for a count.
    const auto countOut = [&pairs](auto member) {
        const auto [low, high] = std::minmax_element(pairs.begin(), pairs.end(),
                                                     [&](const auto& a, const auto& b) { return member(a) < member(b); });
        const long long span = static_cast<long long>(member(*high)) - member(*low) + 1;
        if (span > 2 * static_cast<long long>(pairs.size()) + 64) return false;
        const int from = member(*low);
        std::vector<int> next(static_cast<std::size_t>(span) + 1, 0);
        for (const auto& p : pairs) ++next[static_cast<std::size_t>(member(p) - from) + 1];
        for (std::size_t k = 1; k < next.size(); ++k) next[k] += next[k - 1];
        std::vector<std::pair<int, int>> sorted(pairs.size());
        for (const auto& p : pairs) sorted[static_cast<std::size_t>(next[static_cast<std::size_t>(member(p) - from)]++)] = p;
        pairs.swap(sorted);
        return true;
    };
    if (!countOut([](const std::pair<int, int>& p) { return p.second; }) ||
        !countOut([](const std::pair<int, int>& p) { return p.first; }))
        std::sort(pairs.begin(), pairs.end());
}

// The blocks wholly left and wholly right of each position, counted and measured for all
// positions at once: whether they are enough, and wide enough, to be columns. Most
// positions fail on this alone, which lists no block.
class ColumnSides {
public:
    explicit ColumnSides(const CBlockList& blocks)
    {
        for (const CBlock* b : blocks) {
            m_byRight.emplace_back(b->GetRight(), b->GetLeft());
            m_byLeft.emplace_back(b->GetLeft(), b->GetRight());
        }
        SortPairs(m_byRight);
        SortPairs(m_byLeft);
        // The leftmost left of the first i blocks by right, the rightmost right of the
        // blocks from i on by left.
        m_leftmost.resize(m_byRight.size() + 1);
        for (std::size_t i = 0; i < m_byRight.size(); ++i)
            m_leftmost[i + 1] = i ? std::min(m_leftmost[i], m_byRight[i].second) : m_byRight[i].second;
        m_rightmost.resize(m_byLeft.size() + 1);
        for (std::size_t i = m_byLeft.size(); i-- > 0;)
            m_rightmost[i] =
                i + 1 < m_byLeft.size() ? std::max(m_rightmost[i + 1], m_byLeft[i].second) : m_byLeft[i].second;
    }

    bool CanBeColumns(int x, int columnWidth) const
    {
        const auto isColumn = [columnWidth](std::size_t count, int left, int right) {
            return count >= kMinBlocksBesideGutter && right - left + 1 >= kMinSideWidth * columnWidth;
        };
        // Blocks ending before x, and blocks starting after it.
        const auto leftEnd = std::lower_bound(m_byRight.begin(), m_byRight.end(), std::pair{x, INT_MIN});
        const auto rightBegin = std::upper_bound(m_byLeft.begin(), m_byLeft.end(), std::pair{x, INT_MAX});
        const auto leftCount = static_cast<std::size_t>(leftEnd - m_byRight.begin());
        const auto rightFrom = static_cast<std::size_t>(rightBegin - m_byLeft.begin());
        if (leftCount == 0 || rightFrom == m_byLeft.size()) return false;
        return isColumn(leftCount, m_leftmost[leftCount], (leftEnd - 1)->first) &&
               isColumn(m_byLeft.size() - rightFrom, rightBegin->first, m_rightmost[rightFrom]);
    }

private:
    std::vector<std::pair<int, int>> m_byRight;  // (right, left)
    std::vector<std::pair<int, int>> m_byLeft;   // (left, right)
    std::vector<int> m_leftmost;
    std::vector<int> m_rightmost;
};

// Bands too short to be flanked on their own, with nothing beside the gutter between them
// (the lines of a caption set into it, each with a line or two of the columns beside it),
// become one band, flanked when lines of both columns go on beside all of them.
void JoinCaptionBands(Gutter& gutter, const CBlockList& left, const CBlockList& right)
{
    std::vector<std::pair<int, int>> bands;
    std::vector<char> flanked;
    std::vector<int> members;
    const auto nothingBetween = [&](int from, int to) {
        for (const CBlockList* side : {&left, &right})
            for (const CBlock* b : *side)
                if (b->GetTop() > from && b->GetBottom() < to) return false;
        return true;
    };
    for (size_t k = 0; k < gutter.bands.size(); ++k) {
        const auto& band = gutter.bands[k];
        const bool joins = !bands.empty() && !flanked.back() && !gutter.flanked[k] &&
                           nothingBetween(bands.back().second, band.first);
        if (joins) {
            bands.back().second = band.second;
            ++members.back();
        } else {
            bands.push_back(band);
            flanked.push_back(gutter.flanked[k]);
            members.push_back(1);
        }
    }
    for (size_t k = 0; k < bands.size(); ++k) {
        if (members[k] < 2) continue;
        flanked[k] = FlankedSorted(left, right, bands[k].first, bands[k].second);
    }
    std::vector<std::pair<int, int>> result;
    std::vector<char> resultFlanked;
    size_t from = 0;
    for (size_t k = 0; k < bands.size(); ++k) {
        if (members[k] >= 2 && flanked[k]) {
            result.push_back(bands[k]);
            resultFlanked.push_back(1);
        } else {
            for (size_t m = from; m < from + static_cast<size_t>(members[k]); ++m) {
                result.push_back(gutter.bands[m]);
                resultFlanked.push_back(gutter.flanked[m]);
            }
        }
        from += static_cast<size_t>(members[k]);
    }
    gutter.bands = std::move(result);
    gutter.flanked = std::move(resultFlanked);
}

// A set of ranks below a size fixed at the start, walked in ascending order.
class RankSet {
public:
    void Reset(std::size_t size, bool full)
    {
        m_words.assign((size + 63) / 64, full ? ~std::uint64_t{0} : 0);
        if (full && size % 64 != 0) m_words.back() = (std::uint64_t{1} << (size % 64)) - 1;
        m_count = full ? size : 0;
    }
    void Insert(int i)
    {
        m_words[static_cast<std::size_t>(i) / 64] |= std::uint64_t{1} << (i % 64);
        ++m_count;
    }
    void Erase(int i)
    {
        m_words[static_cast<std::size_t>(i) / 64] &= ~(std::uint64_t{1} << (i % 64));
        --m_count;
    }
    std::size_t Count() const { return m_count; }
    bool Contains(std::size_t i) const { return (m_words[i / 64] >> (i % 64)) & 1; }
    template <typename Visit> void ForEach(Visit visit) const
    {
        for (std::size_t w = 0; w < m_words.size(); ++w)
            for (std::uint64_t bits = m_words[w]; bits != 0; bits &= bits - 1)
                visit(static_cast<int>(w * 64 + static_cast<std::size_t>(std::countr_zero(bits))));
    }
    // Visits the ranks from `first` on, ascending, while `visit` answers true.
    template <typename Visit> void ForEachFrom(std::size_t first, Visit visit) const
    {
        for (std::size_t w = first / 64; w < m_words.size(); ++w) {
            std::uint64_t bits = m_words[w];
            if (w == first / 64) bits &= ~std::uint64_t{0} << (first % 64);
            for (; bits != 0; bits &= bits - 1)
                if (!visit(w * 64 + static_cast<std::size_t>(std::countr_zero(bits)))) return;
        }
    }

private:
    std::vector<std::uint64_t> m_words;
    std::size_t m_count = 0;
};

// The blocks wholly left of each position, wholly right of it and over it, kept as the
// positions go right instead of sorted out again at each, as ranks in the order by rows of
// the blocks given; and the runs of rows SpanningBands makes of all of them. A block inside
// out lies on one side at every position, as GutterThrough takes it.
class SweptSides {
public:
    explicit SweptSides(const CBlockList& byRows) : m_blocks(byRows)
    {
        const int n = static_cast<int>(byRows.size());
        for (int i = 0; i < n; ++i) {
            const CBlock* b = byRows[static_cast<std::size_t>(i)];
            m_rects.push_back(b->GetRect());
            m_rowsProper = m_rowsProper && b->GetTop() <= b->GetBottom();
            m_toLeft.emplace_back(b->GetRight() + 1, i);
            m_offRight.emplace_back(std::min(b->GetLeft(), b->GetRight() + 1), i);
            if (b->GetLeft() <= b->GetRight()) m_onOver.emplace_back(b->GetLeft(), i);
        }
        m_left.Reset(static_cast<std::size_t>(n), false);
        m_right.Reset(static_cast<std::size_t>(n), true);
        // A block leaves the right where it comes over the position, and no longer lies over
        // it where it joins the left, unless it is inside out.
        SortPairs(m_toLeft);
        SortPairs(m_onOver);
        if (m_onOver.size() == m_offRight.size())
            m_offRight = m_onOver;
        else
            SortPairs(m_offRight);
        for (const auto& event : m_toLeft)
            if (m_rects[static_cast<std::size_t>(event.second)].left <= m_rects[static_cast<std::size_t>(event.second)].right)
                m_offOver.push_back(event);
        // The leftmost left of the blocks joining the left up to each event, and the leftmost
        // left and rightmost right of those still right from each event on.
        const auto block = [&byRows](int i) { return byRows[static_cast<std::size_t>(i)]; };
        m_leftmostJoined.resize(m_toLeft.size() + 1, INT_MAX);
        for (std::size_t k = 0; k < m_toLeft.size(); ++k)
            m_leftmostJoined[k + 1] = std::min(m_leftmostJoined[k], block(m_toLeft[k].second)->GetLeft());
        m_leftmostStaying.resize(m_offRight.size() + 1, INT_MAX);
        m_rightmostStaying.resize(m_offRight.size() + 1, INT_MIN);
        for (std::size_t k = m_offRight.size(); k-- > 0;) {
            m_leftmostStaying[k] = std::min(m_leftmostStaying[k + 1], block(m_offRight[k].second)->GetLeft());
            m_rightmostStaying[k] = std::max(m_rightmostStaying[k + 1], block(m_offRight[k].second)->GetRight());
        }
        for (int i = 0; i < n;) {
            int bottom = byRows[static_cast<std::size_t>(i)]->GetBottom();
            int j = i + 1;
            for (; j < n && byRows[static_cast<std::size_t>(j)]->GetTop() <= bottom; ++j)
                bottom = std::max(bottom, byRows[static_cast<std::size_t>(j)]->GetBottom());
            m_runs.emplace_back(byRows[static_cast<std::size_t>(i)]->GetTop(), bottom);
            m_runOf.insert(m_runOf.end(), static_cast<std::size_t>(j - i), static_cast<int>(m_runs.size()) - 1);
            i = j;
        }
        // Each run's lefts in the order its blocks leave the right, each with the least left
        // of the run's blocks from there on; one entry more per run for none.
        const std::size_t runs = m_runs.size();
        m_runJoined.assign(runs, 0);
        m_runLeftEdge.assign(runs, 0);
        m_runGone.assign(runs, 0);
        m_runFrom.assign(runs + 1, 0);
        for (int r : m_runOf) ++m_runFrom[static_cast<std::size_t>(r) + 1];
        for (std::size_t r = 0; r < runs; ++r) m_runFrom[r + 1] += m_runFrom[r] + 1;
        m_leastLeftStaying.assign(static_cast<std::size_t>(n) + runs, INT_MAX);
        std::vector<int> filled(runs, 0);
        for (const auto& [position, i] : m_offRight) {
            const auto r = static_cast<std::size_t>(m_runOf[static_cast<std::size_t>(i)]);
            m_leastLeftStaying[static_cast<std::size_t>(m_runFrom[r] + filled[r]++)] =
                m_rects[static_cast<std::size_t>(i)].left;
        }
        for (std::size_t r = 0; r < runs; ++r)
            for (int k = m_runFrom[r + 1] - 2; k >= m_runFrom[r]; --k)
                m_leastLeftStaying[static_cast<std::size_t>(k)] =
                    std::min(m_leastLeftStaying[static_cast<std::size_t>(k)],
                             m_leastLeftStaying[static_cast<std::size_t>(k) + 1]);
        m_runBegin.assign(runs + 1, n);
        for (int i = n; i-- > 0;) m_runBegin[static_cast<std::size_t>(m_runOf[static_cast<std::size_t>(i)])] = i;
        m_out.assign(static_cast<std::size_t>(n), 0);
        // The most blocks of each run standing apart from each other, one above the next: no
        // side makes more lines there. Greedily by tops, each taking the first to end.
        m_apartUpTo.assign(runs + 1, 0);
        for (std::size_t r = 0; r < runs; ++r) {
            int apart = 0;
            int end = 0;
            for (int i = m_runBegin[r]; i < m_runBegin[r + 1]; ++i) {
                const Rect& b = m_rects[static_cast<std::size_t>(i)];
                if (apart == 0 || b.top > end) {
                    ++apart;
                    end = b.bottom;
                } else {
                    end = std::min(end, b.bottom);
                }
            }
            m_apartUpTo[r + 1] = m_apartUpTo[r] + apart;
        }
        // Row by row from the first top to the last, the first rank whose top lies at or below
        // it and the last run starting at or above it, where the rows are not many more than
        // the blocks.
        if (n > 0 && static_cast<long long>(m_rects.back().top) - m_rects.front().top + 2 <= 4LL * n + 64) {
            m_tableTop = m_rects.front().top;
            const int rowsAt = m_rects.back().top - m_tableTop + 2;
            m_firstRankAt.resize(static_cast<std::size_t>(rowsAt));
            m_runAt.resize(static_cast<std::size_t>(rowsAt));
            std::size_t rank = 0;
            std::size_t run = 0;
            for (int k = 0; k < rowsAt; ++k) {
                const long long y = static_cast<long long>(m_tableTop) + k;
                while (rank < m_rects.size() && m_rects[rank].top < y) ++rank;
                while (run + 1 < m_runs.size() && m_runs[run + 1].first <= y) ++run;
                m_firstRankAt[static_cast<std::size_t>(k)] = static_cast<int>(rank);
                m_runAt[static_cast<std::size_t>(k)] = static_cast<int>(run);
            }
        }
        // The rows each side covers, row by row and run by run, where rows are the runs'.
        if (m_rowsProper && n > 0) {
            m_firstRow = m_runs.front().first;
            int lastRow = m_firstRow;
            for (const auto& run : m_runs) lastRow = std::max(lastRow, run.second);
            for (Cover* cover : {&m_leftCover, &m_rightCover}) {
                cover->uses.assign(static_cast<std::size_t>(lastRow - m_firstRow + 1), 0);
                cover->runRows.assign(runs, 0);
            }
            for (int i = 0; i < n; ++i) Rows(m_rightCover, i, 1);
        }
    }

    // Positions only go right.
    void MoveTo(int x)
    {
        const auto due = [x](const std::vector<std::pair<int, int>>& events, std::size_t& next, auto apply) {
            for (; next < events.size() && events[next].first <= x; ++next) apply(events[next].second);
        };
        const auto insert = [](std::vector<int>& ranks, int i) {
            ranks.insert(std::lower_bound(ranks.begin(), ranks.end(), i), i);
        };
        const auto erase = [](std::vector<int>& ranks, int i) {
            ranks.erase(std::lower_bound(ranks.begin(), ranks.end(), i));
        };
        for (int i : m_outRanks) m_out[static_cast<std::size_t>(i)] = 0;
        m_outRanks.clear();
        m_takenLeft = m_takenRight = 0;
        due(m_toLeft, m_nextToLeft, [&](int i) {
            if (m_rowsProper) Rows(m_leftCover, i, 1);
            m_left.Insert(i);
            const auto r = static_cast<std::size_t>(m_runOf[static_cast<std::size_t>(i)]);
            ++m_runJoined[r];
            // Blocks join in the order of their right edges.
            m_runLeftEdge[r] = m_rects[static_cast<std::size_t>(i)].right + 1;
        });
        due(m_offRight, m_nextOffRight, [&](int i) {
            if (m_rowsProper) Rows(m_rightCover, i, -1);
            m_right.Erase(i);
            ++m_runGone[static_cast<std::size_t>(m_runOf[static_cast<std::size_t>(i)])];
        });
        due(m_onOver, m_nextOnOver, [&](int i) { insert(m_over, i); });
        due(m_offOver, m_nextOffOver, [&](int i) { erase(m_over, i); });
    }

    std::size_t LeftCount() const { return m_left.Count(); }
    std::size_t RightCount() const { return m_right.Count(); }
    // The first column right of the left side, and its leftmost left; valid with a left side.
    int StripLeft() const { return m_toLeft[m_nextToLeft - 1].first; }
    int Leftmost() const { return m_leftmostJoined[m_nextToLeft]; }
    // The last column left of the right side, and its rightmost right; valid with a right side.
    int StripRight() const { return m_leftmostStaying[m_nextOffRight] - 1; }
    int Rightmost() const { return m_rightmostStaying[m_nextOffRight]; }

    void Over(CBlockList& over) const
    {
        over.clear();
        for (int i : m_over) over.push_back(m_blocks[static_cast<std::size_t>(i)]);
    }
    // The strip between the blocks of the left and those of the right, taken from the blocks
    // outside the rows of `bands` (apart from each other, top first) where there are any on
    // both sides.
    std::pair<int, int> StripBetween(const std::vector<std::pair<int, int>>& bands) const
    {
        // Of bands apart and top first, only the first that ends at or below a block's top can
        // share a row with it; the sides come by rows, so that band only moves down.
        const auto edge = [&](const RankSet& ranks, bool leftSide, bool onlyOutside, bool& found) {
            int value = 0;
            found = false;
            auto band = bands.begin();
            ranks.ForEach([&](int i) {
                const Rect& r = m_rects[static_cast<std::size_t>(i)];
                if (onlyOutside) {
                    while (band != bands.end() && band->second < r.top) ++band;
                    if (band != bands.end() && band->first <= r.bottom) return;
                }
                const int v = leftSide ? r.right + 1 : r.left - 1;
                value = found ? (leftSide ? std::max(value, v) : std::min(value, v)) : v;
                found = true;
            });
            return value;
        };
        bool leftFound = false;
        bool rightFound = false;
        int stripLeft = edge(m_left, true, true, leftFound);
        int stripRight = edge(m_right, false, true, rightFound);
        if (!leftFound || !rightFound) {
            stripLeft = edge(m_left, true, false, leftFound);
            stripRight = edge(m_right, false, false, rightFound);
        }
        return {stripLeft, stripRight};
    }

    // StripBetween of the bands the last Bands gave, where every block's rows lie within its
    // run: the blocks outside the bands are those of the other runs, whose edges are kept
    // run by run as the positions go right.
    bool CanStripByRuns() const { return m_rowsProper; }
    std::pair<int, int> StripBetweenRuns() const
    {
        const auto edges = [this](bool onlyOutside, bool& leftFound, bool& rightFound) {
            std::pair<int, int> strip{0, 0};
            leftFound = rightFound = false;
            auto band = m_runIds.begin();
            for (std::size_t r = 0; r < m_runs.size(); ++r) {
                if (onlyOutside) {
                    while (band != m_runIds.end() && static_cast<std::size_t>(*band) < r) ++band;
                    if (band != m_runIds.end() && static_cast<std::size_t>(*band) == r) continue;
                }
                if (m_runJoined[r] > 0) {
                    strip.first = leftFound ? std::max(strip.first, m_runLeftEdge[r]) : m_runLeftEdge[r];
                    leftFound = true;
                }
                const int staying = m_runFrom[r] + m_runGone[r];
                if (staying < m_runFrom[r + 1] - 1) {
                    const int v = m_leastLeftStaying[static_cast<std::size_t>(staying)] - 1;
                    strip.second = rightFound ? std::min(strip.second, v) : v;
                    rightFound = true;
                }
            }
            return strip;
        };
        bool leftFound = false;
        bool rightFound = false;
        const std::pair<int, int> outside = edges(true, leftFound, rightFound);
        return leftFound && rightFound ? outside : edges(false, leftFound, rightFound);
    }

    // Whether the blocks of `side` lying within rows [top, bottom] make at least `wanted` lines,
    // as LineRows joins them, leaving out those taken out into the strip.
    bool HasLines(const RankSet& side, int top, int bottom, int wanted) const
    {
        if (wanted <= 0) return true;
        int lines = 0;
        int lineBottom = 0;
        // Only the side's own ranks are visited: ranks come by rows, so the first whose top
        // lies below `bottom` ends the walk.
        side.ForEachFrom(FirstRankFrom(top), [&](std::size_t i) {
            const Rect& b = m_rects[i];
            if (b.top > bottom) return false;
            if (m_out[i] || b.bottom > bottom) return true;
            if (lines > 0 && b.top <= lineBottom) {
                lineBottom = std::max(lineBottom, b.bottom);
                return true;
            }
            lineBottom = b.bottom;
            return ++lines < wanted;
        });
        return lines >= wanted;
    }
    // FlankedSorted of the sides as listed.
    bool Flanked(int top, int bottom) const
    {
        // Rows whose runs hold too few blocks apart for the lines wanted are flanked on no side.
        if (m_rowsProper && !m_runs.empty() && top <= bottom) {
            // The runs meeting the rows: from the first ending at or below `top` up to the
            // last starting at or above `bottom`.
            std::size_t first = RunsStartingUpTo(top);
            if (first > 0 && m_runs[first - 1].second >= top) --first;
            const std::size_t last = RunsStartingUpTo(bottom);
            if (first >= last || m_apartUpTo[last] - m_apartUpTo[first] < kMinLinesBesideGutter) return false;
        }
        return HasLines(m_left, top, bottom, kMinLinesBesideGutter) &&
               HasLines(m_right, top, bottom, kMinLinesBesideGutter);
    }

    // Takes the blocks of each side reaching into [stripLeft, stripRight] out of it, into
    // `into` (the left's first). Those of the left joined it right of stripLeft, those of the
    // right leave it at or left of stripRight: the latest and the next of their events.
    void TakeOut(int stripLeft, int stripRight, CBlockList& into)
    {
        const auto take = [&](std::size_t from, std::size_t to, const std::vector<std::pair<int, int>>& events,
                              std::size_t& taken) {
            m_candidates.clear();
            for (std::size_t k = from; k < to; ++k) {
                const int i = events[k].second;
                const Rect& r = m_rects[static_cast<std::size_t>(i)];
                if (r.right >= stripLeft && r.left <= stripRight) m_candidates.push_back(i);
            }
            std::sort(m_candidates.begin(), m_candidates.end());
            for (int i : m_candidates) {
                m_out[static_cast<std::size_t>(i)] = 1;
                m_outRanks.push_back(i);
                into.push_back(m_blocks[static_cast<std::size_t>(i)]);
            }
            taken = m_candidates.size();
        };
        const auto byPosition = [](const std::pair<int, int>& event, int position) { return event.first <= position; };
        const auto joinedEnd = m_toLeft.begin() + static_cast<std::ptrdiff_t>(m_nextToLeft);
        const auto joinedPast = std::partition_point(m_toLeft.begin(), joinedEnd,
                                                     [&](const auto& e) { return byPosition(e, stripLeft); });
        take(static_cast<std::size_t>(joinedPast - m_toLeft.begin()), m_nextToLeft, m_toLeft, m_takenLeft);
        const auto leaving = std::partition_point(m_offRight.begin() + static_cast<std::ptrdiff_t>(m_nextOffRight),
                                                  m_offRight.end(),
                                                  [&](const auto& e) { return byPosition(e, stripRight); });
        take(m_nextOffRight, static_cast<std::size_t>(leaving - m_offRight.begin()), m_offRight, m_takenRight);
    }
    std::size_t LeftListed() const { return m_left.Count() - m_takenLeft; }
    std::size_t RightListed() const { return m_right.Count() - m_takenRight; }

    // The rows each side's listed blocks cover.
    std::pair<int, int> ListedRows()
    {
        if (!m_rowsProper) {
            const auto rowsOf = [this](const RankSet& side) {
                SortedRowCover cover;
                side.ForEach([&](int i) {
                    if (m_out[static_cast<std::size_t>(i)]) return;
                    cover.Add(m_rects[static_cast<std::size_t>(i)].top, m_rects[static_cast<std::size_t>(i)].bottom);
                });
                return cover.Rows();
            };
            return {rowsOf(m_left), rowsOf(m_right)};
        }
        // Runs share no row: the rows of a side are those of each run, and only the runs
        // blocks were taken out of change.
        m_takenRuns.clear();
        for (int i : m_outRanks) m_takenRuns.push_back(m_runOf[static_cast<std::size_t>(i)]);
        std::sort(m_takenRuns.begin(), m_takenRuns.end());
        m_takenRuns.erase(std::unique(m_takenRuns.begin(), m_takenRuns.end()), m_takenRuns.end());
        const auto rowsOf = [&](const RankSet& side, const Cover& cover) {
            int rows = cover.rows;
            for (int r : m_takenRuns) {
                rows -= cover.runRows[static_cast<std::size_t>(r)];
                SortedRowCover listed;
                for (int i = m_runBegin[static_cast<std::size_t>(r)]; i < m_runBegin[static_cast<std::size_t>(r) + 1];
                     ++i)
                    if (side.Contains(static_cast<std::size_t>(i)) && !m_out[static_cast<std::size_t>(i)])
                        listed.Add(m_rects[static_cast<std::size_t>(i)].top, m_rects[static_cast<std::size_t>(i)].bottom);
                rows += listed.Rows();
            }
            return rows;
        };
        return {rowsOf(m_left, m_leftCover), rowsOf(m_right, m_rightCover)};
    }

    // The listed blocks of each side, by rows.
    void List(CBlockList& left, CBlockList& right) const
    {
        for (const auto& side : {std::pair{&m_left, &left}, std::pair{&m_right, &right}}) {
            CBlockList* out = side.second;
            out->clear();
            side.first->ForEach([&](int i) {
                if (!m_out[static_cast<std::size_t>(i)]) out->push_back(m_blocks[static_cast<std::size_t>(i)]);
            });
        }
    }

    // SpanningBands of all the blocks, the spanning ones being `spanning`: the runs holding
    // any of them. The runs lie apart, top first, so a block's run is the last starting at or
    // above its top.
    void Bands(const CBlockList& spanning, std::vector<std::pair<int, int>>& bands)
    {
        m_runIds.clear();
        for (const CBlock* b : spanning) {
            const long long k = static_cast<long long>(b->GetTop()) - m_tableTop;
            if (k >= 0 && k < static_cast<long long>(m_runAt.size())) {
                m_runIds.push_back(m_runAt[static_cast<std::size_t>(k)]);
                continue;
            }
            const auto after = std::upper_bound(m_runs.begin(), m_runs.end(), b->GetTop(),
                                                [](int row, const std::pair<int, int>& r) { return row < r.first; });
            m_runIds.push_back(static_cast<int>(after - m_runs.begin()) - 1);
        }
        std::sort(m_runIds.begin(), m_runIds.end());
        m_runIds.erase(std::unique(m_runIds.begin(), m_runIds.end()), m_runIds.end());
        bands.clear();
        for (int k : m_runIds) bands.push_back(m_runs[static_cast<std::size_t>(k)]);
    }

private:
    // How many runs start at or above `row`.
    std::size_t RunsStartingUpTo(int row) const
    {
        const long long k = static_cast<long long>(row) - m_tableTop;
        if (m_runAt.empty() || k >= static_cast<long long>(m_runAt.size()))
            return static_cast<std::size_t>(std::upper_bound(m_runs.begin(), m_runs.end(), row,
                                                             [](int y, const std::pair<int, int>& r) { return y < r.first; }) -
                                            m_runs.begin());
        return k < 0 ? 0 : static_cast<std::size_t>(m_runAt[static_cast<std::size_t>(k)]) + 1;
    }
    // The first rank whose top lies at or below `top`.
    std::size_t FirstRankFrom(int top) const
    {
        if (m_firstRankAt.empty())
            return static_cast<std::size_t>(std::lower_bound(m_rects.begin(), m_rects.end(), top,
                                                             [](const Rect& r, int row) { return r.top < row; }) -
                                            m_rects.begin());
        const long long k = static_cast<long long>(top) - m_tableTop;
        if (k <= 0) return 0;
        return k < static_cast<long long>(m_firstRankAt.size()) ? static_cast<std::size_t>(m_firstRankAt[static_cast<std::size_t>(k)])
                                                                 : m_rects.size();
    }
    // How many of a side's blocks cover each row, and the rows covered in all and in each run.
    struct Cover {
        std::vector<int> uses;
        std::vector<int> runRows;
        int rows = 0;
    };
    void Rows(Cover& cover, int i, int change)
    {
        const Rect& r = m_rects[static_cast<std::size_t>(i)];
        int& runRows = cover.runRows[static_cast<std::size_t>(m_runOf[static_cast<std::size_t>(i)])];
        for (int y = r.top; y <= r.bottom; ++y) {
            int& uses = cover.uses[static_cast<std::size_t>(y - m_firstRow)];
            const bool wasCovered = uses > 0;
            uses += change;
            if (wasCovered != (uses > 0)) {
                cover.rows += change;
                runRows += change;
            }
        }
    }

    const CBlockList& m_blocks;
    std::vector<Rect> m_rects;  // of each rank
    std::vector<std::pair<int, int>> m_toLeft;    // (position, rank) at which a block joins the left
    std::vector<std::pair<int, int>> m_offRight;  // leaves the right
    std::vector<std::pair<int, int>> m_onOver;    // comes to lie over the position
    std::vector<std::pair<int, int>> m_offOver;   // no longer does
    std::vector<int> m_leftmostJoined;
    std::vector<int> m_leftmostStaying;
    std::vector<int> m_rightmostStaying;
    std::size_t m_nextToLeft = 0;
    std::size_t m_nextOffRight = 0;
    std::size_t m_nextOnOver = 0;
    std::size_t m_nextOffOver = 0;
    RankSet m_left;
    RankSet m_right;
    std::vector<int> m_over;
    std::vector<std::pair<int, int>> m_runs;
    std::vector<int> m_runIds;  // the runs the last Bands gave
    bool m_rowsProper = true;   // no block's top below its bottom
    std::vector<int> m_runOf;   // of each rank
    std::vector<int> m_runJoined;
    std::vector<int> m_runLeftEdge;  // right + 1 of the run's last block to join the left
    std::vector<int> m_runGone;      // of the run's blocks that left the right
    std::vector<int> m_runFrom;      // each run's first entry below
    std::vector<int> m_leastLeftStaying;
    std::vector<int> m_runBegin;  // each run's first rank
    std::vector<int> m_apartUpTo;  // of the runs before each: their blocks standing apart
    std::vector<char> m_out;      // of each rank: taken out into the strip at this position
    std::vector<int> m_outRanks;
    std::size_t m_takenLeft = 0;
    std::size_t m_takenRight = 0;
    std::vector<int> m_takenRuns;
    std::vector<int> m_candidates;
    int m_firstRow = 0;
    int m_tableTop = 0;               // the row of the tables' first entries
    std::vector<int> m_firstRankAt;   // of each row: FirstRankFrom
    std::vector<int> m_runAt;         // of each row: the last run starting at or above it
    Cover m_leftCover;
    Cover m_rightCover;
};

// What the search of a column's gutter keeps from one position to the next, so that most
// positions allocate nothing.
struct GutterScratch {
    CBlockList left;
    CBlockList right;
    CBlockList shortRules;
    CBlockList flankedRules;
    std::vector<std::pair<int, int>> bands;
    std::vector<std::pair<int, int>> ranges;
    CBlockList over;
    SideRows leftRows;
    SideRows rightRows;
};

// The gutter through x, into `gutter`: the strip between the blocks wholly left and wholly
// right of x, crossed whole by every block that covers x. With `besideInsets`, the strip is
// the one between the lines outside the rows of what covers x, and whatever reaches into it
// there interrupts it: the words of a caption or a pull quote set into the gutter stand on
// both sides of any x but belong to neither column. `blocks` are sorted by (top, bottom).
// `swept` has been moved to x.
void GutterThrough(const CBlockList& blocks, int x, const RowSpan& rows, int columnWidth, const GutterRules& rules,
                   SweptSides& swept, GutterScratch& scratch, Gutter& gutter)
{
    const bool besideInsets = rules.besideInsets;
    // A rule down one stretch of the gutter (between a heading and a picture across it) is
    // shorter than the rules down the whole column, but has lines of both columns beside it.
    const bool rulesBesideLines = rules.rulesBesideLines;
    const int height = rows.Height();
    gutter.found = false;
    gutter.spanning.clear();
    gutter.bands.clear();
    gutter.flanked.clear();
    gutter.stripLeft = gutter.stripRight = gutter.width = gutter.spannedRows = 0;
    gutter.openRows = 0;
    gutter.interrupted = false;
    CBlockList& shortRules = scratch.shortRules;
    shortRules.clear();
    // The sides are counted and measured first: most positions end there.
    if (swept.LeftCount() < kMinBlocksBesideGutter || swept.RightCount() < kMinBlocksBesideGutter) return;
    int stripLeft = swept.StripLeft();
    int stripRight = swept.StripRight();
    // Columns, not a column and its list of page numbers or its marginal figures: the width
    // of a side runs from its leftmost left to its rightmost right.
    if (stripLeft - swept.Leftmost() < kMinSideWidth * columnWidth ||
        swept.Rightmost() - stripRight < kMinSideWidth * columnWidth)
        return;
    swept.Over(scratch.over);
    bool ruleAlong = false;
    for (CBlock* b : scratch.over) {
        if (IsRuleAlong(*b, x, rows))
            ruleAlong = true;
        else
            (rulesBesideLines && IsVerticalLineAt(*b, x) ? shortRules : gutter.spanning).push_back(b);
    }
    CBlockList& flankedRules = scratch.flankedRules;
    flankedRules.clear();
    for (CBlock* rule : shortRules)
        (swept.Flanked(rule->GetTop(), rule->GetBottom()) ? flankedRules : gutter.spanning).push_back(rule);
    // The blocks of the sides and those across the gutter: all but the rules that are part of it.
    const auto counted = [&](const CBlock* b) {
        if (IsRuleAlong(*b, x, rows)) return false;
        return flankedRules.empty() || !rulesBesideLines || !IsVerticalLineAt(*b, x) ||
               std::find(flankedRules.begin(), flankedRules.end(), b) == flankedRules.end();
    };
    const auto coversX = [x](const CBlock* b) { return b->GetLeft() <= x && x <= b->GetRight(); };
    // Where every block counts, the bands are runs of them all, made once for the column.
    const bool allCounted = !ruleAlong && flankedRules.empty();
    // Past insets, the blocks of the sides reaching into the strip between them go across.
    bool intoStripMoved = false;
    const auto intoStrip = [&](const CBlock* b) { return b->GetRight() >= stripLeft && b->GetLeft() <= stripRight; };
    if (besideInsets && !gutter.spanning.empty()) {
        if (allCounted)
            swept.Bands(gutter.spanning, scratch.bands);
        else
            SpanningBands(blocks, counted, coversX, scratch.bands);
        std::tie(stripLeft, stripRight) = allCounted && swept.CanStripByRuns() ? swept.StripBetweenRuns()
                                                                                : swept.StripBetween(scratch.bands);
        intoStripMoved = true;
        // A strip too narrow is no gutter, whatever reaches into it.
        if (stripRight - stripLeft + 1 < kMinGutterWidth) return;
        swept.TakeOut(stripLeft, stripRight, gutter.spanning);
    }
    if (swept.LeftListed() < kMinBlocksBesideGutter || swept.RightListed() < kMinBlocksBesideGutter) return;
    const auto [leftRows, rightRows] = swept.ListedRows();
    gutter.stripLeft = stripLeft;
    gutter.stripRight = stripRight;
    gutter.width = stripRight - stripLeft + 1;
    if (gutter.width < kMinGutterWidth) return;
    if (!besideInsets) {
        for (const CBlock* b : gutter.spanning)
            if (b->GetLeft() >= stripLeft || b->GetRight() <= stripRight) return;
    }
    if (!besideInsets && (leftRows < kMinSideExtent * height || rightRows < kMinSideExtent * height)) return;
    // The gutter runs through stretches of several lines on each side, not between the
    // words of single lines, and those stretches make most of the column. A picture set
    // into the gutter with the columns' lines going on beside it (text wrapped round it)
    // leaves the gutter running there too.
    // The spanning blocks: those over x and those moved out of the strip.
    if (allCounted)
        swept.Bands(gutter.spanning, gutter.bands);
    else
        SpanningBands(
            blocks, counted, [&](const CBlock* b) { return coversX(b) || (intoStripMoved && intoStrip(b)); },
            gutter.bands);
    std::vector<std::pair<int, int>>& spannedRanges = scratch.ranges;
    spannedRanges.clear();
    int spannedBands = 0;
    for (const auto& [bandTop, bandBottom] : gutter.bands) {
        const bool flanked = swept.Flanked(bandTop, bandBottom);
        gutter.flanked.push_back(flanked ? 1 : 0);
        if (flanked) {
            gutter.openRows += bandBottom - bandTop + 1;
            continue;
        }
        ++spannedBands;
    }
    // The rows of each block across the gutter within a band it does not run through. Where
    // the bands are apart, top first (as blocks whose tops lie above their bottoms make
    // them), those a block lies within start at or above its top and end at or below its
    // bottom: a run of them, found by their tops and bottoms.
    const auto& bands = gutter.bands;
    bool apart = true;
    for (std::size_t k = 0; k < bands.size() && apart; ++k)
        apart = bands[k].first <= bands[k].second && (k == 0 || bands[k - 1].second < bands[k].first);
    if (spannedBands > 0)
        for (const CBlock* b : gutter.spanning) {
            auto band = bands.begin();
            auto last = bands.end();
            if (apart) {
                last = std::upper_bound(bands.begin(), bands.end(), b->GetTop(),
                                        [](int row, const std::pair<int, int>& r) { return row < r.first; });
                band = std::lower_bound(bands.begin(), last, b->GetBottom(),
                                        [](const std::pair<int, int>& r, int row) { return r.second < row; });
            }
            for (; band != last; ++band)
                if (!gutter.flanked[static_cast<std::size_t>(band - bands.begin())] && b->GetTop() >= band->first &&
                    b->GetBottom() <= band->second)
                    spannedRanges.emplace_back(b->GetTop(), b->GetBottom());
        }
    gutter.spannedRows = RowsCovered(spannedRanges);
    // A single band across the gutter (a picture over or under the columns) takes rows no
    // gutter can run through: past insets, the columns are measured against the rest.
    const bool oneBand = besideInsets && spannedBands == 1;
    const int measured = oneBand ? height - gutter.spannedRows : height;
    if (leftRows < kMinSideExtent * measured || rightRows < kMinSideExtent * measured) return;
    if (!oneBand && gutter.spannedRows > kMaxSpannedShare * height) {
        gutter.openRows = 0;
        return;
    }
    // The stretches between the bands.
    int from = rows.top;
    int openStretches = 0;
    const auto stretch = [&](int first, int last) {
        if (swept.Flanked(first, last)) {
            gutter.openRows += last - first + 1;
            ++openStretches;
        }
    };
    for (const auto& [bandTop, bandBottom] : gutter.bands) {
        if (bandTop > from) stretch(from, bandTop - 1);
        from = std::max(from, bandBottom + 1);
    }
    if (from <= rows.bottom) stretch(from, rows.bottom);
    gutter.found = gutter.openRows >= kMinOpenShare * measured;
    gutter.interrupted = openStretches >= 2;
}

// A channel through the word spaces of a text's lines is no wider than those spaces, and the
// lines on both sides of it end and start where their words happen to. A gutter between
// columns is wider than the spaces of the lines beside it, or runs along a column's straight
// edge, or along a rule or a picture, where columns are set closer than their words.
constexpr int kStraightEdgeTolerance = 2;
constexpr double kStraightEdgeShare = 0.6;
constexpr double kAlongShare = 0.5;
constexpr double kDividedShare = 0.8;

// The blocks in lines, as LinesOf counts them, each line left to right.
std::vector<CBlockList> LinesOfBlocks(CBlockList blocks)
{
    std::stable_sort(blocks.begin(), blocks.end(), [](const CBlock* a, const CBlock* b) {
        return std::pair{a->GetTop(), a->GetBottom()} < std::pair{b->GetTop(), b->GetBottom()};
    });
    std::vector<CBlockList> lines;
    WalkLines(blocks, [&lines](CBlock* b, bool opensLine) {
        if (opensLine) lines.emplace_back();
        lines.back().push_back(b);
    });
    for (CBlockList& l : lines)
        std::stable_sort(l.begin(), l.end(),
                         [](const CBlock* a, const CBlock* b) { return a->GetLeft() < b->GetLeft(); });
    return lines;
}

// Whether the lines' blocks on one side of the strip mostly reach to within the tolerance of
// it: the straight edge of a column.
bool StraightEdge(const std::vector<CBlockList>& lines, int stripLeft, int stripRight, bool leftSide)
{
    int sideLines = 0;
    int reaching = 0;
    for (const CBlockList& l : lines) {
        bool any = false;
        int reach = leftSide ? INT_MIN : INT_MAX;
        for (const CBlock* b : l) {
            if (leftSide ? b->GetRight() >= stripLeft : b->GetLeft() <= stripRight) continue;
            any = true;
            reach = leftSide ? std::max(reach, b->GetRight()) : std::min(reach, b->GetLeft());
        }
        if (!any) continue;
        ++sideLines;
        const int distance = leftSide ? stripLeft - 1 - reach : reach - stripRight - 1;
        reaching += distance <= kStraightEdgeTolerance ? 1 : 0;
    }
    return sideLines > 0 && reaching >= kStraightEdgeShare * sideLines;
}

// Whether most lines with blocks beside the strip have blocks on both sides of it: the
// strip divides each of them.
bool DividesItsLines(const std::vector<CBlockList>& lines, int stripLeft, int stripRight)
{
    int beside = 0;
    int divided = 0;
    for (const CBlockList& l : lines) {
        const bool left = std::any_of(l.begin(), l.end(), [&](const CBlock* b) { return b->GetRight() < stripLeft; });
        const bool right = std::any_of(l.begin(), l.end(), [&](const CBlock* b) { return b->GetLeft() > stripRight; });
        beside += left || right ? 1 : 0;
        divided += left && right ? 1 : 0;
    }
    return beside > 0 && divided >= kDividedShare * beside;
}

// Whether the empty strip [stripLeft, stripRight] between the blocks on either side of it is
// a channel through the word spaces of their lines.
bool IsWordSpaceChannel(const CBlockList& blocks, int stripLeft, int stripRight)
{
    const std::vector<CBlockList> lines = LinesOfBlocks(blocks);
    std::vector<int> spaces;
    for (const CBlockList& l : lines) {
        for (size_t k = 1; k < l.size(); ++k) {
            const int before = l[k - 1]->GetRight();
            const int after = l[k]->GetLeft();
            const bool acrossStrip = before < stripLeft && after > stripRight;
            if (after - before - 1 > 0 && !acrossStrip) spaces.push_back(after - before - 1);
        }
    }
    if (spaces.empty()) return false;
    if (stripRight - stripLeft + 1 > UpperMedian(spaces)) return false;
    if (!DividesItsLines(lines, stripLeft, stripRight) || StraightEdge(lines, stripLeft, stripRight, true) ||
        StraightEdge(lines, stripLeft, stripRight, false))
        return false;
    int top = INT_MAX;
    int bottom = INT_MIN;
    for (const CBlock* b : blocks) {
        top = std::min(top, b->GetTop());
        bottom = std::max(bottom, b->GetBottom());
    }
    return std::none_of(blocks.begin(), blocks.end(), [&](const CBlock* b) {
        const bool along = (b->GetRight() < stripLeft && b->GetRight() >= stripLeft - 1 - kStraightEdgeTolerance) ||
                           (b->GetLeft() > stripRight && b->GetLeft() <= stripRight + 1 + kStraightEdgeTolerance);
        return along && b->GetBottom() - b->GetTop() + 1 >= kAlongShare * (bottom - top + 1);
    });
}

// The columns [first, last] of a plain cut's intervals.
std::vector<std::pair<int, int>> Spans(const CIntervalList& intervals)
{
    std::vector<std::pair<int, int>> spans;
    for (int i = 0; i < intervals.GetCount(); ++i)
        spans.emplace_back(static_cast<int>(intervals.GetStarts()[static_cast<size_t>(i)]),
                           static_cast<int>(intervals.GetEnds()[static_cast<size_t>(i)]));
    return spans;
}

void SetSpans(CIntervalList& intervals, const std::vector<std::pair<int, int>>& spans)
{
    for (size_t i = 0; i < spans.size(); ++i) {
        intervals.GetStarts()[i] = static_cast<uint32_t>(spans[i].first);
        intervals.GetEnds()[i] = static_cast<uint32_t>(spans[i].second);
    }
    intervals.SetCount(static_cast<int>(spans.size()));
}

// The blocks lying wholly within columns [first, last].
CBlockList BlocksWithin(const CBlockList& blocks, int first, int last)
{
    CBlockList inside;
    for (CBlock* b : blocks)
        if (b->GetLeft() >= first && b->GetRight() <= last) inside.push_back(b);
    return inside;
}

// The intervals of a plain cut of `blocks` with every strip between two of them that is a
// channel of word spaces taken back: the two intervals become one.
void JoinWordSpaceChannels(CIntervalList& intervals, const CBlockList& blocks)
{
    if (intervals.GetCount() < 2) return;
    const std::vector<std::pair<int, int>> spans = Spans(intervals);
    std::vector<std::pair<int, int>> kept{spans.front()};
    for (size_t i = 1; i < spans.size(); ++i) {
        const CBlockList beside = BlocksWithin(blocks, kept.back().first, spans[i].second);
        if (IsWordSpaceChannel(beside, spans[i - 1].second + 1, spans[i].first - 1))
            kept.back().second = spans[i].second;
        else
            kept.push_back(spans[i]);
    }
    SetSpans(intervals, kept);
}

// A strip of labels (the hanging numbers of a list, the line numbers of a text) is no wider
// than this many of its neighbour's rows, stands no further from them than that, and beside
// at least kMinLinesBesideGutter of their lines.
constexpr int kLabelStripRows = 2;

// The middle height of lines, given by their rows.
int MiddleHeight(const std::vector<std::pair<int, int>>& lineRows)
{
    std::vector<int> heights;
    for (const auto& [top, bottom] : lineRows) heights.push_back(bottom - top + 1);
    return UpperMedian(heights);
}

// Whether the text blocks of `strip` are labels of the lines of `beside`: the strip is narrow
// and close for their type, and every block of it stands in one line with one of theirs.
bool LabelsOfLines(const CBlockList& strip, const CBlockList& beside, int stripWidth, int distance)
{
    if (strip.empty() || beside.empty()) return false;
    if (std::any_of(strip.begin(), strip.end(), [](const CBlock* b) { return b->GetType() != kBlockText; }))
        return false;
    std::vector<std::pair<int, int>> lineRows;
    for (const CBlockList& l : LinesOfBlocks(beside)) {
        std::pair<int, int> rows = RowsOf(l.front());
        for (const CBlock* b : l) rows = {std::min(rows.first, b->GetTop()), std::max(rows.second, b->GetBottom())};
        lineRows.push_back(rows);
    }
    if (static_cast<int>(lineRows.size()) < kMinLinesBesideGutter) return false;
    const int lineHeight = MiddleHeight(lineRows);
    if (stripWidth > kLabelStripRows * lineHeight || distance > kLabelStripRows * lineHeight) return false;
    return std::all_of(strip.begin(), strip.end(), [&](const CBlock* b) {
        return std::any_of(lineRows.begin(), lineRows.end(),
                           [&](const std::pair<int, int>& rows) { return InOneLine(rows, RowsOf(b)); });
    });
}

// The intervals of a plain cut with each strip of labels taken into the column whose lines
// they label, the one after it first: a list's hanging numbers are no column of their own.
void JoinLineLabels(CIntervalList& intervals, const CBlockList& blocks)
{
    if (intervals.GetCount() < 2) return;
    std::vector<std::pair<int, int>> spans = Spans(intervals);
    const auto within = [&](const std::pair<int, int>& span) { return BlocksWithin(blocks, span.first, span.second); };
    for (size_t i = 0; i < spans.size() && spans.size() > 1;) {
        const CBlockList strip = within(spans[i]);
        const int width = spans[i].second - spans[i].first + 1;
        const bool intoNext =
            i + 1 < spans.size() &&
            LabelsOfLines(strip, within(spans[i + 1]), width, spans[i + 1].first - spans[i].second - 1);
        const bool intoPrevious =
            !intoNext && i > 0 &&
            LabelsOfLines(strip, within(spans[i - 1]), width, spans[i].first - spans[i - 1].second - 1);
        if (intoNext) {
            spans[i + 1].first = spans[i].first;
            spans.erase(spans.begin() + static_cast<long>(i));
        } else if (intoPrevious) {
            spans[i - 1].second = spans[i].second;
            spans.erase(spans.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    SetSpans(intervals, spans);
}

// The checks of a gutter GutterThrough found (into `scratch`, just before) that change
// neither its open rows, its width nor its spanning blocks, and so can wait until it beats
// the best so far: false, and no longer found, where it is no gutter after all.
bool ConfirmGutter(const GutterRules& rules, GutterScratch& scratch, Gutter& gutter)
{
    const CBlockList& left = scratch.left;
    const CBlockList& right = scratch.right;
    // A channel through the word spaces of justified lines has lines on both sides wherever
    // a word crosses it, so the bands of those words count as open. There, though, most
    // lines run on across it (a word over the channel, words of the same line on either
    // side), where a gutter between columns is crossed by a heading, a caption or a picture
    // here and there.
    if (rules.openOnMostLines &&
        LinesRunningAcross(gutter.spanning, left, right, scratch.ranges, scratch.leftRows, scratch.rightRows) >
            kMaxSpannedShare * std::min(LinesOf(left), LinesOf(right))) {
        gutter.found = false;
        return false;
    }
    if (rules.wordSpaceChannelsNone) {
        CBlockList sides = left;
        sides.insert(sides.end(), right.begin(), right.end());
        if (IsWordSpaceChannel(sides, gutter.stripLeft, gutter.stripRight)) {
            gutter.found = false;
            return false;
        }
    }
    if (rules.besideInsets) JoinCaptionBands(gutter, left, right);
    return true;
}

// The gutter of a column's blocks that runs through most rows (on a tie, the one fewest
// blocks interrupt when found past insets, then the widest), if any.
Gutter FindInterruptedGutter(const CBlockList& blocks, const GutterRules& rules)
{
    const bool besideInsets = rules.besideInsets;
    Gutter best;
    if (blocks.size() < 2 * kMinBlocksBesideGutter + 1) return best;
    int left = blocks.front()->GetLeft();
    int right = blocks.front()->GetRight();
    RowSpan rows{blocks.front()->GetTop(), blocks.front()->GetBottom()};
    // Both edges of every block, so that the tables below hold a block inside out too.
    for (const CBlock* b : blocks) {
        left = std::min({left, b->GetLeft(), b->GetRight()});
        right = std::max({right, b->GetLeft(), b->GetRight()});
        rows.top = std::min(rows.top, b->GetTop());
        rows.bottom = std::max(rows.bottom, b->GetBottom());
    }
    // The channels of word spaces among the empty strips between the blocks: no gutter lies
    // in one, however the words reaching into it are taken.
    std::vector<std::pair<int, int>> channels;
    if (rules.wordSpaceChannelsNone) {
        std::vector<char> inked(static_cast<size_t>(right - left + 1), 0);
        for (const CBlock* b : blocks)
            std::fill(inked.begin() + (b->GetLeft() - left),
                      inked.begin() + (std::max(b->GetLeft(), b->GetRight()) - left + 1), 1);
        for (int x = left; x <= right;) {
            if (inked[static_cast<size_t>(x - left)]) {
                ++x;
                continue;
            }
            int end = x;
            while (!inked[static_cast<size_t>(end + 1 - left)]) ++end;
            if (IsWordSpaceChannel(blocks, x, end)) channels.emplace_back(x, end);
            x = end + 1;
        }
    }
    const auto inChannel = [&channels](const Gutter& g) {
        return std::any_of(channels.begin(), channels.end(),
                           [&g](const auto& c) { return g.stripLeft <= c.second && g.stripRight >= c.first; });
    };
    // Positions between the same blocks give the same gutter: one try for each.
    std::vector<char> edge(static_cast<size_t>(right - left + 2), 0);
    for (const CBlock* b : blocks) {
        edge[static_cast<size_t>(b->GetLeft() - left)] = 1;
        edge[static_cast<size_t>(b->GetRight() - left + 1)] = 1;
    }
    const ColumnSides sides(blocks);
    // Sorted by rows once, so the sides of every position tried come sorted.
    CBlockList byRows = blocks;
    std::stable_sort(byRows.begin(), byRows.end(), [](const CBlock* a, const CBlock* b) {
        return std::pair{a->GetTop(), a->GetBottom()} < std::pair{b->GetTop(), b->GetBottom()};
    });
    SweptSides swept(byRows);
    GutterScratch scratch;
    Gutter g;
    for (int x = left + 1; x < right; ++x) {
        if (!edge[static_cast<size_t>(x - left)] || !sides.CanBeColumns(x, right - left + 1)) continue;
        swept.MoveTo(x);
        GutterThrough(byRows, x, rows, right - left + 1, rules, swept, scratch, g);
        if (!g.found || inChannel(g)) continue;
        // Past the words of a caption, the strip of a position at the ragged edge of a
        // column is the same as the clean one's but reaches into the lines there: the one
        // that fewer blocks interrupt is the gutter.
        const bool fewerAcross = g.spanning.size() < best.spanning.size();
        const bool sameAcross = !besideInsets || g.spanning.size() == best.spanning.size();
        const bool better = !best.found || g.openRows > best.openRows ||
                            (g.openRows == best.openRows && besideInsets && fewerAcross) ||
                            (g.openRows == best.openRows && sameAcross && g.width > best.width);
        if (!better) continue;
        swept.List(scratch.left, scratch.right);
        if (ConfirmGutter(rules, scratch, g)) std::swap(best, g);
    }
    return best;
}

}  // namespace GlobalCuts

using namespace GlobalCuts;

std::vector<std::pair<int, int>> ColumnGutters(const CBlockList& blocks, const GutterRules& rules)
{
    const Gutter gutter = FindInterruptedGutter(blocks, rules);
    if (!gutter.found) return {};
    CBlockList left;
    CBlockList right;
    for (CBlock* b : blocks) {
        if (b->GetRight() < gutter.stripLeft) left.push_back(b);
        if (b->GetLeft() > gutter.stripRight) right.push_back(b);
    }
    std::vector<std::pair<int, int>> strips = ColumnGutters(left, rules);
    strips.emplace_back(gutter.stripLeft, gutter.stripRight);
    const std::vector<std::pair<int, int>> more = ColumnGutters(right, rules);
    strips.insert(strips.end(), more.begin(), more.end());
    return strips;
}
