#include "layout/BlockSeparation.h"

#include <algorithm>
#include <array>

namespace {

long long Area(const Rect& r)
{
    return static_cast<long long>(r.right - r.left) * static_cast<long long>(r.bottom - r.top);
}

// Between a rectangle's right (bottom) and the next one's left (top), for one empty column
// (row) in the projection profiles of the global analysis, which count both edges of a
// rectangle.
constexpr int kPaperBetween = 2;

// Whether no empty line of such a profile lies between the two rectangles, across and down.
bool Touch(const Rect& a, const Rect& b)
{
    return std::max(a.left, b.left) < std::min(a.right, b.right) + kPaperBetween &&
           std::max(a.top, b.top) < std::min(a.bottom, b.bottom) + kPaperBetween;
}

int BlackIn(const PixelPlane& reduced, const Rect& r)
{
    if (r.right <= r.left || r.bottom <= r.top) return 0;
    int black = 0;
    int transitions = 0;
    CReducedBitmap::CountPixels(reduced, r, black, transitions);
    return black;
}

}  // namespace

bool IsPictureCandidate(const CReducedBitmap::Candidate& candidate, const BlockSeparationSettings& settings)
{
    const Rect& r = candidate.rect;
    if (r.right - r.left < settings.pictureSide || r.bottom - r.top < settings.pictureSide) return false;
    return static_cast<double>(candidate.blackPixels) >= settings.pictureDensity * static_cast<double>(Area(r));
}

void TrimPicturesOffText(std::vector<CReducedBitmap::Candidate>& candidates, const PixelPlane& reduced,
                         const BlockSeparationSettings& settings)
{
    std::vector<bool> pictures(candidates.size());
    for (std::size_t i = 0; i < candidates.size(); ++i) pictures[i] = IsPictureCandidate(candidates[i], settings);

    for (std::size_t p = 0; p < candidates.size(); ++p) {
        if (!pictures[p]) continue;
        CReducedBitmap::Candidate& picture = candidates[p];
        const Rect original = picture.rect;
        const double allowed = settings.largestTrimShare * static_cast<double>(picture.blackPixels);
        int given = 0;  // black pixels given up so far
        for (std::size_t t = 0; t < candidates.size(); ++t) {
            if (t == p || pictures[t]) continue;
            const Rect& other = candidates[t].rect;
            Rect& rect = picture.rect;
            if (!Touch(rect, other) || Area(other) >= Area(rect)) continue;
            // The four rectangles the picture keeps by giving up what lies right of, left of,
            // below or above the other block's near edge, and the line of paper before it.
            std::array<Rect, 4> trims{Rect(rect.left, rect.top, other.left - kPaperBetween, rect.bottom),
                                      Rect(other.right + kPaperBetween, rect.top, rect.right, rect.bottom),
                                      Rect(rect.left, rect.top, rect.right, other.top - kPaperBetween),
                                      Rect(rect.left, other.bottom + kPaperBetween, rect.right, rect.bottom)};
            const int black = BlackIn(reduced, rect);
            int best = -1;
            int bestCost = 0;
            for (int k = 0; k < 4; ++k) {
                const Rect& kept = trims[static_cast<std::size_t>(k)];
                if (kept.right <= kept.left || kept.bottom <= kept.top) continue;
                const int cost = black - BlackIn(reduced, kept);
                if (best < 0 || cost < bestCost) {
                    best = k;
                    bestCost = cost;
                }
            }
            if (best < 0 || given + bestCost > allowed) continue;
            given += bestCost;
            rect = trims[static_cast<std::size_t>(best)];
        }
        if (picture.rect != original)
            CReducedBitmap::CountPixels(reduced, picture.rect, picture.blackPixels, picture.transitions);
    }
}
