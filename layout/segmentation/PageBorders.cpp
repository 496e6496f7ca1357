#include "layout/segmentation/PageBorders.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// The black pixels of the lines from an edge inward, each counted by `count(d)` for the
// line at depth d when first asked for: a margin is measured from the edge and stops at
// the first line that is neither blank nor dark, mostly a few lines in.
template <typename Count> class LineCounts {
public:
    LineCounts(int extent, Count count) : m_count(count), m_black(static_cast<std::size_t>(std::max(extent, 0)), -1) {}
    int size() const { return static_cast<int>(m_black.size()); }
    int operator[](int d)
    {
        int& black = m_black[static_cast<std::size_t>(d)];
        if (black < 0) black = m_count(d);
        return black;
    }

private:
    Count m_count;
    std::vector<int> m_black;
};

// How many lines from an edge (in the order of `black`, counts of black pixels per line of
// `length` pixels) form a dark margin; 0 when the edge has none.
template <typename Lines> int DarkMarginDepth(Lines& black, int length, const PageBorderSettings& s)
{
    const int extent = black.size();
    const int blankLimit = extent / s.edgeBandDivisor;
    const int darkLimit = extent / s.marginDivisor;
    int i = 0;
    while (i < blankLimit && black[i] == 0) ++i;
    const int firstDark = i;
    while (i < darkLimit && static_cast<long long>(black[i]) * s.darkLineDenominator >=
                                static_cast<long long>(length) * s.darkLineNumerator)
        ++i;
    // Black that goes on past the limit is the page's own content, not its surround.
    if (i == firstDark || i >= darkLimit) return 0;
    // The surround goes on inward through lines that stay mostly black: the striped edges
    // of the leaves of a book, or a surround that the sheet's own edge cuts askew.
    int j = i;
    while (j < darkLimit && static_cast<long long>(black[j]) * s.mostlyDarkDenominator >=
                                static_cast<long long>(length) * s.mostlyDarkNumerator)
        ++j;
    return j < darkLimit ? j : i;
}

// The surround along part of one edge: the edge is cut into stretches, each measured as a
// whole edge is; the stretches with a dark margin that follow each other from a corner of
// the page are the scanner's background where the sheet does not cover it (a sheet smaller
// than the scan, a curled or askew page, a book edge on part of the page). A dark area
// touching the edge away from the corners is left to the flood.
// `at(d, l)` gives the pixel at depth d from the edge and position l along it;
// `count(from, to, d)` the black pixels at depth d over positions [from, to).
// Returns the black pixels it whitened.
template <typename Pixel, typename Count>
long long ClearPartialMargin(int depthExtent, int length, const PageBorderSettings& s, Pixel at, Count count)
{
    const int stretches = s.edgeStretches;
    if (depthExtent <= 0 || stretches <= 0 || length < stretches) return 0;
    std::vector<int> depth(static_cast<std::size_t>(stretches), 0);
    for (int k = 0; k < stretches; ++k) {
        const int from = k * length / stretches, to = (k + 1) * length / stretches;
        LineCounts black(depthExtent, [&](int d) { return count(from, to, d); });
        depth[k] = DarkMarginDepth(black, to - from, s);
    }
    std::vector<char> clear(static_cast<std::size_t>(stretches), 0);
    for (int k = 0; k < stretches && depth[k] > 0; ++k) clear[k] = 1;
    for (int k = stretches - 1; k >= 0 && depth[k] > 0; --k) clear[k] = 1;
    const int slack = depthExtent / s.edgeBandDivisor;
    long long whitened = 0;
    for (int k = 0; k < stretches; ++k) {
        if (!clear[k]) continue;
        const int from = k * length / stretches, to = (k + 1) * length / stretches;
        for (int l = from; l < to; ++l) {
            int d = 0;
            for (; d < depth[k]; ++d) {
                whitened += at(d, l);
                at(d, l) = 0;
            }
            for (; d < std::min(depth[k] + slack, depthExtent) && at(d, l); ++d) {
                ++whitened;
                at(d, l) = 0;
            }
        }
    }
    return whitened;
}

}  // namespace

