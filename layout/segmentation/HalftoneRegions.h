// Halftones and other dense pictures of a reduced page, found before the page is smoothed
// into blocks.
//
// Smoothing joins whatever lies a few units apart: a text line or a heading set against a
// photograph becomes one block with it, and the rectangle of that block then takes in, by
// the merge of overlapping blocks, everything else it reaches. A halftone is told from text
// by its texture: it is dark over areas far larger than any stroke of type, where text,
// even bold display type, leaves paper between its strokes and its lines. Dense pixels (the
// window around them mostly black) that fill whole squares wider than any stroke are a
// halftone's core; the core, with the window's reach around it, is the halftone. Text that
// touches it keeps its other pixels and is segmented as text.
//
// All lengths are layout units (pixels of the reduced page, 75 to the inch at 300 dpi).
#pragma once

#include "layout/image/PixelPlane.h"
#include "layout/segmentation/SegmentationSteps.h"
#include "platform/Rect.h"

#include <functional>
#include <vector>

struct HalftoneSettings {
    // A pixel is dense when the window of this radius around it is at least this share black.
    int densityRadius = 3;
    double density = 0.5;
    // A halftone fills squares of dense pixels this wide (0.4 inch at 300 dpi): wider than the
    // strokes of display type and the height of a reversed heading bar.
    int coreSide = 30;
    // A block holding parts of halftones is them joined with other content when its rectangle
    // is more than this many times the parts of theirs it holds; a picture's own lighter parts
    // (hair, a sleeve, a frame) seldom double its area.
    double joinedAreaFactor = 2.0;
};

struct HalftoneRegion {
    Rect rect;  // the black pixels of the region's mask, right and bottom exclusive
    int blackPixels = 0;
    int transitions = 0;
};

// The halftones of `reduced` (1 black, 0 white): `mask` gets the pixels they cover (a plane of
// the page's size, all white when there is none), and each 8-connected part of the mask with
// black pixels gives one region, its counts taken as SegmentationSteps::CountPixels takes them,
// in the order of their top rows, then left edges.
std::vector<HalftoneRegion> FindHalftones(const PixelPlane& reduced, PixelPlane& mask,
                                          const HalftoneSettings& settings = {});

// Segments again, with the halftones of `reduced` taken out, the candidate blocks that
// joined a halftone with other content (see the settings): `extract` cuts a plane of the
// page's size into candidates as the segmentation does. Those candidates give way to the
// halftones they touch and to the pieces of the new cut that lie in them and in no other
// candidate; the list is then in the order of the candidates' top rows and left edges. A
// page where no candidate joined a halftone with other content is left as it was.
using CandidateCut = std::function<std::vector<BlockCandidate>(const PixelPlane&)>;
void SetHalftonesApart(std::vector<BlockCandidate>& candidates, const PixelPlane& reduced, const CandidateCut& extract,
                       const HalftoneSettings& settings = {});
