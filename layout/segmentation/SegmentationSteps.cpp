#include "layout/segmentation/SegmentationSteps.h"

#include "layout/image/BitCounts.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace SegmentationSteps {

namespace {

// The pixels of a packed row of `cols` pixels where its black runs begin and end, in turn:
// run k is [edges[2k], edges[2k + 1]).
void RunEdges(const std::uint64_t* row, int cols, std::vector<int>& edges)
{
    edges.clear();
    std::uint64_t carry = 0;  // the last pixel of the word before
    for (int w = 0; 64 * w < cols; ++w) {
        for (std::uint64_t changes = row[w] ^ ((row[w] << 1) | carry); changes; changes &= changes - 1)
            edges.push_back(64 * w + std::countr_zero(changes));
        carry = row[w] >> 63;
    }
    if (edges.size() % 2 != 0) edges.push_back(cols);
}

}  // namespace

PackedPlane SmoothedVertically(const PackedPlane& black, int cv)
{
    // In each column, two black pixels at most Cv rows apart are joined, the top edge (row 0,
    // black or not) and the row below the last counting as black. A pixel is painted when a
    // black pixel lies i >= 0 rows above it or on it and another j >= 1 rows below it with
    // i + j <= Cv.
    const int rows = black.rows;
    const int words = black.words;
    const int reach = std::min(std::max(cv, 0), rows);  // no pair lies further apart
    constexpr std::uint64_t kAll = ~std::uint64_t{0};
    const std::vector<std::uint64_t> edge(static_cast<std::size_t>(words), kAll);
    const auto above = [&](int y) { return y == 0 ? edge.data() : black.Row(y); };
    const auto below = [&](int y) { return y == rows ? edge.data() : black.Row(y); };
    // The edges' black stops at the last column.
    const std::uint64_t lastWord = black.cols % 64 == 0 ? kAll : (std::uint64_t{1} << (black.cols % 64)) - 1;
    PackedPlane smoothed(rows, black.cols);
    // A row's words side by side: black within j rows below, j = 1, 2, ..., and what it joins.
    std::vector<std::uint64_t> within(static_cast<std::size_t>(words));
    std::vector<std::uint64_t> joined(static_cast<std::size_t>(words));
    for (int y = 0; y < rows; ++y) {
        std::fill(within.begin(), within.end(), 0);
        std::fill(joined.begin(), joined.end(), 0);
        for (int j = 1; j <= reach; ++j) {
            if (y + j <= rows) {
                const std::uint64_t* lower = below(y + j);
                for (int w = 0; w < words; ++w) within[w] |= lower[w];
            }
            if (const int i = reach - j; y - i >= 0) {
                const std::uint64_t* upper = above(y - i);
                for (int w = 0; w < words; ++w) joined[w] |= upper[w] & within[w];
            }
        }
        const std::uint64_t* row = black.Row(y);
        std::uint64_t* painted = smoothed.Row(y);
        for (int w = 0; w < words; ++w) painted[w] = row[w] | joined[w];
        if (words > 0) painted[words - 1] &= lastWord;
    }
    return smoothed;
}

PackedPlane SmoothedHorizontally(const PackedPlane& reduced, const PackedPlane& work, int ch, int ca)
{
    // Gaps of `reduced` longer than Ch, and the paper before its first black pixel and after
    // its last, are opened; in the others, the white runs of `work` no longer than Ca are
    // closed (in a gap of at most Ca pixels, all of them). A white run of `work` is taken
    // inside the gap it lies in: `reduced`'s black ends it.
    const int cols = reduced.cols;
    const int words = reduced.words;
    PackedPlane smoothed(reduced.rows, cols);
    std::vector<std::uint64_t> opened(static_cast<std::size_t>(words));
    std::vector<std::uint64_t> closed(static_cast<std::size_t>(words));
    std::vector<std::uint64_t> ends(static_cast<std::size_t>(words));
    std::vector<int> edges;
    edges.reserve(static_cast<std::size_t>(cols) + 1);
    for (int y = 0; y < reduced.rows; ++y) {
        const std::uint64_t* black = reduced.Row(y);
        const std::uint64_t* joined = work.Row(y);
        RunEdges(black, cols, edges);
        if (edges.empty()) continue;
        std::fill(opened.begin(), opened.end(), 0);
        std::fill(closed.begin(), closed.end(), 0);
        SetRowBits(opened.data(), 0, edges.front());
        SetRowBits(opened.data(), edges.back(), cols);
        for (std::size_t i = 1; i + 1 < edges.size(); i += 2)
            if (edges[i + 1] - edges[i] > ch) SetRowBits(opened.data(), edges[i], edges[i + 1]);
        for (int w = 0; w < words; ++w) ends[w] = joined[w] | black[w];
        RunEdges(ends.data(), cols, edges);
        for (std::size_t i = 1; i + 1 < edges.size(); i += 2)
            if (edges[i + 1] - edges[i] <= ca) SetRowBits(closed.data(), edges[i], edges[i + 1]);
        std::uint64_t* row = smoothed.Row(y);
        for (int w = 0; w < words; ++w) row[w] = (joined[w] | closed[w]) & ~opened[w];
    }
    return smoothed;
}

