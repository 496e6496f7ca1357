#include "layout/segmentation/BlockSeparation.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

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
    SegmentationSteps::CountPixels(reduced, r, black, transitions);
    return black;
}

}  // namespace

bool IsPictureCandidate(const BlockCandidate& candidate, const BlockSeparationSettings& settings)
{
    const Rect& r = candidate.rect;
    if (r.right - r.left < settings.pictureSide || r.bottom - r.top < settings.pictureSide) return false;
    return static_cast<double>(candidate.blackPixels) >= settings.pictureDensity * static_cast<double>(Area(r));
}

void TrimPicturesOffText(std::vector<BlockCandidate>& candidates, const PixelPlane& reduced,
                         const BlockSeparationSettings& settings)
{
    std::vector<bool> pictures(candidates.size());
    for (std::size_t i = 0; i < candidates.size(); ++i) pictures[i] = IsPictureCandidate(candidates[i], settings);

    for (std::size_t p = 0; p < candidates.size(); ++p) {
        if (!pictures[p]) continue;
        BlockCandidate& picture = candidates[p];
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
            SegmentationSteps::CountPixels(reduced, picture.rect, picture.blackPixels, picture.transitions);
    }
}

namespace {

// The columns [left, right) a block covers in one row; none when left >= right.
struct Span {
    int left = 0;
    int right = 0;
    bool Empty() const { return left >= right; }
};

// Whether no column of paper lies between two spans.
bool Reach(const Span& a, const Span& b)
{
    return !a.Empty() && !b.Empty() && std::max(a.left, b.left) <= std::min(a.right, b.right);
}

// The span of the black pixels of row y of `reduced` in [left, right), the columns of
// `left out` not counted.
Span InkSpan(const PixelPlane& reduced, int y, int left, int right, const std::vector<Span>& leftOut)
{
    const auto holder = [&](int x) -> const Span* {
        for (const Span& s : leftOut)
            if (s.left <= x && x < s.right) return &s;
        return nullptr;
    };
    int first = reduced.FindBlack(y, left, right);
    while (first < right) {
        const Span* s = holder(first);
        if (!s) break;
        first = reduced.FindBlack(y, std::min(s->right, right), right);
    }
    if (first >= right) return {};
    const std::uint8_t* row = reduced.Row(y);
    int last = right - 1;
    while (last > first) {
        if (const Span* s = holder(last))
            last = s->left - 1;
        else if (row[last])
            break;
        else
            --last;
    }
    return {first, last + 1};
}

}  // namespace

