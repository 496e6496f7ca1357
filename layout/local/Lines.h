// Local analysis, first build: the basic blocks of each section joined into lines.
#pragma once

#include "layout/global/GlobalAnalysis.h"
#include "platform/Problem.h"

struct LineRules {
    // The gutters between columns that share a section, which no line runs across.
    GutterRules gutters;
    // Pieces of a row at least four times its height and its word space apart (a running
    // head and its page number) are lines of their own.
    bool farPiecesApart = false;
    // On a row that stands alone in its section (a head or foot line), a short piece of type at
    // least twice the row's height and three word spaces from the rest is a line of its own: a
    // page number close beside its running head.
    bool loneRowPiecesApart = false;
    // A piece of type held by a picture as its lettering and one outside the picture (a
    // caption on the same row) are never one line (see PictureCaptions::PictureHolding).
    bool picturesLetteringApart = false;
    // A caption and its picture stay apart when the level's overlapping blocks are merged:
    // text of at most this many rows below or beside the picture's pieces, not its lettering
    // (see PictureCaptions::PictureAndCaption); 0: they merge as any overlapping blocks do.
    int captionMaxRows = 0;
    // A picture and text set round it, whose basic blocks keep clear of the picture's box,
    // stay apart when the level's overlapping blocks are merged (see
    // PictureCaptions::TextRoundPicture).
    bool textRoundPicturesApart = false;

    bool operator==(const LineRules&) const = default;
};

// Rebuilds the lines level from the basic blocks of the layout's sections. `measured`, when
// given, gets the gutters of each section. The build runs to its end; an allocation failure
// keeps the lines built so far and adds "Out of memory." to the problems handed back.
Problems BuildLines(CLayout& layout, const LineRules& rules, SectionGutterStrips* measured = nullptr);