void SmoothVertically(PixelPlane& work, int cv)
{
    work.SetPackedWords(SmoothedVertically(PackedPlane(work), cv).bits);
}

void SmoothHorizontally(const PixelPlane& reduced, PixelPlane& work, int ch, int ca)
{
    work.SetPackedWords(SmoothedHorizontally(PackedPlane(reduced), PackedPlane(work), ch, ca).bits);
}

void GrowBlock(PixelPlane& work, Rect& rect, int row, int begin, int end)
{
    // The recursion of the growth as an explicit stack, in the same visiting order: a frame
    // is a run of its row whose further runs under the span above are grown first.
    struct Frame {
        int row;
        int runBegin;  // the run overlapping the span above, [runBegin, runEnd)
        int runEnd;
        int spanEnd;  // further runs must start before this
        int scan;     // where the search for the next further run goes on
    };
    const int rows = work.Rows();
    const int cols = work.Cols();
    std::vector<Frame> stack;

    auto enter = [&](int y, int a, int b) {
        if (y >= rows) {
            rect.bottom = std::max(rect.bottom, y);
            return;
        }
        int runBegin;
        if (a < cols && work.IsBlack(a, y)) {
            runBegin = a;
            while (runBegin > 0 && work.IsBlack(runBegin - 1, y)) --runBegin;
        } else {
            const int limit = std::min(b, cols);
            runBegin = work.FindBlack(y, a + 1, limit);
            if (runBegin >= limit) {
                rect.bottom = std::max(rect.bottom, y);
                return;
            }
        }
        const int runEnd = work.FindWhite(y, runBegin, cols);
        stack.push_back(Frame{y, runBegin, runEnd, b, runEnd});
    };

    enter(row, begin, end);
    while (!stack.empty()) {
        Frame& top = stack.back();
        const int limit = std::min(top.spanEnd, cols);
        const int further = work.FindBlack(top.row, top.scan, limit);
        if (further < limit) {
            const int furtherEnd = work.FindWhite(top.row, further, cols);
            work.Fill(top.row, further, furtherEnd, false);
            rect.left = std::min(rect.left, further);
            rect.right = std::max(rect.right, furtherEnd);
            top.scan = furtherEnd;
            const int y = top.row;  // `top` dies with the push below
            enter(y + 1, further, furtherEnd);
            continue;
        }
        const Frame done = top;
        stack.pop_back();
        work.Fill(done.row, done.runBegin, done.runEnd, false);
        rect.left = std::min(rect.left, done.runBegin);
        rect.right = std::max(rect.right, done.runEnd);
        rect.bottom = std::max(rect.bottom, done.row);
        enter(done.row + 1, done.runBegin, done.runEnd);
    }
}

void CountPixels(const PixelPlane& reduced, const Rect& rect, int& blackPixels, int& transitions)
{
    // Pixels are the bytes 0 and 1: eight at a time, a transition is a 1 whose right
    // neighbour is 0. Each byte of a word of sums adds up its lane of pixels for up to 255
    // words.
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr int kWordsPerSum = 255;
    blackPixels = 0;
    transitions = 0;
    const int left = std::max(rect.left, 0);
    const int right = std::min(rect.right, reduced.Cols());
    const int top = std::max(rect.top, 0);
    const int bottom = std::min(rect.bottom, reduced.Rows());
    for (int y = top; y < bottom; ++y) {
        const std::uint8_t* row = reduced.Row(y);
        int x = left;
        while (x + 8 < right) {
            std::uint64_t black = 0;
            std::uint64_t changes = 0;
            for (int words = 0; words < kWordsPerSum && x + 8 < right; ++words, x += 8) {
                std::uint64_t pixels = 0, next = 0;
                std::memcpy(&pixels, row + x, 8);
                std::memcpy(&next, row + x + 1, 8);
                pixels &= kOnes;
                black += pixels;
                changes += pixels & ~next;
            }
            blackPixels += SumOfBytes(black);
            transitions += SumOfBytes(changes);
        }
        for (; x < right; ++x) {
            blackPixels += row[x];
            if (x + 1 < right && row[x] && !row[x + 1]) ++transitions;
        }
    }
}

}  // namespace SegmentationSteps
