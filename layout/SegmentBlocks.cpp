// The segmentation's hand-over to the layout model: candidate blocks that pass the block
// filter, with halftones set apart from what they joined and pictures kept clear of the text
// beside them, become the basic blocks of a level, numbered in scan order, then overlapping
// ones are united.
#include "layout/Block.h"
#include "layout/BlockSeparation.h"
#include "layout/HalftoneRegions.h"
#include "layout/LevelLay.h"
#include "layout/PageBorders.h"
#include "layout/ReducedBitmap.h"
#include "platform/Problem.h"

#include <memory>
#include <new>

Status CReducedBitmap::SegmentBlocks(CLevelLay& level, int ch, int cv, int ca) const
{
    int kept = 0;
    try {
        const PixelPlane reduced = ToPlane();
        std::vector<Candidate> candidates = ExtractCandidates(reduced, ch, cv, ca);
        std::erase_if(candidates, [this](const Candidate& candidate) { return !Admitted(candidate); });
        SetHalftonesApart(candidates, reduced,
                          [&](const PixelPlane& text) { return ExtractCandidates(text, ch, cv, ca); });
        TrimPicturesOffText(candidates, reduced);
        for (const Candidate& candidate : candidates) {
            if (!Admitted(candidate)) continue;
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
