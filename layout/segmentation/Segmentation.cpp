// The segmentation's hand-over to the layout model: candidate blocks that pass the block
// filter, with halftones set apart from what they joined and pictures kept clear of the text
// beside them (their rectangles trimmed, or cut into bands fitted to their ink), become the
// basic blocks of a level, numbered in scan order, then overlapping ones are united.
#include "layout/segmentation/Segmentation.h"

#include "layout/image/ReducedBitmap.h"
#include "layout/model/Block.h"
#include "layout/model/LevelLay.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <new>

using namespace SegmentationSteps;

namespace {

// Block extraction never starts in the first rows and columns or the last rows.
constexpr int kFirstScanRow = 3;
constexpr int kLastRowsSkipped = 10;
constexpr int kFirstScanColumn = 6;

// Whether a candidate passes the block filter and is no strip along the page's edge.
bool Admitted(const BlockCandidate& candidate, int rows, int cols, const PageBorderSettings& borders)
{
    const Rect& r = candidate.rect;
    // The edge of the sheet or of a facing page would join, by the merge of overlapping
    // blocks, everything it reaches along the page.
    if (IsEdgeStrip(r, rows, cols, borders)) return false;
    CBlock block(0, r.left, r.top, r.right, r.bottom, kBlockUnclassified);
    block.SetBlackPix(candidate.blackPixels);
    block.SetWBTrans(candidate.transitions);
    return block.IsValid();
}

// Gives each speck too small to pass the filter that lies over or under an admitted
// candidate, across it and at most one row away, to that candidate (counted again on
// `reduced`): a stroke of its glyph that the reduction parted from the rest.
void AttachPartedStrokes(std::vector<BlockCandidate>& candidates, const PixelPlane& reduced,
                         const std::function<bool(const BlockCandidate&)>& isAdmitted)
{
    // The reduction keeps one page row in four. Where that row falls into the narrow gap
    // between two strokes of a glyph standing alone on its rows (the flag of a 5 at the foot
    // of a page, an accent over a capital), the horizontal smoothing whitens it, nothing else
    // on the row holds the strokes together, and a stroke of a few pixels would be dropped:
    // the glyph's block loses its top. Two sampled rows of paper are a real gap, no sampling's.
    constexpr int kMostRowsBetween = 1;
    std::vector<char> admitted(candidates.size());
    // The admitted candidates by the row they start at and the row they end before, so that a
    // speck looks only at the few within reach of it.
    int lastRow = reduced.Rows();
    for (const BlockCandidate& candidate : candidates) lastRow = std::max(lastRow, candidate.rect.bottom);
    std::vector<std::vector<size_t>> startingAt(static_cast<size_t>(lastRow) + 1);
    std::vector<std::vector<size_t>> endingAt(static_cast<size_t>(lastRow) + 1);
    const auto listed = [&](size_t i, bool add) {
        for (auto* list : {&startingAt[candidates[i].rect.top], &endingAt[candidates[i].rect.bottom]}) {
            if (add)
                list->push_back(i);
            else
                std::erase(*list, i);
        }
    };
    for (size_t i = 0; i < candidates.size(); ++i) {
        admitted[i] = isAdmitted(candidates[i]);
        if (admitted[i]) listed(i, true);
    }
    for (size_t k = 0; k < candidates.size(); ++k) {
        const Rect speck = candidates[k].rect;
        if (admitted[k] || candidates[k].blackPixels > CBlock::kMostSpeckPixels) continue;
        size_t nearest = candidates.size();
        int nearestRows = 0;
        int nearestOverlap = 0;
        const auto consider = [&](size_t i, int rowsBetween) {
            const Rect& c = candidates[i].rect;
            const int overlap = std::min(speck.right, c.right) - std::max(speck.left, c.left);
            if (overlap <= 0) return;
            if (nearest == candidates.size() || rowsBetween < nearestRows ||
                (rowsBetween == nearestRows &&
                 (overlap > nearestOverlap || (overlap == nearestOverlap && i < nearest)))) {
                nearest = i;
                nearestRows = rowsBetween;
                nearestOverlap = overlap;
            }
        };
        for (int rows = 0; rows <= kMostRowsBetween; ++rows) {
            if (const int top = speck.bottom + rows; top <= lastRow)
                for (const size_t i : startingAt[top]) consider(i, rows);
            if (const int bottom = speck.top - rows; bottom >= 0)
                for (const size_t i : endingAt[bottom]) consider(i, rows);
        }
        if (nearest == candidates.size()) continue;
        BlockCandidate united = candidates[nearest];
        united.rect.Union(united.rect, speck);
        CountPixels(reduced, united.rect, united.blackPixels, united.transitions);
        // A stroke that would bring the block's rectangle into another's is left out: the
        // merge of overlapping blocks would join the two (the lines of close-set small type).
        bool reachesAnother = false;
        for (size_t i = 0; i < candidates.size() && !reachesAnother; ++i)
            reachesAnother = i != nearest && admitted[i] && Rect::Intersects(candidates[i].rect, united.rect);
        if (reachesAnother || !isAdmitted(united)) continue;
        listed(nearest, false);
        candidates[nearest] = united;
        listed(nearest, true);
    }
}

// Consumes `work` (the smoothed page) into candidate blocks, in scan order, counted on
// `reduced`.
std::vector<BlockCandidate> TakeCandidates(PixelPlane& work, const PixelPlane& reduced)
{
    std::vector<BlockCandidate> candidates;
    const int cols = work.Cols();
    for (int y = kFirstScanRow; y <= work.Rows() - kLastRowsSkipped - 1; ++y) {
        int x = kFirstScanColumn;
        while (true) {
            const int runBegin = work.FindBlack(y, x, cols);
            if (runBegin >= cols) break;
            const int runEnd = work.FindWhite(y, runBegin, cols);
            BlockCandidate candidate;
            candidate.rect = Rect(runBegin, y, runEnd, y + 1);
            work.Fill(y, runBegin, runEnd, false);
            GrowBlock(work, candidate.rect, y + 1, runBegin, runEnd);
            CountPixels(reduced, candidate.rect, candidate.blackPixels, candidate.transitions);
            candidates.push_back(candidate);
            x = runEnd;
        }
    }
    return candidates;
}

// The same, with the blocks parted at the gutters that the smoothing closed
// (FindGutterChannels); `work` is left as the page was taken, the gutters cleared.
std::vector<BlockCandidate> PartAtGutters(PixelPlane& work, const PixelPlane& reduced, const PixelPlane& anyInk, int ch,
                                          const GutterChannelSettings& settings)
{
    // The blocks as the smoothing joined them show where a gutter runs through one; only
    // then is the page taken again with the gutters cleared.
    PixelPlane taken = work;
    std::vector<BlockCandidate> candidates = TakeCandidates(taken, reduced);
    std::vector<Rect> rects;
    rects.reserve(candidates.size());
    for (const BlockCandidate& candidate : candidates) rects.push_back(candidate.rect);
    const std::vector<Rect> paper = FindGutterChannels(anyInk, reduced, rects, ch, settings);
    if (paper.empty()) return candidates;
    for (const Rect& r : paper) work.Whiten(r);
    taken = work;
    return TakeCandidates(taken, reduced);
}

// The same, with the blocks of rows of text set touching parted between the rows.
std::vector<BlockCandidate> PartTouchingRows(const CReducedBitmap& page, PixelPlane& work, const PixelPlane& reduced,
                                             const PixelPlane& anyInk, const SegmentationRules& rules)
{
    std::vector<BlockCandidate> candidates =
        PartAtGutters(work, reduced, anyInk, rules.thresholds.ch, rules.gutterChannels);
    const auto admitted = [&](const BlockCandidate& candidate) {
        return Admitted(candidate, page.GetRows(), page.GetCols(), rules.borders);
    };
    const std::vector<Rect> cuts = TouchingRowCuts(candidates, reduced, admitted, rules.touchingRows);
    if (cuts.empty()) return candidates;
    for (const Rect& r : cuts) work.Whiten(r);
    return TakeCandidates(work, reduced);
}

}  // namespace