void BandPicturesBesideText(std::vector<BlockCandidate>& candidates, const PixelPlane& reduced,
                            const CandidateTest& admitted, const BlockSeparationSettings& settings)
{
    using Candidate = BlockCandidate;
    const std::size_t n = candidates.size();
    std::vector<char> pictures(n);
    bool anyPicture = false;
    for (std::size_t i = 0; i < n; ++i) {
        pictures[i] = IsPictureCandidate(candidates[i], settings);
        anyPicture = anyPicture || pictures[i];
    }
    if (!anyPicture) return;

    // Each picture's ink row by row, without the rectangles of the other blocks that reach
    // into its own without holding it: their pixels are theirs.
    std::vector<std::vector<Span>> ink(n);
    std::vector<Span> leftOut;
    for (std::size_t p = 0; p < n; ++p) {
        if (!pictures[p]) continue;
        const Rect& r = candidates[p].rect;
        std::vector<Rect> others;
        for (std::size_t j = 0; j < n; ++j)
            if (j != p && !pictures[j] && Rect::Intersects(r, candidates[j].rect) &&
                !candidates[j].rect.ContainsClosed(r))
                others.push_back(candidates[j].rect);
        std::vector<Span>& spans = ink[p];
        spans.assign(static_cast<std::size_t>(std::max(r.bottom - r.top, 0)), Span{});
        const int left = std::max(r.left, 0);
        const int right = std::min(r.right, reduced.Cols());
        for (int y = std::max(r.top, 0); y < std::min(r.bottom, reduced.Rows()); ++y) {
            leftOut.clear();
            for (const Rect& o : others)
                if (o.top <= y && y < o.bottom) leftOut.push_back({o.left, o.right});
            spans[static_cast<std::size_t>(y - r.top)] = InkSpan(reduced, y, left, right, leftOut);
        }
    }
    const auto spanAt = [&](std::size_t i, int y) -> Span {
        const Rect& r = candidates[i].rect;
        if (y < r.top || y >= r.bottom) return {};
        if (!pictures[i]) return {r.left, r.right};
        return ink[i][static_cast<std::size_t>(y - r.top)];
    };
    // Whether block i reaches block j: a picture by its ink, any other block by its rectangle.
    // A block that holds the other's rectangle reaches it, but for a picture holding a block
    // that is none.
    const auto reaches = [&](std::size_t i, std::size_t j) {
        const Rect& a = candidates[i].rect;
        const Rect& b = candidates[j].rect;
        if (!Rect::Intersects(a, b)) return false;
        if (!pictures[i] && !pictures[j]) return true;
        if ((!pictures[i] || pictures[j]) && a.ContainsClosed(b)) return true;
        if ((!pictures[j] || pictures[i]) && b.ContainsClosed(a)) return true;
        for (int y = std::max(a.top, b.top); y < std::min(a.bottom, b.bottom); ++y)
            if (Reach(spanAt(i, y), spanAt(j, y))) return true;
        return false;
    };

    // Each picture with the blocks it reaches, and the blocks they reach, in turn.
    std::vector<int> groupOf(n, -1);
    std::vector<std::vector<std::size_t>> groups;
    for (std::size_t p = 0; p < n; ++p) {
        if (!pictures[p] || groupOf[p] >= 0) continue;
        const int g = static_cast<int>(groups.size());
        std::vector<std::size_t> members{p};
        groupOf[p] = g;
        for (std::size_t k = 0; k < members.size(); ++k)
            for (std::size_t j = 0; j < n; ++j)
                if (groupOf[j] < 0 && reaches(members[k], j)) {
                    groupOf[j] = g;
                    members.push_back(j);
                }
        groups.push_back(std::move(members));
    }

    std::vector<char> banded(n, 0);
    std::vector<Candidate> bands;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const std::vector<std::size_t>& members = groups[g];
        Rect united;
        for (const std::size_t m : members) united.Union(united, candidates[m].rect);
        // The blocks beside the group that its united rectangle would take in; only where one
        // of them reaches out of it would the merge take in more than the group.
        std::vector<Rect> beside;
        bool reachesOut = false;
        for (std::size_t j = 0; j < n; ++j)
            if (groupOf[j] != static_cast<int>(g) && Rect::Intersects(united, candidates[j].rect)) {
                beside.push_back(candidates[j].rect);
                reachesOut = reachesOut || !united.ContainsClosed(candidates[j].rect);
            }
        if (!reachesOut) continue;

        std::vector<int> cuts{united.top, united.bottom};
        for (const Rect& b : beside)
            for (const int y : {b.top, b.bottom})
                if (united.top < y && y < united.bottom) cuts.push_back(y);
        std::sort(cuts.begin(), cuts.end());
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
        const auto clear = [&](const Rect& band) {
            return std::none_of(beside.begin(), beside.end(), [&](const Rect& b) { return Rect::Intersects(band, b); });
        };
        std::vector<Rect> rects;
        bool open = false;
        for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
            const int top = cuts[k];
            const int bottom = cuts[k + 1];
            Span span{INT_MAX, INT_MIN};
            for (int y = top; y < bottom; ++y)
                for (const std::size_t m : members)
                    if (const Span s = spanAt(m, y); !s.Empty()) {
                        span.left = std::min(span.left, s.left);
                        span.right = std::max(span.right, s.right);
                    }
            if (span.Empty()) {
                open = false;
                continue;
            }
            if (open) {
                Rect& last = rects.back();
                const Rect longer(std::min(last.left, span.left), last.top, std::max(last.right, span.right), bottom);
                if (clear(longer)) {
                    last = longer;
                    continue;
                }
            }
            rects.emplace_back(span.left, top, span.right, bottom);
            open = true;
        }
        // A block between the group's pieces that no band can leave out joins them in the
        // merge whatever the bands: the group is left to it.
        if (!std::all_of(rects.begin(), rects.end(), clear)) continue;
        std::vector<Candidate> groupBands;
        for (const Rect& r : rects) {
            Candidate band{r, 0, 0};
            SegmentationSteps::CountPixels(reduced, r, band.blackPixels, band.transitions);
            groupBands.push_back(band);
        }
        if (!std::all_of(groupBands.begin(), groupBands.end(), admitted)) continue;
        for (const std::size_t m : members) banded[m] = 1;
        bands.insert(bands.end(), groupBands.begin(), groupBands.end());
    }
    if (bands.empty()) return;

    std::vector<Candidate> result;
    result.reserve(n + bands.size());
    for (std::size_t i = 0; i < n; ++i)
        if (!banded[i]) result.push_back(candidates[i]);
    std::stable_sort(bands.begin(), bands.end(),
                     [](const Candidate& a, const Candidate& b) { return Rect::InScanOrder(a.rect, b.rect); });
    for (const Candidate& band : bands) {
        // Where the scan would have met it.
        const auto at = std::find_if(result.begin(), result.end(),
                                     [&band](const Candidate& c) { return Rect::InScanOrder(band.rect, c.rect); });
        result.insert(at, band);
    }
    candidates = std::move(result);
}

