// Local analysis, second build: lines into sets of lines, section by section. The build
// starts from an empty level, so a re-analysis leaves nothing of the previous one behind.
#include "layout/local/SetsOfLines.h"
#include "layout/local/LocalAnalysisSteps.h"

#include <algorithm>
#include <new>

using namespace LocalAnalysisSteps;
using namespace PageMeasures;

// Lines are taken in the order the section's CollectBlocks leaves them, and each line is tested
// only against the set started last.
Problems BuildSetsOfLines(CLayout& layout, const SetsOfLinesRules& rules)
{
    Problems problems;
    ClearLevel(layout, kLevelSetsOfLines);
    int n = 0;
    try {
        for (const auto& section : layout.GetSections()) {
            // This replaces the section's block list with its lines; the call after the loop body
            // puts the basic blocks back, which is where AloneInItsSection reads them.
            section->CollectBlocks(*layout.GetLevel(kLevelLines), layout.GetBlockCount(kLevelLines));
            const CBlockList& lines = section->GetBlocks();
            if (!lines.empty()) {
                StartComposite(layout, kLevelSetsOfLines, n, *lines.front());
                for (size_t k = 1; k < lines.size(); ++k) {
                    const CBlock& b = *lines[k];
                    const CBlock& set = *layout.GetBlock(kLevelSetsOfLines, n);
                    const Rect c = set.GetRect();
                    const Rect r = b.GetRect();
                    const bool joins = b.GetType() == set.GetType() && Within(r.left, c.left, rules.edgeTolerance) &&
                                       Within(r.right, c.right, rules.edgeTolerance) && c.bottom <= r.top;
                    if (joins) {
                        // The set keeps its top and takes the line's bottom, widening to whichever
                        // edges reach further out.
                        const Rect grown(std::min(c.left, r.left), c.top, std::max(c.right, r.right), r.bottom);
                        JoinComposite(layout, kLevelSetsOfLines, n, grown, b.GetType(), {b.GetNumber()});
                    } else {
                        ++n;
                        StartComposite(layout, kLevelSetsOfLines, n, b);
                    }
                }
                // The index moves on after each non-empty section, so no set spans two sections.
                ++n;
            }
            section->CollectBlocks(*layout.GetLevel(kLevelBasicBlocks), layout.GetBlockCount(kLevelBasicBlocks));
        }
    } catch (const std::bad_alloc&) {
        ReportOutOfMemory(problems);
        // The count is taken from what was stored, and every section gets its basic blocks back,
        // whichever section the failure interrupted.
        n = StoredBlocks(layout, kLevelSetsOfLines);
        for (const auto& section : layout.GetSections())
            section->CollectBlocks(*layout.GetLevel(kLevelBasicBlocks), layout.GetBlockCount(kLevelBasicBlocks));
    }
    CloseLevel(layout, kLevelSetsOfLines, n, {rules.captionMaxRows, rules.textRoundPicturesApart});
    return problems;
}
