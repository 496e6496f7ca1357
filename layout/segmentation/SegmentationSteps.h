// The steps of the segmentation by run-length smoothing, on planes of the reduced page, which
// the segmentation and its detectors share.
#pragma once

#include "layout/image/PackedPlane.h"
#include "layout/image/PixelPlane.h"
#include "platform/Rect.h"

// A block found by the extraction, before the merge of overlapping blocks.
struct BlockCandidate {
    Rect rect;
    int blackPixels = 0;
    int transitions = 0;
};

namespace SegmentationSteps {

// Joins black pixels of a column at most Cv rows apart; the top edge and the row below the
// last count as black.
void SmoothVertically(PixelPlane& work, int cv);
PackedPlane SmoothedVertically(const PackedPlane& black, int cv);
// Opens or closes the white runs of `reduced` in `work` by their length against Ch, Ca.
void SmoothHorizontally(const PixelPlane& reduced, PixelPlane& work, int ch, int ca);
PackedPlane SmoothedHorizontally(const PackedPlane& reduced, const PackedPlane& work, int ch, int ca);
// Consumes from `work` every run below row - 1 connected to span [begin, end) of the row
// above, downwards only, widening `rect` (right and bottom exclusive).
void GrowBlock(PixelPlane& work, Rect& rect, int row, int begin, int end);
// Black pixels and black-to-white transitions of `reduced` inside `rect`.
void CountPixels(const PixelPlane& reduced, const Rect& rect, int& blackPixels, int& transitions);

}  // namespace SegmentationSteps