namespace {

// The median length of the vertical black runs of two rows up to a sixteenth of the page,
// counted by their pixels: about the height of the page's small letters. Runs of one row
// are horizontal strokes and specks; longer ones than that are pictures or rules.
int StrokeHeight(const PackedPlane& reduced)
{
    const int rows = reduced.rows;
    const int longest = std::max(rows / 16, 2);
    std::vector<long long> pixelsByLength(static_cast<std::size_t>(longest) + 1, 0);
    long long total = 0;
    // A column's run opens where its pixel is black and the one above is not, and closes
    // where the pixel below it is not: sixty-four columns at a time, one in each bit of a
    // word, only the columns that open or close a run taken one by one.
    const int words = reduced.words;
    const std::vector<std::uint64_t>& black = reduced.bits;
    std::vector<int> openedAt(static_cast<std::size_t>(words) * 64, 0);
    const auto row = [&](int y, int w) {
        return y < 0 || y >= rows ? std::uint64_t{0} : black[static_cast<std::size_t>(y) * words + w];
    };
    for (int y = 0; y <= rows; ++y)
        for (int w = 0; w < words; ++w) {
            const std::uint64_t above = row(y - 1, w);
            const std::uint64_t here = row(y, w);
            for (std::uint64_t closing = above & ~here; closing; closing &= closing - 1) {
                const int length = y - openedAt[static_cast<std::size_t>(64 * w + std::countr_zero(closing))];
                if (length >= 2 && length <= longest) {
                    pixelsByLength[static_cast<std::size_t>(length)] += length;
                    total += length;
                }
            }
            for (std::uint64_t opening = here & ~above; opening; opening &= opening - 1)
                openedAt[static_cast<std::size_t>(64 * w + std::countr_zero(opening))] = y;
        }
    long long below = 0;
    for (int length = 2; length <= longest; ++length) {
        below += pixelsByLength[static_cast<std::size_t>(length)];
        if (2 * below >= total) return length;
    }
    return 2;
}

int StrokeHeight(const PixelPlane& reduced)
{
    return StrokeHeight(PackedPlane(reduced));
}

// A stretch of rule in one band of rows: columns [left, right).
struct RulePiece {
    int band;
    int left;
    int right;
};

// In each band of `band` rows, the runs of at most `widest` columns inked in enough of its
// rows with paper in the two columns either side.
std::vector<RulePiece> RulePieces(const PixelPlane& anyInk, int band, int widest, const VerticalRuleSettings& s)
{
    const int rows = anyInk.Rows();
    const int cols = anyInk.Cols();
    const double inked = s.inkedBandShare * band;
    const double clear = s.clearBandShare * band;
    std::vector<RulePiece> pieces;
    for (int b = 0; (b + 1) * band <= rows; ++b) {
        const std::vector<int> counts = anyInk.ColumnCounts(b * band, (b + 1) * band, 0, cols);
        const auto count = [&counts, cols](int x) {
            return x < 0 || x >= cols ? 0 : counts[static_cast<std::size_t>(x)];
        };
        for (int x = 0; x < cols;) {
            if (count(x) <= clear) {
                ++x;
                continue;
            }
            int end = x;
            int sum = 0;
            while (end < cols && count(end) > clear) sum += count(end++);
            const bool paperBeside =
                count(x - 1) <= clear && count(x - 2) <= clear && count(end) <= clear && count(end + 1) <= clear;
            if (end - x <= widest && paperBeside && sum >= inked) pieces.push_back(RulePiece{b, x, end});
            x = end;
        }
    }
    return pieces;
}

int Find(std::vector<int>& parent, int i)
{
    while (parent[static_cast<std::size_t>(i)] != i) {
        parent[static_cast<std::size_t>(i)] = parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(i)])];
        i = parent[static_cast<std::size_t>(i)];
    }
    return i;
}

// The black pixels of columns [from, to) over rows [top, bottom).
long long InkIn(const PixelPlane& reduced, int top, int bottom, int from, int to)
{
    from = std::max(from, 0);
    to = std::min(to, reduced.Cols());
    long long black = 0;
    if (from < to)
        for (int y = top; y < bottom; ++y) black += reduced.CountBlack(y, from, to);
    return black;
}

}  // namespace

