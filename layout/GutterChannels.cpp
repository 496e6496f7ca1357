#include "layout/GutterChannels.h"

#include <algorithm>
#include <cmath>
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

// Paper columns of one gutter: the longest run of paper of one column, the seed, and the
// columns beside it, at most `inkBetween` columns apart, that are paper along all its rows.
struct Channel {
    std::vector<int> columns;  // ascending
    int seed;
    int top;
    int bottom;
};

int PaperRowsOf(const PixelPlane& anyInk, int x, int top, int bottom)
{
    int paper = 0;
    for (int y = top; y < bottom; ++y) paper += anyInk.Row(y)[x] ? 0 : 1;
    return paper;
}

std::vector<Channel> Channels(const PixelPlane& anyInk, std::vector<PaperRun> runs, int from, int to,
                              const GutterChannelSettings& settings)
{
    std::sort(runs.begin(), runs.end(), [](const PaperRun& a, const PaperRun& b) {
        const int la = a.bottom - a.top;
        const int lb = b.bottom - b.top;
        if (la != lb) return la > lb;
        return a.x != b.x ? a.x < b.x : a.top < b.top;
    });
    std::vector<Channel> channels;
    for (const PaperRun& run : runs) {
        // A run within the rows and columns of a longer one's channel is part of it.
        const bool within = std::any_of(channels.begin(), channels.end(), [&run](const Channel& c) {
            return run.x >= c.columns.front() && run.x <= c.columns.back() &&
                   2 * (std::min(run.bottom, c.bottom) - std::max(run.top, c.top)) > run.bottom - run.top;
        });
        if (within) continue;
        Channel channel{{run.x}, run.x, run.top, run.bottom};
        const int needed = run.bottom - run.top;
        for (const int step : {-1, 1}) {
            int missed = 0;
            for (int x = run.x + step; x >= from && x < to && missed <= settings.inkBetween; x += step) {
                const int paper = PaperRowsOf(anyInk, x, run.top, run.bottom);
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
        if (static_cast<int>(channel.columns.size()) >= settings.fewestPaperColumns) channels.push_back(channel);
    }
    return channels;
}

// The rows of [top, bottom) where ink lies in any of `columns`, as bands split where two
// rows of paper pass: the lines that cross the channel, or would were it not for a space
// between words that happens to lie there.
std::vector<std::pair<int, int>> InkBands(const PixelPlane& anyInk, const std::vector<int>& columns, int top,
                                          int bottom)
{
    std::vector<std::pair<int, int>> bands;
    for (int y = top; y < bottom; ++y) {
        const std::uint8_t* row = anyInk.Row(y);
        if (std::none_of(columns.begin(), columns.end(), [row](int x) { return row[x] != 0; })) continue;
        if (!bands.empty() && y - bands.back().second < 2)
            bands.back().second = y + 1;
        else
            bands.emplace_back(y, y + 1);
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

SideLines LinesBeside(const PixelPlane& anyInk, int top, int bottom, int from, int to, bool leftOfChannel,
                      int reach)
{
    std::vector<int> counts;
    std::vector<int> nearestInk;
    counts.reserve(static_cast<std::size_t>(bottom - top));
    for (int y = top; y < bottom; ++y) {
        counts.push_back(anyInk.CountBlack(y, from, to));
        int ink = -1;
        if (leftOfChannel) {
            const std::uint8_t* row = anyInk.Row(y);
            for (int x = to - 1; x >= from && ink < 0; --x)
                if (row[x]) ink = x;
        } else if (const int x = anyInk.FindBlack(y, from, to); x < to) {
            ink = x;
        }
        nearestInk.push_back(ink);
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
bool ColumnsBeside(const PixelPlane& anyInk, const Rect& block, const Channel& channel, int ch,
                   const GutterChannelSettings& settings)
{
    const int left = channel.columns.front();
    const int right = channel.columns.back() + 1;
    const SideLines before = LinesBeside(anyInk, channel.top, channel.bottom, std::max(block.left, left - ch), left,
                                         true, left - 1 - settings.edgeTolerance);
    const SideLines after = LinesBeside(anyInk, channel.top, channel.bottom, right, std::min(block.right, right + ch),
                                        false, right + settings.edgeTolerance);
    const auto straight = [&settings](const SideLines& side) {
        return static_cast<double>(side.aligned) >= settings.alignedShare * static_cast<double>(side.lines);
    };
    return before.lines >= settings.fewestLines && after.lines >= settings.fewestLines &&
           (straight(before) || straight(after));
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

}  // namespace

std::vector<Rect> UnitedRectangles(std::vector<Rect> rects)
{
    for (bool changed = true; changed;) {
        changed = false;
        for (std::size_t i = 0; i < rects.size(); ++i)
            for (std::size_t j = i + 1; j < rects.size();) {
                if (Rect::Intersects(rects[i], rects[j])) {
                    rects[i].Union(rects[i], rects[j]);
                    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
                    changed = true;
                } else {
                    ++j;
                }
            }
    }
    return rects;
}

std::vector<Rect> FindGutterChannels(const PixelPlane& anyInk, const PixelPlane& reduced,
                                     const std::vector<Rect>& blocks, int ch, const GutterChannelSettings& settings)
{
    std::vector<Rect> paper;
    const int side = std::max(static_cast<int>(std::lround(settings.sideWidth * ch)), 1);
    const int shortest = 2 * settings.fewestLines;
    for (const Rect& united : UnitedRectangles(blocks)) {
        const Rect block(std::max(united.left, 0), std::max(united.top, 0), std::min(united.right, anyInk.Cols()),
                         std::min(united.bottom, anyInk.Rows()));
        if (block.Height() < shortest || block.Width() < 2 * side + settings.fewestPaperColumns) continue;
        const int from = block.left + side;
        const int to = block.right - side;
        std::vector<Channel> channels = Channels(anyInk, PaperRuns(anyInk, block, from, to, shortest), from, to, settings);
        const int narrowest =
            std::max(settings.fewestPaperColumns, static_cast<int>(std::lround(settings.narrowest * ch)));
        std::erase_if(channels, [&](const Channel& c) {
            return c.columns.back() - c.columns.front() + 1 < narrowest || !ColumnsBeside(anyInk, block, c, ch, settings);
        });
        for (const Channel& channel : channels) {
            const int left = channel.columns.front();
            const int right = channel.columns.back() + 1;
            // The stretches of the same gutter nearest above and below it.
            int reachTop = block.top;
            int reachBottom = block.bottom;
            for (const Channel& other : channels) {
                if (other.columns.back() + settings.inkBetween + 1 < left ||
                    other.columns.front() > right + settings.inkBetween)
                    continue;
                if (other.bottom <= channel.top) reachTop = std::max(reachTop, other.bottom);
                if (other.top >= channel.bottom) reachBottom = std::min(reachBottom, other.top);
            }
            const auto above = InkBands(anyInk, channel.columns, reachTop, channel.top);
            const auto below = InkBands(anyInk, channel.columns, channel.bottom, reachBottom);
            if (static_cast<int>(above.size()) > settings.mostCrossingLines ||
                static_cast<int>(below.size()) > settings.mostCrossingLines)
                continue;
            std::vector<Rect> cut{Rect(left, channel.top, right, channel.bottom)};
            bool parted = true;
            if (!above.empty()) {
                const auto [top, bottom] = above.back();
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

void CutAtGutters(PixelPlane& work, const std::vector<Rect>& paper)
{
    for (const Rect& r : paper) {
        const int from = std::max(r.left, 0);
        const int to = std::min(r.right, work.Cols());
        for (int y = std::max(r.top, 0); y < std::min(r.bottom, work.Rows()); ++y) work.Fill(y, from, to, false);
    }
}
