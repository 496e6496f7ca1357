#include "layout/GutterChannels.h"

#include "layout/PackedPlane.h"

#include <algorithm>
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

// The runs of paper at least `shortest` rows long of each column of [from, to), over the
// rows of `block`.
std::vector<PaperRun> PaperRuns(const PixelPlane& anyInk, const Rect& block, int from, int to, int shortest)
{
    std::vector<PaperRun> runs;
    std::vector<int> start(static_cast<std::size_t>(to - from), block.top);
    for (int y = block.top; y <= block.bottom; ++y) {
        const std::uint8_t* row = y < block.bottom ? anyInk.Row(y) : nullptr;
        for (int x = from; x < to; ++x) {
            if (row && !row[x]) continue;
            int& begin = start[static_cast<std::size_t>(x - from)];
            if (y - begin >= shortest) runs.push_back(PaperRun{x, begin, y});
            begin = y + 1;
        }
    }
    return runs;
}

// The ink of each column of [from, to) over the rows of a block, counted from its top, so
// that the ink of a column over any of its rows is one difference.
class ColumnInk {
public:
    ColumnInk(const PixelPlane& anyInk, const Rect& block, int from, int to)
        : m_top(block.top), m_from(from), m_width(to - from),
          m_above(static_cast<std::size_t>(block.Height() + 1) * static_cast<std::size_t>(to - from))
    {
        for (int y = block.top; y < block.bottom; ++y) {
            const std::uint8_t* row = anyInk.Row(y);
            const std::size_t at = Index(from, y);
            for (int i = 0; i < m_width; ++i)
                m_above[at + m_width + i] = static_cast<std::uint16_t>(m_above[at + i] + row[from + i]);
        }
    }
    // Ink of column x over rows [top, bottom).
    int Ink(int x, int top, int bottom) const { return m_above[Index(x, bottom)] - m_above[Index(x, top)]; }

private:
    std::size_t Index(int x, int y) const
    {
        return static_cast<std::size_t>(y - m_top) * static_cast<std::size_t>(m_width) +
               static_cast<std::size_t>(x - m_from);
    }

    int m_top;
    int m_from;
    int m_width;
    std::vector<std::uint16_t> m_above;  // a block is fewer than 65536 rows high
};

// Paper columns of one gutter: the longest run of paper of one column, the seed, and the
// columns beside it, at most `inkBetween` columns apart, that are paper along all its rows.
struct Channel {
    std::vector<int> columns;  // ascending
    int seed;
    int top;
    int bottom;
};

std::vector<Channel> Channels(const ColumnInk& ink, std::vector<PaperRun> runs, int from, int to,
                              const GutterChannelSettings& settings)
{
    std::sort(runs.begin(), runs.end(), [](const PaperRun& a, const PaperRun& b) {
        const int la = a.bottom - a.top;
        const int lb = b.bottom - b.top;
        if (la != lb) return la > lb;
        return a.x != b.x ? a.x < b.x : a.top < b.top;
    });
    std::vector<Channel> channels;
    // The channels over each column, from its first paper column to its last.
    std::vector<std::vector<std::size_t>> over(static_cast<std::size_t>(to - from));
    for (const PaperRun& run : runs) {
        // A run within the rows and columns of a longer one's channel is part of it.
        const auto& here = over[static_cast<std::size_t>(run.x - from)];
        const bool within = std::any_of(here.begin(), here.end(), [&](std::size_t i) {
            const Channel& c = channels[i];
            return 2 * (std::min(run.bottom, c.bottom) - std::max(run.top, c.top)) > run.bottom - run.top;
        });
        if (within) continue;
        Channel channel{{run.x}, run.x, run.top, run.bottom};
        const int needed = run.bottom - run.top;
        for (const int step : {-1, 1}) {
            int missed = 0;
            for (int x = run.x + step; x >= from && x < to && missed <= settings.inkBetween; x += step) {
                const int paper = needed - ink.Ink(x, run.top, run.bottom);
                if (paper >= needed) {
                    channel.columns.push_back(x);
                    missed = 0;
                } else if (settings.mostInkBetween * needed >= needed - paper) {
                    ++missed;
                } else {
                    break;  // the edge of a column of text
                }
            }
        }
        std::sort(channel.columns.begin(), channel.columns.end());
        if (static_cast<int>(channel.columns.size()) < settings.fewestPaperColumns) continue;
        for (int x = channel.columns.front(); x <= channel.columns.back(); ++x)
            over[static_cast<std::size_t>(x - from)].push_back(channels.size());
        channels.push_back(std::move(channel));
    }
    return channels;
}