namespace {

// FindVerticalRules with each of `all` at once, the rules of each: settings that share the
// bands, the pieces and their joining (band, widest, inkedBandShare, clearBandShare,
// bandsMissed) follow the same chains of pieces and measure the ink beside each once.
std::vector<std::vector<Rect>> VerticalRules(const PixelPlane& anyInk, const PixelPlane& reduced, int ch,
                                             const std::vector<VerticalRuleSettings>& all, int strokeHeight)
{
    std::vector<std::vector<Rect>> found(all.size());
    if (all.empty()) return found;
    const VerticalRuleSettings& shared = all.front();
    const double stroke = strokeHeight > 0 ? strokeHeight : StrokeHeight(reduced);
    const auto inStrokes = [stroke](double strokes) { return static_cast<int>(std::lround(strokes * stroke)); };
    const int band = std::max(inStrokes(shared.band), 4);
    const int widest = std::max(inStrokes(shared.widest), 2);
    std::vector<int> ruleLengths;
    for (const VerticalRuleSettings& settings : all) ruleLengths.push_back(inStrokes(settings.ruleLength));
    const int shortest = *std::min_element(ruleLengths.begin(), ruleLengths.end());

    // Pieces in bands at most `bandsMissed` apart, whose columns touch, are one rule.
    const std::vector<RulePiece> pieces = RulePieces(anyInk, band, widest, shared);
    const int count = static_cast<int>(pieces.size());
    std::vector<int> parent(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) parent[static_cast<std::size_t>(i)] = i;
    for (int i = 0; i < count; ++i) {
        const RulePiece& a = pieces[static_cast<std::size_t>(i)];
        for (int j = i + 1; j < count && pieces[static_cast<std::size_t>(j)].band <= a.band + 1 + shared.bandsMissed;
             ++j) {
            const RulePiece& b = pieces[static_cast<std::size_t>(j)];
            if (b.band > a.band && b.left <= a.right && a.left <= b.right)
                parent[static_cast<std::size_t>(Find(parent, i))] = Find(parent, j);
        }
    }
    std::vector<std::vector<int>> chains(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) chains[static_cast<std::size_t>(Find(parent, i))].push_back(i);

    for (const std::vector<int>& chain : chains) {
        if (chain.empty()) continue;
        const RulePiece& first = pieces[static_cast<std::size_t>(chain.front())];
        const RulePiece& last = pieces[static_cast<std::size_t>(chain.back())];
        const int spanned = last.band - first.band + 1;
        // Its ends reach at most a band further each way.
        if ((spanned + 2) * band < shortest) continue;
        Rect rect(anyInk.Cols(), first.band * band, 0, (last.band + 1) * band);
        for (int i : chain) {
            rect.left = std::min(rect.left, pieces[static_cast<std::size_t>(i)].left);
            rect.right = std::max(rect.right, pieces[static_cast<std::size_t>(i)].right);
        }
        // From its first inked row to its last, past any line of text across its ends (a
        // running head over the gutter): a band of rows with no ink close beside it on both
        // sides at once follows it.
        const auto inked = [&anyInk, &rect](int y) { return anyInk.CountBlack(y, rect.left, rect.right) > 0; };
        const auto crossed = [&anyInk, &rect](int y) {
            return anyInk.CountBlack(y, std::max(rect.left - kPaperBetween, 0), rect.left) > 0 &&
                   anyInk.CountBlack(y, rect.right, std::min(rect.right + kPaperBetween, anyInk.Cols())) > 0;
        };
        // The bands cut the rule's ends off; they reach as far as its ink goes without a
        // line across it.
        for (int y = rect.top - 1; y >= std::max(rect.top - band, 0) && !crossed(y); --y)
            if (inked(y)) rect.top = y;
        for (int y = rect.bottom; y < std::min(rect.bottom + band, anyInk.Rows()) && !crossed(y); ++y)
            if (inked(y)) rect.bottom = y + 1;
        for (int clean = 0, y = rect.top; y < rect.bottom && clean < band; ++y) {
            clean = crossed(y) ? 0 : clean + 1;
            if (clean == 0) rect.top = y + 1;
        }
        for (int clean = 0, y = rect.bottom - 1; y >= rect.top && clean < band; --y) {
            clean = crossed(y) ? 0 : clean + 1;
            if (clean == 0) rect.bottom = y;
        }
        while (rect.top < rect.bottom && !inked(rect.top)) ++rect.top;
        while (rect.bottom > rect.top && !inked(rect.bottom - 1)) --rect.bottom;
        const int length = rect.bottom - rect.top;

        // Ink within reach of the smoothing on both sides, and the rule inked across the
        // gaps between the lines beside it as much as along them: a stack of letters of
        // lines that happen to line up is inked only along the lines. Counted once, for
        // the first settings that take a rule this long.
        bool counted = false;
        int leftRows = 0;
        int rightRows = 0;
        int gapRows = 0;
        int gapRowsInked = 0;
        int rowsInked = 0;
        const auto countBeside = [&] {
            counted = true;
            for (int y = rect.top; y < rect.bottom; ++y) {
                const bool left =
                    reduced.CountBlack(y, std::max(rect.left - ch, 0), std::max(rect.left - kPaperBetween, 0)) > 0;
                const bool right = reduced.CountBlack(y, std::min(rect.right + kPaperBetween, reduced.Cols()),
                                                      std::min(rect.right + ch, reduced.Cols())) > 0;
                const bool ruleInked = inked(y);
                leftRows += left ? 1 : 0;
                rightRows += right ? 1 : 0;
                rowsInked += ruleInked ? 1 : 0;
                if (!left && !right) {
                    ++gapRows;
                    gapRowsInked += ruleInked ? 1 : 0;
                }
            }
        };
        for (std::size_t k = 0; k < all.size(); ++k) {
            const VerticalRuleSettings& settings = all[k];
            const int ruleLength = ruleLengths[k];
            if ((spanned + 2) * band < ruleLength) continue;
            if (length < ruleLength ||
                static_cast<double>(chain.size()) < settings.coveredShare * static_cast<double>(spanned))
                continue;
            if (!counted) countBeside();
            const double inkedBeside = settings.inkedShare * static_cast<double>(length);
            if (leftRows < inkedBeside || rightRows < inkedBeside) continue;
            if (gapRows < settings.fewestGapRows ||
                static_cast<double>(gapRowsInked) < settings.gapsInkedShare * static_cast<double>(rowsInked) /
                                                        static_cast<double>(length) * static_cast<double>(gapRows))
                continue;
            const int besideWidth = std::max(inStrokes(settings.besideWidth), 1);
            const double window = static_cast<double>(besideWidth) * static_cast<double>(length);
            const auto left = static_cast<double>(InkIn(reduced, rect.top, rect.bottom,
                                                        rect.left - kPaperBetween - besideWidth,
                                                        rect.left - kPaperBetween));
            const auto right = static_cast<double>(InkIn(reduced, rect.top, rect.bottom, rect.right + kPaperBetween,
                                                         rect.right + kPaperBetween + besideWidth));
            if (left > settings.densestBeside * window && right > settings.densestBeside * window) continue;
            found[k].push_back(rect);
        }
    }
    for (std::vector<Rect>& rules : found) std::sort(rules.begin(), rules.end(), Rect::InScanOrder);
    return found;
}

// What FrameSideCandidates asks of a rule: any ink beside it, and half the length.
VerticalRuleSettings FrameSideSettings()
{
    VerticalRuleSettings oneSided;
    oneSided.inkedShare = 0.0;
    oneSided.ruleLength = 10.0;
    return oneSided;
}

std::vector<Rect> WithoutGutterRules(std::vector<Rect> candidates, const std::vector<Rect>& gutterRules)
{
    std::erase_if(candidates, [&](const Rect& candidate) {
        return std::any_of(gutterRules.begin(), gutterRules.end(),
                           [&](const Rect& rule) { return Rect::Intersects(rule, candidate); });
    });
    return candidates;
}

}  // namespace