long long ClearDarkMargins(PixelPlane& plane, const PageBorderSettings& s)
{
    const int rows = plane.Rows();
    const int cols = plane.Cols();
    if (rows == 0 || cols == 0) return 0;
    // Rows first; the columns are then measured between the dark rows, which would
    // otherwise darken every column they cross.
    LineCounts fromTop(rows, [&](int d) { return plane.CountBlack(d, 0, cols); });
    const int top = DarkMarginDepth(fromTop, cols, s);
    LineCounts fromBottom(rows, [&](int d) { return plane.CountBlack(rows - 1 - d, 0, cols); });
    const int bottom = DarkMarginDepth(fromBottom, cols, s);

    const int length = rows - top - bottom;
    const auto columnBlack = [&](int x, int rowFrom, int rowTo) {
        int black = 0;
        for (int y = rowFrom; y < rowTo; ++y) black += plane.Row(y)[x];
        return black;
    };
    LineCounts fromLeft(cols, [&](int d) { return columnBlack(d, top, rows - bottom); });
    const int left = DarkMarginDepth(fromLeft, length, s);
    LineCounts fromRight(cols, [&](int d) { return columnBlack(cols - 1 - d, top, rows - bottom); });
    const int right = DarkMarginDepth(fromRight, length, s);

    // A sheet scanned askew leaves the surround's inner edge ragged: each line across the
    // margin is cleared on through the black it meets, up to the edge band further in.
    const int rowSlack = rows / s.edgeBandDivisor;
    const int columnSlack = cols / s.edgeBandDivisor;
    // The black pixels made paper, counted as they go.
    long long whitened = 0;
    const auto whiten = [&](int x, int y) {
        whitened += plane.IsBlack(x, y);
        plane.Set(x, y, false);
    };
    const auto fill = [&](int y, int from, int to) {
        whitened += plane.CountBlack(y, from, to);
        plane.Fill(y, from, to, false);
    };
    if (top || bottom) {
        for (int x = 0; x < cols; ++x) {
            if (top) {
                int y = 0;
                for (; y < top; ++y) whiten(x, y);
                for (; y < std::min(top + rowSlack, rows) && plane.IsBlack(x, y); ++y) whiten(x, y);
            }
            if (bottom) {
                int y = rows - 1;
                for (; y >= rows - bottom; --y) whiten(x, y);
                for (; y >= std::max(rows - bottom - rowSlack, 0) && plane.IsBlack(x, y); --y) whiten(x, y);
            }
        }
    }
    if (left || right) {
        for (int y = 0; y < rows; ++y) {
            if (left) {
                fill(y, 0, left);
                const int end = plane.FindWhite(y, left, std::min(left + columnSlack, cols));
                fill(y, left, end);
            }
            if (right) {
                fill(y, cols - right, cols);
                int x = cols - right - 1;
                while (x >= std::max(cols - right - columnSlack, 0) && plane.IsBlack(x, y)) --x;
                fill(y, x + 1, cols - right);
            }
        }
    }

    auto pixel = [&plane](int x, int y) -> std::uint8_t& { return plane.Row(y)[x]; };
    // Left and right, the depths are columns counted over a stretch of rows; top and bottom,
    // rows counted over a stretch of columns.
    whitened += ClearPartialMargin(
        cols, rows, s, [&](int d, int l) -> std::uint8_t& { return pixel(d, l); },
        [&](int from, int to, int d) { return columnBlack(d, from, to); });
    whitened += ClearPartialMargin(
        cols, rows, s, [&](int d, int l) -> std::uint8_t& { return pixel(cols - 1 - d, l); },
        [&](int from, int to, int d) { return columnBlack(cols - 1 - d, from, to); });
    whitened += ClearPartialMargin(
        rows, cols, s, [&](int d, int l) -> std::uint8_t& { return pixel(l, d); },
        [&](int from, int to, int d) { return plane.CountBlack(d, from, to); });
    whitened += ClearPartialMargin(
        rows, cols, s, [&](int d, int l) -> std::uint8_t& { return pixel(l, rows - 1 - d); },
        [&](int from, int to, int d) { return plane.CountBlack(rows - 1 - d, from, to); });
    return whitened;
}

