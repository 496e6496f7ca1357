#include "layout/segmentation/GutterChannels.h"

#include "layout/image/PackedPlane.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

namespace {

// A run of paper down one column: rows [top, bottom) of column x.
struct PaperRun {
    int x;
    int top;
    int bottom;
};

// The 64 x 64 pixels of `tile` (word i a row, bit j its column j) turned so that word j
// holds column j, bit i its row i: swapping ever smaller off-diagonal blocks.
void Transpose(std::array<std::uint64_t, 64>& tile)
{
    std::uint64_t mask = 0x00000000FFFFFFFFULL;
    for (int j = 32; j != 0; j >>= 1, mask ^= mask << j) {
        for (int k = 0; k < 64; k = ((k | j) + 1) & ~j) {
            const std::uint64_t swapped = ((tile[k] >> j) ^ tile[k | j]) & mask;
            tile[k] ^= swapped << j;
            tile[k | j] ^= swapped;
        }
    }
}

// The ink of a block's columns [from, to), each column a row of a plane of its own with the
// block's rows as its pixels: the ink of a column over any of its rows is a few words
// apart, and its runs of paper are the gaps between its black bits. Kept from block to block
// so that its words are taken once.
class ColumnInk {
public:
    void Take(const PackedPlane& ink, const Rect& block, int from, int to)
    {
        m_top = block.top;
        m_firstWord = from / 64;
        m_from = from;
        m_to = to;
        const int wordColumns = (to - 1) / 64 - m_firstWord + 1;
        const int rows = block.Height();
        m_columns.rows = 64 * wordColumns;
        m_columns.cols = rows;
        m_columns.words = (rows + 63) / 64;
        m_columns.bits.resize(static_cast<std::size_t>(m_columns.rows) * static_cast<std::size_t>(m_columns.words));
        std::array<std::uint64_t, 64> tile{};
        for (int band = 0; band < m_columns.words; ++band) {
            const int top = block.top + 64 * band;
            const int height = std::min(64, block.bottom - top);
            for (int w = 0; w < wordColumns; ++w) {
                for (int i = 0; i < 64; ++i) tile[i] = i < height ? ink.Row(top + i)[m_firstWord + w] : 0;
                Transpose(tile);
                for (int j = 0; j < 64; ++j) m_columns.Row(64 * w + j)[band] = tile[j];
            }
        }
    }
    // Ink of column x over rows [top, bottom).
    int Ink(int x, int top, int bottom) const { return m_columns.CountBlack(Column(x), top - m_top, bottom - m_top); }
    bool Paper(int x, int top, int bottom) const
    {
        return m_columns.FirstBlack(Column(x), top - m_top, bottom - m_top) == bottom - m_top;
    }
    // Appends the runs of paper at least `shortest` rows long of each column.
    void AppendPaperRuns(int shortest, std::vector<PaperRun>& runs) const
    {
        const int rows = m_columns.cols;
        for (int x = m_from; x < m_to; ++x) {
            const std::uint64_t* column = m_columns.Row(Column(x));
            int begin = 0;
            for (int w = 0; w < m_columns.words; ++w)
                for (std::uint64_t black = column[w]; black != 0; black &= black - 1) {
                    const int y = 64 * w + std::countr_zero(black);
                    if (y - begin >= shortest) runs.push_back(PaperRun{x, m_top + begin, m_top + y});
                    begin = y + 1;
                }
            if (rows - begin >= shortest) runs.push_back(PaperRun{x, m_top + begin, m_top + rows});
        }
    }

private:
    int Column(int x) const { return x - 64 * m_firstWord; }