std::vector<Rect> FindVerticalRules(const PixelPlane& anyInk, const PixelPlane& reduced, int ch,
                                    const VerticalRuleSettings& settings, int strokeHeight)
{
    return VerticalRules(anyInk, reduced, ch, {settings}, strokeHeight).front();
}

VerticalRuleSearch FindVerticalRulesAndFrameSides(const PixelPlane& anyInk, const PixelPlane& reduced, int ch,
                                                  int strokeHeight)
{
    std::vector<std::vector<Rect>> found =
        VerticalRules(anyInk, reduced, ch, {VerticalRuleSettings{}, FrameSideSettings()}, strokeHeight);
    VerticalRuleSearch search;
    search.sideCandidates = WithoutGutterRules(std::move(found[1]), found[0]);
    search.rules = std::move(found[0]);
    return search;
}

void CutAtRules(PixelPlane& work, const std::vector<Rect>& rules)
{
    for (const Rect& rule : rules)
        work.Whiten(Rect(rule.left - kPaperBetween, rule.top, rule.right + kPaperBetween, rule.bottom));
}

int PageStrokeHeight(const PixelPlane& reduced)
{
    return StrokeHeight(reduced);
}

int PageStrokeHeight(const PackedPlane& reduced)
{
    return StrokeHeight(reduced);
}