// The lines across a channel beyond one of its ends: from row `from` on, `step` rows at a
// time, the bands of rows where ink lies in any of its columns (split where two rows of
// paper pass), nearest first, up to the block's edge or a stretch of at least `shortest`
// rows of paper in all of its columns (the next stretch of the same gutter). Stops once
// there are more than `most`: the spaces of a paragraph that line up down a few lines are
// crossed by its other lines, though one of their columns may stay clear.
std::vector<std::pair<int, int>> CrossingLines(const PackedPlane& ink, const Rect& block,
                                               const std::vector<int>& columns, int from, int step, int shortest,
                                               int most)
{
    // Ink in the channel's columns is the ink from its first to its last column but for the
    // inked columns between them, which are few.
    const int first = columns.front();
    const int last = columns.back() + 1;
    std::vector<int> between;
    for (std::size_t i = 1; i < columns.size(); ++i)
        for (int x = columns[i - 1] + 1; x < columns[i]; ++x) between.push_back(x);
    std::vector<std::pair<int, int>> bands;  // rows [first, last + 1) whichever way the walk goes
    int paper = 0;
    for (int y = from; y >= block.top && y < block.bottom; y += step) {
        int inked = ink.CountBlack(y, first, last);
        for (int x : between) inked -= ink.CountBlack(y, x, x + 1);
        if (inked == 0) {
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
    return bands;
}

// The lines of one side of a channel along rows [top, bottom): runs of rows whose ink in the
// strip [from, to) is at least half the usual (the rows of ascenders and descenders alone
// hold less, so lines set close still count one by one), and how many of them reach the
// channel's edge.
struct SideLines {
    int lines = 0;
    int aligned = 0;
};

SideLines LinesBeside(const PackedPlane& ink, int top, int bottom, int from, int to, bool leftOfChannel, int reach)
{
    std::vector<int> counts;
    std::vector<int> nearestInk;
    counts.reserve(static_cast<std::size_t>(bottom - top));
    nearestInk.reserve(static_cast<std::size_t>(bottom - top));
    for (int y = top; y < bottom; ++y) {
        const int count = ink.CountBlack(y, from, to);
        counts.push_back(count);
        // a row without ink has none nearest
        nearestInk.push_back(count == 0 ? -1 : leftOfChannel ? ink.LastBlack(y, from, to) : ink.FirstBlack(y, from, to));
    }
    std::vector<int> inked;
    for (int c : counts)
        if (c > 0) inked.push_back(c);
    SideLines side;
    if (inked.empty()) return side;
    std::nth_element(inked.begin(), inked.begin() + static_cast<std::ptrdiff_t>(inked.size() / 2), inked.end());
    const int least = std::max(inked[inked.size() / 2] / 2, 1);
    bool inLine = false;
    int nearest = 0;  // the line's ink nearest the channel
    for (std::size_t i = 0; i <= counts.size(); ++i) {
        if (i < counts.size() && counts[i] >= least) {
            const int ink = nearestInk[i];
            nearest = !inLine ? ink : leftOfChannel ? std::max(nearest, ink) : std::min(nearest, ink);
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
                   const GutterChannelSettings& settings)
{
    const int left = channel.columns.front();
    const int right = channel.columns.back() + 1;
    const SideLines before = LinesBeside(ink, channel.top, channel.bottom, std::max(block.left, left - ch), left,
                                         true, left - 1 - settings.edgeTolerance);
    if (before.lines < settings.fewestLines) return false;
    const SideLines after = LinesBeside(ink, channel.top, channel.bottom, right, std::min(block.right, right + ch),
                                        false, right + settings.edgeTolerance);
    const auto straight = [&settings](const SideLines& side) {
        return static_cast<double>(side.aligned) >= settings.alignedShare * static_cast<double>(side.lines);
    };
    return after.lines >= settings.fewestLines && (straight(before) || straight(after));
}

// The columns of a line crossing the channel at rows [top, bottom): from the seed outwards
// as long as ink of `reduced` in those rows lies within `ch` columns of the last.
std::pair<int, int> CrossingExtent(const PixelPlane& reduced, const Rect& block, int seed, int top, int bottom,
                                   int ch)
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
std::optional<Rect> RowBetween(const PixelPlane& reduced, const Rect& block, int seed, int top, int bottom,
                               int from, int step, int ch)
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
// into `above` and `below`.
bool FewCrossings(const PackedPlane& ink, const Rect& block, const Channel& channel, int shortest,
                  const GutterChannelSettings& settings, std::vector<std::pair<int, int>>& above,
                  std::vector<std::pair<int, int>>& below)
{
    const int most = settings.mostCrossingLines;
    above = CrossingLines(ink, block, channel.columns, channel.top - 1, -1, shortest, most);
    if (static_cast<int>(above.size()) > most) return false;
    below = CrossingLines(ink, block, channel.columns, channel.bottom, 1, shortest, most);
    return static_cast<int>(below.size()) <= most;
}

}  // namespace

std::vector<Rect> UnitedRectangles(std::vector<Rect> rects)
{
    // Rectangles that intersect are joined, the unions are taken and joined again until no
    // two intersect: a union can reach a rectangle that none of its parts did.
    for (bool changed = true; changed;) {
        changed = false;
        const std::size_t count = rects.size();
        std::vector<std::size_t> byLeft(count);
        for (std::size_t i = 0; i < count; ++i) byLeft[i] = i;
        std::sort(byLeft.begin(), byLeft.end(), [&rects](std::size_t a, std::size_t b) {
            return rects[a].left != rects[b].left ? rects[a].left < rects[b].left : a < b;
        });
        std::vector<std::size_t> parent(count);
        for (std::size_t i = 0; i < count; ++i) parent[i] = i;
        const auto find = [&parent](std::size_t i) {
            while (parent[i] != i) i = parent[i] = parent[parent[i]];
            return i;
        };
        for (std::size_t k = 0; k < count; ++k) {
            const Rect& a = rects[byLeft[k]];
            for (std::size_t m = k + 1; m < count && rects[byLeft[m]].left < a.right; ++m)
                if (Rect::Intersects(a, rects[byLeft[m]])) {
                    const std::size_t x = find(byLeft[k]);
                    const std::size_t y = find(byLeft[m]);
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
    std::optional<PackedPlane> packedRows;
    for (const Rect& united : UnitedRectangles(blocks)) {
        const Rect block(std::max(united.left, 0), std::max(united.top, 0), std::min(united.right, anyInk.Cols()),
                         std::min(united.bottom, anyInk.Rows()));
        if (block.Height() < shortest || block.Width() < 2 * side + settings.fewestPaperColumns) continue;
        const int from = block.left + side;
        const int to = block.right - side;
        std::vector<Channel> channels = Channels(ColumnInk(anyInk, block, from, to),
                                                 PaperRuns(anyInk, block, from, to, shortest), from, to, settings);
        const int narrowest =
            std::max(settings.fewestPaperColumns, static_cast<int>(std::lround(settings.narrowest * ch)));
        std::erase_if(channels, [&](const Channel& c) { return c.columns.back() - c.columns.front() + 1 < narrowest; });
        if (channels.empty()) continue;
        if (!packedRows) packedRows.emplace(anyInk);
        const PackedPlane& packed = *packedRows;
        for (const Channel& channel : channels) {
            // The cheaper test first.
            std::vector<std::pair<int, int>> above;
            std::vector<std::pair<int, int>> below;
            if (!FewCrossings(packed, block, channel, shortest, settings, above, below) ||
                !ColumnsBeside(packed, block, channel, ch, settings))
                continue;
            const int left = channel.columns.front();
            const int right = channel.columns.back() + 1;
            std::vector<Rect> cut{Rect(left, channel.top, right, channel.bottom)};
            bool parted = true;
            if (!above.empty()) {
                const auto [top, bottom] = above.front();
                const auto row = RowBetween(reduced, block, channel.seed, top, bottom,
                                            std::min(channel.top + 1, channel.bottom - 1), -1, ch);
                if (row) cut.push_back(*row);
                parted = parted && row.has_value();
            }
            if (!below.empty()) {
                const auto [top, bottom] = below.front();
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
