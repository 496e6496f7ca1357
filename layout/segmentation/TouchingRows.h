// Rows of text set touching: where the leading is tight, the descenders of one row meet the
// ascenders of the next and no row of the reduced page between them is paper, so the smoothing
// joins the rows, or their blocks' rectangles overlap and the merge of overlapping blocks
// unites them: a whole column becomes one block. Between the rows' bodies lie rows of the page with
// little ink (only the strokes that reach up or down), at the rows' own pitch; the block is
// parted at the emptiest row of each such valley, so that its rows are blocks as the rows of
// text set apart are.
#pragma once

#include "layout/image/PixelPlane.h"
#include "layout/segmentation/SegmentationSteps.h"
#include "platform/Rect.h"

#include <functional>
#include <vector>

struct TouchingRowSettings {
    bool parted = true;
    // A block is parted when it holds at least this many rows: a few rows set touching are
    // left to the frame builds, which read them as one row of text.
    int fewestRows = 12;
    // A valley's rows hold at most this part of the ink of the rows' bodies (the block's
    // rows at the upper quartile of ink), and its emptiest row at most this part of the ink
    // of the fullest row of the body on either side.
    int valleyDivisor = 2;
    int valleyInkDivisor = 3;
    // The rows' bodies hold at least this many pixels of ink a row.
    int leastBodyInk = 8;
    // The rows stand at one pitch: at least this share (in tenths) of the distances between
    // the valleys lie within a quarter of their median, which is at least this high.
    int evenPitchTenths = 6;
    int lowestPitch = 3;

    bool operator==(const TouchingRowSettings&) const = default;
};

// The rows of `block` at which it parts, or none when it holds no rows of text set touching
// (at least `settings.fewestRows` of them, three at least: their pitch is read).
std::vector<int> TouchingRowCutRows(const PixelPlane& reduced, const Rect& block, const TouchingRowSettings& settings);

// The rows, one pixel high and as wide as their block, at which the blocks among
// `candidates` that pass `isAdmitted` and hold rows of text set touching are parted, counted
// on `reduced`. Blocks whose rectangles meet are taken as the one block their merge makes.
std::vector<Rect> TouchingRowCuts(const std::vector<BlockCandidate>& candidates, const PixelPlane& reduced,
                                  const std::function<bool(const BlockCandidate&)>& isAdmitted,
                                  const TouchingRowSettings& settings);
