// Rules that keep the segmentation's candidate blocks apart before the merge of overlapping
// blocks unites every pair whose rectangles intersect.
//
// A photograph or halftone is one dense blob whose outline is seldom a rectangle: where text
// is set around it, its rectangle reaches over the ends of the text lines beside it without
// touching them, and the merge would make the picture and all the text its rectangle
// reaches one block.
#pragma once

#include "layout/ReducedBitmap.h"

#include <vector>

struct BlockSeparationSettings {
    // A picture is at least this many layout units each way (about half an inch at 300 dpi)
    // and black over at least this share of its rectangle on the unsmoothed page; smoothed
    // text leaves most of its rectangle white.
    int pictureSide = 38;
    double pictureDensity = 0.4;
    // A picture's rectangle gives up at most this share of its black pixels to stay clear of
    // a block beside it; a block the picture surrounds stays with it.
    double largestTrimShare = 0.05;
};

// Whether a candidate is a picture by the settings.
bool IsPictureCandidate(const CReducedBitmap::Candidate& candidate, const BlockSeparationSettings& settings = {});

// Moves one edge of each picture's rectangle, the one that costs the fewest of its black
// pixels (counted on `reduced`), off every smaller non-picture candidate whose rectangle it
// overlaps or touches, when that costs at most the settings' share, so that one empty column
// (row) of the global analysis's profiles, which count both edges of a rectangle, lies
// between them; the picture's counts are taken again on its new rectangle. Other candidates
// are left as they are.
void TrimPicturesOffText(std::vector<CReducedBitmap::Candidate>& candidates, const PixelPlane& reduced,
                         const BlockSeparationSettings& settings = {});