namespace {

enum Side {
    kLeft,
    kRight,
    kTop,
    kBottom,
    kSides
};

// The window densities of a plane over the rows [top, bottom) and columns [left, right)
// of `area`, from its summed-area table: exact for every window that, cut at the page
// edges, lies within the area.
class DensityMap {
public:
    DensityMap(const PixelPlane& plane, const Rect& area)
        : m_pageRows(plane.Rows()),
          m_pageCols(plane.Cols()),
          m_left(area.left),
          m_top(area.top),
          m_stride(static_cast<std::size_t>(area.Width()) + 1)
    {
        const int rows = area.Height();
        const int cols = area.Width();
        // Every cell is written below: the table is not zeroed first.
        m_sum = std::make_unique_for_overwrite<int[]>(static_cast<std::size_t>(rows + 1) * m_stride);
        std::fill_n(m_sum.get(), m_stride, 0);
        for (int y = 0; y < rows; ++y) {
            const std::uint8_t* row = plane.Row(m_top + y) + m_left;
            const int* above = m_sum.get() + static_cast<std::size_t>(y) * m_stride;
            int* sums = m_sum.get() + static_cast<std::size_t>(y + 1) * m_stride;
            int line = 0;
            sums[0] = 0;
            for (int x = 0; x < cols; ++x) {
                line += row[x];
                sums[x + 1] = above[x + 1] + line;
            }
        }
    }
    // The black pixels of the window of `radius` around (x, y), cut at the page edges (a
    // corner of a black surround is as dark as its middle), and its area.
    int Black(int x, int y, int radius, int& area) const
    {
        const int x0 = std::max(x - radius, 0), x1 = std::min(x + radius + 1, m_pageCols);
        const int y0 = std::max(y - radius, 0), y1 = std::min(y + radius + 1, m_pageRows);
        area = (x1 - x0) * (y1 - y0);
        return Get(x1, y1) - Get(x0, y1) - Get(x1, y0) + Get(x0, y0);
    }

private:
    int Get(int x, int y) const
    {
        return m_sum[static_cast<std::size_t>(y - m_top) * m_stride + static_cast<std::size_t>(x - m_left)];
    }
    int m_pageRows, m_pageCols;
    int m_left, m_top;
    std::size_t m_stride;
    std::unique_ptr<int[]> m_sum;
};

// 2: dark enough to start a border region, 1: to carry one on, 0: neither, by the share of
// black pixels in a pixel's window. A share grows with the black pixels of a window of a
// given area, so each level starts at a count of them, found once per area: the level of
// a window is then two comparisons of integers, equal to comparing its share.
class DarknessLevels {
public:
    DarknessLevels(int radius, const PageBorderSettings& s)
    {
        const int largest = (2 * radius + 1) * (2 * radius + 1);
        m_seed.resize(static_cast<std::size_t>(largest) + 1);
        m_grow.resize(static_cast<std::size_t>(largest) + 1);
        for (int area = 1; area <= largest; ++area) {
            m_seed[area] = m_grow[area] = area + 1;
            for (int black = area; black >= 0; --black) {
                const double density = static_cast<double>(black) / area;
                if (density >= s.seedDensity) m_seed[area] = black;
                if (density >= s.growDensity) m_grow[area] = black;
            }
        }
    }
    int Of(int black, int area) const { return black >= m_seed[area] ? 2 : black >= m_grow[area] ? 1 : 0; }

private:
    std::vector<int> m_seed, m_grow;  // by the window's area, the black pixels of each level
};

// Blank lines at each edge, up to `limit`.
int BlankLines(const PixelPlane& plane, Side side, int limit)
{
    const int rows = plane.Rows(), cols = plane.Cols();
    for (int d = 0; d < limit; ++d) {
        bool blank = true;
        if (side == kLeft || side == kRight) {
            const int x = side == kLeft ? d : cols - 1 - d;
            for (int y = 0; y < rows && blank; ++y) blank = !plane.IsBlack(x, y);
        } else {
            const int y = side == kTop ? d : rows - 1 - d;
            blank = plane.FindBlack(y, 0, cols) == cols;
        }
        if (!blank) return d;
    }
    return limit;
}

}  // namespace

