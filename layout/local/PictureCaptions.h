// A picture and its caption, which a reader names apart however close they are set: the
// test by which the builds of the local analysis keep a caption apart from its picture (the
// page's pictures, as the boxes of their ink, are measured in PageMeasures.h).
#pragma once

#include "layout/model/Layout.h"
#include "layout/model/PageMeasures.h"

#include <vector>

namespace PictureCaptions {

// The index of the first picture that holds `r` as its lettering, or -1: at least half of `r`
// lies in the picture's box, with the picture's ink over it and under it, or on its left and
// on its right. A caption set into the box of a picture's pieces, under or beside them, has
// picture ink on one side only.
int PictureHolding(const std::vector<PageMeasures::Picture>& pictures, const Rect& r);

// What a block of a level holds of the page's ink, read from its basic blocks.
struct Ink {
    Rect box;
    long long pictureArea = 0;  // of its image and graphic basic blocks
    long long otherArea = 0;    // of the others
    bool allText = false;       // it has basic blocks, all typed text
    int rows = 0;               // its basic blocks' rows: blocks overlapping vertically are one
    std::vector<Rect> parts;    // its basic blocks' boxes
};
Ink InkOf(const CLayout& layout, int level, const CBlock& block);

// Whether one of two blocks is a picture (at least half its ink image or graphic, lying
// mostly in the box of one of `pictures`) and the other its caption: all text, of at most `maxRows` rows, at most half as high as the picture,
// starting no higher than the picture, and held by no picture as its lettering (however much
// of the picture's box it lies in). 0 rows: never.
bool PictureAndCaption(const Ink& a, const Ink& b, const std::vector<PageMeasures::Picture>& pictures, int maxRows);

// Whether one of two blocks is a picture (as PictureAndCaption reads it) and the other text set
// round it: mostly ink other than a picture's (text, with a dash or a rule in it), none of its
// basic blocks meeting the box of the page's picture, and its
// own box taking in less than half of the picture's, a corner of it (a paragraph run round a
// picture that juts into its column). Lettering inside the picture meets that box; an initial
// set into a paragraph lies in the paragraph's box.
bool TextRoundPicture(const Ink& a, const Ink& b, const std::vector<PageMeasures::Picture>& pictures);

// What the merges of overlapping blocks leave apart: a picture and its caption of at most
// `captionMaxRows` rows (0: none), and with `textRoundPictures` a picture and text set round it.
struct MergeApart {
    int captionMaxRows = 0;
    bool textRoundPictures = false;
};

// Merges the overlapping blocks of the level, as closing a level does, but leaves apart what
// `apart` names; with nothing named every overlap merges. Returns the new count, which the
// caller stores.
int MergeKeepingCaptions(CLayout& layout, int level, const MergeApart& apart);

}  // namespace PictureCaptions
