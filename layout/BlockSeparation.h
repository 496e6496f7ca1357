// Rules that keep the segmentation's candidate blocks apart before the merge of overlapping
// blocks unites every pair whose rectangles intersect.
//
// A rule printed down the gutter between two columns, or between the columns of a table,
// is thinner than the gaps the smoothing closes on either side of it: the smoothing would
// join the text on its left and right through it into one block, and nothing the global
// analysis does with rectangles can part them again.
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

struct VerticalRuleSettings {
    // Lengths are in the page's stroke heights, about the height of its small letters
    // (the median length of its short vertical black runs, by their pixels).
    // A rule is sought in bands of this many rows: in a band, a run of columns no wider
    // than `widest` that is inked in at least the share `inkedBandShare` of the band's rows,
    // with the two columns either side inked in no more than `clearBandShare` of them. Such
    // columns are neither a letter (too short) nor the edge of a column of text (ink beside
    // it); a scanned rule may break and show in only every other row.
    double band = 4.0;
    double widest = 1.0;
    double inkedBandShare = 0.25;
    double clearBandShare = 0.15;
    // Pieces in bands at most this many bands apart whose columns touch are one rule, which
    // is at least this long and has pieces in at least this share of the bands it spans.
    int bandsMissed = 1;
    double ruleLength = 20.0;
    double coveredShare = 0.6;
    // The ink within this many stroke heights of each side of a rule: no more than this
    // share on both sides, or the rule is a stroke of a picture; and the rule stops blocks
    // only where both sides hold ink within the horizontal threshold over at least this
    // share of its rows.
    double besideWidth = 4.0;
    double densestBeside = 0.3;
    double inkedShare = 0.25;
    // In the rows where the ink beside it leaves a gap between lines on either side, a rule
    // is inked at least this share as often as along its whole length; fewer such rows than
    // this tell nothing.
    double gapsInkedShare = 0.6;
    int fewestGapRows = 4;
};

// Rectangles (right and bottom exclusive) of the thin vertical rules of `anyInk` (the page
// with no thin rule missed, CReducedBitmap::AnyInkPlane) with ink of `reduced` on both sides
// within `ch` columns, in the order of their tops then lefts.
std::vector<Rect> FindVerticalRules(const PixelPlane& anyInk, const PixelPlane& reduced, int ch,
                                    const VerticalRuleSettings& settings = {});

// Clears in the smoothed `work` each rule's rectangle and the columns of paper either side
// that keep the blocks beside it apart in the global analysis's profiles.
void CutAtRules(PixelPlane& work, const std::vector<Rect>& rules);