long long ClearEdgeDarkRegions(PixelPlane& plane, const PageBorderSettings& s)
{
    const int rows = plane.Rows(), cols = plane.Cols();
    const int radius = std::max(s.densityRadius, 0);
    if (rows <= 2 * radius + 1 || cols <= 2 * radius + 1) return 0;

    int contactDepth[kSides];
    for (int side = 0; side < kSides; ++side) {
        const int extent = side == kLeft || side == kRight ? cols : rows;
        contactDepth[side] = BlankLines(plane, static_cast<Side>(side), extent / s.paddingDivisor) + radius;
    }
    // Whether (x, y) lies inside the page, beyond the contact depth of every edge.
    auto inside = [&](int x, int y) {
        return y > contactDepth[kTop] && y < rows - 1 - contactDepth[kBottom] && x > contactDepth[kLeft] &&
               x < cols - 1 - contactDepth[kRight];
    };
    bool blackAtEdges = false;
    for (int y = 0; y < rows && !blackAtEdges; ++y)
        for (int x = 0; x < cols && !blackAtEdges; ++x) {
            if (inside(x, y))
                x = cols - 2 - contactDepth[kRight];
            else
                blackAtEdges = plane.IsBlack(x, y);
        }
    if (!blackAtEdges) return 0;

    // Regions start only within the contact depth of an edge: most pages have no pixel
    // there dark enough to start one, which the bands of the edges (and the windows
    // around them) tell alone.
    const Rect bands[kSides] = {
        {0, 0, std::min(contactDepth[kLeft] + 1 + radius, cols), rows},
        {std::max(cols - 1 - contactDepth[kRight] - radius, 0), 0, cols, rows},
        {0, 0, cols, std::min(contactDepth[kTop] + 1 + radius, rows)},
        {0, std::max(rows - 1 - contactDepth[kBottom] - radius, 0), cols, rows},
    };
    const DarknessLevels levels(radius, s);
    bool anySeed = false;
    for (int side = 0; side < kSides && !anySeed; ++side) {
        const Rect& band = bands[side];
        const DensityMap near(plane, band);
        // The band's own pixels: its area less the windows' reach inward.
        Rect own = band;
        if (side == kLeft) own.right = std::min(contactDepth[kLeft] + 1, cols);
        if (side == kRight) own.left = std::max(cols - 1 - contactDepth[kRight], 0);
        if (side == kTop) own.bottom = std::min(contactDepth[kTop] + 1, rows);
        if (side == kBottom) own.top = std::max(rows - 1 - contactDepth[kBottom], 0);
        for (int y = own.top; y < own.bottom && !anySeed; ++y)
            for (int x = own.left; x < own.right && !anySeed; ++x) {
                int area = 0;
                const int black = near.Black(x, y, radius, area);
                anySeed = levels.Of(black, area) == 2;
            }
    }
    if (!anySeed) return 0;

    const auto index = [cols](int x, int y) {
        return static_cast<std::size_t>(y) * cols + static_cast<std::size_t>(x);
    };
    // Each pixel's darkness level, measured only where a region starts or reaches since few
    // pages have one, and whether a region has taken the pixel in.
    const DensityMap density(plane, Rect{0, 0, cols, rows});
    constexpr std::uint8_t kLevel = 3, kMeasured = 4, kVisited = 8;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(rows) * cols, 0);
    auto dark = [&](int x, int y) {
        std::uint8_t& pixel = pixels[index(x, y)];
        if (!(pixel & kMeasured)) {
            int area = 0;
            const int black = density.Black(x, y, radius, area);
            pixel |= static_cast<std::uint8_t>(kMeasured | levels.Of(black, area));
        }
        return pixel & kLevel;
    };
    auto visited = [&](int x, int y) -> bool { return pixels[index(x, y)] & kVisited; };
    auto visit = [&](int x, int y) { pixels[index(x, y)] |= kVisited; };

    const int sideLength[kSides] = {rows, rows, cols, cols};
    const int maxDepth[kSides] = {cols / s.floodDepthDivisor, cols / s.floodDepthDivisor, rows / s.floodDepthDivisor,
                                  rows / s.floodDepthDivisor};
    auto distance = [rows, cols](int x, int y, int side) {
        switch (side) {
        case kLeft: return x;
        case kRight: return cols - 1 - x;
        case kTop: return y;
        default: return rows - 1 - y;
        }
    };

    struct Point {
        int x;
        int y;
    };
    std::vector<Point> borders;  // the pixels of the regions found to be borders
    std::vector<Point> region;
    std::vector<Point> stack;
    // Regions start only within the contact depth of an edge.
    for (int sy = 0; sy < rows; ++sy)
        for (int sx = 0; sx < cols; ++sx) {
            if (inside(sx, sy)) {
                sx = cols - 2 - contactDepth[kRight];  // on to the right edge's band
                continue;
            }
            if (visited(sx, sy) || dark(sx, sy) != 2) continue;

            // The whole region, 4-connected through pixels dark enough to carry it.
            region.clear();
            stack.assign(1, Point{sx, sy});
            visit(sx, sy);
            while (!stack.empty()) {
                const Point p = stack.back();
                stack.pop_back();
                region.push_back(p);
                const Point next[4] = {{p.x - 1, p.y}, {p.x + 1, p.y}, {p.x, p.y - 1}, {p.x, p.y + 1}};
                for (const Point& q : next)
                    if (q.x >= 0 && q.x < cols && q.y >= 0 && q.y < rows && !visited(q.x, q.y) && dark(q.x, q.y)) {
                        visit(q.x, q.y);
                        stack.push_back(q);
                    }
            }

            // The edges it touches and how far along them.
            bool touches[kSides] = {};
            std::vector<std::uint8_t> along[kSides];
            for (int side = 0; side < kSides; ++side) along[side].assign(static_cast<std::size_t>(sideLength[side]), 0);
            for (const Point& p : region) {
                for (int side = 0; side < kSides; ++side)
                    if (distance(p.x, p.y, side) <= contactDepth[side]) {
                        if (dark(p.x, p.y) == 2) touches[side] = true;
                        along[side][side == kLeft || side == kRight ? p.y : p.x] = 1;
                    }
            }
            long long contact = 0;
            int longestSide = 0;
            for (int side = 0; side < kSides; ++side)
                if (touches[side]) {
                    contact += std::count(along[side].begin(), along[side].end(), std::uint8_t{1});
                    longestSide = std::max(longestSide, sideLength[side]);
                }
            // Every pixel lies near an edge the region touches; the depth is the farthest.
            int depth = 0;
            bool nearEdges = true;
            for (const Point& p : region) {
                int nearest = rows + cols;
                bool near = false;
                for (int side = 0; side < kSides; ++side)
                    if (touches[side]) {
                        const int d = distance(p.x, p.y, side);
                        nearest = std::min(nearest, d);
                        near = near || d <= maxDepth[side];
                    }
                depth = std::max(depth, nearest);
                if (!near) {
                    nearEdges = false;
                    break;
                }
            }
            if (!nearEdges || contact < static_cast<long long>(s.elongation) * (depth + 1) ||
                contact * s.floodContactDivisor < longestSide)
                continue;
            borders.insert(borders.end(), region.begin(), region.end());
        }
    if (borders.empty()) return 0;

    // The region's fringe, where the window took in paper as well, goes with it: the regions
    // widened by the window's radius, along the rows and then along the columns, which
    // reaches no further than the radius around the regions' bounding box.
    Rect box{cols, rows, 0, 0};
    for (const Point& p : borders) {
        box.left = std::min(box.left, p.x);
        box.top = std::min(box.top, p.y);
        box.right = std::max(box.right, p.x + 1);
        box.bottom = std::max(box.bottom, p.y + 1);
    }
    box = Rect{std::max(box.left - radius, 0), std::max(box.top - radius, 0), std::min(box.right + radius, cols),
               std::min(box.bottom + radius, rows)};
    const int boxCols = box.Width(), boxRows = box.Height();
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(boxRows) * boxCols, 0);
    for (const Point& p : borders)
        mask[static_cast<std::size_t>(p.y - box.top) * boxCols + static_cast<std::size_t>(p.x - box.left)] = 1;
    auto widen = [radius](std::uint8_t* line, int count, int stride, std::vector<int>& prefix) {
        prefix.assign(static_cast<std::size_t>(count) + 1, 0);
        for (int i = 0; i < count; ++i) prefix[i + 1] = prefix[i] + line[static_cast<std::ptrdiff_t>(i) * stride];
        for (int i = 0; i < count; ++i)
            line[static_cast<std::ptrdiff_t>(i) * stride] =
                prefix[std::min(i + radius + 1, count)] > prefix[std::max(i - radius, 0)] ? 1 : 0;
    };
    std::vector<int> prefix;
    for (int y = 0; y < boxRows; ++y) widen(mask.data() + static_cast<std::size_t>(y) * boxCols, boxCols, 1, prefix);
    for (int x = 0; x < boxCols; ++x) widen(mask.data() + x, boxRows, boxCols, prefix);
    long long whitened = 0;
    for (int y = 0; y < boxRows; ++y) {
        std::uint8_t* row = plane.Row(box.top + y) + box.left;
        const std::uint8_t* near = mask.data() + static_cast<std::size_t>(y) * boxCols;
        for (int x = 0; x < boxCols; ++x)
            if (near[x] && row[x]) {
                row[x] = 0;
                ++whitened;
            }
    }
    return whitened;
}

