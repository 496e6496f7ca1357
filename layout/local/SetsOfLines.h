// Local analysis, second build: the lines of each section joined into sets of lines.
#pragma once

#include "platform/Problem.h"

class CLayout;

struct SetsOfLinesRules {
    // A line joins the set over it when their left and right edges agree within this many
    // layout units, inclusive.
    int edgeTolerance = 4;
    // A caption and its picture stay apart when the level's overlapping blocks are merged:
    // text of at most this many rows below or beside the picture's pieces, not its lettering
    // (see PictureCaptions::PictureAndCaption); 0: they merge as any overlapping blocks do.
    int captionMaxRows = 0;
    // A picture and text set round it, whose basic blocks keep clear of the picture's box,
    // stay apart when the level's overlapping blocks are merged (see
    // PictureCaptions::TextRoundPicture).
    bool textRoundPicturesApart = false;

    bool operator==(const SetsOfLinesRules&) const = default;
};

// Rebuilds the sets-of-lines level from the lines of the layout's sections; an allocation
// failure keeps the sets built so far and adds "Out of memory." to the problems handed back.
Problems BuildSetsOfLines(CLayout& layout, const SetsOfLinesRules& rules);
