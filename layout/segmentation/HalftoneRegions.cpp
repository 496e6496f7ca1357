#include "layout/segmentation/HalftoneRegions.h"

#include "layout/segmentation/SegmentationSteps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

// The columns [first, second) of each row that a core square of side `side` may cover, its
// pixels' windows of the given radius holding `needed` black pixels each (all of them where
// that cannot be told). Any such square holds a square of whole tiles (the page cut into
// kTile x kTile pixels from its top left), and that one holds windows of its dense pixels
// side by side: only near a square of tiles black enough for them may a core lie. Most
// pages of text have none at all.
std::vector<std::pair<int, int>> CoreSpans(const PixelPlane& reduced, int radius, int needed, int side)
{
    constexpr int kTile = 8;
    const int rows = reduced.Rows();
    const int tiles = (side - (kTile - 1)) / kTile;  // whole tiles each way in any square of the side
    const int windows = tiles * kTile / (2 * radius + 1);
    const long long least = static_cast<long long>(windows) * windows * needed;
    const int cols = reduced.Cols();
    if (tiles <= 0 || least <= 0) return std::vector<std::pair<int, int>>(static_cast<std::size_t>(rows), {0, cols});
    std::vector<std::pair<int, int>> spans(static_cast<std::size_t>(rows), {cols, 0});
    const int tileRows = rows / kTile;
    const int tileCols = cols / kTile;
    if (tileRows < tiles || tileCols < tiles) return spans;
    // Black pixels of the tiles above and left of each tile corner, summed.
    const auto stride = static_cast<std::size_t>(tileCols) + 1;
    std::vector<long long> summed((static_cast<std::size_t>(tileRows) + 1) * stride, 0);
    // A tile's eight pixels of a row are the bytes 0 and 1 of one word: its eight rows' words
    // added hold at most 8 in a byte, and their bytes sum in the top one when multiplied by ones.
    static_assert(kTile == 8);
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    std::vector<std::uint64_t> band(static_cast<std::size_t>(tileCols), 0);
    for (int ty = 0; ty < tileRows; ++ty) {
        std::fill(band.begin(), band.end(), 0);
        for (int y = ty * kTile; y < (ty + 1) * kTile; ++y) {
            const std::uint8_t* row = reduced.Row(y);
            for (int tx = 0; tx < tileCols; ++tx) {
                std::uint64_t pixels = 0;
                std::memcpy(&pixels, row + tx * kTile, kTile);
                band[static_cast<std::size_t>(tx)] += pixels;
            }
        }
        const std::size_t above = static_cast<std::size_t>(ty) * stride;
        const std::size_t here = above + stride;
        long long along = 0;
        for (int tx = 0; tx < tileCols; ++tx) {
            along += static_cast<long long>((band[static_cast<std::size_t>(tx)] * kOnes) >> 56);
            summed[here + static_cast<std::size_t>(tx) + 1] = summed[above + static_cast<std::size_t>(tx) + 1] + along;
        }
    }
    const auto sum = [&](int ty, int tx) {
        return summed[static_cast<std::size_t>(ty) * stride + static_cast<std::size_t>(tx)];
    };
    // A square holding tiles [first, first + tiles) down and [last - tiles, last) across
    // covers rows from the last of them less `side` to the first of them plus `side`, and
    // columns likewise.
    for (int first = 0; first + tiles <= tileRows; ++first) {
        int left = cols;
        int right = 0;
        for (int last = tiles; last <= tileCols; ++last)
            if (sum(first + tiles, last) - sum(first, last) - sum(first + tiles, last - tiles) +
                    sum(first, last - tiles) >=
                least) {
                left = std::min(left, std::max(last * kTile - side, 0));
                right = std::max(right, std::min((last - tiles) * kTile + side, cols));
            }
        if (left >= right) continue;
        for (int y = std::max((first + tiles) * kTile - side, 0); y < std::min(first * kTile + side, rows); ++y) {
            std::pair<int, int>& span = spans[static_cast<std::size_t>(y)];
            span = {std::min(span.first, left), std::max(span.second, right)};
        }
    }
    return spans;
}

}  // namespace

