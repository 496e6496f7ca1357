// Rules over the decision tree's block types, measured against the page's own text.
//
// The tree types each basic block by its own measures alone, in layout units: an engraving
// filling a plate has a text block's ink ratio and run lengths at its scale, and the tree
// learnt from a user's pages takes it for text. Against the page's text it is unmistakable:
// many of the page's text blocks high and wide, with black runs and long white-black pairs
// far longer than its type's strokes. Blocks of ordinary size keep the tree's type.
#pragma once

class CLevelLay;

struct BlockTypeRules {
    // A text or mixed block this many times the median height of the page's text blocks in
    // height and length, whose mean black run and long white-black pairs (F2) are this many
    // times the medians of the page's text blocks, is an image.
    bool picturesBeyondText = false;

    bool operator==(const BlockTypeRules&) const = default;
};

// The measures that tell a picture from the page's text.
struct PictureMeasures {
    double sizeFactor = 8.0;    // height and length, in median text-block heights
    double strokeFactor = 1.8;  // mean black run, in the text's median mean black run
    double pairsFactor = 1.8;   // F2, in the text's median F2
};

// Retypes the typed basic blocks of `blocks` by the rules; the page's text is its blocks
// typed text. A page with fewer than three text blocks has no text to measure against and
// keeps its types.
void ApplyBlockTypeRules(CLevelLay& blocks, const BlockTypeRules& rules, const PictureMeasures& measures = {});