namespace {

// A stretch of long ink along one row: columns [left, right).
struct RowRun {
    int row;
    int left;
    int right;
};

// The runs of each row at least `shortest` long, gaps of at most `bridged` units closed, in
// row order then column order.
std::vector<RowRun> LongRowRuns(const PixelPlane& cells, int shortest, int bridged)
{
    // The rows 64 pixels a word: a run begins or ends at each bit that differs from the one
    // before it.
    std::vector<RowRun> runs;
    const int cols = cells.Cols();
    const PackedPlane packed(cells);
    const int words = packed.words;
    for (int y = 0; y < cells.Rows(); ++y) {
        const std::uint64_t* row = packed.Row(y);
        int left = -1;  // the bridged run so far, [left, right); none yet while left < 0
        int right = -1;
        int opened = -1;  // where the black run under way began
        const auto take = [&](int begin, int end) {
            if (left >= 0 && begin - right <= bridged) {
                right = end;
                return;
            }
            if (left >= 0 && right - left >= shortest) runs.push_back(RowRun{y, left, right});
            left = begin;
            right = end;
        };
        std::uint64_t carry = 0;  // the last pixel of the word before
        for (int w = 0; w < words; ++w) {
            for (std::uint64_t changes = row[w] ^ ((row[w] << 1) | carry); changes; changes &= changes - 1) {
                const int x = 64 * w + std::countr_zero(changes);
                if (opened < 0) {
                    opened = x;
                } else {
                    take(opened, x);
                    opened = -1;
                }
            }
            carry = row[w] >> 63;
        }
        if (opened >= 0) take(opened, cols);
        if (left >= 0 && right - left >= shortest) runs.push_back(RowRun{y, left, right});
    }
    return runs;
}

// Columns of [left, right) inked in any of rows [top, bottom) of `plane`, rows outside the
// page counted as paper.
int InkedColumns(const PixelPlane& plane, int top, int bottom, int left, int right)
{
    top = std::max(top, 0);
    bottom = std::min(bottom, plane.Rows());
    if (top >= bottom || left >= right) return 0;
    const std::vector<int> counts = plane.ColumnCounts(top, bottom, left, right);
    return static_cast<int>(std::count_if(counts.begin(), counts.end(), [](int c) { return c > 0; }));
}

// The lines `runs` make: runs on touching rows whose columns overlap are one line.
std::vector<Rect> LinesOf(const std::vector<RowRun>& runs)
{
    const int count = static_cast<int>(runs.size());
    std::vector<int> parent(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) parent[static_cast<std::size_t>(i)] = i;
    for (int i = 0, rowStart = 0; i < count; ++i) {
        const RowRun& a = runs[static_cast<std::size_t>(i)];
        // The runs of the row above start at or after rowStart.
        while (runs[static_cast<std::size_t>(rowStart)].row < a.row - 1) ++rowStart;
        for (int j = rowStart; j < i; ++j) {
            const RowRun& b = runs[static_cast<std::size_t>(j)];
            if (b.row == a.row - 1 && b.left < a.right && a.left < b.right)
                parent[static_cast<std::size_t>(Find(parent, i))] = Find(parent, j);
        }
    }
    std::vector<Rect> lines;
    std::vector<int> lineOf(static_cast<std::size_t>(count), -1);
    for (int i = 0; i < count; ++i) {
        const int root = Find(parent, i);
        const RowRun& run = runs[static_cast<std::size_t>(i)];
        int& line = lineOf[static_cast<std::size_t>(root)];
        if (line < 0) {
            line = static_cast<int>(lines.size());
            lines.emplace_back(run.left, run.row, run.right, run.row + 1);
        } else {
            lines[static_cast<std::size_t>(line)].Union(lines[static_cast<std::size_t>(line)],
                                                        Rect(run.left, run.row, run.right, run.row + 1));
        }
    }
    return lines;
}

// Whether `line` lies in the head of the page under one row of print close over it, over its
// columns (HorizontalRuleSettings::underHeadRow).
bool UnderHeadRow(const PixelPlane& cells, const Rect& line, double stroke, const HorizontalRuleSettings& settings)
{
    if (line.top > settings.headShare * cells.Rows()) return false;
    const auto count = [&](int y) { return y >= 0 ? cells.CountBlack(y, line.left, line.right) : 0; };
    const auto inked = [&](int y) { return count(y) >= settings.inkedColumns; };
    const int reach = static_cast<int>(std::lround(settings.headRowReach * stroke));
    const int lowest = std::max(static_cast<int>(std::lround(stroke)), 2);
    int y = line.top - 1;
    while (true) {
        while (y >= 0 && !inked(y)) --y;
        if (y < 0 || line.top - 1 - y > reach) return false;
        const int bottom = y + 1;
        // A paper row inside the row of print (between its letters and their accents) is
        // bridged; a row inked nearly across is a dark border's, no print's.
        for (; inked(y) || inked(y - 1); --y)
            if (count(y) > settings.headRowInked * (line.right - line.left)) return false;
        // Ink lower than a letter's body (the rule's own edge, specks) is passed over.
        if (bottom - (y + 1) >= lowest) return bottom - (y + 1) <= std::lround(settings.headRowHeight * stroke);
    }
}

}  // namespace

