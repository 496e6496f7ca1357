// The segmentation's hand-over to the layout model: candidate blocks that pass the block
// filter become the basic blocks of a level, numbered in scan order, then overlapping ones
// are united.
#include "layout/Block.h"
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
        const std::vector<Candidate> candidates = ExtractCandidates(ch, cv, ca);
        for (const Candidate& candidate : candidates) {
            const Rect& r = candidate.rect;
            // The edge of the sheet or of a facing page would join, by the merge of
            // overlapping blocks, everything it reaches along the page.
            if (::IsEdgeStrip(r, m_rows, m_cols)) continue;
            auto block = std::make_unique<CBlock>(kept, r.left, r.top, r.right, r.bottom, kBlockUnclassified);
            block->SetBlackPix(candidate.blackPixels);
            block->SetWBTrans(candidate.transitions);
            if (!block->IsValid()) continue;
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
