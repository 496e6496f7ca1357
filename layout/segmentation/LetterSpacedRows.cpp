#include "layout/segmentation/LetterSpacedRows.h"
#include "layout/model/Median.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Whether two letters stand on one row: their feet or their heads agree within a quarter of
// the lower one's height (a descender leaves the heads in line, an ascender the feet), and
// neither is many times the other's height.
bool OnOneRow(const Rect& a, const Rect& b, const LetterSpacedRowSettings& settings)
{
    const int lower = std::min(a.Height(), b.Height());
    const int higher = std::max(a.Height(), b.Height());
    if (higher > settings.heightRatio * lower) return false;
    const int tolerance = std::max(1, lower / 4);
    return std::abs(a.bottom - b.bottom) <= tolerance || std::abs(a.top - b.top) <= tolerance;
}

bool LetterShaped(const Rect& r, const LetterSpacedRowSettings& settings)
{
    return r.Height() >= settings.lowestLetter && r.Width() >= 1 &&
           10 * r.Width() <= settings.widestLetterTenths * r.Height();
}

std::vector<int> Gaps(const std::vector<Rect>& letters)
{
    std::vector<int> gaps;
    for (size_t k = 1; k < letters.size(); ++k) gaps.push_back(letters[k].left - letters[k - 1].right);
    return gaps;
}

// Whether the row is letters evenly spaced at a pitch its letters' height accounts for.
bool EvenlySpaced(const std::vector<Rect>& letters, const LetterSpacedRowSettings& settings)
{
    if (static_cast<int>(letters.size()) < settings.fewestLetters) return false;
    std::vector<int> heights, widths;
    for (const Rect& r : letters) {
        heights.push_back(r.Height());
        widths.push_back(r.Width());
    }
    const int height = LowerMedian(heights);
    const int width = LowerMedian(widths);
    if (width > height || height > settings.tallestLetters * width) return false;
    const std::vector<int> gaps = Gaps(letters);
    const int gap = LowerMedian(gaps);
    if (gap < width || gap > settings.widestSpacing * height) return false;
    const auto even = std::count_if(gaps.begin(), gaps.end(), [gap](int g) { return 2 * std::abs(g - gap) <= gap; });
    return 10 * even >= settings.evenGapsTenths * static_cast<long long>(gaps.size());
}

bool WideGap(int gap, int medianGap, const LetterSpacedRowSettings& settings)
{
    return 10 * gap > settings.widestGapTenths * medianGap;
}

// The letters of a row, left to right, as indices into the candidates.
using Row = std::vector<size_t>;

std::vector<Rect> RectsOf(const Row& row, const std::vector<BlockCandidate>& candidates)
{
    std::vector<Rect> rects;
    for (const size_t i : row) rects.push_back(candidates[i].rect);
    return rects;
}

// The rows of letters among the candidates: each letter joins the row whose last letter lies
// nearest before it on its row, within reach of any spacing the row could have.
std::vector<Row> RowsOfLetters(const std::vector<BlockCandidate>& candidates, const LetterSpacedRowSettings& settings)
{
    std::vector<size_t> letters;
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (LetterShaped(candidates[i].rect, settings)) letters.push_back(i);
    }
    std::sort(letters.begin(), letters.end(), [&candidates](size_t a, size_t b) {
        const Rect& ra = candidates[a].rect;
        const Rect& rb = candidates[b].rect;
        return ra.left != rb.left ? ra.left < rb.left : ra.top < rb.top;
    });
    const auto reach = [&settings](const Rect& r) {
        return settings.widestGapTenths * settings.widestSpacing * settings.heightRatio * r.Height() / 10;
    };
    std::vector<Row> rows;
    std::vector<size_t> open;  // rows whose last letter may still have a next
    for (const size_t i : letters) {
        const Rect& r = candidates[i].rect;
        std::erase_if(open, [&](size_t k) {
            const Rect& last = candidates[rows[k].back()].rect;
            return last.right + reach(last) < r.left;
        });
        size_t best = rows.size();
        int bestGap = 0;
        for (const size_t k : open) {
            const Rect& last = candidates[rows[k].back()].rect;
            const int gap = r.left - last.right;
            if (gap < 1 || gap > reach(last) || !OnOneRow(last, r, settings)) continue;
            if (best == rows.size() || gap < bestGap) {
                best = k;
                bestGap = gap;
            }
        }
        if (best == rows.size()) {
            open.push_back(rows.size());
            rows.push_back({i});
        } else {
            rows[best].push_back(i);
        }
    }
    // A gap many times the row's own ends it.
    std::vector<Row> parted;
    for (const Row& row : rows) {
        const std::vector<int> gaps = Gaps(RectsOf(row, candidates));
        const int gap = LowerMedian(gaps);
        parted.push_back({row.front()});
        for (size_t k = 1; k < row.size(); ++k) {
            if (WideGap(gaps[k - 1], gap, settings)) parted.emplace_back();
            parted.back().push_back(row[k]);
        }
    }
    std::erase_if(parted, [&](const Row& row) { return !EvenlySpaced(RectsOf(row, candidates), settings); });
    return parted;
}

}  // namespace