std::vector<Rect> FindRulesUnderHeadRow(const PixelPlane& cells, const PixelPlane& reduced,
                                        const HorizontalRuleSettings& settings, const std::vector<Rect>& found,
                                        int strokeHeight)
{
    const double stroke = strokeHeight > 0 ? strokeHeight : StrokeHeight(reduced);
    const int thickest = std::max(static_cast<int>(std::lround(settings.thickest * stroke)), 2);
    const int shortest = static_cast<int>(std::ceil(settings.headRuleShare * cells.Cols()));
    const std::vector<Rect> lines = LinesOf(LongRowRuns(cells, shortest, settings.gapBridged));
    const int reach = static_cast<int>(std::lround(settings.parallelReach * stroke));
    const int bridged = std::max(static_cast<int>(std::lround(stroke)), 2);
    std::vector<Rect> rules;
    for (const Rect& line : lines) {
        if (line.bottom - line.top > thickest) continue;
        const auto near = [&](const Rect& other) {
            return &other != &line && other.top < line.bottom + reach && line.top < other.bottom + reach;
        };
        const auto holds = [&](const Rect& rule) { return Rect::Intersects(rule, line); };
        if (std::any_of(lines.begin(), lines.end(), near) || std::any_of(found.begin(), found.end(), holds) ||
            !UnderHeadRow(cells, line, stroke, settings))
            continue;
        // A rule a little askew climbs or falls a row at a time, beyond its long runs too: its
        // ink is followed from its middle to each end, across gaps under `bridged` columns.
        Rect rule = line;
        const auto follow = [&](int step) {
            int top = line.top;
            int bottom = line.bottom;
            for (int x = (line.left + line.right) / 2, paper = 0;
                 x >= 0 && x < cells.Cols() && paper < bridged; x += step) {
                int first = -1;
                int end = -1;
                for (int y = std::max(top - 1, 0); y < std::min(bottom + 1, cells.Rows()); ++y)
                    if (cells.IsBlack(x, y)) {
                        if (first < 0) first = y;
                        end = y + 1;
                    }
                if (first < 0) {
                    ++paper;
                    continue;
                }
                paper = 0;
                rule.Union(rule, Rect(x, rule.top, x + 1, rule.bottom));
                // Where letters touch it or it thickens, the rule's rows stay as they were.
                if (end - first > line.bottom - line.top) continue;
                rule.Union(rule, Rect(x, first, x + 1, end));
                top = first;
                bottom = end;
            }
        };
        follow(-1);
        follow(1);
        rules.push_back(rule);
    }
    return rules;
}

std::vector<Rect> FindHorizontalRules(const PixelPlane& cells, const PixelPlane& reduced,
                                      const HorizontalRuleSettings& settings, const std::vector<Rect>& sides,
                                      int strokeHeight)
{
    const double stroke = strokeHeight > 0 ? strokeHeight : StrokeHeight(reduced);
    const auto inStrokes = [stroke](double strokes) { return static_cast<int>(std::lround(strokes * stroke)); };
    const int shortest = std::max(inStrokes(settings.ruleLength), 8);
    const int thickest = std::max(inStrokes(settings.thickest), 2);
    const int reach = std::max(inStrokes(settings.parallelReach), settings.besideRows + 1);
    const int hatchReach = std::max(inStrokes(settings.hatchReach), settings.besideRows + 1);

    // Long runs of touching rows whose columns overlap are one line.
    std::vector<Rect> lines = LinesOf(LongRowRuns(cells, shortest, settings.gapBridged));

    // A rule a little askew, or thicker than a unit, shows its ink in the rows along its long
    // runs too.
    for (Rect& line : lines) {
        const double along = settings.alongShare * (line.right - line.left);
        while (line.bottom - line.top < thickest && line.top > 0 &&
               InkedColumns(cells, line.top - 1, line.top, line.left, line.right) >= along)
            --line.top;
        while (line.bottom - line.top < thickest && line.bottom < cells.Rows() &&
               InkedColumns(cells, line.bottom, line.bottom + 1, line.left, line.right) >= along)
            ++line.bottom;
    }

    // Thin lines only: a line of type, as thick as its letters, is no rule and no neighbour
    // of one.
    std::vector<Rect> thin;
    for (const Rect& line : lines) {
        long long ink = 0;
        for (int y = line.top; y < line.bottom; ++y) ink += cells.CountBlack(y, line.left, line.right);
        if (ink <= static_cast<long long>(thickest) * (line.right - line.left)) thin.push_back(line);
    }

    std::vector<Rect> rules;
    // Lines with paper along both sides; only they count as the neighbours of a rule: a line
    // of bold type close under a rule does not make it a table's.
    std::vector<char> clear(thin.size());
    for (std::size_t i = 0; i < thin.size(); ++i) {
        const Rect& line = thin[i];
        const double inkedBeside = settings.inkedBesideShare * (line.right - line.left);
        clear[i] =
            InkedColumns(cells, line.top - settings.besideRows, line.top, line.left, line.right) <= inkedBeside &&
            InkedColumns(cells, line.bottom, line.bottom + settings.besideRows, line.left, line.right) <= inkedBeside;
    }
    for (std::size_t i = 0; i < thin.size(); ++i) {
        const Rect& line = thin[i];
        if (!clear[i]) continue;
        const int width = line.right - line.left;
        const auto endFree = [&](int from, int to) {
            from = std::max(from, 0);
            to = std::min(to, cells.Cols());
            return InkedColumns(cells, line.top - settings.besideRows, line.top, from, to) == 0 &&
                   InkedColumns(cells, line.bottom, line.bottom + settings.besideRows, from, to) == 0;
        };
        const auto endAtSide = [&](int x) {
            return std::any_of(sides.begin(), sides.end(), [&](const Rect& side) {
                return MeetsAnEnd(Rect(x, line.top, x + 1, line.bottom), side);
            });
        };
        // Both ends free, or both at the sides of a box: one stroke at one end makes an L, the
        // axes of a chart.
        const bool free = endFree(line.left - 1, line.left + settings.endColumns) &&
                          endFree(line.right - settings.endColumns, line.right + 1);
        if (!free && !(endAtSide(line.left) && endAtSide(line.right - 1))) continue;
        bool above = false;
        bool below = false;
        bool hatched = false;
        for (std::size_t j = 0; j < thin.size(); ++j) {
            const Rect& other = thin[j];
            if (j == i || !clear[j]) continue;
            const int overlap = std::min(line.right, other.right) - std::max(line.left, other.left);
            const int shorter = std::min(width, other.right - other.left);
            if (overlap < settings.parallelOverlap * shorter) continue;
            const int rowsAbove = other.bottom <= line.top ? line.top - other.bottom : -1;
            const int rowsBelow = other.top >= line.bottom ? other.top - line.bottom : -1;
            above = above || (rowsAbove >= 0 && rowsAbove <= reach);
            below = below || (rowsBelow >= 0 && rowsBelow <= reach);
            hatched =
                hatched || (rowsAbove >= 0 && rowsAbove <= hatchReach) || (rowsBelow >= 0 && rowsBelow <= hatchReach);
        }
        if ((above && below) || hatched) continue;
        rules.push_back(line);
    }
    std::sort(rules.begin(), rules.end(), Rect::InScanOrder);
    return rules;
}

