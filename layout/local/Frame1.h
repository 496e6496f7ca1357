// Local analysis, third build: sets of lines joined into frame1 areas by eight placement rules
// inside one column.
#pragma once

#include "platform/Problem.h"

class CLayout;

struct Frame1Rules {
    // A line of smaller type under the text, and a line of type larger than the page's beside
    // another line, stay apart from it.
    bool typeSizesApart = false;
    // A single row as wide as the text beside it and as high as two of its rows or more is
    // rows of that text set touching, no heading.
    bool rowsSetTouching = false;
    // Line pitches are compared with each row the page's reduction set touching counted as the
    // rows it holds.
    bool pitchPerRow = false;
    // A lone row of pieces far apart for the type (a signature mark and a catchword) stays
    // apart from the text over it.
    bool footLinesApart = false;
    // A caption and its picture stay apart when the level's overlapping blocks are merged:
    // text of at most this many rows below or beside the picture's pieces, not its lettering
    // (see PictureCaptions::PictureAndCaption); 0: they merge as any overlapping blocks do.
    int captionMaxRows = 0;
    // A single row standing alone at the head or the foot of the page's print (a running head,
    // a page number, a signature mark) stays apart from the text it stands off from (see
    // FrameMeasures::PrintLineStandingAlone).
    bool printLinesAloneApart = false;
    // A picture and text set round it, whose basic blocks keep clear of the picture's box,
    // stay apart when the level's overlapping blocks are merged (see
    // PictureCaptions::TextRoundPicture).
    bool textRoundPicturesApart = false;

    bool operator==(const Frame1Rules&) const = default;
};

// Rebuilds the frame1 level from the sets of lines; an allocation failure keeps the areas
// built so far and adds "Out of memory." to the problems handed back.
Problems BuildFrame1(CLayout& layout, const Frame1Rules& rules);