    int m_top = 0;
    int m_firstWord = 0;
    int m_from = 0;
    int m_to = 0;
    PackedPlane m_columns{0, 0};
};

// Paper columns of one gutter: the longest run of paper of one column, the seed, and the
// columns beside it, at most `inkBetween` columns apart, that are paper along all its rows.
struct Channel {
    int first;  // the first and last paper column
    int last;
    int seed;
    int top;
    int bottom;
    std::size_t columnsAt;  // the paper columns, ascending, in the search's list of columns
    std::size_t columnCount;
};

// What the search keeps from block to block, so that no block or channel allocates anew.
struct GutterScratch {
    ColumnInk ink;
    std::vector<PaperRun> found;  // by column, then top
    std::vector<int> lengthAt;
    std::vector<PaperRun> runs;  // longest first
    std::vector<Channel> channels;
    std::vector<int> columns;  // the channels' paper columns
    // Over each column, the half rows strictly inside a channel over it, from the block's top:
    // row y's top edge is half row 2y, its middle 2y + 1.
    PackedPlane covered{0, 0};
    std::vector<std::uint64_t> channelMask;
    std::vector<std::uint64_t> stripMask;
    std::vector<int> rowCounts;
    std::vector<int> rowsOfCount;
    std::vector<std::pair<int, int>> above;
    std::vector<std::pair<int, int>> below;
};

// The channels of the block's columns [from, to), from the runs of paper in its columns
// (the scratch's `found`).
void FindChannels(GutterScratch& scratch, const Rect& block, int from, int to, const GutterChannelSettings& settings)
{
    // The runs longest first, by column and then top among runs of one length: the runs come
    // by column and top, so a count of each length places them.
    std::vector<int>& at = scratch.lengthAt;
    at.assign(static_cast<std::size_t>(block.Height()) + 2, 0);
    for (const PaperRun& run : scratch.found)
        ++at[static_cast<std::size_t>(block.Height() - (run.bottom - run.top)) + 1];
    for (std::size_t i = 1; i < at.size(); ++i) at[i] += at[i - 1];
    std::vector<PaperRun>& runs = scratch.runs;
    runs.resize(scratch.found.size());
    for (const PaperRun& run : scratch.found)
        runs[static_cast<std::size_t>(at[static_cast<std::size_t>(block.Height() - (run.bottom - run.top))]++)] = run;
    std::vector<Channel>& channels = scratch.channels;
    std::vector<int>& columns = scratch.columns;
    channels.clear();
    columns.clear();
    PackedPlane& covered = scratch.covered;
    covered.rows = to - from;
    covered.cols = 2 * block.Height();
    covered.words = (covered.cols + 63) / 64;
    covered.bits.assign(static_cast<std::size_t>(covered.rows) * static_cast<std::size_t>(covered.words), 0);
    const ColumnInk& ink = scratch.ink;
    for (const PaperRun& run : runs) {
        // A run within the rows and columns of a longer one's channel is part of it: more than
        // half of it lies along the channel. Runs come longest first, so no channel is shorter
        // than the run, and that is so just when the channel's rows hold the run's middle
        // strictly inside.
        const int middle = run.top + run.bottom - 2 * block.top;  // in half rows from the block's top
        if ((covered.Row(run.x - from)[middle / 64] >> (middle % 64)) & 1) continue;
        const std::size_t columnsAt = columns.size();
        columns.push_back(run.x);
        const int needed = run.bottom - run.top;
        std::size_t rightAt = 0;  // where the columns right of the seed begin
        for (const int step : {-1, 1}) {
            if (step == 1) rightAt = columns.size();
            int missed = 0;
            for (int x = run.x + step; x >= from && x < to && missed <= settings.inkBetween; x += step) {
                if (ink.Paper(x, run.top, run.bottom)) {
                    columns.push_back(x);
                    missed = 0;
                } else if (settings.mostInkBetween * needed >= ink.Ink(x, run.top, run.bottom)) {
                    ++missed;
                } else {
                    break;  // the edge of a column of text
                }
            }
        }
        // The walk left gave its columns from the seed down, the walk right from the seed up.
        const auto mine = columns.begin() + static_cast<std::ptrdiff_t>(columnsAt);
        std::reverse(mine, columns.begin() + static_cast<std::ptrdiff_t>(rightAt));
        const std::size_t count = columns.size() - columnsAt;
        if (static_cast<int>(count) < settings.fewestPaperColumns) {
            columns.resize(columnsAt);
            continue;
        }
        const Channel channel{*mine, columns.back(), run.x, run.top, run.bottom, columnsAt, count};
        for (int x = channel.first; x <= channel.last; ++x)
            covered.SetBlack(x - from, 2 * (channel.top - block.top) + 1, 2 * (channel.bottom - block.top));
        channels.push_back(channel);
    }
}

// The lines across a channel beyond one of its ends: from row `from` on, `step` rows at a
// time, the bands of rows where ink lies in any of its columns (`mask`, the words of the row
// from `firstWord` on), split where two rows of paper pass, nearest first, up to the block's
// edge or a stretch of at least `shortest` rows of paper in all of its columns (the next
// stretch of the same gutter). Stops once there are more than `most`: the spaces of a
// paragraph that line up down a few lines are crossed by its other lines, though one of
// their columns may stay clear.
void CrossingLines(const PackedPlane& ink, const Rect& block, const std::vector<std::uint64_t>& mask, int firstWord,
                   int from, int step, int shortest, int most, std::vector<std::pair<int, int>>& bands)
{
    bands.clear();  // rows [first, last + 1) whichever way the walk goes
    int paper = 0;
    for (int y = from; y >= block.top && y < block.bottom; y += step) {
        const std::uint64_t* row = ink.Row(y) + firstWord;
        bool inked = false;
        for (std::size_t w = 0; w < mask.size() && !inked; ++w) inked = (row[w] & mask[w]) != 0;
        if (!inked) {
            if (++paper >= shortest) break;
            continue;
        }
        if (!bands.empty() && paper < 2) {
            (step < 0 ? bands.back().first : bands.back().second) = step < 0 ? y : y + 1;
        } else {
            if (static_cast<int>(bands.size()) == most) {
                bands.emplace_back(y, y + 1);
                break;
            }
            bands.emplace_back(y, y + 1);
        }
        paper = 0;
    }
}

// The lines of one side of a channel along rows [top, bottom): runs of rows whose ink in the
// strip [from, to) is at least half the usual (the rows of ascenders and descenders alone
// hold less, so lines set close still count one by one), and how many of them reach the
// channel's edge.
struct SideLines {
    int lines = 0;
    int aligned = 0;
};

SideLines LinesBeside(const PackedPlane& ink, int top, int bottom, int from, int to, bool leftOfChannel, int reach,
                      GutterScratch& scratch)
{
    SideLines side;
    if (to <= from) return side;
    // The strip's words, and the bits of each that lie in it, are the same on every row.
    const int firstWord = from / 64;
    std::vector<std::uint64_t>& strip = scratch.stripMask;
    strip.resize(static_cast<std::size_t>((to - 1) / 64 - firstWord + 1));
    for (std::size_t w = 0; w < strip.size(); ++w)
        strip[w] = ColumnBitsOfWord(firstWord + static_cast<int>(w), from, to);
    std::vector<int>& counts = scratch.rowCounts;
    std::vector<int>& rowsOf = scratch.rowsOfCount;  // how many rows hold each count of ink
    counts.clear();
    rowsOf.assign(static_cast<std::size_t>(to - from) + 1, 0);
    int inkedRows = 0;
    for (int y = top; y < bottom; ++y) {
        const std::uint64_t* row = ink.Row(y) + firstWord;
        int count = 0;
        for (std::size_t w = 0; w < strip.size(); ++w) count += CountOnes(row[w] & strip[w]);
        counts.push_back(count);
        ++rowsOf[static_cast<std::size_t>(count)];
        if (count > 0) ++inkedRows;
    }
    if (inkedRows == 0) return side;
    // The median count of the inked rows, the (n / 2)th smallest: the count at which the rows
    // holding it or less first outnumber n / 2.
    int median = 1;
    for (int upTo = rowsOf[1]; upTo <= inkedRows / 2; upTo += rowsOf[static_cast<std::size_t>(median)]) ++median;
    const int least = std::max(median / 2, 1);
    bool inLine = false;
    int nearest = 0;  // the line's ink nearest the channel
    for (std::size_t i = 0; i <= counts.size(); ++i) {
        if (i < counts.size() && counts[i] >= least) {
            const int y = top + static_cast<int>(i);
            const int edge = leftOfChannel ? ink.LastBlack(y, from, to) : ink.FirstBlack(y, from, to);
            nearest = !inLine ? edge : leftOfChannel ? std::max(nearest, edge) : std::min(nearest, edge);
            inLine = true;
        } else if (inLine) {
            ++side.lines;
            if (leftOfChannel ? nearest >= reach : nearest <= reach) ++side.aligned;
            inLine = false;
        }
    }
    return side;
}

// Whether lines of text stand along the channel on both sides, one side with a straight edge.
bool ColumnsBeside(const PackedPlane& ink, const Rect& block, const Channel& channel, int ch,
                   const GutterChannelSettings& settings, GutterScratch& scratch)
{
    const int left = channel.first;
    const int right = channel.last + 1;
    const SideLines before = LinesBeside(ink, channel.top, channel.bottom, std::max(block.left, left - ch), left, true,
                                         left - 1 - settings.edgeTolerance, scratch);
    if (before.lines < settings.fewestLines) return false;
    const SideLines after = LinesBeside(ink, channel.top, channel.bottom, right, std::min(block.right, right + ch),
                                        false, right + settings.edgeTolerance, scratch);
    const auto straight = [&settings](const SideLines& side) {
        return static_cast<double>(side.aligned) >= settings.alignedShare * static_cast<double>(side.lines);
    };
    return after.lines >= settings.fewestLines && (straight(before) || straight(after));
}

// The columns of a line crossing the channel at rows [top, bottom): from the seed outwards
// as long as ink of `reduced` in those rows lies within `ch` columns of the last.
std::pair<int, int> CrossingExtent(const PixelPlane& reduced, const Rect& block, int seed, int top, int bottom, int ch)
{
    const auto inked = [&](int x) {
        for (int y = top; y < bottom; ++y)
            if (reduced.Row(y)[x]) return true;
        return false;
    };
    int left = seed;
    for (int x = seed, gap = 0; x >= block.left && gap <= ch; --x) {
        if (inked(x)) {
            left = x;
            gap = 0;
        } else {
            ++gap;
        }
    }
    int right = seed + 1;
    for (int x = seed, gap = 0; x < block.right && gap <= ch; ++x) {
        if (inked(x)) {
            right = x + 1;
            gap = 0;
        } else {
            ++gap;
        }
    }
    return {left, right};
}

// A row of `reduced` between the crossing line at rows [top, bottom) and the stretch, the
// nearest to the stretch, paper across the line's columns; searched from `from` towards the
// line. Empty when the line touches the lines of the stretch.
std::optional<Rect> RowBetween(const PixelPlane& reduced, const Rect& block, int seed, int top, int bottom, int from,
                               int step, int ch)
{
    const auto [left, right] = CrossingExtent(reduced, block, seed, top, bottom, ch);
    const int end = step < 0 ? top - 1 : bottom;
    for (int y = from; y != end; y += step)
        if (y >= block.top && y < block.bottom && reduced.FindBlack(y, left, right) == right)
            return Rect(left, y, right, y + 1);
    return std::nullopt;
}

// Whether at most `mostCrossingLines` lines cross the channel above it and below it, before
// the next stretch of its gutter or the edge of the block; those lines' bands, nearest first,
// into the scratch's `above` and `below`.
bool FewCrossings(const PackedPlane& ink, const Rect& block, const Channel& channel, int shortest,
                  const GutterChannelSettings& settings, GutterScratch& scratch)
{
    // The channel's paper columns as bits of the words from its first column's on.
    const int firstWord = channel.first / 64;
    std::vector<std::uint64_t>& mask = scratch.channelMask;
    mask.assign(static_cast<std::size_t>(channel.last / 64 - firstWord + 1), 0);
    for (std::size_t i = 0; i < channel.columnCount; ++i) {
        const int x = scratch.columns[channel.columnsAt + i];
        mask[static_cast<std::size_t>(x / 64 - firstWord)] |= std::uint64_t{1} << (x % 64);
    }
    const int most = settings.mostCrossingLines;
    CrossingLines(ink, block, mask, firstWord, channel.top - 1, -1, shortest, most, scratch.above);
    if (static_cast<int>(scratch.above.size()) > most) return false;
    CrossingLines(ink, block, mask, firstWord, channel.bottom, 1, shortest, most, scratch.below);
    return static_cast<int>(scratch.below.size()) <= most;
}

}  // namespace

