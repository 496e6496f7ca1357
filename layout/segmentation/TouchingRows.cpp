/*
 * Finds where blocks of touching text rows should be parted. TouchingRowCuts groups the admitted
 * candidates whose rectangles meet and hands each group's rectangle to TouchingRowCutRows.
 * TouchingRowCutRows reads the ink of each row of the reduced plane inside the rectangle and cuts
 * each low-ink valley between row bodies at its emptiest row. It keeps the cuts only when enough
 * of them stand at an even pitch. The result is a list of one-row rectangles; neither the plane
 * nor the candidates are changed.
 */
#include "layout/segmentation/TouchingRows.h"

#include "layout/model/Median.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

std::vector<int> TouchingRowCutRows(const PixelPlane& reduced, const Rect& block, const TouchingRowSettings& settings)
{
    const int top = std::max(block.top, 0);
    const int bottom = std::min(block.bottom, reduced.Rows());
    const int left = std::max(block.left, 0);
    const int right = std::min(block.right, reduced.Cols());
    // With the defaults (12 rows, pitch 3), a block of fewer than 36 rows of the plane is left
    // whole; the clamps above keep all counting inside the plane.
    if (bottom - top < settings.fewestRows * settings.lowestPitch || right <= left) return {};
    std::vector<int> ink(static_cast<std::size_t>(bottom - top));
    for (int y = top; y < bottom; ++y) ink[y - top] = reduced.CountBlack(y, left, right);
    std::vector<int> sorted = ink;
    // nth_element places at index 3n/4 the value the sorted order has there: for 40 rows, index 30
    // is the tenth-fullest row, taken as the ink of the rows' bodies.
    const auto quartile = sorted.begin() + static_cast<std::ptrdiff_t>(3 * sorted.size() / 4);
    std::nth_element(sorted.begin(), quartile, sorted.end());
    const int body = *quartile;
    if (body < settings.leastBodyInk) return {};
    // With divisor 2 and a body of 20 pixels, rows holding at most 10 pixels of ink are low.
    const int low = body / settings.valleyDivisor;

    // Each run of low rows between rows of the bodies is a valley when its emptiest row holds
    // at most a part of the ink of the body on either side; it is cut there (the middle one
    // of equally empty rows).
    std::vector<int> cuts;
    const int n = static_cast<int>(ink.size());
    int y = 0;
    while (y < n && ink[y] <= low) ++y;
    int peakBefore = 0;
    while (y < n) {
        while (y < n && ink[y] > low) peakBefore = std::max(peakBefore, ink[y++]);
        const int from = y;
        while (y < n && ink[y] <= low) ++y;
        // A low run that reaches the block's bottom has no body after it, so it is no valley.
        if (y >= n) break;
        int peakAfter = 0;
        for (int k = y; k < n && ink[k] > low; ++k) peakAfter = std::max(peakAfter, ink[k]);
        const int least = *std::min_element(ink.begin() + from, ink.begin() + y);
        const int peak = std::min(peakBefore, peakAfter);
        // The body after this valley is scanned again by the next pass, which sets peakBefore from
        // it.
        peakBefore = 0;
        // With divisor 3, a valley whose emptiest row holds 5 pixels is cut only when both
        // neighbouring bodies peak at 15 or more.
        if (settings.valleyInkDivisor * least > peak) continue;
        std::vector<int> emptiest;
        for (int k = from; k < y; ++k)
            if (ink[k] == least) emptiest.push_back(k);
        // For equally empty rows at 4, 5, 6 and 7 of the block, index (4 - 1) / 2 = 1 picks row 5.
        cuts.push_back(top + emptiest[(emptiest.size() - 1) / 2]);
    }
    // Two cuts bound three rows, the fewest whose pitch can be read; with fewestRows 12, at least
    // 11 cuts are needed.
    if (cuts.size() < 2 || static_cast<int>(cuts.size()) + 1 < settings.fewestRows) return {};

    std::vector<int> pitches;
    for (std::size_t i = 1; i < cuts.size(); ++i) pitches.push_back(cuts[i] - cuts[i - 1]);
    const int pitch = LowerMedian(pitches);
    if (pitch < settings.lowestPitch) return {};
    const auto even = std::count_if(pitches.begin(), pitches.end(),
                                    [pitch](int p) { return 4 * std::abs(p - pitch) <= pitch; });
    // For ten distances around a median of 12, at least six must lie from 9 to 15 (a quarter of 12
    // is 3).
    if (10 * even < settings.evenPitchTenths * static_cast<long long>(pitches.size())) return {};
    return cuts;
}

std::vector<Rect> TouchingRowCuts(const std::vector<BlockCandidate>& candidates, const PixelPlane& reduced,
                                  const std::function<bool(const BlockCandidate&)>& isAdmitted,
                                  const TouchingRowSettings& settings)
{
    std::vector<Rect> cuts;
    if (!settings.parted) return cuts;
    // The admitted candidates in groups whose rectangles meet, as the merge of overlapping
    // blocks would unite them: rows whose own blocks are apart still meet there.
    std::vector<std::size_t> admitted;
    for (std::size_t i = 0; i < candidates.size(); ++i)
        if (isAdmitted(candidates[i])) admitted.push_back(i);
    // The pairing loop below stops at the first later rectangle whose top is at or below a's
    // bottom, so it relies on this order putting tops in ascending order.
    std::sort(admitted.begin(), admitted.end(), [&candidates](std::size_t a, std::size_t b) {
        return Rect::InScanOrder(candidates[a].rect, candidates[b].rect);
    });
    std::vector<std::size_t> parent(admitted.size());
    std::iota(parent.begin(), parent.end(), std::size_t{0});
    // Union-find with path halving over positions in `admitted`; each group's root is one of its
    // members.
    const auto root = [&parent](std::size_t i) {
        while (parent[i] != i) i = parent[i] = parent[parent[i]];
        return i;
    };
    for (std::size_t i = 0; i < admitted.size(); ++i) {
        const Rect& a = candidates[admitted[i]].rect;
        for (std::size_t j = i + 1; j < admitted.size() && candidates[admitted[j]].rect.top < a.bottom; ++j)
            if (Rect::Intersects(a, candidates[admitted[j]].rect)) parent[root(j)] = root(i);
    }
    std::vector<Rect> groups(admitted.size());
    // Each group's rectangle is built up at its root's slot from its members' rectangles.
    for (std::size_t i = 0; i < admitted.size(); ++i) groups[root(i)].Union(groups[root(i)], candidates[admitted[i]].rect);
    for (std::size_t i = 0; i < admitted.size(); ++i) {
        if (root(i) != i) continue;
        const Rect& r = groups[i];
        // Each cut row becomes a rectangle one pixel high, as wide as the group.
        for (const int y : TouchingRowCutRows(reduced, r, settings)) cuts.emplace_back(r.left, y, r.right, y + 1);
    }
    return cuts;
}