namespace {

// A candidate frame line along one edge: the lines at depths [from, to) from the edge that
// hold long runs of black, which together reach from `first` to `last` along it.
struct FrameLine {
    Side side;
    int from = 0, to = 0;
    int first = 0, last = 0;
    int longest = 0;  // the longest run
    bool frame = false;
};

// The pixel at depth d from `side` and position l along it.
std::uint8_t& EdgePixel(PixelPlane& plane, Side side, int d, int l)
{
    switch (side) {
    case kLeft: return plane.Row(l)[d];
    case kRight: return plane.Row(l)[plane.Cols() - 1 - d];
    case kTop: return plane.Row(d)[l];
    default: return plane.Row(plane.Rows() - 1 - d)[l];
    }
}

// The outer `depth` lines along `side`, by depth, each position black where the plane has
// black at a depth within `wander` of it: a line that wanders across its course by up to twice
// that is one run along its depth.
std::vector<std::uint8_t> WanderBand(PixelPlane& plane, Side side, int depth, int wander, int length)
{
    const int across = side == kLeft || side == kRight ? plane.Cols() : plane.Rows();
    std::vector<std::uint8_t> band(static_cast<std::size_t>(depth) * length, 0);
    const auto mark = [&](int d, int l) {
        for (int k = std::max(d - wander, 0); k < std::min(d + wander + 1, depth); ++k)
            band[static_cast<std::size_t>(k) * length + l] = 1;
    };
    const int reach = std::min(depth + wander, across);
    // Each in the order of the plane's rows.
    if (side == kLeft || side == kRight) {
        for (int l = 0; l < length; ++l)
            for (int d = 0; d < reach; ++d)
                if (EdgePixel(plane, side, d, l)) mark(d, l);
    } else {
        for (int d = 0; d < reach; ++d)
            for (int l = 0; l < length; ++l)
                if (EdgePixel(plane, side, d, l)) mark(d, l);
    }
    return band;
}

// Calls `run(from, to)` for each run of black in `line` (of `length`) at least `least` long.
template <typename Run> void LongRuns(const std::uint8_t* line, int length, int least, Run run)
{
    int begin = -1;
    for (int l = 0; l <= length; ++l) {
        const bool black = l < length && line[l];
        if (black && begin < 0) begin = l;
        if (!black && begin >= 0) {
            if (l - begin >= least) run(begin, l);
            begin = -1;
        }
    }
}

}  // namespace

