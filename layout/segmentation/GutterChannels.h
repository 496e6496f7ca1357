// Gutters narrower than the gaps the smoothing closes.
//
// Two columns of text (or a column and the notes beside it) set closer together than the
// horizontal threshold are smoothed into one block across the paper between them, and
// nothing the global analysis does with rectangles parts them again. On the page as it
// is, that paper is a channel down the block: columns of paper beside the straight edge of
// a column, the whole height of the lines stacked on both sides, broken only where a line
// is set across both columns (a heading, a running head, a rule) or a picture spans them.
// The spaces between words of one paragraph line up for a few lines at most, and the
// paragraph's other lines cross them.
#pragma once

#include "layout/image/PixelPlane.h"
#include "platform/Rect.h"

#include <vector>

struct GutterChannelSettings {
    // A gutter holds at least this many columns of paper, at most `inkBetween` columns
    // apart (the dashes of a broken rule down the gutter may lie between them).
    int fewestPaperColumns = 2;
    int inkBetween = 3;
    // A column between them is inked along at most this share of the gutter's rows; the
    // letters at the edge of a column of text ink more.
    double mostInkBetween = 0.25;
    // From its first paper column to its last, a gutter is at least this share of the
    // horizontal threshold (a fifteenth of the page's width) wide: wider than the spaces
    // between words, which line up down a few lines now and then.
    double narrowest = 0.1;
    // Along a stretch of the gutter each side holds at least this many lines, and on at
    // least one side this share of the lines reach to within `edgeTolerance` columns of the
    // gutter: the straight edge of a column.
    int fewestLines = 5;
    double alignedShare = 0.6;
    int edgeTolerance = 2;
    // Each side is at least this many horizontal thresholds wide: a column of figures or
    // of list numbers is part of what it stands beside.
    double sideWidth = 1.0;
    // At most this many lines cross the gutter between two stretches of it, or between a
    // stretch and the end of the block.
    int mostCrossingLines = 2;
};

// The paper to clear in the smoothed page so that the blocks of `blocks` (rectangles, right
// and bottom exclusive, of what the smoothing joined) part at their gutters: each stretch of
// a gutter's columns, and where a line crosses the gutter at a stretch's end, a row of paper
// of `reduced` across the block between that line and the stretch. Paper and ink are those
// of `anyInk` (the page with no thin stroke missed) for the gutter and its sides, of
// `reduced` for the rows between a crossing line and a stretch. `ch` is the horizontal
// threshold. A stretch whose crossing line touches the lines beside it is left joined.
std::vector<Rect> FindGutterChannels(const PixelPlane& anyInk, const PixelPlane& reduced,
                                     const std::vector<Rect>& blocks, int ch,
                                     const GutterChannelSettings& settings = {});

// The rectangles the merge of overlapping blocks would make of `rects`: each maximal set of
// rectangles joined by intersections (of positive area) becomes their union.
std::vector<Rect> UnitedRectangles(std::vector<Rect> rects);