std::vector<BlockCandidate> ExtractCandidates(const CReducedBitmap& page, const PixelPlane& reduced,
                                              const SegmentationRules& rules)
{
    const int ch = rules.thresholds.ch;
    const int cv = rules.thresholds.cv;
    const int ca = rules.thresholds.ca;
    // A rule down the page stops the blocks on either side of it and is a block of its own.
    const PixelPlane anyInk = page.AnyInkPlane();
    const PackedPlane packedReduced(reduced);
    const int strokeHeight = PageStrokeHeight(packedReduced);
    VerticalRuleSearch vertical = FindVerticalRulesAndFrameSides(anyInk, reduced, ch, strokeHeight);
    std::vector<Rect> downRules = std::move(vertical.rules);
    // A rule across the page is taken out before the smoothing, which would join the lines
    // above and below to it, and parts them where it lies; so are the boxes such rules make
    // with rules down the page.
    const PixelPlane cells = page.AnyInkCellPlane();
    const std::vector<Rect> sideCandidates = std::move(vertical.sideCandidates);
    const std::vector<Rect> acrossRules =
        FindHorizontalRules(cells, reduced, rules.horizontalRules, sideCandidates, strokeHeight);
    const std::vector<Rect> sides = FrameSides(sideCandidates, acrossRules);
    downRules.insert(downRules.end(), sides.begin(), sides.end());
    // A running head's rule parts head and text alike, but is no block: nobody labels it.
    const std::vector<Rect> headRules =
        rules.horizontalRules.underHeadRow
            ? FindRulesUnderHeadRow(cells, reduced, rules.horizontalRules, acrossRules, strokeHeight)
            : std::vector<Rect>{};
    std::vector<Rect> takenOut = acrossRules;
    takenOut.insert(takenOut.end(), sides.begin(), sides.end());
    takenOut.insert(takenOut.end(), headRules.begin(), headRules.end());
    const PackedPlane unruled = takenOut.empty() ? PackedPlane(0, 0) : PackedPlane(WithoutRules(reduced, takenOut));
    const PackedPlane& packed = takenOut.empty() ? packedReduced : unruled;
    PixelPlane work = PixelPlane::FromPackedWords(
        reduced.Rows(), reduced.Cols(), SmoothedHorizontally(packed, SmoothedVertically(packed, cv), ch, ca).bits);
    CutAtRules(work, downRules);
    CutAcrossRules(work, acrossRules);
    CutAcrossRules(work, headRules);
    std::vector<Rect> ruleRects = PartedAtCrossings(downRules, acrossRules);
    ruleRects.insert(ruleRects.end(), acrossRules.begin(), acrossRules.end());
    std::sort(ruleRects.begin(), ruleRects.end(), Rect::InScanOrder);

    std::vector<BlockCandidate> candidates = PartTouchingRows(page, work, reduced, anyInk, rules);
    for (const Rect& rule : ruleRects) {
        BlockCandidate candidate;
        candidate.rect = rule;
        CountPixels(reduced, rule, candidate.blackPixels, candidate.transitions);
        // Where the scan would have met it.
        const auto at = std::find_if(candidates.begin(), candidates.end(),
                                     [&rule](const BlockCandidate& c) { return Rect::InScanOrder(rule, c.rect); });
        candidates.insert(at, candidate);
    }
    return candidates;
}