std::vector<Rect> UnitedRectangles(std::vector<Rect> rects)
{
    // Rectangles that intersect are joined, the unions are taken and joined again until no
    // two intersect: a union can reach a rectangle that none of its parts did.
    for (bool changed = true; changed;) {
        changed = false;
        const std::size_t count = rects.size();
        // Swept down the page: the blocks of a column stand one above another, so far fewer
        // share a block's rows than share its columns.
        std::vector<std::size_t> byTop(count);
        for (std::size_t i = 0; i < count; ++i) byTop[i] = i;
        std::sort(byTop.begin(), byTop.end(), [&rects](std::size_t a, std::size_t b) {
            return rects[a].top != rects[b].top ? rects[a].top < rects[b].top : a < b;
        });
        std::vector<std::size_t> parent(count);
        for (std::size_t i = 0; i < count; ++i) parent[i] = i;
        const auto find = [&parent](std::size_t i) {
            while (parent[i] != i) i = parent[i] = parent[parent[i]];
            return i;
        };
        for (std::size_t k = 0; k < count; ++k) {
            const Rect& a = rects[byTop[k]];
            for (std::size_t m = k + 1; m < count && rects[byTop[m]].top < a.bottom; ++m)
                if (Rect::Intersects(a, rects[byTop[m]])) {
                    const std::size_t x = find(byTop[k]);
                    const std::size_t y = find(byTop[m]);
                    if (x != y) {
                        parent[std::max(x, y)] = std::min(x, y);
                        changed = true;
                    }
                }
        }
        if (!changed) break;
        // Each set becomes the union of its rectangles, at the place of its first.
        std::vector<Rect> united;
        std::vector<std::size_t> at(count, count);
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t root = find(i);
            if (at[root] == count) {
                at[root] = united.size();
                united.push_back(rects[i]);
            } else {
                Rect& u = united[at[root]];
                u.Union(u, rects[i]);
            }
        }
        rects = std::move(united);
    }
    return rects;
}