std::vector<HalftoneRegion> FindHalftones(const PixelPlane& reduced, PixelPlane& mask, const HalftoneSettings& settings)
{
    const int rows = reduced.Rows();
    const int cols = reduced.Cols();
    mask = PixelPlane(rows, cols);
    const int radius = std::max(settings.densityRadius, 0);
    const int side = std::max(settings.coreSide, 1);
    if (rows < side || cols < side) return {};
    const auto width = static_cast<std::size_t>(cols);
    auto at = [width](int x, int y) { return static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x); };

    const int window = (2 * radius + 1) * (2 * radius + 1);
    const auto needed = static_cast<int>(std::ceil(settings.density * window));
    const std::vector<std::pair<int, int>> spans = CoreSpans(reduced, radius, needed, side);
    const auto inSpan = [&spans](int y) {
        return spans[static_cast<std::size_t>(y)].first < spans[static_cast<std::size_t>(y)].second;
    };
    // The columns whose windows any span reaches.
    int sumsFrom = cols;
    int sumsTo = 0;
    for (int y = 0; y < rows; ++y)
        if (inSpan(y)) {
            sumsFrom = std::min(sumsFrom, std::max(spans[static_cast<std::size_t>(y)].first - radius, 0));
            sumsTo = std::max(sumsTo, std::min(spans[static_cast<std::size_t>(y)].second + radius, cols));
        }
    if (sumsFrom >= sumsTo) return {};

    // Dense pixels where a core may lie: the window around them, the page beyond its
    // edges counting as paper. The window's sums run down each column, then along the row.
    std::vector<std::uint8_t> dense(static_cast<std::size_t>(rows) * width, 0);
    std::vector<int> down(width, 0);
    std::vector<int> along(width + 1, 0);
    int downAt = -1;  // the row whose window `down` sums, -1 for none
    for (int y = 0; y < rows; ++y) {
        if (!inSpan(y)) continue;
        if (downAt == y - 1 && y > 0) {
            if (y + radius < rows) {
                const std::uint8_t* entering = reduced.Row(y + radius);
                for (int x = sumsFrom; x < sumsTo; ++x) down[x] += entering[x];
            }
            if (y - radius - 1 >= 0) {
                const std::uint8_t* leaving = reduced.Row(y - radius - 1);
                for (int x = sumsFrom; x < sumsTo; ++x) down[x] -= leaving[x];
            }
        } else {
            std::fill(down.begin(), down.end(), 0);
            for (int v = std::max(y - radius, 0); v <= std::min(y + radius, rows - 1); ++v) {
                const std::uint8_t* inside = reduced.Row(v);
                for (int x = sumsFrom; x < sumsTo; ++x) down[x] += inside[x];
            }
        }
        downAt = y;
        const auto [from, to] = spans[static_cast<std::size_t>(y)];
        // Sums along the row from the first column a window of the span reaches.
        const int sumFrom = std::max(from - radius, 0);
        along[static_cast<std::size_t>(sumFrom)] = 0;
        for (int x = sumFrom; x < std::min(to + radius, cols); ++x) along[x + 1] = along[x] + down[x];
        std::uint8_t* row = dense.data() + at(0, y);
        // The windows the page's edges cut, and between them the whole ones, in one plain run.
        const auto cut = [&](int x) {
            return along[std::min(x + radius + 1, cols)] - along[std::max(x - radius, 0)] >= needed;
        };
        const int wholeFrom = std::clamp(radius, from, to);
        const int wholeTo = std::clamp(cols - radius, wholeFrom, to);
        for (int x = from; x < wholeFrom; ++x) row[x] = cut(x);
        for (int x = wholeFrom; x < wholeTo; ++x) row[x] = along[x + radius + 1] - along[x - radius] >= needed;
        for (int x = wholeTo; x < to; ++x) row[x] = cut(x);
    }

    // The core: the squares of side `side` wholly dense, marked at their bottom right corners
    // where a column's dense run reaches `side` for `side` columns in a row.
    std::vector<std::uint8_t> corners(dense.size(), 0);
    std::vector<std::uint8_t> cornerRows(static_cast<std::size_t>(rows), 0);
    std::vector<int> run(width, 0);
    bool anyCore = false;
    int firstCorner = cols;  // the columns of the corners
    int lastCorner = -1;
    for (int y = 0; y < rows; ++y) {
        if (!inSpan(y)) {
            std::fill(run.begin(), run.end(), 0);
            continue;
        }
        const std::uint8_t* row = dense.data() + at(0, y);
        std::uint8_t* marks = corners.data() + at(0, y);
        // Outside the span no pixel is dense.
        const auto [from, to] = spans[static_cast<std::size_t>(y)];
        std::fill(run.begin(), run.begin() + from, 0);
        std::fill(run.begin() + to, run.end(), 0);
        bool anyTall = false;
        for (int x = from; x < to; ++x) {
            run[x] = row[x] ? std::min(run[x] + 1, side) : 0;
            anyTall |= run[x] == side;
        }
        if (!anyTall) continue;
        int tall = 0;  // columns in a row whose runs reach `side`
        for (int x = from; x < to; ++x) {
            tall = run[x] == side ? tall + 1 : 0;
            if (tall >= side) {
                marks[x] = 1;
                cornerRows[static_cast<std::size_t>(y)] = 1;
                anyCore = true;
                firstCorner = std::min(firstCorner, x);
                lastCorner = std::max(lastCorner, x);
            }
        }
    }
    if (!anyCore) return {};

    // The picture: the core's squares and the window's reach around them. A pixel (u, v) is
    // in it when a corner (x, y) has u - radius <= x <= u + side - 1 + radius, and the same
    // down the rows. Only rows with corners reach across, only rows within reach of them
    // down, and only the columns within reach of a corner.
    const int before = radius;
    const int after = side - 1 + radius;
    const int reachFrom = std::max(firstCorner - after, 0);
    const int reachTo = std::min(lastCorner + before + 1, cols);
    std::vector<std::uint8_t> across(dense.size(), 0);
    std::vector<int> count(width + 1, 0);
    for (int y = 0; y < rows; ++y) {
        if (!cornerRows[static_cast<std::size_t>(y)]) continue;
        const std::uint8_t* marks = corners.data() + at(0, y);
        for (int x = 0; x < cols; ++x) count[x + 1] = count[x] + marks[x];
        std::uint8_t* row = across.data() + at(0, y);
        for (int u = reachFrom; u < reachTo; ++u)
            row[u] = count[std::min(u + after + 1, cols)] - count[std::max(u - before, 0)] > 0;
    }
    std::fill(down.begin(), down.end(), 0);
    int reaching = 0;  // rows with corners whose reach takes in the row
    const auto add = [&](int y, int sign) {
        if (!cornerRows[static_cast<std::size_t>(y)]) return;
        reaching += sign;
        const std::uint8_t* row = across.data() + at(0, y);
        for (int x = reachFrom; x < reachTo; ++x) down[x] += sign * row[x];
    };
    for (int y = 0; y < std::min(after, rows); ++y) add(y, 1);
    for (int v = 0; v < rows; ++v) {
        if (v + after < rows) add(v + after, 1);
        if (v - before - 1 >= 0) add(v - before - 1, -1);
        if (reaching == 0) continue;
        std::uint8_t* row = mask.Row(v);
        for (int x = reachFrom; x < reachTo; ++x) row[x] = down[x] > 0;
    }

    // One region per 8-connected part of the mask, its rectangle that of its black pixels:
    // the mask's runs, row by row, each joined to the runs of the row above that it touches,
    // a part named by its first run in scan order, where a pixel by pixel search would find it.
    struct MaskRun {
        int row;
        int from;
        int to;
    };
    std::vector<MaskRun> runs;
    std::vector<std::size_t> parent;
    const auto find = [&parent](std::size_t i) {
        while (parent[i] != i) i = parent[i] = parent[parent[i]];
        return i;
    };
    std::size_t aboveFrom = 0;  // the runs of the row above, [aboveFrom, aboveTo)
    std::size_t aboveTo = 0;
    for (int y = 0; y < rows; ++y) {
        const std::size_t rowFrom = runs.size();
        std::size_t touching = aboveFrom;  // the first run above that may touch this run or a later one
        for (int x = mask.FindBlack(y, 0, cols); x < cols; x = mask.FindBlack(y, x, cols)) {
            const int end = mask.FindWhite(y, x, cols);
            const std::size_t here = runs.size();
            runs.push_back(MaskRun{y, x, end});
            parent.push_back(here);
            // A run [from, to) above touches [x, end) when from <= end and to >= x.
            while (touching < aboveTo && runs[touching].to < x) ++touching;
            for (std::size_t k = touching; k < aboveTo && runs[k].from <= end; ++k) {
                const std::size_t a = find(here);
                const std::size_t b = find(k);
                if (a != b) parent[std::max(a, b)] = std::min(a, b);
            }
            x = end;
        }
        aboveFrom = rowFrom;
        aboveTo = runs.size();
    }
    // A part's first run is the root of its runs, met before any other of them.
    std::vector<Rect> inks;
    std::vector<std::size_t> inkOf(runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const std::size_t root = find(i);
        if (root == i) {
            inkOf[i] = inks.size();
            inks.push_back(Rect{cols, rows, 0, 0});
        }
        const auto [y, from, to] = runs[i];
        const int first = reduced.FindBlack(y, from, to);
        if (first == to) continue;
        int last = to - 1;
        while (!reduced.IsBlack(last, y)) --last;
        Rect& ink = inks[inkOf[root]];
        ink.left = std::min(ink.left, first);
        ink.top = std::min(ink.top, y);
        ink.right = std::max(ink.right, last + 1);
        ink.bottom = std::max(ink.bottom, y + 1);
    }
    std::vector<HalftoneRegion> regions;
    for (const Rect& ink : inks) {
        if (ink.IsRectEmpty()) continue;
        HalftoneRegion region;
        region.rect = ink;
        SegmentationSteps::CountPixels(reduced, ink, region.blackPixels, region.transitions);
        regions.push_back(region);
    }
    std::stable_sort(regions.begin(), regions.end(), [](const HalftoneRegion& a, const HalftoneRegion& b) {
        return Rect::InScanOrder(a.rect, b.rect);
    });
    return regions;
}

