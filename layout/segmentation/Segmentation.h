// Segmentation: the reduced page cut into basic blocks by run-length smoothing, with the
// detectors that keep blocks apart (rules down and across the page, gutters the smoothing
// closed, rows of text set touching, halftones, pictures beside text, the page's dark edges).
#pragma once

#include "layout/segmentation/BlockSeparation.h"
#include "layout/segmentation/GutterChannels.h"
#include "layout/segmentation/HalftoneRegions.h"
#include "layout/segmentation/LetterSpacedRows.h"
#include "layout/segmentation/PageBorders.h"
#include "layout/segmentation/SegmentationSteps.h"
#include "layout/segmentation/SmoothingThresholds.h"
#include "layout/segmentation/TouchingRows.h"
#include "platform/Problem.h"

#include <vector>

class CLevelLay;
class CReducedBitmap;

struct SegmentationRules {
    SmoothingThresholds thresholds;
    HalftoneSettings halftones;
    BlockSeparationSettings pictures;
    GutterChannelSettings gutterChannels;
    HorizontalRuleSettings horizontalRules;
    LetterSpacedRowSettings letterSpacedRows;
    TouchingRowSettings touchingRows;
    // The strips along the page's edge that are never blocks.
    PageBorderSettings borders;

    // Every rule at its default but the smoothing thresholds.
    static SegmentationRules WithThresholds(const SmoothingThresholds& thresholds)
    {
        SegmentationRules rules{};
        rules.thresholds = thresholds;
        return rules;
    }
};

// Fills the empty `level` with the basic blocks of `page`, numbered in scan order, then
// overlapping ones united. Succeeds when a block was kept; fails with "No block segmentation
// detected" or "Out of memory.". The page is not changed.
Status SegmentPage(const CReducedBitmap& page, const SegmentationRules& rules, CLevelLay& level);

// Smooths a copy of `reduced`, a plane of the page's size standing in for its pixels, and
// cuts it into candidate blocks, in scan order.
std::vector<BlockCandidate> ExtractCandidates(const CReducedBitmap& page, const PixelPlane& reduced,
                                              const SegmentationRules& rules);