std::vector<Rect> InkPiecesOf(const PixelPlane& page, const Rect& block)
{
    const int top = std::max(block.top, 0), bottom = std::min(block.bottom, page.Rows());
    const int left = std::max(block.left, 0), right = std::min(block.right, page.Cols());
    std::vector<Rect> pieces;
    if (top >= bottom || left >= right) return pieces;
    const std::vector<int> ink = page.ColumnCounts(top, bottom, left, right);
    for (int x = left; x < right;) {
        if (ink[x - left] == 0) {
            ++x;
            continue;
        }
        // The reduction keeps one page column in four: a lone white column inside a letter is a
        // stroke it lost.
        int end = x + 1;
        while (end < right && (ink[end - left] > 0 || (end + 1 < right && ink[end + 1 - left] > 0))) ++end;
        Rect piece(x, bottom, end, top);
        for (int y = top; y < bottom; ++y) {
            if (page.CountBlack(y, x, end) == 0) continue;
            piece.top = std::min(piece.top, y);
            piece.bottom = y + 1;
        }
        pieces.push_back(piece);
        x = end;
    }
    return pieces;
}

bool IsLetterSpacedRow(const std::vector<Rect>& pieces, const LetterSpacedRowSettings& settings)
{
    std::vector<Rect> letters;
    for (const Rect& r : pieces) {
        if (r.Height() < settings.lowestLetter) continue;  // a speck, the dot of an i
        if (!LetterShaped(r, settings)) return false;
        if (!letters.empty() && !OnOneRow(letters.back(), r, settings)) return false;
        letters.push_back(r);
    }
    const std::vector<int> gaps = Gaps(letters);
    const int gap = LowerMedian(gaps);
    return std::none_of(gaps.begin(), gaps.end(), [&](int g) { return g < 1 || WideGap(g, gap, settings); }) &&
           EvenlySpaced(letters, settings);
}

void JoinLetterSpacedRows(std::vector<BlockCandidate>& candidates, const PixelPlane& reduced,
                          const std::function<bool(const BlockCandidate&)>& isAdmitted,
                          const LetterSpacedRowSettings& settings)
{
    if (!settings.joined) return;
    const std::vector<Row> rows = RowsOfLetters(candidates, settings);
    if (rows.empty()) return;
    std::vector<char> admitted(candidates.size());
    for (size_t i = 0; i < candidates.size(); ++i) admitted[i] = isAdmitted(candidates[i]);
    std::vector<char> dropped(candidates.size());
    for (const Row& row : rows) {
        if (std::any_of(row.begin(), row.end(), [&dropped](size_t i) { return dropped[i] != 0; })) continue;
        BlockCandidate united;
        united.rect = candidates[row.front()].rect;
        for (const size_t i : row) united.rect.Union(united.rect, candidates[i].rect);
        std::vector<char> inRow(candidates.size());
        for (const size_t i : row) inRow[i] = 1;
        // A block in the row's rectangle between its letters is a word among the pieces (a line
        // of close-set type the reduction broke up), and one reaching into it would join the row
        // in the merge of overlapping blocks; specks, and blocks mostly over or under a letter
        // (the counter of a large one), are the letters' own strokes.
        const auto ofALetter = [&](const Rect& piece) {
            return std::any_of(row.begin(), row.end(), [&](size_t i) {
                const Rect& letter = candidates[i].rect;
                const int shared = std::min(piece.right, letter.right) - std::max(piece.left, letter.left);
                return 2 * shared >= piece.Width() && united.rect.ContainsClosed(piece);
            });
        };
        bool reachesAnother = false;
        std::vector<size_t> inside;
        for (size_t i = 0; i < candidates.size() && !reachesAnother; ++i) {
            if (inRow[i] || dropped[i] || !Rect::Intersects(candidates[i].rect, united.rect)) continue;
            if (admitted[i] && !ofALetter(candidates[i].rect))
                reachesAnother = true;
            else
                inside.push_back(i);
        }
        if (reachesAnother) continue;
        SegmentationSteps::CountPixels(reduced, united.rect, united.blackPixels, united.transitions);
        if (!isAdmitted(united)) continue;
        const size_t first = *std::min_element(row.begin(), row.end());
        candidates[first] = united;
        admitted[first] = 1;
        for (const size_t i : row)
            if (i != first) dropped[i] = 1;
        for (const size_t i : inside) dropped[i] = 1;
    }
    size_t kept = 0;
    for (size_t i = 0; i < candidates.size(); ++i)
        if (!dropped[i]) candidates[kept++] = candidates[i];
    candidates.resize(kept);
}
