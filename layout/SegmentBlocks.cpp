// The segmentation's hand-over to the layout model: candidate blocks that pass the block
// filter, with halftones set apart from what they joined and pictures kept clear of the text
// beside them (their rectangles trimmed, or cut into bands fitted to their ink), become the
// basic blocks of a level, numbered in scan order, then overlapping ones are united.
#include "layout/Block.h"
#include "layout/BlockSeparation.h"
#include "layout/HalftoneRegions.h"
#include "layout/LevelLay.h"
#include "layout/PageBorders.h"
#include "layout/ReducedBitmap.h"
#include "platform/Problem.h"

#include <algorithm>
#include <memory>
#include <new>

Status CReducedBitmap::SegmentBlocks(CLevelLay& level, int ch, int cv, int ca) const
{
    int kept = 0;
    try {
        const PixelPlane reduced = ToPlane();
        std::vector<Candidate> candidates = ExtractCandidates(reduced, ch, cv, ca);
        AttachPartedStrokes(candidates, reduced);
        std::erase_if(candidates, [this](const Candidate& candidate) { return !Admitted(candidate); });
        SetHalftonesApart(candidates, reduced,
                          [&](const PixelPlane& text) { return ExtractCandidates(text, ch, cv, ca); });
        TrimPicturesOffText(candidates, reduced);
        std::erase_if(candidates, [this](const Candidate& candidate) { return !Admitted(candidate); });
        BandPicturesBesideText(candidates, reduced, [this](const Candidate& candidate) { return Admitted(candidate); });
        for (const Candidate& candidate : candidates) {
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

bool CReducedBitmap::Admitted(const Candidate& candidate) const
{
    const Rect& r = candidate.rect;
    // The edge of the sheet or of a facing page would join, by the merge of overlapping
    // blocks, everything it reaches along the page.
    if (::IsEdgeStrip(r, m_rows, m_cols)) return false;
    CBlock block(0, r.left, r.top, r.right, r.bottom, kBlockUnclassified);
    block.SetBlackPix(candidate.blackPixels);
    block.SetWBTrans(candidate.transitions);
    return block.IsValid();
}

void CReducedBitmap::AttachPartedStrokes(std::vector<Candidate>& candidates, const PixelPlane& reduced) const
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
    int lastRow = m_rows;
    for (const Candidate& candidate : candidates) lastRow = std::max(lastRow, candidate.rect.bottom);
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
        admitted[i] = Admitted(candidates[i]);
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
                (rowsBetween == nearestRows && (overlap > nearestOverlap || (overlap == nearestOverlap && i < nearest)))) {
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
        Candidate united = candidates[nearest];
        united.rect.Union(united.rect, speck);
        CountPixels(reduced, united.rect, united.blackPixels, united.transitions);
        // A stroke that would bring the block's rectangle into another's is left out: the
        // merge of overlapping blocks would join the two (the lines of close-set small type).
        bool reachesAnother = false;
        for (size_t i = 0; i < candidates.size() && !reachesAnother; ++i)
            reachesAnother = i != nearest && admitted[i] && Rect::Intersects(candidates[i].rect, united.rect);
        if (reachesAnother || !Admitted(united)) continue;
        listed(nearest, false);
        candidates[nearest] = united;
        listed(nearest, true);
    }
}