std::vector<Rect> FindGutterChannels(const PixelPlane& anyInk, const PixelPlane& reduced,
                                     const std::vector<Rect>& blocks, int ch, const GutterChannelSettings& settings)
{
    std::vector<Rect> paper;
    const int side = std::max(static_cast<int>(std::lround(settings.sideWidth * ch)), 1);
    const int shortest = 2 * settings.fewestLines;
    const int narrowest = std::max(settings.fewestPaperColumns, static_cast<int>(std::lround(settings.narrowest * ch)));
    std::optional<PackedPlane> packedRows;
    GutterScratch scratch;
    for (const Rect& united : UnitedRectangles(blocks)) {
        const Rect block(std::max(united.left, 0), std::max(united.top, 0), std::min(united.right, anyInk.Cols()),
                         std::min(united.bottom, anyInk.Rows()));
        if (block.Height() < shortest || block.Width() < 2 * side + settings.fewestPaperColumns) continue;
        const int from = block.left + side;
        const int to = block.right - side;
        if (!packedRows) packedRows.emplace(anyInk);
        const PackedPlane& packed = *packedRows;
        scratch.ink.Take(packed, block, from, to);
        scratch.found.clear();
        scratch.ink.AppendPaperRuns(shortest, scratch.found);
        FindChannels(scratch, block, from, to, settings);
        for (const Channel& channel : scratch.channels) {
            // Narrow channels only keep the runs within them from being channels of their own.
            // Few channels have columns of text on both sides, so that test comes first.
            if (channel.last - channel.first + 1 < narrowest ||
                !ColumnsBeside(packed, block, channel, ch, settings, scratch) ||
                !FewCrossings(packed, block, channel, shortest, settings, scratch))
                continue;
            const int left = channel.first;
            const int right = channel.last + 1;
            std::vector<Rect> cut{Rect(left, channel.top, right, channel.bottom)};
            bool parted = true;
            if (!scratch.above.empty()) {
                const auto [top, bottom] = scratch.above.front();
                const auto row = RowBetween(reduced, block, channel.seed, top, bottom,
                                            std::min(channel.top + 1, channel.bottom - 1), -1, ch);
                if (row) cut.push_back(*row);
                parted = parted && row.has_value();
            }
            if (!scratch.below.empty()) {
                const auto [top, bottom] = scratch.below.front();
                const auto row = RowBetween(reduced, block, channel.seed, top, bottom,
                                            std::max(channel.bottom - 2, channel.top), 1, ch);
                if (row) cut.push_back(*row);
                parted = parted && row.has_value();
            }
            if (parted) paper.insert(paper.end(), cut.begin(), cut.end());
        }
    }
    return paper;
}
