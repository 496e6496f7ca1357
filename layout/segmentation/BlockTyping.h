// Rules over the decision tree's block types, measured against the page's own text.
//
// The tree types each basic block by its own measures alone, in layout units: an engraving
// filling a plate has a text block's ink ratio and run lengths at its scale, and the tree
// learnt from a user's pages takes it for text. Against the page's text it is unmistakable:
// many of the page's text blocks high and wide, with black runs and long white-black pairs
// far longer than its type's strokes. Blocks of ordinary size keep the tree's type.
//
// The other way round, the tree takes a paragraph of small or dense type for an image, and a
// thin rule for a picture. A picture's ink fills its rows unevenly, whereas lines of type
// stand one under the other at one pitch with paper between them, and the letters of a
// spaced-out line side by side at one spacing; a rule is a stroke.
#pragma once

class CLevelLay;
class CReducedBitmap;

struct BlockTypeRules {
    // A text or mixed block this many times the median height of the page's text blocks in
    // height and length, whose mean black run and long white-black pairs (F2) are this many
    // times the medians of the page's text blocks, is an image.
    bool picturesBeyondText = false;
    // An image or graphic block at most this many layout units high, at least
    // `ruleLengthRatio` times as long and as long as `ruleLengthInText` of the page's text
    // blocks are high, is a horizontal rule (0: none is). A dash stands among type as long as
    // the type is high.
    int ruleThickness = 0;
    int ruleLengthRatio = 0;
    int ruleLengthInText = 0;
    // An image or graphic block whose ink stands in at least this many rows at one pitch, of
    // at least `rowMinPitch` layout units, with paper between them, is lines of text (0: none
    // is).
    int textRows = 0;
    int rowMinPitch = 0;
    // An image or graphic block whose ink parts into letters evenly spaced on one row
    // (LetterSpacedRows.h) is a letter-spaced line of type.
    bool letterSpacedRowsText = false;
    // An image or graphic block less than two of the page's type heights high or wide
    // (PageMeasures::AtLeastPieceSize), and not within a type height of a picture, is no
    // picture: a speck, a dash among type or a row of type is text, a bar a rule. A block thin
    // and long enough for a rule, a third of a type height high at least, whose ink is in
    // strokes of the text's width, is a row of small type, no rule.
    bool smallInkNoPicture = false;
    // The rows of `textRows` are rows of type, most of them broken by the paper between
    // letters (regular hatching runs on unbroken and stays a picture), found across the block
    // or in most of its strips four type heights wide, there one to three type heights apart
    // and a third of one high at least: on a page scanned a little askew, the rows of a wide
    // paragraph run into one another across its width, never across a strip.
    bool rowsOfTypeInStrips = false;
    // An image or graphic block of five rows or more of the page's type set touching
    // (TouchingRows.h), most of them broken by the paper between letters, is lines of text:
    // no paper parts its rows, but the valleys between their bodies do.
    bool touchingRowsText = false;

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
// keeps the types the size rule would change. The rows of a block are read on `reduced`, the
// page the blocks were cut from; without it no block is taken for lines of text.
void ApplyBlockTypeRules(CLevelLay& blocks, const BlockTypeRules& rules, const CReducedBitmap* reduced = nullptr,
                         const PictureMeasures& measures = {});