Status SegmentPage(const CReducedBitmap& page, const SegmentationRules& rules, CLevelLay& level)
{
    const auto admitted = [&](const BlockCandidate& candidate) {
        return Admitted(candidate, page.GetRows(), page.GetCols(), rules.borders);
    };
    int kept = 0;
    try {
        const PixelPlane reduced = page.ToPlane();
        std::vector<BlockCandidate> candidates = ExtractCandidates(page, reduced, rules);
        AttachPartedStrokes(candidates, reduced, admitted);
        JoinLetterSpacedRows(candidates, reduced, admitted, rules.letterSpacedRows);
        std::erase_if(candidates, [&admitted](const BlockCandidate& candidate) { return !admitted(candidate); });
        SetHalftonesApart(
            candidates, reduced, [&](const PixelPlane& text) { return ExtractCandidates(page, text, rules); },
            rules.halftones);
        TrimPicturesOffText(candidates, reduced, rules.pictures);
        std::erase_if(candidates, [&admitted](const BlockCandidate& candidate) { return !admitted(candidate); });
        BandPicturesBesideText(candidates, reduced, admitted, rules.pictures);
        for (const BlockCandidate& candidate : candidates) {
            const Rect& r = candidate.rect;
            auto block = std::make_unique<CBlock>(kept, r.left, r.top, r.right, r.bottom, kBlockUnclassified);
            block->SetBlackPix(candidate.blackPixels);
            block->SetWBTrans(candidate.transitions);
            level.SetAtGrow(kept, std::move(block));
            ++kept;
        }
    } catch (const std::bad_alloc&) {
        level.SetCount(kept);
        return Status::Failed(QStringLiteral("Out of memory."));
    }

    if (kept == 0) {
        level.SetCount(0);
        return Status::Failed(QStringLiteral("No block segmentation detected"));
    }
    level.SetCount(kept);
    level.SetCount(level.MergeOverlapping(0));
    return Status::Ok();
}