PixelPlane WithoutRules(const PixelPlane& reduced, const std::vector<Rect>& rules)
{
    PixelPlane plane = reduced;
    for (const Rect& rule : rules) plane.Whiten(rule);
    return plane;
}

void CutAcrossRules(PixelPlane& work, const std::vector<Rect>& rules)
{
    for (const Rect& rule : rules)
        work.Whiten(Rect(rule.left, rule.top - kPaperBetween, rule.right, rule.bottom + kPaperBetween));
}

std::vector<Rect> PartedAtCrossings(const std::vector<Rect>& vertical, const std::vector<Rect>& horizontal)
{
    std::vector<Rect> parts;
    for (const Rect& rule : vertical) {
        std::vector<Rect> pieces{rule};
        for (const Rect& across : horizontal) {
            std::vector<Rect> next;
            for (const Rect& piece : pieces) {
                if (!Rect::Intersects(piece, across)) {
                    next.push_back(piece);
                    continue;
                }
                if (across.top > piece.top) next.emplace_back(piece.left, piece.top, piece.right, across.top);
                if (across.bottom < piece.bottom)
                    next.emplace_back(piece.left, across.bottom, piece.right, piece.bottom);
            }
            pieces = std::move(next);
        }
        parts.insert(parts.end(), pieces.begin(), pieces.end());
    }
    std::sort(parts.begin(), parts.end(), Rect::InScanOrder);
    return parts;
}

std::vector<Rect> FrameSideCandidates(const PixelPlane& anyInk, const PixelPlane& reduced, int ch,
                                      const std::vector<Rect>& gutterRules, int strokeHeight)
{
    return WithoutGutterRules(FindVerticalRules(anyInk, reduced, ch, FrameSideSettings(), strokeHeight), gutterRules);
}

bool MeetsAnEnd(const Rect& rule, const Rect& side)
{
    constexpr int kReach = kPaperBetween;
    const bool rows = side.top <= rule.bottom + kReach && rule.top <= side.bottom + kReach;
    const auto atColumn = [&](int x) { return side.left - kReach <= x && x < side.right + kReach; };
    return rows && (atColumn(rule.left) || atColumn(rule.right - 1));
}

std::vector<Rect> FrameSides(const std::vector<Rect>& candidates, const std::vector<Rect>& rules)
{
    std::vector<Rect> sides;
    for (const Rect& candidate : candidates)
        if (std::any_of(rules.begin(), rules.end(), [&](const Rect& rule) { return MeetsAnEnd(rule, candidate); }))
            sides.push_back(candidate);
    return sides;
}