void SetHalftonesApart(std::vector<BlockCandidate>& candidates, const PixelPlane& reduced, const CandidateCut& extract,
                       const HalftoneSettings& settings)
{
    using Candidate = BlockCandidate;
    PixelPlane mask;
    const std::vector<HalftoneRegion> halftones = FindHalftones(reduced, mask, settings);
    if (halftones.empty()) return;

    // A candidate joins halftones with other content when its rectangle is far larger than
    // the parts of theirs it holds.
    const auto joins = [&](const Candidate& candidate) {
        long long halftoneArea = 0;
        for (const HalftoneRegion& halftone : halftones)
            halftoneArea += Rect::OverlapArea(candidate.rect, halftone.rect);
        return halftoneArea > 0 && static_cast<double>(candidate.rect.Area()) >
                                       settings.joinedAreaFactor * static_cast<double>(halftoneArea);
    };
    std::vector<Rect> joined;  // the rectangles of the candidates that give way
    std::vector<Candidate> kept;
    for (const Candidate& candidate : candidates) {
        if (joins(candidate))
            joined.push_back(candidate.rect);
        else
            kept.push_back(candidate);
    }
    if (joined.empty()) return;

    PixelPlane text = reduced;
    for (int y = 0; y < text.Rows(); ++y)
        for (int x = mask.FindBlack(y, 0, mask.Cols()); x < mask.Cols(); x = mask.FindBlack(y, x + 1, mask.Cols()))
            text.Set(x, y, false);
    const auto inJoined = [&](const Rect& r) {
        return std::any_of(joined.begin(), joined.end(), [&r](const Rect& j) { return Rect::Intersects(r, j); });
    };
    // A piece inside a candidate that stays is that candidate's own.
    const auto inKept = [&](const Rect& r) {
        return std::any_of(kept.begin(), kept.end(), [&r](const Candidate& k) { return k.rect.ContainsClosed(r); });
    };
    const std::vector<Candidate> pieces = extract(text);
    std::vector<Candidate> taken;
    for (const Candidate& piece : pieces)
        if (inJoined(piece.rect) && !inKept(piece.rect)) taken.push_back(piece);
    const auto crossesTaken = [&](const Rect& r) {
        return std::any_of(taken.begin(), taken.end(),
                           [&r](const Candidate& t) { return Rect::Intersects(r, t.rect); });
    };
    const auto clearOfHalftones = [&](const Rect& r) {
        for (int y = std::max(r.top, 0); y < std::min(r.bottom, mask.Rows()); ++y)
            if (mask.CountBlack(y, std::max(r.left, 0), std::min(r.right, mask.Cols())) > 0) return false;
        return true;
    };
    // The new cut may part what the first kept whole: a rule across the page, found once the
    // halftone no longer hides its end, parts the rule down the page that it meets. A
    // candidate that stays but that a taken piece crosses would be united with that piece by
    // the merge of overlapping blocks. Where the new cut saw all of its ink (no halftone
    // reaches into its rectangle), its pieces inside it keep clear of every taken piece, and
    // they and the pieces crossing it (the rules that part it) hold every black pixel of it,
    // the pieces inside it take its place.
    std::vector<Candidate> result;
    for (const Candidate& candidate : kept) {
        const Rect& k = candidate.rect;
        if (crossesTaken(k) && clearOfHalftones(k)) {
            std::vector<Rect> holders;  // the parts first
            for (const Candidate& piece : pieces)
                if (k.ContainsClosed(piece.rect) && piece.rect != k) holders.push_back(piece.rect);
            const auto parts = static_cast<std::ptrdiff_t>(holders.size());
            for (const Candidate& piece : pieces)
                if (Rect::Intersects(piece.rect, k) && !k.ContainsClosed(piece.rect)) holders.push_back(piece.rect);
            const bool partsClear = parts > 0 && std::none_of(holders.begin(), holders.begin() + parts, crossesTaken);
            const auto held = [&](int x, int y) {
                return std::any_of(holders.begin(), holders.end(), [x, y](const Rect& h) { return h.PtInRect(x, y); });
            };
            bool allHeld = partsClear;
            for (int y = std::max(k.top, 0); allHeld && y < std::min(k.bottom, reduced.Rows()); ++y)
                for (int x = reduced.FindBlack(y, std::max(k.left, 0), std::min(k.right, reduced.Cols()));
                     allHeld && x < std::min(k.right, reduced.Cols());
                     x = reduced.FindBlack(y, x + 1, std::min(k.right, reduced.Cols())))
                    allHeld = held(x, y);
            if (allHeld) {
                for (const Candidate& piece : pieces)
                    if (k.ContainsClosed(piece.rect) && piece.rect != k) result.push_back(piece);
                continue;
            }
        }
        result.push_back(candidate);
    }
    result.insert(result.end(), taken.begin(), taken.end());
    for (const HalftoneRegion& halftone : halftones)
        if (inJoined(halftone.rect))
            result.push_back(Candidate{halftone.rect, halftone.blackPixels, halftone.transitions});
    std::stable_sort(result.begin(), result.end(),
                     [](const Candidate& a, const Candidate& b) { return Rect::InScanOrder(a.rect, b.rect); });
    candidates = std::move(result);
}