long long ClearFrameLines(PixelPlane& plane, const PageBorderSettings& s)
{
    const int rows = plane.Rows(), cols = plane.Cols();
    if (rows == 0 || cols == 0 || s.frameZoneDivisor <= 0) return 0;
    const int wander = std::max(s.frameWander, 0);
    std::vector<FrameLine> lines;
    std::vector<std::uint8_t> bands[kSides];
    for (int side = 0; side < kSides; ++side) {
        const bool down = side == kLeft || side == kRight;
        const int length = down ? rows : cols;
        const int across = down ? cols : rows;
        const int least = std::max(length / s.framePieceDivisor, 2);
        const int zone = across / s.frameZoneDivisor;
        bands[side] = WanderBand(plane, static_cast<Side>(side), zone, wander, length);
        FrameLine line{static_cast<Side>(side)};
        bool open = false;
        const auto close = [&] {
            // Letters set touching make runs as long as a word: a line's longest is far longer.
            if (open && line.to - line.from - 2 * wander <= across / s.frameThicknessDivisor &&
                static_cast<long long>(line.longest) * s.frameLongestDivisor >= length)
                lines.push_back(line);
            open = false;
        };
        for (int d = 0; d < zone; ++d) {
            int total = 0, first = length, last = 0, longest = 0;
            LongRuns(bands[side].data() + static_cast<std::size_t>(d) * length, length, least, [&](int from, int to) {
                total += to - from;
                longest = std::max(longest, to - from);
                first = std::min(first, from);
                last = std::max(last, to);
            });
            if (static_cast<long long>(total) * s.frameTotalDivisor < length) {
                close();
                continue;
            }
            if (!open) line = FrameLine{static_cast<Side>(side), d, d, first, last};
            open = true;
            line.to = d + 1;
            line.first = std::min(line.first, first);
            line.last = std::max(line.last, last);
            line.longest = std::max(line.longest, longest);
        }
        close();
    }
    // A line nearly as long as its edge is a frame; so are lines whose ends meet at a corner,
    // each end within the edge band of the other line.
    const auto position = [rows, cols](const FrameLine& line, int d) {
        switch (line.side) {
        case kLeft:
        case kTop: return d;
        case kRight: return cols - 1 - d;
        default: return rows - 1 - d;
        }
    };
    const auto meets = [&](const FrameLine& a, const FrameLine& b) {
        const int slack = (a.side == kLeft || a.side == kRight ? cols : rows) / s.edgeBandDivisor;
        const int lo = std::min(position(b, b.from), position(b, b.to - 1));
        const int hi = std::max(position(b, b.from), position(b, b.to - 1));
        return (a.first <= hi + slack && a.first >= lo - slack) || (a.last - 1 <= hi + slack && a.last - 1 >= lo - slack);
    };
    // A rule or a bar of the print (a title's, a chart's) has print close inside it, as
    // dark as type or darker; a frame has the page's margin there, with the specks and faint
    // stripes of a book's edge and print reaching it only here and there.
    const auto paperBeside = [&](const FrameLine& line) {
        const int across = line.side == kLeft || line.side == kRight ? cols : rows;
        const int reach = std::min(line.to + across / s.edgeBandDivisor, across);
        long long area = 0, ink = 0;
        for (int l = line.first; l < line.last; ++l) {
            bool onLine = false;
            for (int d = line.from; d < line.to && !onLine; ++d) onLine = EdgePixel(plane, line.side, d, l);
            if (!onLine) continue;
            area += reach - line.to;
            for (int d = line.to; d < reach; ++d) ink += EdgePixel(plane, line.side, d, l);
        }
        return ink * s.frameInsideInkDivisor < area;
    };
    std::erase_if(lines, [&](const FrameLine& line) { return !paperBeside(line); });
    for (FrameLine& line : lines) {
        const int length = line.side == kLeft || line.side == kRight ? rows : cols;
        line.frame = static_cast<long long>(line.last - line.first) * s.frameSpanDenominator >=
                     static_cast<long long>(length) * s.frameSpanNumerator;
    }
    for (FrameLine& a : lines)
        for (FrameLine& b : lines) {
            const bool perpendicular = (a.side == kLeft || a.side == kRight) != (b.side == kLeft || b.side == kRight);
            if (perpendicular && meets(a, b) && meets(b, a)) a.frame = b.frame = true;
        }
    // Frame lines on all four sides close a box: the print's own border (a plate's mark, a
    // rule round the type), not a scan's.
    bool sides[kSides] = {};
    for (const FrameLine& line : lines) sides[line.side] = sides[line.side] || line.frame;
    if (sides[kLeft] && sides[kRight] && sides[kTop] && sides[kBottom]) return 0;

    // Where the line runs, the black across it goes, and the black that goes on from it up to
    // the edge band (a ragged or askew edge, the ticks of a ruler).
    long long whitened = 0;
    for (const FrameLine& line : lines) {
        if (!line.frame) continue;
        const bool down = line.side == kLeft || line.side == kRight;
        const int length = down ? rows : cols;
        const int across = down ? cols : rows;
        const int slack = across / s.edgeBandDivisor;
        std::vector<char> crossed(static_cast<std::size_t>(length), 0);
        for (int d = line.from; d < line.to; ++d)
            LongRuns(bands[line.side].data() + static_cast<std::size_t>(d) * length, length,
                     std::max(length / s.framePieceDivisor, 2),
                     [&](int from, int to) { std::fill(crossed.begin() + from, crossed.begin() + to, 1); });
        for (int l = 0; l < length; ++l) {
            if (!crossed[l]) continue;
            for (int d = line.from; d < line.to; ++d) {
                whitened += EdgePixel(plane, line.side, d, l);
                EdgePixel(plane, line.side, d, l) = 0;
            }
            for (int d = line.from - 1; d >= std::max(line.from - slack, 0) && EdgePixel(plane, line.side, d, l); --d) {
                EdgePixel(plane, line.side, d, l) = 0;
                ++whitened;
            }
            for (int d = line.to; d < std::min(line.to + slack, across) && EdgePixel(plane, line.side, d, l); ++d) {
                EdgePixel(plane, line.side, d, l) = 0;
                ++whitened;
            }
        }
    }
    return whitened;
}

long long ClearPageBorders(PixelPlane& plane, const PageBorderSettings& settings)
{
    const long long margins = ClearDarkMargins(plane, settings);
    const long long regions = ClearEdgeDarkRegions(plane, settings);
    return margins + regions + (settings.frameLines ? ClearFrameLines(plane, settings) : 0);
}

bool IsEdgeStrip(const Rect& rect, int rows, int cols, const PageBorderSettings& s)
{
    const int bandWidth = cols / s.edgeBandDivisor;
    const int bandHeight = rows / s.edgeBandDivisor;
    const bool tall = rect.Height() >= rows / s.edgeStripSpanDivisor;
    const bool wide = rect.Width() >= cols / s.edgeStripSpanDivisor;
    return (tall && (rect.right <= bandWidth || rect.left >= cols - bandWidth)) ||
           (wide && (rect.bottom <= bandHeight || rect.top >= rows - bandHeight));
}
